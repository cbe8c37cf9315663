// Paths: the program's own strings use backslashes; these helpers make native paths of them. Also the few file
// and process queries that the durable saves and their temporary files need.
#pragma once
#include <string>

// Turns a program path ("Scripts\\AppSettings.script") into a native one. Where a component does not
// exist with its exact name, a case-insensitive match in its folder is taken, as the original file
// system would ("bin\\" and "Bin\\" are one folder). Missing components are kept as written.
std::string NativePath(const std::string& path);

// The folder that holds the running executable, with a trailing '/'; empty when it cannot be read.
std::string ExecutableFolder();

// Brings a file's data, or a folder's entries (a rename in it), to the disk; false when the system cannot.
bool SyncToDisk(const std::string& nativePath);

// This process's id, and whether a process of an id still runs (one of another user counts as running).
long CurrentProcessId();
bool IsProcessRunning(long pid);
