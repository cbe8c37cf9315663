// The main menu in the application: shown at start when its box is ticked, sliding in and reacting only once it
// has arrived, an entry that slides it away onto its screen, the top bar's button that opens it, and the
// snapshot that draws the track screen without pumping the sound or running the frame's shortcuts again.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>

#include "app/my_d3d_application.h"
#include "arranger/main_menu.h"
#include "arranger/track_arranger.h"
#include "arranger/track_grid.h"
#include "arranger/track_top_bar.h"
#include "audio/sound_driver.h"
#include "config/cd_burner.h"
#include "common/reference_picture.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/key_shortcuts.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "platform/d3d9/d3d9_gl.h"
#include "gfx/sprite_manager.h"
#include "platform/window/messages.h"
#include "platform/window/window_messages.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"
#include "ui/interface_button.h"
#include "ui/interface_global.h"
#include "ui/ravo_utility.h"

namespace {

// Makes Render3DEnvironment callable from outside, so the tests draw frames one at a time between
// messages and Run() is left for closing.
class MenuApp : public CMyD3DApplication
{
public:
    using CD3DApplication::Render3DEnvironment;
};

// Prepares the data folder and the application object, but leaves Create to each test, because the
// start-up settings have to be chosen before it. TearDown closes the window through Run(), so a
// test has to leave a created application behind.
class MainMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The starting point is the track screen; a test that wants the menu at start sets this to
        // 1 before its Create.
        GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 0;
        WriteWholeFile(TestFolder() + "Scripts/AppSettings.script",
                       ReadWholeFile(std::string(PULSEMILL_STAGE_DIR) + "/Scripts/AppSettings.script"));
        // The skin, and the language table the entries' labels come from.
        for (const char* folder : {"Bitmaps", "Language"})
            if (!std::filesystem::exists(TestFolder() + folder))
                std::filesystem::create_directory_symlink(std::string(PULSEMILL_STAGE_DIR) + "/" + folder,
                                                          TestFolder() + folder);
        app_ = std::make_unique<MenuApp>();
        // The table is read when a TextManager is made, and the one from the globals may date from
        // before the Language folder was linked. A new one takes its place, and the old pointer is
        // kept for TearDown to put back.
        savedTexts_ = GetGlobalScope().textManager;
        GetGlobalScope().textManager = new TextManager("English");
    }
    void TearDown() override
    {
        // Cleared before the close is handled, so that a clip placed by a test does not leave the
        // song counted as changed while the program ends.
        GetSongData().SetModified(false);
        // Posted rather than handled on the spot: the message waits in the queue until Run() takes
        // it, which is what lets Run() return.
        PostMessage(app_->GetWindow(), WM_CLOSE, 0, 0);
        EXPECT_EQ(app_->Run(), 0);
        // The application goes while the TextManager it was using still exists; only then is that
        // one deleted and the saved pointer restored.
        app_.reset();
        GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 0;
        delete GetGlobalScope().textManager;
        GetGlobalScope().textManager = savedTexts_;
    }
    // Frames for about that long: the slides run on the real clock.
    void Frames(int milliseconds)
    {
        const uint32_t end = SDL_GetTicks() + static_cast<uint32_t>(milliseconds);
        while (SDL_GetTicks() < end) {
            ASSERT_EQ(app_->Render3DEnvironment(), S_OK);
            // At least 5 ms pass in each turn, so Frames(100) draws about 20 frames at most, and
            // fewer on a slow machine. A failed frame ends only this helper, not the test that
            // called it.
            SDL_Delay(5);
        }
    }
    // Only hands over the new position, with fractions cut off; callers draw frames afterwards so
    // that the widgets notice the hover.
    void MoveTo(float x, float y)
    {
        app_->MsgProc(app_->GetWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<int>(x), static_cast<int>(y)));
    }
    // Clicks where the last MoveTo left the mouse, as the button messages carry no position of
    // their own. Press and release each get a frame, so that the widgets see them one after the
    // other.
    void Click()
    {
        app_->MsgProc(app_->GetWindow(), WM_LBUTTONDOWN, 1, 0);
        ASSERT_EQ(app_->Render3DEnvironment(), S_OK);
        app_->MsgProc(app_->GetWindow(), WM_LBUTTONUP, 0, 0);
        ASSERT_EQ(app_->Render3DEnvironment(), S_OK);
    }

    // Made once the settings script is in place: the application reads it as it is made.
    std::unique_ptr<MenuApp> app_;
    TextManager* savedTexts_ = nullptr;
};

