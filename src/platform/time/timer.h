// Millisecond clock and sleep, in the shape of the Windows multimedia timer.
#pragma once
#include "platform/win32.h"

DWORD timeGetTime();
void Sleep(DWORD milliseconds);
