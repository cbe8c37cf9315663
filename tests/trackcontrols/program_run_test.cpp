// The whole program in this process, headless, on its first run: it starts on the demo song, Enter plays it from
// the cursor through SDL's disk driver, and Space stops it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/my_d3d_application.h"
#include "arranger/track_arranger.h"
#include "arranger/track_bottom_bar.h"
#include "arranger/track_top_bar.h"
#include "audio/audio_driver_switch.h"
#include "audio/sound_driver.h"
#include "common/debug_log_text.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "platform/window/messages.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_messages.h"
#include "song/song_data.h"
#include "song/song_transport.h"

namespace {

// Runs the application on the staged data and checks the transport, the lit Play button and the
// recorded sound. The class makes Render3DEnvironment public, so the test draws frames one at a
// time instead of entering the message loop. The program folder and the start settings must be in
// place before Create, which reads them. Key presses go straight to MsgProc, and Run is entered
// only at the end, to take the close message.
class RunningApp : public CMyD3DApplication
{
public:
    using CD3DApplication::Render3DEnvironment;
};

// The staged program folder's data beside the test's working folder, which the program takes as its own.
void UseStagedProgramFolder()
{
    const std::string stage = std::string(PULSEMILL_STAGE_DIR) + "/";
    // The settings script is copied, so a write to it stays in the test's folder. The other
    // folders are links, so a write through them would reach the stage itself.
    WriteWholeFile(TestFolder() + "Scripts/AppSettings.script", ReadWholeFile(stage + "Scripts/AppSettings.script"));
    for (const char* folder : {"Bitmaps", "DEMO SONGS", "Samples", "plugins", "Language"})
        std::filesystem::create_directory_symlink(stage + folder, TestFolder() + folder);
    GlobalScope& scope = GetGlobalScope();
    std::snprintf(scope.programFolder, sizeof(scope.programFolder), "%s", TestFolder().c_str());
}

// A frame follows both the press and the release, so the program sees the key down in one frame
// and up in the next.
void Key(RunningApp& app, UINT key)
{
    app.MsgProc(app.GetWindow(), WM_KEYDOWN, key, 0);
    app.Render3DEnvironment();
    app.MsgProc(app.GetWindow(), WM_KEYUP, key, 0);
    app.Render3DEnvironment();
}

// Counts the samples that are not zero in what has been recorded so far; silence adds nothing,
// however long it lasts.
size_t Sounding(const std::string& recording)
{
    size_t count = 0;
    for (const int16_t value : ReadRecording(recording))
        count += value != 0 ? 1 : 0;
    return count;
}

} // namespace

TEST(ProgramOnTheDemoSong, EnterPlaysItThroughTheSoundOutputAndSpaceStopsIt)
{
    UseStagedProgramFolder();
    const std::string recording = TestFolder() + "demo.raw";
    // Declared before the application, so it is destroyed after it and the disk output stays
    // chosen for the program's whole life.
    AudioDriverSwitch disk("disk", recording);
    RunningApp app;
    // Straight onto the track screen, where the transport keys work; the main menu has no transport.
    GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 0;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    // The request for the demo song is used up by the first start: it reads 0 once Create is done.
    EXPECT_EQ(GetPrefVal(SETTING_LOAD_DEMO_SONG)->value, 0);
    ASSERT_GT(GetSongData().GetLastUsedBar(), 0) << "the demo song is loaded\n" << DebugLogText();
    TrackGrid& grid = app.GetRootScreen();
    ASSERT_NE(grid.GetTopBar(), nullptr);
    EXPECT_STREQ(grid.GetTopBar()->GetSongName(), "DEVEZURE");
    // These frames give the program a chance to make a sound by itself, so the zero count below
    // means something.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    EXPECT_EQ(Sounding(recording), 0u) << "nothing plays before Enter";

    Key(app, VK_RETURN);
    EXPECT_TRUE(GetSongTransport().IsPlaying());
    EXPECT_EQ(GetSongTransport().GetLoopStartBar(), grid.GetArranger()->GetCursorBar()) << "from the cursor";
    EXPECT_TRUE(cTrackBottomBar::IsGroupButtonLit(GROUP_TRANSPORT, BAR_PLAY));
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    EXPECT_GT(GetSongTransport().GetInBarPosition() + static_cast<float>(GetSongTransport().GetCurrentBar()), 0.0f)
        << "the play position moves";
    const size_t heard = Sounding(recording);
    EXPECT_GT(heard, 1000u) << "the song comes out of the sound output";

    Key(app, VK_SPACE);
    EXPECT_FALSE(GetSongTransport().IsPlaying());
    EXPECT_FALSE(cTrackBottomBar::IsGroupButtonLit(GROUP_TRANSPORT, BAR_PLAY));

    // The message is posted, not sent, so it waits in the queue until Run fetches it. Run then
    // leaves its loop and returns the exit code 0.
    PostMessage(app.GetWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run(), 0);
}
