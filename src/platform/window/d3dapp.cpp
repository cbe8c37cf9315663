// The application framework on SDL and the OpenGL device: window, device, loop, loss and reset.
//
// Index
//   [SECTION] Construction and the display settings
//   [SECTION] Create
//   [SECTION] The 3D environment
//   [SECTION] The message loop
//   [SECTION] Window messages
//   [SECTION] Splash window and cursor
#include "platform/window/d3dapp.h"

#include <SDL.h>

#include <cstdio>

#include "platform/d3d9/d3d9_gl.h"
#include "platform/d3d9/dx_error.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"
#include "platform/win32.h"
#include "platform/text/code_page.h"
#include "platform/time/timer.h"
#include "platform/window/cursors.h"
#include "platform/window/display.h"
#include "platform/window/message_box.h"
#include "platform/window/message_time.h"
#include "platform/window/messages.h"
#include "platform/window/splash.h"
#include "platform/window/window.h"
#include "platform/window/window_messages.h"

namespace {

constexpr uint64_t kMicrosecondsPerMillisecond = 1000;

// The pictures that stand in for the splash bitmap and icon resources.
const char* ResourceFile(int resourceId)
{
    switch (resourceId) {
    case 105:
        return "Resources\\Splash.png";
    case 109:
        return "Resources\\Icon.png";
    default:
        return nullptr;
    }
}

} // namespace

// [SECTION] Construction and the display settings

CD3DApplication::CD3DApplication() = default;

CD3DApplication::~CD3DApplication()
{
    // A run that never reached WM_DESTROY still gives its device and windows back.
    if (!m_bDestroyed)
        ReleaseEnvironment();
    DestroySplash();
    FreeSystemCursors();
}

void CD3DApplication::ReleaseEnvironment()
{
    Cleanup3DEnvironment();
    if (m_pD3D)
        m_pD3D->Release();
    m_pD3D = nullptr;
    SetAlertOwner(nullptr);
    if (m_hWnd)
        SDL_DestroyWindow(WindowFromHandle(m_hWnd));
    m_hWnd = nullptr;
}

void CD3DApplication::ChooseDisplay(int resolution, int bpp, int desktopWidth, int desktopHeight, uint32_t* width,
                                    uint32_t* height, D3DFORMAT* format)
{
    bool large = true;
    if (resolution == 0)
        large = false;
    else if (resolution == 2)
        large = desktopWidth >= 1280 && desktopHeight >= 960;
    *width = large ? 1280 : 1024;
    *height = large ? 960 : 768;
    *format = bpp == 0 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
}

void CD3DApplication::ReadDisplaySettings()
{
    int desktopWidth = 0;
    int desktopHeight = 0;
    GetDesktopSize(&desktopWidth, &desktopHeight);
    int resolution = 0;
    int bpp = 0;
    GetDisplaySettings(&resolution, &bpp);
    ChooseDisplay(resolution, bpp, desktopWidth, desktopHeight, &m_dwCreationWidth, &m_dwCreationHeight,
                  &m_backBufferFormat);
}

void CD3DApplication::OnCreateFailed()
{
    WriteDebugLog("Start-up failed.\n");
}

void CD3DApplication::UpdateStats()
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.0f", m_fFPS);
    m_strFrameStats = text;
}

// [SECTION] Create

