// The long-lived globals in their construction order (global scope first).
#include "app/static_globals.h"

#include <memory>

#include "audio/dry_sound_player.h"
#include "audio/sound_driver.h"
#include "core/global_scope.h"
#include "fx/fx_bus.h"
#include "fx/fx_chain_palette.h"
#include "fx/master_fx.h"
#include "fx/plugin_manager.h"
#include "gfx/graphics_managers.h"
#include "song/load_save.h"
#include "song/palette_lists.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "ui/interface_managers.h"

namespace {

struct StaticGlobals
{
    std::unique_ptr<GlobalScope> globalScope;
    std::unique_ptr<MasterFX> masterFX;
    std::unique_ptr<PluginManager> pluginManager;
    std::unique_ptr<SongData> songData;
    std::unique_ptr<SongTransport> songTransport;
    std::unique_ptr<SoundDriver> soundDriver;
    std::unique_ptr<FXBus> fxBus;
    // TODO(wire): track-screen lists, file manager's button table
    std::unique_ptr<FXChainPalette> fxChainPalette;
};

StaticGlobals* g_globals = nullptr;

} // namespace

void ConstructStaticGlobals()
{
    if (g_globals)
        return;
    g_globals = new StaticGlobals;
    // The scope is reachable while it builds itself: its settings register in its own list.
    GlobalScope* scope = static_cast<GlobalScope*>(::operator new(sizeof(GlobalScope)));
    BindGlobalScope(scope);
    new (scope) GlobalScope;
    g_globals->globalScope.reset(scope);
    scope->createGraphicsManagers = CreateGraphicsManagers;
    scope->releaseGraphicsManagers = ReleaseGraphicsManagers;
    scope->createInterfaceManagers = CreateInterfaceManagers;
    scope->releaseInterfaceManagers = ReleaseInterfaceManagers;
    g_globals->masterFX = std::make_unique<MasterFX>();
    BindMasterFX(g_globals->masterFX.get());
    g_globals->pluginManager = std::make_unique<PluginManager>();
    BindPluginManager(g_globals->pluginManager.get());
    g_globals->songData = std::make_unique<SongData>();
    BindSongData(g_globals->songData.get());
    // What runs that were cut off left in the program's temporary folder.
    LoadSave::RemoveStaleTempFiles(LoadSave::kTempFolder);
    g_globals->songTransport = std::make_unique<SongTransport>();
    BindSongTransport(g_globals->songTransport.get());
    g_globals->soundDriver = std::make_unique<SoundDriver>();
    BindSoundDriver(g_globals->soundDriver.get());
    g_globals->fxBus = std::make_unique<FXBus>();
    BindFXBus(g_globals->fxBus.get());
    g_globals->fxChainPalette = std::make_unique<FXChainPalette>();
    BindFXChainPalette(g_globals->fxChainPalette.get());
}

void DestroyStaticGlobals()
{
    if (!g_globals)
        return;
    // Unpacked songs and unfinished saves or mixdowns of this run.
    LoadSave::DeleteTempFiles();
    // The chains' effects go back to their plug-ins while the driver, the bus and the libraries are all there.
    g_globals->masterFX->ClearItems();
    g_globals->fxChainPalette->Clear();
    // Reverse order of construction; the scope goes last and stays reachable while it is destroyed.
    BindFXChainPalette(nullptr);
    g_globals->fxChainPalette.reset();
    BindFXBus(nullptr);
    g_globals->fxBus.reset();
    BindSoundDriver(nullptr);
    g_globals->soundDriver.reset();
    BindSongTransport(nullptr);
    g_globals->songTransport.reset();
    BindSongData(nullptr);
    g_globals->songData.reset();
    // Frees every plug-in library; the libraries receive no further call.
    BindPluginManager(nullptr);
    g_globals->pluginManager.reset();
    BindMasterFX(nullptr);
    g_globals->masterFX.reset();
    // The scope cannot delete its one-shot player and palette lists itself: they are engine classes above it.
    GlobalScope& scope = GetGlobalScope();
    delete scope.drySoundPlayer;
    scope.drySoundPlayer = nullptr;
    DeletePaletteLists(scope);
    g_globals->globalScope.reset();
    BindGlobalScope(nullptr);
    delete g_globals;
    g_globals = nullptr;
}
