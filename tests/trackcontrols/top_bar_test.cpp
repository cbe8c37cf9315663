// The top bar: Undo and Redo following the history and the transport, a press ending the arranger's selection,
// and the song-name field, whose name the saved song keeps; the song loader setting the bars and the row headers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "arranger/track_bottom_bar.h"
#include "arranger/track_row_header.h"
#include "arranger/track_top_bar.h"
#include "common/debug_log_text.h"
#include "controls_fixture.h"
#include "core/global_scope.h"
#include "core/undo_manager.h"
#include "song/load_save.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "ui/interface_button.h"
#include "ui/interface_slider.h"
#include "ui/interface_text.h"

namespace {

// Reads the button's flags and not the history, so the tests see what the bar has made of the
// history and the transport.
bool Usable(const cInterfaceButton* button)
{
    return !button->HasFlags(OBJ_DISABLED | BUTTON_HOVER_ONLY);
}

} // namespace

TEST_F(ControlsTest, UndoAndRedoAreUsableAsTheHistoryAllows)
{
    History().Clear();
    ControlFrames(1);
    EXPECT_FALSE(Usable(Top().GetUndoButton()));
    EXPECT_FALSE(Usable(Top().GetRedoButton()));
    // Clicking a cell moves the cursor from track 0 to track 4 as an undoable step, which gives
    // the test a value to follow through undo and redo.
    ClickCell(4, 6);
    ASSERT_EQ(arranger_->GetCursorTrack(), 4);
    EXPECT_TRUE(Usable(Top().GetUndoButton())) << "after the first undoable edit";
    EXPECT_FALSE(Usable(Top().GetRedoButton()));
    Click(Top().GetUndoButton());
    EXPECT_EQ(arranger_->GetCursorTrack(), 0) << "the cursor went back";
    EXPECT_FALSE(Usable(Top().GetUndoButton()));
    EXPECT_TRUE(Usable(Top().GetRedoButton()));
    Click(Top().GetRedoButton());
    EXPECT_EQ(arranger_->GetCursorTrack(), 4);
    // A press on a greyed button does nothing.
    Click(Top().GetRedoButton());
    // The position counts the steps now applied: one edit, undone and done again, leaves 1.
    EXPECT_EQ(History().position, 1);
}

TEST_F(ControlsTest, UndoAndRedoRestAsTheSongPlays)
{
    PlaceClip(0, 1, 1);
    // This click supplies the undoable step. Without it Undo would be greyed before the song
    // plays, and the test would show nothing.
    ClickCell(2, 2);
    ASSERT_TRUE(Usable(Top().GetUndoButton()));
    arranger_->SetRange(1);
    PressKey(SDLK_RETURN);
    ASSERT_TRUE(GetSongTransport().IsPlaying());
    ControlFrames(1);
    EXPECT_FALSE(Usable(Top().GetUndoButton()));
    // The position is compared because an undo moves it back, while the count of entries stays the
    // same.
    const int position = History().position;
    Click(Top().GetUndoButton());
    EXPECT_EQ(History().position, position) << "no undo while the song plays";
    PressKey(SDLK_SPACE);
    ControlFrames(1);
    EXPECT_TRUE(Usable(Top().GetUndoButton()));
}

TEST_F(ControlsTest, APressOnTheTopBarEndsTheSelection)
{
    PlaceClip(3, 3, 1);
    // The click falls on a cell that holds a clip, so there is a selection for the press on the
    // bar to end.
    ClickCell(3, 3);
    ASSERT_FALSE(arranger_->GetSelection().IsEmpty());
    Click(Top().GetScreenButton(TOP_FILE_MANAGER));
    EXPECT_TRUE(arranger_->GetSelection().IsEmpty());
    // A selection is kept twice, in the arranger and as flags on the cell, and both have to be
    // gone.
    EXPECT_EQ(GetSongData().GetCell(3, 3)->selectionFlags, 0u);
    EXPECT_EQ(grid_->GetScreenId(), SCREEN_FILE_MANAGER);
}

