// TempFolder: a private folder for scratch files; only the names it hands out are ever deleted.
#include "core/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/file_helpers.h"
#include "platform/log/debug_log.h"
#include "platform/files/paths.h"

namespace fs = std::filesystem;

namespace {

// "file", one or more digits, ".tmp": the names NewFileName makes.
bool IsOurFileName(const std::string& name)
{
    static constexpr char kPrefix[] = "file";
    static constexpr char kSuffix[] = ".tmp";
    const size_t prefix = sizeof(kPrefix) - 1;
    const size_t suffix = sizeof(kSuffix) - 1;
    // The strict size test demands at least one character between the two parts: "file.tmp" fails,
    // "file7.tmp" passes.
    if (name.size() <= prefix + suffix || name.compare(0, prefix, kPrefix) != 0 ||
        name.compare(name.size() - suffix, suffix, kSuffix) != 0)
        return false;
    // isdigit is undefined for negative values, which a plain char can hold, hence the cast.
    for (size_t i = prefix; i < name.size() - suffix; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// The name is appended to the base folder, so a separator or ".." would put the folder, and the
// deletions in it, somewhere else.
bool IsSafeFolderName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// TMP wins over TMPDIR, and a variable set to nothing counts as unset. The flag decides whether
// the destructor removes the folder.
const char* TemporaryBase(bool& underSystemTemp)
{
    for (const char* variable : {"TMP", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            underSystemTemp = true;
            return value;
        }
    }
    underSystemTemp = false;
    return "~temp";
}

// The folder must be a real folder of ours: a link or another user's folder in a shared temporary
// folder could send our deletions elsewhere.
bool MakeOurFolder(const std::string& native)
{
    // Errors in making the parents are not checked here; the mkdir below then fails and logs.
    std::error_code ec;
    const fs::path parent = fs::path(native).parent_path();
    if (!parent.empty() && !fs::exists(parent, ec))
        fs::create_directories(parent, ec);
    // An existing entry is accepted for now and must pass the lstat check, which does not follow a
    // link and so sees the link itself.
    if (mkdir(native.c_str(), 0700) != 0 && errno != EEXIST) {
        DebugLog("TempFolder: cannot make the folder %s (%s)\n", native.c_str(), std::strerror(errno));
        return false;
    }
    struct stat info = {};
    if (lstat(native.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        DebugLog("TempFolder: %s is not a folder of ours; temporary files are off\n", native.c_str());
        return false;
    }
    return true;
}

} // namespace

TempFolder::TempFolder(const std::string& applicationName)
{
    if (!IsSafeFolderName(applicationName)) {
        DebugLog("TempFolder: the application name \"%s\" cannot name a folder; temporary files are off\n",
                 applicationName.c_str());
        return;
    }
    bool underSystemTemp = false;
    // Kept as a program path with a backslash; NativePath converts it for each system call.
    folder = std::string(TemporaryBase(underSystemTemp)) + "\\" + applicationName;
    removeFolder = underSystemTemp ? 1 : 0;
    usable = MakeOurFolder(NativePath(folder));
    if (usable)
        DeleteAll();
}

TempFolder::~TempFolder()
{
    if (!usable)
        return;
    DeleteAll();
    // Only an empty folder goes; anything else that was put there keeps it.
    if (removeFolder)
        rmdir(NativePath(folder).c_str());
}

bool TempFolder::NewFileName(std::string& out)
{
    if (!usable)
        return false;
    char name[32];
    std::string candidate;
    // The counter moves on with each try, so a name handed out is not offered again soon, even if
    // its file was never made. If file0.tmp exists, file1.tmp is returned and the counter stands
    // at 2.
    do {
        std::snprintf(name, sizeof(name), "\\file%u.tmp", counter++);
        candidate = folder + name;
    } while (FileExists(candidate));
    out = candidate;
    return true;
}

void TempFolder::DeleteAll()
{
    if (!usable)
        return;
    // Names are collected first, since deleting entries during the walk leaves it unspecified
    // whether the iterator still reports them.
    std::vector<fs::path> ours;
    std::error_code ec;
    for (fs::directory_iterator it(NativePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        // symlink_status looks at the entry itself, so a link with a matching name is removed
        // without touching its target, while a folder of that name stays.
        if (IsOurFileName(it->path().filename().string()) &&
            it->symlink_status(kind).type() != fs::file_type::directory)
            ours.push_back(it->path());
    }
    for (const fs::path& path : ours) {
        // A file that cannot be removed is passed over, and the rest still go.
        std::error_code gone;
        fs::remove(path, gone);
    }
}
