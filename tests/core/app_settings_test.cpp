// AppSettings from real script files, the shipped one included, and the global scope's LoadAppSettings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/debug_log_text.h"
#include "common/test_environment.h"
#include "core/app_settings.h"
#include "core/global_scope.h"

namespace {

// One entry for each of the 17 keys a full script can set. The missing-key tests below expect
// counts of 15 and 17 that depend on this number, so a new key needs an entry here, a line in
// kFullScript and new counts.
const char* const kAllKeys[] = {"AppName", "AppID", "AppBackCol", "AppMainMenuCol", "DefaultBPM", "ColourLCD",
                                "DarkColourLCD", "InterfaceFortyFiveDegree", "FileManSongComponentTextYOff",
                                "FileManSongComponentHiliteYOff", "MenuTextOffsetY", "MenuMenuEntryOffsetX",
                                "MenuMenuEntryOffsetY", "MenuListEntryOffsetX", "MenuListEntryOffsetY",
                                "MenuChainEntryOffsetX", "MenuChainEntryOffsetY"};

// Each value differs from the default that the tests below expect for its key, so a key that is
// skipped shows up. The nine offsets also differ from one another, which exposes a getter that
// returns its neighbour's value.
const char kFullScript[] =
    "AppName = \"Test Mill\";\nAppID = 42;\nAppBackCol = vector(1, 2, 3);\nAppMainMenuCol = vector(200, 100, 50);\n"
    "DefaultBPM = 140;\nColourLCD = vector(10, 20, 30);\nDarkColourLCD = vector(5, 6, 7);\n"
    "InterfaceFortyFiveDegree = true;\nFileManSongComponentTextYOff = 1.5;\nFileManSongComponentHiliteYOff = -2;\n"
    "MenuTextOffsetY = 3;\nMenuMenuEntryOffsetX = 4;\nMenuMenuEntryOffsetY = 5;\nMenuListEntryOffsetX = 6;\n"
    "MenuListEntryOffsetY = 7;\nMenuChainEntryOffsetX = 8;\nMenuChainEntryOffsetY = 9.25;\n";

// googletest builds a new fixture object for each test, so the log mark starts afresh and the
// counts cover only the messages of the running test.
class AppSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Loading a script overwrites these two globals, and a script without LCD keys takes its
        // colours from them. Resetting them here keeps one test's script from changing what the
        // next one expects.
        g_ColourLCD = 0xFF9CFF7D;
        g_DarkColourLCD = 0xFF66A852;
    }
    DebugLogMark log; // the log written by the test
};

TEST_F(AppSettingsTest, ReadsEveryKey)
{
    WriteWholeFile(TestFolder() + "full/Scripts/AppSettings.script", kFullScript);
    const AppSettings settings((TestFolder() + "full/").c_str());
    EXPECT_EQ(settings.GetFolder(), TestFolder() + "full/");
    EXPECT_EQ(settings.GetAppName(), "Test Mill");
    EXPECT_EQ(settings.GetAppID(), 42);
    // The three vector components become bytes from high to low under a top byte of 0xFF:
    // vector(1, 2, 3) gives 0xFF010203, and 200, 100, 50 give C8, 64, 32.
    EXPECT_EQ(settings.GetBackColour(), 0xFF010203u);
    EXPECT_EQ(settings.GetMainMenuColour(), 0xFFC86432u);
    EXPECT_EQ(settings.GetDefaultBPM(), 140);
    EXPECT_EQ(settings.GetColourLCD(), 0xFF0A141Eu);
    EXPECT_EQ(settings.GetDarkColourLCD(), 0xFF050607u);
    EXPECT_TRUE(settings.IsFortyFiveDegree());
    // Exact comparison works for these floats because 1.5, -2 and 9.25 have exact binary forms.
    EXPECT_EQ(settings.GetSongComponentTextYOff(), 1.5f);
    EXPECT_EQ(settings.GetSongComponentHiliteYOff(), -2.0f);
    EXPECT_EQ(settings.GetMenuTextOffsetY(), 3.0f);
    EXPECT_EQ(settings.GetMenuEntryOffsetX(), 4.0f);
    EXPECT_EQ(settings.GetMenuEntryOffsetY(), 5.0f);
    EXPECT_EQ(settings.GetListEntryOffsetX(), 6.0f);
    EXPECT_EQ(settings.GetListEntryOffsetY(), 7.0f);
    EXPECT_EQ(settings.GetChainEntryOffsetX(), 8.0f);
    EXPECT_EQ(settings.GetChainEntryOffsetY(), 9.25f);
    // The script's LCD colours become the process-wide ones.
    EXPECT_EQ(g_ColourLCD, 0xFF0A141Eu);
    EXPECT_EQ(g_DarkColourLCD, 0xFF050607u);
    EXPECT_EQ(log.Since().find("Could not find node"), std::string::npos);
}

