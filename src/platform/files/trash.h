// The recycle bin: a file moved to the desktop's trash (GIO's freedesktop trash, on whichever mounted volume the
// file lives), from where the user can put it back.
#pragma once
#include <string>

// The native path's file into the trash: true once it is there; false with the reason in error otherwise.
bool MoveToTrash(const std::string& nativePath, std::string* error);
