// The application framework: main window, device creation, the message loop, device loss and reset, the
// splash window and the cursor. What a program adds (where the display settings come from, what it does
// with the chosen size, how it reports a failed start, how it answers a close) it adds by overriding the
// hooks below; the framework alone knows nothing of settings or texts.
#pragma once
#include <cstdint>
#include <string>

#include "d3d9.h"
#include "platform/window/frame_pacer.h"
#include "platform/win32.h"

struct SplashBitmap;
struct SplashFont;
struct SDL_Window;
struct MSG;

class CD3DApplication
{
public:
    CD3DApplication();
    virtual ~CD3DApplication();

    virtual HRESULT Create(HINSTANCE instance, int iconId, int splashBitmapId);
    virtual int Run();
    virtual LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT SplashMsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Pause(bool pause);

    void ReadDisplaySettings();
    // Window size and back-buffer format for the "Resolution" and "BPP" values and the desktop size.
    static void ChooseDisplay(int resolution, int bpp, int desktopWidth, int desktopHeight, uint32_t* width,
                              uint32_t* height, D3DFORMAT* format);
    void SetSplashText(const char* text);
    void ShowSplashCentred();
    void ChangeCursor(uint32_t cursorId);

    HWND GetWindow() const { return m_hWnd; }
    IDirect3DDevice9* GetDevice() const { return m_pd3dDevice; }
    bool IsDeviceLost() const { return m_bDeviceLost; }
    // Frames rendered and presented since Create.
    uint32_t GetFrameCount() const { return m_frameCount; }

protected:
    // The "Resolution" and "BPP" values that choose the display; both 0 (1024x768, 16 bits) unless overridden.
    virtual void GetDisplaySettings(int* resolution, int* bpp)
    {
        *resolution = 0;
        *bpp = 0;
    }
    // The window size is chosen, before the window is made.
    virtual void OnDisplayChosen(uint32_t /*width*/, uint32_t /*height*/) {}
    // The device or the program's start-up failed; the splash still shows.
    virtual void OnCreateFailed();
    // Everything is made; the main window shows next.
    virtual void OnCreated() {}
    // WM_DESTROY arrived; the device and the window still exist.
    virtual void OnDestroying() {}
    // The device was reset and RestoreDeviceObjects has run: what a reset loses is made again here.
    virtual void OnDeviceReset() {}
    // Whether a message taken from the queue must wait until a frame has been drawn, because it would replace
    // input that no frame has read yet. The loop then draws the next frame first; a message waits once.
    virtual bool MessageWaitsForFrame(const MSG& /*message*/) { return false; }
    // Whether the frame now due has to be drawn and presented. When not, FrameSkipped runs in its place, so
    // that what keeps time with the frames (the sound driver's pump) goes on.
    virtual bool FrameWanted() { return true; }
    virtual void FrameSkipped() {}
    // The part of the back buffer the frame just rendered changed, or null for all of it: only that part is
    // presented where the window can take a part.
    virtual const RECT* FrameDirtyArea() const { return nullptr; }

    virtual HRESULT AdjustWindowForChange() { return S_OK; }
    virtual void UpdateStats();
    virtual HRESULT ConfirmDevice(D3DCAPS9*, DWORD, D3DFORMAT) { return S_OK; }
    virtual HRESULT OneTimeSceneInit() { return S_OK; }
    virtual HRESULT InitDeviceObjects() { return S_OK; }
    virtual HRESULT RestoreDeviceObjects() { return S_OK; }
    virtual HRESULT FrameMove() { return S_OK; }
    virtual HRESULT Render() { return S_OK; }
    virtual HRESULT InvalidateDeviceObjects() { return S_OK; }
    virtual HRESULT DeleteDeviceObjects() { return S_OK; }
    virtual HRESULT FinalCleanup() { return S_OK; }

    HRESULT Initialize3DEnvironment();
    HRESULT Reset3DEnvironment();
    HRESULT Render3DEnvironment();
    void Cleanup3DEnvironment();
    void AdoptBackBuffer();
    void OnDestroy();
    void DestroySplash();
    // Device, Direct3D object and main window go; once from WM_DESTROY, or from the destructor when it never came.
    void ReleaseEnvironment();

    // Framework state
    HINSTANCE m_hInstance = nullptr;
    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pd3dDevice = nullptr;
    D3DPRESENT_PARAMETERS m_d3dpp{};
    D3DSURFACE_DESC m_d3dsdBackBuffer{};
    D3DCAPS9 m_d3dCaps{};
    HWND m_hWnd = nullptr;
    bool m_bWindowed = true;
    bool m_bActive = false;
    bool m_bDeviceLost = false;
    bool m_bMinimized = false;
    bool m_bMaximized = false;
    bool m_bDeviceObjectsInited = false;
    bool m_bDeviceObjectsRestored = false;
    bool m_bShowCursorWhenFullscreen = true;
    bool m_bClipCursorWhenFullscreen = true;
    bool m_bDestroyed = false;
    DWORD m_dwCreationFlags = 0;
    std::string m_strWindowTitle;
    std::string m_strFrameStats;
    float m_fFPS = 0.0f;
    uint32_t m_frameCount = 0;
    // Frames no faster than the display refreshes.
    FramePacer m_framePacer;
    bool m_bNeedDepthBuffer = false;
    bool m_bMixedVertexProcessingOK = true;

    // The program's own
    uint32_t m_currentCursor = 0;
    SplashBitmap* m_pSplashBitmap = nullptr;
    std::wstring m_splashText;
    SplashFont* m_pSplashFont = nullptr;
    HWND m_hSplashWnd = nullptr;
    uint8_t m_windowRestored = 0;
    uint8_t m_startFullscreen = 0;
    uint32_t m_dwCreationWidth = 1024;
    uint32_t m_dwCreationHeight = 768;
    D3DFORMAT m_backBufferFormat = D3DFMT_R5G6B5;
};
