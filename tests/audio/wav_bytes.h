// WAV files built byte by byte, whole or damaged on purpose, for the WAV tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace wav_bytes {

inline std::string U16(uint16_t value)
{
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline std::string U32(uint32_t value)
{
    return U16(static_cast<uint16_t>(value & 0xFFFF)) + U16(static_cast<uint16_t>(value >> 16));
}

// A chunk with its size and, for an odd size, its pad byte.
inline std::string Chunk(const std::string& id, const std::string& body)
{
    std::string chunk = id + U32(static_cast<uint32_t>(body.size())) + body;
    if (body.size() & 1)
        chunk += '\0';
    return chunk;
}

struct Format
{
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    int blockAlign = -1;      // -1: channels x bits / 8
    int64_t bytesPerSec = -1; // -1: rate x block align
};

inline std::string FormatBody(const Format& f)
{
    const uint16_t align = f.blockAlign < 0 ? static_cast<uint16_t>(f.channels * f.bits / 8)
                                            : static_cast<uint16_t>(f.blockAlign);
    const uint32_t perSecond = f.bytesPerSec < 0 ? f.rate * align : static_cast<uint32_t>(f.bytesPerSec);
    return U16(f.tag) + U16(f.channels) + U32(f.rate) + U32(perSecond) + U16(align) + U16(f.bits);
}

inline std::string Riff(const std::string& chunks)
{
    return "RIFF" + U32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

inline std::string Wav(const Format& f, const std::string& data)
{
    return Riff(Chunk("fmt ", FormatBody(f)) + Chunk("data", data));
}

// A "cue " chunk; count overrides the number of points it claims to hold.
inline std::string Cue(const std::vector<uint32_t>& positions, int count = -1)
{
    std::string body = U32(count < 0 ? static_cast<uint32_t>(positions.size()) : static_cast<uint32_t>(count));
    for (uint32_t p : positions)
        body += U32(1) + U32(p) + "data" + U32(0) + U32(0) + U32(p);
    return Chunk("cue ", body);
}

// 16-bit little-endian values.
inline std::string Pcm16(const std::vector<int16_t>& values)
{
    std::string out;
    for (int16_t v : values)
        out += U16(static_cast<uint16_t>(v));
    return out;
}

} // namespace wav_bytes
