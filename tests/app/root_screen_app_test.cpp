// The application with its root screen in this process: the track screen is the current screen and draws the
// arranger's grid; a close request quits at once without unsaved changes and keeps the window with them.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/my_d3d_application.h"
#include "arranger/track_arranger.h"
#include "common/debug_log_text.h"
#include "common/reference_picture.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "platform/d3d9/d3d9_gl.h"
#include "platform/window/messages.h"
#include "platform/window/window_messages.h"
#include "song/song_data.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"

namespace {

class FrameCountingApp : public CMyD3DApplication
{
public:
    using CD3DApplication::Render3DEnvironment;
    int frames = 0;
    std::vector<uint32_t> lastFrame;

protected:
    HRESULT Render() override
    {
        const HRESULT hr = CMyD3DApplication::Render();
        ++frames;
        int width = 0, height = 0;
        ReadBackBufferPixels(m_pd3dDevice, lastFrame, width, height);
        return hr;
    }
};

// The shipped application settings and skin, in the program's working folder.
void UseShippedData()
{
    WriteWholeFile(TestFolder() + "Scripts/AppSettings.script",
                   ReadWholeFile(std::string(PULSEMILL_STAGE_DIR) + "/Scripts/AppSettings.script"));
    std::filesystem::create_directory_symlink(std::string(PULSEMILL_STAGE_DIR) + "/Bitmaps", TestFolder() + "Bitmaps");
}

} // namespace

TEST(RootScreen, TheTrackScreenIsCurrentAndTheFrameDrawsTheGrid)
{
    UseShippedData();
    FrameCountingApp app;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    EXPECT_EQ(app.GetCurrentScreen(), &app.GetRootScreen());
    ASSERT_NE(GetTrackArranger(), nullptr);
    const uint32_t clear = GetGlobalScope().clearColour;
    ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    ASSERT_EQ(app.lastFrame.size(), 1024u * 768u);
    // Inside the grid, outside the range at bar 0, an empty cell shows, not the clear colour.
    const uint32_t cell = app.lastFrame[400 * 1024 + 700];
    EXPECT_NE(cell & 0x00FFFFFFu, clear & 0x00FFFFFFu);
    // Bars 8 to 14 of tracks 9 to 19 are empty cells on the stored track screen too, away from its cursor,
    // range and clips: the grid draws them alike.
    ExpectRegionMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/app/reference/track_screen_1024x768.png",
                                 1024, 768, app.lastFrame, PictureRegion{522, 318, 470, 330});
    PostMessage(app.GetWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run(), 0);
}

TEST(RootScreen, ACloseRequestWithUnsavedChangesKeepsTheWindowAndWithoutThemQuits)
{
    FrameCountingApp app;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    GetSongData().SetModified(true);
    EXPECT_EQ(app.MsgProc(app.GetWindow(), WM_CLOSE, 0, 0), 0);
    ASSERT_NE(GetInterfaceRoot(), nullptr);
    EXPECT_TRUE(GetInterfaceRoot()->IsDialogOpen()) << "the quit question is asked";
    EXPECT_EQ(GetInterfaceRoot()->GetDialog()->GetButtonCount(), 3);
    // The window still draws.
    const int frames = app.frames;
    ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    EXPECT_EQ(app.frames, frames + 1);
    EXPECT_NE(app.GetDevice(), nullptr);

    GetSongData().SetModified(false);
    PostMessage(app.GetWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.GetDevice(), nullptr);
}
