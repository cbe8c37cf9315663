// Interface objects: ids, state changes with their sound, listener, message and undo record, flags, the hit
// tests against the mouse the window reported, the component's relaying, and the two drawing leaves.
#include <gtest/gtest.h>

#include <memory>

#include "common/case_names.h"
#include "core/global_scope.h"
#include "core/sound_fx_manager.h"
#include "core/tfunctor.h"
#include "core/undo_action.h"
#include "core/undo_manager.h"
#include "gfx/sprite.h"
#include "ui/interface_component.h"
#include "ui/interface_sprite.h"
#include "common/widget_fixture.h"

namespace {

// Checks how interface objects react to state changes, messages, the mouse and drawing, with the
// sound manager and undo manager taken from the shared scope. A state change goes out from the
// object to its listener, its parent, the pending sound and the undo record, and the tests count
// what reached each. Hit tests compare the object's last rendered position and its size with the
// mouse set by MoveTo. Drawing tests render inside a Frame callback and then read pixels or
// recorded draws. The sounds are installed after the base setup and before a test makes its
// objects.
class InterfaceObjectTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        sounds_ = &InstallInterfaceSounds();
    }
    SoundFXManager* sounds_ = nullptr;
};

TEST_F(InterfaceObjectTest, IdsComeFromTheFocusManagerInCreationOrder)
{
    cInterfaceObject first(nullptr);
    cInterfaceObject second(nullptr);
    EXPECT_GT(first.objectId, 1) << "id 1 is the input state's";
    // Ids are compared with each other, not with fixed numbers, since objects made earlier may
    // have used some up.
    EXPECT_EQ(second.objectId, first.objectId + 1);
    EXPECT_EQ(second.state, 0);
    EXPECT_EQ(second.messageId, MSG_STATE_CHANGED);

    // A plug-in's object made before the host hands its scope over.
    GlobalScope* scope = GlobalScopeOrNull();
    // With no scope bound there is no focus manager to hand out an id. The object is also
    // destroyed in this state, so its destructor has to manage without a scope too.
    BindGlobalScope(nullptr);
    auto early = std::make_unique<cInterfaceObject>(nullptr);
    const int32_t earlyId = early->objectId;
    early.reset();
    // The scope is bound again before the check, so a failure there cannot leave the rest of the
    // test without one.
    BindGlobalScope(scope);
    EXPECT_EQ(earlyId, kNoObjectId);
}

struct StateCase
{
    const char* name;
    uint32_t objectFlags;
    // The STATE_ flags passed to SetState. The fields after it hold the expected listener calls,
    // parent messages, undo records and pending sound.
    uint32_t mode;
    int listenerCalls;
    int messages;
    int32_t records;
    uint32_t sound;
};

PRINT_CASE_NAME(StateCase)

class SetStateModes : public InterfaceObjectTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(SetStateModes, NotifyAndRecordAsTheModeAndFlagsSay)
{
    const StateCase& c = GetParam();
    MessageLog parent;
    cInterfaceObject object(&parent);
    // Written directly, so that preparing the object sends no message and makes no sound.
    object.flags = c.objectFlags;
    CallCounter counter;
    // The 77 is the listener's own data. It comes back unchanged as a pointer-sized value with
    // each call.
    object.SetListener(new TSpecificFunctor<CallCounter>(&counter, &CallCounter::OnCall), 77);
    object.SetState(2, c.mode);

    EXPECT_EQ(object.state, 2);
    EXPECT_EQ(counter.calls, c.listenerCalls);
    if (c.listenerCalls) {
        EXPECT_EQ(counter.lastSender, &object);
        EXPECT_EQ(counter.lastData, reinterpret_cast<void*>(77));
    }
    // This stops the test on a wrong count, because the first entry of the list is read next.
    ASSERT_EQ(parent.Count(MSG_STATE_CHANGED), c.messages);
    if (c.messages) {
        EXPECT_EQ(parent.heard[0].sender, &object);
        EXPECT_EQ(parent.heard[0].state, 2);
    }
    EXPECT_EQ(Scope().undoManager->count, c.records);
    EXPECT_EQ(sounds_->pending, c.sound);
}

