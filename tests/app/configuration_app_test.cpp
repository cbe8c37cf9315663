// The configuration screen in the whole program: the Configuration key opens it, a changed option confirmed is
// followed at once, written to the registry, and in force at the next start.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/my_d3d_application.h"
#include "app/static_globals.h"
#include "arranger/track_grid.h"
#include "common/test_environment.h"
#include "config/config_page.h"
#include "config/config_screen.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "platform/registry/registry.h"
#include "platform/window/messages.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_messages.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"

namespace {

class ConfigApp : public CMyD3DApplication
{
public:
    using CD3DApplication::Render3DEnvironment;

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(Render3DEnvironment(), S_OK);
    }
    void Click(int x, int y)
    {
        MsgProc(GetWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        Frames(1);
        MsgProc(GetWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Frames(2);
        MsgProc(GetWindow(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Frames(2);
    }
    void ClickOn(const cInterfaceObject* object)
    {
        ASSERT_NE(object, nullptr);
        Click(static_cast<int>(object->x + object->width / 2), static_cast<int>(object->y + object->height / 2));
    }
    void Key(WPARAM key)
    {
        MsgProc(GetWindow(), WM_KEYDOWN, key, 0);
        Frames(1);
        MsgProc(GetWindow(), WM_KEYUP, key, 0);
        Frames(1);
    }
};

void UseShippedData()
{
    for (const char* file : {"Scripts/AppSettings.script", "Language/Language.csv"})
        WriteWholeFile(TestFolder() + file, ReadWholeFile(std::string(PULSEMILL_STAGE_DIR) + "/" + file));
    std::filesystem::create_directory_symlink(std::string(PULSEMILL_STAGE_DIR) + "/Bitmaps", TestFolder() + "Bitmaps");
}

// Starts on the track screen, not the main menu, and opens the configuration with its key.
void OpenConfiguration(ConfigApp& app, cConfigScreen** screen)
{
    GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 0;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    app.Frames(2);
    app.Key('O');
    ASSERT_EQ(app.GetRootScreen().GetScreenId(), SCREEN_CONFIGURATION);
    *screen = app.GetRootScreen().GetConfigScreen();
}

} // namespace

TEST(ConfigurationInTheProgram, AToolTipModeAndAShortcutConfirmedAreFollowedAtOnceAndAfterARestart)
{
    UseShippedData();
    // The language table is read when the globals are made: again, now that it is in the folder.
    DestroyStaticGlobals();
    ConstructStaticGlobals();
    {
        ConfigApp app;
        cConfigScreen* screen = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenConfiguration(app, &screen));
        TrackGrid& root = app.GetRootScreen();
        // The Play shortcut's key box, then Q.
        app.ClickOn(screen->GetTab(CONFIG_PAGE_SHORTCUTS));
        app.ClickOn(screen->GetPage(CONFIG_PAGE_SHORTCUTS)->GetOptionWidget(0));
        app.Key('Q');
        app.ClickOn(screen->GetTab(CONFIG_PAGE_INTERFACE));
        ASSERT_EQ(screen->GetCurrentPage(), CONFIG_PAGE_INTERFACE);
        // The tool-tip list is the page's first option: its second item, "short".
        const cInterfaceObject* tips = screen->GetPage(CONFIG_PAGE_INTERFACE)->GetOptionWidget(0);
        app.Click(static_cast<int>(tips->x) + 60, static_cast<int>(tips->y) + 26 + 15 + 7);
        // Confirm is the second caption button of the screen.
        const cInterfaceObject* confirm = nullptr;
        int seen = 0;
        for (const ChildRecord& record : screen->children.records)
            if (dynamic_cast<cInterfaceButtonCaption*>(record.object) && seen++ == 1)
                confirm = record.object;
        app.ClickOn(confirm);
        EXPECT_EQ(GetPrefVal(SETTING_TOOL_TIPS)->value, 1);
        EXPECT_EQ(GetGlobalScope().toolTip.mode, 1u);
        EXPECT_EQ(app.GetShortcutTable().MatchKeyDown('Q'), ACTION_PLAY) << "the new key is in force at once";
        EXPECT_NE(ReadWholeFile(RegistryFilePath()).find("\"Tool Tips\"=dword:00000001"), std::string::npos);
        // The notice that the change is complete at the next start; confirming it goes to the track screen.
        ASSERT_TRUE(GetInterfaceRoot()->IsDialogOpen());
        app.ClickOn(GetInterfaceRoot()->GetDialog()->GetShownButton(0));
        EXPECT_EQ(root.GetScreenId(), SCREEN_TRACK);
        PostMessage(app.GetWindow(), WM_CLOSE, 0, 0);
        EXPECT_EQ(app.Run(), 0);
    }
    DestroyStaticGlobals();
    ConstructStaticGlobals();
    EXPECT_EQ(GetPrefVal(SETTING_TOOL_TIPS)->value, 1);
    EXPECT_EQ(GetGlobalScope().toolTip.mode, 1u);
    ConfigApp again;
    // Straight onto the track screen, not the main menu.
    GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 0;
    ASSERT_EQ(again.Create(nullptr, 109, 105), S_OK);
    EXPECT_EQ(again.GetShortcutTable().MatchKeyDown('Q'), ACTION_PLAY);
    EXPECT_EQ(again.GetShortcutTable().MatchKeyDown(VK_RETURN), -1);
    PostMessage(again.GetWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(again.Run(), 0);
}

// The main menu asked for while options are changed: the question comes first, and leaving shows the menu.
TEST(ConfigurationInTheProgram, TheMainMenuAskedForWithChangesShowsAfterTheQuestion)
{
    UseShippedData();
    DestroyStaticGlobals();
    ConstructStaticGlobals();
    ConfigApp app;
    cConfigScreen* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenConfiguration(app, &screen));
    TrackGrid& root = app.GetRootScreen();
    app.ClickOn(screen->GetTab(CONFIG_PAGE_INTERFACE));
    const cInterfaceObject* tips = screen->GetPage(CONFIG_PAGE_INTERFACE)->GetOptionWidget(0);
    app.Click(static_cast<int>(tips->x) + 60, static_cast<int>(tips->y) + 26 + 15 + 7);
    ASSERT_TRUE(screen->AnyChanged());
    // As the top bar's menu button asks.
    EXPECT_FALSE(root.ToggleScreen(SCREEN_MAIN_MENU));
    app.Frames(2);
    ASSERT_TRUE(GetInterfaceRoot()->IsDialogOpen());
    EXPECT_FALSE(app.MainMenuShows()) << "not before the question is answered";
    app.ClickOn(GetInterfaceRoot()->GetDialog()->GetShownButton(0));
    EXPECT_TRUE(app.MainMenuShows());
    PostMessage(app.GetWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run(), 0);
}
