// The FX bus: send requests of one block, the 64 buses and the chains' effects run on them.
#include "fx/fx_bus.h"

#include <cstring>
#include <mutex>

#include "audio/sound_driver.h"
#include "fx/fx_chain.h"
#include "fx/plugin_manager.h"
#include "platform/log/debug_log.h"
#include "plugin_interface.h"

namespace {

FXBus* g_fxBus = nullptr;

} // namespace

FXBus::FXBus()
{
    std::memset(static_cast<void*>(buses_), 0, sizeof(buses_));
    std::memset(static_cast<void*>(requests_), 0, sizeof(requests_));
}

FXBus::~FXBus()
{
    for (Bus& bus : buses_)
        delete[] bus.buffer;
    if (g_fxBus == this)
        g_fxBus = nullptr;
}

HRESULT FXBus::Init()
{
    SoundDriver& driver = GetSoundDriver();
    std::lock_guard<CriticalSection> hold(driver.GetLock());
    // Instances of the old buses belong to plug-ins that may have been loaded afresh.
    for (Bus& bus : buses_) {
        delete[] bus.buffer;
        std::memset(static_cast<void*>(&bus), 0, sizeof(bus));
    }
    std::memset(static_cast<void*>(requests_), 0, sizeof(requests_));
    maxRiffSize_ = GetPluginManager().GetMaxRiffDataSize();
    bufferBytes_ = driver.GetMixBufferBytes();
    blockLength_ = 0;
    const uint32_t floats = bufferBytes_ / sizeof(float);
    for (Bus& bus : buses_)
        bus.buffer = new float[floats]();
    return S_OK;
}

void FXBus::BeginBlock(int32_t count)
{
    const uint64_t bytes = static_cast<uint64_t>(count < 0 ? 0 : count) * sizeof(float);
    if (bytes > bufferBytes_) {
        // The voice mixer refuses such blocks before they come here; under the lock nothing is shown.
        WriteDebugLog("Nr Samples Exceeds Buffer Size\n");
        blockLength_ = 0;
    } else {
        blockLength_ = static_cast<uint32_t>(count);
    }
    for (SendRequest& request : requests_)
        request = SendRequest{};
}

void FXBus::AddSend(const FXChain* chain, const float* source, const float* dry, uint32_t flags)
{
    // An exclusive voice (the editor's, a preview) starts its own chain from silence, so what it plays is the
    // effect as set now; the other chains' tails go on.
    if ((flags & RIFF_MODE_EXCLUSIVE) && (flags & RIFF_MODE_FIRST_BLOCK)) {
        for (Bus& bus : buses_) {
            if (bus.active && bus.chain == chain && chain)
                FreeBus(bus);
        }
    }
    for (SendRequest& request : requests_) {
        if (request.state == 0) {
            request = SendRequest{chain, nullptr, source, dry, 1, flags};
            return;
        }
    }
}

FXBus::Bus* FXBus::AttachSend(SendRequest& request)
{
    for (Bus& bus : buses_) {
        if (bus.active && bus.chain == request.chain)
            return request.bus = &bus;
    }
    PluginManager& plugins = GetPluginManager();
    for (Bus& bus : buses_) {
        if (bus.active)
            continue;
        bus.chain = request.chain;
        bus.active = 1;
        for (int slot = 0; slot < kSlots; ++slot) {
            bus.pluginIds[slot] = request.chain ? request.chain->GetItemPluginId(slot) : 0;
            bus.instances[slot] = kNoInstance;
            bus.lastStatus[slot] = 0;
            // An empty slot has no plug-in to take an instance of.
            if (bus.pluginIds[slot] == 0)
                continue;
            const uint32_t instance = plugins.AllocateInstance(bus.pluginIds[slot]);
            if (instance == PluginManager::kNoInstance)
                continue;
            plugins.SetInstanceUsed(bus.pluginIds[slot], instance, true);
            bus.instances[slot] = instance;
        }
        return request.bus = &bus;
    }
    return nullptr;
}

void FXBus::FreeBus(Bus& bus)
{
    PluginManager& plugins = GetPluginManager();
    for (int slot = 0; slot < kSlots; ++slot) {
        if (bus.pluginIds[slot] != 0 && bus.instances[slot] != kNoInstance)
            plugins.SetInstanceUsed(bus.pluginIds[slot], bus.instances[slot], false);
        bus.pluginIds[slot] = 0;
        bus.instances[slot] = kNoInstance;
    }
    if (bus.buffer)
        std::memset(bus.buffer, 0, bufferBytes_);
    bus.active = 0;
    bus.chain = nullptr;
}

void FXBus::Mix(float* output)
{
    if (!IsReady() || !output)
        return;
    const uint32_t n = blockLength_;
    for (SendRequest& request : requests_) {
        if (request.state == 1)
            AttachSend(request);
    }
    for (Bus& bus : buses_) {
        if (bus.active)
            std::memset(bus.buffer, 0, n * sizeof(float));
    }
    for (const SendRequest& request : requests_) {
        if (request.state != 1 || !request.bus || !request.source)
            continue;
        float* to = request.bus->buffer;
        for (uint32_t i = 0; i < n; ++i)
            to[i] += request.source[i];
    }
    PluginManager& plugins = GetPluginManager();
    for (Bus& bus : buses_) {
        if (!bus.active)
            continue;
        if (bus.chain) {
            bool idle = true;
            for (int slot = 0; slot < kSlots; ++slot) {
                ClipRiffHeader* riff = bus.chain->GetItemRiff(slot);
                const uint32_t id = bus.pluginIds[slot];
                // An effect whose instance could not be had is left out rather than share another's state.
                if (!riff || id == 0 || riff->pluginId != id || bus.instances[slot] == kNoInstance)
                    continue;
                riff->instance = bus.instances[slot];
                plugins.ProcessSoundMix(id, riff, bus.buffer, output, static_cast<int32_t>(n));
                bus.lastStatus[slot] = riff->mode;
                if (riff->mode != RIFF_MODE_FINISHED)
                    idle = false;
            }
            for (uint32_t i = 0; i < n; ++i)
                output[i] += bus.buffer[i];
            if (idle)
                FreeBus(bus);
            continue;
        }
        for (uint32_t i = 0; i < n; ++i)
            output[i] += bus.buffer[i];
    }
    for (SendRequest& request : requests_) {
        if (request.state == 1)
            request.state = 0;
    }
}

void FXBus::Reset()
{
    std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
    for (Bus& bus : buses_) {
        if (bus.active)
            FreeBus(bus);
    }
}

int FXBus::CountActiveBuses() const
{
    int count = 0;
    for (const Bus& bus : buses_)
        count += bus.active ? 1 : 0;
    return count;
}

FXBus* GetFXBus()
{
    return g_fxBus;
}

void BindFXBus(FXBus* bus)
{
    g_fxBus = bus;
}
