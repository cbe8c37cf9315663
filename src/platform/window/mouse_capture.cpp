// Mouse capture on SDL.
#include "platform/window/mouse_capture.h"

#include <SDL.h>

void SetCapture(HWND window)
{
    // SDL captures for the window that has the keyboard focus; headless drivers refuse, which changes nothing.
    if (window && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_TRUE);
}

void ReleaseCapture()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_FALSE);
}