// A sound needs both the click flag and a change that is not silent. A record needs both the
// object's undo flag and the undoable mode, and silence does not hold it back, as the last case
// shows.
const StateCase kStateCases[] = {
    {"NotifiedWithoutSound", 0, STATE_NOTIFY, 1, 1, 0, SFX_NONE},
    {"ClickSoundOnANotifiedChange", OBJ_CLICK_SOUND, STATE_NOTIFY, 1, 1, 0, SFX_CLICK},
    {"SilentMeansNoSoundListenerOrMessage", OBJ_CLICK_SOUND, STATE_SILENT, 0, 0, 0, SFX_NONE},
    {"UndoableWithoutTheFlagNotifiesButRecordsNothing", 0, STATE_UNDOABLE, 1, 1, 0, SFX_NONE},
    {"UndoableWithTheFlagIsRecorded", OBJ_UNDOABLE_STATE, STATE_UNDOABLE, 1, 1, 1, SFX_NONE},
    {"SilentAndUndoableIsRecordedQuietly", OBJ_UNDOABLE_STATE, STATE_SILENT | STATE_UNDOABLE, 0, 0, 1, SFX_NONE},
};

INSTANTIATE_TEST_SUITE_P(Modes, SetStateModes, ::testing::ValuesIn(kStateCases),
                         CaseName<StateCase>);

TEST_F(InterfaceObjectTest, UndoAndRedoOfAStateChangeNotifyAgainAndRecordNothingNew)
{
    MessageLog parent;
    cInterfaceObject object(&parent);
    object.flags = OBJ_UNDOABLE_STATE;
    // Assigned without SetState, so the old value 1 leaves no message and no record behind. The
    // counts below start from the change to 2.
    object.state = 1;
    object.SetState(2, STATE_UNDOABLE);
    UndoManager& undo = *Scope().undoManager;
    ASSERT_EQ(undo.count, 1);
    EXPECT_STREQ(undo.actions[0]->GetName(), "Object Set State Action");
    EXPECT_EQ(undo.actions[0]->GetSize(), 24);

    undo.Undo();
    EXPECT_EQ(object.state, 1);
    // The change itself sent the first message and the undo the second; the redo brings the third.
    ASSERT_EQ(parent.Count(MSG_STATE_CHANGED), 2);
    EXPECT_EQ(parent.heard.back().state, 1);
    undo.Redo();
    EXPECT_EQ(object.state, 2);
    EXPECT_EQ(parent.Count(MSG_STATE_CHANGED), 3);
    // Undo and redo set the state without recording it. Otherwise each replay would add an action
    // and the count would grow past 1.
    EXPECT_EQ(undo.count, 1);
}

