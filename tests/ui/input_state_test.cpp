// The input records fed as the window reports a user's mouse and keys: positions (also past the window's edges),
// the wheel, auto-repeat, double clicks from the timing of two presses, drag and drop, the mark, the focus, the
// neutral readings while input is withheld, and the keyboard.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "common/case_names.h"
#include "core/global_scope.h"
#include "core/screen_geometry.h"
#include "core/sound_fx_manager.h"
#include "core/tfunctor.h"
#include "platform/window/cursors.h"
#include "platform/window/messages.h"
#include "platform/window/virtual_keys.h"
#include "interface_object.h"
#include "common/widget_fixture.h"

namespace {

// Feeds mouse, wheel and key events through the fixture's window and checks what the shared input
// record then reports. Positions and the button mask can be read straight after an event, while
// fresh presses, pulses, wheel steps and drag progress come out of the next Frame call. Input()
// reaches the one record in the global scope, so each expectation rests on the order of events,
// Advance and Frame before it. Where a reading lasts for a single frame, the test takes it in a
// callback passed to Frame. The drag tests also collect the cursor ids that the scope is asked to
// show.
class InputTest : public WidgetTest
{
protected:
    InputState& Input() { return Scope().inputState; }
};

TEST_F(InputTest, PositionsAreSignedAsACapturedMouseReportsThem)
{
    MoveTo(120, 80);
    EXPECT_EQ(Input().GetMouse().x, 120.0f);
    EXPECT_EQ(Input().GetMouse().y, 80.0f);
    // With the button held, positions beyond the window still arrive and are negative. Read as an
    // unsigned 16-bit value, -15 would come out as 65521.
    PressLeft();
    MoveTo(-15, -3); // dragged past the left and top edges
    EXPECT_EQ(Input().GetMouse().x, -15.0f);
    EXPECT_EQ(Input().GetMouse().y, -3.0f);
    EXPECT_EQ(Input().GetMouse().buttons, MOUSE_LEFT_DOWN);
    PressRight();
    ReleaseLeft();
    // The buttons form a mask, so releasing the left one must clear its bit alone and leave the
    // right one set.
    EXPECT_EQ(Input().GetMouse().buttons, MOUSE_RIGHT_DOWN);
    ReleaseRight();
    EXPECT_EQ(Input().GetMouse().buttons, 0u);
}

TEST_F(InputTest, HitTestHelpersReadTheMouseForMinusOne)
{
    MoveTo(50, 40);
    // The mouse at 50, 40 lies in the area that runs from 40, 30 for 20 pixels each way.
    EXPECT_EQ(PointInArea(-1, -1, 40, 30, 20, 20), S_OK);
    EXPECT_EQ(PointInArea(-1, 35, 40, 30, 20, 20), S_OK) << "x from the mouse, y as given";
    // The rectangle ends at 49, so the mouse at x 50 is one pixel past it.
    EXPECT_EQ(PointInRect(-1, -1, RectF{0, 0, 49, 49}), E_FAIL);
    // Here the mouse really is at -1, the value that also means "use the mouse". Both readings
    // give the same x, which lies between -5 and 5.
    MoveTo(-1, 10);
    EXPECT_EQ(PointInArea(-1, -1, -5, 5, 10, 10), S_OK);
}

// Wheel deltas as WM_MOUSEWHEEL carries them, in one frame each or together, and the direction each frame sees.
struct WheelCase
{
    const char* name;
    std::vector<int> deltas;
    // When true, a frame runs after each delta and uses up its step before the recorded frames
    // begin.
    bool framesBetween;
    // The length also sets how many frames are recorded. A closing WHEEL_NONE shows that no step
    // is left over.
    std::vector<uint32_t> directions;
};

PRINT_CASE_NAME(WheelCase)

class WheelSteps : public InputTest, public ::testing::WithParamInterface<WheelCase>
{
};

TEST_P(WheelSteps, OneStepAFrame)
{
    const WheelCase& c = GetParam();
    for (int delta : c.deltas) {
        // The delta travels in the high word as a signed 16-bit value, so -120 is sent as 0xFF88
        // and has to be sign-extended when read.
        Message(WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0);
        if (c.framesBetween)
            Frame();
    }
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < c.directions.size(); ++i) {
        Frame();
        seen.push_back(Input().GetWheel());
    }
    EXPECT_EQ(seen, c.directions);
}

