// The common helpers: hit tests, clamping, powers of two, size and time texts, wide texts, paths, files.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "common/test_environment.h"
#include "core/screen_geometry.h"
#include "core/text_formats.h"
#include "platform/text/code_page.h"
#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "language_table_fixture.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// Hit tests and the screen

TEST(HitTest, RectKeepsAllEdgesInsideAndAreaPutsTheFarEdgesOutside)
{
    // PointInRect with {10, 20, 110, 70}; PointInArea with 10, 20, 100, 50: the same box.
    const struct { float x; float y; HRESULT rect; HRESULT area; } cases[] = {
        {10, 20, S_OK, S_OK},
        {50, 40, S_OK, S_OK},
        {110, 40, S_OK, E_FAIL},
        {50, 70, S_OK, E_FAIL},
        {110, 70, S_OK, E_FAIL},
        {109.5f, 69.5f, S_OK, S_OK},
        {9.9f, 40, E_FAIL, E_FAIL},
        {50, 19.9f, E_FAIL, E_FAIL},
        {110.1f, 40, E_FAIL, E_FAIL},
    };
    // The two differ only on the far edges. At x = 110 the rectangle still counts the point as
    // inside, while the area ends just before 10 + 100 = 110. Both return an HRESULT, where S_OK
    // is 0, so a result used directly as a condition would read the wrong way round.
    for (const auto& c : cases) {
        EXPECT_EQ(PointInRect(c.x, c.y, RectF{10, 20, 110, 70}), c.rect) << c.x << "," << c.y;
        EXPECT_EQ(PointInArea(c.x, c.y, 10, 20, 100, 50), c.area) << c.x << "," << c.y;
    }
}

TEST(ClampToScreen, MovesBoxesBackFromTheRightAndBottomOnly)
{
    // The screen size lives in the global scope that other tests share, so it is saved here and
    // put back at the end. The checks between are EXPECTs, which carry on after a failure; an
    // ASSERT would return early and skip the restore.
    GlobalScope& scope = GetGlobalScope();
    const float savedWidth = scope.screenWidth;
    const float savedHeight = scope.screenHeight;
    scope.screenWidth = 1024;
    scope.screenHeight = 768;

    // 1000 + 100 passes the width of 1024, so x becomes 1024 - 100 = 924; likewise y becomes 768 -
    // 100 = 668.
    float x = 1000, y = 700;
    ClampToScreen(&x, &y, 100, 100);
    EXPECT_EQ(x, 924);
    EXPECT_EQ(y, 668);

    // Boxes beyond the left or top edge stay where they are, so a caller must not count on
    // coordinates of zero or more.
    x = -50, y = -20;
    ClampToScreen(&x, &y, 100, 100);
    EXPECT_EQ(x, -50);
    EXPECT_EQ(y, -20);

    // A box that ends exactly on the edge, 924 + 100 = 1024, already fits and does not move.
    x = 924, y = 668;
    ClampToScreen(&x, &y, 100, 100);
    EXPECT_EQ(x, 924);
    EXPECT_EQ(y, 668);

    scope.screenWidth = savedWidth;
    scope.screenHeight = savedHeight;
}