TEST_F(InterfaceObjectTest, FlagsAndTheBaseMessages)
{
    cInterfaceObject object(nullptr);
    object.SetFlags(0x30, true);
    EXPECT_EQ(object.flags, 0x30u);
    object.SetFlags(0x10, false);
    EXPECT_EQ(object.flags, 0x20u);
    // The flags stand at 0x20, so a bit-by-bit flip would give 0x40. Instead any set bit of the
    // group clears the whole group, and the next call, finding none set, sets them all.
    object.ToggleFlags(0x60); // one of the two is set: both go
    EXPECT_EQ(object.flags, 0x0u);
    object.ToggleFlags(0x60);
    EXPECT_EQ(object.flags, 0x60u);

    cInterfaceObject sender(nullptr);
    // Disabling touches the lowest bit alone: 0x60 becomes 0x61 and then goes back.
    SendMessage(&sender, &object, MSG_SET_DISABLED, 1);
    EXPECT_EQ(object.flags, 0x61u) << "the other flags stay";
    SendMessage(&sender, &object, MSG_SET_DISABLED, 0);
    EXPECT_EQ(object.flags, 0x60u);

    object.flags = OBJ_CLICK_SOUND;
    SendMessage(&sender, &object, MSG_ENTRY_SINGLE_CLICKED, 0);
    EXPECT_EQ(sounds_->pending, SFX_CLICK);

    // This message carries the address of the new state, not its value, so the variable must exist
    // while the message is handled. That is also why a parameter of 0 means there is nothing to
    // read.
    int32_t wanted = 2;
    SendMessage(&sender, &object, MSG_SET_STATE, reinterpret_cast<uintptr_t>(&wanted));
    EXPECT_EQ(object.state, 2);
    SendMessage(&sender, &object, MSG_SET_STATE, 0); // no state to read: nothing
    EXPECT_EQ(object.state, 2);

    // Nobody to send to, or nobody sending: nothing happens.
    SendMessage(nullptr, &object, MSG_SET_DISABLED, 1);
    SendMessage(&sender, nullptr, MSG_SET_DISABLED, 1);
    EXPECT_FALSE(object.HasFlags(OBJ_DISABLED));
}

struct HitCase
{
    const char* name;
    int mouseX;
    int mouseY;
    // Whether the plain rectangle counts the mouse as inside; the next field says the same of the
    // hit shape.
    bool over;
    bool inShape;
};

PRINT_CASE_NAME(HitCase)

class HitTests : public InterfaceObjectTest, public ::testing::WithParamInterface<HitCase>
{
};

// An object at (10, 20) of 100 by 50, with a hit shape from (10, 20) to (109, 69) and, on the right, to 110 x 70.
TEST_P(HitTests, EdgesAsTheTestsCountThem)
{
    const HitCase& c = GetParam();
    cInterfaceObject object(nullptr);
    // Rendering is what gives the object its position. The hit test uses the place of the last
    // render, so this must come before it.
    object.Render(10, 20);
    object.width = 100;
    object.height = 50;
    // Left, top, right and bottom, not a width and height.
    const float shape[4] = {10, 20, 110, 70};
    MoveTo(c.mouseX, c.mouseY);
    EXPECT_EQ(object.IsMouseOver(), c.over);
    EXPECT_TRUE(object.IsMouseInHitShape()) << "no hit shape: always inside";
    object.hitShape = shape;
    EXPECT_EQ(object.IsMouseInHitShape(), c.inShape);
}

// The rectangle leaves out its far edges: 10 + 100 = 110 is already outside. The shape includes
// them, so 110 and 70 hit it and 111 does not.
const HitCase kHitCases[] = {
    {"TopLeftCornerIsInside", 10, 20, true, true},
    {"Middle", 60, 45, true, true},
    {"RightEdgeIsOutsideButInTheShape", 110, 45, false, true},
    {"BottomEdgeIsOutsideButInTheShape", 60, 70, false, true},
    {"LeftOfIt", 9, 45, false, false},
    {"BeyondTheShape", 111, 45, false, false},
};

INSTANTIATE_TEST_SUITE_P(Edges, HitTests, ::testing::ValuesIn(kHitCases),
                         CaseName<HitCase>);

TEST_F(InterfaceObjectTest, MarginsWidenTheRectangleAndAWithheldMouseNeverHits)
{
    cInterfaceObject object(nullptr);
    object.Render(10, 20);
    object.width = 100;
    object.height = 50;
    // The mouse is 3 pixels left of the object and 5 below its bottom edge at 70. A margin of 2
    // across reaches only x 8, however large the other margin is, while 3 and 6 reach x 7 and go
    // past y 75.
    MoveTo(7, 75);
    EXPECT_FALSE(object.IsMouseOver());
    EXPECT_FALSE(object.IsMouseOverWithMargin(2, 10));
    EXPECT_TRUE(object.IsMouseOverWithMargin(3, 6));

    MoveTo(60, 45);
    EXPECT_TRUE(object.IsMouseOver());
    // The object begins at 10, 20, so the neutral position lies outside it and needs no special
    // check.
    Scope().inputState.SetLive(false);
    EXPECT_FALSE(object.IsMouseOver()) << "readers get the neutral mouse at 0, 0";
    Scope().inputState.SetLive(true);
}

