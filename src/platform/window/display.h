// The desktop: video start-up, its size and its work area, from SDL.
#pragma once

struct SDL_Window;


// Starts SDL's video (once); false when no video driver can start.
bool StartVideo();
// The desktop's size; false (and 1024x768) without video.
bool GetDesktopSize(int* width, int* height);
// The usable part of the desktop; false (and the whole desktop) when it cannot be read.
bool GetWorkArea(int* x, int* y, int* width, int* height);
// Frames a second of the display that shows the window (the first display without one); 0 when it cannot be read.
int GetRefreshRate(SDL_Window* window);
