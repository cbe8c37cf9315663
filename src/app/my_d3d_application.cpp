// The application object: the program's start-up, its frame and its shut-down.
#include "app/my_d3d_application.h"

#include "audio/dry_sound_player.h"
#include "audio/sound_driver.h"
#include "core/app_settings.h"
#include "platform/log/debug_log.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/preferences.h"
#include "core/undo_manager.h"
#include "song/song_data.h"
#include "platform/window/messages.h"
#include "platform/window/virtual_keys.h"
#include "ui/text_input.h"

CMyD3DApplication* g_pApp = nullptr;

namespace {

constexpr size_t kDisplayMainMenuOnStart = 12;

} // namespace

CMyD3DApplication::CMyD3DApplication()
{
    // TODO(wire): TrackGrid::TrackGrid for the embedded root screen
    GlobalScope& scope = GetGlobalScope();
    scope.LoadAppSettings("");
    m_strWindowTitle = scope.appSettings ? scope.appSettings->GetAppName() : std::string();
    m_startFullscreen = 1;
    m_bNeedDepthBuffer = false;
    m_dwMinStencilBits = 0;
    m_bMixedVertexProcessingOK = true;
    m_pCurrentScreen = nullptr;
    scope.application = this;
}

CMyD3DApplication::~CMyD3DApplication()
{
    // The settings list owns the shortcuts; the table only forgets them.
    m_shortcutTable.shortcuts.clear();
    m_shortcutTable.shortcuts.shrink_to_fit();
    // TODO(wire): the embedded TrackGrid is destroyed here with every screen it owns
    // TODO(wire): delete cMainMenu
    GlobalScope& scope = GetGlobalScope();
    if (scope.application == this)
        scope.application = nullptr;
}

void CMyD3DApplication::Pause(bool)
{
    m_bActive = true;
}

HRESULT CMyD3DApplication::RestoreDeviceObjects()
{
    IDirect3DDevice9* device = m_pd3dDevice;
    if (!device)
        return S_OK;
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    return S_OK;
}

HRESULT CMyD3DApplication::InitDeviceObjects()
{
    // 1. COM has no counterpart here.
    GlobalScope& scope = GetGlobalScope();
    // 2.
    scope.device = m_pd3dDevice;
    scope.mainWindow = m_hWnd;
    scope.reserved0 = 0;
    // 3. The one-shot player joins the managers here: the scope cannot make an engine class itself.
    scope.CreateManagers();
    delete scope.drySoundPlayer;
    scope.drySoundPlayer = new cDrySoundPlayer;
    // 4. TODO(wire): the plug-in manager's address into the global scope
    // 5.
    CreateKeyShortcuts();
    // 6. TODO(wire): cToolTipBodge::LoadSprite
    // 7.
    GetSongData().Init();
    // 8. TODO(wire): TrackGrid::Build (installs the close and end-session functors). Until the root screen
    //    exists, the sound output opens and takes the song tempo here, as its build does.
    GetSoundDriver().Init();
    if (const Preferences::cPrefVal* bpm = GetPrefVal(SETTING_DEFAULT_BPM))
        GetSoundDriver().SetBPM(static_cast<float>(bpm->value));
    // 9.
    RestoreDeviceObjects();
    // 10. TODO(wire): cMainMenu(application, root screen)
    // 11.
    const Preferences::cPrefVal* mainMenuOnStart = GetPrefVal(kDisplayMainMenuOnStart);
    ShowScreen(mainMenuOnStart && mainMenuOnStart->value != 0, false);
    return S_OK;
}

void CMyD3DApplication::ShowScreen(bool mainMenu, bool slideIn)
{
    GlobalScope& scope = GetGlobalScope();
    if (!mainMenu) {
        // TODO(wire): the embedded TrackGrid becomes the current screen
        if (scope.appSettings)
            scope.clearColour = scope.appSettings->GetBackColour();
        // TODO(wire): TrackGrid::PauseBackdrop(false)
        return;
    }
    // TODO(wire): refused while the song plays (SongTransport) or the sample studio plays or records
    if (!m_pMainMenu)
        return; // TODO(wire): cMainMenu
    (void)slideIn; // TODO(wire): cMainMenu::CaptureTrackScreen when slideIn
    m_pCurrentScreen = reinterpret_cast<cInterfaceObject*>(m_pMainMenu);
    scope.clearColour = 0xFF000000;
    // TODO(wire): cMainMenu::BeginShow
}

bool CMyD3DApplication::MainMenuShows() const
{
    // TODO(wire): cMainMenu derives from cInterfaceObject; compare without the cast then
    return m_pMainMenu && m_pCurrentScreen == reinterpret_cast<cInterfaceObject*>(m_pMainMenu);
}

void CMyD3DApplication::CreateKeyShortcuts()
{
    ::CreateKeyShortcuts(m_shortcutTable);
}