// A step takes 120 units, and fractions add up: 60 and 60 make one. Turning back does not
// subtract: after 240, a delta of -240 drops the two waiting forward steps and leaves two back
// steps, not zero.
const WheelCase kWheelCases[] = {
    {"TwoHalfNotchesMakeOneStep", {60, 60}, false, {WHEEL_FORWARD, WHEEL_NONE}},
    {"HalfANotchIsNoStep", {60}, false, {WHEEL_NONE}},
    {"ThreeNotchesAtOncePlayBackOverThreeFrames", {360}, false, {WHEEL_FORWARD, WHEEL_FORWARD, WHEEL_FORWARD, WHEEL_NONE}},
    {"ATurnBackReplacesTheStepsNotYetUsed", {240, -240}, false, {WHEEL_BACK, WHEEL_BACK, WHEEL_NONE}},
    {"ANotchBackEachFrame", {-120, -120}, true, {WHEEL_NONE}},
};

INSTANTIATE_TEST_SUITE_P(Deltas, WheelSteps, ::testing::ValuesIn(kWheelCases),
                         CaseName<WheelCase>);

TEST_F(InputTest, TheWheelOfTheWindowAndAHugeTurn)
{
    Wheel(1);
    Frame();
    EXPECT_EQ(Input().GetWheel(), WHEEL_FORWARD);
    Frame();
    EXPECT_EQ(Input().GetWheel(), WHEEL_NONE);
    Wheel(-1);
    Frame();
    EXPECT_EQ(Input().GetWheel(), WHEEL_BACK);

    // 32,767 is 273 notches; the record keeps at most a byte of them.
    Message(WM_MOUSEWHEEL, MAKEWPARAM(0, 32767), 0);
    int frames = 0;
    // The bound of 300 lies above the 273 notches sent, so a count that was not capped would end
    // the loop at 273 and fail the check below.
    for (; frames < 300; ++frames) {
        Frame();
        if (Input().GetWheel() == WHEEL_NONE)
            break;
    }
    // The count covers the frames that saw a step before the first empty one. It equals the
    // largest value of a signed byte.
    EXPECT_EQ(frames, 127);
}

TEST_F(InputTest, AHeldButtonPulsesFasterTheLongerItIsHeld)
{
    MoveTo(10, 10);
    PressLeft();
    std::vector<uint32_t> pulses;
    const uint32_t start = Now();
    // The clock moves 5 ms a frame and each expected pulse time is a multiple of 5, so pulses can
    // be compared exactly, without rounding to the next frame.
    for (uint32_t t = 0; t <= 1600; t += 5) {
        Frame();
        if (Input().GetLeftButton().pulse)
            pulses.push_back(Now() - start);
        Advance(5);
    }
    // The first pulse comes with the press. The gap then shrinks from 200 ms to 100 after 400 ms,
    // to 50 after one second and to 25 after a second and a half. The loops below stop short of
    // their upper limit so that 1000 and 1500 are not listed twice.
    std::vector<uint32_t> expected = {0, 200, 400};
    for (uint32_t t = 500; t < 1000; t += 100)
        expected.push_back(t);
    for (uint32_t t = 1000; t < 1500; t += 50)
        expected.push_back(t);
    for (uint32_t t = 1500; t <= 1600; t += 25)
        expected.push_back(t);
    EXPECT_EQ(pulses, expected);
}

