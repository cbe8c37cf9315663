// The frame ring between a writer thread and the driver's pump.
#include "audio/pcm_ring.h"

#include <algorithm>
#include <cstring>

// Passes 16-bit stereo frames from one writer thread to one reader without a lock. Write copies
// frames in and then advances tail_; MixInto adds frames to the output and then advances head_.
// Both counts only grow between resets, so their difference is the fill level, and each modulo the
// capacity is a slot.
PcmRing::PcmRing(uint32_t capacityFrames)
    : frames_(new int16_t[static_cast<size_t>(std::max(capacityFrames, 1u)) * kChannels]()),
      capacity_(std::max(capacityFrames, 1u))
{
}

uint32_t PcmRing::GetFreeFrames() const
{
    const uint64_t used = tail_.load(std::memory_order_relaxed) - head_.load(std::memory_order_acquire);
    return capacity_ - static_cast<uint32_t>(used);
}

uint32_t PcmRing::Write(const int16_t* frames, uint32_t count)
{
    const uint64_t tail = tail_.load(std::memory_order_relaxed);
    const uint32_t take = std::min(count, GetFreeFrames());
    for (uint32_t done = 0; done < take;) {
        // With capacity 8, tail 6 and 4 frames to take, the first piece fills slots 6 and 7, the
        // second slots 0 and 1.
        const uint32_t at = static_cast<uint32_t>((tail + done) % capacity_);
        const uint32_t piece = std::min(take - done, capacity_ - at);
        std::memcpy(&frames_[static_cast<size_t>(at) * kChannels], frames + static_cast<size_t>(done) * kChannels,
                    static_cast<size_t>(piece) * kChannels * sizeof(int16_t));
        done += piece;
    }
    tail_.store(tail + take, std::memory_order_release);
    return take;
}

void PcmRing::MixInto(float* samples, int32_t floats)
{
    if (!samples || floats < 2)
        return;
    const uint64_t head = head_.load(std::memory_order_relaxed);
    const uint64_t ready = tail_.load(std::memory_order_acquire) - head;
    const uint32_t wanted = static_cast<uint32_t>(floats) / 2;
    // Capped at the capacity, as a larger prefill could never be reached.
    if (!primed_ && ready < std::min(prefill_, capacity_))
        return;
    // A block that cannot be filled still takes what there is, but the next one waits for the
    // prefill again.
    primed_ = ready >= wanted;
    const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(ready, wanted));
    for (uint32_t f = 0; f < take; ++f) {
        const int16_t* frame = &frames_[static_cast<size_t>((head + f) % capacity_) * kChannels];
        samples[2 * f] += static_cast<float>(frame[0]);
        samples[2 * f + 1] += static_cast<float>(frame[1]);
    }
    head_.store(head + take, std::memory_order_release);
}

void PcmRing::Reset()
{
    head_.store(0, std::memory_order_release);
    tail_.store(0, std::memory_order_release);
    primed_ = false;
}
