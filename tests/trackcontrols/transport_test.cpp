// The arranger's bottom bar: the transport through its buttons and through the key shortcuts, the lit buttons
// that follow it, and the tempo, swing, volume and zoom sliders reaching the driver, the mixer and the plug-ins.
#include <SDL.h>
#include <gtest/gtest.h>

#include "arranger/track_bottom_bar.h"
#include "arranger/track_grid.h"
#include "arranger/track_row_header.h"
#include "arranger/track_top_bar.h"
#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "common/debug_log_text.h"
#include "common/plugin_folder.h"
#include "controls_fixture.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/undo_manager.h"
#include "fx/plugin_manager.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "ui/interface_button.h"
#include "ui/interface_slider.h"

namespace {

bool Lit(int childId)
{
    return cTrackBottomBar::IsGroupButtonLit(GROUP_TRANSPORT, childId);
}

// Puts a clip at bar 2 of track 0 and one at bar 9 of track 1, so the song has a first and a last
// used bar that differ from bar 0 and from each other.
class Transport : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // A fatal failure in the base SetUp returns only from that call, so it is asked for here
        // before clips are placed on a fixture that may be half built.
        if (HasFatalFailure())
            return;
        PlaceClip(0, 2, 1);
        PlaceClip(1, 9, 1);
    }

    // The slider's value set as its drag would set it: notified.
    void Slide(int childId, float value)
    {
        cInterfaceSliderHorizontalAngledLeft* slider = Bar().GetSlider(childId);
        // An assert in a helper leaves only the helper: the failure is recorded, but the calling
        // test goes on.
        ASSERT_NE(slider, nullptr);
        slider->SetValue(value, 0);
    }
};

} // namespace

TEST_F(Transport, ThePlayButtonPlaysFromTheCursorAndLightsOnlyPlay)
{
    arranger_->SetRange(2);
    Click(BarChild(BAR_PLAY));
    const SongTransport& transport = GetSongTransport();
    EXPECT_TRUE(transport.IsPlaying());
    // Playing starts at the range's start, so the range set to 2 shows up as the transport's start
    // bar.
    EXPECT_EQ(transport.GetLoopStartBar(), 2);
    EXPECT_TRUE(Lit(BAR_PLAY));
    EXPECT_FALSE(Lit(BAR_STOP));
}

TEST_F(Transport, PlayWhileThePlayingSongDoesNothing)
{
    arranger_->SetRange(2);
    PressKey(SDLK_RETURN);
    ASSERT_TRUE(GetSongTransport().IsPlaying());
    // The song is moved on from bar 2 so that a restart would show: from the old start it would be
    // at bar 2, from the new range at bar 0.
    GetSongTransport().NextBar();
    const int bar = GetSongTransport().GetCurrentBar();
    arranger_->SetRange(0);
    PressKey(SDLK_RETURN);
    EXPECT_TRUE(GetSongTransport().IsPlaying());
    EXPECT_EQ(GetSongTransport().GetCurrentBar(), bar) << "the song goes on where it was";
}

TEST_F(Transport, StopAlwaysStopsAndUnlightsTheTransport)
{
    // Stopped already: nothing to stop, and nothing goes wrong.
    PressKey(SDLK_SPACE);
    EXPECT_FALSE(GetSongTransport().IsPlaying());
    arranger_->SetRange(2);
    PressKey(SDLK_RETURN);
    ASSERT_TRUE(Lit(BAR_PLAY));
    PressKey(SDLK_SPACE);
    EXPECT_FALSE(GetSongTransport().IsPlaying());
    EXPECT_FALSE(Lit(BAR_PLAY));
    // The same again through the bar's own buttons, after the round with the keys.
    arranger_->SetRange(2);
    Click(BarChild(BAR_PLAY));
    Click(BarChild(BAR_STOP));
    EXPECT_FALSE(GetSongTransport().IsPlaying());
    EXPECT_FALSE(Lit(BAR_PLAY));
}