HRESULT CMyD3DApplication::Render()
{
    GlobalScope& scope = GetGlobalScope();
    IDirect3DDevice9* device = m_pd3dDevice;

    // 1.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, scope.clearColour, 1.0f, 0);
    // 2. A click that restored the window does nothing.
    if (m_windowRestored) {
        // TODO(wire): InputState::ConsumeClicks, BatchRenderer::RestoreStates
        m_windowRestored = 0;
    }
    // 3. TODO(wire): PulseAnimation::Update of the interface root's three pulses
    // 4. TODO(wire): InputState::BeginFrame
    // 5.
    DispatchShortcuts();
    // 6.
    if (FAILED(device->BeginScene()))
        return S_OK;
    // 7. TODO(wire): cPopupMenuHolder::Update
    // 8. TODO(wire): cInterfaceGlobal::BeginFrame
    // 9. Holding Escape frees a stuck mouse focus.
    if (IsVirtualKeyDown(VK_ESCAPE))
        scope.focusManager.HandleWindowMessage(WM_KILLFOCUS, 0, 0);
    // 10. TODO(wire): m_pCurrentScreen->Render(0, 0). Until the root screen exists, its first step is here:
    //     the sound driver is pumped whenever the root screen would be drawn.
    if (!MainMenuShows())
        GetSoundDriver().Pump();
    // 11. TODO(wire): cPopupMenuHolder::Render and cInterfaceGlobal::Render(-1, -1) unless the main menu shows
    // 12. TODO(wire): cToolTipBodge::Update
    // 13. TODO(wire): SoundFXManager::Update
    // 14.
    // TODO(wire): InputState::EndFrame
    scope.keyboardState.Clear();
    // 15.
    device->EndScene();
    return S_OK;
}

void CMyD3DApplication::DispatchShortcuts()
{
    GlobalScope& scope = GetGlobalScope();
    KeyShortcutTable& table = m_shortcutTable;

    // 1. Typing in a field or answering a dialog never triggers shortcuts.
    const bool typing = ConsumeTextInputFlag();
    const bool dialogOpen = false; // TODO(wire): cInterfaceGlobal flag 0x200 (modal dialog open)
    if (typing || dialogOpen) {
        table.ClearPressedMatch();
        return;
    }

    // 2.
    const KeyboardState& keys = scope.keyboardState;
    table.MatchKeyDown(keys.live ? keys.lastKeyDown : 0);
    table.MatchKeyUp(keys.live ? keys.lastKeyUp : 0);

    // 3. TODO(wire): stop while the song plays (SongTransport) or the sample studio plays or records

    // 4.
    const bool mainMenuShows = MainMenuShows();
    const bool trackScreenShows = !mainMenuShows; // TODO(wire): and TrackGrid's screen id is 0
    switch (table.GetPressedAction()) {
    case 45:
        if (trackScreenShows && scope.undoManager)
            scope.undoManager->Undo();
        break;
    case 46:
        if (trackScreenShows && scope.undoManager)
            scope.undoManager->Redo();
        break;
    case 47: // TODO(wire): TrackGrid::ToggleScreen(2)
    case 48: // TODO(wire): TrackGrid::ToggleScreen(3)
    case 49: // TODO(wire): TrackGrid::OnSampleStudioShortcut
    case 50: // TODO(wire): TrackGrid::ToggleScreen(4)
        break;
    case 51:
        if (!mainMenuShows)
            ShowScreen(true, true);
        break;
    default:
        break;
    }
}

LRESULT CMyD3DApplication::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    GlobalScope& scope = GetGlobalScope();
    // TODO(wire): InputState::HandleWindowMessage
    scope.keyboardState.HandleWindowMessage(message, wParam, lParam);
    // TODO(wire): TrackGrid::OnWindowMessage
    scope.focusManager.HandleWindowMessage(message, wParam, lParam);
    return CD3DApplication::MsgProc(window, message, wParam, lParam);
}

HRESULT CMyD3DApplication::InvalidateDeviceObjects()
{
    // TODO(wire): DXResourceLists report and release of every device resource
    return S_OK;
}

HRESULT CMyD3DApplication::DeleteDeviceObjects()
{
    // TODO(wire): TrackGrid::DeleteDeviceObjects
    GetGlobalScope().ReleaseDeviceManagers();
    return S_OK;
}

HRESULT CMyD3DApplication::FinalCleanup()
{
    GetSoundDriver().CloseOutput();
    // TODO(wire): ClearClipAndChainPalettes
    // COM has no counterpart here.
    return S_OK;
}

int WinMain(HINSTANCE instance)
{
    // The debug log was begun before the globals were built, so their messages are kept.
    CMyD3DApplication app;
    g_pApp = &app;
    if (GetGlobalScope().appSettings)
        GetSoundDriver().SetBPM(static_cast<float>(GetGlobalScope().appSettings->GetDefaultBPM()));
    if (FAILED(app.Create(instance, 109, 105))) {
        g_pApp = nullptr;
        return 0;
    }
    const int code = app.Run();
    g_pApp = nullptr;
    return code;
}
