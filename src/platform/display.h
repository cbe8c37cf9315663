// The desktop: video start-up, its size, its work area and its display modes, from SDL.
#pragma once
#include <vector>

struct DisplayMode
{
    int width;
    int height;
    int bitsPerPixel;
    int refreshRate;
};

// Starts SDL's video (once); false when no video driver can start.
bool StartVideo();
// The desktop's size; false (and 1024x768) without video.
bool GetDesktopSize(int* width, int* height);
// The usable part of the desktop.
bool GetWorkArea(int* x, int* y, int* width, int* height);
// The full-screen modes of the first display.
std::vector<DisplayMode> GetDisplayModes();
