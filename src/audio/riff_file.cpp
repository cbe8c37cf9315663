// RIFF files: one byte stream (a file or memory) with chunk descent, ascent and creation on top.
#include "audio/riff_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>

// Gives a stdio file and a byte vector the same positioned reads and writes, and builds the chunk
// calls on them. Descend scans headers from the current position and leaves it at the data found;
// Ascend then moves past that chunk. For writing, CreateChunk puts down a provisional header, the
// data follows through Write, and Ascend fills in the size. Nested chunks must therefore be
// ascended innermost first. The open calls close whatever was open before.
RiffFile::~RiffFile()
{
    Close();
}

void RiffFile::Reset()
{
    position_ = 0;
    size_ = 0;
    writable_ = false;
    memoryOpen_ = false;
}

bool RiffFile::OpenRead(const std::string& nativePath)
{
    Close();
    // Close keeps a written memory image, so each open has to drop it itself.
    memory_.clear();
    file_ = std::fopen(nativePath.c_str(), "rb");
    if (!file_)
        return false;
    // A folder opens too, but holds no bytes to read.
    struct stat info{};
    if (fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode) || fseeko(file_, 0, SEEK_END) != 0) {
        Close();
        return false;
    }
    const off_t end = ftello(file_);
    if (end < 0 || fseeko(file_, 0, SEEK_SET) != 0) {
        Close();
        return false;
    }
    size_ = static_cast<uint64_t>(end);
    return true;
}

bool RiffFile::OpenWrite(const std::string& nativePath)
{
    Close();
    memory_.clear();
    file_ = std::fopen(nativePath.c_str(), "wb");
    if (!file_)
        return false;
    writable_ = true;
    return true;
}

void RiffFile::OpenMemory(std::vector<uint8_t> bytes)
{
    Close();
    memory_ = std::move(bytes);
    size_ = memory_.size();
    memoryOpen_ = true;
}

void RiffFile::OpenMemoryWrite()
{
    Close();
    memory_.clear();
    memoryOpen_ = true;
    writable_ = true;
}

bool RiffFile::Close()
{
    bool ok = true;
    // Buffered bytes may reach the disk only here, so a failed write can first show in this
    // result.
    if (file_)
        ok = std::fclose(file_) == 0;
    file_ = nullptr;
    // A memory image that was written stays readable until the next open; a read copy is dropped.
    if (memoryOpen_ && !writable_)
        memory_.clear();
    // Comes last because the test above still needs the flags that it clears.
    Reset();
    return ok;
}

uint64_t RiffFile::Size() const
{
    return size_;
}

bool RiffFile::Seek(uint64_t offset)
{
    if (!IsOpen())
        return false;
    if (file_) {
        if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) ||
            fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
            return false;
    } else if (offset > size_ && !writable_) {
        // A memory reader may go to the very end but not beyond; a memory writer may, and the next
        // Write fills the gap with zeros.
        return false;
    }
    position_ = offset;
    return true;
}

size_t RiffFile::Read(void* buffer, size_t count)
{
    if (!IsOpen() || position_ >= size_)
        return 0;
    // Cut to what is left, which also keeps the memory copy inside the vector.
    count = static_cast<size_t>(std::min<uint64_t>(count, size_ - position_));
    size_t got = 0;
    if (file_) {
        got = std::fread(buffer, 1, count, file_);
    } else {
        std::memcpy(buffer, memory_.data() + position_, count);
        got = count;
    }
    position_ += got;
    return got;
}

bool RiffFile::Write(const void* data, size_t count)
{
    if (!IsOpen() || !writable_)
        return false;
    if (count == 0)
        return true;
    if (file_) {
        if (std::fwrite(data, 1, count, file_) != count)
            return false;
    } else {
        if (position_ + count > memory_.size())
            memory_.resize(static_cast<size_t>(position_ + count));
        std::memcpy(memory_.data() + position_, data, count);
    }
    position_ += count;
    // Going back to patch a size must not shorten the file, so the size only grows.
    size_ = std::max(size_, position_);
    return true;
}