HRESULT CD3DApplication::Create(HINSTANCE instance, int iconId, int splashBitmapId)
{
    m_hInstance = instance;
    ClearMessageQueue();

    m_pD3D = StartVideo() ? Direct3DCreate9(D3D_SDK_VERSION) : nullptr;
    if (!m_pD3D) {
        WriteDebugLog("Direct3D could not be initialised.\n");
        MessageBox(nullptr, "Direct3D could not be initialised. This program will now exit.", m_strWindowTitle.c_str(),
                   MB_OK | MB_ICONSTOP);
        return E_FAIL;
    }

    // Adapters and modes: every device is accepted, but there must be a display to put it on.
    D3DDISPLAYMODE desktopMode{};
    if (FAILED(m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktopMode)) ||
        FAILED(ConfirmDevice(&m_d3dCaps, 0, desktopMode.Format))) {
        m_pD3D->Release();
        m_pD3D = nullptr;
        WriteDebugLog("No usable display adapter.\n");
        MessageBox(nullptr, "No usable display adapter was found. This program will now exit.",
                   m_strWindowTitle.c_str(), MB_OK | MB_ICONSTOP);
        return E_FAIL;
    }

    // The main window, sized from the settings; its close button must not end SDL's event loop.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    ReadDisplaySettings();
    OnDisplayChosen(m_dwCreationWidth, m_dwCreationHeight);
    PrepareDeviceWindowAttributes();
    SDL_Window* window = SDL_CreateWindow(m_strWindowTitle.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          static_cast<int>(m_dwCreationWidth), static_cast<int>(m_dwCreationHeight),
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        WriteDebugLog("The main window could not be created: %s\n", SDL_GetError());
        m_pD3D->Release();
        m_pD3D = nullptr;
        return E_FAIL;
    }
    m_hWnd = HandleFromWindow(window);
    SetAlertOwner(m_hWnd);
    if (const char* iconFile = ResourceFile(iconId)) {
        SplashBitmap* icon = LoadSplashBitmap(NativePath(iconFile));
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon->argb.data(), icon->width, icon->height, 32,
                                                                  icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            SDL_SetWindowIcon(window, surface);
            SDL_FreeSurface(surface);
        }
        delete icon;
    }

    // The splash window shows while the device and the program's managers are made.
    const char* splashFile = ResourceFile(splashBitmapId);
    m_pSplashBitmap = LoadSplashBitmap(NativePath(splashFile ? splashFile : ""));
    m_pSplashFont = CreateSplashFont("Tahoma", 8.0f);
    WidenText("Opening.", m_splashText);
    SDL_Window* splash = SDL_CreateWindow(m_strWindowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          m_pSplashBitmap->width, m_pSplashBitmap->height,
                                          SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_HIDDEN);
    m_hSplashWnd = HandleFromWindow(splash);
    if (splash && !m_startFullscreen) {
        SDL_ShowWindow(splash);
        SplashMsgProc(m_hSplashWnd, WM_PAINT, 0, 0);
    }

    // Full screen only in a mode of exactly the chosen size and format, else in a window.
    m_bWindowed = true;
    if (m_startFullscreen) {
        const UINT count = m_pD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, m_backBufferFormat);
        for (UINT i = 0; i < count; ++i) {
            D3DDISPLAYMODE mode{};
            if (SUCCEEDED(m_pD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, m_backBufferFormat, i, &mode)) &&
                mode.Width == m_dwCreationWidth && mode.Height == m_dwCreationHeight &&
                mode.Format == m_backBufferFormat) {
                m_bWindowed = false;
                break;
            }
        }
    }

    // The first reading starts the millisecond clock.
    timeGetTime();
    OneTimeSceneInit();

    const HRESULT hr = Initialize3DEnvironment();
    if (FAILED(hr)) {
        m_pD3D->Release();
        m_pD3D = nullptr;
        OnCreateFailed();
        DestroySplash();
        return hr;
    }

    WriteDebugLog("Main window %ux%u, %s\n", m_dwCreationWidth, m_dwCreationHeight,
                  m_bWindowed ? "windowed" : "full screen");

    OnCreated();
    SDL_ShowWindow(window);
    DestroySplash();
    Pause(false);
    return S_OK;
}

// [SECTION] The 3D environment

HRESULT CD3DApplication::Initialize3DEnvironment()
{
    D3DDISPLAYMODE desktopMode{};
    m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktopMode);
    m_d3dpp = D3DPRESENT_PARAMETERS{};
    m_d3dpp.BackBufferWidth = m_dwCreationWidth;
    m_d3dpp.BackBufferHeight = m_dwCreationHeight;
    m_d3dpp.BackBufferFormat = m_bWindowed ? desktopMode.Format : m_backBufferFormat;
    m_d3dpp.BackBufferCount = 1;
    m_d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_d3dpp.hDeviceWindow = m_hWnd;
    m_d3dpp.Windowed = m_bWindowed ? 1 : 0;
    m_d3dpp.EnableAutoDepthStencil = m_bNeedDepthBuffer ? 1 : 0;
    m_dwCreationFlags = m_bMixedVertexProcessingOK ? D3DCREATE_MIXED_VERTEXPROCESSING
                                                   : D3DCREATE_SOFTWARE_VERTEXPROCESSING;

    // No fall-back to another device type.
    HRESULT hr = m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_hWnd, m_dwCreationFlags, &m_d3dpp,
                                      &m_pd3dDevice);
    if (FAILED(hr)) {
        ReportDXError(hr);
        m_pd3dDevice = nullptr;
        return hr;
    }

    SDL_Window* window = WindowFromHandle(m_hWnd);
    if (!m_bWindowed) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
        SDL_ShowWindow(window);
        ShowSplashCentred();
    }

    m_pd3dDevice->GetDeviceCaps(&m_d3dCaps);
    AdoptBackBuffer();

    // The program's start-up.
    hr = InitDeviceObjects();
    if (FAILED(hr)) {
        DeleteDeviceObjects();
        m_pd3dDevice->Release();
        m_pd3dDevice = nullptr;
        return hr;
    }

    m_bDeviceObjectsInited = true;
    m_bDeviceObjectsRestored = true;
    return S_OK;
}

