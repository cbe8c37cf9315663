// The FX bus: send requests of one block, the 64 buses and the chains' effects run on them.
#include "fx/fx_bus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "audio/mix_loops.h"
#include "audio/sound_driver.h"
#include "core/modal_progress.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
#include "fx/master_fx.h"
#include "fx/plugin_manager.h"
#include "platform/log/debug_log.h"
#include "plugin_interface.h"

namespace {

FXBus* g_fxBus = nullptr;

} // namespace

namespace {

// The flags of the message that names chains without their effect, those of a missing plug-in's.
constexpr uint32_t kLostEffectMessageFlags = 0x12000;

} // namespace

FXBus::FXBus()
{
    std::memset(static_cast<void*>(buses_), 0, sizeof(buses_));
    std::memset(static_cast<void*>(requests_), 0, sizeof(requests_));
    std::memset(static_cast<void*>(lostEffects_), 0, sizeof(lostEffects_));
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
    requestCount_ = 0;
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
    // Only the requests of the block before were taken.
    for (int32_t i = 0; i < requestCount_; ++i)
        requests_[i] = SendRequest{};
    requestCount_ = 0;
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
    // Requests are taken in order and all given back after the block's mix.
    if (requestCount_ < kRequests)
        requests_[requestCount_++] = SendRequest{chain, nullptr, source, dry, 1, flags};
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
            if (instance == PluginManager::kNoInstance) {
                // A missing plug-in is told of when the song loads; a loaded one has run out of instances.
                if (plugins.IsPluginLoaded(bus.pluginIds[slot]))
                    NoteLostEffect(request.chain, bus.pluginIds[slot]);
                continue;
            }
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
    SendRequest* const requests = requests_;
    SendRequest* const requestsEnd = requests_ + requestCount_;
    for (SendRequest* request = requests; request != requestsEnd; ++request) {
        if (request->state == 1)
            AttachSend(*request);
    }
    // A bus takes its first send as it stands and adds the others to it; one that has none is silent.
    bool sent[kBuses] = {};
    for (const SendRequest* request = requests; request != requestsEnd; ++request) {
        if (request->state != 1 || !request->bus || !request->source)
            continue;
        bool& first = sent[request->bus - buses_];
        if (!first)
            std::memcpy(request->bus->buffer, request->source, n * sizeof(float));
        else
            AddFloats(request->bus->buffer, request->source, static_cast<int32_t>(n));
        first = true;
    }
    for (int b = 0; b < kBuses; ++b) {
        if (buses_[b].active && !sent[b])
            std::memset(buses_[b].buffer, 0, n * sizeof(float));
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
            AddFloats(output, bus.buffer, static_cast<int32_t>(n));
            if (idle)
                FreeBus(bus);
            continue;
        }
        AddFloats(output, bus.buffer, static_cast<int32_t>(n));
    }
    for (SendRequest* request = requests; request != requestsEnd; ++request) {
        if (request->state == 1)
            request->state = 0;
    }
    requestCount_ = 0;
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

void FXBus::NoteLostEffect(const FXChain* chain, uint32_t pluginId)
{
    const int count = lostCount_.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        if (lostEffects_[i].pluginId == pluginId && chain && chain->GetName() == lostEffects_[i].chain)
            return;
    }
    // Past the table's end a chain is told of the next time it sounds.
    if (count >= kLostEffects)
        return;
    LostEffect& lost = lostEffects_[count];
    std::snprintf(lost.chain, sizeof(lost.chain), "%s", chain ? chain->GetName().c_str() : "");
    lost.pluginId = pluginId;
    lostCount_.store(count + 1, std::memory_order_release);
}

void FXBus::NoteInstanceShortfalls(const MasterFX* master, const FXChainPalette& chains)
{
    PluginManager& plugins = GetPluginManager();
    uint32_t taken[kPluginTableSize] = {};
    const auto take = [&](const FXChain* chain) {
        for (int slot = 0; slot < kSlots; ++slot) {
            const uint32_t id = chain->GetItemPluginId(slot);
            if (id < kMinPluginId || id > kMaxPluginId || !plugins.IsPluginLoaded(id))
                continue;
            if (++taken[id] > kEffectInstances)
                NoteLostEffect(chain, id);
        }
    };
    std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
    if (master)
        take(master);
    for (uint32_t i = 0; i < chains.GetCount(); ++i) {
        if (const FXChain* chain = chains.GetAt(static_cast<int32_t>(i)))
            take(chain);
    }
}

void FXBus::ReportLostEffects(bool quiet)
{
    if (lostCount_.load(std::memory_order_acquire) == 0)
        return;
    std::vector<std::string> texts;
    {
        std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
        const int count = lostCount_.load(std::memory_order_relaxed);
        PluginManager& plugins = GetPluginManager();
        for (int i = 0; i < count; ++i) {
            const PluginRecord* record = plugins.GetPluginRecord(lostEffects_[i].pluginId);
            const char* effect = record && record->info ? record->info->name : "";
            texts.push_back(std::string(lostEffects_[i].chain) + " - " + effect);
        }
        lostCount_.store(0, std::memory_order_release);
    }
    for (const std::string& text : texts) {
        if (std::find(reportedEffects_.begin(), reportedEffects_.end(), text) != reportedEffects_.end())
            continue;
        reportedEffects_.push_back(text);
        WriteDebugLog("FXBus: no instance left for the effect of chain %s\n", text.c_str());
        if (!quiet) {
            const std::string message = std::string(GetText(TEXT_CHAIN_LOST_EFFECT)) + "^" + text;
            ModalShowMessage(GetText(TEXT_LOST_EFFECTS_TITLE), message.c_str(), kLostEffectMessageFlags);
        }
    }
}

void FXBus::ForgetReportedEffects()
{
    reportedEffects_.clear();
    std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
    lostCount_.store(0, std::memory_order_release);
}

bool FXBus::HasChainBuses() const
{
    for (const Bus& bus : buses_) {
        if (bus.active && bus.chain)
            return true;
    }
    return false;
}

FXBus* GetFXBus()
{
    return g_fxBus;
}

void BindFXBus(FXBus* bus)
{
    g_fxBus = bus;
}
