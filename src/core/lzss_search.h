// The encoder's search for its greedy choice, over the window: compiled once for every x86-64 (SSE2)
// and once more with AVX2 by lzss_search_avx2.cpp, so its functions have internal linkage in each.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/lzss.h"
#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

// The encoder's output bits on their way into its output buffer, carried from one run of items to the next.
struct LZSSRunState
{
    uint64_t bits = 0; // output bits not yet written, count of them in the low end
    uint32_t count = 0;
    uint8_t* buffer = nullptr;
    uint32_t used = 0;
    uint32_t capacity = 0;
};

namespace lzss_search {
namespace {

// Bit k set: window position s + k (k below 127) holds the pair of bytes at i. Only a pair can start a copy,
// so trying these positions nearest first finds the same match as trying all 127.
struct PairMask
{
    uint64_t low = 0;  // k 0..63
    uint64_t high = 0; // k 64..126
};

PairMask FindPairs(const uint8_t* window, uint32_t s, uint32_t i)
{
    PairMask mask;
    const uint8_t first = window[i];
    const uint8_t second = window[i + 1];
#if defined(__AVX2__)
    const __m256i wantFirst = _mm256_set1_epi8(static_cast<char>(first));
    const __m256i wantSecond = _mm256_set1_epi8(static_cast<char>(second));
    const uint8_t* from = window + s;
    auto block = [&](int n) -> uint64_t {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32 * n));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32 * n + 1));
        const __m256i both = _mm256_and_si256(_mm256_cmpeq_epi8(a, wantFirst), _mm256_cmpeq_epi8(b, wantSecond));
        return static_cast<uint32_t>(_mm256_movemask_epi8(both));
    };
    mask.low = block(0) | block(1) << 32;
    mask.high = block(2) | block(3) << 32;
#elif defined(__SSE2__)
    const __m128i wantFirst = _mm_set1_epi8(static_cast<char>(first));
    const __m128i wantSecond = _mm_set1_epi8(static_cast<char>(second));
    const uint8_t* from = window + s;
    auto block = [&](int n) -> uint64_t {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * n));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * n + 1));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(a, wantFirst), _mm_cmpeq_epi8(b, wantSecond));
        return static_cast<uint16_t>(_mm_movemask_epi8(both));
    };
    mask.low = block(0) | block(1) << 16 | block(2) << 32 | block(3) << 48;
    mask.high = block(4) | block(5) << 16 | block(6) << 32 | block(7) << 48;
#else
    for (uint32_t k = 0; k < 127; ++k) {
        if (window[s + k] == first && window[s + k + 1] == second)
            (k < 64 ? mask.low : mask.high) |= uint64_t{1} << (k % 64);
    }
#endif
    // Position s + 127 is i itself.
    mask.high &= ~(uint64_t{1} << 63);
    return mask;
}

bool MoreThanTwo(PairMask mask)
{
    for (int k = 0; k < 2; ++k) {
        if (mask.low)
            mask.low &= mask.low - 1;
        else
            mask.high &= mask.high - 1;
    }
    return (mask.low | mask.high) != 0;
}

// Keeps of the mask the positions whose byte at offset equals the byte at i + offset: a candidate without it
// cannot be longer than offset. Reads stay below i + 144, inside the window and its padding.
void KeepMatchingAt(PairMask& mask, const uint8_t* window, uint32_t s, uint32_t i, uint32_t offset)
{
#if defined(__AVX2__)
    const __m256i want = _mm256_set1_epi8(static_cast<char>(window[i + offset]));
    const uint8_t* from = window + s + offset;
    auto block = [&](int n) -> uint64_t {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32 * n));
        return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, want)));
    };
    mask.low &= block(0) | block(1) << 32;
    mask.high &= block(2) | block(3) << 32;
#elif defined(__SSE2__)
    const __m128i want = _mm_set1_epi8(static_cast<char>(window[i + offset]));
    const uint8_t* from = window + s + offset;
    auto block = [&](int n) -> uint64_t {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * n));
        return static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, want)));
    };
    mask.low &= block(0) | block(1) << 16 | block(2) << 32 | block(3) << 48;
    mask.high &= block(4) | block(5) << 16 | block(6) << 32 | block(7) << 48;
