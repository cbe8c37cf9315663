// The clip archive panel: the folders of "Sound Clips" and their clips listed by the scan thread, a clip dragged
// from it onto the grid, and the palette view's delete and optimise.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "arranger/track_arranger.h"
#include "arranger/track_grid.h"
#include "audio/sound_clip_que.h"
#include "common/reference_picture.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "file_manager_fixture.h"
#include "media/sound_clip_archive.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_text.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

namespace fs = std::filesystem;

// Clips are written to disk through the song, then read back through the panel. The scan runs on
// its own thread and its results become rows when the panel is drawn, so a test has to wait for
// the scan and then draw frames before it looks at the rows.
class ClipArchiveTest : public FileManagerTest
{
protected:
    void SetUp() override
    {
        FileManagerTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the lines below would go on with a grid that may not have been set.
        if (HasFatalFailure())
            return;
        archive_ = grid_->GetClipArchive();
        ASSERT_NE(archive_, nullptr);
        // The archive's folders are the test's own.
        std::snprintf(Scope().programFolder, sizeof(Scope().programFolder), "%s", TestFolder().c_str());
        // The panel turns what the scan found into rows as it is drawn.
        ASSERT_TRUE(grid_->SetPanel(PANEL_CLIP_ARCHIVE, false));
    }

    // Clip files of the sample player in "Sound Clips/<folder>".
    void WriteClips(const std::string& folder, std::initializer_list<const char*> names)
    {
        fs::create_directories(TestFolder() + "Sound Clips/" + folder);
        for (const char* name : names) {
            // The clip is made in the song at track 90, bar 0, just to be saved. It is then taken
            // off the grid and released from the palette, so the tests start without it.
            SoundClip* clip = PlaceClip(name, 90, 0);
            ASSERT_NE(clip, nullptr);
            ASSERT_EQ(clip->Save((TestFolder() + "Sound Clips/" + folder + "/" + name + ".SCL").c_str()), S_OK);
            // The placements go first, so that the grid does not still refer to the clip when the
            // palette releases it.
            GetSongData().RemoveAllPlacements(clip);
            Scope().clipPalette->Release(clip);
        }
    }

    // Chooses a folder by its row and returns when its clips are shown. The order matters: the
    // folder list must be filled before a row can be selected, the scan must have ended, and the
    // frames after it turn what it found into rows.
    void ShowFolder(int32_t index)
    {
        archive_->ListFolders();
        archive_->GetFolderList()->SetSelection(index, 0);
        archive_->WaitUntilIdle();
        ScreenFrames(2);
    }

    // The texts of the rows from top to bottom, so comparisons check the order as well as the
    // names.
    std::vector<std::string> ClipRows() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < archive_->GetClipList()->GetEntryCount(); ++i)
            names.push_back(archive_->GetRow(i)->GetText());
        return names;
    }

    cSoundClipArchive* archive_ = nullptr;
};

TEST_F(ClipArchiveTest, TheScanListsTheClipFilesOfTheChosenFolder)
{
    // Written as Snare, Kick but expected as Kick, Snare: the rows are sorted by name.
    WriteClips("Drums", {"Snare", "Kick"});
    WriteClips("Keys", {"Chord"});
    // A file of another kind in the same folder must not become a row.
    WriteWholeFile(TestFolder() + "Sound Clips/Drums/notes.txt", "not a clip");
    ShowFolder(0);
    EXPECT_EQ(archive_->GetFolderList()->GetEntryCount(), 2);
    EXPECT_EQ(ClipRows(), (std::vector<std::string>{"Kick", "Snare"}));

    // Another folder chosen while a row of the first is selected: only the new folder's clips are listed.
    archive_->GetClipList()->SetSelection(1, 1);
    ShowFolder(1);
    EXPECT_EQ(ClipRows(), (std::vector<std::string>{"Chord"}));
    ShowFolder(1);
    EXPECT_EQ(ClipRows(), (std::vector<std::string>{"Chord"})) << "a rescan lists each clip once";
}

