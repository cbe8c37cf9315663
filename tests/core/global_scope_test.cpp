// The global scope after static construction, and its guarded second loads.
#include <gtest/gtest.h>

#include <string>

#include "common/debug_log_text.h"
#include "common/test_environment.h"
#include "core/app_settings.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/text_manager.h"
#include "platform/window/display.h"

namespace {

// Checks the one global scope that GetGlobalScope returns, first as static construction leaves it
// and then across two loads of the application settings. The load test rewrites the same script
// file between its calls and reads the debug log from a mark set before each, so the two loads are
// told apart by both the stored name and the logged assertion.
TEST(GlobalScope, StaticConstructionLeavesSettingsTextsAndTheDesktopSize)
{
    GlobalScope& scope = GetGlobalScope();
    EXPECT_EQ(scope.settings.size(), SETTING_COUNT);
    EXPECT_NE(scope.textManager, nullptr);
    EXPECT_EQ(scope.clearColour, 0xFF000000u);
    EXPECT_EQ(scope.focusManager.nextId, 2u) << "the input state draws the first id";
    EXPECT_EQ(scope.inputState.focusId, 1);
    EXPECT_EQ(scope.keyboardState.live, 1);
    int width = 0, height = 0;
    GetDesktopSize(&width, &height);
    EXPECT_EQ(scope.screenWidth, static_cast<float>(width));
    EXPECT_EQ(scope.screenHeight, static_cast<float>(height));
    const std::string folder = scope.programFolder;
    // Stops the test here, since back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
}

TEST(GlobalScope, ASecondLoadOfTheApplicationSettingsIsLoggedAndReplacesTheFirst)
{
    WriteWholeFile(TestFolder() + "Scripts/AppSettings.script", "AppName = \"First\";\nDefaultBPM = 99;\n");
    GlobalScope& scope = GetGlobalScope();
    // The first load must find no settings, or it would count as a second one and log the
    // assertion.
    ASSERT_EQ(scope.appSettings, nullptr) << "the globals were built afresh for this test";
    const DebugLogMark first;
    scope.LoadAppSettings("");
    EXPECT_EQ(first.Since().find("Assertion Failure in GlobalScope Line 217\n"), std::string::npos) << first.Since();
    ASSERT_NE(scope.appSettings, nullptr);
    EXPECT_EQ(scope.appSettings->GetAppName(), "First");

    WriteWholeFile(TestFolder() + "Scripts/AppSettings.script", "AppName = \"Second\";\nDefaultBPM = 99;\n");
    const DebugLogMark second;
    scope.LoadAppSettings("");
    // The whole logged line is matched, its number included, so a changed number fails here.
    EXPECT_NE(second.Since().find("Assertion Failure in GlobalScope Line 217\n"), std::string::npos) << second.Since();
    ASSERT_NE(scope.appSettings, nullptr);
    EXPECT_EQ(scope.appSettings->GetAppName(), "Second");
}

} // namespace
