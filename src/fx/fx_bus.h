// The FX bus: while the song is mixed, every FX chain in use gets one of 64 bus buffers, which sums the sends of
// its clips and runs the chain's effects; a bus lives on until all its effects are idle, so tails outlast voices.
#pragma once
#include <cstdint>

#include "platform/win32.h"

class FXChain;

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

    int CountActiveBuses() const;
    const Bus& GetBus(int index) const { return buses_[index]; }

private:
    Bus* AttachSend(SendRequest& request);
    void FreeBus(Bus& bus);

    Bus buses_[kBuses];
    SendRequest requests_[kRequests];
    uint32_t blockLength_ = 0;
    uint32_t bufferBytes_ = 0;
    int32_t maxRiffSize_ = 0;
};

// The one FX bus of the run, bound by the start-up sequence; null before.
FXBus* GetFXBus();
void BindFXBus(FXBus* bus);