TEST_F(ClipArchiveTest, AClipDraggedOntoTheGridIsPlacedThere)
{
    WriteClips("Drums", {"Kick"});
    ShowFolder(0);
    ASSERT_EQ(ClipRows(), (std::vector<std::string>{"Kick"}));
    cSoundClipArchiveEntry* row = archive_->GetRow(0);
    // The mouse rests on the row for a frame before the button goes down, and another frame passes
    // before the carrier is checked for the clip.
    MoveTo(static_cast<int>(row->x + 10), static_cast<int>(row->y + 5));
    ScreenFrames(1);
    PressLeft();
    ScreenFrames(1);
    ASSERT_EQ(archive_->GetCarrier().clip != nullptr, true);
    cTrackArranger* arranger = grid_->GetArranger();
    const float cellX = arranger->x + 200.0f;
    const float cellY = grid_->GetGridTop() + 40.0f;
    // The way is split into eight moves with a frame after each, so the panel and the grid follow
    // the drag instead of seeing one jump. Step 4 is halfway and step 8 is exactly on the target.
    for (int step = 1; step <= 8; ++step) {
        MoveTo(static_cast<int>(row->x + (cellX - row->x) * step / 8), static_cast<int>(row->y + (cellY - row->y) * step / 8));
        ScreenFrames(1);
    }
    ReleaseLeft();
    ScreenFrames(3);
    // The whole song is searched, so a second copy dropped elsewhere would be noticed too.
    int placed = 0;
    for (int track = 0; track < kSongTracks; ++track)
        for (int bar = 0; bar < kSongBars; ++bar)
            if (const SoundClip* clip = GetSongData().GetClipAt(track, bar); clip && clip->GetName() == "Kick")
                ++placed;
    EXPECT_EQ(placed, 1);
    EXPECT_NE(Scope().clipPalette->FindByName("Kick"), nullptr) << "the dropped clip joins the palette";
}

TEST_F(ClipArchiveTest, ThePaletteViewDeletesAClipAndOptimiseDropsTheUnused)
{
    SoundClip* used = PlaceClip("Used", 0, 0);
    PlaceClip("Spare", 1, 0);
    SoundClip* unused = PlaceClip("Unused", 2, 0);
    // The clip stays in the palette without a place on the grid, which is what makes it unused for
    // the optimise below.
    GetSongData().RemoveAllPlacements(unused);
    archive_->SetView(ARCHIVE_VIEW_PALETTE);
    ScreenFrames(1);
    // The palette view keeps the order in which the clips were added, unlike the sorted rows of a
    // folder.
    ASSERT_EQ(ClipRows(), (std::vector<std::string>{"Used", "Spare", "Unused"}));

    archive_->GetClipList()->SetSelection(1, 1);
    // Row 1 is "Spare". The confirmed step is called directly, so no question has to be answered.
    archive_->OnDeleteConfirmed(nullptr, nullptr);
    EXPECT_EQ(ClipRows(), (std::vector<std::string>{"Used", "Unused"}));
    EXPECT_EQ(GetSongData().GetClipAt(1, 0), nullptr) << "a deleted clip leaves the grid";

    archive_->StartOptimise(nullptr, nullptr);
    // The optimise runs in the background; its result is looked at after it has ended and the rows
    // have been drawn again.
    archive_->WaitUntilIdle();
    ScreenFrames(3);
    EXPECT_EQ(ClipRows(), (std::vector<std::string>{"Used"}));
    // The same clip object is still placed: optimising does not replace the clips it keeps.
    EXPECT_EQ(GetSongData().GetClipAt(0, 0), used);
    EXPECT_EQ(Scope().clipPalette->GetCount(), 1u);
}

TEST_F(ClipArchiveTest, ThePanelMatchesItsPicture)
{
    WriteClips("Drums", {"Snare", "Kick", "Hat"});
    WriteClips("Keys", {"Chord"});
    ShowFolder(0);
    // Parks the mouse in the bottom left corner, so that it is in the same place whenever the
    // picture is taken.
    MoveTo(2, 760);
    ScreenFrames(2);
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = Pixels(&width, &height);
    // The picture shows these folders and clips, so changing their names or number above calls for
    // a new reference.
    ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/media/reference/clip_archive_1024x768.png",
                           width, height, pixels);
}