TEST_F(InterfaceObjectTest, FindObjectAtMousePassesOverHiddenEntries)
{
    cInterfaceObject hidden(nullptr);
    cInterfaceObject shown(nullptr);
    cInterfaceObject elsewhere(nullptr);
    // Neither of these is rendered, so they share the same starting place and overlap under the
    // mouse. Only the flag tells them apart.
    for (cInterfaceObject* object : {&hidden, &shown})
        object->width = object->height = 30;
    elsewhere.Render(100, 100);
    elsewhere.width = elsewhere.height = 30;
    hidden.flags = OBJ_NO_ENTRY_HIT;
    MoveTo(10, 10);
    // The search passes over the first entry by its place, the second by its flag and the null
    // entry without failing.
    EXPECT_EQ(FindObjectAtMouse({&elsewhere, &hidden, nullptr, &shown}), &shown);
    EXPECT_EQ(FindObjectAtMouse({&elsewhere, &hidden}), nullptr);
}

TEST_F(InterfaceObjectTest, AComponentSpreadsItsParentsOrdersAndPassesItsChildrensReportsUp)
{
    MessageLog parent;
    auto* component = new cInterfaceComponent(&parent);
    auto* first = new MessageLog;
    auto* second = new MessageLog;
    // The fourth argument is the id that SendToChild looks up later. As owned children, both go
    // when the component is deleted.
    component->children.AddChild(first, 0, 0, 1, component, CHILD_OWNED);
    component->children.AddChild(second, 0, 0, 2, component, CHILD_OWNED);

    SendMessage(&parent, component, MSG_SET_DISABLED, 1);
    for (MessageLog* child : {first, second}) {
        ASSERT_EQ(child->heard.size(), 1u);
        EXPECT_EQ(child->heard[0].sender, &parent) << "the parent is still named as sender";
        EXPECT_EQ(child->heard[0].message, MSG_SET_DISABLED);
    }

    // A report from a child goes up to the parent and is not spread to the other child. The count
    // of 2 for the second child further down proves it: one order to disable and one direct
    // message.
    SendMessage(first, component, MSG_ENTRY_CLICKED, 5);
    ASSERT_EQ(parent.heard.size(), 1u);
    EXPECT_EQ(parent.heard[0].sender, component) << "reports go up under the component's name";
    EXPECT_EQ(parent.heard[0].parameter, 5u);

    component->SendToChild(2, MSG_SET_VALUE, 9);
    ASSERT_EQ(second->heard.size(), 2u);
    EXPECT_EQ(second->heard[1].sender, component);
    // An unknown id must reach nobody. The first child's count stays at 1, so the message is not
    // spread to all instead.
    component->SendToChild(3, MSG_SET_VALUE, 9); // nobody of that id
    EXPECT_EQ(first->heard.size(), 1u);
    delete component; // with its children
}

TEST_F(InterfaceObjectTest, ASpriteLeafWithoutASpriteIsEmptyAndSaysSo)
{
    cInterfaceSprite missing(nullptr);
    EXPECT_EQ(missing.width, 0.0f);
    EXPECT_EQ(missing.height, 0.0f);
    EXPECT_EQ(LogLinesWith("Assertion Failure in InterfaceObject Line 141"), 1);
    // Rendering still stores the position, so hit tests and layout keep working; just the draw is
    // left out.
    Frame([&] { missing.Render(5, 6); });
    EXPECT_EQ(missing.x, 5.0f);
    EXPECT_TRUE(recorder_->Draws().empty());
}

