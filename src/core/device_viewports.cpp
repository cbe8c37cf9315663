// Device helpers: the clip viewport, the whole-window viewport, the back
// buffer as render target, and the transparent texture fill.
#include "core/device_viewports.h"

#include <SDL.h>

#include "core/global_scope.h"
#include "platform/window/window.h"

namespace {

// One process-wide record, as drawing code restores it after a clipped pass.
D3DVIEWPORT9 g_savedViewport{};

} // namespace

void SetClipViewport(float x, float y, float width, float height)
{
    GlobalScope& scope = GetGlobalScope();
    IDirect3DDevice9* device = scope.device;
    if (!device)
        return;
    // Saved ahead of the size check, so even an empty box leaves a current viewport to restore.
    // There is one record only: a second clip overwrites the first, and nested callers must keep
    // their own copy.
    device->GetViewport(&g_savedViewport);
    if (width <= 0.0f || height <= 0.0f)
        return;
    if (x < 0.0f)
        x = 0.0f;
    if (y < 0.0f)
        y = 0.0f;
    int left = static_cast<int>(x);
    int top = static_cast<int>(y);
    int w = static_cast<int>(width);
    int h = static_cast<int>(height);
    const int screenWidth = static_cast<int>(scope.screenWidth);
    const int screenHeight = static_cast<int>(scope.screenHeight);
    // An origin past the screen is pulled to its last pixel, so the sizes worked out next stay at
    // least 1. With a height of 1080, top 1200 becomes 1079 and a box 50 high is cut to 1.
    if (top >= screenHeight)
        top = screenHeight - 1;
    if (left >= screenWidth)
        left = screenWidth - 1;
    if (top + h >= screenHeight)
        h = screenHeight - top;
    if (left + w >= screenWidth)
        w = screenWidth - left;
    // Starting from the saved viewport carries its depth range over; only the box changes.
    D3DVIEWPORT9 viewport = g_savedViewport;
    viewport.X = static_cast<DWORD>(left);
    viewport.Y = static_cast<DWORD>(top);
    viewport.Width = static_cast<DWORD>(w);
    viewport.Height = static_cast<DWORD>(h);
    device->SetViewport(&viewport);
}

// The reference follows the record, so its content changes with the next SetClipViewport.
const D3DVIEWPORT9& GetSavedViewport()
{
    return g_savedViewport;
}

void ResetViewport()
{
    GlobalScope& scope = GetGlobalScope();
    if (!scope.device)
        return;
    // The scope's size is the fallback for when the handle has no SDL window; otherwise the
    // window's current size replaces it.
    int width = static_cast<int>(scope.screenWidth);
    int height = static_cast<int>(scope.screenHeight);
    if (SDL_Window* window = WindowFromHandle(scope.mainWindow))
        SDL_GetWindowSize(window, &width, &height);
    D3DVIEWPORT9 viewport{};
    viewport.Width = static_cast<DWORD>(width);
    viewport.Height = static_cast<DWORD>(height);
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    scope.device->SetViewport(&viewport);
}

void RestoreBackBuffer()
{
    IDirect3DDevice9* device = GetGlobalScope().device;
    if (!device)
        return;
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) || !backBuffer)
        return;
    device->SetRenderTarget(0, backBuffer);
    // GetBackBuffer added a reference that must be given back; a back buffer still referenced
    // makes a later device reset fail.
    backBuffer->Release();
}

void FillTransparent(D3DXVECTOR4* out, const D3DXVECTOR2* texCoord, const D3DXVECTOR2*, void*)
{
    *out = {texCoord->x, texCoord->y, 0.0f, 0.0f};
}
