// The root screen: screen switches and their refusals, the lower panel and the bottom bar's slides, the
// first-run demo song setting, the song times, the answers to close and end-session requests, and a new song.
#include <gtest/gtest.h>

#include <cmath>

#include "studio/sample_studio.h"
#include "studio/wave_draw.h"
#include "arranger/track_actions.h"
#include "arranger_fixture.h"
#include "audio/sound_driver.h"
#include "common/debug_log_text.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "config/cd_burner.h"
#include "config/config_screen.h"
#include "media/file_manager.h"
#include "core/global_scope_settings.h"
#include "core/undo_manager.h"
#include "fx/fx_chain_palette.h"
#include "platform/window/messages.h"
#include "platform/window/window_messages.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "song/sound_clip.h"

namespace {

// Whether the window's queue holds the message; the queue is emptied.
bool Posted(HWND window, UINT wanted)
{
    // The loop runs until PeekMessage reports an empty queue instead of stopping at the first
    // match, so a later call can only see messages posted after this one.
    bool found = false;
    MSG message;
    while (PeekMessage(&message, window))
        found = found || message.message == wanted;
    return found;
}

} // namespace

TEST_F(ArrangerTest, SetScreenRefusesTheCurrentScreenAndShowsEachToolScreen)
{
    EXPECT_FALSE(grid_->SetScreen(SCREEN_TRACK, false));
    EXPECT_EQ(grid_->GetScreenId(), SCREEN_TRACK);
    EXPECT_TRUE(grid_->IsTrackScreenShown());
    EXPECT_TRUE(grid_->SetScreen(SCREEN_MAIN_MENU, false));
    EXPECT_EQ(grid_->GetScreenId(), SCREEN_MAIN_MENU);
    EXPECT_TRUE(grid_->SetScreen(SCREEN_TRACK, false));
    EXPECT_EQ(grid_->GetScreenId(), SCREEN_TRACK);
    // Each id is paired with the object the grid itself hands out, so the pointer comparison below
    // proves that the id selects that very instance and not merely that some tool screen is shown.
    const struct {
        int32_t id;
        const cRavoUtility* screen;
    } screens[] = {{SCREEN_FILE_MANAGER, grid_->GetFileManager()},
                   {SCREEN_CD, grid_->GetCDBurner()},
                   {SCREEN_CONFIGURATION, grid_->GetConfigScreen()}};
    for (const auto& tool : screens) {
        ASSERT_NE(tool.screen, nullptr) << tool.id;
        EXPECT_TRUE(grid_->SetScreen(tool.id, false)) << tool.id;
        EXPECT_EQ(grid_->GetScreenId(), tool.id);
        EXPECT_EQ(grid_->GetCurrentToolScreen(), tool.screen) << tool.id;
        EXPECT_FALSE(grid_->SetScreen(tool.id, false)) << "already shown: " << tool.id;
    }
}

TEST_F(ArrangerTest, ToggleScreenIsRefusedWhileTheSongPlays)
{
    PlaceClip(0, 3, 1);
    arranger_->StartPlayback();
    // The refusal is checked twice, by the returned false and by the screen id, which must not
    // have moved.
    EXPECT_FALSE(grid_->ToggleScreen(SCREEN_MAIN_MENU));
    EXPECT_EQ(grid_->GetScreenId(), SCREEN_TRACK);
}

TEST_F(ArrangerTest, SetPanelOnTheShownModeClosesThePanel)
{
    EXPECT_FALSE(grid_->SetPanel(PANEL_NONE, false)) << "nothing shown, nothing to close";
    EXPECT_TRUE(grid_->SetPanel(PANEL_PLUGINS, false));
    EXPECT_EQ(grid_->GetPanelMode(), PANEL_PLUGINS);
    EXPECT_EQ(grid_->GetPanelOffset(), 199.0f);
    // The grid's height is read only after a frame has run, while the panel's offset is already in
    // place when the unanimated SetPanel returns.
    GridFrame();
    EXPECT_EQ(grid_->GetGridHeight(), 199.0f) << "the grid ends where the panel begins";
    // False here does not mean that nothing happened: asking for the shown mode closes the panel,
    // so the mode and the offset have to be read to tell this from a refusal.
    EXPECT_FALSE(grid_->SetPanel(PANEL_PLUGINS, false));
    EXPECT_EQ(grid_->GetPanelMode(), PANEL_NONE);
    EXPECT_EQ(grid_->GetPanelOffset(), 578.0f);
}

