// A user's session on the test screen, all by recorded mouse input: from the drive list into the home folder and
// a mounted volume, a WAV opened into the sample palette, a song opened that replaces the current one, and a
// backup copy made in "AutoArchive" before the song is saved over its file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/test_environment.h"
#include "core/global_scope.h"
#include "file_screen_fixture.h"
#include "media/file_entries.h"
#include "media/file_manager_archive.h"
#include "song/palette.h"
#include "song/sample_palette.h"
#include "song/song_data.h"
#include "ui/interface_button.h"

namespace fs = std::filesystem;

namespace {

class FileTestScreenSession : public FileScreenTest
{
protected:
    void TearDown() override
    {
        setenv("HOME", savedHome_.c_str(), 1);
        FileScreenTest::TearDown();
    }
    void GoToDriveList()
    {
        for (int i = 0; i < 64 && !list_->GetHistory().IsDriveList(); ++i)
            ClickObject(list_->GetUpButton());
        ASSERT_TRUE(list_->GetHistory().IsDriveList());
    }
    std::string savedHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
};

TEST_F(FileTestScreenSession, BrowsesOpensAndKeepsABackupBeforeAnOverwrite)
{
    const std::string home = TestFolder() + "home";
    const std::string volume = TestFolder() + "media/USB Stick";
    WriteWav(home + "/Samples/Loop.wav", 2205);
    WriteWav(volume + "/Pad.wav", 4410);
    // The song on the volume has a swing of its own, so its load shows.
    GetSongData().SetSwing(0.5f);
    WriteSongFile(volume + "/Set.pm7");
    GetSongData().Init();
    GetSongData().SetSwing(0.0f);
    GetSongData().SetModified(false);
    setenv("HOME", home.c_str(), 1);
    WriteWholeFile(TestFolder() + "mounts", "/dev/sdb1 " + TestFolder() + "media/USB\\040Stick vfat rw 0 0\n");

    MakeList(home);
    list_->mountTable = TestFolder() + "mounts";
    list_->volumeFolders = {TestFolder() + "media/"};

    // Home: into Samples, the loop opened by a double click.
    GoToDriveList();
    DoubleClickRow(home);
    ScreenFrame();
    ASSERT_EQ(list_->GetCurrentPath(), home);
    DoubleClickRow("Samples");
    ScreenFrame();
    DoubleClickRow("Loop.wav");
    ASSERT_EQ(Scope().samplePalette->GetCount(), 1u);
    EXPECT_EQ(Scope().samplePalette->GetEntries().front()->GetName(), "Loop");

    // The volume: the pad and the song.
    GoToDriveList();
    DoubleClickRow(volume);
    ScreenFrame();
    ASSERT_EQ(list_->GetCurrentPath(), volume);
    DoubleClickRow("Pad.wav");
    EXPECT_EQ(Scope().samplePalette->GetCount(), 2u);
    DoubleClickRow("Set.pm7");
    auto* set = dynamic_cast<cSongListEntry*>(Row("Set.pm7"));
    ASSERT_NE(set, nullptr);
    for (int i = 0; i < 500 && set->IsLoading(); ++i)
        ScreenFrame();
    EXPECT_FALSE(set->IsLoading());
    EXPECT_FLOAT_EQ(GetSongData().GetSwing(), 0.5f);

    // Saved twice into the folder shown (under the song's name, "Untitled Song" without a top bar): the second
    // save keeps the first file in the archive before it overwrites it.
    FileManagerArchive archive(list_->GetCurrentPath(), ReadAutoArchiveSetting());
    ASSERT_EQ(archive.SaveSong(GetSongData(), nullptr), S_OK);
    const std::string saved = volume + "/" + FileManagerArchive::SongFileName();
    const std::string first = ReadWholeFile(saved);
    ASSERT_FALSE(first.empty());
    EXPECT_FALSE(fs::exists(TestFolder() + "AutoArchive") && !fs::is_empty(TestFolder() + "AutoArchive"));
    GetSongData().SetSwing(0.25f);
    ASSERT_EQ(archive.SaveSong(GetSongData(), nullptr), S_OK);
    EXPECT_FALSE(GetSongData().IsModified());
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(TestFolder() + "AutoArchive"))
        copies.push_back(entry.path().filename().string());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(StripArchiveDatePrefix(copies[0]), FileManagerArchive::SongFileName());
    EXPECT_EQ(ReadWholeFile(TestFolder() + "AutoArchive/" + copies[0]), first);
    EXPECT_NE(ReadWholeFile(saved), first);
}

} // namespace
