// Backup copies in "AutoArchive": a dated copy before an overwrite or a delete, copies in one second all kept, a
// copy that cannot be made refusing the overwrite, and the stamp stripped on load (only that stamp).
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/wave_obj.h"
#include "common/case_name.h"
#include "common/test_environment.h"
#include "common/test_samples.h"
#include "media/file_manager_archive.h"

namespace fs = std::filesystem;

namespace {

// Gives the file names in "AutoArchive" in no fixed order, so tests compare the count or a single
// name. If the folder is missing, the error code is set, the loop does not run and the list is
// empty, which the test with auto archive off relies on.
std::vector<std::string> ArchiveNames()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(TestFolder() + "AutoArchive", ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

// Each test starts with Songs/Kick.wav of 100 values on disk and a sample of 400 values in memory.
// Their different contents let a test tell the old file from the new one.
class Archive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = TestFolder() + "Songs";
        fs::create_directories(folder_);
        WriteTestSample("Songs\\Kick.wav", RampValues(100), true);
        WriteTestSample("Samples\\Source.wav", RampValues(400), true);
        ASSERT_EQ(sample_.Load((TestFolder() + "Samples/Source.wav").c_str()), S_OK);
        // The sample was loaded from Source.wav; under this name a save into the folder meets the
        // existing Kick.wav.
        sample_.SetName("Kick.wav");
    }

    std::string folder_;
    cWaveObj sample_;
};

TEST_F(Archive, AnOverwriteLeavesADatedCopyOfTheOldFile)
{
    // Read before the save, which replaces the file.
    const std::string old = ReadWholeFile(folder_ + "/Kick.wav");
    FileManagerArchive archive(folder_, true);
    EXPECT_TRUE(archive.SampleExists(sample_, nullptr));
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(archive.SaveSample(sample_, nullptr), S_OK);
    const std::vector<std::string> names = ArchiveNames();
    ASSERT_EQ(names.size(), 1u);
    // 21 is the stamp of 20 characters and the space after it, 8 the length of "Kick.wav".
    EXPECT_EQ(names[0].size(), 21u + 8u);
    EXPECT_EQ(names[0].substr(21), "Kick.wav");
    // The stamp is the time of the copy (the second may have turned meanwhile).
    EXPECT_TRUE(names[0].substr(0, 21) == FormatArchiveStamp(before) + " " ||
                names[0].substr(0, 21) == FormatArchiveStamp(std::time(nullptr)) + " ");
    // The copy holds the old bytes, and the file in the folder no longer does.
    EXPECT_EQ(ReadWholeFile(TestFolder() + "AutoArchive/" + names[0]), old);
    EXPECT_NE(ReadWholeFile(folder_ + "/Kick.wav"), old);
}

TEST_F(Archive, WithAutoArchiveOffOnlyTheNewFileRemains)
{
    FileManagerArchive archive(folder_, false);
    ASSERT_EQ(archive.SaveSample(sample_, nullptr), S_OK);
    EXPECT_TRUE(ArchiveNames().empty());
}

TEST_F(Archive, ADeleteCopyIsMadeWhateverTheFlag)
{
    // The flag governs the copy made by a save. BackupFile asked for directly makes one even with
    // the flag off.
    FileManagerArchive archive(folder_, false);
    ASSERT_TRUE(archive.BackupFile(folder_ + "/Kick.wav"));
    ASSERT_EQ(ArchiveNames().size(), 1u);
}

TEST_F(Archive, CopiesWithinOneSecondAreAllKept)
{
    // One time is used for all three paths, so the test does not depend on the clock standing
    // still.
    const std::time_t now = std::time(nullptr);
    const std::string first = MakeBackupPath(folder_ + "/Kick.wav", now);
    // The first 12 characters, "AutoArchive" and its backslash, are cut off and replaced by the
    // native folder. The file must exist before the next path is asked for: a name already taken
    // is what moves the counter on to ~2 and then ~3.
    WriteWholeFile(TestFolder() + "AutoArchive/" + first.substr(12), "one");
    const std::string second = MakeBackupPath(folder_ + "/Kick.wav", now);
    WriteWholeFile(TestFolder() + "AutoArchive/" + second.substr(12), "two");
    const std::string third = MakeBackupPath(folder_ + "/Kick.wav", now);
    EXPECT_EQ(first, std::string(kAutoArchiveFolder) + FormatArchiveStamp(now) + " Kick.wav");
    EXPECT_EQ(second, std::string(kAutoArchiveFolder) + FormatArchiveStamp(now) + "~2 Kick.wav");
    EXPECT_EQ(third, std::string(kAutoArchiveFolder) + FormatArchiveStamp(now) + "~3 Kick.wav");
    // Each strips back to the name it was made from.
    for (const std::string& copy : {first, second, third})
        EXPECT_EQ(StripArchiveDatePrefix(copy), "AutoArchive\\Kick.wav");
}

