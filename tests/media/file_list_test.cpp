// The folder browser on a tree the test makes: what is listed and how it is sorted, entering and leaving folders
// with a double click, Back, Forward and Up, the drive list from a mount table of the test's own, and the CD
// screen's browser that keeps only folders and CD-ready WAV files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/case_name.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/sound_fx_manager.h"
#include "file_screen_fixture.h"
#include "media/file_entries.h"
#include "media/file_palette_entries.h"
#include "ui/interface_button.h"
#include "ui/radio_button.h"

namespace {

using Names = std::vector<std::string>;
// The same 180 letters as in the file name that MakeTree writes. With ".wav" the name is 184 bytes
// long, and the two lengths have to be changed together.
const std::string kLong(180, 'L');

class FileList : public FileScreenTest
{
};

// The order ignores case: "loop" stands before "Nested", although a byte comparison would put the
// capital N first. Left out are the dot folder, notes.txt, README without an extension,
// picture.bmp while no picture is wanted, and "selfloop", a link that points to itself and so
// resolves to nothing.
TEST_F(FileList, ListsFoldersFirstThenTheKnownFilesByName)
{
    const std::string tree = MakeTree();
    MakeList(tree);
    EXPECT_EQ(RowNames(), (Names{"Folder With Spaces", "loop", "Nested", "damaged.wav", "kick drum.wav",
                                 kLong + ".wav", "Snare.WAV", "Tune.pm7", "Ünïcode Läüte.wav"}));
    EXPECT_EQ(Row("Nested")->GetFileKind(), FILE_KIND_FOLDER);
    EXPECT_EQ(Row("Tune.pm7")->GetFileKind(), FILE_KIND_SONG);
    // The cast checks that a WAV file gets the row type that carries a format and a duration.
    auto* kick = dynamic_cast<cWavListEntry*>(Row("kick drum.wav"));
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(kick->format.nChannels, 2);
    // The file holds 4410 frames, a tenth of a second at 44,100 Hz, so a very short sound is given
    // as one second and not as zero.
    EXPECT_EQ(kick->durationSeconds, 1);
    EXPECT_TRUE(kick->IsCDAudioFormat());
    // The damaged header is listed with a zeroed format and no duration.
    auto* damaged = dynamic_cast<cWavListEntry*>(Row("damaged.wav"));
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(damaged->format.wFormatTag, 0);
    EXPECT_LT(damaged->durationSeconds, 0);
    // A freshly filled list has no chosen row, which is stored as -1.
    EXPECT_EQ(list_->selection, -1);
}

TEST_F(FileList, PicturesAreListedOnlyWhileAPictureIsWanted)
{
    const std::string tree = MakeTree();
    bool wanted = false;
    MakeList(tree);
    // The callback captures the local flag by reference, so changing the flag is enough to change
    // what the next Refresh lists.
    list_->picturesWanted = [&] { return wanted; };
    list_->Refresh();
    // RowIndex gives -1 for a name that is not listed.
    EXPECT_LT(RowIndex("picture.bmp"), 0);
    wanted = true;
    list_->Refresh();
    EXPECT_GE(RowIndex("picture.bmp"), 0);
}

// The files of the tree are made within moments of each other, so their real times could not give
// a dependable order. The test writes clearly different times into the rows and relies on the
// click sorting those rows as they stand. "Nested" gets the oldest time of all and must still come
// before the files.
TEST_F(FileList, TheTimeSortPutsTheNewestFirstAndFoldersStillFirst)
{
    const std::string tree = MakeTree();
    MakeList(tree);
    Row("Tune.pm7")->creationTime = 3000;
    Row("damaged.wav")->creationTime = 1000;
    Row("kick drum.wav")->creationTime = 2000;
    Row("Snare.WAV")->creationTime = 500;
    Row(kLong + ".wav")->creationTime = 100;
    Row("Ünïcode Läüte.wav")->creationTime = 50;
    Row("Nested")->creationTime = 1;
    ClickObject(list_->GetSortGroup()->GetButton(1));
    ASSERT_TRUE(list_->IsTimeSorted());
    // The first three rows are the folders, so the comparison starts at the fourth. The expected
    // files run from 3000 down to 50.
    const Names names = RowNames();
    EXPECT_EQ(Names(names.begin() + 3, names.end()),
              (Names{"Tune.pm7", "kick drum.wav", "damaged.wav", "Snare.WAV", kLong + ".wav", "Ünïcode Läüte.wav"}));
    EXPECT_EQ(list_->GetEntryCount(), 9);
    EXPECT_EQ(Row(names[0])->GetFileKind(), FILE_KIND_FOLDER);
    ClickObject(list_->GetSortGroup()->GetButton(0));
    EXPECT_FALSE(list_->IsTimeSorted());
    // Back in name order, the row after the three folders is the first file by name.
    EXPECT_EQ(RowNames()[3], "damaged.wav");
}

// The steps go from the tree to Nested, Back to the tree, Forward to Nested and Up to the tree. Up
// counts as a new step and leaves nothing ahead, which the last part of the test needs.
TEST_F(FileList, FoldersAreEnteredByDoubleClickAndLeftWithBackForwardAndUp)
{
    const std::string tree = MakeTree();
    SoundFXManager& sounds = InstallInterfaceSounds();
    MakeList(tree);
    DoubleClickRow("Nested");
    // The double click asks for the folder; one more frame lets the list show the new rows before
    // they are read.
    ScreenFrame();
    EXPECT_EQ(list_->GetCurrentPath(), tree + "/Nested");
    EXPECT_EQ(RowNames(), (Names{"Deeper", "inner.wav"}));
    ClickObject(list_->GetBackButton());
    EXPECT_EQ(list_->GetCurrentPath(), tree);
    ClickObject(list_->GetForwardButton());
    EXPECT_EQ(list_->GetCurrentPath(), tree + "/Nested");
    ClickObject(list_->GetUpButton());
    EXPECT_EQ(list_->GetCurrentPath(), tree);
    EXPECT_GE(RowIndex("Nested"), 0);
    // Nothing ahead: the refusal sound.
    sounds.pending = SFX_NONE;
    // The handler is called directly and not through a click, so the sound found afterwards is the
    // one the handler itself asked for.
    list_->OnForwardButton(nullptr, nullptr);
    EXPECT_EQ(sounds.pending, SFX_NO);
    EXPECT_EQ(list_->GetCurrentPath(), tree);
}

// "loop" is a link to the folder that holds it, so entering it shows the same rows under a path
// five characters longer. The test goes on until the browser no longer lists the link. The bound
// of 40 ends the test even if that never happens.
TEST_F(FileList, TheLinkLoopIsEnteredAsAFolderUntilThePathIsTooLong)
{
    const std::string tree = MakeTree();
    MakeList(tree);
    int entered = 0;
    while (RowIndex("loop") >= 0 && entered < 40) {
        // The row is looked up anew in each round, because entering the folder replaces the
        // listing and with it the row entries.
        cFileInfoListEntry* loop = Row("loop");
        loop->Activate();
        ScreenFrame();
        ++entered;
    }
    EXPECT_GT(entered, 5);
    // Wherever the descent stopped, the browser must still show the contents of the tree and not
    // an empty list.
    EXPECT_GE(RowIndex("kick drum.wav"), 0);
}

TEST_F(FileList, CloseTellsTheScreen)
{
    MakeList(MakeTree());
    ClickObject(list_->GetCloseButton());
    EXPECT_EQ(screen_.closeRequests, 1);
}

// The mount table is a file of the test's own, so the result does not depend on the volumes of the
// machine. /proc and /run/user/1000 must be dropped, and "/" must appear once although it is also
// in the table. The table writes a space as the octal escape \040, so "USB\040Stick" has to come
// out as "USB Stick".
TEST_F(FileList, TheDriveListHoldsRootHomeAndTheMountedVolumes)
{
    const std::string home = TestFolder() + "home";
    std::filesystem::create_directories(home + "/Songs");
    const char* savedHome = std::getenv("HOME");
    const std::string oldHome = savedHome ? savedHome : "";
    setenv("HOME", home.c_str(), 1);
    WriteWholeFile(TestFolder() + "mounts", "/dev/sda1 / ext4 rw 0 0\n"
                                            "proc /proc proc rw 0 0\n"
                                            "/dev/sdb1 /media/user/USB\\040Stick vfat rw 0 0\n"
                                            "tmpfs /run/user/1000 tmpfs rw 0 0\n"
                                            "/dev/sdc1 /mnt/data ext4 rw 0 0\n"
                                            "/dev/sdd1 /run/media/user/Backup ext4 rw 0 0\n");
    MakeList(TestFolder());
    // The table is replaced before the browser goes up to the drive list, so that the list is
    // built from it.
    list_->mountTable = TestFolder() + "mounts";
    ClickObject(list_->GetUpButton());
    // The number of steps up depends on how deep the test folder lies, hence a loop and not a
    // fixed count.
    while (!list_->GetHistory().IsDriveList())
        ClickObject(list_->GetUpButton());
    // Whole paths are collected here, because RowNames keeps just the part after the last slash
    // and would turn "/" into an empty name.
    std::vector<std::string> places;
    for (int i = 0; i < list_->GetEntryCount(); ++i) {
        const auto* drive = dynamic_cast<const cDriveListEntry*>(list_->EntryAt(i));
        ASSERT_NE(drive, nullptr);
        // Rows of CD drives are left out of the comparison, so the expected list holds for any
        // number of them.
        if (!drive->cdDrive)
            places.push_back(drive->GetPath());
    }
    EXPECT_EQ(places, (Names{"/", home, "/media/user/USB Stick", "/mnt/data", "/run/media/user/Backup"}));
    // The home folder is browsed from the drive list.
    DoubleClickRow(home);
    ScreenFrame();
    EXPECT_EQ(list_->GetCurrentPath(), home);
    EXPECT_EQ(RowNames(), (Names{"Songs"}));
    // A volume that is not there now is not entered.
    ClickObject(list_->GetUpButton());
    while (!list_->GetHistory().IsDriveList())
        ClickObject(list_->GetUpButton());
    Row("/mnt/data")->Activate();
    ScreenFrame();
    EXPECT_TRUE(list_->GetHistory().IsDriveList());
    setenv("HOME", oldHome.c_str(), 1);
}

// The second argument of MakeList chooses the burner's version of the browser. The song goes as
// well, since it is not a WAV file.
TEST_F(FileList, TheCDScreensBrowserKeepsFoldersAndCDReadyWavFiles)
{
    const std::string tree = MakeTree();
    MakeList(tree, true);
    // The mono snare and the damaged file go; the stereo 16-bit files at 44,100 Hz stay.
    EXPECT_EQ(RowNames(), (Names{"Folder With Spaces", "loop", "Nested", "kick drum.wav", kLong + ".wav",
                                 "Ünïcode Läüte.wav"}));
    EXPECT_NE(dynamic_cast<cWavListBurnEntry*>(Row("kick drum.wav")), nullptr);
}

// One folder and whether the browser hides it; the name becomes part of the test's name.
struct HiddenCase
{
    const char* name;
    const char* folder; // inside the program folder
    bool hidden;
};

class FileListHides : public FileScreenTest, public ::testing::WithParamInterface<HiddenCase>
{
};

// The folder is joined to the program folder without a separator, so the program folder's path
// must end in a slash.
TEST_P(FileListHides, TheProgramsOwnDataFolders)
{
    const std::string program = GetGlobalScope().programFolder;
    EXPECT_EQ(cFileInfoListMulti::HideSystemFolder(program + GetParam().folder), GetParam().hidden);
}

// The cases fix two rules. The program's own folders are hidden whatever the case of their
// letters, as SCRIPTS shows. SampleLoops itself is shown, but what lies in it is hidden, except
// User Samples and what is below that.
INSTANTIATE_TEST_SUITE_P(Folders, FileListHides,
                         ::testing::Values(HiddenCase{"Plugins", "plugins", true}, HiddenCase{"ScriptsAnyCase", "SCRIPTS", true},
                                           HiddenCase{"Bin", "bin", true}, HiddenCase{"SampleLoops", "SampleLoops", false},
                                           HiddenCase{"UserSamples", "SampleLoops/User Samples", false},
                                           HiddenCase{"BelowUserSamples", "SampleLoops/User Samples/Mine", false},
                                           HiddenCase{"OtherSampleLoops", "SampleLoops/Drums", true},
                                           HiddenCase{"Songs", "Songs", false}),
                         CaseName());

// The name alone does not hide a folder: "plugins" is hidden in the program folder and shown here.
TEST_F(FileList, FoldersOfThoseNamesOutsideTheProgramFolderAreShown)
{
    EXPECT_FALSE(cFileInfoListMulti::HideSystemFolder(TestFolder() + "plugins"));
}

} // namespace
