// An independent reader and writer of song files, written from the format alone and sharing no code with the
// program: the header, the LZSS bit stream (a plain ring decoder, and a writer of literals only, which every
// decoder must read) and the walk over the chunks with the records that carry no size of their own.
#pragma once
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace songfile {

inline std::string U32(uint32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

inline std::string F32(float value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

inline uint32_t GetU32(const std::string& bytes, size_t at)
{
    if (at + 4 > bytes.size())
        throw std::out_of_range("read past the end");
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

inline float GetF32(const std::string& bytes, size_t at)
{
    const uint32_t bits = GetU32(bytes, at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The ring of 256 bytes starts with 127 spaces and is written from 127 on; bits come most significant first.
inline std::string Unpack(const std::string& packed)
{
    unsigned char ring[256] = {};
    std::memset(ring, ' ', 127);
    unsigned write = 127;
    size_t bit = 0;
    const size_t bits = packed.size() * 8;
    auto take = [&](int count) {
        unsigned value = 0;
        for (int k = 0; k < count; ++k, ++bit)
            value = (value << 1) | ((static_cast<unsigned char>(packed[bit / 8]) >> (7 - bit % 8)) & 1);
        return value;
    };
    std::string plain;
    while (bit < bits) {
        const bool literal = take(1) == 1;
        if (bit + (literal ? 8 : 15) > bits)
            break;
        if (literal) {
            const unsigned char byte = static_cast<unsigned char>(take(8));
            plain += static_cast<char>(byte);
            ring[write] = byte;
            write = (write + 1) % 256;
        } else {
            const unsigned position = take(8);
            const unsigned count = take(7) + 2;
            for (unsigned k = 0; k < count; ++k) {
                const unsigned char byte = ring[(position + k) % 256];
                plain += static_cast<char>(byte);
                ring[write] = byte;
                write = (write + 1) % 256;
            }
        }
    }
    return plain;
}

inline std::string PackLiterals(const std::string& plain)
{
    std::string packed((plain.size() * 9 + 7) / 8, '\0');
    size_t bit = 0;
    auto put = [&](unsigned value, int count) {
        for (int k = count - 1; k >= 0; --k, ++bit)
            if ((value >> k) & 1)
                packed[bit / 8] = static_cast<char>(packed[bit / 8] | (0x80 >> (bit % 8)));
    };
    for (char c : plain)
        put(0x100u | static_cast<unsigned char>(c), 9);
    return packed;
}

inline std::string Chunk(const char* id, const std::string& body)
{
    return std::string(id, 4) + U32(static_cast<uint32_t>(body.size())) + body;
}

inline std::string ChunkWithSize(const char* id, uint32_t size, const std::string& body)
{
    return std::string(id, 4) + U32(size) + body;
}

// The 264-byte "BPMS" block.
inline std::string Header(float gain, float tempo, uint32_t version = 6, float swing = 0.0f, int32_t length = 0)
{
    std::string body = F32(gain) + F32(tempo) + U32(version) + F32(swing) + U32(static_cast<uint32_t>(length));
    body.resize(256, '\0');
    return Chunk("BPMS", body);
}

inline std::string File(const std::string& header, const std::string& body, const char* magic = "PLM7")
{
    return std::string(magic, 4) + U32(0) + header + PackLiterals(body);
}

// A string record: the length with its zero rounded up to 8, then the text and zeros.
inline std::string StringRecord(const std::string& text)
{
    const uint32_t n = static_cast<uint32_t>((text.size() + 1 + 7) / 8 * 8);
    std::string record = U32(n) + text;
    record.resize(4 + n, '\0');
    return record;
}

// An FX chain record "FXCN" with empty slots, and the profile chunk with two empty boxes.
inline std::string EmptyChain(const std::string& name = "Chain")
{
    std::string head = name;
    head.resize(256, '\0');
    return ChunkWithSize("FXCN", 256, head) + U32(0) + U32(0) + U32(0) + U32(0);
}

inline std::string EmptyProfiles()
{
    const std::string box = U32(0) + StringRecord("") + StringRecord("");
    return ChunkWithSize("USPR", 0, "") + box + box;
}

// A "CLIP" record and the riff data that follows it.
inline std::string ClipRecord(const std::string& riff, int32_t chainIndex = -1, const std::string& path = "Clip.SCL",
                              uint32_t colour = 0xFF102030)
{
    std::string record = "CLIP" + U32(static_cast<uint32_t>(riff.size() + 304)) + U32(0) + U32(0) + U32(colour);
    std::string name = path;
    name.resize(251 + 33, '\0');
    record += name + U32(static_cast<uint32_t>(chainIndex)) + U32(static_cast<uint32_t>(riff.size() + 304));
    return record + riff;
}

struct WalkedChunk
{
    std::string id;
    uint32_t size = 0;
    std::string body; // for records without a size of their own, the whole record
};

// Skips a chain record: the head with its name, then four slots, each a flag and, when set, a "CPFX" chunk.
inline size_t SkipChain(const std::string& body, size_t at)
{
    if (body.compare(at, 4, "FXCN") != 0)
        throw std::runtime_error("no chain record where one belongs");
    at += 8 + GetU32(body, at + 4);
    for (int slot = 0; slot < 4; ++slot) {
        const uint32_t present = GetU32(body, at);
        at += 4;
        if (present)
            at += 8 + GetU32(body, at + 4);
    }
    return at;
}

inline size_t SkipString(const std::string& body, size_t at)
{
    return at + 4 + GetU32(body, at);
}

// Every chunk of an unpacked stream in order; throws on anything that does not fit the format.
inline std::vector<WalkedChunk> Walk(const std::string& body)
{
    std::vector<WalkedChunk> chunks;
    size_t at = 0;
    while (at < body.size()) {
        WalkedChunk chunk;
        chunk.id = body.substr(at, 4);
        chunk.size = GetU32(body, at + 4);
        size_t end = at + 8 + chunk.size;
        if (chunk.id == "CLIP") {
            const uint32_t n = GetU32(body, at + 308) - 304;
            end = at + 312 + n;
        } else if (chunk.id == "MRFX") {
            end = SkipChain(body, at + 8);
        } else if (chunk.id == "USPR") {
            end = at + 8;
            for (int box = 0; box < 2; ++box) {
                end += 4 + GetU32(body, end);
                end = SkipString(body, SkipString(body, end));
            }
        }
        if (end > body.size())
            throw std::runtime_error("a chunk runs past the end: " + chunk.id);
        chunk.body = body.substr(at + 8, end - at - 8);
        chunks.push_back(chunk);
        at = end;
    }
    return chunks;
}

} // namespace songfile
