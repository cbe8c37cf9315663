// The debug log: first line, percent signs, cut length, assertions.
#include <gtest/gtest.h>

#include <string>

#include "platform/d3d9/dx_error.h"
#include "platform/log/debug_log.h"
#include "platform/win32.h"
#include "common/test_environment.h"

namespace {

std::string Log()
{
    return ReadWholeFile(TestFolder() + "bin/debuglog.txt");
}

TEST(DebugLog, BeginsWithTheCompileLine)
{
    BeginDebugLog();
    EXPECT_EQ(Log().rfind("Begin debug log compiled at ", 0), 0u);
    EXPECT_NE(Log().find("\n\n"), std::string::npos);
}

TEST(DebugLog, PercentSignsReachTheLogUnchanged)
{
    BeginDebugLog();
    DebugLog("%s", "file 100%.wav\n");
    AlertBox("%s", "cannot open 50%d.wav\n");
    EXPECT_NE(Log().find("file 100%.wav\n"), std::string::npos);
    EXPECT_NE(Log().find("cannot open 50%d.wav\n"), std::string::npos);
}

TEST(DebugLog, LongMessagesAreCutAt511Characters)
{
    BeginDebugLog();
    const std::string before = Log();
    DebugLog("%s", std::string(600, 'x').c_str());
    EXPECT_EQ(Log().size() - before.size(), 511u);
}

TEST(DebugLog, AssertionsAreLoggedAndExecutionGoesOn)
{
    BeginDebugLog();
    int after = 0;
    ASSERT(1 == 2);
    after = 1;
    EXPECT_EQ(after, 1);
    EXPECT_NE(Log().find("Assertion Failure in debug_log_test.cpp Line "), std::string::npos);
}

TEST(DebugLog, DeviceErrorsAreNamed)
{
    BeginDebugLog();
    ReportDXError(static_cast<HRESULT>(0x88760868u));
    ReportDXError(0);
    EXPECT_NE(Log().find("**** DX ERROR ****\nError : D3DERR_DEVICELOST\n**** DX ERROR ****\n"), std::string::npos);
    EXPECT_EQ(Log().find("D3D_OK"), std::string::npos);
}

} // namespace
