// LZSSCodec: the greedy encoder over a 512-byte window, searched 16 positions at a time for the current pair of
// bytes, and the ring decoder.
#include "core/lzss.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/log/debug_log.h"
#include "platform/win32.h"

namespace {

// Once the current position passes this, the upper half of the window moves down: the 127 bytes behind
// the position and the 129 ahead of it always fit in the 512 bytes.
constexpr uint32_t kSlidePosition = 383;

HRESULT Failed(const char* what)
{
    WriteDebugLog("LZSS: %s\n", what);
    return E_FAIL;
}

} // namespace

LZSSCodec::LZSSCodec() = default;

LZSSCodec::~LZSSCodec() = default;

void LZSSCodec::Reset()
{
    outputByte_ = 0;
    mask_ = 128;
    outBits_ = 0;
    bitCount_ = 0;
    bytesWritten_ = 0;
    bytesRead_ = 0;
    outCount_ = 0;
    inCount_ = 0;
    inAt_ = 0;
    closedOutput_ = false;
    std::memset(window_, ' ', kPresetLength);
    // A copy may read ring positions before they are written; they read as 0 whatever this codec did
    // before, so one stream always unpacks to the same bytes.
    std::memset(window_ + kPresetLength, 0, sizeof(window_) - kPresetLength);
}

bool LZSSCodec::FillWindow(uint32_t* end)
{
    const size_t wanted = kWindowSize - *end;
    const size_t got = std::fread(window_ + *end, 1, wanted, in_);
    *end += static_cast<uint32_t>(got);
    bytesRead_ += static_cast<uint32_t>(got);
    return got == wanted || !std::ferror(in_);
}

bool LZSSCodec::FlushOutput()
{
    const uint32_t count = outCount_;
    outCount_ = 0;
    return count == 0 || std::fwrite(outBuffer_, 1, count, out_) == count;
}

bool LZSSCodec::FlushDecoded()
{
    const uint32_t count = outCount_ - kRingSize;
    const bool written = count == 0 || std::fwrite(outBuffer_ + kRingSize, 1, count, out_) == count;
    std::memmove(outBuffer_, outBuffer_ + outCount_ - kRingSize, kRingSize);
    outCount_ = kRingSize;
    return written;
}

bool LZSSCodec::PutByte(int value)
{
    outBuffer_[outCount_++] = static_cast<uint8_t>(value);
    ++bytesWritten_;
    return outCount_ < kIoBufferSize || FlushOutput();
}

bool LZSSCodec::PutBits(uint32_t value, int count)
{
    // Whole 32-bit words leave the accumulator at once, most significant byte first.
    outBits_ = (outBits_ << count) | value;
    bitCount_ += static_cast<uint32_t>(count);
    if (bitCount_ < 32)
        return true;
    bitCount_ -= 32;
    const uint32_t word = static_cast<uint32_t>(outBits_ >> bitCount_);
    if (outCount_ + 4 > kIoBufferSize && !FlushOutput())
        return false;
    outBuffer_[outCount_] = static_cast<uint8_t>(word >> 24);
    outBuffer_[outCount_ + 1] = static_cast<uint8_t>(word >> 16);
    outBuffer_[outCount_ + 2] = static_cast<uint8_t>(word >> 8);
    outBuffer_[outCount_ + 3] = static_cast<uint8_t>(word);
    outCount_ += 4;
    bytesWritten_ += 4;
    return true;
}

void LZSSCodec::RefillBits()
{
    while (inBitCount_ <= 56) {
        if (inAt_ == inCount_) {
            inCount_ = static_cast<uint32_t>(std::fread(inBuffer_, 1, kIoBufferSize, in_));
            inAt_ = 0;
            if (inCount_ == 0)
                return;
        }
        ++bytesRead_;
        inBits_ |= uint64_t{inBuffer_[inAt_++]} << (56 - inBitCount_);
        inBitCount_ += 8;
    }
}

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
#if defined(__SSE2__)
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
#if defined(__SSE2__)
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

} // namespace

uint32_t LZSSCodec::FindMatch(uint32_t i, uint32_t s, uint32_t max, uint32_t* position) const
{
    if (max < 2)
        return 0;
    PairMask mask = FindPairs(window_, s, i);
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
        if (best >= 2 && window_[j + best] != window_[i + best])
            continue;
        // Eight bytes at a time; the window's padding keeps the last reads inside it, and max cuts them back.
        uint32_t length = 2;
        while (length < max) {
            uint64_t a;
            uint64_t b;
            std::memcpy(&a, window_ + j + length, sizeof(a));
            std::memcpy(&b, window_ + i + length, sizeof(b));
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
                KeepMatchingAt(mask, window_, s, i, best);
        }
    }
    return best;
}

