// TrackGrid: the root screen's build, its frame, screen and panel switches, and the answers to close requests.
//
// Index:
//   [SECTION] Construction and build
//   [SECTION] The frame
//   [SECTION] Screens
//   [SECTION] Panels and the bottom bar
//   [SECTION] Tempo and window commands
//   [SECTION] Helpers for other screens
#include "arranger/track_grid.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <new>

#include "arranger/cpu_meter.h"
#include "arranger/track_arranger.h"
#include "arranger/track_bottom_bar.h"
#include "arranger/track_song_view.h"
#include "arranger/track_top_bar.h"
#include "arranger/vu_meter.h"
#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "config/audio_capture.h"
#include "config/cd_burner.h"
#include "config/config_screen.h"
#include "core/app_settings.h"
#include "core/device_viewports.h"
#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/input_state.h"
#include "core/key_shortcuts.h"
#include "core/layout_scripts.h"
#include "core/screen_scale.h"
#include "core/script.h"
#include "core/sound_fx_manager.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "fx/master_fx.h"
#include "gfx/background_3d.h"
#include "fx/panels/fx_chain_list.h"
#include "fx/panels/master_effects.h"
#include "fx/plugin_manager.h"
#include "gfx/batch_renderer.h"
#include "gfx/font.h"
#include "media/file_info_list.h"
#include "media/file_manager.h"
#include "media/sound_clip_archive.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"
#include "platform/time/timer.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/window_messages.h"
#include "song/load_save.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "studio/sample_studio.h"
#include "studio/track_sample_bottom_bar.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"
#include "ui/ravo_utility.h"