// Counts mixed blocks and is not reset, so a test compares it with a reading taken beforehand.
uint32_t g_blocks = 0;

class BlockCounter
{
public:
    uint32_t OnBlock(void*, void*)
    {
        ++g_blocks;
        return 0;
    }
};

} // namespace

TEST_F(MainMenu, WithItsBoxTickedTheProgramStartsOnTheMenuAndAnEntrySlidesItAwayOntoItsScreen)
{
    // Has to come before Create, after which the menu is already expected to show.
    GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 1;
    ASSERT_EQ(app_->Create(nullptr, 109, 105), S_OK);
    ASSERT_TRUE(app_->MainMenuShows());
    cMainMenu* menu = app_->GetMainMenu();
    ASSERT_NE(menu, nullptr);
    // The box's state is 2 when ticked and 1 when not, unlike the setting, which is 1 or 0.
    EXPECT_EQ(menu->GetStartUpBox()->state, 2) << "the box shows the setting";
    Frames(100);
    EXPECT_EQ(menu->state, MAIN_MENU_SLIDING_IN);
    Frames(1400);
    ASSERT_EQ(menu->state, MAIN_MENU_SHOWN) << "the last entry has arrived";
    EXPECT_TRUE(menu->HasSnapshot());

    const cMainMenuEntry* trackEntry = menu->GetEntry(1);
    // The entry's place is read only now that the slide is over. An entry at x 100 with width 200
    // would get the mouse at x 220.
    MoveTo(trackEntry->x + trackEntry->width * 0.6f, trackEntry->y + trackEntry->height * 0.5f);
    Frames(50);
    EXPECT_EQ(menu->GetSelectedEntry(), 1) << "hovering pre-selects the entry's screen";
    Click();
    // The click only starts the slide out; the menu counts as showing until that has ended.
    EXPECT_EQ(menu->state, MAIN_MENU_SLIDING_OUT);
    Frames(1500);
    EXPECT_FALSE(app_->MainMenuShows());
    EXPECT_EQ(app_->GetCurrentScreen(), &app_->GetRootScreen());
    EXPECT_EQ(app_->GetRootScreen().GetScreenId(), SCREEN_TRACK);
}

TEST_F(MainMenu, TheCDEntrySlidesAwayOntoTheCDScreen)
{
    GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 1;
    ASSERT_EQ(app_->Create(nullptr, 109, 105), S_OK);
    cMainMenu* menu = app_->GetMainMenu();
    ASSERT_NE(menu, nullptr);
    // A loaded machine draws fewer frames in the slide's time: waited for, within a limit.
    for (int waited = 0; waited < 10000 && menu->state != MAIN_MENU_SHOWN; waited += 100)
        Frames(100);
    ASSERT_EQ(menu->state, MAIN_MENU_SHOWN);
    const cMainMenuEntry* cdEntry = menu->GetEntry(3);
    MoveTo(cdEntry->x + cdEntry->width * 0.6f, cdEntry->y + cdEntry->height * 0.5f);
    Frames(50);
    EXPECT_EQ(menu->GetSelectedEntry(), 3);
    EXPECT_FALSE(GetInterfaceRoot()->IsDialogOpen()) << "nothing asks while the screen is only behind the menu";
    Click();
    // Up to 100 rounds of 100 ms, so a menu that never leaves fails the check below after about
    // ten seconds instead of hanging.
    for (int waited = 0; waited < 10000 && app_->MainMenuShows(); waited += 100)
        Frames(100);
    // Gives the CD screen some frames of its own before its capacity is read.
    Frames(100);
    EXPECT_FALSE(app_->MainMenuShows());
    TrackGrid& root = app_->GetRootScreen();
    EXPECT_EQ(root.GetScreenId(), SCREEN_CD);
    ASSERT_NE(root.GetCDBurner(), nullptr);
    EXPECT_EQ(root.GetCurrentToolScreen(), static_cast<cRavoUtility*>(root.GetCDBurner()));
    EXPECT_GT(root.GetCDBurner()->capacity, 0) << "measured once it shows";
}

