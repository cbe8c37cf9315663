// Export and Delete from the file manager: the mixdown on its worker behind the progress dialog, its questions
// and failures, and files moved to the desktop's trash after a backup copy.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "audio/sound_driver.h"
#include "common/test_environment.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "file_manager_fixture.h"
#include "media/file_entries.h"
#include "media/file_info_list.h"
#include "media/file_manager_archive.h"
#include "song/song_data.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"

namespace fs = std::filesystem;

namespace {

// The desktop's trash takes no files of system mounts such as /dev/shm, where the tests work, and GIO reads the
// data folder once a process: the delete tests share one folder under the system's temporary folder, files and
// trash together, removed when the test program ends.
struct TrashHome
{
    TrashHome()
    {
        std::string pattern = (fs::temp_directory_path() / "pulsemill-trash-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            folder = pattern + "/";
    }
    ~TrashHome()
    {
        std::error_code ignored;
        if (!folder.empty())
            fs::remove_all(folder, ignored);
    }
    std::string folder;
};

const std::string& TrashFolder()
{
    static TrashHome home;
    return home.folder;
}

} // namespace

class ExportDeleteTest : public FileManagerTest
{
protected:
    // Frames until the export has ended and shown how.
    void WaitForExport()
    {
        for (int frame = 0; frame < 2000 && files_->GetExportState() == cFileManager::EXPORT_RUNNING; ++frame)
            ScreenFrames(1);
        ScreenFrames(2);
    }

    void SelectRow(const std::string& name)
    {
        cFileInfoListMulti* list = files_->GetFileList();
        for (int32_t i = 0; i < list->GetEntryCount(); ++i) {
            auto* row = dynamic_cast<cFileInfoListEntry*>(list->EntryAt(i));
            if (row && fs::path(row->GetPath()).filename() == name) {
                list->SetSelection(i, 1);
                return;
            }
        }
        ADD_FAILURE() << name << " is not listed";
    }

    // A folder of the test's own beside the shared trash, and the trash's files.
    std::string DeleteFolder() const
    {
        const std::string folder = TrashFolder() + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder);
        setenv("XDG_DATA_HOME", (TrashFolder() + "data-home").c_str(), 1);
        return folder;
    }
    std::string Trash() const { return TrashFolder() + "data-home/Trash/files/"; }
};

TEST_F(ExportDeleteTest, ExportWritesTheMixdownOfTheSongIntoTheFolderShown)
{
    const std::string folder = TestFolder() + "mix";
    fs::create_directories(folder);
    PlaceClip("Bass", 0, 0);
    SetSongName("Night/Drive");
    OpenScreen(folder);
    Command(FM_EXPORT);
    WaitForExport();
    EXPECT_EQ(files_->GetExportState(), cFileManager::EXPORT_DONE);
    EXPECT_EQ(DialogText(), GetText(TEXT_EXPORT_DONE));
    AnswerDialog(true);
    const std::string exported = ReadWholeFile(folder + "/Night_Drive.wav");
    ASSERT_GT(exported.size(), 44u);

    ASSERT_EQ(GetSoundDriver().RenderSongToWav((TestFolder() + "direct.wav").c_str()), S_OK);
    EXPECT_TRUE(exported == ReadWholeFile(TestFolder() + "direct.wav")) << "the export is the mixdown itself";
    EXPECT_EQ(LoadSave::CountTempFiles(), 0u);
}

TEST_F(ExportDeleteTest, ExportAsksBeforeItOverwritesAndRefusesWhatItCannotWrite)
{
    const std::string folder = TestFolder() + "mix";
    fs::create_directories(folder);
    WriteWholeFile(folder + "/Taken.wav", "old mixdown");
    PlaceClip("Bass", 0, 0);
    SetSongName("Taken");
    OpenScreen(folder);
    Command(FM_EXPORT);
    EXPECT_EQ(DialogText(), std::string(GetText(TEXT_EXPORT_OVERWRITE)) + "Taken.wav");
    AnswerDialog(false);
    EXPECT_EQ(files_->GetExportState(), cFileManager::EXPORT_IDLE);
    EXPECT_EQ(ReadWholeFile(folder + "/Taken.wav"), "old mixdown");

    Command(FM_EXPORT);
    AnswerDialog(true);
    WaitForExport();
    EXPECT_EQ(files_->GetExportState(), cFileManager::EXPORT_DONE);
    AnswerDialog(true);
    EXPECT_NE(ReadWholeFile(folder + "/Taken.wav"), "old mixdown");

    // A folder gone from under the browser cannot take the file.
    fs::remove_all(folder);
    Command(FM_EXPORT);
    EXPECT_EQ(DialogText().rfind(GetText(TEXT_FOLDER_NOT_WRITABLE), 0), 0u) << DialogText();
    AnswerDialog(true);
}

