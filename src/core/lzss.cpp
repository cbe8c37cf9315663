// LZSSCodec: the greedy encoder over a window of many rings, searched 16 or 32 positions at a time for the current pair
// of bytes, and the ring decoder.
#include "core/lzss.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/lzss_search.h"
#include "platform/log/debug_log.h"
#include "platform/win32.h"

namespace {

// Once the current position passes this, the window's last 256 bytes move to its front: the 127 bytes behind
// the position and the 129 ahead of it always fit. Moving whole rings keeps window positions modulo 256 the
// decoder's ring positions.
constexpr uint32_t kSlidePosition = LZSSCodec::kWindowSize - LZSSCodec::kMaxCopy;
constexpr uint32_t kSlideBy = LZSSCodec::kWindowSize - LZSSCodec::kRingSize;
static_assert(kSlideBy % LZSSCodec::kRingSize == 0 && kSlidePosition - kSlideBy >= LZSSCodec::kPresetLength);

// Set by tests, so the search that this processor would not take is checked too.
std::atomic<bool> g_narrowSearchOnly{false};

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

uint32_t LZSSCodec::EncodeRun(LZSSRunState& run, uint32_t i, uint32_t stop, uint32_t end)
{
    run.bits = outBits_;
    run.count = bitCount_;
    run.buffer = outBuffer_;
    run.used = outCount_;
    run.capacity = kIoBufferSize;
#if defined(PULSEMILL_LZSS_AVX2)
    i = wideSearch_ ? EncodeRunAvx2(window_, i, stop, end, run) : lzss_search::EncodeRun(window_, i, stop, end, run);
#else
    i = lzss_search::EncodeRun(window_, i, stop, end, run);
#endif
    bytesWritten_ += run.used - outCount_;
    outBits_ = run.bits;
    bitCount_ = run.count;
    outCount_ = run.used;
    return i;
}

bool LZSSCodec::WideSearchAvailable()
{
#if defined(PULSEMILL_LZSS_AVX2)
    static const bool available = __builtin_cpu_supports("avx2");
    return available && !g_narrowSearchOnly;
#else
    return false;
#endif
}

void LZSSCodec::UseNarrowSearchOnly(bool narrow)
{
    g_narrowSearchOnly = narrow;
}

HRESULT LZSSCodec::Compress(FILE* in, FILE* out)
{
    if (!in || !out)
        return E_FAIL;
    Reset();
    in_ = in;
    out_ = out;
    wideSearch_ = WideSearchAvailable();

    // Window positions taken modulo 256 are the decoder's ring positions: both start at 127 and advance
    // by the same lengths.
    uint32_t end = kPresetLength;
    if (!FillWindow(&end))
        return Failed("could not read the stream to pack");
    uint32_t i = kPresetLength;
    LZSSRunState run;
    while (i < end) {
        i = EncodeRun(run, i, kSlidePosition, end);
        if (outCount_ + 4 > kIoBufferSize && !FlushOutput())
            return Failed("could not write the packed stream");
        if (i >= kSlidePosition) {
            std::memmove(window_, window_ + kSlideBy, kWindowSize - kSlideBy);
            i -= kSlideBy;
            end -= kSlideBy;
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

namespace {

// Copies a ring item of length bytes from back bytes behind to, in steps of 16 or 8 bytes where the copy does not
// repeat within one step; the steps may write up to 15 bytes past the item, into the buffer's slack.
inline void CopyItem(uint8_t* to, uint32_t back, uint32_t length)
{
    const uint8_t* from = to - back;
    if (back >= 16) {
        for (uint32_t k = 0; k < length; k += 16)
            std::memcpy(to + k, from + k, 16);
    } else if (back >= 8) {
        for (uint32_t k = 0; k < length; k += 8)
            std::memcpy(to + k, from + k, 8);
    } else if (back == 1) {
        uint8_t run[16];
        std::memset(run, *from, sizeof(run));
        for (uint32_t k = 0; k < length; k += 16)
            std::memcpy(to + k, run, 16);
    } else {
        // The copy repeats the bytes it is producing.
        for (uint32_t k = 0; k < length; ++k)
            to[k] = from[k];
    }
}

} // namespace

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
        // Most of the stream: eight input bytes at hand top the reservoir up to 56 bits or more in one load,
        // enough for three items of at most 16 bits each.
        if (inAt_ + 8 <= inCount_) {
            uint64_t next;
            std::memcpy(&next, inBuffer_ + inAt_, sizeof(next));
            next = __builtin_bswap64(next);
            inBits_ |= next >> inBitCount_;
            const uint32_t taken = static_cast<uint32_t>(63 - inBitCount_) >> 3;
            inAt_ += taken;
            bytesRead_ += taken;
            inBitCount_ |= 56;
            if (outCount_ + 3 * kMaxCopy > kIoBufferSize && !FlushDecoded())
                return Failed("could not write the unpacked stream");
            uint64_t bits = inBits_;
            uint8_t* to = outBuffer_ + outCount_;
            uint8_t* const first = to;
            int32_t used = 0;
            for (int item = 0; item < 3; ++item) {
                if ((bits >> 63) != 0) {
                    *to++ = static_cast<uint8_t>(bits >> 55);
                    bits <<= 9;
                    used += 9;
                    ++write;
                    continue;
                }
                const uint32_t value = static_cast<uint32_t>(bits >> 48) & 0x7FFF;
                bits <<= 16;
                used += 16;
                const uint32_t length = (value & 0x7F) + 2;
                // Ring position p is (write - p) mod 256 bytes back, 256 when equal.
                const uint32_t back = ((write - (value >> 7) - 1) & (kRingSize - 1)) + 1;
                CopyItem(to, back, length);
                to += length;
                write += length;
            }
            inBits_ = bits;
            inBitCount_ -= used;
            const uint32_t produced = static_cast<uint32_t>(to - first);
            outCount_ += produced;
            bytesWritten_ += produced;
            write &= kRingSize - 1;
            continue;
        }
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
        const uint32_t length = (value & 0x7F) + 2;
        CopyItem(to, ((write - (value >> 7) - 1) & (kRingSize - 1)) + 1, length);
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
