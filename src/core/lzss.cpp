// LZSSCodec: the greedy encoder over a 512-byte window and the ring decoder.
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

void LZSSCodec::Reset()
{
    outputByte_ = 0;
    mask_ = 128;
    bytesWritten_ = 0;
    bytesRead_ = 0;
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

bool LZSSCodec::PutByte(int value)
{
    if (putc_unlocked(value, out_) == EOF)
        return false;
    ++bytesWritten_;
    return true;
}

bool LZSSCodec::PutBits(uint32_t value, int count)
{
    for (int bit = count - 1; bit >= 0; --bit) {
        if ((value >> bit) & 1)
            outputByte_ |= mask_;
        mask_ >>= 1;
        if (mask_ == 0) {
            if (!PutByte(static_cast<int>(outputByte_)))
                return false;
            outputByte_ = 0;
            mask_ = 128;
        }
    }
    return true;
}

int LZSSCodec::GetBit()
{
    if (mask_ == 0) {
        const int c = getc_unlocked(in_);
        if (c == EOF)
            return -1;
        ++bytesRead_;
        outputByte_ = static_cast<uint32_t>(c);
        mask_ = 128;
    }
    const int bit = (outputByte_ & mask_) ? 1 : 0;
    mask_ >>= 1;
    return bit;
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
        uint32_t bestLength = 0;
        uint32_t bestPosition = 0;
        // Nearest first; a farther match wins only when strictly longer.
        for (uint32_t j = i; j-- > s;) {
            if (window_[j] != window_[i])
                continue;
            uint32_t length = 1;
            while (length < max && window_[j + length] == window_[i + length])
                ++length;
            if (length > bestLength) {
                bestLength = length;
                bestPosition = j;
                if (length == max)
                    break;
            }
        }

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
    if (mask_ != 128 && !PutByte(static_cast<int>(outputByte_)))
        return Failed("could not write the packed stream");
    if (std::fflush(out) != 0 || std::ferror(out))
        return Failed("could not write the packed stream");
    in_ = nullptr;
    out_ = nullptr;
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
    if (std::fflush(out) != 0 || std::ferror(out))
        return Failed("could not write the unpacked stream");
    in_ = nullptr;
    out_ = nullptr;
    return result;
}