TEST_F(Transport, LoopTogglesOnlyWhileStoppedAndPlayThenLoopsTheRange)
{
    EXPECT_FALSE(Bar().IsLoopOn());
    Click(BarChild(BAR_LOOP));
    EXPECT_TRUE(Bar().IsLoopOn()) << "one click lights it once";
    Click(BarChild(BAR_LOOP));
    EXPECT_FALSE(Bar().IsLoopOn());
    Click(BarChild(BAR_LOOP));
    // The loop light is on from the third click, so Play takes both ends of the range and not only
    // its start.
    arranger_->SetRangeEnds(2, 4);
    Click(BarChild(BAR_PLAY));
    EXPECT_TRUE(GetSongTransport().IsLooping());
    // The range includes its last bar, while the transport's end bar is the first one after it: 2
    // to 4 ends at 5.
    EXPECT_EQ(GetSongTransport().GetEndBar(), 5);
    Click(BarChild(BAR_LOOP));
    EXPECT_TRUE(Bar().IsLoopOn()) << "the loop stays while the song plays";
}

TEST_F(Transport, SongStartAndEndMoveTheCollapsedRange)
{
    arranger_->SetRangeEnds(4, 6);
    // The loop light is set here so that the check after both moves can see it put out.
    Bar().SetLoopLit(true);
    PressKey(SDLK_PERIOD);
    EXPECT_EQ(arranger_->GetRangeStart(), GetSongData().GetLastUsedBar());
    EXPECT_TRUE(arranger_->IsRangeCollapsed());
    PressKey(SDLK_COMMA);
    // Song start is the first bar that holds a clip, bar 2 here, and not bar 0.
    EXPECT_EQ(arranger_->GetRangeStart(), 2);
    EXPECT_TRUE(arranger_->IsRangeCollapsed());
    EXPECT_FALSE(Bar().IsLoopOn());
    // Song start also stops the song; song end does not.
    Click(BarChild(BAR_PLAY));
    // The order matters: song end is tried first, while the song plays and must go on, because
    // song start then stops it.
    PressKey(SDLK_PERIOD);
    EXPECT_TRUE(GetSongTransport().IsPlaying());
    PressKey(SDLK_COMMA);
    EXPECT_FALSE(GetSongTransport().IsPlaying());
}

TEST_F(Transport, WindButtonsWindWhilePlayingAndScrollWhileStopped)
{
    // Stopped: each press notification scrolls the view 5 pixels; the release unlights the button.
    arranger_->ScrollBy(false, 100.0f);
    const int target = arranger_->GetHorizontalTarget();
    cInterfaceObject* rewind = BarChild(BAR_REWIND);
    MoveTo(static_cast<int>(rewind->x + rewind->width / 2), static_cast<int>(rewind->y + rewind->height / 2));
    ControlFrames(1);
    PressLeft();
    ControlFrames(1);
    // The button has been held for exactly one frame, which is one notification and so one step of
    // 5.
    EXPECT_EQ(arranger_->GetHorizontalTarget(), target - 5);
    EXPECT_TRUE(Lit(BAR_REWIND));
    EXPECT_EQ(Bar().GetWindState(), WIND_STATE_SCROLLING);
    ReleaseLeft();
    ControlFrames(1);
    EXPECT_FALSE(Lit(BAR_REWIND));
    EXPECT_EQ(Bar().GetWindState(), WIND_STATE_NONE);

    // Playing: holding fast forward winds until it is let go, then only Play is lit.
    arranger_->SetRange(2);
    Click(BarChild(BAR_PLAY));
    cInterfaceObject* forward = BarChild(BAR_FAST_FORWARD);
    MoveTo(static_cast<int>(forward->x + forward->width / 2), static_cast<int>(forward->y + forward->height / 2));
    ControlFrames(1);
    PressLeft();
    // Over three frames the button reports several times; the wind has to stay on through all of
    // them and not switch back and forth.
    ControlFrames(3);
    EXPECT_EQ(GetSongTransport().GetWindMode(), SongTransport::WIND_FORWARD);
    EXPECT_TRUE(Lit(BAR_FAST_FORWARD));
    EXPECT_TRUE(Lit(BAR_PLAY)) << "a wind lights its button beside Play";
    ReleaseLeft();
    ControlFrames(1);
    EXPECT_EQ(GetSongTransport().GetWindMode(), SongTransport::WIND_NONE);
    EXPECT_FALSE(Lit(BAR_FAST_FORWARD));
    EXPECT_TRUE(Lit(BAR_PLAY));
    EXPECT_TRUE(GetSongTransport().IsPlaying());
}

