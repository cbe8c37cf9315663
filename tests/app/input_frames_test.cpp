// Input shorter than a frame: every press, release and character the window reports reaches a frame of its own
// when a later message would replace it, in order and where it happened.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/my_d3d_application.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/input_state.h"
#include "platform/time/timer.h"
#include "platform/window/messages.h"
#include "platform/window/window_messages.h"

namespace {

// What each frame's widgets could read of the mouse and the keyboard.
struct FrameInput
{
    bool pressed;
    bool released;
    bool doubleClick;
    float pressX;
    char character;
};

class InputRecordingApp : public CMyD3DApplication
{
public:
    std::vector<FrameInput> frames;
    size_t closeAfterFrames = 0;
    DWORD* clock = nullptr; // when set, every frame moves it on by frameMs
    DWORD frameMs = 0;

protected:
    HRESULT Render() override
    {
        GlobalScope& scope = GetGlobalScope();
        // The frame forgets its keys at its end, so the character is read before.
        const auto character = static_cast<char>(scope.keyboardState.character);
        const HRESULT hr = CMyD3DApplication::Render();
        MouseButton& left = scope.inputState.GetLeftButton();
        const bool pressed = left.JustPressed() != 0;
        frames.push_back({pressed, left.NotJustReleased() == 0, pressed && left.IsDoubleClick() != 0,
                          left.thisPressX, character});
        if (frames.size() == closeAfterFrames)
            PostMessage(m_hWnd, WM_CLOSE, 0, 0);
        // The frames counted on are asked for: the loop leaves out frames in which nothing changed.
        else if (frames.size() < closeAfterFrames)
            scope.frameDemand.RequestFrame();
        if (clock)
            *clock += frameMs;
        return hr;
    }
};

LPARAM At(int x, int y)
{
    return MAKELPARAM(x, y);
}

TEST(InputFrames, ClicksAndCharactersQuickerThanAFrameEachReachAFrame)
{
    InputRecordingApp app;
    app.closeAfterFrames = 12;
    // Straight onto the track screen, not the main menu.
    GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 0;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    const HWND window = app.GetWindow();
    // A double click and three typed characters, all waiting before a single frame is drawn, then a move
    // away: without a frame between them only the last of each would be seen.
    PostMessage(window, WM_MOUSEMOVE, 0, At(100, 120));
    PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 120));
    PostMessage(window, WM_LBUTTONUP, 0, At(100, 120));
    PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 120));
    PostMessage(window, WM_LBUTTONUP, 0, At(100, 120));
    PostMessage(window, WM_MOUSEMOVE, 0, At(600, 500));
    for (char c : std::string("abc"))
        PostMessage(window, WM_CHAR, static_cast<WPARAM>(c), 1);
    EXPECT_EQ(app.Run(), 0);

    int presses = 0;
    int releases = 0;
    int doubleClicks = 0;
    std::string typed;
    for (const FrameInput& frame : app.frames) {
        presses += frame.pressed ? 1 : 0;
        releases += frame.released ? 1 : 0;
        doubleClicks += frame.doubleClick ? 1 : 0;
        if (frame.pressed) {
            EXPECT_EQ(frame.pressX, 100.0f) << "the press is seen where it happened, not where the mouse went";
        }
        if (frame.character)
            typed += frame.character;
    }
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(releases, 2);
    EXPECT_EQ(doubleClicks, 1) << "the second press follows the first within the double-click time";
    EXPECT_EQ(typed, "abc") << "every character, in order";
    ASSERT_GE(app.frames.size(), 2u);
    EXPECT_TRUE(app.frames[0].pressed) << "the first frame sees the press";
    EXPECT_TRUE(app.frames[1].released) << "and the next its release: a click";
}

DWORD g_slowClock = 0;

// Frames of 300 ms: the second press is handled two frames after the first, but it was made at once, so the
// double click is timed by when the presses happened, not by when their frames came.
TEST(InputFrames, ADoubleClickStaysOneWhenItsPressesWaitForSlowFrames)
{
    g_slowClock = 1000;
    SetTimeSource([] { return g_slowClock; });
    InputRecordingApp app;
    app.clock = &g_slowClock;
    app.frameMs = 300;
    app.closeAfterFrames = 6;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    const HWND window = app.GetWindow();
    PostMessage(window, WM_MOUSEMOVE, 0, At(100, 120));
    for (int i = 0; i < 2; ++i) {
        PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 120));
        PostMessage(window, WM_LBUTTONUP, 0, At(100, 120));
    }
    EXPECT_EQ(app.Run(), 0);
    SetTimeSource(nullptr);
    int doubleClicks = 0;
    for (const FrameInput& frame : app.frames)
        doubleClicks += frame.doubleClick ? 1 : 0;
    EXPECT_EQ(doubleClicks, 1);
    GetGlobalScope().inputState.Reset();
}

// Messages that replace nothing do not wait: a press and a key down with its character arrive together.
TEST(InputFrames, InputThatReplacesNothingArrivesInOneFrame)
{
    InputRecordingApp app;
    app.closeAfterFrames = 3;
    // Straight onto the track screen, not the main menu.
    GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 0;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    const HWND window = app.GetWindow();
    PostMessage(window, WM_MOUSEMOVE, 0, At(200, 220));
    PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, At(200, 220));
    PostMessage(window, WM_CHAR, 'q', 1);
    EXPECT_EQ(app.Run(), 0);
    ASSERT_FALSE(app.frames.empty());
    EXPECT_TRUE(app.frames[0].pressed);
    EXPECT_EQ(app.frames[0].character, 'q');
    EXPECT_EQ(app.frames[0].pressX, 200.0f);
    GetGlobalScope().inputState.Reset();
}

} // namespace