HRESULT LZSSCodec::Compress(FILE* in, FILE* out)
{
    if (!in || !out)
        return E_FAIL;
    Reset();
    in_ = in;
    out_ = out;

    // Window positions taken modulo 256 are the decoder's ring positions: both start at 127 and advance
    // by the same lengths.
    uint32_t end = kPresetLength;
    if (!FillWindow(&end))
        return Failed("could not read the stream to pack");
    uint32_t i = kPresetLength;
    uint32_t s = 0; // always i - 127
    while (i < end) {
        const uint32_t max = std::min<uint32_t>(kMaxCopy, end - i);
        uint32_t bestPosition = 0;
        uint32_t bestLength = FindMatch(i, s, max, &bestPosition);

        bool written;
        if (bestLength >= 2) {
            written = PutBits(((bestPosition % kRingSize) << 7) | (bestLength - 2), 16);
        } else {
            written = PutBits(0x100u | window_[i], 9);
            bestLength = 1;
        }
        if (!written)
            return Failed("could not write the packed stream");

        i += bestLength;
        s += bestLength;
        if (i >= kSlidePosition) {
            std::memmove(window_, window_ + kRingSize, kWindowSize - kRingSize);
            i -= kRingSize;
            s -= kRingSize;
            end -= kRingSize;
            if (!FillWindow(&end))
                return Failed("could not read the stream to pack");
        }
    }

    // The last byte and the stream's buffer must reach the file too, or the song is cut short unseen.
    // The bits left make whole bytes and a last one padded with zeros.
    for (; bitCount_ >= 8; bitCount_ -= 8) {
        if (!PutByte(static_cast<int>((outBits_ >> (bitCount_ - 8)) & 0xFF)))
            return Failed("could not write the packed stream");
    }
    if (bitCount_ > 0 && !PutByte(static_cast<int>((outBits_ << (8 - bitCount_)) & 0xFF)))
        return Failed("could not write the packed stream");
    if (!FlushOutput() || std::fflush(out) != 0 || std::ferror(out))
        return Failed("could not write the packed stream");
    in_ = nullptr;
    out_ = nullptr;
    closedOutput_ = true;
    if (std::fclose(out) != 0)
        return Failed("could not close the packed stream");
    return S_OK;
}

HRESULT LZSSCodec::Decompress(FILE* in, FILE* out)
{
    if (!in || !out)
        return E_FAIL;
    Reset();
    in_ = in;
    out_ = out;
    inBits_ = 0;
    inBitCount_ = 0;

    // The buffer keeps the last 256 bytes produced in front of the new ones, so a copy reads them straight
    // from there: the ring position p is (write - p) mod 256 bytes back (256 when equal). Before the first
    // item those bytes are the ring's preset, 127 spaces and then zeros.
    for (uint32_t back = 1; back <= kRingSize; ++back) {
        const uint32_t ring = (kPresetLength + kRingSize - back) % kRingSize;
        outBuffer_[kRingSize - back] = ring < kPresetLength ? ' ' : 0;
    }
    outCount_ = kRingSize;
    uint32_t write = kPresetLength;
    HRESULT result = S_OK;
    for (;;) {
        if (inBitCount_ < 16)
            RefillBits();
        if (inBitCount_ == 0)
            break;
        const bool literal = (inBits_ >> 63) != 0;
        inBits_ <<= 1;
        --inBitCount_;
        // A literal carries 8 more bits, a copy 15 (position and count).
        const int32_t needed = literal ? 8 : 15;
        if (inBitCount_ < needed) {
            // The input ends inside the item: only the zero padding of the last byte may be left over.
            const bool anyOne = literal || inBits_ != 0;
            if (1 + inBitCount_ >= 8 || anyOne)
                result = Failed("the packed stream ends inside an item");
            break;
        }
        const uint32_t value = static_cast<uint32_t>(inBits_ >> (64 - needed));
        inBits_ <<= needed;
        inBitCount_ -= needed;

        // Room for the longest copy behind the history.
        if (outCount_ + kMaxCopy > kIoBufferSize && !FlushDecoded())
            return Failed("could not write the unpacked stream");
        uint8_t* to = outBuffer_ + outCount_;
        if (literal) {
            *to = static_cast<uint8_t>(value);
            write = (write + 1) % kRingSize;
            ++outCount_;
            ++bytesWritten_;
            continue;
        }
        const uint32_t position = value >> 7;
        const uint32_t length = (value & 0x7F) + 2;
        const uint32_t back = (write + kRingSize - position) % kRingSize == 0 ? kRingSize
                                                                              : (write + kRingSize - position) % kRingSize;
        const uint8_t* from = to - back;
        if (back >= length) {
            std::memcpy(to, from, length);
        } else if (back == 1) {
            std::memset(to, *from, length);
        } else {
            // The copy repeats the bytes it is producing.
            for (uint32_t k = 0; k < length; ++k)
                to[k] = from[k];
        }
        write = (write + length) % kRingSize;
        outCount_ += length;
        bytesWritten_ += length;
    }

    if (!FlushDecoded())
        return Failed("could not write the unpacked stream");
    if (std::ferror(in))
        result = Failed("could not read the packed stream");
    if (std::fflush(out) != 0 || std::ferror(out))
        return Failed("could not write the unpacked stream");
    in_ = nullptr;
    out_ = nullptr;
    return result;
}