TEST(NextPowerOfTwo, CoversTheEdges)
{
    // Anything below 1 gives 1, and a power of two gives itself. Above 1 << 30 the next power
    // would not fit in an int, so the result is -1 and callers have to check for it before using
    // it as a size.
    const struct { int n; int expected; } cases[] = {
        {INT_MIN, 1}, {-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {1024, 1024}, {1025, 2048},
        {1 << 30, 1 << 30}, {(1 << 30) + 1, -1}, {INT_MAX, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c.n), c.expected) << c.n;
}

// ---------------------------------------------------------------------------------------------------
// Texts

TEST(FormatFileSize, UsesTheUnitTextsOfTheLanguageTable)
{
    // Built with GetText before the table is replaced below, so this check holds for whatever unit
    // text is loaded at this point.
    std::string expected0 = std::string("1") + GetText(31);
    std::string out;
    FormatFileSize(0, out);
    EXPECT_EQ(out, expected0);

    // The 31 empty rows after the header put the KB text in row 31, counted from zero, so that its
    // position and its Id agree. MB and GB follow as 32 and 33.
    ScopedLanguageTable language(std::string("English,Id\n") + std::string(31, '\n') + "\" KB\",31\n\" MB\",32\n\" GB\",33\n");
    const struct { int64_t bytes; const char* expected; } cases[] = {
        {0, "1 KB"}, {1023, "1 KB"}, {1024, "1 KB"}, {1536, "2 KB"}, {1048575, "1024 KB"},
        {1048576, "1.0 MB"}, {1572864, "1.5 MB"}, {1073741823, "1024.0 MB"},
        {1073741824, "1.0 GB"}, {5368709120LL, "5.0 GB"},
    };
    // The unit is chosen from the byte count before rounding: 1048575 is one byte short of a
    // megabyte, so it shows as 1024 KB and not as 1.0 MB. Kilobytes are whole numbers, with 1536 /
    // 1024 = 1.5 shown as 2 and zero bytes shown as 1; the larger units have one decimal.
    for (const auto& c : cases) {
        FormatFileSize(c.bytes, out);
        EXPECT_EQ(out, c.expected) << c.bytes;
    }
}

TEST(FormatTime, GivesMinutesAndSecondsOrDashes)
{
    // Minutes run on past 59, so 6005 seconds is 100 * 60 + 5, or 100:05. With dashes set, a
    // negative time gives --:--. Without it both parts carry the sign, as C++ division truncates
    // towards zero: -75 / 60 is -1 and -75 % 60 is -15. For -30 the minutes are 0 and only the
    // seconds show a minus.
    const struct { int32_t seconds; bool dashes; const char* expected; } cases[] = {
        {0, false, "00:00"}, {0, true, "00:00"}, {75, true, "01:15"}, {3600, false, "60:00"},
        {6005, false, "100:05"}, {-1, true, "--:--"}, {-75, true, "--:--"}, {-75, false, "-1:-15"},
        {-30, false, "00:-30"},
    };
    std::string out;
    for (const auto& c : cases) {
        FormatTime(c.seconds, out, c.dashes);
        EXPECT_EQ(out, c.expected) << c.seconds;
    }
}

TEST(WidenText, MapsEachByteThroughTheCodePage)
{
    // The bytes below 0x80 listed here keep their value, and so does 0x98. The other upper ones
    // move elsewhere in Unicode, such as 0xC0 to 0x0410, so a plain cast from char would not do.
    const struct { unsigned char byte; wchar_t expected; } cases[] = {
        {0x01, 0x0001}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x0402}, {0x85, 0x2026}, {0x88, 0x20AC},
        {0x98, 0x0098}, {0xA8, 0x0401}, {0xB9, 0x2116}, {0xC0, 0x0410}, {0xFC, 0x044C},
        {0xFD, 0x044D}, {0xFE, 0x044E}, {0xFF, 0x044F},
    };
    std::wstring out;
    for (const auto& c : cases) {
        // The closing zero turns the single byte into a C string, which is what WidenText takes.
        const char text[2] = {static_cast<char>(c.byte), 0};
        WidenText(text, out);
        // An ASSERT, because out[0] is read next.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], c.expected) << std::hex << int(c.byte);
    }
}

TEST(WidenText, EveryByteHasItsOwnCodePoint)
{
    // Starts at 1 because a zero byte would end the C string.
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    std::wstring out;
    WidenText(all.c_str(), out);
    ASSERT_EQ(out.size(), 255u);
    // A set drops duplicates, so 255 entries from 255 bytes mean that no two bytes share a code
    // point and the mapping can be reversed.
    const std::set<wchar_t> distinct(out.begin(), out.end());
    EXPECT_EQ(distinct.size(), 255u);
    EXPECT_EQ(distinct.count(0), 0u);

    WidenText("Opening.", out);
    EXPECT_EQ(out, L"Opening.");
    // A null pointer counts as empty text and also clears what the previous call left in out.
    WidenText(nullptr, out);
    EXPECT_TRUE(out.empty());
}

// ---------------------------------------------------------------------------------------------------
// Path texts

