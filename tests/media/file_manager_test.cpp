// The file manager screen: its picture, Save with its questions and failures, and the song name as a file name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "common/reference_picture.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "file_manager_fixture.h"
#include "media/file_info_list.h"
#include "media/file_manager_archive.h"
#include "media/profile_info_box.h"
#include "media/song_component_list.h"
#include "arranger/track_grid.h"
#include "song/palette.h"
#include "song/sample_palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"
#include "ui/interface_button.h"
#include "ui/radio_button.h"

namespace fs = std::filesystem;

namespace {

// Where the browser shows its folder's path at 1024x768.
constexpr PictureRegion kPathField{340, 112, 440, 24};

// A directory iterator promises no order, so the names are sorted before a test compares them with
// a fixed list.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The text file in the folder must leave no trace in the picture, since the browser does not list
// it. The stored picture has to have its path field blanked in the same way, or the two would
// differ there.
TEST_F(FileManagerTest, TheScreenMatchesItsPicture)
{
    const std::string folder = TestFolder() + "songs";
    fs::create_directories(folder);
    WriteWholeFile(folder + "/readme.txt", "not listed");
    OpenScreen(folder);
    // The mouse rests near the lower left corner, and the frames that follow draw the screen with
    // it there.
    MoveTo(2, 760);
    ScreenFrames(2);
    int width = 0;
    int height = 0;
    // The picture comes as one run of rows, so the pixel at a row and column lies at row * width +
    // column.
    std::vector<uint32_t> pixels = Pixels(&width, &height);
    // The test's folder has a new name every run: its path field is left out.
    for (int row = kPathField.y; row < kPathField.y + kPathField.height; ++row)
        for (int column = kPathField.x; column < kPathField.x + kPathField.width; ++column)
            pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] = 0;
    ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/media/reference/file_manager_1024x768.png",
                           width, height, pixels);
}

// Changes nothing but the window size. The base SetUp reads the width and turns on the high
// resolution for 1280.
class FileManagerAt1280 : public FileManagerTest
{
protected:
    FileManagerAt1280()
    {
        windowWidth_ = 1280;
        windowHeight_ = 960;
    }
};

TEST_F(FileManagerAt1280, TheLargerScreenMatchesItsPicture)
{
    const std::string folder = TestFolder() + "songs";
    fs::create_directories(folder);
    OpenScreen(folder);
    MoveTo(2, 950);
    ScreenFrames(2);
    int width = 0;
    int height = 0;
    // Both edges of the field are scaled, not its start and size apart: columns 340 to 780 become
    // 425 to 975, rows 112 to 136 become 140 to 170.
    std::vector<uint32_t> pixels = Pixels(&width, &height);
    // The path field, a quarter larger.
    for (int row = kPathField.y * 5 / 4; row < (kPathField.y + kPathField.height) * 5 / 4; ++row)
        for (int column = kPathField.x * 5 / 4; column < (kPathField.x + kPathField.width) * 5 / 4; ++column)
            pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] = 0;
    ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/media/reference/file_manager_1280x960.png",
                           width, height, pixels);
}

// The file name is the song name with ".PM7" added.
TEST_F(FileManagerTest, SaveWritesTheSongUnderItsNameAndMarksItSaved)
{
    const std::string folder = TestFolder() + "songs";
    fs::create_directories(folder);
    PlaceClip("Bass", 0, 0);
    SetSongName("First Song");
    // The flag is set by hand, so finding it cleared at the end can only be the work of the save.
    GetSongData().SetModified(true);
    OpenScreen(folder);
    Command(FM_SAVE);
    EXPECT_EQ(DialogText(), GetText(TEXT_SAVE_DONE));
    AnswerDialog(true);
    EXPECT_TRUE(fs::exists(folder + "/First Song.PM7"));
    EXPECT_FALSE(GetSongData().IsModified());
}

