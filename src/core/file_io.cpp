// FileIO: whole files in and out through the native path of a program path.
#include "core/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "platform/log/debug_log.h"
#include "platform/files/paths.h"

namespace {

// Sizes are u32: 4 GiB and more cannot be held.
constexpr uint64_t kLargestFile = 0xFFFFFFFFull;
constexpr size_t kLongestMode = 6;

// Removes every CR that directly precedes an LF; lone CRs stay. Returns the new size.
uint32_t StripCarriageReturns(uint8_t* data, uint32_t size)
{
    uint32_t out = 0;
    for (uint32_t in = 0; in < size; ++in) {
        if (data[in] == '\r' && in + 1 < size && data[in + 1] == '\n')
            continue;
        data[out++] = data[in];
    }
    return out;
}

} // namespace

FileIO::~FileIO()
{
    Free();
}

void FileIO::Free()
{
    delete[] data;
    data = nullptr;
    size = 0;
}

uint8_t* FileIO::Release()
{
    uint8_t* block = data;
    data = nullptr;
    size = 0;
    return block;
}

bool FileIO::Load(const char* path, const char* mode)
{
    ASSERT_AT(path != nullptr, "FileIO", 21);
    ASSERT_AT(mode == nullptr || std::strlen(mode) <= kLongestMode, "FileIO", 22);
    Free();
    if (!path)
        return false;

    // The file is always read in binary; a text mode only asks for the line ends to be mended.
    bool text = false;
    char binaryMode[kLongestMode + 1] = "rb";
    if (mode && std::strlen(mode) <= kLongestMode) {
        std::snprintf(binaryMode, sizeof(binaryMode), "%s", mode);
        for (char& c : binaryMode) {
            if (c == 't') {
                c = 'b';
                text = true;
            }
        }
    }

    FILE* file = std::fopen(NativePath(path).c_str(), binaryMode);
    if (!file)
        return false;
    bool ok = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long length = std::ftell(file);
        if (length >= 0 && static_cast<uint64_t>(length) <= kLargestFile && std::fseek(file, 0, SEEK_SET) == 0) {
            const uint32_t wanted = static_cast<uint32_t>(length);
            data = new (std::nothrow) uint8_t[wanted > 0 ? wanted : 1];
            if (data && std::fread(data, 1, wanted, file) == wanted) {
                size = wanted;
                ok = true;
            }
        }
    }
    std::fclose(file);
    if (!ok) {
        Free();
        return false;
    }
    if (text)
        size = StripCarriageReturns(data, size);
    return true;
}

bool FileIO::Save(const char* path, const void* data, uint32_t size, const char* mode)
{
    if (!path || (!data && size > 0))
        return false;
    FILE* file = std::fopen(NativePath(path).c_str(), mode ? mode : "wb");
    if (!file) {
        DebugLog("FileIO: cannot open %s for writing\n", path);
        return false;
    }
    // A full disk shows up in the write or only when the buffer is flushed at the close.
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    const int writeError = written ? 0 : errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        DebugLog("FileIO: writing %s failed (%s)\n", path, std::strerror(written ? errno : writeError));
        return false;
    }
    return true;
}
