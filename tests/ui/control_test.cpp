// Controls: the press, drag and release driven by the mouse, disabling, values with their listener, messages and
// undo, the value tool tip; value ramps over the test clock.
#include <gtest/gtest.h>

#include <vector>

#include "common/case_names.h"
#include "core/global_scope.h"
#include "core/tfunctor.h"
#include "core/undo_action.h"
#include "core/undo_manager.h"
#include "ui/interface_control.h"
#include "ui/value_ramp.h"
#include "common/widget_fixture.h"

namespace {

// A 40 by 20 control that records what its press machine asks of it.
class Probe : public cInterfaceControl
{
public:
    // The size is fixed because the tests count on it: drawn at 50, 50 the control reaches to 90
    // across and 70 down.
    explicit Probe(cInterfaceObject* parentObject) : cInterfaceControl(parentObject)
    {
        width = 40;
        height = 20;
    }
    // Update follows the drawing, so one drawn frame moves the press machine on by one step, using
    // the position just drawn. The tests count frames on that basis.
    void Render(float atX, float atY) override
    {
        cInterfaceControl::Render(atX, atY);
        Update();
    }
    void Drag(float mouseX, float mouseY) override { drags.push_back({mouseX, mouseY}); }
    void OnRelease() override { ++releases; }

    struct Point
    {
        float x, y;
    };
    std::vector<Point> drags;
    int releases = 0;
};

class ControlTest : public WidgetTest
{
protected:
    // The focus manager belongs to the shared scope, so a test that takes the focus by hand also
    // has to release it.
    FocusManager& Focus() { return Scope().focusManager; }
};

// Follows one press through its states, a frame at a time: held, released, then idle.
TEST_F(ControlTest, APressHoldsTheMouseThroughTheDragUntilTheRelease)
{
    MessageLog parent;
    Probe control(&parent);
    control.value = 0.25f;
    auto draw = [&] { control.Render(50, 50); };
    MoveTo(60, 55);
    Frame(draw);
    // The pointer already rested on the control for a frame with the button up, so this frame sees
    // a fresh press.
    PressLeft();
    Frame(draw);
    EXPECT_EQ(control.GetDragState(), PRESS_HELD);
    EXPECT_TRUE(Focus().HasFocus(static_cast<uint32_t>(control.objectId)));
    EXPECT_EQ(control.pressX, 60.0f);
    // The value is noted when the press begins, next to the mouse position, and so is at hand as
    // the starting point of a drag.
    EXPECT_EQ(control.valueAtPress, 0.25f);

    // Once the control holds the focus, the pointer no longer has to be over it. Drag gets the raw
    // position, negative coordinates included.
    MoveTo(200, -10); // far outside, above the window
    Frame(draw);
    ASSERT_FALSE(control.drags.empty());
    EXPECT_EQ(control.drags.back().x, 200.0f);
    EXPECT_EQ(control.drags.back().y, -10.0f);
    ReleaseLeft();
    Frame(draw);
    EXPECT_EQ(control.GetDragState(), PRESS_RELEASED);
    // The frame that sees the button go up only changes the state. The parent hears of it in the
    // next frame, when the control returns to idle.
    EXPECT_EQ(parent.Count(MSG_STATE_CHANGED), 0);
    Frame(draw);
    EXPECT_EQ(control.GetDragState(), PRESS_IDLE);
    EXPECT_EQ(control.releases, 1);
    EXPECT_EQ(Focus().focusId, 0u);
    EXPECT_EQ(parent.Count(MSG_STATE_CHANGED), 1);
}

TEST_F(ControlTest, APressNeedsTheMouseFreeOfOthersAndCountsWithinTheMargins)
{
    Probe control(nullptr);
    control.hitMarginX = 5;
    auto draw = [&] { control.Render(50, 50); };
    // The control starts at 50 and the margin of 5 widens it to 45, so 47 counts as a hit.
    MoveTo(47, 55); // left of the control, within the margin
    PressLeft();
    // A widget drawn before it took the mouse in this frame.
    Frame([&] {
        Focus().TakeFocus(999);
        draw();
    });
    EXPECT_EQ(control.GetDragState(), PRESS_IDLE);
    // The button has to be seen up for a frame before the next press can count as a new one. The
    // foreign focus is given back as well, since it would block that press too.
    ReleaseLeft();
    Frame(draw);
    Focus().ReleaseFocus(999);
    PressLeft();
    Frame(draw);
    EXPECT_EQ(control.GetDragState(), PRESS_HELD);
}

// Covers both moments of disabling: before a press, which is then ignored, and during one, which
// is then broken off.
TEST_F(ControlTest, ADisabledControlIgnoresPressesAndADisabledOneLetsGoWithoutAMessage)
{
    MessageLog parent;
    Probe control(&parent);
    auto draw = [&] { control.Render(50, 50); };
    control.flags = OBJ_DISABLED;
    MoveTo(60, 55);
    PressLeft();
    Frame(draw);
    EXPECT_EQ(control.GetDragState(), PRESS_IDLE);
    // Ends the ignored press while the control is still disabled, so that the button held down is
    // not taken for a press once the flag is cleared.
    ReleaseLeft();
    Frame(draw);

    control.flags = 0;
    PressLeft();
    Frame(draw);
    ASSERT_EQ(control.GetDragState(), PRESS_HELD);
    SendMessage(&parent, &control, MSG_SET_DISABLED, 1);
    // The mouse button is still down here, so it is the disabling and not a release that ends the
    // press.
    Frame(draw); // still held
    EXPECT_EQ(control.GetDragState(), PRESS_IDLE) << "a disabled control lets go";
    EXPECT_EQ(control.releases, 1);
    EXPECT_EQ(Focus().focusId, 0u) << "and gives the mouse back";
    // An ordinary release would have sent this message once; a press broken off calls OnRelease
    // but tells the parent nothing.
    EXPECT_EQ(parent.Count(MSG_STATE_CHANGED), 0);
}

struct ValueCase
{
    const char* name;
    // Passed with each SetValue call, whereas the next field is set on the control itself. Either
    // side can silence a change.
    uint32_t valueFlags;
    uint32_t controlFlags;
    // Counted over the two SetValue calls of the test, so 2 means that both were reported. The
    // listener and the parent must agree on it.
    int notifications;
    // The length of the undo history afterwards, which is expected to be empty when the test
    // starts.
    int32_t records;
};

PRINT_CASE_NAME(ValueCase)

class SetValueFlags : public ControlTest, public ::testing::WithParamInterface<ValueCase>
{
};

TEST_P(SetValueFlags, NotifyAndRecordAsTheyDecide)
{
    const ValueCase& c = GetParam();
    MessageLog parent;
    Probe control(&parent);
    control.childId = 31;
    control.flags = c.controlFlags;
    // Written straight to the field, so this starting value neither notifies nor leaves an undo
    // record.
    control.value = 0.5f;
    CallCounter counter;
    control.SetValueListener(new TSpecificFunctor<CallCounter>(&counter, &CallCounter::OnCall));
    control.SetValue(0.5f, c.valueFlags); // unchanged, and still it notifies
    control.SetValue(0.75f, c.valueFlags);
    EXPECT_EQ(control.value, 0.75f);
    EXPECT_EQ(counter.calls, c.notifications);
    // Has to stop the test on a mismatch, because the block below reads the last message heard and
    // needs at least one.
    ASSERT_EQ(parent.Count(MSG_VALUE_CHANGED), c.notifications);
    if (c.notifications) {
        EXPECT_EQ(counter.lastSender, &control);
        EXPECT_EQ(counter.lastData, &control.listenerData) << "the address of the listener-data word";
        const HeardMessage& last = parent.heard.back();
        EXPECT_EQ(last.value, 0.75f);
        EXPECT_EQ(last.oldValue, 0.5f);
    }
    EXPECT_EQ(Scope().undoManager->count, c.records);
}

// A change is reported unless the call or the control is silent. It is recorded only when the call
// asks with VALUE_UNDOABLE and the control allows it with CONTROL_UNDOABLE_VALUE; silence does not
// prevent that, as the last case shows. The unchanged first call counts like the second, hence 2
// instead of 1.
const ValueCase kValueCases[] = {
    {"PlainNotifies", 0, 0, 2, 0},
    {"SilentDoesNot", VALUE_SILENT, 0, 0, 0},
    {"ASilentControlNeverDoes", 0, CONTROL_SILENT, 0, 0},
    {"UndoableWithoutTheFlagIsNotRecorded", VALUE_UNDOABLE, 0, 2, 0},
    {"UndoableWithTheFlagIsRecorded", VALUE_UNDOABLE, CONTROL_UNDOABLE_VALUE, 2, 2},
    {"SilentAndUndoableIsRecordedQuietly", VALUE_UNDOABLE | VALUE_SILENT, CONTROL_UNDOABLE_VALUE, 0, 2},
};

INSTANTIATE_TEST_SUITE_P(Flags, SetValueFlags, ::testing::ValuesIn(kValueCases),
                         CaseName<ValueCase>);

TEST_F(ControlTest, UndoRestoresTheValueAndTellsTheParentAgain)
{
    MessageLog parent;
    Probe control(&parent);
    control.flags = CONTROL_UNDOABLE_VALUE;
    control.value = 1.0f;
    control.SetValue(3.0f, VALUE_UNDOABLE);
    UndoManager& undo = *Scope().undoManager;
    ASSERT_EQ(undo.count, 1);
    EXPECT_STREQ(undo.actions[0]->GetName(), "Control Set Action");
    undo.Undo();
    EXPECT_EQ(control.value, 1.0f);
    // One message came from the change to 3 and one from undoing it, the latter carrying the
    // restored value.
    ASSERT_EQ(parent.Count(MSG_VALUE_CHANGED), 2);
    EXPECT_EQ(parent.heard.back().value, 1.0f);
    EXPECT_EQ(parent.Count(MSG_STATE_CHANGED), 0) << "not a button";
    undo.Redo();
    EXPECT_EQ(control.value, 3.0f);
    // Undo and redo move through the history without adding to it, although both set the value.
    EXPECT_EQ(undo.count, 1);
}

TEST_F(ControlTest, ValueMessagesSetAndResend)
{
    MessageLog parent;
    Probe control(&parent);
    control.childId = 4;
    control.SetValue(0.3f, 0);
    ASSERT_EQ(parent.heard.size(), 1u);
    // A record as every change reports it (flags 1), passed on unchanged, sets silently.
    ControlValueMessage record{&control, 0.9f, 4, 1, 0.3f};
    // The message carries the record's address as an integer, so the record has to stay alive
    // until the call returns.
    SendMessage(&parent, &control, MSG_SET_VALUE, reinterpret_cast<uintptr_t>(&record));
    EXPECT_EQ(control.value, 0.9f);
    EXPECT_EQ(parent.heard.size(), 1u);
    // Reports the current value again without changing it, which lets the parent catch up with the
    // silent change before.
    SendMessage(&parent, &control, MSG_RESEND_VALUE, 0);
    ASSERT_EQ(parent.heard.size(), 2u);
    EXPECT_EQ(parent.heard[1].message, MSG_VALUE_CHANGED);
    EXPECT_EQ(parent.heard[1].value, 0.9f);
    SendMessage(&parent, &control, MSG_SET_VALUE, 0); // nothing to read
    EXPECT_EQ(control.value, 0.9f);
}

TEST_F(ControlTest, TheToolTipShowsTheValue)
{
    Probe control(nullptr);
    control.toolTipText = "Volume";
    control.value = 0.5f;
    MoveTo(60, 55);
    Frame([&] { control.Render(50, 50); });
    const cToolTipBodge& tip = Scope().toolTip;
    // The text is followed by a space and the value with two decimals, so 0.5 is shown as 0.50.
    EXPECT_EQ(tip.text, "Volume 0.50");
    EXPECT_EQ(tip.id, static_cast<uint32_t>(control.objectId));
    EXPECT_EQ(tip.rect[0], 50.0f);
    // The bottom edge: drawn at 50 with a height of 20.
    EXPECT_EQ(tip.rect[3], 70.0f);
}

// A ramp started at time 0 and updated every step milliseconds; the values it shows and when its end came.
struct RampCase
{
    const char* name;
    // What the ramp holds before Start. It matters when from is -1, which means going on from this
    // value.
    float initial;
    // The rate is the change per 100 milliseconds, so 0.5 moves the value by 0.25 in a step of 50.
    // Its sign need not match the direction.
    float from, to, rate;
    uint32_t delay;
    uint32_t step;
    std::vector<float> values; // after each update
    int endAtUpdate;           // -1: never
};

PRINT_CASE_NAME(RampCase)

class Ramps : public WidgetTest, public ::testing::WithParamInterface<RampCase>
{
};

TEST_P(Ramps, MoveAtTheirRate)
{
    const RampCase& c = GetParam();
    ValueRamp ramp;
    ramp.value = c.initial;
    CallCounter ends;
    TSpecificFunctor<CallCounter> onEnd(&ends, &CallCounter::OnCall);
    float out = -99.0f;
    ramp.Start(c.from, c.to, c.rate, c.delay, &onEnd, &out, false);
    EXPECT_EQ(out, c.from == -1.0f ? c.initial : c.from) << "the out value is set at once";
    int endedAt = -1;
    for (size_t i = 0; i < c.values.size(); ++i) {
        // The clock moves on after the checks, so the first update happens at time 0 and shows the
        // starting value.
        ramp.Update();
        EXPECT_FLOAT_EQ(ramp.value, c.values[i]) << "update " << i;
        EXPECT_FLOAT_EQ(out, c.values[i]) << "update " << i;
        // Keeps the index of the first update at which the end had been reported; later ones
        // cannot overwrite it.
        if (ends.calls == 1 && endedAt < 0)
            endedAt = static_cast<int>(i);
        Advance(c.step);
    }
    EXPECT_EQ(endedAt, c.endAtUpdate);
    EXPECT_LE(ends.calls, 1) << "the end comes once";
}

// The last step is cut short at the target: 0.5 + 0.5 stops at 0.6. With a delay of 100 the
// updates at 0, 50 and 100 show 0, and the one at 150 shows 0.25, counting just the 50
// milliseconds since the delay ran out. That case stops at 0.5, so no end is expected. A ramp
// already at its target ends with the second update, not the first.
const RampCase kRampCases[] = {
    {"UpAtAQuarterEvery50Ms", 0, 0, 1, 0.5f, 0, 50, {0, 0.25f, 0.5f, 0.75f, 1, 1}, 4},
    {"DownTheRateTurnsItself", 0, 1, 0, 0.5f, 0, 50, {1, 0.75f, 0.5f, 0.25f, 0, 0}, 4},
    {"NeverPastTheTarget", 0, 0, 0.6f, 1.0f, 0, 50, {0, 0.5f, 0.6f}, 2},
    {"FromMinusOneGoesOnFromWhereItStands", 0.5f, -1, 1, 0.5f, 0, 50, {0.5f, 0.75f, 1}, 2},
    {"ADelayHoldsItAndTheFirstStepCoversOneFrame", 0, 0, 1, 0.5f, 100, 50, {0, 0, 0, 0.25f, 0.5f}, -1},
    {"RateZeroNeverArrives", 0, 0, 1, 0.0f, 0, 50, {0, 0, 0}, -1},
    {"RateZeroAtTheTargetEnds", 0, 1, 1, 0.0f, 0, 50, {1, 1}, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, Ramps, ::testing::ValuesIn(kRampCases),
                         CaseName<RampCase>);

TEST_F(ControlTest, ARampHeadingForItsTargetIsNotRestartedUnlessForced)
{
    ValueRamp ramp;
    CallCounter ends;
    TSpecificFunctor<CallCounter> onEnd(&ends, &CallCounter::OnCall);
    ramp.Start(0, 1, 0.5f, 0, &onEnd, nullptr, false);
    ramp.Update();
    Advance(100);
    ramp.Update();
    EXPECT_FLOAT_EQ(ramp.value, 0.5f);
    const uint32_t started = ramp.startTime;
    // Same target and still moving, so the call is ignored. The 0.5 reached so far stands, and
    // another 100 milliseconds bring the ramp to 1.
    ramp.Start(-1, 1, 0.5f, 0, &onEnd, nullptr, false);
    EXPECT_EQ(ramp.startTime, started) << "its timing is kept";
    Advance(100);
    ramp.Update();
    EXPECT_EQ(ends.calls, 1);
    ramp.Start(-1, 1, 0.5f, 0, &onEnd, nullptr, false);
    EXPECT_EQ(ramp.active, 0) << "a finished ramp is not started again";
    ramp.Start(0, 1, 0.5f, 0, &onEnd, nullptr, true);
    EXPECT_EQ(ramp.active, 1) << "force starts it again";
    EXPECT_EQ(ramp.value, 0.0f);
}


TEST_F(ControlTest, AMovingRampAsksForTheNextFrameAndAFinishedOneDoesNot)
{
    FrameDemand& demand = GetGlobalScope().frameDemand;
    ValueRamp ramp;
    ramp.Start(0, 1, 0.5f, 100, nullptr, nullptr, false);
    // The updates fall at 0, 100, 200 and 300 milliseconds. The ramp waits at 0 for the first two,
    // but a waiting ramp needs frames as well; it then shows 0.5, and on reaching 1 it stops
    // asking.
    for (const bool moving : {true, true, true, false}) {
        // Begins a new frame so that Need answers for this round's Update and not for an earlier
        // request.
        demand.FrameBegun(0);
        ramp.Update();
        EXPECT_EQ(demand.Need(0) == FRAME_WHOLE, moving) << "at " << ramp.value;
        Advance(100);
    }
    ValueRamp quiet;
    // This ramp is also still on its way to 1 when updated, so the missing request comes from this
    // switch alone.
    quiet.asksForFrames = 0;
    quiet.Start(0, 1, 0.5f, 0, nullptr, nullptr, false);
    demand.FrameBegun(0);
    quiet.Update();
    EXPECT_NE(demand.Need(0), FRAME_WHOLE) << "a ramp that shows only with input asks for nothing";
}

} // namespace
