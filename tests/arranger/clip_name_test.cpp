// A clip dropped from the clip archive waits for a name the song does not have yet: a free name places it at once,
// a taken one asks in the dialog, whose answer places it under the new name (undoably) and whose cancel lets it
// go, deleting it only when the arranger read it for the drop.
#include <gtest/gtest.h>

#include "arranger_fixture.h"
#include "core/global_scope.h"
#include "core/undo_manager.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_text.h"

// Clips of the sample player, as the archive hands them over.
class ClipName : public ArrangerTest
{
protected:
    void SetUp() override
    {
        ArrangerTest::SetUp();
        if (!HasFatalFailure())
            LoadSamplePlayer();
    }
    SoundClip* LooseClip(const char* path) { return SampleClip("Samples\\None.wav", path, false); }
};

TEST_F(ClipName, ADroppedClipWithAFreeNameIsPlacedAtTheCursorAtOnce)
{
    arranger_->SetCursor(4, 6);
    SoundClip* clip = LooseClip("Clips\\Fresh.clp");
    arranger_->SetPendingClip(clip, true);
    arranger_->ClipNameEntered(false);
    EXPECT_FALSE(root_->IsDialogOpen());
    EXPECT_EQ(ClipAt(4, 6), clip);
    EXPECT_GE(Scope().clipPalette->IndexOf(clip), 0);
    EXPECT_EQ(arranger_->GetPendingClip(), nullptr);
    History().Undo();
    EXPECT_EQ(ClipAt(4, 6), nullptr);
}

TEST_F(ClipName, ATakenNameIsAskedForAndTheAnswerPlacesTheClipUnderTheNewName)
{
    PlaceClip(0, 0, 1); // "Test" is taken
    arranger_->SetCursor(2, 3);
    SoundClip* clip = LooseClip("Clips\\Test.clp");
    arranger_->SetPendingClip(clip, true);
    arranger_->ClipNameEntered(false);
    ASSERT_TRUE(root_->IsDialogOpen());
    cInterfaceEditText* field = root_->GetDialog()->GetEntry();
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->GetText(), "Test");
    EXPECT_EQ(field->maxLength, 20);
    EXPECT_EQ(ClipAt(2, 3), nullptr) << "nothing is placed before the answer";
    GridFrame();
    field->SetText("Other");
    KeyDown(SDLK_RETURN);
    GridFrames(2);
    EXPECT_FALSE(root_->IsDialogOpen());
    EXPECT_EQ(ClipAt(2, 3), clip);
    EXPECT_EQ(clip->GetName(), "Other");
    EXPECT_STREQ(clip->path, "Clips\\Other.clp") << "folder and extension stay";
}

TEST_F(ClipName, CancellingTheNameLetsAnArchiveClipGoWithoutDeletingIt)
{
    PlaceClip(0, 0, 1);
    SoundClip* archived = LooseClip("Clips\\Test.clp");
    arranger_->SetPendingClip(archived, false);
    arranger_->ClipNameEntered(false);
    CancelTheDialog();
    EXPECT_FALSE(root_->IsDialogOpen());
    EXPECT_EQ(arranger_->GetPendingClip(), nullptr);
    EXPECT_STREQ(archived->path, "Clips\\Test.clp") << "the archive's clip is still whole";
    EXPECT_EQ(GetSongData().CountClipPlacements(archived), 0u);
    archived->Release();
}

TEST_F(ClipName, CancellingTheNameDeletesAClipReadForTheDrop)
{
    PlaceClip(0, 0, 1);
    arranger_->SetPendingClip(LooseClip("Clips\\Test.clp"), true);
    arranger_->ClipNameEntered(false);
    CancelTheDialog();
    EXPECT_EQ(arranger_->GetPendingClip(), nullptr);
    EXPECT_EQ(Scope().clipPalette->GetCount(), 1u) << "only the clip that was placed before";
    // The leak check at the end of the run finds the clip if it was not deleted.
}
