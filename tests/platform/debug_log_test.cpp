// The debug log: first line, percent signs, cut length, assertions.
#include <gtest/gtest.h>

#include <string>

#include "platform/d3d9/dx_error.h"
#include "platform/log/debug_log.h"
#include "platform/win32.h"
#include "common/debug_log_text.h"

namespace {

TEST(DebugLog, BeginsWithTheCompileLine)
{
    // Text written beforehand must be gone after BeginDebugLog, or the log would not start with
    // the compile line.
    DebugLog("%s", "from before\n");
    BeginDebugLog();
    const std::string log = DebugLogText();
    EXPECT_EQ(log.rfind("Begin debug log compiled at ", 0), 0u);
    // The first blank line is also the end of the log, so nothing follows the opening.
    EXPECT_EQ(log.find("\n\n"), log.size() - 2);
}

TEST(DebugLog, PercentSignsReachTheLogUnchanged)
{
    DebugLog("%s", "file 100%.wav\n");
    // The alert's text goes to the log too.
    AlertBox("%s", "cannot open 50%d.wav\n");
    EXPECT_TRUE(DebugLogHas("file 100%.wav\n"));
    EXPECT_TRUE(DebugLogHas("cannot open 50%d.wav\n"));
}

TEST(DebugLog, LongMessagesAreCutAt511Characters)
{
    // The mark limits the comparison to what is logged after it.
    const DebugLogMark mark;
    DebugLog("%s", std::string(600, 'x').c_str());
    EXPECT_EQ(mark.Since(), std::string(511, 'x'));
}

TEST(DebugLog, AssertionsAreLoggedAndExecutionGoesOn)
{
    int after = 0;
    ASSERT(1 == 2);
    // Reached only if the failed assertion returns.
    after = 1;
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(DebugLogHas("Assertion Failure in debug_log_test.cpp Line "));
}

TEST(DebugLog, DeviceErrorsAreNamed)
{
    // This code is D3DERR_DEVICELOST; a result of 0 must add no entry naming D3D_OK.
    ReportDXError(static_cast<HRESULT>(0x88760868u));
    ReportDXError(0);
    EXPECT_TRUE(DebugLogHas("**** DX ERROR ****\nError : D3DERR_DEVICELOST\n**** DX ERROR ****\n"));
    EXPECT_FALSE(DebugLogHas("D3D_OK"));
}

} // namespace