namespace {

// Text ids: ShowSplash and the two quit questions pass them to GetText, so the words themselves
// come from the text tables.
constexpr int kSplashPlugins = 22;
constexpr int kSplashSound = 23;
constexpr int kEndSessionQuestion = 379;
constexpr int kQuitTitle = 29;
constexpr int kQuitQuestion = 30;
// Yes saves first, No quits, Cancel stays; a question icon.
constexpr uint32_t kQuitDialogFlags = 0x1E00;
constexpr const char* kEndSessionCaption = "Pulsemill 7";
constexpr UINT kEndSessionStyle = MB_YESNO | MB_ICONWARNING; // 0x34
constexpr const char* kDemoSong = "DEMO SONGS\\DEVEZURE.pm7";
constexpr const char* kHelpPage = "HTML Help\\Main.html";

// Layout values of the 1024x768 design.
constexpr float kGridTop = 100.0f;
// Also the offset of a closed panel. RenderPanel copies panelOffset_ into the grid's height, so
// 578 leaves the arranger its full space and a smaller offset gives the rest to the panel.
constexpr float kGridHeight = 578.0f;
// The backdrop's eye, in front of the mesh on the z axis.
constexpr float kBackdropCameraZ = -16.5f;
constexpr float kBottomBarTop = 640.0f;
// The rest position of the plug-in panel below the top of the grid. In the 1024x768 design the
// panel then starts at 100 + 199 + 2 = 301.
constexpr float kPluginPanelOffset = 199.0f;
// Smaller than kMinGridHeight, so the arranger is not drawn at all once the sample studio has slid
// in.
constexpr float kSampleStudioPanelOffset = 4.0f;
// Scaled for the screen before use. The bottom bar moves at half of it.
constexpr float kPanelRate = 225.0f;
// Below this the arranger has no room left to draw.
constexpr float kMinGridHeight = 18.0f;
constexpr float kInitialSwing = 0.2f;
constexpr float kInitialVolume = 0.75f;
constexpr float kSwingSteps = 32.0f;

// Without a sound effects manager the call does nothing, so panel code can use it without a test.
void PlaySound(uint32_t sound)
{
    if (SoundFXManager* sounds = GetGlobalScope().interfaceSounds)
        sounds->Play(sound);
}

// Each plug-in's start-up line goes onto the splash.
class SplashLine : public TFunctor
{
public:
    // Both ways of invoking a functor end in Call, so a caller may use either one.
    uint32_t operator()(void* sender, void* data) override { return Call(sender, data); }
    uint32_t Call(void*, void* data) override
    {
        // The data is read as a C string, so whoever calls this must pass zero-terminated text or
        // whatever the splash itself accepts.
        if (GetGlobalScope().showSplashText)
            GetGlobalScope().showSplashText(static_cast<const char*>(data));
        return 0;
    }
};

void ShowSplash(int textId)
{
    if (GetGlobalScope().showSplashText)
        GetGlobalScope().showSplashText(GetText(textId));
}

// The program's own paths are written with backslashes; the shell gets a native file URL.
bool OpenWithShell(const std::string& target)
{
    // Anything with "://" in it goes to the shell unchanged. A plain path, such as the README.md
    // fallback of GetWebLinkAddress, is converted by NativePath and gets the file scheme in front.
    const bool isUrl = target.find("://") != std::string::npos;
    const std::string url = isUrl ? target : "file://" + NativePath(target);
    // SDL_OpenURL returns 0 when it succeeds. A failure is logged and reported as false, and the
    // screen switches that call this go on regardless.
    if (SDL_OpenURL(url.c_str()) != 0) {
        WriteDebugLog("Couldn't open %s: %s\n", url.c_str(), SDL_GetError());
        return false;
    }
    return true;
}

// Null before the main window exists, so callers test the result before they hand it to SDL.
SDL_Window* MainWindow()
{
    HWND window = GetGlobalScope().mainWindow;
    return window ? WindowFromHandle(window) : nullptr;
}

bool SongIsPlaying()
{
    return GetSongTransport().IsPlaying();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Construction and build
// ---------------------------------------------------------------------------------------------------------------

TrackGrid::TrackGrid() : cInterfaceComponent(nullptr)
{
    // One functor for each callback, kept for the grid's whole life. The ramps get these same
    // pointers again on every slide, so none may be deleted while a slide can still finish.
    panelSlidOut_ = new TSpecificFunctor<TrackGrid>(this, &TrackGrid::OnPanelSlidOut);
    panelSlidIn_ = new TSpecificFunctor<TrackGrid>(this, &TrackGrid::OnPanelSlidIn);
    bottomBarSlidOut_ = new TSpecificFunctor<TrackGrid>(this, &TrackGrid::OnBottomBarSlidOut);
    bottomBarSlidIn_ = new TSpecificFunctor<TrackGrid>(this, &TrackGrid::OnBottomBarSlidIn);
    goToSampleStudio_ = new TSpecificFunctor<TrackGrid>(this, &TrackGrid::GoToSampleStudio);
}

TrackGrid::~TrackGrid()
{
    // The editor's widgets go first: they point into the screens below.
    GetPluginManager().DestroyEditor();
    // Each pointer is cleared as soon as its object is gone. The destructors that follow may call
    // back into the grid, whose methods test these pointers and then skip the missing screen.
    delete clipArchive_;
    clipArchive_ = nullptr;
    delete masterEffects_;
    masterEffects_ = nullptr;
    delete fileManager_;
    fileManager_ = nullptr;
    delete cdBurner_;
    cdBurner_ = nullptr;
    delete sampleStudio_;
    sampleStudio_ = nullptr;
    delete songView_;
    songView_ = nullptr;
    delete topBar_;
    topBar_ = nullptr;
    delete arrangerBottomBar_;
    arrangerBottomBar_ = nullptr;
    // Only borrowed: it points either at the arranger's bar or at the sample studio's bar, so it
    // is cleared and not deleted.
    currentBottomBar_ = nullptr;
    delete configScreen_;
    configScreen_ = nullptr;
    // The program-wide pointer is cleared only if it still names this grid's arranger, and before
    // the delete, so that nobody finds a dead one through it.
    if (GetTrackArranger() == arranger_)
        SetTrackArranger(nullptr);
    delete arranger_;
    arranger_ = nullptr;
    delete panelSlidOut_;
    delete panelSlidIn_;
    delete bottomBarSlidOut_;
    delete bottomBarSlidIn_;
    delete goToSampleStudio_;
    delete mainMenuShower_;
    delete backdrop_;
}

void TrackGrid::Build()
{
    GlobalScope& scope = GetGlobalScope();
    gridTop_ = ScaledY(kGridTop);
    gridHeight_ = ScaledY(kGridHeight);
    bottomBarY_ = ScaledY(kBottomBarTop);
    // Start and target are the same, so nothing moves. The ramp just takes hold of bottomBarY_ at
    // its rest position, ready for the later slides.
    bottomBarRamp_.Start(ScaledY(kBottomBarTop), ScaledY(kBottomBarTop), ScaledY(kPanelRate) * 0.5f, 0, nullptr,
                         &bottomBarY_, true);
    // The application installs the close and end-session answers (ConfirmQuitDialog, ConfirmEndSession).

    ShowSplash(kSplashPlugins);
    // It lives on the stack of Build, so the plug-in manager may use it only while Init runs.
    SplashLine splash;
    GetPluginManager().Init(&splash);
    GetPluginManager().BuildEditor(this);
    ShowSplash(kSplashSound);
    GetSoundDriver().Init();
    EnumerateCaptureDevices();

    // The meters scale the design position they are drawn at themselves.
    vuMeter_ = new VUmeter(this, 195.0f, 19.0f, 7.0f, 18.0f, "VUmeter");
    // Both meters are owned children: the child list frees them, which is why the destructor has
    // no delete for them.
    children.AddChild(vuMeter_, 304.0f, 32.0f, -1, this, CHILD_OWNED);
    cpuMeter_ = new CPUmeter(this, 123.0f, 7.0f, 7.0f, "CPUmeter");
    children.AddChild(cpuMeter_, 332.0f, 68.0f, -1, this, CHILD_OWNED);
    {
        Script meterLayout;
        children.PlaceChildFromScript("VUmeter", meterLayout, vuMeter_);
        Script cpuLayout;
        children.PlaceChildFromScript("CPUmeter", cpuLayout, cpuMeter_);
    }
    ReadTimeLayout();

    gridObjectId_ = static_cast<int32_t>(scope.focusManager.NewID());
    objectId = gridObjectId_;
    // A missing preference is no error here: the tempo falls back to the driver's default and the
    // zoom to 1.
    const Preferences::cPrefVal* bpm = GetPrefVal(SETTING_DEFAULT_BPM);
    tempo_ = bpm ? static_cast<float>(bpm->value) : SoundDriver::kDefaultBPM;
    const Preferences::cPrefVal* zoom = GetPrefVal(SETTING_DEFAULT_ZOOM);
    // The setting is a percentage: 150 becomes a zoom of 1.5.
    zoom_ = zoom ? static_cast<float>(zoom->value) * 0.01f : 1.0f;
    SetSwing(kInitialSwing);
    // Differs from the swing just set, so the first live frame's SendSwing finds a change and
    // tells the plug-ins the starting value.
    swingSent_ = -1.0f;
    // Straight to the driver, not through SetBPM, so no tempo message goes to the plug-ins at this
    // point.
    GetSoundDriver().SetBPM(tempo_);
    SetVolume(kInitialVolume);

    // A screen that cannot be made is left out: the program goes on without it.
    try {
        // One try covers the whole list, so a constructor that throws also keeps every screen
        // after it from being made. That is why the other methods test these pointers before use.
        topBar_ = new cTrackTopBar(this);
        clipArchive_ = new cSoundClipArchive(this);
        masterEffects_ = new cMasterEffects(this);
        fileManager_ = new cFileManager(this);
        // Before the configuration screen, which lists its engine's drives.
        cdBurner_ = new cCDBurner(this);
        sampleStudio_ = new cSampleStudio(this);
        arrangerBottomBar_ = new cTrackArrangerBottomBar(this);
        arrangerBottomBar_->Build();
        configScreen_ = new cConfigScreen(this);
        arranger_ = new cTrackArranger(this, scope.screenWidth);
    } catch (const std::exception& failure) {
        arranger_ = nullptr;
        WriteDebugLog("Couldn't build the arranger: %s\n", failure.what());
    }
    // Set after a failure as well, when it is null, so other code sees that there is no arranger.
    SetTrackArranger(arranger_);
    songView_ = new cTrackSongView(this);

    trackScreenShown_ = 1;
    delete backdrop_;
    // The application's folder, where the program runs.
    const std::string appFolder = scope.appSettings ? scope.appSettings->GetFolder() : std::string();
    // Without application settings the folder is empty and the mesh path is relative to the
    // working directory.
    backdrop_ = new Background3D((appFolder + "Meshes\\bigbackground.x").c_str(), kBackdropCameraZ);
    // The closed state: the panel offset is the full grid height, no panel is chosen and the
    // arranger's own bar is current. The slides and SetPanel take this as their starting point.
    panelOffset_ = ScaledY(kGridHeight);
    panelMode_ = PANEL_NONE;
    currentBottomBar_ = arrangerBottomBar_;
    bottomBarSwapping_ = 0;
    bottomBarMode_ = 0;

    LoadDemoSongOnFirstRun();

    for (const char* name : {"Digi_15pt", "Digi_12pt"})
        if (Font* font = FindInterfaceFont(name))
            font->lineGap = 1.0f;
}

void TrackGrid::LoadDemoSongOnFirstRun()
{
    // A one-shot flag: absent or 0 means there is nothing to do. It is cleared before the file is
    // looked for, so a missing or unreadable song is not tried again.
    Preferences::cPrefVal* loadDemo = GetPrefVal(SETTING_LOAD_DEMO_SONG);
    if (!loadDemo || loadDemo->value == 0)
        return;
    // The demo song loads on the first run only, whether it is there or not.
    loadDemo->value = 0;
    // The program runs in its own folder, as every data path of it assumes.
    const std::string path = kDemoSong;
    // Tested apart from the load so that the log tells a missing file from one that would not
    // load.
    if (!FileExists(path)) {
        WriteDebugLog("No demo song at %s\n", path.c_str());
        return;
    }
    if (FAILED(LoadSave::LoadSong(path.c_str(), true)))
        WriteDebugLog("Couldn't load the demo song %s\n", path.c_str());
    else
        WriteDebugLog("Loaded the demo song %s\n", path.c_str());
}

void TrackGrid::ReadTimeLayout()
{
    // When the script or its Layout node is missing, the positions keep the values they already
    // had.
    Script layout;
    if (!LoadLayoutScript("TrackGridTime", layout, false) || !layout.EnterNode("Layout"))
        return;
    // The positions are kept in design units. DrawTimes scales them whenever it draws, so they
    // must not be scaled here as well.
    layout.GetFloat("TimeCurX", timeCurX_);
    layout.GetFloat("TimeCurY", timeCurY_);
    layout.GetFloat("TimeLenX", timeLenX_);
    layout.GetFloat("TimeLenY", timeLenY_);
    layout.GetFloat("TimePlayX", timePlayX_);
    layout.GetFloat("TimePlayY", timePlayY_);
    layout.LeaveNode();
}

// Returns the configured link, or the README.md in the program folder when none is set, so
// OpenWithShell always has something to open.
std::string TrackGrid::GetWebLinkAddress()
{
    // The application settings may name it; a missing value is no complaint.
    GlobalScope& scope = GetGlobalScope();
    Script script;
    std::string link;
    const std::string folder = scope.appSettings ? scope.appSettings->GetFolder() : std::string();
    if (scope.lexer.LoadScript(folder + "Scripts\\AppSettings.script", script, false, scope.resolution.GetName()))
        script.GetString("WebLink", link);
    if (!link.empty())
        return link;
    return std::string(scope.programFolder) + "README.md";
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The frame
// ---------------------------------------------------------------------------------------------------------------

void TrackGrid::Render(float atX, float atY)
{
    // The song is rendered here: nothing sounds while the root screen is not drawn.
    GetSoundDriver().Pump();
    DrawFrame(atX, atY, true);
}

void TrackGrid::RenderSnapshot(float atX, float atY)
{
    GlobalScope& scope = GetGlobalScope();
    // Drawn once more in the same frame, the screen must not take the frame's input or run its shortcuts again.
    const bool wasLive = scope.inputState.live != 0;
    scope.inputState.SetLive(false);
    KeyShortcutTable* table = scope.keyShortcuts;
    // The bottom bar turns the frame's shortcut matches into button presses while it draws. With
    // both matches null during the second drawing, one key press cannot start or stop the song
    // twice; they are put back afterwards for whoever reads them next.
    Preferences::cKeyShortcut* pressed = table ? table->pressedMatch : nullptr;
    Preferences::cKeyShortcut* released = table ? table->releasedMatch : nullptr;
    if (table) {
        table->pressedMatch = nullptr;
        table->releasedMatch = nullptr;
    }
    // With live false the ramps, the backdrop, the swing message and the frame requests are left
    // out, so a snapshot neither moves an animation nor sends anything.
    DrawFrame(atX, atY, false);
    if (table) {
        table->pressedMatch = pressed;
        table->releasedMatch = released;
    }
    // Back to the state found on entry rather than simply to live, so a snapshot taken while input
    // was already off leaves it off.
    scope.inputState.SetLive(wasLive);
}

// Draws from back to front: backdrop, top bar, then either the times, arranger, panel and bottom
// bar or the current tool screen, and the meters last. A live frame moves the ramps first, so
// everything drawn after them uses this frame's panelOffset_ and bottomBarY_.
void TrackGrid::DrawFrame(float atX, float atY, bool live)
{
    if (live)
        DrawBackdrop();
    if (live) {
        bottomBarRamp_.Update();
        panelRamp_.Update();
    }
    GlobalScope& scope = GetGlobalScope();
    // The track screen's glyphs and sprites are drawn a batch a texture rather than one draw call each.
    BatchRenderer* collecting = trackScreenShown_ ? scope.batchRenderer : nullptr;
    if (collecting)
        collecting->BeginCollecting();
    if (topBar_)
        topBar_->Render(0.0f, 0.0f);
    // The top bar may have switched to a tool screen, whose drawing changes the device's states itself.
    if (collecting && !trackScreenShown_) {
        collecting->EndCollecting();
        collecting = nullptr;
    }
    if (trackScreenShown_) {
        DrawTimes(0.0f, 0.0f);
        // RenderPanel refreshes gridHeight_ only after this, so the arranger uses the height from
        // the drawing before. During a slide it follows the panel by one frame.
        if (gridHeight_ > kMinGridHeight && arranger_)
            arranger_->Draw(0.0f, gridTop_, scope.screenWidth - 5.0f, gridHeight_);
        RenderPanel();
        if (currentBottomBar_)
            currentBottomBar_->Render(0.0f, bottomBarY_);
    } else if (currentToolScreen_) {
        currentToolScreen_->Render(0.0f, toolScreenY_);
    }
    // Done after the drawing, so a song started or a swing changed by a control during this frame
    // is already taken into account.
    if (live) {
        SendSwing();
        RequestIdleFrames();
    }
    x = atX;
    y = atY;
    // The meters go over everything else.
    children.RenderAll(atX, atY);
    if (collecting)
        collecting->EndCollecting();
}

void TrackGrid::RequestIdleFrames()
{
    // What moves here without input and asks for no frame of its own: the playing song (and the frame after it
    // stopped by itself), the lower panels (plug-ins draw there, workers report there) and the tool screens are
    // drawn every frame.
    const bool playing = SongIsPlaying();
    if (!trackScreenShown_ || panelMode_ != PANEL_NONE || playing || playedLastFrame_)
        GetGlobalScope().frameDemand.RequestFrame();
    // Stored after the test. In the first frame that finds the song stopped this is still true,
    // and one more frame is requested to draw the stopped state; the frame after that requests
    // none on its account.
    playedLastFrame_ = playing;
}

void TrackGrid::SendSwing()
{
    // The song keeps the swing (its file reads and writes it there).
    swing_ = GetSongData().GetSwing();
    // An exact comparison is enough, because swingSent_ is a plain copy of the value sent last and
    // nothing is computed on it.
    if (swing_ == swingSent_)
        return;
    // Plug-ins get whole steps with the fraction cut off: a swing of 0.2 gives 6.4 and is sent as
    // 6.
    const auto value = static_cast<uintptr_t>(static_cast<int32_t>(swing_ * kSwingSteps));
    PluginManager& plugins = GetPluginManager();
    plugins.SendApplicationMessageToOpen(PLUGIN_MSG_SET_SWING, value, 0);
    plugins.BroadcastMessage(PLUGIN_MSG_SET_SWING, value, 0);
    swingSent_ = swing_;
}

void TrackGrid::RenderPanel()
{
    // The arranger gives up exactly the space the panel takes, because both edges come from the
    // same offset.
    gridHeight_ = panelOffset_;
    // What has been collected so far must reach the screen before the viewport changes and the
    // panel draws. Otherwise the arranger's glyphs and sprites would come out later, over the
    // panel.
    FlushCollected();
    ResetViewport();
    // Two pixels, not scaled, separate the grid from the panel.
    const float panelTop = gridTop_ + panelOffset_ + 2.0f;
    if (panelMode_ == PANEL_CLIP_ARCHIVE && clipArchive_)
        clipArchive_->Render(0.0f, panelTop);
    else if (panelMode_ == PANEL_MASTER_EFFECTS && masterEffects_)
        masterEffects_->Render(0.0f, panelTop);
    else if (panelMode_ == PANEL_PLUGINS)
        GetPluginManager().Render(0.0f, panelTop);
    else if (panelMode_ == PANEL_SAMPLE_STUDIO && sampleStudio_)
        sampleStudio_->Render(0.0f, panelTop);
}

namespace {

} // namespace

// From whole frames: a time rounded per bar would drift by half a second over the song.
uint32_t TrackGrid::BarsToHundredths(int32_t bars)
{
    // Negative bars count as 0. The product needs 64 bits: with 88200 frames to a bar and a rate
    // of 44100, 3 bars give 264600 * 100 / 44100 = 600 hundredths, or six seconds, but from 487
    // bars on the multiplication by 100 would no longer fit in 32 bits.
    const uint64_t frames = static_cast<uint64_t>(std::max(0, bars)) * GetSoundDriver().GetSamplesPerBar();
    return static_cast<uint32_t>(frames * 100 / SoundDriver::kSampleRate);
}

namespace {

void DrawTime(Font* font, float atX, float atY, uint32_t hundredths)
{
    if (!font)
        return;
    char text[32];
    // Minutes, seconds and hundredths: 12345 gives 12345 / 6000 = 2, 123 % 60 = 3 and 45, drawn as
    // 02:03:45. Minutes are not wrapped into hours and may grow past two digits.
    std::snprintf(text, sizeof(text), "%02u:%02u:%02u", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    font->DrawText(atX, atY, text, kWhiteColour, FONT_RIGHT);
}

} // namespace

void TrackGrid::DrawTimes(float atX, float atY)
{
    const SongTransport& transport = GetSongTransport();
    // While the song plays, the first time follows the playing bar. Stopped, it shows where the
    // arranger's range starts, or zero without an arranger.
    const int32_t bar = transport.IsPlaying() ? transport.GetCurrentBar() : (arranger_ ? arranger_->GetRangeStart() : 0);
    Font* font = FindInterfaceFont("Goth_15pt");
    DrawTime(font, ScaledX(timeCurX_) + atX, ScaledY(timeCurY_) + atY, BarsToHundredths(bar));
    DrawTime(font, ScaledX(timeLenX_) + atX, ScaledY(timeLenY_) + atY, BarsToHundredths(GetSongData().GetEndBar()));
    // The elapsed time is in hundredths already and needs no conversion from bars.
    DrawTime(FindInterfaceFont("Goth_counter"), ScaledX(timePlayX_) + atX, ScaledY(timePlayY_) + atY,
             transport.GetElapsed());
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Screens
// ---------------------------------------------------------------------------------------------------------------

void TrackGrid::ShowTrackScreen()
{
    if (topBar_) {
        topBar_->EnableUndoRedo(true);
        topBar_->HighlightScreenButton(-1);
    }
    // Only forgotten, not closed: SetScreen, unless forced, and ToggleScreen have asked the tool
    // screen to close before they come here.
    currentToolScreen_ = nullptr;
    trackScreenShown_ = 1;
    currentScreenId_ = SCREEN_TRACK;
}

// Returns true when the request was carried out, and false when the open tool screen or a busy
// sample studio refuses, when the screen is not built, or when it is already current. Force skips
// only the question to the open tool screen; the sample studio can still refuse.
bool TrackGrid::SetScreen(int32_t id, bool force)
{
    if (!force && currentToolScreen_ && !currentToolScreen_->Close(id))
        return false;
    // A sample that plays or records in the studio would go on unseen behind another screen.
    if (panelMode_ == PANEL_SAMPLE_STUDIO && sampleStudio_ &&
        (sampleStudio_->IsPlaying() || sampleStudio_->IsCaptureActive()))
        return false;
    // Whatever a screen saved meanwhile shows in the file manager's folder the next time.
    if (fileManager_ && fileManager_->GetFileList())
        fileManager_->GetFileList()->RequestRefresh();
    if (id == currentScreenId_)
        return false;
    // Undo and redo go off before the switch and ShowTrackScreen turns them on again. With a
    // plug-in open they are left as they are.
    if (topBar_ && !GetPluginManager().GetOpenPluginObject())
        topBar_->EnableUndoRedo(false);
    switch (id) {
    case SCREEN_TRACK:
        ShowTrackScreen();
        return true;
    case SCREEN_HELP:
        // Help and the web link open outside the program, so they only put the window away and
        // leave currentScreenId_ alone: the same screen is there when the user returns.
        Minimise();
        OpenWithShell(std::string(GetGlobalScope().programFolder) + kHelpPage);
        return true;
    case SCREEN_WEB_LINK:
        Minimise();
        OpenWithShell(GetWebLinkAddress());
        return true;
    case SCREEN_FILE_MANAGER:
    case SCREEN_CD:
    case SCREEN_CONFIGURATION: {
        cRavoUtility* screen = id == SCREEN_CONFIGURATION ? configScreen_ : nullptr;
        if (id == SCREEN_CD)
            screen = cdBurner_;
        if (id == SCREEN_FILE_MANAGER)
            screen = fileManager_;
        // The pointer is null when Build stopped before this screen was made. Refusing here leaves
        // the current screen in place.
        if (!screen) {
            WriteDebugLog("Screen %d is not built\n", id);
            return false;
        }
        // A tool screen does not show while the song plays, so the song stops first.
        if (SongIsPlaying() && arranger_)
            arranger_->StopPlayback(true);
        // ShowUtility does nothing while the song plays, so the stop above has to come before it.
        ShowUtility(screen);
        if (topBar_ && id == SCREEN_CONFIGURATION)
            topBar_->HighlightScreenButton(TOP_CONFIGURATION);
        if (topBar_ && id == SCREEN_CD)
            topBar_->HighlightScreenButton(TOP_CD);
        if (topBar_ && id == SCREEN_FILE_MANAGER)
            topBar_->HighlightScreenButton(TOP_FILE_MANAGER);
        currentScreenId_ = id;
        return true;
    }
    // An id without a screen of its own is only recorded, and what is drawn stays the same.
    default:
        currentScreenId_ = id;
        return true;
    }
}

void TrackGrid::ShowUtility(cRavoUtility* screen)
{
    if (SongIsPlaying() || !screen)
        return;
    trackScreenShown_ = 0;
    currentToolScreen_ = screen;
    // For a tool screen this number is its vertical position. The clip archive and the master
    // effects use the same member for how far down their panel rests.
    toolScreenY_ = static_cast<float>(screen->utilityWord);
    screen->Open();
}

// Pressing the button of the screen that is already shown goes back to the track screen. Nothing
// happens while the song plays or the plug-in panel is open.
bool TrackGrid::ToggleScreen(int32_t id)
{
    if (SongIsPlaying() || panelMode_ == PANEL_PLUGINS)
        return false;
    if (id != currentScreenId_)
        return SetScreen(id, false);
    if (currentToolScreen_ && !currentToolScreen_->Close(SCREEN_TRACK))
        return false;
    if (fileManager_ && fileManager_->GetFileList())
        fileManager_->GetFileList()->RequestRefresh();
    if (currentScreenId_ != SCREEN_TRACK)
        ShowTrackScreen();
    // False although the screen may have changed: true comes only from SetScreen, when it carried
    // out the request for the id.
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Panels and the bottom bar
// ---------------------------------------------------------------------------------------------------------------

bool TrackGrid::IsAnimating() const
{
    return panelRamp_.active != 0 || bottomBarRamp_.active != 0;
}

// Asking for the panel that is shown closes it. Leaving the plug-ins or an unsaved sample only
// remembers the wanted panel and lets the editor or the question finish first. True is returned
// only when the requested panel is opened or queued behind the slide of the old one.
bool TrackGrid::SetPanel(int32_t mode, bool animate)
{
    // Every panel request stops the song, even one that is then put off.
    SendStopButtonOff();
    if (mode == panelMode_) {
        if (animate && panelMode_ != PANEL_NONE) {
            panelRamp_.Start(-1.0f, ScaledY(kGridHeight), std::fabs(panelRamp_.rate), 0, panelSlidOut_, &panelOffset_,
                             true);
            // With no panel pending, OnPanelSlidOut closes the content and opens nothing after it.
            // Until then panelMode_ keeps its value, so the panel is still drawn while it slides
            // away.
            pendingPanelMode_ = PANEL_NONE;
        } else {
            panelOffset_ = ScaledY(kGridHeight);
            if (animate)
                panelRamp_.Start(panelOffset_, panelOffset_, ScaledY(kPanelRate), 0, nullptr, &panelOffset_, true);
            // Without a slide nothing else closes what the panel showed.
            ClosePanelContent();
            panelMode_ = PANEL_NONE;
        }
        SetBottomBarMode(0, animate);
        PlaySound(SFX_SLIDE_OUT);
        return false;
    }
    // Once a switch is pending this is skipped, so the request the editor makes when it has closed
    // goes on to the normal opening below and is not put off a second time.
    if (panelMode_ == PANEL_PLUGINS && GetPluginManager().HasNoPendingSwitch()) {
        // The editor closes first; it presses the requested panel's button once it has.
        ShowPanelContent(PANEL_NONE, animate);
        SetBottomBarMode(0, animate);
        PlaySound(SFX_SLIDE_OUT);
        PluginManager& plugins = GetPluginManager();
        plugins.SetPendingSwitch(mode);
        // Without a slide the editor has closed already; a clip waiting for its name switches once named.
        if (!animate && !plugins.GetClipWaitingToBeSaved())
            plugins.ApplyPendingSwitch();
        return false;
    }
    // The panel stays where it is. The wanted mode is left with the sample studio, and the
    // shortcut handler, finding unsaved changes, asks about discarding them.
    if (panelMode_ == PANEL_SAMPLE_STUDIO && sampleStudio_ && sampleStudio_->HasUnsavedChanges()) {
        sampleStudio_->SetPendingPanel(mode);
        OnSampleStudioShortcut();
        return false;
    }
    ShowPanelContent(mode, animate);
    // After the panel, because the bar's speed is taken as half the rate of the panel's ramp.
    SetBottomBarMode(mode, animate);
    PlaySound(SFX_SLIDE_IN);
    return true;
}

// Gets the content ready to be drawn and returns the offset at which its panel rests. Smaller
// offsets mean taller panels; a mode without a panel, or a screen that was not built, gives the
// closed position.
float TrackGrid::PreparePanelContent(int32_t mode)
{
    switch (mode) {
    case PANEL_CLIP_ARCHIVE:
        if (!clipArchive_)
            return ScaledY(kGridHeight);
        clipArchive_->Open();
        return ScaledY(static_cast<float>(clipArchive_->utilityWord));
    case PANEL_MASTER_EFFECTS:
        // One chain list serves the master effects, the plug-ins and the sample studio, so each of
        // them sets its own mode before it shows.
        if (cFXChainList* list = GetPluginManager().GetChainList())
            list->SetMode(FXLIST_MASTER);
        return masterEffects_ ? static_cast<float>(masterEffects_->utilityWord) : ScaledY(kGridHeight);
    case PANEL_PLUGINS:
        // SetPanel has stopped the song already, but this also runs at the end of another panel's
        // slide, by which time it could have been started again.
        SendStopButtonOff();
        if (cFXChainList* list = GetPluginManager().GetChainList())
            list->SetMode(FXLIST_CLIP);
        GetPluginManager().OpenEditor();
        return ScaledY(kPluginPanelOffset);
    case PANEL_SAMPLE_STUDIO:
        if (cFXChainList* list = GetPluginManager().GetChainList())
            list->SetMode(FXLIST_SAMPLE_STUDIO);
        if (sampleStudio_)
            sampleStudio_->Open();
        return kSampleStudioPanelOffset;
    default:
        return ScaledY(kGridHeight);
    }
}

void TrackGrid::ShowPanelContent(int32_t mode, bool animate)
{
    // Changing panels takes two slides: the old one goes out first, and OnPanelSlidOut then
    // prepares and brings in the pending one. Preparing it here would open the new content while
    // the old is still on screen.
    if (animate && panelMode_ != PANEL_NONE) {
        panelRamp_.Start(-1.0f, ScaledY(kGridHeight), std::fabs(panelRamp_.rate), 0, panelSlidOut_, &panelOffset_,
                         true);
        pendingPanelMode_ = mode;
        return;
    }
    if (!animate)
        ClosePanelContent();
    const float target = PreparePanelContent(mode);
    if (animate)
        panelRamp_.Start(ScaledY(kGridHeight), target, ScaledY(kPanelRate), 0, panelSlidIn_, &panelOffset_, true);
    else
        panelOffset_ = target;
    // Set last, since ClosePanelContent resets the mode to none.
    panelMode_ = mode;
}

void TrackGrid::ClosePanelContent()
{
    const int32_t closing = panelMode_;
    // Cleared before the content is told, so anything that calls back into the grid from there
    // finds no panel open and does not close it twice.
    panelMode_ = PANEL_NONE;
    if (closing == PANEL_PLUGINS)
        GetPluginManager().Exit();
    else if (closing == PANEL_SAMPLE_STUDIO && sampleStudio_)
        sampleStudio_->OnPanelClosed();
}

uint32_t TrackGrid::OnPanelSlidOut(void*, void*)
{
    ClosePanelContent();
    panelMode_ = PANEL_NONE;
    // Reached after both a plain close and a change of panels; only the latter has a mode pending.
    // It is cleared once taken, so the next plain close does not bring that panel back.
    if (pendingPanelMode_ != PANEL_NONE) {
        const float target = PreparePanelContent(pendingPanelMode_);
        panelRamp_.Start(ScaledY(kGridHeight), target, ScaledY(kPanelRate), 0, panelSlidIn_, &panelOffset_, true);
        panelMode_ = pendingPanelMode_;
        pendingPanelMode_ = PANEL_NONE;
    }
    return 0;
}

uint32_t TrackGrid::OnPanelSlidIn(void*, void*)
{
    return 0;
}

void TrackGrid::SetBottomBarMode(int32_t mode, bool animate)
{
    // Only going into or out of the sample studio's mode changes the bar. Moving between other
    // panels keeps the arranger's bar in use.
    const bool swap = mode == kSampleBottomBarMode || bottomBarMode_ == kSampleBottomBarMode;
    const float rate = std::fabs(panelRamp_.rate) * 0.5f;
    // An animated swap first slides the old bar below the screen and returns. OnBottomBarSlidOut
    // then sets bottomBarSwapping_ and calls again with the same mode; without that flag this
    // branch would be taken each time and the new bar would never come in.
    if (animate && swap && !bottomBarSwapping_ && mode != bottomBarMode_) {
        bottomBarRamp_.Start(-1.0f, GetGlobalScope().screenHeight, rate, 0, bottomBarSlidOut_, &bottomBarY_, true);
        pendingBottomBarMode_ = mode;
        return;
    }
    cTrackBottomBar* sampleBar = sampleStudio_ ? sampleStudio_->GetBottomBar() : nullptr;
    // If the sample studio or its bar is missing, the arranger's bar stays.
    currentBottomBar_ = mode == kSampleBottomBarMode && sampleBar ? sampleBar : arrangerBottomBar_;
    if (animate)
        bottomBarRamp_.Start(-1.0f, ScaledY(kBottomBarTop), rate, 0, bottomBarSlidIn_, &bottomBarY_, true);
    bottomBarMode_ = mode;
    bottomBarSwapping_ = 0;
}

uint32_t TrackGrid::OnBottomBarSlidOut(void*, void*)
{
    bottomBarSwapping_ = 1;
    SetBottomBarMode(pendingBottomBarMode_, true);
    return 0;
}

uint32_t TrackGrid::OnBottomBarSlidIn(void*, void*)
{
    // Once the bar is in place, the focus manager gets the message a window receives when it loses
    // the keyboard focus.
    GetGlobalScope().focusManager.HandleWindowMessage(WM_KILLFOCUS, 0, 0);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Tempo and window commands
// ---------------------------------------------------------------------------------------------------------------

void TrackGrid::SetSwing(float swing)
{
    GetSongData().SetSwing(swing);
    // Read back, so that swing_ holds the value the song actually stores.
    swing_ = GetSongData().GetSwing();
}

void TrackGrid::SetBPM(float bpm)
{
    tempo_ = bpm;
    SoundDriver& driver = GetSoundDriver();
    driver.SetBPM(bpm);
    // Plug-ins get the driver's tempo, not the requested one, cut to a whole number: a driver
    // tempo of 120.7 is sent as 120.
    const auto value = static_cast<uintptr_t>(static_cast<int32_t>(driver.GetBPM()));
    PluginManager& plugins = GetPluginManager();
    plugins.BroadcastMessage(PLUGIN_MSG_SET_TEMPO, value, 0);
    plugins.BroadcastApplicationMessage(APP_MSG_SET_TEMPO, value, 0);
    plugins.SendApplicationMessageToOpen(APP_MSG_SET_TEMPO, value, 0);
}

// The volume is stored globally as well, so it is not lost when there is no voice queue yet to
// take the gain.
void TrackGrid::SetVolume(float volume)
{
    volume_ = volume;
    GetGlobalScope().masterVolume = volume;
    if (SoundClipQue* voices = GetSoundClipQue())
        voices->SetMasterGain(volume);
}

void TrackGrid::Minimise()
{
    GetGlobalScope().inputState.GetLeftButton().Consume();
    // A running capture must not be cut off: the window stays up, a refusal sounds and nothing is
    // stopped.
    if (sampleStudio_ && sampleStudio_->IsCaptureActive()) {
        PlayInterfaceSound(SFX_NO);
        return;
    }
    if (arranger_)
        arranger_->StopPlayback(true);
    if (cRavoPlugin* open = GetPluginManager().GetOpenPluginObject())
        open->OnHostStop();
    if (SDL_Window* window = MainWindow())
        SDL_MinimizeWindow(window);
}

// Takes the normal way out, through the window's close message, so unsaved changes are still asked
// about. The message is posted, so this returns before the window handles it.
void TrackGrid::PostClose()
{
    PostMessage(GetGlobalScope().mainWindow, WM_CLOSE, 0, 0);
}

// Ends the program without asking. Callers must have settled the question of unsaved changes
// first.
void TrackGrid::QuitNow()
{
    LoadSave::DeleteTempFiles();
    PostMessage(GetGlobalScope().mainWindow, WM_DESTROY, 0, 0);
}

uint32_t TrackGrid::OnQuitAnswer(void*, void*)
{
    QuitNow();
    return 0;
}

// The data, if not null, points to the flag that tells the caller whether the window may close. It
// is 1 for an unmodified song, and 0 when the answer is left to the dialog, which comes back
// through one of the two functors.
uint32_t TrackGrid::ConfirmQuitDialog(void*, void* data)
{
    auto* allow = static_cast<uint32_t*>(data);
    if (allow)
        *allow = 1;
    if (!GetSongData().IsModified()) {
        QuitNow();
        return 0;
    }
    // The window stays: the dialog's answers save first, quit, or cancel.
    if (allow)
        *allow = 0;
    // Without an interface there is nobody to ask, so the close is refused and the changes are
    // kept.
    cInterfaceGlobal* root = GetInterfaceRoot();
    if (!root) {
        WriteDebugLog("Close refused: the song has unsaved changes\n");
        return 0;
    }
    root->ShowMessage(GetText(kQuitTitle), GetText(kQuitQuestion), kQuitDialogFlags,
                      new TSpecificFunctor<TrackGrid>(this, &TrackGrid::GoSaveBeforeQuit),
                      new TSpecificFunctor<TrackGrid>(this, &TrackGrid::OnQuitAnswer), false);
    return 0;
}

uint32_t TrackGrid::GoSaveBeforeQuit(void*, void*)
{
    // Only leads to the file manager, where the song can be saved; it does not quit by itself. An
    // open tool screen can still refuse the switch.
    SetScreen(SCREEN_FILE_MANAGER, false);
    return 0;
}

// Unlike the quit dialog this one waits for its answer, because the flag must hold the final
// decision when the method returns.
uint32_t TrackGrid::ConfirmEndSession(void*, void* data)
{
    auto* allow = static_cast<uint32_t*>(data);
    if (allow)
        *allow = 1;
    if (!GetSongData().IsModified()) {
        QuitNow();
        return 0;
    }
    // A minimised window is brought back first, so the question appears over a visible window.
    if (SDL_Window* window = MainWindow())
        SDL_RestoreWindow(window);
    const char* question = GetText(kEndSessionQuestion);
    if (IsHeadless())
        WriteDebugLog("End of session with unsaved changes: %s (no display: answered Yes)\n",
                      question ? question : "");
    const int answer = MessageBox(GetGlobalScope().mainWindow, question ? question : "", kEndSessionCaption,
                                  kEndSessionStyle);
    if (allow)
        *allow = answer == IDYES ? 1 : 0;
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Helpers for other screens
// ---------------------------------------------------------------------------------------------------------------

uint32_t TrackGrid::GoToSampleStudio(void*, void*)
{
    // A tool screen that refuses to close only skips the return to the track screen.
    if (currentScreenId_ != SCREEN_TRACK)
        ToggleScreen(currentScreenId_);
    // The button's notification makes the bottom bar call SetPanel(4).
    SendToBottomBar(BAR_SAMPLE_STUDIO, BUTTON_OFF);
    return 0;
}

void TrackGrid::OnSampleStudioShortcut()
{
    // With unsaved changes the studio asks first. Otherwise the functor is called directly, which
    // returns to the track screen and presses the studio's button.
    if (sampleStudio_ && sampleStudio_->HasUnsavedChanges())
        sampleStudio_->AskDiscardChanges();
    else
        goToSampleStudio_->Call(this, nullptr);
}

void TrackGrid::LightPluginButton()
{
    // The bottom bar's answer opens the plug-in panel, or closes it when it is shown.
    SendToBottomBar(BAR_PLUGINS, BUTTON_OFF);
}

void TrackGrid::UnlightPluginButton()
{
    SendToBottomBar(BAR_PLUGINS, 0);
}

void TrackGrid::UnlightArchiveButton()
{
    SendToBottomBar(BAR_CLIP_ARCHIVE, 0);
}

void TrackGrid::PressBottomBarButton(int32_t childId, int32_t newState)
{
    SendToBottomBar(childId, newState);
}

void TrackGrid::SendToBottomBar(int32_t childId, int32_t newState)
{
    // The state is passed by address and lives only for this call, so the receiver has to read it
    // at once and must not keep the pointer. The message goes to the arranger's bar even while the
    // sample studio's bar is the one shown.
    if (arrangerBottomBar_)
        arrangerBottomBar_->SendToChild(childId, MSG_SET_STATE, reinterpret_cast<uintptr_t>(&newState));
}

void TrackGrid::SendStopButtonOff()
{
    // The bar's Stop answers by stopping the song.
    if (arrangerBottomBar_)
        SendToBottomBar(BAR_STOP, 0);
    else if (arranger_)
        arranger_->StopPlayback(true);
}

void TrackGrid::SetMainMenuShower(TFunctor* shower)
{
    // The grid owns the functor: a new one replaces and frees the old, and the destructor frees
    // the last. Null removes it, and ShowMainMenu then does nothing.
    delete mainMenuShower_;
    mainMenuShower_ = shower;
}

void TrackGrid::ShowMainMenu()
{
    if (mainMenuShower_)
        mainMenuShower_->Call(this, nullptr);
}

void TrackGrid::RenderBackdrop()
{
    if (!backdrop_)
        return;
    // Moved on before it is drawn, so each call shows the current turn.
    backdrop_->Update();
    backdrop_->Render();
}

void TrackGrid::PauseBackdrop(bool on)
{
    if (backdrop_)
        backdrop_->SetPaused(on);
}

void TrackGrid::DrawBackdrop()
{
    if (!backdrop_)
        return;
    const Preferences::cPrefVal* show = GetPrefVal(SETTING_SHOW_BACKDROP);
    if (show && show->value != 0 && backdropEnabled_) {
        // Resumed only on coming back from hidden. Doing it every frame would undo a pause set
        // through PauseBackdrop.
        if (backdropHidden_)
            backdrop_->SetPaused(false);
        backdropHidden_ = 0;
        RenderBackdrop();
        // It turns about a pixel a second: a whole frame a few times a second shows that, where a whole frame
        // every frame would keep the idle program redrawing the screen.
        if (backdrop_->HasMesh()) {
            const uint32_t now = timeGetTime();
            // The signed difference stays right when the millisecond clock wraps after about 49.7
            // days: with a due time of 0xFFFFFFF0 and now at 0x10 it is 32, so the frame is due.
            // Frames drawn earlier for other reasons do not push the due time back.
            if (static_cast<int32_t>(now - backdropFrameDue_) >= 0)
                backdropFrameDue_ = now + kBackdropFrameMs;
            GetGlobalScope().frameDemand.RequestFrameAt(backdropFrameDue_);
        }
        return;
    }
    // Hidden, it stands still, so that it goes on from the same turn when it shows again.
    if (!backdropHidden_) {
        // Done once, on the change to hidden, and not in each hidden frame.
        backdrop_->SetPaused(true);
        backdrop_->Update();
        backdropHidden_ = 1;
    }
}

LRESULT TrackGrid::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The open plug-in and the sample studio both see every message. The result is 0 in any case,
    // so it does not tell whether one of them used it.
    GetPluginManager().SendMessageToOpen(message, wParam, lParam);
    if (sampleStudio_)
        sampleStudio_->OnWindowMessage(message, wParam, lParam);
    return 0;
}

void TrackGrid::DeleteDeviceObjects()
{
    if (topBar_)
        topBar_->OnDeviceObjectsDeleted();
    if (fileManager_)
        fileManager_->OnDeviceObjectsDeleted();
    // Its device objects are released before the object itself goes. With the pointer null the
    // drawing methods skip the backdrop until a new one is made.
    if (backdrop_)
        backdrop_->Release();
    delete backdrop_;
    backdrop_ = nullptr;
}
