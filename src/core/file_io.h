// Whole-file reading and writing: FileIO loads a file into one block (optionally with CR LF made LF)
// and saves a block.
#pragma once
#include <cstdint>
#include <string>

class FileIO
{
public:
    FileIO() = default;
    ~FileIO();
    FileIO(const FileIO&) = delete;
    FileIO& operator=(const FileIO&) = delete;

    // Reads the whole file in binary; a 't' in mode also turns every CR LF into LF. Files of 4 GiB or
    // more are refused. No terminating zero is added.
    bool Load(const char* path, const char* mode);
    // Writes size bytes; false when the file cannot be opened, a write fails or the close fails.
    static bool Save(const char* path, const void* data, uint32_t size, const char* mode);

    const uint8_t* GetData() const { return data; }
    uint8_t* GetData() { return data; }
    uint32_t GetSize() const { return size; }
    // Hands the block (array new) to the caller; the object is empty afterwards.
    uint8_t* Release();

private:
    void Free();

    uint8_t* data = nullptr;
    uint32_t size = 0;
};