// Walks sibling chunks only: a RIFF or LIST chunk that does not match is stepped over whole, its
// contents unsearched. The id or form type to look for comes in through chunk, which is
// overwritten only on a match.
bool RiffFile::Descend(RiffChunk& chunk, const RiffChunk* parent, RiffFind find)
{
    const uint64_t start = position_;
    uint64_t regionEnd = Size();
    // A parent that claims more than the file holds is searched only up to the end of the file.
    if (parent)
        regionEnd = std::min(regionEnd, parent->dataOffset + parent->size);

    uint64_t at = start;
    while (at + sizeof(RiffChunkHeader) <= regionEnd) {
        RiffChunkHeader header{};
        if (!Seek(at) || Read(&header, sizeof(header)) != sizeof(header))
            break;
        const bool hasForm = header.id == kRiffId || header.id == kListId;
        uint32_t formType = 0;
        if (hasForm && (at + sizeof(header) + 4 > regionEnd || Read(&formType, 4) != 4))
            break;
        bool match = false;
        switch (find) {
        case RiffFind::Any:
            match = true;
            break;
        case RiffFind::Chunk:
            match = header.id == chunk.id;
            break;
        case RiffFind::Riff:
            match = header.id == kRiffId && formType == chunk.formType;
            break;
        case RiffFind::List:
            match = header.id == kListId && formType == chunk.formType;
            break;
        }
        if (match) {
            chunk.id = header.id;
            chunk.size = header.size;
            chunk.formType = formType;
            chunk.dataOffset = at + sizeof(header);
            chunk.dirty = false;
            // The form type counts as data in both size and dataOffset, so only the position moves
            // past it.
            return Seek(chunk.dataOffset + (hasForm ? 4 : 0));
        }
        // A chunk at 12 with size 5 puts the next header at 12 + 8 + 5 + 1 = 26.
        at += sizeof(header) + header.size + (header.size & 1u);
    }
    // A failed search puts the position back, so the caller can look for another chunk from the
    // same place.
    Seek(start);
    return false;
}

bool RiffFile::Ascend(RiffChunk& chunk)
{
    if (!IsOpen())
        return false;
    if (!chunk.dirty) {
        const uint64_t end = chunk.dataOffset + chunk.size + (chunk.size & 1u);
        // A cut-off chunk, or a last one without its pad byte, ends at the end of the file.
        return Seek(std::min(end, Size()));
    }
    // The current position is taken as the end of the data, so a writer must not have moved back
    // inside the chunk before this call.
    const uint64_t end = position_;
    const uint64_t size = end > chunk.dataOffset ? end - chunk.dataOffset : 0;
    if (size > std::numeric_limits<uint32_t>::max())
        return false;
    uint64_t after = end;
    if (size & 1u) {
        const uint8_t pad = 0;
        if (!Write(&pad, 1))
            return false;
        ++after;
    }
    const uint32_t stored = static_cast<uint32_t>(size);
    // The size field is the last four bytes of the header. For a chunk created at 12 with 5 data
    // bytes, the pad goes to 25, the size 5 to 16, and writing resumes at 26.
    if (!Seek(chunk.dataOffset - 4) || !Write(&stored, sizeof(stored)) || !Seek(after))
        return false;
    chunk.size = stored;
    chunk.dirty = false;
    return true;
}

bool RiffFile::CreateChunk(RiffChunk& chunk)
{
    const RiffChunkHeader header{chunk.id, chunk.size};
    const uint64_t at = position_;
    if (!Write(&header, sizeof(header)))
        return false;
    if ((chunk.id == kRiffId || chunk.id == kListId) && !Write(&chunk.formType, 4))
        return false;
    // Set before any form type is counted, so the size patched later includes those four bytes.
    chunk.dataOffset = at + sizeof(header);
    chunk.dirty = true;
    return true;
}

uint32_t RiffFile::AvailableBytes(const RiffChunk& chunk) const
{
    if (Size() <= chunk.dataOffset)
        return 0;
    // A chunk claiming 1000 bytes with 300 left in the file gives 300; the minimum also keeps the
    // cast within 32 bits.
    return static_cast<uint32_t>(std::min<uint64_t>(chunk.size, Size() - chunk.dataOffset));
}
