// FileIO, MemoryFile and TempFolder on real files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "common/case_name.h"
#include "common/debug_log_text.h"
#include "common/test_environment.h"
#include "core/file_io.h"
#include "core/memory_file.h"
#include "core/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Passes the size explicitly, so zero bytes in the data do not cut the text short. Call it after a
// successful Load, since a failed one leaves the data pointer null.
std::string Bytes(const FileIO& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
}

// ---------------------------------------------------------------------------------------------------
// FileIO and MemoryFile
// ---------------------------------------------------------------------------------------------------

struct LoadCase
{
    const char* name;
    const char* mode;
    // A C string, so these cases cannot contain a zero byte; the MemoryFile test below covers one.
    const char* contents;
    const char* expected;
};

// googletest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of LoadCase. Failures then show the name of the case.
void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileIOLoad : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(FileIOLoad, ReadsTheWholeFile)
{
    const LoadCase& c = GetParam();
    WriteWholeFile(TestFolder() + "Data/load.txt", c.contents);
    FileIO file;
    ASSERT_TRUE(file.Load("Data\\load.txt", c.mode));
    EXPECT_EQ(Bytes(file), c.expected);
}

// Text mode drops a return only when a line feed follows directly. In \r\r\n the second return
// goes and the first stays, and the \r\n this leaves is not folded again.
INSTANTIATE_TEST_SUITE_P(Modes, FileIOLoad,
                         ::testing::Values(LoadCase{"TextFoldsLineEnds", "rt", "a\r\nb\r\n", "a\nb\n"},
                                           LoadCase{"BinaryKeepsLineEnds", "rb", "a\r\nb\r\n", "a\r\nb\r\n"},
                                           LoadCase{"TextKeepsLoneReturns", "rt", "lone\rcr\r", "lone\rcr\r"},
                                           LoadCase{"TextFoldsTheLineEndAfterALoneReturn", "rt", "\r\r\n", "\r\n"},
                                           LoadCase{"BinaryEmptyFile", "rb", "", ""}),
                         CaseName());

TEST(FileIO, EmptyFileLoadsAsSizeZero)
{
    WriteWholeFile(TestFolder() + "empty.bin", "");
    FileIO file;
    ASSERT_TRUE(file.Load("empty.bin", "rb"));
    EXPECT_EQ(file.GetSize(), 0u);
    // The non-null pointer tells an empty file from a failed load, which leaves it null; the size
    // is 0 in both cases.
    EXPECT_NE(file.GetData(), nullptr);
}

TEST(FileIO, MissingFileFailsToLoad)
{
    FileIO file;
    EXPECT_FALSE(file.Load("no such file.bin", "rb"));
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.GetData(), nullptr);
}

TEST(FileIO, FileOfFourGibibytesIsRefused)
{
    // Sparse, so the test needs neither the disk space nor the memory.
    const std::string native = TestFolder() + "huge.bin";
    // truncate works on an existing file, so an empty one is made first. The new size is 2^32, one
    // more than a uint32_t can hold; cut to 32 bits it would read as 0 and pass for an empty file.
    WriteWholeFile(native, "");
    ASSERT_EQ(truncate(native.c_str(), 0x100000000ll), 0);
    FileIO file;
    EXPECT_FALSE(file.Load("huge.bin", "rb"));
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.GetData(), nullptr);
}

TEST(FileIO, SaveWritesTheBlock)
{
    // The explicit length keeps the text after the embedded zero, which would otherwise end the
    // literal.
    const std::string data("one\0two", 7);
    ASSERT_TRUE(FileIO::Save("saved.bin", data.data(), static_cast<uint32_t>(data.size()), "wb"));
    EXPECT_EQ(ReadWholeFile(TestFolder() + "saved.bin"), data);
}

TEST(FileIO, SaveReportsFailures)
{
    // Large enough to overflow a usual stdio buffer, so the error appears during the write. The
    // single byte saved further down fits in the buffer and fails only when closing flushes it, so
    // Save has to check both steps.
    const std::string data(100000, 'x');
    // A full device fails in the write or at the close; a missing folder cannot be opened.
    EXPECT_FALSE(FileIO::Save("/dev/full", data.data(), static_cast<uint32_t>(data.size()), "wb"));
    EXPECT_FALSE(FileIO::Save("/dev/full", "x", 1, "wb"));
    EXPECT_FALSE(FileIO::Save("missing folder\\saved.bin", "x", 1, "wb"));
    EXPECT_TRUE(DebugLogHas("FileIO: writing /dev/full failed"));
}

