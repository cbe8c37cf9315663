// The master chain and the instances it holds.
#include "fx/master_fx.h"

#include <cstring>
#include <mutex>

#include "audio/sound_driver.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "fx/fx_bus.h"
#include "fx/plugin_manager.h"

namespace {

// Runs a block of samples through up to four effects in slot order, each with a plug-in instance
// reserved for its slot. SetItem keeps instances_ in step with the items: it gives back the old
// instance, then asks for one for the new effect. Process and IsIdle pass over a slot without an
// instance.
MasterFX* g_masterFX = nullptr;

} // namespace

MasterFX::MasterFX() = default;

MasterFX::~MasterFX()
{
    // The base destructor deletes items without SetItem; the instances go back first.
    ClearItems();
    if (g_masterFX == this)
        g_masterFX = nullptr;
}

void MasterFX::SetItem(int32_t slot, FXChainItem* item, bool deleteOld)
{
    if (slot < 0 || slot >= kSlots) {
        FXChain::SetItem(slot, item, deleteOld);
        return;
    }
    PluginManager& plugins = GetPluginManager();
    // The lock is held until the base class has stored the item, so item and instance change as
    // one step for others that take it.
    std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
    // This must come before the base call: the old item still supplies the plug-in id, and
    // deleteOld may destroy it.
    if (items_[slot] && instances_[slot] != kNoInstance)
        plugins.SetInstanceUsed(items_[slot]->GetPluginId(), instances_[slot], false);
    instances_[slot] = kNoInstance;
    if (item && item->HasRiff()) {
        const uint32_t id = item->GetPluginId();
        const uint32_t instance = plugins.AllocateInstance(id);
        if (instance != PluginManager::kNoInstance) {
            plugins.SetInstanceUsed(id, instance, true);
            // No free instance is reported only for a loaded plug-in; the item is placed in either
            // case.
            instances_[slot] = instance;
        } else if (plugins.IsPluginLoaded(id)) {
            if (FXBus* bus = GetFXBus())
                bus->NoteLostEffect(this, id);
        }
    }
    FXChain::SetItem(slot, item, deleteOld);
}

HRESULT MasterFX::Process(float* out, const float* in, int32_t count)
{
    if (count <= 0)
        return S_OK;
    if (out != in)
        std::memmove(out, in, static_cast<size_t>(count) * sizeof(float));
    PluginManager& plugins = GetPluginManager();
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        ClipRiffHeader* riff = GetItemRiff(slot);
        // Without an instance of its own an effect would share another chain's state: it is left out.
        if (!riff || instances_[slot] == kNoInstance)
            continue;
        // The slot array holds the instance number, so it is written into the riff before each
        // call.
        riff->instance = instances_[slot];
        plugins.ProcessSoundMix(riff->pluginId, riff, out, nullptr, count);
    }
    return S_OK;
}

bool MasterFX::IsIdle() const
{
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const ClipRiffHeader* riff = GetItemRiff(slot);
        if (riff && instances_[slot] != kNoInstance && riff->mode != RIFF_MODE_FINISHED)
            return false;
    }
    return true;
}

void MasterFX::ResetName()
{
    SetName(GetText(TEXT_NEW_FX_CHAIN));
}

MasterFX* GetMasterFX()
{
    return g_masterFX;
}

void BindMasterFX(MasterFX* chain)
{
    g_masterFX = chain;
}
