// RIFF files on disk or in memory: chunk descent and ascent, chunk creation with sizes patched on
// ascent, and the pad byte that follows every odd-sized chunk.
#pragma once
#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Chunk fields are read and written as the host holds them.
static_assert(std::endian::native == std::endian::little);

constexpr uint32_t MakeFourCC(const char (&code)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24;
}

constexpr uint32_t kRiffId = MakeFourCC("RIFF");
constexpr uint32_t kListId = MakeFourCC("LIST");

// Every chunk starts so; RIFF and LIST chunks follow it with a four-character form type.
struct RiffChunkHeader
{
    uint32_t id;
    uint32_t size; // bytes of data after this header, not counting the pad byte
};
static_assert(sizeof(RiffChunkHeader) == 8);
static_assert(offsetof(RiffChunkHeader, id) == 0);
static_assert(offsetof(RiffChunkHeader, size) == 4);

// One chunk of an open file, as a descent found it or a creation made it.
struct RiffChunk
{
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t formType = 0;   // RIFF and LIST chunks only
    uint64_t dataOffset = 0; // first byte after the header; a form type is the first four data bytes
    bool dirty = false;      // created for writing: the size is patched on ascent
};

enum class RiffFind
{
    Any,   // the chunk at the current position
    Chunk, // the next chunk whose id is chunk.id
    Riff,  // the next "RIFF" chunk whose form type is chunk.formType
    List,  // the next "LIST" chunk whose form type is chunk.formType
};

class RiffFile
{
public:
    RiffFile() = default;
    ~RiffFile();
    RiffFile(const RiffFile&) = delete;
    RiffFile& operator=(const RiffFile&) = delete;

    bool OpenRead(const std::string& nativePath);
    bool OpenWrite(const std::string& nativePath);
    // Reads from a copy of bytes that the file keeps; it cannot be written.
    void OpenMemory(std::vector<uint8_t> bytes);
    // Writes into memory that Memory() shows, and keeps after Close until the next open.
    void OpenMemoryWrite();
    // False when written bytes could not be flushed.
    bool Close();

    bool IsOpen() const { return file_ != nullptr || memoryOpen_; }
    bool IsMemory() const { return memoryOpen_; }
    bool IsWritable() const { return writable_; }
    const std::vector<uint8_t>& Memory() const { return memory_; }

    uint64_t Size() const;
    uint64_t Tell() const { return position_; }
    bool Seek(uint64_t offset);
    // Reads at most count bytes; returns the number read (short at the end of the file).
    size_t Read(void* buffer, size_t count);
    bool Write(const void* data, size_t count);

    // Finds a chunk inside parent (or in the whole file) from the current position. A chunk whose header
    // does not fit before the end of the search region is not found. On success the position is at the
    // chunk's data, after the form type of a RIFF or LIST chunk.
    bool Descend(RiffChunk& chunk, const RiffChunk* parent, RiffFind find);
    // Reading: moves past the chunk and its pad byte. Writing a created chunk: patches its size from the
    // current position, writes the pad byte of an odd size and stays after it.
    bool Ascend(RiffChunk& chunk);
    // Writes a chunk header (and the form type of a RIFF or LIST chunk) at the current position.
    bool CreateChunk(RiffChunk& chunk);

    // The bytes of a chunk's data that the file really holds.
    uint32_t AvailableBytes(const RiffChunk& chunk) const;

private:
    void Reset();

    std::FILE* file_ = nullptr;
    bool memoryOpen_ = false;
    bool writable_ = false;
    std::vector<uint8_t> memory_;
    uint64_t position_ = 0;
    uint64_t size_ = 0;
};