TEST_F(ClipArchiveTest, RenamingAPaletteClipAsksAgainForATakenName)
{
    PlaceClip("Bass", 0, 0);
    PlaceClip("Lead", 1, 0);
    archive_->SetView(ARCHIVE_VIEW_PALETTE);
    ScreenFrames(1);
    archive_->GetClipList()->SetSelection(0, 1);
    // Asks for a new name and answers yes. It does not expect the dialog to close, because a
    // refused name opens it again. A failed ASSERT leaves just this lambda, not the test.
    auto rename = [this](const char* name) {
        archive_->AskRename();
        ScreenFrames(2);
        ASSERT_TRUE(DialogOpen());
        ASSERT_NE(root_->GetDialog()->GetEntry(), nullptr);
        root_->GetDialog()->GetEntry()->SetText(name);
        AnswerDialog(true);
    };
    // The palette holds "Lead"; the lower-case name counts as the same one.
    rename("lead");
    EXPECT_TRUE(DialogOpen()) << "a name the palette holds already is asked for again";
    EXPECT_EQ(archive_->GetRow(0)->clip->GetName(), "Bass");
    // Answering no ends the repeated question and keeps "Bass", so the next rename starts with no
    // dialog open.
    AnswerDialog(false);
    rename("Bassline");
    // The new name must reach the clip, the text of its row and the clip placed on the grid.
    EXPECT_EQ(archive_->GetRow(0)->clip->GetName(), "Bassline");
    EXPECT_STREQ(archive_->GetRow(0)->GetText(), "Bassline");
    EXPECT_EQ(GetSongData().GetClipAt(0, 0)->GetName(), "Bassline");
}

TEST_F(ClipArchiveTest, AClickAuditionsTheClipAloneUntilTheMouseMovesOn)
{
    // The shipped clip is played for real, so its samples must be found under the test's own
    // program folder.
    fs::create_directory_symlink(std::string(PULSEMILL_STAGE_DIR) + "/Samples", TestFolder() + "Samples");
    fs::create_directories(TestFolder() + "Sound Clips/Drums");
    ASSERT_TRUE(fs::exists(std::string(PULSEMILL_STAGE_DIR) + "/Sound Clips/Demo/Kick.SCL"));
    fs::copy_file(std::string(PULSEMILL_STAGE_DIR) + "/Sound Clips/Demo/Kick.SCL",
                  TestFolder() + "Sound Clips/Drums/Kick.SCL");
    ShowFolder(0);
    ASSERT_EQ(ClipRows(), (std::vector<std::string>{"Kick"}));
    cSoundClipArchiveEntry* row = archive_->GetRow(0);
    ClickAt(static_cast<int>(row->x + 10), static_cast<int>(row->y + 4));
    SoundClipQue* voices = GetSoundClipQue();
    ASSERT_NE(voices, nullptr);
    EXPECT_EQ(voices->CountActiveVoices(), 1) << "the clip sounds, alone";
    ASSERT_NE(archive_->GetCurrentClip(), nullptr);
    EXPECT_EQ(archive_->GetCurrentClip()->GetLength(), 1) << "the whole clip was read for its audition";
    // The mouse leaves the spot that was clicked, and two frames let the panel notice and stop the
    // voice.
    MoveTo(static_cast<int>(row->x + 60), static_cast<int>(row->y + 40));
    ScreenFrames(2);
    EXPECT_EQ(voices->CountActiveVoices(), 0) << "moving on stops the audition";
}

TEST_F(ClipArchiveTest, AClipTakesItsFoldersColourFromTheClipProperties)
{
    // The folder has to be called "Demo", since the clip properties give colours by folder name.
    fs::create_directories(TestFolder() + "Sound Clips/Demo");
    fs::copy_file(std::string(PULSEMILL_STAGE_DIR) + "/Sound Clips/Demo/Kick.SCL", TestFolder() + "Sound Clips/Demo/Kick.SCL");
    std::vector<ClipFolderColour> colours;
    ReadClipProps(colours);
    ASSERT_EQ(colours.size(), 1u) << "the shipped clip properties name the demo folder";
    EXPECT_EQ(GetFolderColour(colours, "Demo"), 0xFF40A0E0u);
    // A folder the properties do not name gets opaque black.
    EXPECT_EQ(GetFolderColour(colours, "demo"), 0xFF000000u) << "names match exactly";
    ShowFolder(0);
    cSoundClipArchiveEntry* row = archive_->GetRow(0);
    ASSERT_NE(row, nullptr);
    // Loading the clip from its row is what gives it the colour of the folder it lies in.
    SoundClip* dragged = archive_->LoadPreviewClip(row, true);
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->colour, 0xFF40A0E0u);
}
