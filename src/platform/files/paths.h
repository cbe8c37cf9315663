// Paths: the program's own strings use backslashes; these helpers make native paths of them.
#pragma once
#include <string>

// Turns a program path ("Scripts\\AppSettings.script") into a native one. Where a component does not
// exist with its exact name, a case-insensitive match in its folder is taken, as the original file
// system would ("bin\\" and "Bin\\" are one folder). Missing components are kept as written.
std::string NativePath(const std::string& path);

// The folder that holds the running executable, with a trailing '/'; empty when it cannot be read.
std::string ExecutableFolder();