#else
    for (uint32_t k = 0; k < 127; ++k) {
        if (window[s + k + offset] != window[i + offset])
            (k < 64 ? mask.low : mask.high) &= ~(uint64_t{1} << (k % 64));
    }
#endif
}

// The nearest of the longest matches for position i among the 127 window positions from s = i - 127, at
// most max bytes long; 0 when there is none of at least 2.
uint32_t FindLongestMatch(const uint8_t* window, uint32_t i, uint32_t s, uint32_t max, uint32_t* position)
{
    if (max < 2)
        return 0;
    PairMask mask = FindPairs(window, s, i);
    uint32_t best = 0;
    for (;;) {
        uint32_t k;
        if (mask.high) {
            k = 64 + 63 - static_cast<uint32_t>(__builtin_clzll(mask.high));
            mask.high &= ~(uint64_t{1} << (k - 64));
        } else if (mask.low) {
            k = 63 - static_cast<uint32_t>(__builtin_clzll(mask.low));
            mask.low &= ~(uint64_t{1} << k);
        } else {
            break;
        }
        const uint32_t j = s + k;
        // Only a strictly longer match replaces a nearer one.
        if (best >= 2 && window[j + best] != window[i + best])
            continue;
        // Eight bytes at a time; the window's padding keeps the last reads inside it, and max cuts them back.
        uint32_t length = 2;
        while (length < max) {
            uint64_t a;
            uint64_t b;
            std::memcpy(&a, window + j + length, sizeof(a));
            std::memcpy(&b, window + i + length, sizeof(b));
            if (const uint64_t differ = a ^ b) {
                length += static_cast<uint32_t>(__builtin_ctzll(differ)) / 8;
                break;
            }
            length += 8;
        }
        length = std::min(length, max);
        if (length > best) {
            best = length;
            *position = j;
            if (length == max)
                break;
            // Many candidates left: one pass drops every one that differs where this match ended.
            if (MoreThanTwo(mask))
                KeepMatchingAt(mask, window, s, i, best);
        }
    }
    return best;
}

// Encodes items from window position i while i is below stop and end, and while the output has room for one more
// word; returns the position reached. Bits gather in the writer and leave as whole 32-bit words, most
// significant byte first.
uint32_t EncodeRun(const uint8_t* window, uint32_t i, uint32_t stop, uint32_t end, LZSSRunState& out)
{
    uint64_t bits = out.bits;
    uint32_t count = out.count;
    uint32_t used = out.used;
    while (i < stop && i < end && used + 4 <= out.capacity) {
        const uint32_t max = std::min<uint32_t>(LZSSCodec::kMaxCopy, end - i);
        uint32_t position = 0;
        uint32_t length = FindLongestMatch(window, i, i - LZSSCodec::kPresetLength, max, &position);
        if (length >= 2) {
            bits = (bits << 16) | ((position % LZSSCodec::kRingSize) << 7) | (length - 2);
            count += 16;
        } else {
            bits = (bits << 9) | 0x100u | window[i];
            count += 9;
            length = 1;
        }
        if (count >= 32) {
            count -= 32;
            const uint32_t word = static_cast<uint32_t>(bits >> count);
            out.buffer[used] = static_cast<uint8_t>(word >> 24);
            out.buffer[used + 1] = static_cast<uint8_t>(word >> 16);
            out.buffer[used + 2] = static_cast<uint8_t>(word >> 8);
            out.buffer[used + 3] = static_cast<uint8_t>(word);
            used += 4;
        }
        i += length;
    }
    out.bits = bits;
    out.count = count;
    out.used = used;
    return i;
}

} // namespace
} // namespace lzss_search

// The same run built with AVX2, for processors that have it (x86-64 builds only).
uint32_t EncodeRunAvx2(const uint8_t* window, uint32_t i, uint32_t stop, uint32_t end, LZSSRunState& out);
