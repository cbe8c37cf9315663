// Window handles: an HWND is an SDL window behind an opaque pointer.
#pragma once
#include "platform/win32.h"

struct SDL_Window;

inline SDL_Window* WindowFromHandle(HWND window) { return reinterpret_cast<SDL_Window*>(window); }
inline HWND HandleFromWindow(SDL_Window* window) { return reinterpret_cast<HWND>(window); }
