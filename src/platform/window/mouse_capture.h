// Mouse capture: while a button is held the window keeps getting the mouse, also outside its client area (a
// drag past the left or top edge reports negative positions).
#pragma once
#include "platform/win32.h"

// The window captures the mouse; nothing for a null window or where the video driver cannot capture.
void SetCapture(HWND window);
void ReleaseCapture();