TEST(SplitPath, SplitsDriveFolderNameAndExtension)
{
    // Both separators count, even mixed in one path. The extension starts at the last dot of the
    // name, so Take.1.wav splits into Take.1 and .wav, while the dot in a.dir belongs to the
    // folder. The drive keeps its colon, the folder its last separator and the extension its dot,
    // so joining the four parts gives the path back.
    const struct { const char* path; const char* drive; const char* folder; const char* name; const char* ext; } cases[] = {
        {"C:\\Songs\\Demo.pm7", "C:", "\\Songs\\", "Demo", ".pm7"},
        {"Songs/Mix\\Take.1.wav", "", "Songs/Mix\\", "Take.1", ".wav"},
        {"AutoArchive\\", "", "AutoArchive\\", "", ""},
        {"a.dir\\file", "", "a.dir\\", "file", ""},
        {"Beat", "", "", "Beat", ""},
    };
    for (const auto& c : cases) {
        const PathParts parts = SplitPath(c.path);
        EXPECT_EQ(parts.drive, c.drive) << c.path;
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(parts.extension, c.ext) << c.path;
    }
}

TEST(HasExtension, ComparesTheTextAfterTheLastDotIgnoringCase)
{
    // The extension is passed without its dot. A path with no dot matches nothing, not even an
    // empty extension, while a path that ends in a dot does match the empty one.
    const struct { const char* path; const char* ext; bool expected; } cases[] = {
        {"song.pm7", "PM7", true}, {"Songs\\Mix.WAV", "wav", true}, {"a.tar.gz", "gz", true},
        {"a.b.wav", "b.wav", false}, {"noext", "noext", false}, {"noext", "", false},
        {"trailing.", "", true}, {"clip.scl", "wav", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasExtension(c.path, c.ext), c.expected) << c.path << " " << c.ext;
}

TEST(ChangeExtension, KeepsTheFileInItsFolder)
{
    // A name without an extension gets one added. A dot in a folder name is left alone: x.y\z
    // becomes x.y\z.q.
    const struct { const char* path; const char* ext; const char* expected; } cases[] = {
        {"Songs\\a.wav", "pm7", "Songs\\a.pm7"}, {"a.wav", "txt", "a.txt"}, {"a", "wav", "a.wav"},
        {"C:\\x\\y.z", "w", "C:\\x\\y.w"}, {"x.y\\z", "q", "x.y\\z.q"},
    };
    std::string out;
    for (const auto& c : cases) {
        ChangeExtension(c.path, out, c.ext);
        EXPECT_EQ(out, c.expected) << c.path;
    }
}

TEST(MakeFileNameSafe, MendsSeparatorsAndColons)
{
    // Slashes become backslashes, colons become dashes and a pair of backslashes shrinks to one.
    // The result of a merge is not merged again, so three in a row leave two.
    const struct { const char* text; const char* expected; } cases[] = {
        {"AutoArchive\\\\Song.pm7", "AutoArchive\\Song.pm7"},
        {"a/b:c", "a\\b-c"},
        {"12:30:15 Song.wav", "12-30-15 Song.wav"},
        {"x\\\\\\y", "x\\\\y"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        // MakeFileNameSafe edits the string in place, so it needs a copy.
        std::string text = c.text;
        MakeFileNameSafe(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(NextNumberedName, CountsUpOrStartsAtZero)
{
    // The last four digits of the name are counted up, and 9999 wraps to 0000; a name without them
    // starts at 0000. The number takes five characters with its space, so the character before the
    // digits gives way: Take1999 becomes Tak 2000. At a limit of 24 the text before it is cut to
    // 24 - 5 = 19 characters. With a limit of 3 no text is left, and the five-character number is
    // still written in full.
    const struct { const char* path; int maxNameLength; const char* expected; } cases[] = {
        {"Song 0007", 24, "Song 0008"},
        {"Song 9999", 24, "Song 0000"},
        {"Beat", 24, "Beat 0000"},
        {"Take1999", 24, "Tak 2000"},
        {"1234", 24, " 1235"},
        {"Samples\\Beat.wav", 24, "Samples\\Beat 0000.wav"},
        {"Samples\\Loop 0041.wav", 24, "Samples\\Loop 0042.wav"},
        {"A very long chain name here", 24, "A very long chain n 0000"},
        {"Beat", 3, " 0000"},
        {"", 24, " 0000"},
    };
    for (const auto& c : cases) {
        std::string path = c.path;
        NextNumberedName(path, c.maxNameLength);
        EXPECT_EQ(path, c.expected) << c.path;
    }
}

// ---------------------------------------------------------------------------------------------------
// Files

class FileHelpers : public ::testing::Test
{
protected:
    // The tests find this file through names with backslashes, relative to the test folder, so
    // they cover the path translation as well.
    void SetUp() override { WriteWholeFile(TestFolder() + "sizes/file.bin", std::string(1234, 'x')); }
};

TEST_F(FileHelpers, FileExistsForFilesAndFolders)
{
    EXPECT_TRUE(FileExists("sizes\\file.bin"));
    // Letter case is ignored, although the file was written in lower case.
    EXPECT_TRUE(FileExists("SIZES\\FILE.BIN"));
    EXPECT_TRUE(FileExists("sizes\\"));
    EXPECT_FALSE(FileExists("sizes\\missing.bin"));
}

TEST_F(FileHelpers, SizesOfFilesByName)
{
    EXPECT_EQ(GetFileSizeByName("sizes\\file.bin"), 1234);
    EXPECT_EQ(GetFileSizeByName("Sizes\\File.Bin"), 1234);
    EXPECT_EQ(GetFileSizeByName("sizes\\missing.bin"), -1);
    // A folder has no size and gives -1, just like a missing file. An empty file gives 0, so
    // callers have to test for a negative value to detect failure.
    EXPECT_EQ(GetFileSizeByName("sizes"), -1);
    WriteWholeFile(TestFolder() + "sizes/empty.bin", "");
    EXPECT_EQ(GetFileSizeByName("sizes\\empty.bin"), 0);
}

TEST_F(FileHelpers, StreamSizeLeavesThePositionAlone)
{
    FILE* file = std::fopen((TestFolder() + "sizes/file.bin").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // From offset 10, a size query that left the stream at its start or its end would be noticed.
    ASSERT_EQ(std::fseek(file, 10, SEEK_SET), 0);
    EXPECT_EQ(GetStreamSize(file), 1234);
    EXPECT_EQ(std::ftell(file), 10);
    std::fclose(file);
    EXPECT_EQ(GetStreamSize(nullptr), -1);
}

TEST(CreateFolders, MakesEveryLevelOfTheFolderPart)
{
    // What follows the last separator is taken as a file name: the three folders are made, the
    // file is not.
    EXPECT_TRUE(CreateFolders("made\\deeper\\levels\\file.txt", false));
    EXPECT_TRUE(std::filesystem::is_directory(TestFolder() + "made/deeper/levels"));
    EXPECT_FALSE(std::filesystem::exists(TestFolder() + "made/deeper/levels/file.txt"));

    EXPECT_TRUE(CreateFolders("AutoArchive\\", true));
    EXPECT_TRUE(std::filesystem::is_directory(TestFolder() + "AutoArchive"));
    // The existing AutoArchive is found in spite of the different case, so inner goes into it and
    // no second folder appears beside it.
    EXPECT_TRUE(CreateFolders("AUTOARCHIVE\\inner\\", true));
    EXPECT_TRUE(std::filesystem::is_directory(TestFolder() + "AutoArchive/inner"));

    EXPECT_TRUE(CreateFolders(TestFolder() + "absolute/path/", false));
    EXPECT_TRUE(std::filesystem::is_directory(TestFolder() + "absolute/path"));

    // Without a folder part there is nothing to make, and that counts as success.
    EXPECT_TRUE(CreateFolders("nofolder.txt", false));
    WriteWholeFile(TestFolder() + "blocker", "a file where a folder should be");
    // A plain file in the place of a parent folder cannot hold others, so the call reports
    // failure.
    EXPECT_FALSE(CreateFolders("blocker\\inside\\x.txt", false));
}

} // namespace
