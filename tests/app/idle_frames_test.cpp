// Frames only when something changed: the loop of the real application draws nothing on an idle main menu, only
// the pulsing cursor on an idle track screen, and still draws whole frames for input, playback and a hint that
// comes after its delay.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/my_d3d_application.h"
#include "arranger/main_menu.h"
#include "arranger/track_arranger.h"
#include "common/test_environment.h"
#include "core/frame_demand.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "platform/d3d9/d3d9_gl.h"
#include "platform/time/timer.h"
#include "platform/window/messages.h"
#include "platform/window/window_messages.h"
#include "song/song_data.h"

namespace {

// A run that goes wrong still ends: this many frames drawn, or this long, and the window closes.
constexpr int kFrameLimit = 900;
constexpr uint32_t kTimeLimitMs = 15000;
// Frame slots left out in a row that count as idle: half a second at 60 a second.
constexpr int kIdleSlots = 30;

struct DrawnFrame
{
    uint32_t time; // when it began
    uint32_t end;
    FrameNeed need;
    RectF area;
    uint32_t hintState;
    uint32_t hintStart; // when the hint began to wait
};

class IdleRecordingApp : public CMyD3DApplication
{
public:
    std::vector<DrawnFrame> frames;
    int skipped = 0;
    int skippedInARow = 0;
    uint32_t started = 0;
    // A widget under the mouse that asks for its hint every frame.
    bool askHint = false;

    using CMyD3DApplication::Render3DEnvironment;

