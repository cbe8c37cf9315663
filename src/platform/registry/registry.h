// The registry: keys of typed values (REG_DWORD, REG_SZ) under HKEY_LOCAL_MACHINE, kept in one text file.
#pragma once
#include <cstdint>
#include <string>

#include "platform/win32.h"

struct RegistryKey; // an open key: its path and the values the file held when it was opened
using HKEY = RegistryKey*;

// The one root; it needs no opening and closing it does nothing.
extern const HKEY HKEY_LOCAL_MACHINE;

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;

// Opens the key at subKey (components separated by '\\', matched ignoring case) under parent, creating it
// when missing, and reads the file. A new key reaches the file when it is closed with a value set.
LONG RegCreateKeyEx(HKEY parent, const char* subKey, HKEY* result);

// Reads a value. type, when given, receives its type. With data null only the size is asked for: *size
// receives it. Otherwise *size is the room in data; too little room answers ERROR_MORE_DATA with the size
// needed in *size, else the bytes are copied and *size is their count.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* type, uint8_t* data, DWORD* size);

// Sets a value in the open key; the file is rewritten when the key is closed, once for all the values set
// through it, and not at all when none differs from what the file held. REG_DWORD takes exactly 4 bytes;
// REG_SZ data always ends in a zero byte, one is added when the caller leaves it out. A file that could not
// be read when the key was opened is never replaced: the answer is then ERROR_ACCESS_DENIED.
LONG RegSetValueEx(HKEY key, const char* name, DWORD type, const uint8_t* data, DWORD size);

// Writes the values set through the key (atomically, on the file as it is now, so values written through
// other keys are kept) and frees the key. ERROR_ACCESS_DENIED when they could not be written.
LONG RegCloseKey(HKEY key);

// The file behind the registry: PULSEMILL_REGISTRY when set, else "Pulsemill/registry" in
// $XDG_CONFIG_HOME, else in ~/.config.
std::string RegistryFilePath();