// The new back buffer's description, the arrow cursor, and in full screen the cursor kept in the window.
void CD3DApplication::AdoptBackBuffer()
{
    IDirect3DSurface9* backBuffer = nullptr;
    if (SUCCEEDED(m_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer) {
        backBuffer->GetDesc(&m_d3dsdBackBuffer);
        backBuffer->Release();
    }
    ChangeCursor(IDC_ARROW);
    if (!m_bWindowed && m_bClipCursorWhenFullscreen)
        SDL_SetWindowGrab(WindowFromHandle(m_hWnd), SDL_TRUE);
}

HRESULT CD3DApplication::Reset3DEnvironment()
{
    if (m_bDeviceObjectsRestored) {
        m_bDeviceObjectsRestored = false;
        InvalidateDeviceObjects();
    }
    const HRESULT hr = m_pd3dDevice->Reset(&m_d3dpp);
    if (FAILED(hr)) {
        ReportDXError(hr);
        return hr;
    }
    AdoptBackBuffer();
    RestoreDeviceObjects();
    // The program re-creates its device resources and resets its input records there.
    OnDeviceReset();
    m_bDeviceObjectsRestored = true;
    return S_OK;
}

HRESULT CD3DApplication::Render3DEnvironment()
{
    if (!m_pd3dDevice)
        return E_FAIL;
    if (m_bDeviceLost) {
        HRESULT hr = m_pd3dDevice->TestCooperativeLevel();
        if (FAILED(hr)) {
            if (hr == D3DERR_DEVICELOST)
                return S_OK; // not yet: the loop sleeps and asks again
            if (hr == D3DERR_DEVICENOTRESET) {
                hr = Reset3DEnvironment();
                if (FAILED(hr))
                    return hr;
            } else {
                return hr;
            }
        }
        m_bDeviceLost = false;
    }

    FrameMove();
    if (FAILED(Render()))
        return E_FAIL;
    const RECT* dirty = FrameDirtyArea();
    struct
    {
        RGNDATAHEADER header;
        RECT rect;
    } region{{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 1, sizeof(RECT), dirty ? *dirty : RECT{}},
             dirty ? *dirty : RECT{}};
    const HRESULT hr = m_pd3dDevice->Present(nullptr, nullptr, nullptr, dirty ? &region : nullptr);
    if (hr == D3DERR_DEVICELOST)
        m_bDeviceLost = true;
    // The log tells that the loop draws, and at the end how long it drew.
    if (++m_frameCount == 1)
        WriteDebugLog("First frame drawn\n");
    return S_OK;
}

void CD3DApplication::Cleanup3DEnvironment()
{
    if (m_pd3dDevice) {
        if (m_bDeviceObjectsRestored) {
            m_bDeviceObjectsRestored = false;
            InvalidateDeviceObjects();
        }
        if (m_bDeviceObjectsInited) {
            m_bDeviceObjectsInited = false;
            DeleteDeviceObjects();
        }
        const ULONG references = m_pd3dDevice->Release();
        if (references > 0)
            WriteDebugLog("D3D Device release %d\n", static_cast<int>(references));
        m_pd3dDevice = nullptr;
    }
}

void CD3DApplication::OnDestroy()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    OnDestroying();
    Cleanup3DEnvironment();
    FinalCleanup();
    ReleaseEnvironment();
    PostQuitMessage(0);
}

// [SECTION] The message loop

