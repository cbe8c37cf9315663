// FilePathHistory: the folder the file browser shows and the folders visited before it, for Back and Forward.
// Paths are native and absolute ("/home/user/Songs"), kept with their case and compared exactly; the empty path
// is the list of drives (the root, the home folder, mounted volumes).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class FilePathHistory
{
public:
    // Null starts at the program folder.
    explicit FilePathHistory(const char* startPath = nullptr);

    // Records the current path as the newest step; what lay ahead of the current step is dropped.
    void Push();
    // From the drive list name is a drive's folder (absolute); elsewhere a plain name inside the current folder.
    // A name that is no single component, or a path longer than the file system takes, is refused (false).
    bool Enter(const std::string& name);
    // The parent folder, a new step; from the root folder the drive list. False at the drive list.
    bool Up();
    bool Back();
    bool Forward();

    const std::string& GetCurrentPath() const { return currentPath_; }
    bool IsDriveList() const { return currentPath_.empty(); }
    int32_t GetPosition() const { return position_; }
    const std::vector<std::string>& GetVisited() const { return visited_; }

private:
    std::string currentPath_;
    std::vector<std::string> visited_;
    int32_t position_ = 0;
};

// The folder part joined with a name: "/" and "x" give "/x".
std::string JoinNativePath(const std::string& folder, const std::string& name);
