// Counts the times a file is written or replaced (a rename over it), as the kernel reports them.
#pragma once
#include <string>

class FileWriteCounter
{
public:
    // Starts counting from now; the file's folder must exist.
    explicit FileWriteCounter(const std::string& path);
    ~FileWriteCounter();
    FileWriteCounter(const FileWriteCounter&) = delete;
    FileWriteCounter& operator=(const FileWriteCounter&) = delete;

    // Writes finished (closed after writing) or renames onto the file since counting began.
    int Count();

private:
    int fd_ = -1;
    std::string name_;
    int count_ = 0;
};
