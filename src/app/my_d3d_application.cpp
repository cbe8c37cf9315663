// The application object: the program's start-up, its frame and its shut-down.
#include "app/my_d3d_application.h"

#include <SDL.h>

#include <cmath>

#include "arranger/main_menu.h"
#include "arranger/track_arranger.h"
#include "audio/dry_sound_player.h"
#include "audio/sound_driver.h"
#include "config/audio_capture.h"
#include "core/app_settings.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/preferences.h"
#include "core/sound_fx_manager.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "core/undo_manager.h"
#include "fx/plugin_manager.h"
#include "gfx/batch_renderer.h"
#include "gfx/texture_manager.h"
#include "platform/d3d9/d3d9_gl.h"
#include "platform/log/debug_log.h"
#include "platform/time/timer.h"
#include "platform/win32.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window.h"
#include "platform/window/window_messages.h"
#include "song/palette_lists.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "studio/sample_studio.h"
#include "ui/interface_global.h"
#include "ui/interface_menu.h"
#include "ui/text_input.h"

CMyD3DApplication* g_pApp = nullptr;

namespace {

// While the sample studio plays or records, neither the main menu nor a song shortcut may take over.
bool SampleStudioBusy(const TrackGrid& root)
{
    const cSampleStudio* studio = root.GetSampleStudio();
    return studio && (studio->IsPlaying() || studio->IsCaptureActive());
}

} // namespace

CMyD3DApplication::CMyD3DApplication()
{
    GlobalScope& scope = GetGlobalScope();
    scope.LoadAppSettings("");
    // Read now: a failed start-up releases the text manager with the other managers before it is reported.
    const char* failure = GetText(TEXT_DISPLAY_FAILED);
    m_startFailureText = failure ? failure : "";
    m_strWindowTitle = scope.appSettings ? scope.appSettings->GetAppName() : std::string();
    m_startFullscreen = 1;
    m_bNeedDepthBuffer = false;
    m_bMixedVertexProcessingOK = true;
    m_pCurrentScreen = nullptr;
    scope.application = this;
    scope.keyShortcuts = &m_shortcutTable;
    scope.showSplashText = [](const char* text) {
        if (g_pApp)
            g_pApp->SetSplashText(text);
    };
    scope.changeCursor = [](uint32_t cursorId) {
        if (g_pApp)
            g_pApp->ChangeCursor(cursorId);
    };
    scope.mainMenuShows = [] { return g_pApp != nullptr && g_pApp->MainMenuShows(); };
    // A new run has drawn nothing yet.
    scope.frameDemand = FrameDemand();
}

CMyD3DApplication::~CMyD3DApplication()
{
    // The settings list owns the shortcuts; the table only forgets them.
    m_shortcutTable.shortcuts.clear();
    m_shortcutTable.shortcuts.shrink_to_fit();
    delete m_pMainMenu;
    m_pMainMenu = nullptr;
    DeleteFunctors();
    GlobalScope& scope = GetGlobalScope();
    if (scope.application == this)
        scope.application = nullptr;
    if (scope.keyShortcuts == &m_shortcutTable)
        scope.keyShortcuts = nullptr;
    scope.showSplashText = nullptr;
    scope.changeCursor = nullptr;
    scope.mainMenuShows = nullptr;
}

void CMyD3DApplication::GetDisplaySettings(int* resolution, int* bpp)
{
    const Preferences::cPrefVal* resolutionSetting = GetPrefVal(SETTING_RESOLUTION);
    const Preferences::cPrefVal* bppSetting = GetPrefVal(SETTING_BPP);
    *resolution = resolutionSetting ? resolutionSetting->value : 0;
    *bpp = bppSetting ? bppSetting->value : 0;
}

void CMyD3DApplication::OnDisplayChosen(uint32_t width, uint32_t height)
{
    GlobalScope& scope = GetGlobalScope();
    scope.screenWidth = static_cast<float>(width);
    scope.screenHeight = static_cast<float>(height);
    // Layouts are authored for 1024x768 and scaled up at 1280x960.
    if (width == 1280 && height == 960) {
        scope.resolution.SetHiRes(true);
        scope.resolution.SetScaling(true);
    }
}

void CMyD3DApplication::OnCreateFailed()
{
    // The next start falls back to 1024x768 and 16 bits.
    if (Preferences::cPrefVal* resolution = GetPrefVal(SETTING_RESOLUTION))
        resolution->value = 0;
    if (Preferences::cPrefVal* bpp = GetPrefVal(SETTING_BPP))
        bpp->value = 0;
    WriteDebugLog("Start-up failed: %s\n", m_startFailureText.c_str());
    MessageBox(m_hWnd, m_startFailureText.c_str(), "Pulsemill 7", MB_OK | MB_ICONSTOP);
}