int CD3DApplication::Run()
{
    // Always active: frames and sound go on while the window is minimised or moved.
    m_framePacer.SetRefreshRate(GetRefreshRate(WindowFromHandle(m_hWnd)));
    MSG message;
    // A message put back waits at the front of the queue for the next frame; after that frame it goes through,
    // whatever it replaces, so that nothing waits twice (a lost device draws no frame).
    bool holding = false;
    bool release = false;
    for (;;) {
        if (!holding && PeekMessage(&message, m_hWnd)) {
            if (message.message == WM_QUIT)
                break;
            if (!release && MessageWaitsForFrame(message)) {
                PutBackMessage(message);
                holding = true;
            } else {
                release = false;
                BeginMessageTime(message.time);
                const LRESULT answer = MsgProc(message.hwnd, message.message, message.wParam, message.lParam);
                EndMessageTime();
                // The desktop asked to end the program and may: quit as a close would.
                if (message.message == WM_QUERYENDSESSION && answer != 0 && !m_bDestroyed)
                    PostMessage(m_hWnd, WM_DESTROY, 0, 0);
                continue;
            }
        }
        if (m_bDeviceLost)
            Sleep(100);
        // Until the frame is due the loop sleeps; a new message wakes it, unless one is already held back.
        const uint64_t wait = m_bDeviceLost ? 0 : m_framePacer.TimeUntilDue(FramePacer::Now());
        if (wait >= kMicrosecondsPerMillisecond) {
            const auto ms = static_cast<uint32_t>(wait / kMicrosecondsPerMillisecond);
            if (holding)
                Sleep(ms);
            else
                WaitForMessage(ms);
            continue;
        }
        m_framePacer.FrameStarted(FramePacer::Now());
        // Nothing changed: the frame on screen still stands. A held message always gets its frame.
        if (!holding && !m_bDeviceLost && !FrameWanted()) {
            FrameSkipped();
            continue;
        }
        if (FAILED(Render3DEnvironment()) && !m_bDeviceLost) {
            AlertBox("The frame could not be drawn; the program will close.\n");
            PostMessage(m_hWnd, WM_CLOSE, 0, 0);
        }
        if (holding) {
            holding = false;
            release = true;
        }
    }
    WriteDebugLog("The message loop ends after %u frames\n", m_frameCount);
    return static_cast<int>(message.wParam);
}

void CD3DApplication::Pause(bool)
{
    m_bActive = true;
}

// [SECTION] Window messages

LRESULT CD3DApplication::MsgProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_CLOSE:
        // Quits at once, through the same tear-down as every other quit.
        PostMessage(m_hWnd, WM_DESTROY, 0, 0);
        return 0;
    case WM_QUERYENDSESSION:
        return 1;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_SIZE:
        if (wParam == SIZE_RESTORED) {
            m_windowRestored = 1;
        } else if (wParam == SIZE_MINIMIZED) {
            Pause(true);
            m_bMinimized = true;
            m_bMaximized = false;
        } else if (wParam == SIZE_MAXIMIZED) {
            Pause(false);
            m_bMinimized = false;
            m_bMaximized = true;
            AdjustWindowForChange();
        }
        return 0;
    case WM_SETCURSOR:
        if (m_bActive && !m_bWindowed) {
            ChangeCursor(0);
            if (m_bShowCursorWhenFullscreen && m_pd3dDevice)
                m_pd3dDevice->ShowCursor(1);
        }
        return 1;
    default:
        return 0;
    }
}

// [SECTION] Splash window and cursor

LRESULT CD3DApplication::SplashMsgProc(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_PAINT && window && m_pSplashBitmap)
        PaintSplash(WindowFromHandle(window), *m_pSplashBitmap, m_pSplashFont, m_splashText);
    return 0;
}

void CD3DApplication::SetSplashText(const char* text)
{
    WidenText(text ? text : "", m_splashText);
    if (m_hSplashWnd)
        SplashMsgProc(m_hSplashWnd, WM_PAINT, 0, 0);
}

void CD3DApplication::ShowSplashCentred()
{
    if (!m_hSplashWnd || !m_pSplashBitmap)
        return;
    int x = 0, y = 0, width = 0, height = 0;
    GetWorkArea(&x, &y, &width, &height);
    SDL_Window* splash = WindowFromHandle(m_hSplashWnd);
    SDL_SetWindowPosition(splash, width / 2 - m_pSplashBitmap->width / 2, height / 2 - m_pSplashBitmap->height / 2);
    SDL_SetWindowAlwaysOnTop(splash, SDL_TRUE);
    SDL_ShowWindow(splash);
    SplashMsgProc(m_hSplashWnd, WM_PAINT, 0, 0);
}

void CD3DApplication::DestroySplash()
{
    if (m_hSplashWnd)
        SDL_DestroyWindow(WindowFromHandle(m_hSplashWnd));
    m_hSplashWnd = nullptr;
    // The picture and the font are needed only while the splash shows.
    delete m_pSplashBitmap;
    m_pSplashBitmap = nullptr;
    delete m_pSplashFont;
    m_pSplashFont = nullptr;
}

void CD3DApplication::ChangeCursor(uint32_t cursorId)
{
    if (cursorId == m_currentCursor)
        return;
    m_currentCursor = cursorId;
    SetSystemCursor(cursorId);
    if (!m_bWindowed && m_bShowCursorWhenFullscreen && m_pd3dDevice)
        m_pd3dDevice->ShowCursor(1);
}