TEST_F(InputTest, FreshPressesAndReleasesAreSeenInTheirFrameOnly)
{
    MoveTo(10, 10);
    Frame();
    PressLeft();
    Frame();
    // Held by reference, so the checks after later frames read the tracker's current state.
    MouseButton& left = Input().GetLeftButton();
    EXPECT_NE(left.JustPressed(), 0u);
    // This reading is inverted: it is 1 in ordinary frames and drops to 0 in the frame that sees
    // the release.
    EXPECT_EQ(left.NotJustReleased(), 1u);
    Frame();
    EXPECT_EQ(left.JustPressed(), 0u);
    ReleaseLeft();
    Frame();
    EXPECT_EQ(left.NotJustReleased(), 0u);
    Frame();
    EXPECT_EQ(left.NotJustReleased(), 1u);

    PressLeft();
    PressRight();
    Frame();
    // One call uses up the fresh presses of both buttons, although both went down in the same
    // frame.
    EXPECT_EQ(Input().ConsumeClicks(), 1u);
    EXPECT_EQ(left.JustPressed(), 0u) << "a consumed press is not fresh to later readers";
    EXPECT_EQ(Input().GetRightButton().JustPressed(), 0u);
}

struct DoubleClickCase
{
    const char* name;
    // Time from the first press to the second; dx and dy are the second press's offset from the
    // first.
    uint32_t gapMs;
    int dx;
    int dy;
    bool isDouble;
};

PRINT_CASE_NAME(DoubleClickCase)

class DoubleClicks : public InputTest, public ::testing::WithParamInterface<DoubleClickCase>
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        sounds_ = &InstallInterfaceSounds();
    }
    SoundFXManager* sounds_ = nullptr;
};

TEST_P(DoubleClicks, TwoPressesCloseInTimeAndPlace)
{
    const DoubleClickCase& c = GetParam();
    MoveTo(100, 100);
    PressLeft();
    Frame();
    EXPECT_EQ(Input().GetLeftButton().IsDoubleClick(), 0u) << "a first press";
    // The gap is split around the release. For 399 ms the parts are 199 and 200, so integer
    // division loses nothing and the presses are exactly 399 ms apart.
    Advance(c.gapMs / 2);
    ReleaseLeft();
    Frame();
    Advance(c.gapMs - c.gapMs / 2);
    MoveTo(100 + c.dx, 100 + c.dy);
    PressLeft();
    uint32_t seen = 0;
    uint32_t seenAgain = 0;
    uint32_t requested = SFX_NONE;
    // Both values are read inside the frame, where widgets would read them, because the double
    // click is gone by the next one.
    Frame([&] {
        seen = Input().GetLeftButton().IsDoubleClick();
        requested = sounds_->pending;
    });
    EXPECT_EQ(seen != 0, c.isDouble);
    EXPECT_EQ(requested, c.isDouble ? SFX_YES : SFX_NONE) << "a double click says yes";
    Frame([&] { seenAgain = Input().GetLeftButton().IsDoubleClick(); });
    EXPECT_EQ(seenAgain, 0u) << "only in the frame of the press";
}

// The time limit is exclusive: 399 ms passes and 400 does not. The accepted offsets add up to two
// pixels over both axes (1 + 1, 2 + 0), the refused ones to three (3 + 0, 2 + 1).
const DoubleClickCase kDoubleClickCases[] = {
    {"Within399MsAndOnePixelEachWay", 399, 1, 1, true},
    {"TwoPixelsInX", 399, 2, 0, true},
    {"At400MsItIsTwoClicks", 400, 1, 1, false},
    {"ThreePixelsApart", 399, 3, 0, false},
    {"TwoAndOnePixel", 200, -2, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Presses, DoubleClicks, ::testing::ValuesIn(kDoubleClickCases),
                         CaseName<DoubleClickCase>);

// A dragged thing that says where and how often it was drawn.
class Dragged : public cInterfaceObject
{
public:
    Dragged() : cInterfaceObject(nullptr)
    {
        width = 30;
        height = 10;
    }
    void Render(float atX, float atY) override
    {
        // The base call stores the position in x and y, which the tests compare with the mouse.
        cInterfaceObject::Render(atX, atY);
        ++renders;
    }
    int renders = 0;
};

class DragTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        // The list is static, so that the lambda below can reach it without a capture. It
        // therefore outlives each test and must be emptied here.
        cursors_.clear();
        Scope().changeCursor = [](uint32_t id) { cursors_.push_back(id); };
    }
    void TearDown() override
    {
        // The hook is removed before the base teardown, so cursor changes made there are not
        // recorded.
        Scope().changeCursor = nullptr;
        InputTest::TearDown();
    }
    static std::vector<uint32_t> cursors_;
};

