// MemoryFile: a whole file read in binary at construction.
#pragma once
#include <cstdint>

class MemoryFile
{
public:
    // Empty (size 0, no block) when path is null or empty or the file cannot be read.
    explicit MemoryFile(const char* path);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const uint8_t* GetData() const { return data; }
    uint32_t GetSize() const { return size; }

private:
    uint8_t* data = nullptr;
    uint32_t size = 0;
};
