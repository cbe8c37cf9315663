// The application object: start-up, the frame and its shortcut dispatch, window-message fan-out and
// shut-down of the program, on top of the application framework.
#pragma once
#include <string>

#include "arranger/track_grid.h"
#include "core/key_shortcuts.h"
#include "platform/window/d3dapp.h"

class cMainMenu;
class cInterfaceObject;
class TFunctor;

class CMyD3DApplication : public CD3DApplication
{
public:
    CMyD3DApplication();
    ~CMyD3DApplication() override;

    void ShowScreen(bool mainMenu, bool slideIn);
    void DispatchShortcuts();
    void CreateKeyShortcuts();
    KeyShortcutTable& GetShortcutTable() { return m_shortcutTable; }
    cInterfaceObject* GetCurrentScreen() const { return m_pCurrentScreen; }
    bool MainMenuShows() const;
    TrackGrid& GetRootScreen() { return m_rootScreen; }
    cMainMenu* GetMainMenu() const { return m_pMainMenu; }
    // The main menu's hooks: shown from the top bar, and back to the root screen once it has slid away.
    uint32_t OnShowMainMenu(void* sender, void* data);
    uint32_t OnMainMenuHidden(void* sender, void* data);

    // The close and end-session hooks; the holder owns them and deletes the old one.
    void SetCloseFunctor(TFunctor* functor);
    void SetEndSessionFunctor(TFunctor* functor);

    LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void GetDisplaySettings(int* resolution, int* bpp) override;
    void OnDisplayChosen(uint32_t width, uint32_t height) override;
    void OnCreateFailed() override;
    void OnCreated() override;
    void OnDestroying() override;
    void OnDeviceReset() override;
    bool MessageWaitsForFrame(const MSG& message) override;
    bool FrameWanted() override;
    void FrameSkipped() override;
    const RECT* FrameDirtyArea() const override { return m_frameClipped ? &m_frameClip : nullptr; }
    HRESULT RestoreDeviceObjects() override;
    HRESULT InitDeviceObjects() override;
    HRESULT Render() override;
    HRESULT InvalidateDeviceObjects() override;
    HRESULT DeleteDeviceObjects() override;
    HRESULT FinalCleanup() override;

    cMainMenu* m_pMainMenu = nullptr;
    TrackGrid m_rootScreen;
    cInterfaceObject* m_pCurrentScreen = nullptr;
    KeyShortcutTable m_shortcutTable;
    TFunctor* m_pCloseFunctor = nullptr;
    TFunctor* m_pEndSessionFunctor = nullptr;
    // The text of a failed start, with the application name in it.
    std::string m_startFailureText;

private:
    void DeleteFunctors();
    // The frame limits its drawing to what changed, for a frame the loop asked for only for that.
    void BeginFrameClip();
    void EndFrameClip();

    // Set by the loop for the frame it is about to draw: only the requested area needs redrawing.
    bool m_partialFrame = false;
    // The area the last frame drew into, while it is presented.
    bool m_frameClipped = false;
    RECT m_frameClip{};
};

// The process-wide pointer to the application object, set by the entry point.
extern CMyD3DApplication* g_pApp;

// The program's entry: returns the loop's exit code, or 0 when creation failed.
int WinMain(HINSTANCE instance);
