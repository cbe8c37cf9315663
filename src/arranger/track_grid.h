// TrackGrid: the root screen. It owns every screen and panel, decides which screen shows, which lower panel
// slides up over the arranger and which bottom bar is under it, answers close and end-session requests, and
// pumps the sound driver first thing in every frame it draws, so the song sounds only while it is drawn.
#pragma once
#include <cstdint>
#include <string>

#include "platform/win32.h"
#include "ui/interface_component.h"
#include "ui/value_ramp.h"

class cCDBurner;
class Background3D;
class cMasterEffects;
class cConfigScreen;
class cFileManager;
class cSoundClipArchive;
class cRavoUtility;
class cSampleStudio;
class cTrackArranger;
class CPUmeter;
class VUmeter;
class cTrackArrangerBottomBar;
class cTrackBottomBar;
class cTrackSongView;
class cTrackTopBar;
class TFunctor;

// What SetScreen switches to.
enum ScreenId : int32_t {
    SCREEN_TRACK = 0,
    SCREEN_HELP = 1,
    SCREEN_FILE_MANAGER = 2,
    SCREEN_CD = 3,
    SCREEN_CONFIGURATION = 4,
    SCREEN_WEB_LINK = 5,
    SCREEN_MAIN_MENU = 6,
};

// The lower panel under the arranger.
enum PanelMode : int32_t {
    PANEL_NONE = 0,
    PANEL_CLIP_ARCHIVE = 1,
    PANEL_MASTER_EFFECTS = 2,
    PANEL_PLUGINS = 3,
    PANEL_SAMPLE_STUDIO = 4,
};

// Bottom-bar modes: 0..3 the arranger bottom bar, this one the sample studio's.
constexpr int32_t kSampleBottomBarMode = 4;

class TrackGrid : public cInterfaceComponent
{
public:
    TrackGrid();
    ~TrackGrid() override;

    // Once, at start-up, after the device exists: plug-ins, sound output, screens, the first-run demo song.
    // A screen that fails to build is left out and logged; everything else goes on.
    void Build();
    void Render(float atX, float atY) override;

    bool SetScreen(int32_t id, bool force);
    bool ToggleScreen(int32_t id);
    void ShowUtility(cRavoUtility* screen);
    bool SetPanel(int32_t mode, bool animate);
    void ShowPanelContent(int32_t mode, bool animate);
    void SetBottomBarMode(int32_t mode, bool animate);
    void SetBPM(float bpm);

    void Minimise();
    void PostClose();
    void QuitNow();
    // The application's close and end-session hooks: data points to a u32 that receives whether the window
    // may go.
    uint32_t ConfirmQuitDialog(void* sender, void* data);
    uint32_t ConfirmEndSession(void* sender, void* data);
    uint32_t GoSaveBeforeQuit(void* sender, void* data);
    uint32_t OnQuitAnswer(void* sender, void* data);

    uint32_t GoToSampleStudio(void* sender, void* data);
    void OnSampleStudioShortcut();
    void LightPluginButton();
    void UnlightPluginButton();
    void UnlightArchiveButton();
    // MSG_SET_STATE with the state to that button of the arranger's bottom bar: the bar answers as to a press.
    void PressBottomBarButton(int32_t childId, int32_t newState = 1);
    cMasterEffects* GetMasterEffects() const { return masterEffects_; }
    bool IsAnimating() const;
    void RenderBackdrop();
    // The frame's drawing without its work: no sound pumped, no ramp moved, no input taken, no shortcut run. The
    // main menu's snapshot draws the screen so.
    void RenderSnapshot(float atX, float atY);
    // How the top bar's menu button shows the main menu once the switch is accepted; the application's. Owned.
    void SetMainMenuShower(TFunctor* shower);
    void ShowMainMenu();
    void PauseBackdrop(bool on);
    // Null when it was never built or has gone with the device.
    const Background3D* GetBackdrop() const { return backdrop_; }
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void DeleteDeviceObjects();

    // The song-time texts above the grid: cursor or play position, song length, time played.
    void DrawTimes(float atX, float atY);
    // The song time of so many bars at the driver's tempo, in hundredths of a second.
    static uint32_t BarsToHundredths(int32_t bars);

