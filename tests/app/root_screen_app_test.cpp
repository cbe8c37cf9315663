// The application with its root screen in this process: the track screen is the current screen and draws the
// arranger's grid; a close request quits at once without unsaved changes and keeps the window with them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "app/my_d3d_application.h"
#include "arranger/clip_clipboard.h"
#include "arranger/track_arranger.h"
#include "common/case_name.h"
#include "common/debug_log_text.h"
#include "common/reference_picture.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "platform/d3d9/d3d9_gl.h"
#include "platform/window/messages.h"
#include "platform/window/window_messages.h"
#include "core/undo_manager.h"
#include "gfx/sprite_manager.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"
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
    // The program starts on the track screen, not on the main menu.
    GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 0;
    WriteWholeFile(TestFolder() + "Scripts/AppSettings.script",
                   ReadWholeFile(std::string(PULSEMILL_STAGE_DIR) + "/Scripts/AppSettings.script"));
    if (!std::filesystem::exists(TestFolder() + "Bitmaps"))
        std::filesystem::create_directory_symlink(std::string(PULSEMILL_STAGE_DIR) + "/Bitmaps",
                                                  TestFolder() + "Bitmaps");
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
    GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 0;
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

namespace {

enum class Gesture { CtrlDragOfAClip, RubberBand, VolumeStroke };

struct GestureCase
{
    const char* name;
    Gesture gesture;
};

void PrintTo(const GestureCase& c, std::ostream* out)
{
    *out << c.name;
}


class GestureShortcuts : public ::testing::TestWithParam<GestureCase>
{
protected:
    void Send(UINT message, WPARAM wParam, int x, int y)
    {
        app_.MsgProc(app_.GetWindow(), message, wParam, MAKELPARAM(x, y));
    }
    void Frames(int frames)
    {
        for (int i = 0; i < frames; ++i)
            ASSERT_EQ(app_.Render3DEnvironment(), S_OK);
    }
    int CellX(int bar) const
    {
        const float* rect = GetTrackArranger()->GetGridRect();
        return static_cast<int>(rect[0] + (static_cast<float>(bar) + 0.5f) * GetTrackArranger()->GetCellWidth());
    }
    int CellY(int track) const
    {
        const float* rect = GetTrackArranger()->GetGridRect();
        return static_cast<int>(rect[1] + (static_cast<float>(track) + 0.4f) * GetTrackArranger()->GetCellHeight());
    }
    SoundClip* NewClip()
    {
        auto* clip = new SoundClip;
        clip->length = 1;
        clip->oneBarSprite = GetGlobalScope().spriteManager->FindSprite("SoundClipSingle", false);
        clip->SetPath("Clips\\Gesture.clp");
        GetGlobalScope().clipPalette->Add(clip);
        return clip;
    }

    FrameCountingApp app_;
};

} // namespace

// Z and Y pressed in the middle of a gesture would step through the history under the edit it is making: a move
// would turn into a copy and the next undo reach an unrelated step. They wait until the gesture ends.
TEST_P(GestureShortcuts, UndoAndRedoPressedDuringTheGestureDoNothing)
{
    UseShippedData();
    ASSERT_EQ(app_.Create(nullptr, 109, 105), S_OK);
    cTrackArranger* arranger = GetTrackArranger();
    ASSERT_NE(arranger, nullptr);
    Frames(2);
    UndoManager& history = *GetGlobalScope().undoManager;
    history.Clear();
    // An earlier edit, recorded as an archive drop records it.
    SoundClip* earlier = NewClip();
    ASSERT_EQ(GetSongData().PlaceClip(earlier, 6, 8, 1), 6);
    history.AddAction(new cPasteAction(6, 8), false);
    SoundClip* moved = NewClip();
    ASSERT_EQ(GetSongData().PlaceClip(moved, 1, 1, 1), 1);

    const Uint8 ctrl = GetParam().gesture == Gesture::CtrlDragOfAClip ? 1 : 0;
    const_cast<Uint8*>(SDL_GetKeyboardState(nullptr))[SDL_SCANCODE_LCTRL] = ctrl;
    // The drag grabs the clip; the band and the stroke begin on an empty cell.
    const int startBar = GetParam().gesture == Gesture::CtrlDragOfAClip ? 1 : 3;
    if (GetParam().gesture == Gesture::VolumeStroke)
        arranger->SetEnvelopeView(2);
    Send(WM_MOUSEMOVE, 0, CellX(startBar), CellY(1));
    Frames(1);
    Send(WM_LBUTTONDOWN, 1, CellX(startBar), CellY(1));
    Frames(1);
    Send(WM_MOUSEMOVE, 1, CellX(4), CellY(3));
    Frames(2);
    ASSERT_TRUE(arranger->IsInGesture());
    const int32_t position = history.position;
    for (WPARAM key : {WPARAM('Z'), WPARAM('Y'), WPARAM('Z')}) {
        Send(WM_KEYDOWN, key, 0, 0);
        Frames(1);
        Send(WM_KEYUP, key, 0, 0);
        Frames(1);
    }
    EXPECT_EQ(history.position, position) << "nothing was undone or redone";
    Send(WM_LBUTTONUP, 0, CellX(4), CellY(3));
    Frames(2);
    const_cast<Uint8*>(SDL_GetKeyboardState(nullptr))[SDL_SCANCODE_LCTRL] = 0;
    EXPECT_FALSE(arranger->IsInGesture());
    EXPECT_EQ(GetSongData().GetClipAt(6, 8), earlier) << "the earlier edit stands";
    if (GetParam().gesture == Gesture::CtrlDragOfAClip) {
        EXPECT_EQ(GetSongData().GetClipAt(1, 1), nullptr) << "the move stayed a move";
        EXPECT_EQ(GetSongData().GetClipAt(3, 4), moved);
        history.Undo();
        EXPECT_EQ(GetSongData().GetClipAt(1, 1), moved) << "one undo takes the whole move back";
        EXPECT_EQ(GetSongData().GetClipAt(3, 4), nullptr);
        EXPECT_EQ(GetSongData().GetClipAt(6, 8), earlier);
    }
    // Once the gesture is over the keys work again.
    const int32_t after = history.position;
    Send(WM_KEYDOWN, 'Z', 0, 0);
    Frames(1);
    Send(WM_KEYUP, 'Z', 0, 0);
    Frames(1);
    EXPECT_EQ(history.position, after - 1);

    GetSongData().SetModified(false);
    PostMessage(app_.GetWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app_.Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Gestures, GestureShortcuts,
                         ::testing::Values(GestureCase{"CtrlDragOfAClip", Gesture::CtrlDragOfAClip},
                                           GestureCase{"RubberBand", Gesture::RubberBand},
                                           GestureCase{"VolumeStroke", Gesture::VolumeStroke}),
                         CaseName());
