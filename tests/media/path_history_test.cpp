// The browser's folder history: Back, Forward and Up as a web browser's, paths kept exactly, long paths refused.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "common/case_name.h"
#include "core/global_scope.h"
#include "media/file_path_history.h"

namespace {

TEST(PathHistory, StartsAtTheProgramFolderWithoutItsTrailingSlash)
{
    FilePathHistory history;
    std::string folder = GetGlobalScope().programFolder;
    // The program folder is kept with a trailing slash but the history's paths are without one.
    // The string must not be empty here, as pop_back needs a character to remove.
    folder.pop_back();
    EXPECT_EQ(history.GetCurrentPath(), folder);
    // Positions count from 1, so the starting folder is step 1.
    EXPECT_EQ(history.GetPosition(), 1);
}

TEST(PathHistory, EnteringAfterBackDropsTheForwardPart)
{
    FilePathHistory history("/music");
    ASSERT_TRUE(history.Enter("One"));
    ASSERT_TRUE(history.Enter("Two"));
    ASSERT_TRUE(history.Back());
    EXPECT_EQ(history.GetCurrentPath(), "/music/One");
    // The steps are /music, One, Two with the position back on One. Entering Three puts it in the
    // place of Two, so Forward has nowhere to go.
    ASSERT_TRUE(history.Enter("Three"));
    EXPECT_FALSE(history.Forward());
    ASSERT_TRUE(history.Back());
    EXPECT_EQ(history.GetCurrentPath(), "/music/One");
    ASSERT_TRUE(history.Forward());
    EXPECT_EQ(history.GetCurrentPath(), "/music/One/Three");
}

TEST(PathHistory, BackAtTheFirstAndForwardAtTheNewestGoNowhere)
{
    FilePathHistory history("/music");
    EXPECT_FALSE(history.Back());
    EXPECT_FALSE(history.Forward());
    EXPECT_EQ(history.GetCurrentPath(), "/music");
}

// Up adds a step instead of going back: /music/Loops, /music, / and the drive list make position
// 4. The refused Up from the drive list adds none, and Back then returns to the root.
TEST(PathHistory, UpIsANewStepAndLeadsFromTheRootToTheDriveList)
{
    FilePathHistory history("/music/Loops");
    ASSERT_TRUE(history.Up());
    EXPECT_EQ(history.GetCurrentPath(), "/music");
    ASSERT_TRUE(history.Up());
    EXPECT_EQ(history.GetCurrentPath(), "/");
    ASSERT_TRUE(history.Up());
    EXPECT_TRUE(history.IsDriveList());
    EXPECT_FALSE(history.Up());
    EXPECT_EQ(history.GetPosition(), 4);
    ASSERT_TRUE(history.Back());
    EXPECT_EQ(history.GetCurrentPath(), "/");
}

TEST(PathHistory, ADriveIsEnteredByItsFolderAndNamesInsideByThemselves)
{
    // An empty path is the drive list. There a bare name is refused and a full folder path is
    // taken, losing its trailing slash.
    FilePathHistory history("");
    EXPECT_FALSE(history.Enter("music"));
    ASSERT_TRUE(history.Enter("/media/usb/"));
    EXPECT_EQ(history.GetCurrentPath(), "/media/usb");
    ASSERT_TRUE(history.Up());
    ASSERT_TRUE(history.Up());
    // The two Ups lead from /media/usb to /media and then to the root, where joining a name must
    // not give a double slash.
    ASSERT_TRUE(history.Enter("Song Folder"));
    EXPECT_EQ(history.GetCurrentPath(), "/Song Folder");
}

TEST(PathHistory, CaseIsKeptAndTheSameFolderTwiceIsTwoSteps)
{
    FilePathHistory history("/Music");
    ASSERT_TRUE(history.Enter("Loops"));
    ASSERT_TRUE(history.Back());
    ASSERT_TRUE(history.Enter("loops"));
    EXPECT_EQ(history.GetCurrentPath(), "/Music/loops");
    ASSERT_TRUE(history.Back());
    // Entering loops after Back replaces the forward step. The second Enter goes one level deeper,
    // so the steps are /Music, /Music/loops and /Music/loops/loops.
    ASSERT_TRUE(history.Enter("loops"));
    ASSERT_TRUE(history.Enter("loops"));
    EXPECT_EQ(history.GetVisited().size(), 3u);
}

// name labels the test case, and entered is what is passed to Enter(). It is a std::string so that
// a case can build a long name.
struct RefusedName
{
    const char* name;
    std::string entered;
};

class PathHistoryRefuses : public ::testing::TestWithParam<RefusedName>
{
};

TEST_P(PathHistoryRefuses, NamesThatAreNoSingleComponentOrTooLong)
{
    FilePathHistory history("/music");
    EXPECT_FALSE(history.Enter(GetParam().entered));
    EXPECT_EQ(history.GetCurrentPath(), "/music");
    // A refused name must leave no step behind, not even one with the same path.
    EXPECT_EQ(history.GetPosition(), 1);
}

INSTANTIATE_TEST_SUITE_P(Names, PathHistoryRefuses,
                         ::testing::Values(RefusedName{"Empty", ""}, RefusedName{"Dot", "."},
                                           RefusedName{"DotDot", ".."}, RefusedName{"Separator", "a/b"},
                                           RefusedName{"Absolute", "/etc"},
                                           RefusedName{"NameTooLong", std::string(NAME_MAX + 1, 'x')}),
                         CaseName());

TEST(PathHistory, APathLongerThanTheFileSystemTakesIsRefused)
{
    FilePathHistory history("/music");
    // At 200 characters the name itself is allowed, so only the whole path can be refused.
    // Starting from 6 characters, a step adds 201: with a PATH_MAX of 4096, 20 steps give 4026 and
    // the next would give 4227.
    const std::string name(200, 'n');
    int entered = 0;
    while (history.Enter(name))
        ++entered;
    EXPECT_LT(history.GetCurrentPath().size(), static_cast<size_t>(PATH_MAX));
    EXPECT_GT(entered, 10);
    EXPECT_FALSE(history.Enter(name));
}

} // namespace
