// The few Win32 basic types that cross the plug-in boundary (in the device interface), with Windows' own widths.
#pragma once
#include <cstdint>

using HRESULT = int32_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using INT = int32_t;
using BOOL = int32_t;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

struct WindowHandle; // an SDL window behind an opaque handle
using HWND = WindowHandle*;

struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
static_assert(sizeof(RECT) == 16);