TEST_F(AppSettingsTest, FolderWithoutSeparatorGetsOne)
{
    WriteWholeFile(TestFolder() + "full/Scripts/AppSettings.script", kFullScript);
    const AppSettings settings("full");
    // A backslash is added when the folder has no separator at its end. The test above shows that
    // a closing slash is kept as it is.
    EXPECT_EQ(settings.GetFolder(), "full\\");
    EXPECT_EQ(settings.GetAppName(), "Test Mill");
}

TEST_F(AppSettingsTest, ShippedScriptHasEveryKey)
{
    // The data folder as it ships beside the program.
    const AppSettings settings(PULSEMILL_SOURCE_DIR "/data/");
    // The log is streamed into the failure message so that it names the missing key.
    EXPECT_EQ(log.Since().find("Could not find node"), std::string::npos) << log.Since();
    EXPECT_EQ(log.Since().find("syntax error"), std::string::npos) << log.Since();
    EXPECT_EQ(settings.GetAppName(), "Pulsemill");
    EXPECT_GT(settings.GetDefaultBPM(), 0);
}

TEST_F(AppSettingsTest, MissingKeysKeepTheirDefaults)
{
    WriteWholeFile(TestFolder() + "partial/Scripts/AppSettings.script", "AppName = \"Partial\";\nDefaultBPM = 90;\n");
    // Differs from the value in SetUp, to prove that the default for a missing ColourLCD is read
    // from the global at load time and is not a constant.
    g_ColourLCD = 0xFF112233;
    const AppSettings settings((TestFolder() + "partial/").c_str());
    EXPECT_EQ(settings.GetAppName(), "Partial");
    EXPECT_EQ(settings.GetDefaultBPM(), 90);
    EXPECT_EQ(settings.GetAppID(), 0);
    EXPECT_EQ(settings.GetBackColour(), 0xFFFFFFFFu);
    EXPECT_EQ(settings.GetMainMenuColour(), 0xFFFFFFFFu);
    EXPECT_FALSE(settings.IsFortyFiveDegree());
    EXPECT_EQ(settings.GetColourLCD(), 0xFF112233u);
    EXPECT_EQ(settings.GetDarkColourLCD(), 0xFF66A852u);
    // The one offset whose default is not zero; the loop below covers the other eight.
    EXPECT_EQ(settings.GetChainEntryOffsetX(), 100.0f);
    for (float offset : {settings.GetMenuTextOffsetY(), settings.GetSongComponentTextYOff(),
                         settings.GetSongComponentHiliteYOff(), settings.GetMenuEntryOffsetX(),
                         settings.GetMenuEntryOffsetY(), settings.GetListEntryOffsetX(), settings.GetListEntryOffsetY(),
                         settings.GetChainEntryOffsetY()})
        EXPECT_EQ(offset, 0.0f);

    // The script sets 2 of the 17 keys, which leaves 15 alerts.
    EXPECT_EQ(log.Count("Could not find node "), 15u);
    for (const char* key : kAllKeys) {
        // The line break closes the key, so a longer key that starts with the same letters cannot
        // match.
        const std::string alert = std::string("Could not find node ") + key + "\nin script ";
        const bool present = std::string(key) == "AppName" || std::string(key) == "DefaultBPM";
        EXPECT_EQ(log.Count(alert), present ? 0u : 1u) << key;
    }
    // The folder keeps the slash it was given and the rest is joined with a backslash, hence the
    // mixed separators.
    EXPECT_NE(log.Since().find("in script " + TestFolder() + "partial/Scripts\\AppSettings.script.\n"), std::string::npos);
}

TEST_F(AppSettingsTest, MissingScriptAlertsEveryKey)
{
    // Nothing is written to this folder, so the script cannot be opened. The object is still
    // built, holds the defaults and logs one alert for each key, with <Unopened> in place of the
    // path.
    const AppSettings settings((TestFolder() + "nowhere/").c_str());
    EXPECT_EQ(settings.GetAppName(), "");
    EXPECT_EQ(settings.GetDefaultBPM(), 115);
    EXPECT_EQ(settings.GetColourLCD(), 0xFF9CFF7Du);
    EXPECT_EQ(g_ColourLCD, 0xFF9CFF7Du);
    EXPECT_EQ(log.Count("Could not find node "), 17u);
    EXPECT_EQ(log.Count("in script <Unopened>.\n"), 17u);
}

TEST_F(AppSettingsTest, GlobalScopeLoadsThemAndBuildsThePaths)
{
    // An empty folder name makes the script path relative, so the file goes straight under the
    // test folder.
    WriteWholeFile(TestFolder() + "Scripts/AppSettings.script", kFullScript);
    GlobalScope& scope = GetGlobalScope();
    scope.LoadAppSettings("");
    // Stops the test here on null, before the pointer is followed.
    ASSERT_NE(scope.appSettings, nullptr);
    EXPECT_EQ(scope.appSettings->GetAppName(), "Test Mill");
    EXPECT_EQ(scope.resolution.GetName(), "1024x768");
    EXPECT_EQ(scope.resolution.GetBitmapFolder(), "Bitmaps\\1024x768");
}

} // namespace
