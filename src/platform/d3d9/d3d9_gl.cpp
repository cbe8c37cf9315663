// The Direct3D object of the GL device: display modes from SDL, device creation, and the platform's own device
// functions (window attributes, forced loss, read-back).
#include <SDL.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/log/debug_log.h"
#include "platform/win32.h"
#include "platform/d3d9/d3d9_gl.h"
#include "platform/window/display.h"
#include "platform/d3d9/gl_device9.h"
#include "platform/window/window.h"

namespace {

bool IsDisplayFormat(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5;
}

D3DFORMAT DisplayFormatOf(Uint32 sdlFormat)
{
    switch (SDL_BITSPERPIXEL(sdlFormat)) {
    case 15:
        return D3DFMT_X1R5G5B5;
    case 16:
        return D3DFMT_R5G6B5;
    default:
        return D3DFMT_X8R8G8B8;
    }
}

class GLDirect3D9 final : public GLCounted<IDirect3D9>
{
public:
    UINT GetAdapterCount() override { return 1; }

    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        return adapter == D3DADAPTER_DEFAULT ? static_cast<UINT>(ModesIn(format).size()) : 0;
    }

    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override
    {
        if (adapter != D3DADAPTER_DEFAULT || !out)
            return D3DERR_INVALIDCALL;
        const std::vector<D3DDISPLAYMODE> modes = ModesIn(format);
        if (mode >= modes.size())
            return D3DERR_INVALIDCALL;
        *out = modes[mode];
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override
    {
        if (adapter != D3DADAPTER_DEFAULT || !out)
            return D3DERR_INVALIDCALL;
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0)
            return D3DERR_NOTAVAILABLE;
        *out = D3DDISPLAYMODE{static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                              static_cast<UINT>(std::max(desktop.refresh_rate, 0)), DisplayFormatOf(desktop.format)};
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override
    {
        if (!device || !parameters || adapter != D3DADAPTER_DEFAULT)
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        if (type != D3DDEVTYPE_HAL)
            return D3DERR_NOTAVAILABLE;
        HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
        if (!window)
            return D3DERR_INVALIDCALL;
        GLDevice9* made = nullptr;
        const HRESULT result = GLDevice9::Create(WindowFromHandle(window), behaviourFlags, parameters, &made);
        if (SUCCEEDED(result))
            *device = made;
        return result;
    }

private:
    ~GLDirect3D9() override = default;

    // SDL's modes of the first display, each once, in the asked format; the desktop's mode when SDL lists none
    // (as its offscreen driver does).
    static std::vector<D3DDISPLAYMODE> ModesIn(D3DFORMAT format)
    {
        std::vector<D3DDISPLAYMODE> modes;
        if (!IsDisplayFormat(format))
            return modes;
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
                continue;
            modes.push_back({static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                             static_cast<UINT>(std::max(mode.refresh_rate, 0)), format});
        }
        SDL_DisplayMode desktop;
        if (modes.empty() && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
            modes.push_back({static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                             static_cast<UINT>(std::max(desktop.refresh_rate, 0)), format});
        const auto key = [](const D3DDISPLAYMODE& m) { return std::tie(m.Width, m.Height, m.RefreshRate); };
        std::sort(modes.begin(), modes.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
        const auto same = [&](const auto& a, const auto& b) { return key(a) == key(b); };
        modes.erase(std::unique(modes.begin(), modes.end(), same), modes.end());
        return modes;
    }
};

} // namespace

void PrepareDeviceWindowAttributes()
{
    if (!StartVideo()) {
        DebugLog("Couldn't start SDL's video: %s\n", SDL_GetError());
        return;
    }
    // SDL unloads the GL library with the last GL window and loads it anew with the next; one load of our own keeps
    // the driver loaded for the rest of the run (its start-up is slow, and a driver unloaded early hides its own
    // leaks from the leak checker's suppressions).
    static const bool keptLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    if (!keptLoaded)
        DebugLog("Couldn't load the GL library: %s\n", SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // The back buffer and its depth buffer are the device's own; the window needs no depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    if (!StartVideo()) {
        DebugLog("Couldn't start SDL's video: %s\n", SDL_GetError());
        return nullptr;
    }
    return new GLDirect3D9;
}

void ForceDeviceLoss(IDirect3DDevice9* device)
{
    if (auto* own = dynamic_cast<GLDevice9*>(device))
        own->ForceLoss();
}

void SetBackBufferClip(IDirect3DDevice9* device, const RECT* rect)
{
    if (auto* own = dynamic_cast<GLDevice9*>(device))
        own->SetBackBufferClip(rect);
}

bool ReadBackBufferPixels(IDirect3DDevice9* device, std::vector<uint32_t>& argb, int& width, int& height)
{
    auto* own = dynamic_cast<GLDevice9*>(device);
    return own && own->ReadBackBuffer(argb, width, height);
}