void CMyD3DApplication::OnCreated()
{
    SetSplashText(GetText(TEXT_OPENING));
    GlobalScope& scope = GetGlobalScope();
    // Every texture is drawn once before the first frame.
    if (scope.textureManager)
        scope.textureManager->Precache();
    if (scope.interfaceSounds)
        scope.interfaceSounds->Enable(true);
}

void CMyD3DApplication::OnDestroying()
{
    DeleteFunctors();
}

void CMyD3DApplication::OnDeviceReset()
{
    GlobalScope& scope = GetGlobalScope();
    scope.dxResourceLists.RecreateAll();
    scope.inputState.Reset();
    // The new back buffer holds nothing of the last frame.
    scope.frameDemand.RequestFrame();
}

bool CMyD3DApplication::MessageWaitsForFrame(const MSG& message)
{
    // Every press, release and character reaches a frame: one that would replace input no frame has read yet
    // waits for the next frame, and the messages behind it wait with it, so their order is kept.
    const GlobalScope& scope = GetGlobalScope();
    return scope.inputState.WaitsForFrame(message.message) || scope.keyboardState.WaitsForFrame(message.message);
}

bool CMyD3DApplication::FrameWanted()
{
    const FrameNeed need = GetGlobalScope().frameDemand.Need(timeGetTime());
    m_partialFrame = need == FRAME_PARTIAL;
    return need != FRAME_NOT_NEEDED;
}

void CMyD3DApplication::FrameSkipped()
{
    // The root screen pumps the sound driver as it draws; a frame it does not draw must pump all the same, or
    // interface sounds and the output would starve.
    if (m_pCurrentScreen == &m_rootScreen)
        GetSoundDriver().Pump();
}

void CMyD3DApplication::BeginFrameClip()
{
    GlobalScope& scope = GetGlobalScope();
    FrameDemand& demand = scope.frameDemand;
    const bool partial = m_partialFrame && demand.Need(timeGetTime()) == FRAME_PARTIAL;
    m_partialFrame = false;
    m_frameClipped = partial;
    if (partial) {
        // Whole pixels around the area, so that nothing half covered is left out.
        const RectF& area = demand.Area();
        m_frameClip = RECT{static_cast<LONG>(std::floor(area.left)), static_cast<LONG>(std::floor(area.top)),
                           static_cast<LONG>(std::ceil(area.right)), static_cast<LONG>(std::ceil(area.bottom))};
        SetBackBufferClip(m_pd3dDevice, &m_frameClip);
    }
    demand.FrameBegun(timeGetTime());
}

void CMyD3DApplication::EndFrameClip()
{
    // The area stays known until the frame is presented.
    if (m_frameClipped)
        SetBackBufferClip(m_pd3dDevice, nullptr);
}

void CMyD3DApplication::DeleteFunctors()
{
    delete m_pCloseFunctor;
    m_pCloseFunctor = nullptr;
    delete m_pEndSessionFunctor;
    m_pEndSessionFunctor = nullptr;
}

void CMyD3DApplication::SetCloseFunctor(TFunctor* functor)
{
    if (functor != m_pCloseFunctor)
        delete m_pCloseFunctor;
    m_pCloseFunctor = functor;
}

void CMyD3DApplication::SetEndSessionFunctor(TFunctor* functor)
{
    if (functor != m_pEndSessionFunctor)
        delete m_pEndSessionFunctor;
    m_pEndSessionFunctor = functor;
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
    // COM has no counterpart here. Plug-ins and drawing code find the device and window through the scope.
    GlobalScope& scope = GetGlobalScope();
    scope.device = m_pd3dDevice;
    scope.mainWindow = m_hWnd;
    scope.reserved0 = 0;
    scope.CreateManagers();
    // The one-shot player and the palette lists join the managers here: the scope cannot make an engine class
    // itself.
    delete scope.drySoundPlayer;
    scope.drySoundPlayer = new cDrySoundPlayer;
    CreatePaletteLists(scope);
    scope.pluginManager = &GetPluginManager();
    CreateKeyShortcuts();
    scope.toolTip.LoadSprite();
    GetSongData().Init();
    // The root screen loads the plug-ins, opens the sound output and builds every screen; its answers to a
    // close request and to the end of the session become the application's.
    m_rootScreen.Build();
    SetCloseFunctor(new TSpecificFunctor<TrackGrid>(&m_rootScreen, &TrackGrid::ConfirmQuitDialog));
    SetEndSessionFunctor(new TSpecificFunctor<TrackGrid>(&m_rootScreen, &TrackGrid::ConfirmEndSession));
    // The device states every drawing pass expects.
    RestoreDeviceObjects();
    m_pMainMenu = new cMainMenu(&m_rootScreen,
                                new TSpecificFunctor<CMyD3DApplication>(this, &CMyD3DApplication::OnMainMenuHidden));
    m_rootScreen.SetMainMenuShower(new TSpecificFunctor<CMyD3DApplication>(this, &CMyD3DApplication::OnShowMainMenu));
    const Preferences::cPrefVal* mainMenuOnStart = GetPrefVal(SETTING_MAIN_MENU_ON_START);
    ShowScreen(mainMenuOnStart && mainMenuOnStart->value != 0, false);
    return S_OK;
}

