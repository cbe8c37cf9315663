// The desktop, from SDL's video subsystem.
#include "platform/display.h"

#include <SDL.h>

// Answers questions about the first display, index 0. Each query starts SDL's video on demand
// through StartVideo, so callers need no set-up order, and each has a fallback for when video or
// the query fails.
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
        *x = 0;
        *y = 0;
        // The call fills in the size for its side effect; "&& false" reports failure even when the
        // desktop size was found.
        return GetDesktopSize(width, height) && false;
    }
    *x = area.x;
    *y = area.y;
    *width = area.w;
    *height = area.h;
    return true;
}

std::vector<DisplayMode> GetDisplayModes()
{
    std::vector<DisplayMode> modes;
    if (!StartVideo())
        return modes;
    const int count = SDL_GetNumDisplayModes(0);
    // A negative count, SDL's error result, skips the loop and gives an empty list.
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            modes.push_back({mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)), mode.refresh_rate});
    }
    return modes;
}
