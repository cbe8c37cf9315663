// MemoryFile: reads a program path's file into one block.
#include "core/memory_file.h"

#include "core/file_io.h"

MemoryFile::MemoryFile(const char* path)
{
    if (!path || !*path)
        return;
    FileIO file;
    if (!file.Load(path, "rb"))
        return;
    size = file.GetSize();
    data = file.Release();
}

MemoryFile::~MemoryFile()
{
    delete[] data;
}