    float GetZoom() const { return zoom_; }
    void SetZoom(float zoom) { zoom_ = zoom; }
    float GetTempo() const { return tempo_; }
    float GetSwing() const { return swing_; }
    // The song keeps the swing too: its file reads and writes it there.
    void SetSwing(float swing);
    float GetVolume() const { return volume_; }
    // The master volume 0..1: the global scope's and the voice mixer's gain too.
    void SetVolume(float volume);
    cTrackTopBar* GetTopBar() const { return topBar_; }
    cTrackArrangerBottomBar* GetArrangerBottomBar() const { return arrangerBottomBar_; }
    cTrackBottomBar* GetCurrentBottomBar() const { return currentBottomBar_; }
    cTrackArranger* GetArranger() const { return arranger_; }
    int32_t GetScreenId() const { return currentScreenId_; }
    int32_t GetPanelMode() const { return panelMode_; }
    int32_t GetBottomBarMode() const { return bottomBarMode_; }
    float GetPanelOffset() const { return panelOffset_; }
    float GetBottomBarY() const { return bottomBarY_; }
    float GetGridTop() const { return gridTop_; }
    float GetGridHeight() const { return gridHeight_; }
    bool IsTrackScreenShown() const { return trackScreenShown_ != 0; }
    cRavoUtility* GetCurrentToolScreen() const { return currentToolScreen_; }
    cSampleStudio* GetSampleStudio() const { return sampleStudio_; }
    VUmeter* GetVUmeter() const { return vuMeter_; }
    CPUmeter* GetCPUmeter() const { return cpuMeter_; }
    cConfigScreen* GetConfigScreen() const { return configScreen_; }
    cCDBurner* GetCDBurner() const { return cdBurner_; }
    cFileManager* GetFileManager() const { return fileManager_; }
    cSoundClipArchive* GetClipArchive() const { return clipArchive_; }
    // The address screen id 5 opens: the application settings' web link, else the program folder's README.
    static std::string GetWebLinkAddress();

private:
    uint32_t OnPanelSlidOut(void* sender, void* data);
    uint32_t OnPanelSlidIn(void* sender, void* data);
    uint32_t OnBottomBarSlidOut(void* sender, void* data);
    uint32_t OnBottomBarSlidIn(void* sender, void* data);
    void ReadTimeLayout();
    void DrawFrame(float atX, float atY, bool live);
    // The backdrop in a frame of the screen: drawn while its setting is on, paused while it is not.
    void DrawBackdrop();
    void RenderPanel();
    // What the shown panel had open is closed (the editor leaves its clip).
    void ClosePanelContent();
    // The content of a panel made ready to show; its offset when shown.
    float PreparePanelContent(int32_t mode);
    void ShowTrackScreen();
    void LoadDemoSongOnFirstRun();
    void SendSwing();
    // Frames for what moves on the root screen without asking itself.
    void RequestIdleFrames();
    // MSG_SET_STATE with the state to the arranger bottom bar's child.
    void SendToBottomBar(int32_t childId, int32_t newState);
    void SendStopButtonOff();

    VUmeter* vuMeter_ = nullptr;   // a child, owned by the list
    CPUmeter* cpuMeter_ = nullptr; // a child, owned by the list
    Background3D* backdrop_ = nullptr;  // owned
    uint8_t backdropHidden_ = 0;        // paused by the frame because it was not drawn
    static constexpr uint32_t kBackdropFrameMs = 250;
    uint32_t backdropFrameDue_ = 0;     // when the backdrop's turn next asks for a whole frame
    float zoom_ = 1.0f;
    float tempo_ = 115.0f;
    float swing_ = 0.2f;
    float swingSent_ = -1.0f;
    float volume_ = 0.75f;
    cTrackTopBar* topBar_ = nullptr;
    cTrackArrangerBottomBar* arrangerBottomBar_ = nullptr;
    cTrackBottomBar* currentBottomBar_ = nullptr; // the arranger's bar, or the sample studio's
    cTrackSongView* songView_ = nullptr;           // owned: what a song load shows on the screens
    float gridTop_ = 100.0f;
    float gridHeight_ = 578.0f;
    float timeCurX_ = 193.0f;
    float timeCurY_ = 43.0f;
    float timeLenX_ = 253.0f;
    float timeLenY_ = 43.0f;
    float timePlayX_ = 253.0f;
    float timePlayY_ = 24.0f;
    int32_t gridObjectId_ = 0;
    uint8_t trackScreenShown_ = 1;
    cRavoUtility* currentToolScreen_ = nullptr;
    cSampleStudio* sampleStudio_ = nullptr; // owned
    cTrackArranger* arranger_ = nullptr;
    cConfigScreen* configScreen_ = nullptr; // screen 4
    cCDBurner* cdBurner_ = nullptr;         // screen 3
    cFileManager* fileManager_ = nullptr;   // screen 2
    cSoundClipArchive* clipArchive_ = nullptr; // panel 1
    int32_t currentScreenId_ = SCREEN_TRACK;
    int32_t panelMode_ = PANEL_NONE;
    bool playedLastFrame_ = false;
    int32_t pendingPanelMode_ = PANEL_NONE;
    int32_t bottomBarMode_ = 3;
    int32_t pendingBottomBarMode_ = 0;
    uint8_t bottomBarSwapping_ = 0;
    ValueRamp panelRamp_;
    ValueRamp bottomBarRamp_;
    float toolScreenY_ = 0.0f;
    float panelOffset_ = 578.0f;
    float bottomBarY_ = 640.0f;
    TFunctor* panelSlidOut_ = nullptr;
    TFunctor* panelSlidIn_ = nullptr;
    TFunctor* bottomBarSlidOut_ = nullptr;
    TFunctor* bottomBarSlidIn_ = nullptr;
    TFunctor* goToSampleStudio_ = nullptr;
    uint8_t backdropEnabled_ = 1;
    cMasterEffects* masterEffects_ = nullptr; // panel 2
    TFunctor* mainMenuShower_ = nullptr;
};