TEST_F(InterfaceObjectTest, ASpriteLeafDrawsItsSpriteInWhiteOrGrey)
{
    Sprite* sprite = SpriteNamed("SquareButtonOn");
    ASSERT_NE(sprite, nullptr);
    cInterfaceSprite leaf(sprite);
    EXPECT_EQ(leaf.width, static_cast<float>(sprite->GetWidth()));
    EXPECT_EQ(leaf.height, static_cast<float>(sprite->GetHeight()));
    // Pixel 11, 11 of the sprite lands at 30 + 11, 40 + 11 on the screen, which is the place read
    // back below.
    const uint32_t expected = SpritePixel("SquareButtonOn", 11, 11);
    Frame([&] { leaf.Render(30, 40); });
    EXPECT_TRUE(ColoursNear(expected, Pixel(41, 51), 8));

    leaf.flags = OBJ_GREYED;
    Frame([&] { leaf.Render(30, 40); });
    const uint32_t grey = Pixel(41, 51);
    // Red, green and blue are each halved, so 200 becomes about 100, give or take 4. Alpha is not
    // compared.
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>((grey >> shift) & 0xFF), static_cast<int>(((expected >> shift) & 0xFF) / 2), 4);
}

TEST_F(InterfaceObjectTest, AnUntexturedRectBlendsItsCornerColours)
{
    // Four corners follow, each as x, y and colour: red along the top, blue along the bottom. The
    // size comes from their extent, 40 by 20.
    cInterfaceUntexturedRect rect(0, 0, 0xFFFF0000, 40, 0, 0xFFFF0000, 0, 20, 0xFF0000FF, 40, 20, 0xFF0000FF);
    EXPECT_EQ(rect.width, 40.0f);
    EXPECT_EQ(rect.height, 20.0f);
    Frame([&] { rect.Render(100, 50); });
    EXPECT_TRUE(ColoursNear(0xFFFF0000, Pixel(120, 50), 16));
    EXPECT_TRUE(ColoursNear(0xFF0000FF, Pixel(120, 69), 16));
    // Halfway down, red and blue are each near 127. The bound of 90 leaves room for rounding yet
    // still fails if either colour filled the rectangle alone.
    const uint32_t middle = Pixel(120, 60);
    EXPECT_GT((middle >> 16) & 0xFF, 90u);
    EXPECT_GT(middle & 0xFF, 90u);
    // Drawn at x 100 and 40 wide, the rectangle covers 100 to 139. The pixels on either side must
    // keep the black background.
    EXPECT_EQ(Pixel(99, 60), 0xFF000000u);
    EXPECT_EQ(Pixel(140, 60), 0xFF000000u);
}

TEST_F(InterfaceObjectTest, AnObjectThatGoesWhileDraggedEndsTheDrag)
{
    // Held by a pointer so that it can be destroyed in the middle of the drag.
    auto dragged = std::make_unique<cInterfaceObject>(nullptr);
    MoveTo(50, 50);
    PressLeft();
    Frame();
    Scope().inputState.BeginDrag(dragged.get(), DRAG_FILE_ENTRY, 0, true, 0, 0, 0);
    MoveTo(60, 50);
    Frame();
    ASSERT_TRUE(Scope().inputState.IsDragging());
    ASSERT_TRUE(Scope().focusManager.HasFocus(static_cast<uint32_t>(Scope().inputState.focusId)));
    // The destructor has to take the object out of the input record at once and give the focus
    // back. Otherwise the next frame would draw through a pointer to a destroyed object.
    dragged.reset();
    EXPECT_EQ(Scope().inputState.dragObject, nullptr);
    EXPECT_FALSE(Scope().inputState.IsDragging());
    EXPECT_EQ(Scope().focusManager.focusId, 0u);
    Frame(); // nothing left to draw
}

} // namespace