std::vector<uint32_t> DragTest::cursors_;

TEST_F(DragTest, AMoveOfTwoPixelsIsNoDragButThreeStartIt)
{
    Dragged thing;
    CallCounter started;
    TSpecificFunctor<CallCounter> onStart(&started, &CallCounter::OnCall);
    MoveTo(100, 100);
    PressLeft();
    Frame();
    Input().BeginDrag(&thing, DRAG_EFFECT, 5, false, 4, -6, 0);
    Input().dragStartCallback = &onStart;
    EXPECT_EQ(Input().dropAllowed, 0);
    // One pixel on each axis makes two in all, which is still below the start of a drag. The later
    // move to 102, 101 makes 2 + 1 = 3.
    MoveTo(101, 101);
    Frame();
    EXPECT_FALSE(Input().IsDragging());
    EXPECT_EQ(thing.renders, 0);

    // A hint is put on show first, so that the start of the drag has something to take down.
    Scope().toolTip.state = TOOLTIP_SHOWING;
    Scope().toolTip.text = "hint";
    MoveTo(102, 101);
    Frame();
    EXPECT_TRUE(Input().IsDragging());
    EXPECT_EQ(started.calls, 1);
    EXPECT_EQ(started.lastSender, &thing);
    EXPECT_EQ(thing.renders, 0) << "nothing is drawn in the frame the drag starts";
    // The drag holds the focus under the input record's own id, which keeps other widgets from
    // taking the mouse meanwhile.
    EXPECT_TRUE(Scope().focusManager.HasFocus(static_cast<uint32_t>(Input().focusId)));
    EXPECT_EQ(Scope().toolTip.enabled, 0);
    EXPECT_EQ(Scope().toolTip.state, TOOLTIP_NONE);

    MoveTo(150, 120);
    Frame();
    EXPECT_EQ(thing.renders, 1);
    // The object is drawn at the mouse less the grab offset of 4, -6 and two more pixels on each
    // axis: 150 - 4 - 2 = 144 and 120 + 6 - 2 = 124.
    EXPECT_EQ(thing.x, 144.0f);
    EXPECT_EQ(thing.y, 124.0f);
    EXPECT_EQ(cursors_.back(), IDC_NO) << "no drop target took it";
    // The test plays the part of a drop target here by setting the flag itself.
    Input().dropAllowed = 1;
    Frame();
    EXPECT_EQ(cursors_.back(), IDC_ARROW);
    EXPECT_EQ(started.calls, 1);
}

TEST_F(DragTest, AReleaseDropsAfterTheFrameAndDropTargetsSeeItInThatFrame)
{
    Dragged thing;
    MoveTo(100, 100);
    PressLeft();
    Frame();
    Input().BeginDrag(&thing, DRAG_SOUND_CLIP, 0, true, 0, 0, 0);
    // The first frame after this move starts the drag and the second one draws it, so the release
    // below meets a drag in full progress.
    MoveTo(120, 100);
    Frame();
    MoveTo(130, 100);
    Frame();
    ASSERT_TRUE(Input().IsDragging());

    ReleaseLeft();
    cInterfaceObject* seenByTarget = nullptr;
    // Starts at 1, as the pointer above starts at null, so the checks fail if the callback does
    // not run.
    uint32_t downSeen = 1;
    const int before = thing.renders;
    // A drop target recognises a drop by the button being up while the dragged object is still
    // set. The object must therefore be cleared after the callback, not before it.
    Frame([&] {
        seenByTarget = Input().dragObject;
        downSeen = Input().GetLeftButton().down;
    });
    EXPECT_EQ(seenByTarget, &thing);
    EXPECT_EQ(downSeen, 0u);
    EXPECT_EQ(thing.renders, before + 1) << "drawn one last time";
    EXPECT_EQ(Input().dragObject, nullptr);
    EXPECT_FALSE(Input().IsDragging());
    EXPECT_EQ(Scope().focusManager.focusId, 0u);
    EXPECT_EQ(Scope().toolTip.enabled, 1);
    EXPECT_EQ(cursors_.back(), IDC_ARROW);
}

