// Shared libraries in the shape of Win32's module calls: opened by path with every symbol bound at once,
// searched by exported name, freed; and the libraries that a folder holds.
#pragma once
#include <string>
#include <vector>

#include "platform/win32.h"

using HMODULE = void*;

// Binds every symbol now and shares none with libraries opened later; null when the library does not open
// (GetLibraryError says why).
HMODULE LoadLibrary(const char* path);
// The exported symbol of that name; null when the library does not export it.
void* GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
// Why the last LoadLibrary on this thread failed; "" when it did not.
const char* GetLibraryError();

// The file names of the shared libraries ("*.so") in a native folder, sorted by name; empty when the folder
// cannot be read.
std::vector<std::string> FindLibraries(const std::string& folder);