TEST_F(Transport, TheVolumeSliderSetsTheMasterGain)
{
    Slide(BAR_VOLUME, 75.0f);
    // One slide has to arrive in three places, the grid, the global scope and the clip queue, each
    // holding the percent as a fraction.
    EXPECT_FLOAT_EQ(grid_->GetVolume(), 0.75f);
    EXPECT_FLOAT_EQ(Scope().masterVolume, 0.75f);
    ASSERT_NE(GetSoundClipQue(), nullptr);
    EXPECT_FLOAT_EQ(GetSoundClipQue()->GetMasterGain(), 0.75f);
    Slide(BAR_VOLUME, 20.0f);
    EXPECT_FLOAT_EQ(GetSoundClipQue()->GetMasterGain(), 0.2f);
}

// Doubles the zoom with the view scrolled away from the start. The bars become twice as wide, so
// the scroll position has to grow with them or the first visible bar would change.
TEST_F(Transport, TheZoomSliderScalesTheCellsAndKeepsTheBarsInView)
{
    Slide(BAR_ZOOM, 100.0f);
    ControlFrames(2);
    arranger_->ScrollTo(-1, 20);
    // The view glides to its target, so it gets 60 frames to arrive before the first visible bar
    // is noted.
    ControlFrames(60);
    const int firstBar = arranger_->GetFirstVisibleBar();
    ASSERT_GT(firstBar, 0);
    const float width = arranger_->GetCellWidth();
    Slide(BAR_ZOOM, 200.0f);
    ControlFrames(2);
    EXPECT_FLOAT_EQ(arranger_->GetCellWidth(), 2.0f * width);
    EXPECT_FLOAT_EQ(grid_->GetZoom(), 2.0f);
    EXPECT_NEAR(arranger_->GetFirstVisibleBar(), firstBar, 1) << "the bars in view stay in view";
}

// The tempo is held between 40 and 600. A swing of 150 would be 1.5 but ends at 0.99, just short
// of 1.
TEST_F(Transport, SlidersOutsideTheirRangesAreHeldToThem)
{
    Slide(BAR_TEMPO, 1000.0f);
    EXPECT_FLOAT_EQ(GetSoundDriver().GetBPM(), 600.0f);
    Slide(BAR_TEMPO, 1.0f);
    EXPECT_FLOAT_EQ(GetSoundDriver().GetBPM(), 40.0f);
    Slide(BAR_SWING, 150.0f);
    EXPECT_FLOAT_EQ(grid_->GetSwing(), 0.99f);
}

TEST_F(Transport, ASliderDragIsOneUndoStep)
{
    cInterfaceSliderHorizontalAngledLeft* volume = Bar().GetSlider(BAR_VOLUME);
    ASSERT_NE(volume, nullptr);
    const float before = volume->value;
    History().Clear();
    const int y = static_cast<int>(volume->y + volume->height / 2);
    // The press lands 2 pixels inside the left end, and the mouse then goes right in five steps of
    // 4 pixels, each with its own frame.
    MoveTo(static_cast<int>(volume->x + 2), y);
    ControlFrames(1);
    PressLeft();
    ControlFrames(1);
    for (int dx = 4; dx <= 20; dx += 4) {
        MoveTo(static_cast<int>(volume->x + 2) + dx, y);
        ControlFrames(1);
    }
    ReleaseLeft();
    ControlFrames(2);
    ASSERT_GT(volume->value, before);
    EXPECT_GT(grid_->GetVolume(), before * 0.01f);
    // The value changed in several frames, but the history gets one entry for the whole drag, from
    // press to release.
    EXPECT_EQ(History().count, 1);
    History().Undo();
    EXPECT_FLOAT_EQ(volume->value, before);
    // The slider's percent times 0.01 is the gain. Undo has to reach the clip queue too, not only
    // put the slider back.
    EXPECT_FLOAT_EQ(GetSoundClipQue()->GetMasterGain(), before * 0.01f) << "the undo is heard as well";
}

namespace {

// Loads one test plug-in that writes the messages it receives to the debug log, so a test can
// count the lines for a message.
class TransportPlugins : public Transport
{
protected:
    void SetUp() override
    {
        Transport::SetUp();
        if (HasFatalFailure())
            return;
        const std::string folder = MakePluginFolder("controls-spies", {TestPluginLibrary("spy_alpha.so")});
        ASSERT_EQ(GetPluginManager().Init(nullptr, folder.c_str()), S_OK);
    }
};

} // namespace