TEST_F(MainMenu, TheTopBarsButtonOpensTheMenuAndTheBoxKeepsTheSetting)
{
    ASSERT_EQ(app_->Create(nullptr, 109, 105), S_OK);
    ASSERT_FALSE(app_->MainMenuShows()) << "the box is not ticked";
    Frames(50);
    const cInterfaceObject* button = app_->GetRootScreen().GetTopBar()->children.FindChild(TOP_MAIN_MENU);
    ASSERT_NE(button, nullptr);
    MoveTo(button->x + button->width * 0.5f, button->y + button->height * 0.5f);
    Frames(30);
    Click();
    ASSERT_TRUE(app_->MainMenuShows());
    EXPECT_EQ(app_->GetRootScreen().GetScreenId(), SCREEN_MAIN_MENU);
    cMainMenu* menu = app_->GetMainMenu();
    EXPECT_TRUE(menu->HasSnapshot()) << "the snapshot is taken as the menu opens";
    EXPECT_EQ(menu->GetStartUpBox()->state, 1);
    // Lets the slide finish, since the box does not react before that.
    Frames(1500);
    cInterfaceObject* box = menu->GetStartUpBox();
    MoveTo(box->x + 4.0f, box->y + box->height * 0.5f);
    Frames(30);
    Click();
    // The click took the setting from 0 to 1; TearDown sets it back for the next test.
    EXPECT_EQ(GetPrefVal(SETTING_MAIN_MENU_ON_START)->value, 1);
}

// The snapshot draws the whole track screen once more inside a frame: the sound driver must not render another
// buffer then, nor the arranger run the frame's shortcut a second time.
TEST_F(MainMenu, TheSnapshotPumpsNothingAndRunsNoShortcut)
{
    ASSERT_EQ(app_->Create(nullptr, 109, 105), S_OK);
    Frames(50);
    auto* clip = new SoundClip;
    clip->length = 1;
    clip->oneBarSprite = GetGlobalScope().spriteManager->FindSprite("SoundClipSingle", false);
    clip->SetPath("Clips\\Snapshot.clp");
    GetGlobalScope().clipPalette->Add(clip);
    ASSERT_EQ(GetSongData().PlaceClip(clip, 2, 2, 1), 2);
    cTrackArranger* arranger = GetTrackArranger();
    // Gives the Delete shortcut something to remove; with nothing selected, the check that the
    // clip survives would prove nothing.
    arranger->GetSelection().SelectClipAt(2, 2);

    BlockCounter counter;
    TSpecificFunctor<BlockCounter> hook(&counter, &BlockCounter::OnBlock);
    GetSoundDriver().SetMixHook(&hook);
    KeyShortcutTable& table = app_->GetShortcutTable();
    // Puts the table in the state of a frame in which Delete was pressed, without sending a key.
    // The array starts at FIRST_KEY_SHORTCUT, hence the subtraction.
    table.pressedMatch = table.shortcuts[ACTION_DELETE - FIRST_KEY_SHORTCUT];
    SDL_Delay(120); // buffers free to be filled, had the pump run
    const uint32_t blocks = g_blocks;
    app_->GetMainMenu()->CaptureTrackScreen();
    EXPECT_EQ(g_blocks, blocks) << "no buffer was mixed";
    EXPECT_EQ(GetSongData().GetClipAt(2, 2), clip) << "the Delete shortcut did not run again";
    EXPECT_FALSE(arranger->GetSelection().IsEmpty());
    EXPECT_EQ(table.GetPressedAction(), static_cast<int32_t>(ACTION_DELETE)) << "the frame keeps its shortcut";
    // Taken back before TearDown draws more frames, which could otherwise act on the shortcut.
    table.pressedMatch = nullptr;
    // The hook and its counter are locals, so the driver must let go of them before the test
    // returns.
    GetSoundDriver().SetMixHook(nullptr);
    arranger->GetSelection().Clear();
}

TEST_F(MainMenu, TheShownMenuMatchesTheStoredPicture)
{
    GetPrefVal(SETTING_BPP)->value = 1; // a 32-bit back buffer keeps every colour exact
    GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 1;
    ASSERT_EQ(app_->Create(nullptr, 109, 105), S_OK);
    // Hovering changes the selected entry and with it the picture, so the mouse is parked at a
    // fixed place near the top right corner.
    MoveTo(1000.0f, 10.0f);
    Frames(1600);
    ASSERT_EQ(app_->GetMainMenu()->state, MAIN_MENU_SHOWN);
    ASSERT_EQ(app_->Render3DEnvironment(), S_OK);
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadBackBufferPixels(app_->GetDevice(), pixels, width, height));
    ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/app/reference/main_menu_1024x768.png", width,
                           height, pixels, PictureTolerance{8, 400});
}