void CMyD3DApplication::ShowScreen(bool mainMenu, bool slideIn)
{
    GlobalScope& scope = GetGlobalScope();
    if (!mainMenu) {
        m_pCurrentScreen = &m_rootScreen;
        if (scope.appSettings)
            scope.clearColour = scope.appSettings->GetBackColour();
        m_rootScreen.PauseBackdrop(false);
        return;
    }
    if (GetSongTransport().IsPlaying() || SampleStudioBusy(m_rootScreen))
        return;
    // Without the menu the track screen stays, so a frame always has a screen to draw.
    if (!m_pMainMenu) {
        if (!m_pCurrentScreen)
            ShowScreen(false, false);
        return;
    }
    // Shown at start there is no screen to picture yet: the menu takes its snapshot in its first frame.
    if (slideIn)
        m_pMainMenu->CaptureTrackScreen();
    m_pCurrentScreen = m_pMainMenu;
    scope.clearColour = 0xFF000000;
    m_pMainMenu->BeginShow();
}

uint32_t CMyD3DApplication::OnShowMainMenu(void*, void*)
{
    ShowScreen(true, true);
    return 0;
}

uint32_t CMyD3DApplication::OnMainMenuHidden(void*, void*)
{
    ShowScreen(false, true);
    return 0;
}

bool CMyD3DApplication::MainMenuShows() const
{
    return m_pMainMenu && m_pCurrentScreen == m_pMainMenu;
}

void CMyD3DApplication::CreateKeyShortcuts()
{
    ::CreateKeyShortcuts(m_shortcutTable);
}

HRESULT CMyD3DApplication::Render()
{
    GlobalScope& scope = GetGlobalScope();
    IDirect3DDevice9* device = m_pd3dDevice;

    BeginFrameClip();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, scope.clearColour, 1.0f, 0);
    const bool restored = m_windowRestored != 0;
    if (restored) {
        if (scope.batchRenderer)
            scope.batchRenderer->RestoreStates();
        m_windowRestored = 0;
    }
    cInterfaceGlobal* root = scope.interfaceRoot;
    if (root)
        root->UpdatePulses();
    scope.inputState.BeginFrame();
    // A click that restored the window does nothing. It is taken once the frame's trackers have seen it: taken
    // before, the trackers would find it fresh again.
    if (restored)
        scope.inputState.ConsumeClicks();
    // The scene is open before the shortcuts run: an undo or redo that repaints (an envelope overlay) draws, and
    // outside a scene every draw call fails.
    const bool inScene = SUCCEEDED(device->BeginScene());
    DispatchShortcuts();
    if (!inScene) {
        EndFrameClip();
        return S_OK;
    }
    // The open menu takes the live input first; the screens then see the neutral set.
    if (scope.popupMenuHolder)
        scope.popupMenuHolder->Update();
    if (root)
        root->BeginFrame();
    // Holding Escape frees a stuck mouse focus.
    if (IsVirtualKeyDown(VK_ESCAPE))
        scope.focusManager.HandleWindowMessage(WM_KILLFOCUS, 0, 0);
    // The root screen pumps the sound driver as it draws.
    if (m_pCurrentScreen)
        m_pCurrentScreen->Render(0.0f, 0.0f);
    if (!MainMenuShows() && scope.popupMenuHolder)
        scope.popupMenuHolder->Render();
    // The dialog is drawn over the main menu too: while it is open every screen's input is withheld, so a
    // dialog nobody sees could never be answered.
    if (root)
        root->Render(-1.0f, -1.0f);
    scope.toolTip.Update();
    if (scope.interfaceSounds)
        scope.interfaceSounds->Update();
    scope.inputState.EndFrame();
    scope.keyboardState.Clear();
    // A held button repeats and drags scroll at the edges with no message coming; an open dialog may be a
    // worker's progress, which moves without input.
    const bool held = (scope.inputState.GetLiveMouse().buttons & (MOUSE_LEFT_DOWN | MOUSE_RIGHT_DOWN)) != 0;
    if (held || (root && root->IsDialogOpen()))
        scope.frameDemand.RequestFrame();
    device->EndScene();
    EndFrameClip();
    return S_OK;
}