TEST_F(ArrangerTest, TheSampleStudioPanelSlidesInAndSwapsTheBottomBar)
{
    // Passing true animates the change, so the final offset and bar mode are checked only once
    // IsAnimating has turned false.
    EXPECT_TRUE(grid_->SetPanel(PANEL_SAMPLE_STUDIO, true));
    GridFrames(3);
    EXPECT_TRUE(grid_->IsAnimating());
    EXPECT_GT(grid_->GetBottomBarY(), 640.0f) << "the arranger bottom bar slides down first";
    // Y grows downwards, so the largest value seen is the lowest point of the slide. The limit of
    // 200 frames makes an animation that never ends fail the check after the loop instead of
    // hanging the test.
    float lowest = 0.0f;
    for (int i = 0; i < 200 && grid_->IsAnimating(); ++i) {
        GridFrames(1);
        lowest = std::max(lowest, grid_->GetBottomBarY());
    }
    EXPECT_FALSE(grid_->IsAnimating());
    EXPECT_EQ(lowest, 768.0f) << "down to the screen's bottom";
    EXPECT_EQ(grid_->GetBottomBarMode(), kSampleBottomBarMode);
    EXPECT_EQ(grid_->GetBottomBarY(), 640.0f) << "and back up with the sample bottom bar";
    EXPECT_EQ(grid_->GetPanelOffset(), 4.0f);
    // Behind the sample studio the grid has no room: it is not drawn.
    arranger_->SetRange(5);
    GridFrame();
    EXPECT_LE(grid_->GetGridHeight(), 18.0f);
}

TEST_F(ArrangerTest, LeavingTheSampleStudioWithUnsavedEditsAsksFirst)
{
    cSampleStudio* studio = grid_->GetSampleStudio();
    ASSERT_NE(studio, nullptr) << "the root screen builds the studio once";
    EXPECT_TRUE(grid_->SetPanel(PANEL_SAMPLE_STUDIO, false));
    GridFrame();
    EXPECT_FALSE(studio->HasUnsavedChanges()) << "opening empties the wave panel";

    // The flag is set by hand after the panel has opened, because opening clears it; set earlier,
    // it would be lost and no question would arise.
    studio->GetWavePanel()->changed = 1;
    EXPECT_FALSE(grid_->SetPanel(PANEL_PLUGINS, false));
    EXPECT_EQ(grid_->GetPanelMode(), PANEL_SAMPLE_STUDIO) << "the studio stays until the question is answered";
    EXPECT_EQ(studio->GetPendingPanel(), PANEL_PLUGINS);
    // Keeping the edits drops the remembered panel, 186's PANEL_PLUGINS becoming 0, but leaves the
    // changes unsaved, so the next attempt to leave would ask again.
    studio->OnKeepAnswer(nullptr, nullptr);
    EXPECT_EQ(studio->GetPendingPanel(), 0);
    EXPECT_TRUE(studio->HasUnsavedChanges());

    // The keep answer has already dropped the pending panel, so this discard only clears the edits
    // and the test requests the switch again itself.
    studio->OnDiscardAnswer(nullptr, nullptr);
    EXPECT_FALSE(studio->HasUnsavedChanges());
    EXPECT_TRUE(grid_->SetPanel(PANEL_PLUGINS, false));
    EXPECT_EQ(grid_->GetPanelMode(), PANEL_PLUGINS);
}

TEST_F(ArrangerTest, LoadDemoSongIsClearedEvenWithoutTheDemoFile)
{
    // Set to 1 first, so that the 0 read after Build can only come from Build.
    GetPrefVal(SETTING_LOAD_DEMO_SONG)->value = 1;
    TrackGrid second;
    second.Build();
    EXPECT_EQ(GetPrefVal(SETTING_LOAD_DEMO_SONG)->value, 0);
    // Building a second grid must not leave the shared arranger pointing away from the fixture's
    // own, which outlives the local grid.
    SetTrackArranger(arranger_);
}

TEST_F(ArrangerTest, SongTimesComeFromWholeFramesWithoutDriftOverTheSong)
{
    // At four beats to a bar, 115 BPM gives about 2.0869 seconds per bar. Cut to 208 hundredths
    // per bar, 70 bars make 14560; dividing once at the end gives 14608, which clears the margin
    // of 20 by a wide gap.
    grid_->SetBPM(115.0f);
    const uint64_t framesPerBar = GetSoundDriver().GetSamplesPerBar();
    EXPECT_EQ(TrackGrid::BarsToHundredths(70), static_cast<uint32_t>(70 * framesPerBar * 100 / 44100));
    const double perBarTruncated = std::trunc(GetSoundDriver().GetSecondsPerBar() * 100.0);
    EXPECT_GT(TrackGrid::BarsToHundredths(70), static_cast<uint32_t>(perBarTruncated * 70) + 20)
        << "truncated per bar it would lose about half a second";
    EXPECT_EQ(TrackGrid::BarsToHundredths(0), 0u);
}

