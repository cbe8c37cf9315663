// The mix's float loops, in a file of their own so they take the vectorising options wherever they are called.
#include "audio/mix_loops.h"

#include <cstring>

namespace {

// The tests look at a stretch at a time, so that a sounding buffer is told after its first stretch while the
// loop over one stretch, which has no early exit, runs on vectors.
constexpr int32_t kStretch = 64;

} // namespace

void AddFloats(float* __restrict into, const float* __restrict values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        into[i] += values[i];
}

void ScaleFloats(float* __restrict values, int32_t count, float gain)
{
    for (int32_t i = 0; i < count; ++i)
        values[i] *= gain;
}

void ScaleFloatPairs(float* __restrict values, int32_t count, float left, float right)
{
    const int32_t frames = count / 2;
    for (int32_t j = 0; j < frames; ++j) {
        values[2 * j] *= left;
        values[2 * j + 1] *= right;
    }
}

bool AnyNonZero(const float* values, int32_t count)
{
    for (int32_t start = 0; start < count; start += kStretch) {
        const int32_t end = count - start < kStretch ? count : start + kStretch;
        int any = 0;
        for (int32_t i = start; i < end; ++i)
            any |= values[i] != 0.0f;
        if (any)
            return true;
    }
    return false;
}

bool AllBitsZero(const float* values, int32_t count)
{
    for (int32_t start = 0; start < count; start += kStretch) {
        const int32_t end = count - start < kStretch ? count : start + kStretch;
        uint32_t bits = 0;
        for (int32_t i = start; i < end; ++i) {
            uint32_t word;
            std::memcpy(&word, values + i, sizeof(word));
            bits |= word;
        }
        if (bits)
            return false;
    }
    return true;
}
