// A known 16-bit stereo signal for capture tests: never silent, different in every frame and on each side, so
// a gap, a repeat or swapped channels show.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<int16_t> StereoSignal(uint32_t frames)
{
    std::vector<int16_t> pcm;
    pcm.reserve(static_cast<size_t>(frames) * 2);
    for (uint32_t f = 0; f < frames; ++f) {
        pcm.push_back(static_cast<int16_t>(1000 + (f * 7) % 20000));
        pcm.push_back(static_cast<int16_t>(-1000 - static_cast<int32_t>((f * 11) % 20000)));
    }
    return pcm;
}

// The index of the first frame of a recording that is not silent (the size when it all is).
inline size_t FirstSound(const std::vector<int16_t>& pcm)
{
    size_t i = 0;
    while (i + 1 < pcm.size() && pcm[i] == 0 && pcm[i + 1] == 0)
        i += 2;
    return i;
}
