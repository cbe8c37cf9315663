// The clone command: the name dialog behind the context menu's row, a copy of the clip under its own name in
// the selected cells, its undo and redo, a clone undone while it still sounds, and the copy kept by a save.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "arranger/track_selection.h"
#include "arranger_fixture.h"
#include "audio/sound_clip_que.h"
#include "core/global_scope.h"
#include "core/undo_manager.h"
#include "song/load_save.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_menu.h"
#include "ui/interface_text.h"

namespace {

// Zero-based position of the clone row in the arranger's context menu. ChooseClone finds the row
// by this number alone, so it must change whenever the menu's order does.
constexpr size_t kCloneRow = 1;

class Clone : public ArrangerTest
{
protected:
    void SetUp() override
    {
        ArrangerTest::SetUp();
        // An ASSERT that fails in the base SetUp only returns from that function, so the check
        // here keeps the sample player from being loaded on a half-built fixture.
        if (HasFatalFailure())
            return;
        LoadSamplePlayer();
        source_ = SampleClip("Samples\\None.wav", "Clips\\Beat.clp", true);
        // One clip goes into two separate cells, so a test can tell a clone that changes the
        // selected cell alone from one that changes the clip everywhere. The value checked is the
        // track asked for.
        ASSERT_EQ(GetSongData().PlaceClip(source_, 2, 3, 1), 2);
        ASSERT_EQ(GetSongData().PlaceClip(source_, 4, 5, 1), 4);
    }
    // A right press on the clip, then the clone row of the menu.
    void ChooseClone(int track, int bar)
    {
        // Nothing is selected beforehand: the right press itself has to pick the clip, or the
        // clone row checked below would be disabled.
        Play({{InputStep::MOVE, static_cast<int>(CellX(bar)), static_cast<int>(CellY(track))},
              {InputStep::PRESS_RIGHT},
              {InputStep::RELEASE_RIGHT}});
        cInterfaceMenu* menu = arranger_->GetContextMenu();
        ASSERT_EQ(holder_->menu, menu);
        cMenuEntry* row = menu->GetEntry(kCloneRow);
        ASSERT_FALSE(row->HasFlags(OBJ_DISABLED)) << "one clip is selected";
        ClickOn(row);
        ASSERT_TRUE(root_->IsDialogOpen());
    }
    void Answer(const char* name)
    {
        // The entry is fetched anew on each call, so the helper can answer a second time after a
        // refused name. The text replaces the preset one rather than being added to it.
        cInterfaceEditText* field = root_->GetDialog()->GetEntry();
        ASSERT_NE(field, nullptr);
        field->SetText(name);
        KeyDown(SDLK_RETURN);
        GridFrames(2);
    }

    SoundClip* source_ = nullptr;
};

} // namespace

TEST_F(Clone, TheCloneRowAsksForANameAndGivesTheCellsACopyUnderIt)
{
    ChooseClone(2, 3);
    cInterfaceEditText* field = root_->GetDialog()->GetEntry();
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->GetText(), "Beat") << "preset to the clip's name";
    EXPECT_EQ(field->maxLength, 20);
    // "Beat" is still the source clip's name, so confirming the preset unchanged must be refused.
    Answer("Beat");
    EXPECT_TRUE(root_->IsDialogOpen()) << "a taken name is asked again";
    Answer("Fill");
    EXPECT_FALSE(root_->IsDialogOpen());

    SoundClip* copy = ClipAt(2, 3);
    ASSERT_NE(copy, source_);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "Fill");
    // Only the file name follows the answer: "Clips\Beat.clp" becomes "Clips\Fill.clp", with
    // folder and extension kept.
    EXPECT_STREQ(copy->path, "Clips\\Fill.clp");
    EXPECT_EQ(ClipAt(4, 5), source_) << "only the selected cells take the copy";
    EXPECT_EQ(Scope().clipPalette->FindByName("Fill"), copy);
    // The sizes must match first, because the comparison below reads the source's byte count from
    // both buffers.
    ASSERT_EQ(copy->riffSize, source_->riffSize);
    EXPECT_EQ(std::memcmp(copy->riff, source_->riff, static_cast<size_t>(source_->riffSize)), 0)
        << "the copy plays what the original plays";
    EXPECT_EQ(copy->pluginId, source_->pluginId);

    // The undo also takes the copy out of the palette, so from here on clips are looked up by cell
    // and by name, not through the earlier pointer.
    History().Undo();
    EXPECT_EQ(ClipAt(2, 3), source_);
    EXPECT_EQ(Scope().clipPalette->FindByName("Fill"), nullptr);
    History().Redo();
    ASSERT_NE(ClipAt(2, 3), source_);
    EXPECT_EQ(ClipAt(2, 3)->GetName(), "Fill") << "a redo makes a fresh copy of the same name";
}

// The copy's voice reads its data: undoing the clone while it still sounds must end that voice first.
TEST_F(Clone, UndoWhileTheCopyStillSoundsStopsItsVoiceFirst)
{
    // Clone works on the selected cells, so the selection comes first. Calling it directly leaves
    // out the menu and the dialog.
    arranger_->GetSelection().SelectClipAt(2, 3);
    arranger_->GetSelection().Clone("Solo");
    SoundClip* copy = ClipAt(2, 3);
    ASSERT_NE(copy, source_);
    arranger_->GetSelection().PlayClips();
    // These frames let the voice start before the undo. The three after it keep the player
    // running, when a voice left on the copy would still be reading its data.
    GridFrames(3);
    History().Undo();
    GridFrames(3);
    EXPECT_EQ(ClipAt(2, 3), source_);
    EXPECT_EQ(Scope().clipPalette->FindByName("Solo"), nullptr);
}

TEST_F(Clone, TheCopySurvivesASaveAndAReload)
{
    // The second cell is cloned this time, which leaves the original at track 2, bar 3, so the
    // saved song has to hold both clips.
    arranger_->GetSelection().SelectClipAt(4, 5);
    arranger_->GetSelection().Clone("Kept");
    ASSERT_EQ(GetSongData().SaveSong("Cloned.PM7"), S_OK);
    ASSERT_EQ(LoadSave::LoadSong("Cloned.PM7", true), S_OK);
    // Both clips are fetched from the loaded grid, since pointers taken before the load belong to
    // the earlier song.
    const SoundClip* copy = GetSongData().GetClipAt(4, 5);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "Kept");
    const SoundClip* original = GetSongData().GetClipAt(2, 3);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->GetName(), "Beat");
    // Equal data must not make the load merge the two: they come back as separate clips with the
    // same bytes.
    EXPECT_NE(copy, original);
    ASSERT_EQ(copy->riffSize, original->riffSize);
    EXPECT_EQ(std::memcmp(copy->riff, original->riff, static_cast<size_t>(copy->riffSize)), 0);
}
