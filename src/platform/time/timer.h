// Millisecond clock and sleep, in the shape of the Windows multimedia timer.
#pragma once
#include "platform/win32.h"

DWORD timeGetTime();
void Sleep(DWORD milliseconds);

// Where timeGetTime reads the time; null gives the real clock back. Tests of timed behaviour (auto-repeat,
// double clicks, fades) set a clock of their own.
using TimeSource = DWORD (*)();
void SetTimeSource(TimeSource source);