TEST_F(DragTest, ARightPressEndsADragAndAReleaseBeforeMovingCancelsIt)
{
    Dragged thing;
    MoveTo(100, 100);
    PressLeft();
    Frame();
    Input().BeginDrag(&thing, DRAG_SOUND_CLIP, 0, false, 0, 0, 0);
    MoveTo(110, 100);
    Frame();
    // The left button is still down, so it is the right press alone that ends the drag.
    PressRight();
    Frame();
    EXPECT_EQ(Input().dragObject, nullptr);
    // Both buttons go up and a frame passes, so the second half begins with a fresh press.
    ReleaseRight();
    ReleaseLeft();
    Frame();

    Dragged other;
    PressLeft();
    Frame();
    Input().BeginDrag(&other, DRAG_SOUND_CLIP, 0, false, 0, 0, 0);
    ReleaseLeft();
    Frame();
    EXPECT_EQ(Input().dragObject, nullptr);
    EXPECT_EQ(other.renders, 0) << "cancelled without drawing";
}

TEST_F(DragTest, TheBoxBehindTheDraggedObjectIsDrawnOnTheScreen)
{
    Dragged thing;
    MoveTo(100, 100);
    PressLeft();
    Frame();
    Input().BeginDrag(&thing, DRAG_FILE_ENTRY, 0, true, 0, 0, 0);
    MoveTo(110, 100);
    Frame();
    MoveTo(310, 100); // the box would pass the right edge of the 320-pixel screen
    // Drops the draws of the earlier frames. The single draw left after the next frame is then the
    // box.
    recorder_->ClearRecord();
    Frame();
    ASSERT_EQ(recorder_->Draws().size(), 1u);
    const RecordedDraw& box = recorder_->Draws()[0];
    ASSERT_EQ(box.vertices.size(), 4u);
    // Black with an alpha of 127 out of 255, about half transparent.
    EXPECT_EQ(box.vertices[0].colour, 0x7F000000u);
    // Taking the largest x finds the right edge whatever order the corners come in. An object 30
    // wide near x 310 would otherwise reach about 340.
    float right = 0;
    for (const RecordedVertex& v : box.vertices)
        right = std::max(right, v.x);
    EXPECT_LE(right, 320.0f) << "moved back onto the screen";
}

TEST_F(InputTest, TheMarkNeedsMoreThanTenPixelsAndGoesAtTheNextFrame)
{
    MoveTo(50, 50);
    Input().MarkPosition();
    // Ten pixels on both axes is not enough, but eleven on x alone is. The axes are judged
    // separately, since a sum would give 20 here.
    MoveTo(60, 60);
    EXPECT_FALSE(Input().MovedFromMark());
    MoveTo(61, 50);
    EXPECT_TRUE(Input().MovedFromMark());
    // Clearing is put off to the next frame, so readers later in this frame still learn that the
    // mouse was dragged.
    Input().ClearMark();
    EXPECT_TRUE(Input().MovedFromMark()) << "until the next frame begins";
    Frame();
    EXPECT_FALSE(Input().MovedFromMark());

    MoveTo(0, 50);
    Input().MarkPosition();
    MoveTo(200, 200);
    EXPECT_FALSE(Input().MovedFromMark()) << "a mark at x 0 is no mark";
}

