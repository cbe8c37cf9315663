// Program paths with backslashes become native paths, matching components case-insensitively.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/test_environment.h"
#include "platform/files/paths.h"

namespace {

// Compares the spelling NativePath returns with the one expected, creating the files or
// directories first where a match on disk matters, and checks ExecutableFolder against the real
// disk.
TEST(Paths, BackslashesBecomeSlashes)
{
    EXPECT_EQ(NativePath("Missing\\Folder\\file.txt"), "Missing/Folder/file.txt");
    EXPECT_EQ(NativePath("bin\\"), "bin/");
    EXPECT_EQ(NativePath(""), "");
}

TEST(Paths, ComponentsMatchIgnoringCase)
{
    WriteWholeFile(TestFolder() + "Scripts/Layouts/TopBar.script", "x\n");
    // This path is relative, so it matches only if relative paths resolve inside TestFolder().
    EXPECT_EQ(NativePath("scripts\\LAYOUTS\\topbar.script"), "Scripts/Layouts/TopBar.script");
    EXPECT_EQ(NativePath(TestFolder() + "SCRIPTS\\layouts\\TOPBAR.SCRIPT"),
              TestFolder() + "Scripts/Layouts/TopBar.script");
}

TEST(Paths, ExactNamesWinOverOtherCases)
{
    // Both spellings must exist side by side, which needs a file system that tells case apart.
    std::filesystem::create_directories(TestFolder() + "bin");
    std::filesystem::create_directories(TestFolder() + "Bin");
    EXPECT_EQ(NativePath("Bin\\x"), "Bin/x");
    EXPECT_EQ(NativePath("bin\\x"), "bin/x");
}

TEST(Paths, MissingComponentsAreKeptAsWritten)
{
    WriteWholeFile(TestFolder() + "Data/a.txt", "a");
    // Data exists, so DATA takes its spelling; the rest has no match and keeps its own.
    EXPECT_EQ(NativePath("DATA\\New Folder\\b.txt"), "Data/New Folder/b.txt");
}

TEST(Paths, ExecutableFolderEndsWithASlash)
{
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

} // namespace