TEST_F(Archive, TwoRealBackupsOfOneFileAreBothKept)
{
    FileManagerArchive archive(folder_, true);
    ASSERT_TRUE(archive.BackupFile(folder_ + "/Kick.wav"));
    // Usually this falls in the same second and the counter keeps the names apart; if the second
    // has turned, the stamps differ. Either way there are two files.
    ASSERT_TRUE(archive.BackupFile(folder_ + "/Kick.wav"));
    EXPECT_EQ(ArchiveNames().size(), 2u);
}

TEST_F(Archive, ACopyThatCannotBeMadeRefusesTheOverwrite)
{
    // A file where the folder should be: nothing can be written into it, whoever runs the test.
    WriteWholeFile(TestFolder() + "AutoArchive", "in the way");
    const std::string old = ReadWholeFile(folder_ + "/Kick.wav");
    FileManagerArchive archive(folder_, true);
    // The backup comes before the write, so when it fails the save ends with E_FAIL and the old
    // file is untouched.
    EXPECT_EQ(archive.SaveSample(sample_, nullptr), E_FAIL);
    EXPECT_EQ(ReadWholeFile(folder_ + "/Kick.wav"), old);
    EXPECT_FALSE(archive.BackupFile(folder_ + "/Kick.wav"));
}

TEST_F(Archive, NothingIsSavedOnTheDriveList)
{
    // An empty folder stands for the drive list, where there is no place to save to.
    FileManagerArchive archive("", true);
    // Filled beforehand, so that the check below shows the refusal empties the target and does not
    // merely leave it alone.
    std::string target = "x";
    EXPECT_FALSE(archive.GetTargetPath("Kick.wav", target));
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(archive.SaveSample(sample_, nullptr), E_FAIL);
}

TEST(ArchiveStamp, IsTwentyCharactersWithTheDayPaddedBySpace)
{
    // The fields are local time, and the stamp must give the same ones back. tm_year counts from
    // 1900 and tm_mon from 0, so 2 is March; tm_isdst of -1 lets mktime work out summer time
    // itself.
    std::tm early{};
    early.tm_year = 2026 - 1900;
    early.tm_mon = 2;
    early.tm_mday = 5;
    early.tm_hour = 7;
    early.tm_min = 8;
    early.tm_sec = 9;
    early.tm_isdst = -1;
    EXPECT_EQ(FormatArchiveStamp(std::mktime(&early)), "Mar  5 07-08-09 2026");
}

// A path and what must be left of it. In the cases where nothing may be stripped the two are
// equal.
struct StripCase
{
    const char* name;
    const char* path;
    const char* stripped;
};

class ArchiveStrip : public ::testing::TestWithParam<StripCase>
{
};

TEST_P(ArchiveStrip, RemovesOnlyTheStampItWrites)
{
    EXPECT_EQ(StripArchiveDatePrefix(GetParam().path), GetParam().stripped);
}

// The first four cases are stamped names, with either kind of slash or none, and with a counter.
// The others must come back unchanged: too short, no name after the stamp, no known month, an hour
// of 25, a "~" without digits, or a stamp that belongs to the folder and not to the file.
INSTANTIATE_TEST_SUITE_P(
    Names, ArchiveStrip,
    ::testing::Values(
        StripCase{"StampedNative", "/a/AutoArchive/Dec 19 10-20-49 2026 Kick.wav", "/a/AutoArchive/Kick.wav"},
        StripCase{"StampedProgramPath", "AutoArchive\\Mar  5 07-08-09 2026 Song.PM7", "AutoArchive\\Song.PM7"},
        StripCase{"StampedWithCounter", "Dec 19 10-20-49 2026~12 Kick.wav", "Kick.wav"},
        StripCase{"NoFolder", "Jan  1 00-00-00 2027 x.scl", "x.scl"},
        StripCase{"Short", "/a/Dec 1", "/a/Dec 1"},
        StripCase{"Empty", "", ""},
        StripCase{"StampOnly", "/a/Dec 19 10-20-49 2026 ", "/a/Dec 19 10-20-49 2026 "},
        StripCase{"DigitsFirst", "/a/123 45 67-89-01 2345 Loop.wav", "/a/123 45 67-89-01 2345 Loop.wav"},
        StripCase{"LooksLikeAStamp", "/a/Abc 12 3-4-5 6 Loop.wav", "/a/Abc 12 3-4-5 6 Loop.wav"},
        StripCase{"UnknownMonth", "/a/Foo 19 10-20-49 2026 Kick.wav", "/a/Foo 19 10-20-49 2026 Kick.wav"},
        StripCase{"HourOutOfRange", "/a/Dec 19 25-20-49 2026 Kick.wav", "/a/Dec 19 25-20-49 2026 Kick.wav"},
        StripCase{"CounterWithoutDigits", "/a/Dec 19 10-20-49 2026~ Kick.wav", "/a/Dec 19 10-20-49 2026~ Kick.wav"},
        StripCase{"StampInTheFolderOnly", "/Dec 19 10-20-49 2026 x/Kick.wav", "/Dec 19 10-20-49 2026 x/Kick.wav"}),
    CaseName());

} // namespace
