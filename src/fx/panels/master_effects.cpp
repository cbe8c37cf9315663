// The master-effects panel: the editor borrowed in chain-only mode on the song's master chain.
#include "fx/panels/master_effects.h"

#include "core/global_scope.h"
#include "fx/master_fx.h"
#include "fx/plugin_manager.h"
#include "gfx/sprite_manager.h"

namespace {

// The panel stands this far below the grid's top, in design pixels; the root screen reads it unscaled.
constexpr uint32_t kPanelTop = 466;

} // namespace

cMasterEffects::cMasterEffects(cInterfaceObject* parentObject) : cRavoUtility(parentObject)
{
    GlobalScope& scope = GetGlobalScope();
    if (scope.spriteManager)
        backgroundSprite = scope.spriteManager->FindSprite("MasterFX", true);
    height = scope.resolution.ScaledY(static_cast<float>(kPanelTop));
    utilityWord = static_cast<uint32_t>(scope.resolution.ScaledY(static_cast<float>(kPanelTop)));
}

void cMasterEffects::Render(float atX, float atY)
{
    cRavoUtility::Render(atX, atY);
    PluginManager& plugins = GetPluginManager();
    MasterFX* before = plugins.GetExternalChain();
    plugins.SetExternalChain(GetMasterFX());
    plugins.SetChainCloseShown(true);
    plugins.Render(atX, atY);
    plugins.SetExternalChain(before);
}
