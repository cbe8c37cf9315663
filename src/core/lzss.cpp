// LZSSCodec: the greedy encoder over a 512-byte window, searched through chains of byte pairs, and the ring
// decoder.
#include "core/lzss.h"

#include <algorithm>
#include <cstring>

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

LZSSCodec::~LZSSCodec()
{
    delete[] pairHead_;
}

void LZSSCodec::Reset()
{
    outputByte_ = 0;
    mask_ = 128;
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
    std::memset(window_ + kPresetLength, 0, kWindowSize - kPresetLength);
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

bool LZSSCodec::PutByte(int value)
{
    outBuffer_[outCount_++] = static_cast<uint8_t>(value);
    ++bytesWritten_;
    return outCount_ < kIoBufferSize || FlushOutput();
}

bool LZSSCodec::PutBits(uint32_t value, int count)
{
    // At most 7 bits wait from before, so 16 more fit easily.
    outputByte_ = (outputByte_ << count) | value;
    bitCount_ += static_cast<uint32_t>(count);
    while (bitCount_ >= 8) {
        bitCount_ -= 8;
        if (!PutByte(static_cast<int>((outputByte_ >> bitCount_) & 0xFF)))
            return false;
    }
    outputByte_ &= (1u << bitCount_) - 1;
    return true;
}

int LZSSCodec::GetBit()
{
    if (mask_ == 0) {
        if (inAt_ == inCount_) {
            inCount_ = static_cast<uint32_t>(std::fread(inBuffer_, 1, kIoBufferSize, in_));
            inAt_ = 0;
            if (inCount_ == 0)
                return -1;
        }
        ++bytesRead_;
        outputByte_ = inBuffer_[inAt_++];
        mask_ = 128;
    }
    const int bit = (outputByte_ & mask_) ? 1 : 0;
    mask_ >>= 1;
    return bit;
}

void LZSSCodec::IndexPosition(uint32_t j)
{
    const uint32_t pair = (uint32_t{window_[j]} << 8) | window_[j + 1];
    const uint32_t at = windowBase_ + j;
    pairPrevious_[at % kWindowSize] = pairHead_[pair];
    pairHead_[pair] = at;
}

uint32_t LZSSCodec::FindMatch(uint32_t i, uint32_t s, uint32_t max, uint32_t* position) const
{
    if (max < 2)
        return 0;
    const uint32_t pair = (uint32_t{window_[i]} << 8) | window_[i + 1];
    const uint32_t nearest = windowBase_ + i;
    const uint32_t farthest = windowBase_ + s;
    uint32_t best = 0;
    // Links always point back, and those that reach past the 127 positions end the walk; a position's link
    // cannot have been overwritten yet, since the chains keep the whole 512-byte window.
    for (uint32_t at = pairHead_[pair]; at >= farthest && at < nearest; at = pairPrevious_[at % kWindowSize]) {
        const uint32_t j = at - windowBase_;
        // Only a strictly longer match replaces a nearer one.
        if (best >= 2 && window_[j + best] != window_[i + best])
            continue;
        uint32_t length = 2;
        while (length < max && window_[j + length] == window_[i + length])
            ++length;
        if (length > best) {
            best = length;
            *position = j;
            if (length == max)
                break;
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
    if (!pairHead_)
        pairHead_ = new uint32_t[kPairs];
    std::memset(pairHead_, 0, kPairs * sizeof(uint32_t));
    // Offsets start past 0, which stands for no position.
    windowBase_ = kWindowSize;
    indexed_ = 0;

    // Window positions taken modulo 256 are the decoder's ring positions: both start at 127 and advance
    // by the same lengths.
    uint32_t end = kPresetLength;
    if (!FillWindow(&end))
        return Failed("could not read the stream to pack");
    uint32_t i = kPresetLength;
    uint32_t s = 0; // always i - 127
    while (i < end) {
        // Every position before i has its next byte in the window, so its pair is known.
        for (; indexed_ < i; ++indexed_)
            IndexPosition(indexed_);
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
            windowBase_ += kRingSize;
            i -= kRingSize;
            s -= kRingSize;
            end -= kRingSize;
            indexed_ = std::max(indexed_, uint32_t{kRingSize}) - kRingSize;
            if (!FillWindow(&end))
                return Failed("could not read the stream to pack");
        }
    }

    // The last byte and the stream's buffer must reach the file too, or the song is cut short unseen.
    if (bitCount_ > 0 && !PutByte(static_cast<int>((outputByte_ << (8 - bitCount_)) & 0xFF)))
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
    mask_ = 0; // no input byte yet
    in_ = in;
    out_ = out;

    uint32_t write = kPresetLength;
    HRESULT result = S_OK;
    for (;;) {
        const int flag = GetBit();
        if (flag < 0)
            break;
        // A literal carries 8 more bits, a copy 15 (position and count).
        const int needed = flag ? 8 : 15;
        uint32_t value = 0;
        int got = 0;
        bool anyOne = flag == 1;
        for (; got < needed; ++got) {
            const int bit = GetBit();
            if (bit < 0)
                break;
            value = (value << 1) | static_cast<uint32_t>(bit);
            anyOne = anyOne || bit;
        }
        if (got < needed) {
            // Only the zero padding of the last byte may be left over.
            if (1 + got >= 8 || anyOne)
                result = Failed("the packed stream ends inside an item");
            break;
        }

        const uint32_t position = flag ? 0 : value >> 7;
        const uint32_t length = flag ? 1 : (value & 0x7F) + 2;
        for (uint32_t k = 0; k < length; ++k) {
            const uint8_t byte = flag ? static_cast<uint8_t>(value) : window_[(position + k) % kRingSize];
            window_[write] = byte;
            write = (write + 1) % kRingSize;
            if (!PutByte(byte))
                return Failed("could not write the unpacked stream");
        }
    }

    if (std::ferror(in))
        result = Failed("could not read the packed stream");
    if (!FlushOutput() || std::fflush(out) != 0 || std::ferror(out))
        return Failed("could not write the unpacked stream");
    in_ = nullptr;
    out_ = nullptr;
    return result;
}