TEST_F(ArrangerTest, ACloseRequestQuitsAtOnceWithoutUnsavedChangesAndStaysWithThem)
{
    HWND window = Scope().mainWindow;
    // The result is ignored: the call only empties the queue, since a WM_DESTROY left over from
    // before would satisfy the check below.
    Posted(window, WM_DESTROY);
    // 7 is neither answer, so reading 1 afterwards proves that the call wrote to allow.
    uint32_t allow = 7;
    GetSongData().SetModified(false);
    grid_->ConfirmQuitDialog(nullptr, &allow);
    EXPECT_EQ(allow, 1u);
    EXPECT_TRUE(Posted(window, WM_DESTROY));

    // The previous Posted call has drained the queue and allow still holds 1, so both the 0 and
    // the missing WM_DESTROY belong to this second request.
    GetSongData().SetModified(true);
    grid_->ConfirmQuitDialog(nullptr, &allow);
    EXPECT_EQ(allow, 0u);
    EXPECT_FALSE(Posted(window, WM_DESTROY)) << "nothing unsaved is lost";
}

TEST_F(ArrangerTest, AnEndSessionWithUnsavedChangesIsAnsweredByTheMessageBoxsDefaultHeadless)
{
    HWND window = Scope().mainWindow;
    Posted(window, WM_DESTROY);
    GetSongData().SetModified(true);
    uint32_t allow = 7;
    grid_->ConfirmEndSession(nullptr, &allow);
    EXPECT_EQ(allow, 1u);
    // The log line shows that the 1 came from the message box's default answer and not from a path
    // that skipped the question despite the unsaved changes.
    EXPECT_TRUE(DebugLogHas("no display: answered Yes"));
    EXPECT_FALSE(Posted(window, WM_DESTROY)) << "the answer goes back to the desktop; nothing else is done";
}

TEST_F(ArrangerTest, ANewSongStopsPlaybackEmptiesTheGridAndThePalettesAndIsUnmodified)
{
    SoundClip* clip = PlaceClip(2, 2, 2);
    (void)clip;
    // The range, playback, selection, modified flag and undo history are all moved off their empty
    // state first, so that each check after ResetSong has something to detect.
    arranger_->SetRange(2);
    arranger_->StartPlayback();
    arranger_->GetSelection().SelectClipAt(2, 2);
    GetSongData().SetModified(true);
    History().AddAction(new cCursorAction(1, 1, arranger_), false);
    arranger_->ResetSong();
    EXPECT_FALSE(GetSongTransport().IsPlaying());
    EXPECT_TRUE(GetSongData().IsEmpty());
    EXPECT_EQ(Scope().clipPalette->GetCount(), 0u);
    // An assertion that ends the test, because the next line dereferences the palette.
    ASSERT_NE(GetFXChainPalette(), nullptr);
    EXPECT_EQ(GetFXChainPalette()->GetCount(), 1u) << "one default chain";
    EXPECT_TRUE(arranger_->GetSelection().IsEmpty());
    EXPECT_EQ(History().count, 0);
    EXPECT_FALSE(GetSongData().IsModified());
    EXPECT_EQ(arranger_->GetCursorBar(), 0);
    EXPECT_EQ(arranger_->GetRangeStart(), 0);
    GridFrames(2); // nothing drawn reads what went
}

TEST_F(ArrangerTest, TheWebLinkIsTheApplicationSettingsOrElseTheReadmeBesideTheProgram)
{
    // The fallback is read before the settings script is written, as the script would otherwise
    // take precedence.
    const std::string readme = TrackGrid::GetWebLinkAddress();
    EXPECT_EQ(readme, std::string(Scope().programFolder) + "README.md");
    WriteWholeFile(TestFolder() + "Scripts/AppSettings.script", "WebLink = \"https://example.org/pulsemill\";\n");
    // The second call returns the new link within the same run, so the address must not be cached
    // from the first call.
    EXPECT_EQ(TrackGrid::GetWebLinkAddress(), "https://example.org/pulsemill");
}
