// The FX bus: while the song is mixed, every FX chain in use gets one of 64 bus buffers, which sums the sends of
// its clips and runs the chain's effects; a bus lives on until all its effects are idle, so tails outlast voices.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

class FXChain;
class FXChainPalette;
class MasterFX;

class FXBus
{
public:
    static constexpr int kBuses = 64;
    static constexpr int kRequests = 256;
    static constexpr int kSlots = 4;
    static constexpr uint32_t kNoInstance = 0xFFFFFFFF;

    struct Bus
    {
        float* buffer;
        const FXChain* chain;
        uint8_t active;
        uint32_t instances[kSlots];
        uint32_t pluginIds[kSlots];
        uint32_t lastStatus[kSlots];
    };
    struct SendRequest
    {
        const FXChain* chain;
        Bus* bus;
        const float* source;
        const float* dry;
        uint32_t state; // 1 new, 0 free
        uint32_t flags;
    };

    FXBus();
    ~FXBus();
    FXBus(const FXBus&) = delete;
    FXBus& operator=(const FXBus&) = delete;

    // Buffers of the driver's mix-buffer size, allocated here once; every bus free.
    HRESULT Init();
    bool IsReady() const { return bufferBytes_ != 0; }
    void BeginBlock(int32_t count);
    // Queues the voice's send under its clip's chain (null: the bus of clips without one); dropped when all
    // 256 requests of the block are taken.
    void AddSend(const FXChain* chain, const float* source, const float* dry, uint32_t flags);
    // Sums, processes and adds every bus into output; once a block, after the voices.
    void Mix(float* output);
    // Every bus let go of, its instances released. Takes the driver's lock.
    void Reset();

    // A chain could not get an instance of one of its effects and runs without it. Kept in a fixed table, so
    // the mix may note it; the main thread tells the user.
    void NoteLostEffect(const FXChain* chain, uint32_t pluginId);
    // The chains of a song that would lack an instance when all of them sound at once: the master chain holds
    // its instances, and the palette's chains take theirs in order.
    void NoteInstanceShortfalls(const MasterFX* master, const FXChainPalette& chains);
    // Main thread: tells the user once of each chain noted since, and logs it; quiet only logs.
    void ReportLostEffects(bool quiet = false);
    // A song loaded afresh is told of its own chains again.
    void ForgetReportedEffects();
    // "chain - effect" of what was told so far.
    const std::vector<std::string>& GetReportedEffects() const { return reportedEffects_; }

    int CountActiveBuses() const;
    // True while a bus runs a chain, whose effects may still be sounding.
    bool HasChainBuses() const;
    const Bus& GetBus(int index) const { return buses_[index]; }

private:
    Bus* AttachSend(SendRequest& request);
    void FreeBus(Bus& bus);

    static constexpr int kLostEffects = 16;
    struct LostEffect
    {
        char chain[256];
        uint32_t pluginId;
    };

    Bus buses_[kBuses];
    SendRequest requests_[kRequests];
    int32_t requestCount_ = 0; // requests taken this block, the first ones of requests_
    // Noted under the driver's lock; the count is read without it to see whether anything waits.
    LostEffect lostEffects_[kLostEffects];
    std::atomic<int> lostCount_{0};
    std::vector<std::string> reportedEffects_;
    uint32_t blockLength_ = 0;
    uint32_t bufferBytes_ = 0;
    int32_t maxRiffSize_ = 0;
};

// The one FX bus of the run, bound by the start-up sequence; null before.
FXBus* GetFXBus();
void BindFXBus(FXBus* bus);
