// Native paths from the program's backslash paths, with case-insensitive component matching.
#include "platform/files/paths.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The entry of folder whose name equals name ignoring case, or name itself when there is none.
std::string MatchComponent(const fs::path& folder, const std::string& name)
{
    std::error_code ec;
    const fs::path exact = folder.empty() ? fs::path(name) : folder / name;
    // Looks at the entry itself without following links, so a dangling symbolic link still counts
    // as an exact match.
    if (fs::exists(fs::symlink_status(exact, ec)))
        return name;
    // An empty folder means a relative path's first component, which is searched for in the
    // current directory.
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (strcasecmp(candidate.c_str(), name.c_str()) == 0)
            return candidate;
    }
    return name;
}

} // namespace

// Resolves from left to right, because each component is looked up in the folder already matched
// before it. If "Bin" exists, "bin\\x" is searched for x inside "Bin". Once a component is
// missing, the later ones find no folder to list and stay as written.
std::string NativePath(const std::string& path)
{
    std::string slashed = path;
    for (char& c : slashed)
        if (c == '\\')
            c = '/';

    fs::path result;
    size_t pos = 0;
    if (!slashed.empty() && slashed[0] == '/') {
        result = "/";
        pos = 1;
    }
    const bool trailing = slashed.size() > 1 && slashed.back() == '/';
    while (pos <= slashed.size()) {
        size_t next = slashed.find('/', pos);
        if (next == std::string::npos)
            next = slashed.size();
        const std::string part = slashed.substr(pos, next - pos);
        // Empty parts come from doubled or trailing slashes and are dropped.
        if (!part.empty()) {
            if (part == "." || part == "..")
                result /= part;
            else
                result /= MatchComponent(result, part);
        }
        pos = next + 1;
    }
    std::string out = result.string();
    // Joining the parts loses the final slash, so it is put back for callers that append a file
    // name.
    if (trailing && !out.empty() && out.back() != '/')
        out += '/';
    return out;
}

std::string ExecutableFolder()
{
    std::error_code ec;
    // On Linux this link points to the running program's file, whatever the current directory is.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    std::string folder = self.parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool SyncToDisk(const std::string& nativePath)
{
    // Read-only is enough: the flush is of the file, not of this descriptor's writes.
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

long CurrentProcessId()
{
    return static_cast<long>(::getpid());
}

bool IsProcessRunning(long pid)
{
    // kill treats 0 and negative ids as process groups, so they are refused first.
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and only checks that the process exists; EPERM means it does but
    // may not be signalled.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}
