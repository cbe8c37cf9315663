// The file browser's folder history.
#include "media/file_path_history.h"

#include <climits>

#include "core/global_scope.h"

namespace {

// What Linux file systems take: a path of PATH_MAX bytes with its terminator, names of NAME_MAX bytes.
bool FitsFileSystem(const std::string& path, const std::string& name)
{
    // With a PATH_MAX of 4096 a path may have 4,095 bytes, which leaves one for the terminator.
    return path.size() < PATH_MAX && name.size() <= NAME_MAX;
}

bool IsPlainName(const std::string& name)
{
    // A std::string can hold a zero byte, at which C file calls would cut the name short.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string WithoutTrailingSlash(std::string path)
{
    // The size test keeps the root: "/home/" becomes "/home", while "//" ends as "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string JoinNativePath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

FilePathHistory::FilePathHistory(const char* startPath)
{
    currentPath_ = WithoutTrailingSlash(startPath ? startPath : GetGlobalScope().programFolder);
    Push();
}

// position_ counts the steps up to the current one, so the current folder is visited_[position_ -
// 1]. With five steps and position_ 3, the last two are dropped, the new one is the fourth and
// position_ becomes 4.
void FilePathHistory::Push()
{
    if (position_ < static_cast<int32_t>(visited_.size()))
        visited_.resize(static_cast<size_t>(position_));
    visited_.push_back(currentPath_);
    ++position_;
}

// The path and the history change after the tests have passed, so a refusal leaves both as they
// were.
bool FilePathHistory::Enter(const std::string& name)
{
    std::string next;
    if (currentPath_.empty()) {
        // A drive: an absolute folder.
        if (name.empty() || name[0] != '/')
            return false;
        next = WithoutTrailingSlash(name);
        if (next.size() >= PATH_MAX)
            return false;
    } else {
        if (!IsPlainName(name))
            return false;
        next = JoinNativePath(currentPath_, name);
        if (!FitsFileSystem(next, name))
            return false;
    }
    currentPath_ = next;
    Push();
    return true;
}

bool FilePathHistory::Up()
{
    if (currentPath_.empty())
        return false;
    if (currentPath_ == "/") {
        currentPath_.clear();
    } else {
        // "/home/user" gives "/home". For "/home" the slash is at 0 and the part before it is
        // empty, which would mean the drive list, so the root is named outright.
        const size_t slash = currentPath_.find_last_of('/');
        // A relative path has no parent to show: the drive list.
        if (slash == std::string::npos)
            currentPath_.clear();
        else
            currentPath_ = slash == 0 ? "/" : currentPath_.substr(0, slash);
    }
    Push();
    return true;
}

bool FilePathHistory::Back()
{
    // At position_ 1 nothing lies before the current step. Later steps stay for Forward until the
    // next Push.
    if (position_ < 2)
        return false;
    --position_;
    currentPath_ = visited_[static_cast<size_t>(position_ - 1)];
    return true;
}

bool FilePathHistory::Forward()
{
    if (position_ >= static_cast<int32_t>(visited_.size()))
        return false;
    ++position_;
    currentPath_ = visited_[static_cast<size_t>(position_ - 1)];
    return true;
}