void CMyD3DApplication::DispatchShortcuts()
{
    GlobalScope& scope = GetGlobalScope();
    KeyShortcutTable& table = m_shortcutTable;

    // Typing in a field or answering a dialog never triggers shortcuts.
    const bool typing = ConsumeTextInputFlag();
    const bool dialogOpen = scope.interfaceRoot && scope.interfaceRoot->IsDialogOpen();
    if (typing || dialogOpen) {
        table.ClearPressedMatch();
        return;
    }

    // While the keyboard record is not live, no key reaches the shortcuts.
    const KeyboardState& keys = scope.keyboardState;
    table.MatchKeyDown(keys.live ? keys.lastKeyDown : 0);
    table.MatchKeyUp(keys.live ? keys.lastKeyUp : 0);

    if (GetSongTransport().IsPlaying() || SampleStudioBusy(m_rootScreen))
        return;

    const bool mainMenuShows = MainMenuShows();
    const bool trackScreenShows = !mainMenuShows && m_rootScreen.GetScreenId() == SCREEN_TRACK;
    // A step through the history in the middle of a drag would undo what the drag has half done.
    const cTrackArranger* arranger = GetTrackArranger();
    const bool historyFree = trackScreenShows && scope.undoManager && !(arranger && arranger->IsInGesture());
    switch (table.GetPressedAction()) {
    case ACTION_UNDO:
        if (historyFree)
            scope.undoManager->Undo();
        break;
    case ACTION_REDO:
        if (historyFree)
            scope.undoManager->Redo();
        break;
    case ACTION_FILE_MANAGER:
        m_rootScreen.ToggleScreen(SCREEN_FILE_MANAGER);
        break;
    case ACTION_CD_BURNER:
        m_rootScreen.ToggleScreen(SCREEN_CD);
        break;
    case ACTION_SAMPLE_STUDIO:
        m_rootScreen.OnSampleStudioShortcut();
        break;
    case ACTION_CONFIGURATION:
        m_rootScreen.ToggleScreen(SCREEN_CONFIGURATION);
        break;
    case ACTION_MAIN_MENU:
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
    scope.frameDemand.InputArrived(timeGetTime());
    scope.inputState.HandleWindowMessage(message, wParam, lParam);
    scope.keyboardState.HandleWindowMessage(message, wParam, lParam);
    m_rootScreen.OnWindowMessage(message, wParam, lParam);
    scope.focusManager.HandleWindowMessage(message, wParam, lParam);
    switch (message) {
    case WM_KILLFOCUS:
        // Buttons released while another window has the mouse are never reported: none stays held.
        scope.inputState.Reset();
        break;
    case WM_CLOSE: {
        scope.inputState.Reset();
        if (!m_pCloseFunctor)
            break; // the framework quits at once
        uint32_t answer = 0;
        m_pCloseFunctor->Call(nullptr, &answer);
        if (m_startFullscreen && answer == 0 && m_hWnd)
            SDL_RestoreWindow(WindowFromHandle(m_hWnd));
        return 0;
    }
    case WM_QUERYENDSESSION: {
        scope.inputState.Reset();
        if (!m_pEndSessionFunctor) {
            ASSERT_AT(m_pEndSessionFunctor != nullptr, "d3dapp.cpp", 874);
            return 1; // nothing is built that could hold unsaved work
        }
        uint32_t answer = 0;
        m_pEndSessionFunctor->Call(nullptr, &answer);
        return static_cast<LRESULT>(answer);
    }
    default:
        break;
    }
    return CD3DApplication::MsgProc(window, message, wParam, lParam);
}

HRESULT CMyD3DApplication::InvalidateDeviceObjects()
{
    GetGlobalScope().dxResourceLists.ReleaseAll();
    return S_OK;
}

HRESULT CMyD3DApplication::DeleteDeviceObjects()
{
    m_rootScreen.DeleteDeviceObjects();
    GetGlobalScope().ReleaseDeviceManagers();
    return S_OK;
}

HRESULT CMyD3DApplication::FinalCleanup()
{
    GetSoundDriver().CloseOutput();
    ClearClipAndChainPalettes();
    // COM has no counterpart here.
    return S_OK;
}

int WinMain(HINSTANCE instance)
{
    // The debug log was begun before the globals were built, so their messages are kept.
    SetAlertHandler(ShowAlertInDialog);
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