TEST_F(TransportPlugins, TempoAndSwingReachTheDriverAndThePlugins)
{
    // The mark is set before the slide, so lines the plug-in wrote during the set-up are not
    // counted.
    DebugLogMark mark;
    Slide(BAR_TEMPO, 140.0f);
    EXPECT_FLOAT_EQ(GetSoundDriver().GetBPM(), 140.0f);
    // The tempo goes to the plug-in by two calls, and each of them has to come exactly once with
    // the value 140.
    EXPECT_EQ(mark.Count("Spy Alpha: SendMessagePlugin B6300000 140 0"), 1u) << mark.Since();
    EXPECT_EQ(mark.Count("Spy Alpha: SendApplicationMessage 1 140 0"), 1u) << mark.Since();
    Slide(BAR_SWING, 50.0f);
    ControlFrames(1);
    EXPECT_FLOAT_EQ(grid_->GetSwing(), 0.5f);
    // The slider's 50 is a swing of 0.5, and 0.5 x 32 gives the 16 in the message.
    EXPECT_EQ(mark.Count("Spy Alpha: SendMessagePlugin B6320000 16 0"), 1u) << "swing x 32, sent once";
    ControlFrames(2);
    // Two more frames without a change leave the count at 1: the swing is sent when it changes and
    // not in every frame.
    EXPECT_EQ(mark.Count("Spy Alpha: SendMessagePlugin B6320000 16 0"), 1u);
}

TEST_F(Transport, TheArchiveButtonOpensThePanelAndASecondPressClosesIt)
{
    Click(BarChild(BAR_CLIP_ARCHIVE));
    EXPECT_EQ(grid_->GetPanelMode(), PANEL_CLIP_ARCHIVE);
    EXPECT_TRUE(cTrackBottomBar::IsGroupButtonLit(GROUP_PANEL, BAR_CLIP_ARCHIVE));
    // The panel gets 40 frames to open before the second press. On closing, the light goes out
    // with the press, while the panel's mode is checked only after 60 more frames.
    ControlFrames(40);
    Click(BarChild(BAR_CLIP_ARCHIVE));
    EXPECT_FALSE(cTrackBottomBar::IsGroupButtonLit(GROUP_PANEL, BAR_CLIP_ARCHIVE)) << "the second press unlights it";
    ControlFrames(60);
    EXPECT_EQ(grid_->GetPanelMode(), PANEL_NONE);
}

TEST_F(Transport, ANewSongPutsTheSlidersRowsAndNameBack)
{
    Slide(BAR_VOLUME, 30.0f);
    Slide(BAR_SWING, 70.0f);
    Slide(BAR_TEMPO, 200.0f);
    Row(2).SetVolumeSilent(20.0f);
    // This right click solos row 4 and so silences all the others, which is why every row is
    // checked at the end.
    Click(Row(4).GetNumberButton(), true);
    Top().SetSongName("Old song");
    arranger_->SetRange(2);
    Click(BarChild(BAR_PLAY));
    arranger_->ResetSong();
    ControlFrames(1);
    EXPECT_FALSE(GetSongTransport().IsPlaying());
    EXPECT_FALSE(cTrackBottomBar::IsGroupButtonLit(GROUP_TRANSPORT, BAR_PLAY));
    // A new song starts at a volume of 75 and a swing of 20, so neither slider simply goes to one
    // end. The tempo comes from the user's default setting.
    EXPECT_FLOAT_EQ(GetSoundClipQue()->GetMasterGain(), 0.75f);
    EXPECT_FLOAT_EQ(grid_->GetSwing(), 0.2f);
    EXPECT_FLOAT_EQ(Bar().GetSlider(BAR_TEMPO)->value, static_cast<float>(GetPrefVal(SETTING_DEFAULT_BPM)->value));
    EXPECT_FLOAT_EQ(Row(2).GetVolume(), 100.0f);
    for (int track = 0; track < kSongTracks; ++track)
        ASSERT_EQ(Row(track).state, ROW_NORMAL) << track;
    EXPECT_STREQ(Top().GetSongName(), "Untitled song");
}
