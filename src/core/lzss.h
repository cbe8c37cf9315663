// LZSSCodec: packs and unpacks the song file's body, an LZSS bit stream with a 256-byte ring.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/win32.h"

// The stream format, which other readers and writers of song files share byte for byte:
// - bits are packed most significant first; a last, partly filled byte is padded with 0 bits;
// - an item is flag 1 and an 8-bit literal, or flag 0, an 8-bit ring position p and a 7-bit count c,
//   meaning c + 2 bytes copied from the ring at p, p + 1, ... (a copy may overlap what it produces);
// - the ring starts with 127 spaces at positions 0 to 126 and zeros at 127 to 255, and is written from
//   position 127 on;
// - there is no header, length or end marker: the stream ends with the input.
class LZSSCodec
{
public:
    LZSSCodec();
    ~LZSSCodec();
    LZSSCodec(const LZSSCodec&) = delete;
    LZSSCodec& operator=(const LZSSCodec&) = delete;

    // Encodes in, from its current position to its end, into out and closes out. E_FAIL when a stream is
    // null (nothing done), when in cannot be read, or when writing out fails; on those failures out is
    // left open for the caller to close. Only when the final close itself fails is E_FAIL returned with
    // out already closed.
    HRESULT Compress(FILE* in, FILE* out);
    // Decodes in to its end into out, which stays open and is flushed. E_FAIL when a stream is null,
    // when in cannot be read, when writing out fails, or when the input ends inside an item (more than
    // the last byte's zero padding is missing, or the cut item holds any 1 bit). The bytes decoded before
    // a failure have been written.
    HRESULT Decompress(FILE* in, FILE* out);

    // Kept for the layout's sake and for reports: bytes of the latest call.
    uint32_t BytesWritten() const { return bytesWritten_; }
    uint32_t BytesRead() const { return bytesRead_; }
    // Whether the latest Compress closed its output (on success, or when the close itself failed).
    bool ClosedOutput() const { return closedOutput_; }

    // Whether Compress searches 32 positions at a time on this processor; both searches choose the same items.
    static bool WideSearchAvailable();
    // For tests: with true, Compress keeps to the search every x86-64 has.
    static void UseNarrowSearchOnly(bool narrow);

    // The encoder reads its input through a window of many rings, so the window moves (and the input is read)
    // once per 16 KB rather than once per ring.
    enum : uint32_t { kWindowSize = 16384, kRingSize = 256, kPresetLength = 127, kMaxCopy = 129 };

private:
    enum : uint32_t { kIoBufferSize = 16384 };

    void Reset();
    bool FillWindow(uint32_t* end);
    bool PutByte(int value);
    bool FlushOutput();
    // The decoder's bytes after the 256 it keeps in front of them.
    bool FlushDecoded();
    // Tops the decoder's bit reservoir up to more than 56 bits, or to the end of the input.
    void RefillBits();
    // Encodes the items from window position i up to stop or end, or until the output buffer is full; returns
    // the position reached. Each item is the greedy choice: the nearest of the longest matches among the 127
    // positions before it.
    uint32_t EncodeRun(struct LZSSRunState& run, uint32_t i, uint32_t stop, uint32_t end);

    // Kept for the layout's sake.
    uint32_t outputByte_ = 0;
    uint32_t mask_ = 128;
    uint32_t bytesWritten_ = 0;
    uint32_t bytesRead_ = 0;
    // The encoder's window, with room at its end for reads of 16 bytes at a time; its positions modulo 256 are
    // the decoder's ring positions.
    uint8_t window_[kWindowSize + 16] = {};
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;

    // Bytes buffered between the codec and the streams; the decoder's copies may write 16 bytes past their end.
    uint8_t outBuffer_[kIoBufferSize + 16] = {};
    uint32_t outCount_ = 0;
    uint8_t inBuffer_[kIoBufferSize] = {};
    uint32_t inCount_ = 0;
    uint32_t inAt_ = 0;
    uint64_t outBits_ = 0;  // the encoder's output bits not yet written, bitCount_ of them in the low end
    uint32_t bitCount_ = 0;
    bool wideSearch_ = false;
    uint64_t inBits_ = 0;   // the decoder's next input bits, from the top
    int32_t inBitCount_ = 0;
    bool closedOutput_ = false;
};