TEST(MemoryFile, ReadsTheWholeFile)
{
    WriteWholeFile(TestFolder() + "memory.bin", std::string("a\r\n\0b", 5));
    // The constructor takes no mode; the return and the zero byte both survive, so the file is
    // read as binary.
    const MemoryFile file("memory.bin");
    ASSERT_EQ(file.GetSize(), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), 5), std::string("a\r\n\0b", 5));
}

TEST(MemoryFile, MissingOrUnnamedFileIsEmpty)
{
    // The cast gives the list one element type, as a bare nullptr beside string literals would not
    // compile. The constructor returns no result, so a caller recognises failure by the null data.
    for (const char* path : {static_cast<const char*>(nullptr), "", "no such file.bin"}) {
        const MemoryFile file(path);
        EXPECT_EQ(file.GetSize(), 0u);
        EXPECT_EQ(file.GetData(), nullptr);
    }
}

// ---------------------------------------------------------------------------------------------------
// TempFolder
// ---------------------------------------------------------------------------------------------------

// Sets TMP and TMPDIR for one test and puts the old values back.
class TempFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i) {
            const char* value = getenv(kNames[i]);
            // Copied into a string, because a later setenv may invalidate the pointer from getenv.
            // An empty optional records that the variable was not set, which is different from an
            // empty value.
            saved[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        // A folder of the test's own stands for the system's temporary folder.
        tmp = TestFolder() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // TMPDIR is cleared as well, so a value from the machine cannot influence a test.
        SetVariables(tmp + "tmp", std::nullopt);
        fs::create_directories(tmp + "tmp");
    }
    // googletest runs this even after a failed ASSERT in the test body, so the changed variables
    // do not reach later tests.
    void TearDown() override
    {
        SetVariables(saved[0], saved[1]);
    }
    // The arguments follow the order of kNames; an empty optional removes the variable.
    static void SetVariables(const std::optional<std::string>& tmp, const std::optional<std::string>& tmpdir)
    {
        const std::optional<std::string> values[2] = {tmp, tmpdir};
        for (int i = 0; i < 2; ++i) {
            if (values[i])
                setenv(kNames[i], values[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    // TempFolder hands out paths with backslashes, which std::filesystem treats as ordinary
    // characters on this platform, so they are converted before the disk is checked.
    static fs::path Native(const std::string& programPath)
    {
        std::string path = programPath;
        for (char& c : path)
            if (c == '\\')
                c = '/';
        return path;
    }

    // The index into this array is shared with saved and with values in SetVariables, so the order
    // must stay the same in all three.
    static constexpr const char* kNames[2] = {"TMP", "TMPDIR"};
    std::optional<std::string> saved[2];
    std::string tmp;
};

TEST_F(TempFolderTest, MakesTheFolderUnderTmpAndHandsOutUnusedNames)
{
    const std::string folder = tmp + "tmp\\Pulsemill";
    fs::create_directories(Native(folder));
    // Fits the pattern of the names TempFolder hands out, so its constructor clears it away and
    // file0.tmp can be given out again.
    WriteWholeFile(Native(folder + "\\file0.tmp").string(), "left by an earlier run");
    {
        TempFolder temp("Pulsemill");
        ASSERT_TRUE(temp.IsUsable());
        EXPECT_EQ(temp.GetFolder(), folder);
        EXPECT_FALSE(fs::exists(Native(folder + "\\file0.tmp")));

        std::string name;
        ASSERT_TRUE(temp.NewFileName(name));
        EXPECT_EQ(name, folder + "\\file0.tmp");
        // The second name skips file1.tmp because it exists, and file0.tmp because it was already
        // handed out, even though nobody created it. NewFileName only finds a name; making the
        // file is left to the caller.
        WriteWholeFile(Native(folder + "\\file1.tmp").string(), "taken");
        ASSERT_TRUE(temp.NewFileName(name));
        EXPECT_EQ(name, folder + "\\file2.tmp");
        EXPECT_FALSE(fs::exists(Native(name)));
    }
    // Emptied and removed at the end, as it lives under TMP.
    EXPECT_FALSE(fs::exists(Native(folder)));
}

TEST_F(TempFolderTest, NeverDeletesAFileItDidNotMake)
{
    const fs::path folder = Native(tmp + "tmp\\Pulsemill");
    // A folder whose name fits the pattern, to show that only files are deleted.
    fs::create_directories(folder / "file3.tmp");
    // Each name misses the pattern of file, a number and .tmp by one detail: no number, a tail
    // after it, a letter for the number, or different case.
    const char* foreign[] = {"notes.txt", "file.tmp", "file12.tmp.bak", "fileX.tmp", "File4.tmp", "file5.TMP"};
    for (const char* name : foreign)
        WriteWholeFile((folder / name).string(), "not ours");
    fs::create_symlink(folder / "notes.txt", folder / "link.txt");
    {
        TempFolder temp("Pulsemill");
        ASSERT_TRUE(temp.IsUsable());
        std::string name;
        ASSERT_TRUE(temp.NewFileName(name));
        WriteWholeFile(Native(name).string(), "ours");
        // Deletes the file just written while the object is still alive. The checks after the
        // block also cover the destructor, which has to leave the folder in place with these files
        // in it.
        temp.DeleteAll();
        EXPECT_FALSE(fs::exists(Native(name)));
    }
    for (const char* name : foreign)
        EXPECT_EQ(ReadWholeFile((folder / name).string()), "not ours") << name;
    // is_symlink looks at the link itself, so this notices if the link was removed or replaced.
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_TRUE(fs::is_directory(folder / "file3.tmp"));
}

TEST_F(TempFolderTest, RefusesAnEmptyOrPathLikeName)
{
    // Joined to the temporary folder, these would mean that folder itself, its parent or a path of
    // several levels, and clearing up there would touch files of others.
    for (const char* name : {"", ".", "..", "a/b", "..\\up"}) {
        TempFolder temp(name);
        EXPECT_FALSE(temp.IsUsable()) << name;
        std::string out = "unchanged";
        EXPECT_FALSE(temp.NewFileName(out));
        // On failure the output string keeps its old value, so callers have to check the result.
        EXPECT_EQ(out, "unchanged");
    }
    EXPECT_TRUE(DebugLogHas("TempFolder: the application name \"\" cannot name a folder"));
    EXPECT_TRUE(fs::is_empty(tmp + "tmp"));
}

TEST_F(TempFolderTest, RefusesAFolderThatIsALink)
{
    fs::create_directories(tmp + "elsewhere");
    // The name fits the pattern, so following the link would delete this file from a folder that
    // belongs to someone else.
    WriteWholeFile(tmp + "elsewhere/file0.tmp", "someone else's");
    fs::create_directory_symlink(tmp + "elsewhere", tmp + "tmp/Pulsemill");
    {
        TempFolder temp("Pulsemill");
        EXPECT_FALSE(temp.IsUsable());
    }
    EXPECT_EQ(ReadWholeFile(tmp + "elsewhere/file0.tmp"), "someone else's");
    EXPECT_TRUE(DebugLogHas("is not a folder of ours"));
}

TEST_F(TempFolderTest, TakesTmpdirWhenTmpIsNotSet)
{
    SetVariables(std::nullopt, tmp + "tmpdir");
    fs::create_directories(tmp + "tmpdir");
    TempFolder temp("Pulsemill");
    ASSERT_TRUE(temp.IsUsable());
    EXPECT_EQ(temp.GetFolder(), tmp + "tmpdir\\Pulsemill");
    EXPECT_TRUE(fs::is_directory(tmp + "tmpdir/Pulsemill"));
}

TEST_F(TempFolderTest, FallsBackToTildeTempAndKeepsIt)
{
    // With neither variable set, the folder falls back to the relative ~temp, which here lies
    // below the test folder.
    SetVariables(std::nullopt, std::nullopt);
    {
        TempFolder temp("Pulsemill");
        ASSERT_TRUE(temp.IsUsable());
        EXPECT_EQ(temp.GetFolder(), "~temp\\Pulsemill");
        std::string name;
        ASSERT_TRUE(temp.NewFileName(name));
        EXPECT_EQ(name, "~temp\\Pulsemill\\file0.tmp");
        // Gives the destructor something to delete, so the check for an empty folder means
        // something.
        WriteWholeFile(Native(name).string(), "scratch");
    }
    // The fallback folder is emptied but stays, unlike one under TMP, which is removed as well.
    EXPECT_TRUE(fs::is_directory(TestFolder() + "~temp/Pulsemill"));
    EXPECT_TRUE(fs::is_empty(TestFolder() + "~temp/Pulsemill"));
}

} // namespace