    void Close() { PostMessage(m_hWnd, WM_CLOSE, 0, 0); }

protected:
    HRESULT Render() override
    {
        GlobalScope& scope = GetGlobalScope();
        const uint32_t now = timeGetTime();
        if (started == 0)
            started = now;
        const FrameNeed need = scope.frameDemand.Need(now);
        if (askHint) {
            const float area[4] = {800.0f, 450.0f, 1000.0f, 550.0f};
            scope.toolTip.SetText("A hint", area, 4242, 0, nullptr);
        }
        const HRESULT hr = CMyD3DApplication::Render();
        frames.push_back(
            {now, timeGetTime(), need, scope.frameDemand.Area(), scope.toolTip.state, scope.toolTip.startTime});
        skippedInARow = 0;
        OnFrame();
        if (frames.size() >= static_cast<size_t>(kFrameLimit) || now - started > kTimeLimitMs)
            Close();
        return hr;
    }
    void FrameSkipped() override
    {
        CMyD3DApplication::FrameSkipped();
        ++skipped;
        ++skippedInARow;
        OnSkipped();
        if (started != 0 && timeGetTime() - started > kTimeLimitMs)
            Close();
    }
    virtual void OnFrame() {}
    virtual void OnSkipped() {}
};

LPARAM At(int x, int y)
{
    return MAKELPARAM(x, y);
}

// The main menu, once it has slid in, has nothing that moves: the loop leaves every frame out until a mouse
// move, draws whole frames for it, and leaves them out again.
class MainMenuIdleApp : public IdleRecordingApp
{
public:
    int stage = 0;
    size_t framesBeforeInput = 0;
    size_t framesAfterInput = 0;

protected:
    void OnSkipped() override
    {
        if (skippedInARow != kIdleSlots)
            return;
        if (stage == 0) {
            framesBeforeInput = frames.size();
            PostMessage(m_hWnd, WM_MOUSEMOVE, 0, At(500, 400));
            stage = 1;
        } else if (stage == 1) {
            framesAfterInput = frames.size() - framesBeforeInput;
            stage = 2;
            Close();
        }
    }
};

TEST(IdleFrames, AnIdleMainMenuDrawsNothingUntilInputComes)
{
    GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 1;
    MainMenuIdleApp app;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(app.stage, 2) << "the menu never stood still: " << app.frames.size() << " frames, " << app.skipped
                            << " left out";
    ASSERT_GT(app.framesBeforeInput, 0u);
    EXPECT_EQ(app.frames[app.framesBeforeInput - 1].need, FRAME_WHOLE);
    EXPECT_GE(app.framesAfterInput, static_cast<size_t>(FrameDemand::kFramesAfterInput)) << "the move is drawn";
    for (size_t i = app.framesBeforeInput; i < app.framesBeforeInput + app.framesAfterInput; ++i)
        EXPECT_EQ(app.frames[i].need, FRAME_WHOLE) << "frame " << i;
}

// The idle track screen redraws only its pulsing cells (the cursor, a selected cell), thirty times a second, and
// nothing else; a hint whose widget the mouse rests on still comes after its delay in a whole frame, and fades in
// over whole frames.
class TrackScreenIdleApp : public IdleRecordingApp
{
public:
    size_t hoverFrame = 0;
    uint32_t hoverTime = 0;

protected:
    void OnFrame() override
    {
        const DrawnFrame& frame = frames.back();
        if (hoverFrame == 0 && frame.time - started > 1500) {
            hoverFrame = frames.size();
            hoverTime = frame.time;
            PostMessage(m_hWnd, WM_MOUSEMOVE, 0, At(900, 500));
            askHint = true;
        }
        if (hoverFrame != 0 && frame.time - hoverTime > kToolTipDelayMs + kToolTipFadeMs + 500)
            Close();
    }
};

TEST(IdleFrames, AnIdleTrackScreenRedrawsOnlyItsPulsingCellsAndAHintComesWhole)
{
    GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 0;
    TrackScreenIdleApp app;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    SongCell* selected = GetSongData().GetCell(2, 3);
    ASSERT_NE(selected, nullptr);
    selected->selectionFlags = CELL_SEL_VOLUME;
    EXPECT_EQ(app.Run(), 0);
    selected->selectionFlags = 0;
    ASSERT_NE(app.hoverFrame, 0u);

    // Idle: from half a second after the start until the mouse moves. The load meter may take its next average
    // in a whole frame when its window closes (on a busy machine its bar shows); nothing else draws whole.
    int partial = 0;
    int whole = 0;
    uint32_t firstIdle = 0, lastIdle = 0;
    for (size_t i = 0; i + 1 < app.hoverFrame; ++i) {
        const DrawnFrame& frame = app.frames[i];
        if (frame.time - app.started < 500)
            continue;
        if (frame.need != FRAME_PARTIAL) {
            ++whole;
            continue;
        }
        // The cells, not the screen.
        EXPECT_LT(frame.area.right - frame.area.left, 400.0f);
        EXPECT_LT(frame.area.bottom - frame.area.top, 200.0f);
        if (partial++ == 0)
            firstIdle = frame.time;
        lastIdle = frame.time;
    }
    ASSERT_GT(partial, 1);
    EXPECT_LE(whole * 400, static_cast<int>(lastIdle - firstIdle) + 400) << whole << " whole idle frames";
    const double perSecond = (partial - 1) * 1000.0 / std::max<uint32_t>(1, lastIdle - firstIdle);
    EXPECT_LE(perSecond, 1000.0 / FrameDemand::kPartialFrameMs + 1.0);
    EXPECT_GT(app.skipped, 0) << "frames were left out between the cursor's";

    // The hint: once its delay is over a whole frame comes without input, and every frame of its fade is whole.
    size_t shown = 0;
    for (size_t i = app.hoverFrame; i < app.frames.size(); ++i)
        if (app.frames[i].hintState == TOOLTIP_SHOWING) {
            shown = i;
            break;
        }
    ASSERT_NE(shown, 0u) << "the hint never showed";
    const uint32_t due = app.frames[shown].hintStart + kToolTipDelayMs + 1;
    const uint32_t fadeEnd = due - 1 + kToolTipFadeMs;
    size_t checked = 0;
    for (size_t i = app.hoverFrame + 1; i < app.frames.size(); ++i) {
        const bool afterDelay = app.frames[i].time >= due && app.frames[i - 1].time < due;
        const bool inFade = app.frames[i - 1].hintState == TOOLTIP_SHOWING && app.frames[i - 1].end < fadeEnd;
        if (afterDelay || inFade) {
            EXPECT_EQ(app.frames[i].need, FRAME_WHOLE) << "hint frame " << i - app.hoverFrame;
            ++checked;
        }
    }
    EXPECT_GE(checked, 2u);
    GetGlobalScope().toolTip.Hide();
}

// Playback moves the play position and the meters with no input: every frame while it plays is whole, and the
// one after it stops.
TEST(IdleFrames, PlaybackDrawsEveryFrameWhole)
{
    GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 0;
    IdleRecordingApp app;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    FrameDemand& demand = GetGlobalScope().frameDemand;
    for (int i = 0; i < 20; ++i)
        app.Render3DEnvironment();
    EXPECT_NE(demand.Need(timeGetTime()), FRAME_WHOLE) << "idle before playing";
    cTrackArranger* arranger = GetTrackArranger();
    ASSERT_NE(arranger, nullptr);
    arranger->StartPlayback();
    for (int i = 0; i < 5; ++i) {
        app.Render3DEnvironment();
        EXPECT_EQ(demand.Need(timeGetTime()), FRAME_WHOLE) << "frame " << i << " while playing";
    }
    arranger->StopPlayback(true);
    app.Render3DEnvironment();
    EXPECT_EQ(demand.Need(timeGetTime()), FRAME_WHOLE) << "the frame after it stopped shows it stopped";
    app.Render3DEnvironment();
    EXPECT_NE(demand.Need(timeGetTime()), FRAME_WHOLE) << "idle again";
    app.Close();
    EXPECT_EQ(app.Run(), 0);
}

} // namespace