TEST_F(ExportDeleteTest, AFailedExportIsReportedAndLeavesNothingBehind)
{
    const std::string folder = TestFolder() + "mix";
    // The song's file name is a folder with something in it: the finished mixdown cannot take its place.
    fs::create_directories(folder + "/Blocked.wav");
    WriteWholeFile(folder + "/Blocked.wav/inside", "x");
    PlaceClip("Bass", 0, 0);
    SetSongName("Blocked");
    OpenScreen(folder);
    Command(FM_EXPORT);
    AnswerDialog(true);
    WaitForExport();
    EXPECT_EQ(files_->GetExportState(), cFileManager::EXPORT_FAILED);
    EXPECT_EQ(DialogText(), GetText(TEXT_EXPORT_FAILED));
    AnswerDialog(true);
    EXPECT_TRUE(fs::is_directory(folder + "/Blocked.wav"));
    EXPECT_EQ(LoadSave::CountTempFiles(), 0u);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left in the folder";
}

TEST_F(ExportDeleteTest, CancelledExportLeavesNoFile)
{
    const std::string folder = TestFolder() + "mix";
    fs::create_directories(folder);
    for (int bar = 0; bar < 60; bar += 2)
        PlaceClip(bar == 0 ? "Bass" : "Bass", bar % 8, bar);
    SetSongName("Cancelled");
    OpenScreen(folder);
    Command(FM_EXPORT);
    ASSERT_TRUE(DialogOpen());
    // Cancel as the dialog's button does, before the worker can have finished a minute of song.
    root_->GetDialog()->RequestCancel();
    WaitForExport();
    EXPECT_EQ(files_->GetExportState(), cFileManager::EXPORT_CANCELLED);
    EXPECT_FALSE(DialogOpen());
    EXPECT_FALSE(fs::exists(folder + "/Cancelled.wav"));
    EXPECT_EQ(LoadSave::CountTempFiles(), 0u);
}

TEST_F(ExportDeleteTest, DeleteMovesTheFileToTheTrashAfterAQuestionAndABackup)
{
    ASSERT_FALSE(TrashFolder().empty());
    const std::string folder = DeleteFolder();
    WriteWholeFile(folder + "/Old Take.wav", std::string(64, 'w'));
    OpenScreen(folder);
    SelectRow("Old Take.wav");
    Command(FM_DELETE);
    EXPECT_EQ(DialogText(), std::string(GetText(TEXT_DELETE_QUESTION)) + "Old Take.wav" + GetText(TEXT_DELETE_QUESTION_END));
    AnswerDialog(false);
    EXPECT_TRUE(fs::exists(folder + "/Old Take.wav")) << "No keeps the file";

    Command(FM_DELETE);
    AnswerDialog(true);
    EXPECT_FALSE(fs::exists(folder + "/Old Take.wav"));
    EXPECT_EQ(ReadWholeFile(Trash() + "Old Take.wav"), std::string(64, 'w'));
    bool copied = false;
    for (const auto& entry : fs::directory_iterator(TestFolder() + "AutoArchive"))
        copied = copied || StripArchiveDatePrefix(entry.path().filename().string()) == "Old Take.wav";
    EXPECT_TRUE(copied) << "with auto archive on a dated copy stays too";
    cFileInfoListMulti* list = files_->GetFileList();
    EXPECT_EQ(list->GetEntryCount(), 0) << "the folder is listed again";
}

TEST_F(ExportDeleteTest, DeleteRefusesFoldersProtectedFilesAndOtherKinds)
{
    const std::string folder = TestFolder() + "songs";
    fs::create_directories(folder + "/Inner");
    // A picture is listed while a profile box is in edit mode, but it is not the program's to delete.
    fs::copy_file(std::string(PULSEMILL_STAGE_DIR) + "/Bitmaps/1024x768/FileManager/OrigSong.bmp", folder + "/cover.bmp");
    WriteWholeFile(folder + "/locked.wav", "w");
    fs::permissions(folder + "/locked.wav", fs::perms::owner_read | fs::perms::group_read);
    OpenScreen(folder);
    Command(FM_ARTIST_EDIT);
    ScreenFrames(2);
    for (const char* name : {"Inner", "locked.wav", "cover.bmp"}) {
        SelectRow(name);
        Command(FM_DELETE);
        EXPECT_NE(DialogText().find("can only delete"), std::string::npos) << name << ": " << DialogText();
        AnswerDialog(true);
    }
    EXPECT_TRUE(fs::exists(folder + "/Inner"));
    EXPECT_TRUE(fs::exists(folder + "/locked.wav"));
    EXPECT_TRUE(fs::exists(folder + "/cover.bmp"));
}