TEST_F(ControlsTest, TheSongNameIsTypedAndTheSavedSongKeepsIt)
{
    EXPECT_STREQ(Top().GetSongName(), "Untitled song");
    // A press at the field's right end puts the caret after the text.
    const cSongNameButton* name = Top().GetSongNameField();
    // Four pixels inside the right edge still hit the field. The caret must stand after the text,
    // because Backspace removes what is before it.
    MoveTo(static_cast<int>(name->x + name->width - 4), static_cast<int>(name->y + name->height / 2));
    ControlFrames(1);
    PressLeft();
    ControlFrames(1);
    ReleaseLeft();
    ControlFrames(1);
    cInterfaceEditText* field = name->editField;
    ASSERT_TRUE(field->IsEditing());
    // "Untitled song" has 13 characters, so 20 presses empty the field and the last seven have
    // nothing to remove.
    for (int i = 0; i < 20; ++i)
        PressKey(SDLK_BACKSPACE);
    // The name is typed one character a frame, as a user's keys would arrive.
    for (const char c : std::string("Night Drive")) {
        TypeText(std::string(1, c).c_str());
        ControlFrames(1);
    }
    PressKey(SDLK_RETURN);
    EXPECT_FALSE(field->IsEditing());
    EXPECT_STREQ(Top().GetSongName(), "Night Drive");
    // Enter is also the shortcut that starts the song, so the field has to keep the key to itself
    // while it is being edited.
    EXPECT_FALSE(GetSongTransport().IsPlaying()) << "Enter ends the typing; it does not play";

    // Saved as the file manager saves a song: under its name.
    const std::string path = std::string(Top().GetSongName()) + ".PM7";
    ASSERT_EQ(GetSongData().SaveSong(path.c_str()), S_OK);
    // Another name is set first, so the name found after the load can only have come from the
    // load.
    Top().SetSongName("Something else");
    ASSERT_EQ(LoadSave::LoadSong(path.c_str(), true), S_OK);
    EXPECT_STREQ(Top().GetSongName(), "Night Drive");
}

// Saves one set of values, changes all of them, loads the file and checks that sliders, grid,
// driver and track headers agree on the saved values again.
TEST_F(ControlsTest, ALoadedSongSetsTheSlidersAndTheRowHeaders)
{
    Bar().SetBPM(150.0f);
    Bar().SetVolume(60.0f);
    Bar().SetSwing(40.0f);
    Row(3).SetVolumeSilent(55.0f);
    Row(3).SetPanSilent(-0.25f);
    ControlFrames(1);
    ASSERT_EQ(GetSongData().SaveSong("Mix.PM7"), S_OK);

    // Each setting moves away from its saved value, so one that the load leaves alone shows up as
    // a wrong number.
    Bar().SetBPM(90.0f);
    Bar().SetVolume(100.0f);
    Bar().SetSwing(0.0f);
    Row(3).SetVolumeSilent(100.0f);
    Row(3).SetPanSilent(0.0f);
    // The mute and the loop light are switched on after the save; the load has to switch them off
    // and not carry them into the loaded song.
    Click(Row(6).GetNumberButton());
    ASSERT_EQ(Row(6).state, ROW_MUTED);
    Bar().SetLoopLit(true);
    ControlFrames(1);

    ASSERT_EQ(LoadSave::LoadSong("Mix.PM7", true), S_OK) << DebugLogText();
    ControlFrames(1);
    EXPECT_FLOAT_EQ(Bar().GetSlider(BAR_TEMPO)->value, 150.0f);
    EXPECT_FLOAT_EQ(GetSoundDriver().GetBPM(), 150.0f);
    // The slider counts to 100 and the grid holds a fraction, 60 against 0.6, so these checks
    // allow for rounding between the two.
    EXPECT_NEAR(Bar().GetSlider(BAR_VOLUME)->value, 60.0f, 1e-4f);
    EXPECT_NEAR(grid_->GetVolume(), 0.6f, 1e-6f);
    EXPECT_NEAR(Bar().GetSlider(BAR_SWING)->value, 40.0f, 1e-4f);
    EXPECT_NEAR(grid_->GetSwing(), 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ(Row(3).GetVolume(), 55.0f);
    EXPECT_FLOAT_EQ(Row(3).GetPan(), -0.25f);
    EXPECT_FLOAT_EQ(GetSongData().GetTrackHeader(3)->volume, 55.0f) << "the gauges stay the mix settings";
    EXPECT_EQ(Row(6).state, ROW_NORMAL) << "a new song plays every track";
    EXPECT_EQ(GetSongData().GetTrackHeader(6)->mute, 0);
    EXPECT_FALSE(Bar().IsLoopOn());
    // No name was typed in this test: it comes from the path, Mix.PM7 without its extension.
    EXPECT_STREQ(Top().GetSongName(), "Mix");
}

TEST_F(ControlsTest, TheSkinHoldsEverySpriteTheBarsAndHeadersLookUp)
{
    // The bars name their sprites from their buttons' names, past the skin test's scan of the sources: a sprite
    // missing from the skin is reported as they are built.
    EXPECT_FALSE(DebugLogHas("Couldn't find sprite")) << "a sprite is missing";
    // The loop needs the ids from BAR_PAN_ENVELOPE to BAR_STOP to follow one another without a
    // gap. The cast gives null for a child of another kind, and the assert then stops the test
    // before its sprites are read.
    for (int id = BAR_PAN_ENVELOPE; id <= BAR_STOP; ++id) {
        const auto* button = dynamic_cast<const cInterfaceStatusButton*>(BarChild(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_NE(button->statusSprite, nullptr) << id;
        EXPECT_NE(button->collisionSprite, nullptr) << id;
    }
    for (int id = TOP_MAIN_MENU; id <= TOP_CONFIGURATION; ++id)
        EXPECT_NE(Top().GetScreenButton(id)->statusSprite, nullptr) << id;
    EXPECT_NE(Row(0).GetResetButton()->offSprite, nullptr);
}