// Three saves follow each other: one into an empty folder, which asks nothing, one that is refused
// at the question, and one that is confirmed. After each of the last two the file is compared with
// the bytes of the first.
TEST_F(FileManagerTest, SaveOverAnExistingSongAsksOnceAndKeepsABackupCopy)
{
    const std::string folder = TestFolder() + "songs";
    fs::create_directories(folder);
    PlaceClip("Bass", 0, 0);
    SetSongName("Again");
    OpenScreen(folder);
    Command(FM_SAVE);
    AnswerDialog(true);
    const std::string first = ReadWholeFile(folder + "/Again.PM7");
    ASSERT_FALSE(first.empty());
    // A second clip makes the new song differ from the saved one; without it the later check for
    // changed bytes would prove nothing.
    PlaceClip("Lead", 1, 2);
    GetSongData().SetModified(true);

    Command(FM_SAVE);
    EXPECT_EQ(DialogText(), GetText(TEXT_SAVE_OVERWRITE));
    // Refusing must leave both sides as they were: the old file on the disk and the mark for
    // unsaved changes.
    AnswerDialog(false);
    EXPECT_EQ(ReadWholeFile(folder + "/Again.PM7"), first) << "cancelled: the old song stays";
    EXPECT_TRUE(GetSongData().IsModified());

    Command(FM_SAVE);
    AnswerDialog(true);
    // The confirmed question closes and the report takes its place, so a second answer is needed.
    EXPECT_EQ(DialogText(), GetText(TEXT_SAVE_DONE));
    AnswerDialog(true);
    EXPECT_NE(ReadWholeFile(folder + "/Again.PM7"), first);
    EXPECT_FALSE(GetSongData().IsModified());
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(TestFolder() + "AutoArchive"))
        copies.push_back(entry.path().filename().string());
    // One copy after three saves: neither the first save nor the refused one puts anything into
    // the archive.
    ASSERT_EQ(copies.size(), 1u);
    // The copy holds the song as it was before the overwrite, not the new one. Its name carries a
    // date in front, which is stripped before the comparison.
    EXPECT_EQ(ReadWholeFile(TestFolder() + "AutoArchive/" + copies[0]), first);
    EXPECT_EQ(StripArchiveDatePrefix(copies[0]), "Again.PM7");
}

TEST_F(FileManagerTest, AFailedSaveIsReportedAndLeavesTheSongUnsaved)
{
    const std::string folder = TestFolder() + "songs";
    // A folder in the song's place: no save can replace it, not even one run by the superuser.
    fs::create_directories(folder + "/Blocked.PM7");
    // A folder with something in it cannot be replaced by a rename, while an empty one could be.
    WriteWholeFile(folder + "/Blocked.PM7/inside", "x");
    PlaceClip("Bass", 0, 0);
    SetSongName("Blocked");
    GetSongData().SetModified(true);
    // With the archive off no backup copy of the blocked place is tried, so the failure that is
    // reported belongs to the save itself.
    files_->SetAutoArchive(false);
    OpenScreen(folder);
    Command(FM_SAVE);
    AnswerDialog(true); // the overwrite question
    // Searching backwards from position 0 can match just at the start, so this checks that the
    // message begins with the failure text. The name of the song must come somewhere in it.
    EXPECT_EQ(DialogText().rfind(GetText(TEXT_SAVE_FAILED), 0), 0u) << DialogText();
    EXPECT_NE(DialogText().find("Blocked"), std::string::npos);
    AnswerDialog(true);
    EXPECT_TRUE(GetSongData().IsModified());
    EXPECT_TRUE(fs::is_directory(folder + "/Blocked.PM7"));
}

// Two separate refusals: on the drive list there is no folder to write into, and in a real folder
// a song without clips gives nothing to write.
TEST_F(FileManagerTest, SaveOnTheDriveListOrOfAnEmptySongSavesNothing)
{
    OpenScreen("");
    // This is a reference to the browser's own history, so the steps up and the later Enter act on
    // the browser itself.
    FilePathHistory& history = files_->GetFileList()->GetHistory();
    while (!history.IsDriveList())
        history.Up();
    Command(FM_SAVE);
    EXPECT_EQ(DialogText(), GetText(TEXT_SAVE_ON_DRIVES));
    AnswerDialog(true);

    const std::string folder = TestFolder() + "songs";
    fs::create_directories(folder);
    ASSERT_TRUE(history.Enter(folder));
    files_->GetFileList()->RequestRefresh();
    ScreenFrames(2);
    Command(FM_SAVE);
    EXPECT_EQ(DialogText(), GetText(TEXT_SAVE_NOTHING));
    AnswerDialog(true);
    EXPECT_TRUE(fs::is_empty(folder));
}

