// A ring of 16-bit stereo frames from one writer thread to the sound driver's pump, which adds them to its
// output as a sound card adds its own inputs (a CD playing, a monitored line or microphone).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

class PcmRing
{
public:
    static constexpr uint32_t kChannels = 2;

    explicit PcmRing(uint32_t capacityFrames);
    PcmRing(const PcmRing&) = delete;
    PcmRing& operator=(const PcmRing&) = delete;

    // Writer: copies as many whole frames as fit and returns their number; the rest is dropped.
    uint32_t Write(const int16_t* frames, uint32_t count);
    uint32_t GetFreeFrames() const;
    uint32_t GetCapacity() const { return capacity_; }

    // Reader: adds up to floats / 2 frames into the interleaved stereo block; a ring that runs short leaves
    // the rest of the block as it was. After a Reset, and after running dry, nothing is taken until the ring
    // holds the prefill, so a writer that delivers in pieces smaller than a block is heard without gaps.
    void MixInto(float* samples, int32_t floats);
    void SetPrefill(uint32_t frames) { prefill_ = frames; }
    // Frames that MixInto has taken since the last Reset: what has been heard.
    uint64_t GetPlayedFrames() const { return head_.load(std::memory_order_acquire); }

    // Empties the ring and the played count; neither side may run meanwhile.
    void Reset();

private:
    std::unique_ptr<int16_t[]> frames_;
    uint32_t capacity_ = 0;
    uint32_t prefill_ = 0;
    bool primed_ = false; // the reader's own
    // Counts of frames ever read and written: the reader owns head, the writer tail.
    std::atomic<uint64_t> head_{0};
    std::atomic<uint64_t> tail_{0};
};