TEST_F(InputTest, AFreshPressFreesAFocusNobodyGaveBackAndSoDoesLosingTheWindow)
{
    // No widget stands behind this id, so nothing will give the focus back. A plain frame leaves
    // it alone; a fresh press clears it and logs the id.
    Scope().focusManager.TakeFocus(77);
    MoveTo(10, 10);
    Frame();
    EXPECT_TRUE(Scope().focusManager.HasFocus(77));
    PressLeft();
    Frame();
    EXPECT_EQ(Scope().focusManager.focusId, 0u);
    EXPECT_EQ(LogLinesWith("Cleared a focus the hard way, was 77, now 0\n"), 1);

    Scope().focusManager.TakeFocus(78);
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    // The event names the fixture's window, as a real focus loss would.
    lost.window.windowID = SDL_GetWindowID(window_);
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    MoveTo(11, 10); // delivers the queue
    EXPECT_EQ(Scope().focusManager.focusId, 0u);
}

TEST_F(InputTest, WhileWithheldReadersGetTheNeutralSet)
{
    MoveTo(100, 90);
    PressLeft();
    PressRight();
    Wheel(1);
    // The events came in while input was live. Withholding it before the frame hides them from
    // readers without erasing them.
    Input().SetLive(false);
    Frame();
    EXPECT_FALSE(Input().IsLive());
    EXPECT_EQ(Input().GetMouse().x, 0.0f);
    EXPECT_EQ(Input().GetMouse().y, 0.0f);
    EXPECT_EQ(Input().GetMouse().buttons, 0u);
    EXPECT_EQ(Input().GetLeftButton().JustPressed(), 0u);
    EXPECT_EQ(Input().GetRightButton().JustPressed(), 0u);
    EXPECT_EQ(Input().GetWheel(), WHEEL_NONE);
    EXPECT_EQ(Input().GetLiveMouse().x, 100.0f) << "what the window reported is kept";
    Input().SetLive(true);
    // The held buttons show again at once, with no new press and no frame in between.
    EXPECT_EQ(Input().GetMouse().buttons, MOUSE_LEFT_DOWN | MOUSE_RIGHT_DOWN);
}

TEST_F(InputTest, ResetForgetsTheButtonsAndThePosition)
{
    MoveTo(100, 90);
    PressLeft();
    Frame();
    Input().Reset();
    EXPECT_EQ(Input().GetMouse().buttons, 0u);
    EXPECT_EQ(Input().GetMouse().x, 0.0f);
    EXPECT_EQ(Input().left.down, 0u);
    // Resetting must leave the double-click time at 400 ms, the limit the double-click cases rely
    // on, and must not wipe the pointer back to this record.
    EXPECT_EQ(Input().left.doubleClickTime, 400u);
    EXPECT_EQ(Input().left.owner, &Input()) << "the tracker still reads this record";
}

TEST_F(InputTest, KeysArriveThroughTheWindow)
{
    KeyboardState& keys = Scope().keyboardState;
    KeyDown(SDLK_DELETE);
    // Delete fills its own field and the last key, but not the arrow field; an arrow key fills the
    // arrow field and replaces the last key.
    EXPECT_EQ(keys.deleteKey, static_cast<uint32_t>(VK_DELETE));
    EXPECT_EQ(keys.lastKeyDown, static_cast<uint32_t>(VK_DELETE));
    EXPECT_EQ(keys.arrowKey, 0u);
    KeyDown(SDLK_UP);
    EXPECT_EQ(keys.arrowKey, static_cast<uint32_t>(VK_UP));
    EXPECT_EQ(keys.lastKeyDown, static_cast<uint32_t>(VK_UP));
    Frame();
    EXPECT_EQ(keys.arrowKey, 0u) << "the frame's keys are forgotten at its end";
    // No key release was sent, so the held reading outlasts the frame that cleared the arrow.
    EXPECT_EQ(keys.keyHeld, 1u);
}

} // namespace