// "Bass" and "BASS" differ just in case and count as the same file name. The refusal covers the
// whole save, so "Lead" is not written either.
TEST_F(FileManagerTest, TickedClipsAreSavedAndTwinNamesAreRefused)
{
    const std::string folder = TestFolder() + "clips";
    fs::create_directories(folder);
    PlaceClip("Bass", 0, 0);
    PlaceClip("Lead", 1, 0);
    PlaceClip("BASS", 2, 0);
    OpenScreen(folder);
    cSongComponentListSingle* list = files_->GetComponentList();
    list->SelectTab(nullptr, COMPONENT_TAB_CLIP);
    // One frame lets the list fill with the rows of the new tab before they are counted.
    ScreenFrames(1);
    ASSERT_EQ(list->GetEntryCount(), 3);
    list->OnRowToggled(nullptr, 1); // a right click ticks them all
    Command(FM_SAVE);
    EXPECT_EQ(DialogText(), GetText(TEXT_SAVE_DUPLICATE_NAMES));
    AnswerDialog(true);
    EXPECT_TRUE(fs::is_empty(folder));

    // The ticks outlive the refused save. Taking off the third one, in the order in which the
    // clips were placed, leaves two names that do not clash.
    list->OnRowToggled(list->GetRow(2), 0); // "BASS" unticked
    Command(FM_SAVE);
    EXPECT_EQ(DialogText(), GetText(TEXT_SAVE_DONE));
    AnswerDialog(true);
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"Bass.scl", "Lead.scl"}));
    for (int32_t row = 0; row < list->GetEntryCount(); ++row)
        EXPECT_EQ(list->GetRow(row)->tick, 0) << "a saved row is unticked";
}

// A song name as typed and the file name expected from it; the first field becomes the test's
// name, so it is limited to letters and digits.
struct PlainNameCase
{
    const char* name;
    const char* given;
    const char* expected;
};

// The conversion works on text alone, so these tests need no window and none of the file manager
// fixture.
class PlainFileNames : public ::testing::TestWithParam<PlainNameCase>
{
};

