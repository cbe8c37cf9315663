// Files and paths: existence and sizes, extensions, safe names, folder creation
// and numbered names. Paths are program paths; every file access goes through NativePath.
#include "core/file_helpers.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/files/paths.h"

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

PathParts SplitPath(const std::string& path)
{
    PathParts parts;
    size_t start = 0;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = path.substr(0, 2);
        start = 2;
    }
    size_t nameStart = start;
    for (size_t i = start; i < path.size(); ++i)
        if (IsSeparator(path[i]))
            nameStart = i + 1;
    parts.folder = path.substr(start, nameStart - start);
    const size_t dot = path.rfind('.');
    const size_t nameEnd = dot != std::string::npos && dot >= nameStart ? dot : path.size();
    parts.name = path.substr(nameStart, nameEnd - nameStart);
    parts.extension = path.substr(nameEnd);
    return parts;
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(NativePath(path).c_str(), &info) == 0;
}

int64_t GetFileSizeByName(const std::string& path)
{
    FILE* file = std::fopen(NativePath(path).c_str(), "rb");
    if (!file)
        return -1;
    // A folder opens for reading here but has no size as a file.
    struct stat info;
    const bool isFile = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    const int64_t size = isFile ? GetStreamSize(file) : -1;
    std::fclose(file);
    return size;
}

int64_t GetStreamSize(FILE* stream)
{
    if (!stream)
        return -1;
    const off_t position = ftello(stream);
    if (position < 0 || fseeko(stream, 0, SEEK_END) != 0)
        return -1;
    const off_t size = ftello(stream);
    fseeko(stream, position, SEEK_SET);
    return size;
}

bool HasExtension(const std::string& path, const char* ext)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || !ext)
        return false;
    return strcasecmp(path.c_str() + dot + 1, ext) == 0;
}

// The new name lies beside the old one: drive and folder stay as they are, with one separator.
void ChangeExtension(const std::string& path, std::string& out, const char* ext)
{
    const PathParts parts = SplitPath(path);
    out = parts.drive + parts.folder + parts.name + "." + (ext ? ext : "");
}

void MakeFileNameSafe(std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\')
            text.erase(i + 1, 1);
        if (text[i] == '/')
            text[i] = '\\';
        else if (text[i] == ':')
            text[i] = '-';
    }
}

bool CreateFolders(const std::string& path, bool compress)
{
    (void)compress;  // Linux file systems offer no per-folder compression to ask for
    const std::string folder = SplitPath(path).folder;
    std::error_code ec;
    for (size_t i = 0; i < folder.size(); ++i) {
        // A leading separator is the root of an absolute path, not a level to create.
        if (!IsSeparator(folder[i]) || i == 0)
            continue;
        std::filesystem::create_directory(NativePath(folder.substr(0, i)), ec);
    }
    if (folder.empty())
        return true;
    return std::filesystem::is_directory(NativePath(folder), ec);
}

void NextNumberedName(std::string& path, int maxNameLength)
{
    PathParts parts = SplitPath(path);
    std::string& name = parts.name;
    const size_t length = name.size();
    bool numbered = length >= 4;
    for (size_t i = length >= 4 ? length - 4 : 0; numbered && i < length; ++i)
        numbered = std::isdigit(static_cast<unsigned char>(name[i])) != 0;

    int number = 0;
    if (numbered) {
        number = std::stoi(name.substr(length - 4)) + 1;
        if (number > 9999)
            number = 0;
        // The character in front of the digits goes too: in names made here it is the space.
        name.resize(length >= 5 ? length - 5 : 0);
    } else {
        const size_t keep = maxNameLength > 5 ? static_cast<size_t>(maxNameLength - 5) : 0;
        if (name.size() > keep)
            name.resize(keep);
    }
    char digits[16];
    std::snprintf(digits, sizeof(digits), " %04d", number);
    path = parts.drive + parts.folder + name + digits + parts.extension;
}
