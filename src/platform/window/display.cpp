// The desktop, from SDL's video subsystem.
#include "platform/window/display.h"

#include <SDL.h>

// Answers questions about the desktop from SDL's video subsystem. The size, work area and refresh
// rate queries start video themselves through StartVideo, and on failure still give a fallback (a
// fixed size, the whole desktop or 0).
bool StartVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool GetDesktopSize(int* width, int* height)
{
    SDL_DisplayMode mode;
    if (!StartVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        *width = 1024;
        *height = 768;
        return false;
    }
    *width = mode.w;
    *height = mode.h;
    return true;
}

bool GetWorkArea(int* x, int* y, int* width, int* height)
{
    SDL_Rect area;
    if (!StartVideo() || SDL_GetDisplayUsableBounds(0, &area) != 0) {
        // Without a usable area the whole desktop stands in for it.
        *x = 0;
        *y = 0;
        GetDesktopSize(width, height);
        return false;
    }
    *x = area.x;
    *y = area.y;
    *width = area.w;
    *height = area.h;
    return true;
}

int GetRefreshRate(SDL_Window* window)
{
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_DisplayMode mode;
    // SDL gives a negative index when it cannot tell the window's display; the first display then
    // answers.
    if (!StartVideo() || SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}