// Separators, refused signs and control characters are replaced one for one by underscores: the
// seven signs after "what" give seven of them. Dots are kept while other text remains, so
// "../up/and away" becomes ".._up_and away", which no longer leaves the folder. A name that is
// empty or made of nothing but dots or spaces gives way to the second argument.
TEST_P(PlainFileNames, ASongNameBecomesOneFileNameInTheFolder)
{
    EXPECT_EQ(MakePlainFileName(GetParam().given, "Untitled song"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlainFileNames,
    ::testing::Values(PlainNameCase{"Plain", "My Song", "My Song"},
                      PlainNameCase{"Slashes", "../up/and away", ".._up_and away"},
                      PlainNameCase{"Backslashes", "a\\b", "a_b"},
                      PlainNameCase{"DotsOnly", "..", "Untitled song"},
                      PlainNameCase{"Empty", "", "Untitled song"},
                      PlainNameCase{"Spaces", "   ", "Untitled song"},
                      PlainNameCase{"Refused", "what?*<>|:\"", "what_______"},
                      PlainNameCase{"Control", "tab\there", "tab_here"},
                      PlainNameCase{"Utf8Kept", "Läute", "Läute"}),
    [](const ::testing::TestParamInfo<PlainNameCase>& info) { return std::string(info.param.name); });

// The song is saved, then changed, then opened again, and the changes must be gone. The clips lie
// in different tracks and bars, so a mix-up of the two would show.
TEST_F(FileManagerTest, ASongSavedUnderANewNameOpensBackAsItWas)
{
    const std::string folder = TestFolder() + "songs";
    fs::create_directories(folder);
    PlaceClip("Bass", 0, 0);
    PlaceClip("Lead", 1, 2);
    files_->GetSongBox()->SetTitle("Round Trip");
    files_->GetArtistBox()->SetInfo("Made in a test");
    SetSongName("Trip");
    GetSongData().SetModified(true);
    OpenScreen(folder);
    Command(FM_SAVE);
    AnswerDialog(true);
    ASSERT_TRUE(fs::exists(folder + "/Trip.PM7"));

    // This clip and the new title exist only after the save. If opening merely added to the
    // current song, they would still be there at the end.
    PlaceClip("Extra", 5, 5);
    files_->GetSongBox()->SetTitle("Changed");
    GetSongData().SetModified(true);
    cFileInfoListMulti* list = files_->GetFileList();
    ScreenFrames(2);
    // The single row also shows that the browser noticed the new file without being asked to
    // refresh by the test.
    ASSERT_EQ(list->GetEntryCount(), 1);
    list->SetSelection(0, 1);
    Command(FM_OPEN);
    EXPECT_EQ(DialogText(), GetText(TEXT_DISCARD_SONG_QUESTION));
    AnswerDialog(true);
    // Opening can take several frames, so the test draws until the first cell is filled. The limit
    // of 200 makes a failed load end in the assertion below and not in an endless loop.
    for (int frame = 0; frame < 200 && GetSongData().GetClipAt(0, 0) == nullptr; ++frame)
        ScreenFrames(1);
    ScreenFrames(4);

    ASSERT_NE(GetSongData().GetClipAt(0, 0), nullptr);
    EXPECT_EQ(GetSongData().GetClipAt(0, 0)->GetName(), "Bass");
    ASSERT_NE(GetSongData().GetClipAt(1, 2), nullptr);
    EXPECT_EQ(GetSongData().GetClipAt(1, 2)->GetName(), "Lead");
    EXPECT_EQ(GetSongData().GetClipAt(5, 5), nullptr);
    // Two and not three: the extra clip has left the palette as well as its cell.
    EXPECT_EQ(Scope().clipPalette->GetCount(), 2u);
    EXPECT_STREQ(files_->GetSongBox()->GetTitle(), "Round Trip");
    EXPECT_STREQ(files_->GetArtistBox()->GetInfo(), "Made in a test");
    EXPECT_FALSE(GetSongData().IsModified());
    cSongComponentListSingle* components = files_->GetComponentList();
    // Opening a song brings the component list to its tune tab, whose one row shows the file name
    // without its extension.
    EXPECT_EQ(components->GetCurrentTab(), COMPONENT_TAB_TUNE);
    ASSERT_EQ(components->GetEntryCount(), 1);
    EXPECT_STREQ(components->GetRow(0)->GetText(), "Trip");
}

TEST_F(FileManagerTest, QuittingWithUnsavedChangesOffersTheFileManagerToSaveFirst)
{
    PlaceClip("Bass", 0, 0);
    GetSongData().SetModified(true);
    // Starting from 1 makes the refusal visible, as the handler has to write the 0 itself.
    uint32_t allow = 1;
    grid_->ConfirmQuitDialog(nullptr, &allow);
    EXPECT_EQ(allow, 0u) << "the window stays";
    ScreenFrames(2);
    ASSERT_TRUE(DialogOpen());
    AnswerDialog(true); // Yes: save first
    EXPECT_EQ(grid_->GetScreenId(), SCREEN_FILE_MANAGER);
    // The cast turns the pointer into the base type that the grid returns, so that both sides of
    // the comparison have the same type.
    EXPECT_EQ(grid_->GetCurrentToolScreen(), static_cast<cRavoUtility*>(files_));
}

// Rows follow the order in which the samples were added, so "Pad.wav" is row 0 although "Hit.wav"
// comes first by name.
TEST_F(FileManagerTest, OnlyTheTickedSamplesAreSavedAsWaveFiles)
{
    const std::string folder = TestFolder() + "samples";
    fs::create_directories(folder);
    for (const char* name : {"Pad.wav", "Hit.wav"}) {
        auto* sample = new cSamplePaletteEntry;
        // 4410 frames with two values each, which is why the buffer is twice as long as the count
        // passed on.
        std::vector<float> values(2 * 4410, 0.25f);
        sample->SetSamples(4410, values.data(), false);
        sample->SetName(name);
        Scope().samplePalette->AddSample(sample);
    }
    OpenScreen(folder);
    cSongComponentListSingle* list = files_->GetComponentList();
    ClickOn(list->GetTabs()->GetButton(COMPONENT_TAB_SAMPLE));
    ASSERT_EQ(list->GetCurrentTab(), COMPONENT_TAB_SAMPLE);
    ASSERT_EQ(list->GetEntryCount(), 2);

    // A left click on a row's tick ticks it; a click elsewhere on the row previews the sample instead.
    cSongComponentEntry* pad = list->GetRow(0);
    // The tick's place is computed from the row's left edge, and the click goes four pixels inside
    // it.
    ClickAt(static_cast<int>(pad->TickX(pad->x) + 4), static_cast<int>(pad->y + 4));
    EXPECT_EQ(pad->tick, 1);
    EXPECT_EQ(list->GetRow(1)->tick, 0);
    ClickAt(static_cast<int>(pad->x + 20), static_cast<int>(pad->y + 4));
    EXPECT_EQ(pad->tick, 1) << "a click on the name leaves the tick";

    Command(FM_SAVE);
    EXPECT_EQ(DialogText(), GetText(TEXT_SAVE_DONE));
    AnswerDialog(true);
    // The sample's name already ends in ".wav", and the extension is not added a second time.
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"Pad.wav"}));
}
