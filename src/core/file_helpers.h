// File and path helpers on program paths (backslashes; files are opened through NativePath).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// A path as the run-time library splits it: drive ("C:"), folder (ending in a separator), name and
// extension (with its dot).
struct PathParts
{
    std::string drive;
    std::string folder;
    std::string name;
    std::string extension;
};
PathParts SplitPath(const std::string& path);

// A file or folder of that path exists.
bool FileExists(const std::string& path);
// The size of the file; -1 when it cannot be opened.
int64_t GetFileSizeByName(const std::string& path);
// The size of an open file; its position does not change. -1 when it cannot be found.
int64_t GetStreamSize(FILE* stream);
// The text after the last '.' is ext, ignoring case; false without a '.'.
bool HasExtension(const std::string& path, const char* ext);
// The path with its extension replaced by ext, in the same folder.
void ChangeExtension(const std::string& path, std::string& out, const char* ext);
// In place: doubled backslashes lose one, '/' becomes '\' and ':' becomes '-'.
void MakeFileNameSafe(std::string& text);
// Creates every level of the path's folder part in turn; true when the folder exists afterwards. The
// compress flag asks for file-system compression of the first new level, which Linux file systems lack.
bool CreateFolders(const std::string& path, bool compress);
// In place: a name ending in four digits counts up (9999 wraps to 0000, the character in front of the
// digits goes); any other name is cut to maxNameLength - 5 characters and gets " 0000".
void NextNumberedName(std::string& path, int maxNameLength);
