// The desktop: video start-up, its size and its work area, from SDL.
#pragma once

// Starts SDL's video (once); false when no video driver can start.
bool StartVideo();
// The desktop's size; false (and 1024x768) without video.
bool GetDesktopSize(int* width, int* height);
// The usable part of the desktop; false (and the whole desktop) when it cannot be read.
bool GetWorkArea(int* x, int* y, int* width, int* height);
