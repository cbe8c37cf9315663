// Buttons driven by the mouse on the device: the press modes and what the parent hears, auto-repeat and the
// flash, the collision mask, the over sprite and the tints, the mode flags, undo of a latching press, radio groups,
// check boxes, LED, status and caption buttons, and a button whose sprites are missing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/case_names.h"
#include "core/global_scope.h"
#include "core/undo_manager.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gfx/texture_manager.h"
#include "ui/interface_button.h"
#include "ui/radio_button.h"
#include "common/widget_fixture.h"

namespace {

// The tests draw their buttons at this place, so 51, 51 in the mouse moves is kX + 11, kY + 11,
// the middle of a 22-pixel button.
constexpr float kX = 40;
constexpr float kY = 40;
// The null in third place means that there is no over sprite. The flags at the end are 0, and each
// test adds the ones it needs.
const ButtonDescriptor kSquare{"SquareButtonOff", "SquareButtonOn", nullptr, "SQUARE_BUTTON_COLL", nullptr, 0, 0};

class ButtonTest : public WidgetTest
{
protected:
    // Whether the frame shows the sprite's middle pixel at the button's place, in the tint.
    bool Shows(const char* sprite, float atX = kX, float atY = kY, uint32_t tint = 0xFFFFFFFF)
    {
        // Pixel 11, 11 is the middle of the 22-pixel sprites. The same offset is read from the
        // frame below, so the sprite must be drawn unscaled.
        const uint32_t texel = SpritePixel(sprite, 11, 11);
        // Scales one colour channel of the sprite by the same channel of the tint. A tint of 0xFF
        // keeps it; 0x7F turns 200 into 200 * 127 / 255 = 99.
        auto scaled = [&](int shift) { return (((texel >> shift) & 0xFF) * ((tint >> shift) & 0xFF) / 255) << shift; };
        // The frame is expected to be opaque there, so alpha is set to FF and the tint's own alpha
        // plays no part.
        const uint32_t expected = 0xFF000000u | scaled(16) | scaled(8) | scaled(0);
        return ColoursNear(expected, Pixel(static_cast<int>(atX) + 11, static_cast<int>(atY) + 11), 8);
    }
    // Keeps only the state messages, in the order the parent heard them. In the lists the tests
    // compare with, 2 is on and 1 is off.
    std::vector<int32_t> States(const MessageLog& log)
    {
        std::vector<int32_t> states;
        for (const HeardMessage& heard : log.heard)
            if (heard.message == MSG_STATE_CHANGED)
                states.push_back(heard.state);
        return states;
    }
    // A click in the middle of a button at (kX, kY): a frame before, the press, held frames, the release and one after.
    void Click(const std::function<void()>& draw, int heldFrames = 1)
    {
        MoveTo(static_cast<int>(kX) + 11, static_cast<int>(kY) + 11);
        // The button has to see the mouse over it, not yet pressed, for one frame: a press that
        // began elsewhere does not count.
        Frame(draw);
        PressLeft();
        for (int i = 0; i < heldFrames; ++i)
            Frame(draw);
        ReleaseLeft();
        // Two frames follow the release: the first lets the button see it, and the second draws
        // the state that came of it.
        Frame(draw);
        Frame(draw);
    }
};

struct ModeCase
{
    const char* name;
    uint32_t flags;
    // How many frames are drawn with the mouse button down, which matters only for modes that
    // notify while held.
    int heldFrames;
    std::vector<int32_t> states; // every MSG_STATE_CHANGED, in order
    int valueMessages;
    int32_t finalState;
};

PRINT_CASE_NAME(ModeCase)

class PressModes : public ButtonTest, public ::testing::WithParamInterface<ModeCase>
{
};

// Holds the button for the case's number of frames and compares what the parent heard with what
// the mode promises, then the state left after the release.
TEST_P(PressModes, TellTheParentWhatTheModeSays)
{
    const ModeCase& c = GetParam();
    MessageLog parent;
    cInterfaceButton button(&parent, &kSquare);
    // The flags are added to those the constructor set, not put in their place.
    button.flags |= c.flags;
    Click([&] { button.Render(kX, kY); }, c.heldFrames);
    EXPECT_EQ(States(parent), c.states);
    EXPECT_EQ(parent.Count(MSG_VALUE_CHANGED), c.valueMessages);
    EXPECT_EQ(button.state, c.finalState);
    EXPECT_EQ(Scope().focusManager.focusId, 0u) << "a button holds the mouse only within a frame";
}

// With PlainWithTheReturnNotified two held frames give 2, 2 and the release adds a 1, but only the
// held frames send a value, so the values stay at 2. A latching button sends one state and one
// value however long it is held.
const ModeCase kModeCases[] = {
    {"PlainNotifiesEveryFrameItIsHeld", 0, 3, {2, 2, 2}, 3, BUTTON_OFF},
    {"PlainWithTheReturnNotified", BUTTON_NOTIFY_RETURN, 2, {2, 2, 1}, 2, BUTTON_OFF},
    {"MomentaryNotifiesThePressOnly", BUTTON_MOMENTARY, 3, {2}, 0, BUTTON_OFF},
    {"MomentaryWithTheReturnNotified", BUTTON_MOMENTARY | BUTTON_NOTIFY_RETURN, 3, {2, 1}, 0, BUTTON_OFF},
    {"LatchingStaysOn", BUTTON_LATCHING, 3, {2}, 1, BUTTON_ON},
    {"HoverOnlyNeverChanges", BUTTON_HOVER_ONLY, 2, {}, 0, BUTTON_OFF},
    {"DisabledNeverChanges", OBJ_DISABLED, 2, {}, 0, BUTTON_OFF},
};

INSTANTIATE_TEST_SUITE_P(Modes, PressModes, ::testing::ValuesIn(kModeCases),
                         CaseName<ModeCase>);

TEST_F(ButtonTest, ALatchingButtonTogglesAndWithStaysOnALitOneStaysLit)
{
    MessageLog parent;
    cInterfaceButton button(&parent, &kSquare);
    button.flags |= BUTTON_LATCHING;
    auto draw = [&] { button.Render(kX, kY); };
    Click(draw);
    EXPECT_TRUE(Shows("SquareButtonOn"));
    Click(draw);
    EXPECT_EQ(button.state, BUTTON_OFF);
    EXPECT_TRUE(Shows("SquareButtonOff"));
    // The parent heard one message for each click: 2 for the first, 1 for the second.
    EXPECT_EQ(States(parent), (std::vector<int32_t>{2, 1}));

    button.flags |= BUTTON_STAYS_ON;
    // The button is off here, so the first click lights it and the second is the one that
    // BUTTON_STAYS_ON has to ignore.
    Click(draw);
    Click(draw);
    EXPECT_EQ(button.state, BUTTON_ON) << "a lit button is not switched off by a press";
    // The 0 comes as a message from the parent and not as a press, so the flag does not hold it
    // back, and the parent hears state 1 in return.
    ControlValueMessage off{&button, 0.0f, 0, 0, 1.0f};
    SendMessage(&parent, &button, MSG_SET_VALUE, reinterpret_cast<uintptr_t>(&off));
    EXPECT_EQ(button.state, BUTTON_OFF) << "but a value of 0 is";
    EXPECT_EQ(States(parent).back(), 1);
}

// The mouse goes down far from the button and is dragged onto it while held. Two frames over the
// button must neither switch it nor send anything.
TEST_F(ButtonTest, APressThatBeganElsewhereIsNoPress)
{
    MessageLog parent;
    cInterfaceButton button(&parent, &kSquare);
    button.flags |= BUTTON_LATCHING;
    auto draw = [&] { button.Render(kX, kY); };
    MoveTo(200, 200);
    PressLeft();
    Frame(draw);
    MoveTo(51, 51);
    Frame(draw);
    Frame(draw);
    EXPECT_EQ(button.state, BUTTON_OFF);
    EXPECT_TRUE(parent.heard.empty());
}

// The offsets count from the button's top left corner, and hits says whether a press there has to
// switch the button.
struct MaskCase
{
    const char* name;
    int dx;
    int dy;
    bool hits;
};

PRINT_CASE_NAME(MaskCase)

class CollisionMask : public ButtonTest, public ::testing::WithParamInterface<MaskCase>
{
};

TEST_P(CollisionMask, HolesAndFarEdgesAreNoPress)
{
    const MaskCase& c = GetParam();
    cInterfaceButton button(nullptr, &kSquare);
    button.flags |= BUTTON_LATCHING;
    auto draw = [&] { button.Render(kX, kY); };
    // HitTest is given no place, so the button has to be rendered once to know where it stands.
    Frame(draw);
    // The cases below count on this width: 21 is the last column and 22 the first pixel outside.
    ASSERT_EQ(button.width, 22.0f);
    MoveTo(static_cast<int>(kX) + c.dx, static_cast<int>(kY) + c.dy);
    EXPECT_EQ(button.HitTest(), c.hits);
    PressLeft();
    Frame(draw);
    EXPECT_EQ(button.state, c.hits ? BUTTON_ON : BUTTON_OFF);
}

// The corner 0, 0 lies inside the button's rectangle but is clear in the collision sprite, so only
// the mask can turn it away. The other misses lie outside the rectangle.
const MaskCase kMaskCases[] = {
    {"TheMiddle", 11, 11, true},
    {"TheLastColumn", 21, 11, true},
    {"AClearCornerPixel", 0, 0, false},
    {"TheRightEdge", 22, 11, false},
    {"TheBottomEdge", 11, 22, false},
    {"LeftOfIt", -1, 11, false},
};

INSTANTIATE_TEST_SUITE_P(Pixels, CollisionMask, ::testing::ValuesIn(kMaskCases),
                         CaseName<MaskCase>);

TEST_F(ButtonTest, ARepeatingButtonFiresAtTheAutoRepeatRateAndFlashesAfterEachFiring)
{
    MessageLog parent;
    cInterfaceButton button(&parent, &kSquare);
    button.flags |= BUTTON_REPEATING;
    auto draw = [&] { button.Render(kX, kY); };
    MoveTo(51, 51);
    Frame(draw);
    PressLeft();
    Frame(draw);
    // Steps of 25 ms divide both gaps between firings, 200 ms at first and 100 ms later, so each
    // firing falls exactly on a frame.
    for (int i = 0; i < 24; ++i) { // 600 ms
        Advance(25);
        Frame(draw);
    }
    EXPECT_EQ(States(parent), (std::vector<int32_t>{2, 2, 2, 2, 2})) << "at 0, 200, 400, 500 and 600 ms";
    EXPECT_EQ(parent.Count(MSG_VALUE_CHANGED), 5);
    ReleaseLeft();
    // The release comes at 625 ms, between two firings, so a sixth one is not yet due.
    Advance(25);
    Frame(draw);
    // The last firing at 600 ms lights the on sprite until 850 ms.
    Advance(200); // 825
    Frame(draw);
    EXPECT_TRUE(Shows("SquareButtonOn"));
    Advance(30); // 855
    Frame(draw);
    EXPECT_TRUE(Shows("SquareButtonOff"));
    // Still five: neither the release nor the end of the flash tells the parent anything.
    EXPECT_EQ(parent.Count(MSG_STATE_CHANGED), 5);
}

TEST_F(ButtonTest, OverSpriteTintsAndGrey)
{
    // Without a parent and a descriptor the button starts with no sprites, and SetSprites gives
    // them by name.
    cInterfaceButton hover(nullptr, nullptr);
    hover.SetSprites("SquareButtonOff", "SquareButtonOn", "BlankButtonOn", "SQUARE_BUTTON_COLL");
    EXPECT_TRUE(hover.HasFlags(BUTTON_HAS_OVER));
    auto draw = [&] { hover.Render(kX, kY); };
    MoveTo(200, 200);
    Frame(draw);
    EXPECT_TRUE(Shows("SquareButtonOff"));
    MoveTo(51, 51);
    // One frame lets the button find the mouse over it, and the next draws it that way. Leaving it
    // takes two frames for the same reason.
    Frame(draw);
    Frame(draw);
    EXPECT_TRUE(hover.HasFlags(BUTTON_HOVERED));
    EXPECT_TRUE(Shows("BlankButtonOn"));
    MoveTo(200, 200);
    Frame(draw);
    Frame(draw);
    EXPECT_FALSE(hover.HasFlags(BUTTON_HOVERED));

    // An over sprite that is named but missing: the off sprite, tinted blue.
    cInterfaceButton tinted(nullptr, nullptr);
    tinted.SetSprites("SquareButtonOff", nullptr, "NoSuchOverSprite", "SQUARE_BUTTON_COLL");
    MoveTo(51, 51);
    Frame([&] { tinted.Render(kX, kY); });
    Frame([&] { tinted.Render(kX, kY); });
    // The tint halves red and green and leaves blue whole. In the grey further down, all three
    // channels are halved.
    EXPECT_TRUE(Shows("SquareButtonOff", kX, kY, 0xFF7F7FFF));

    // Lit without an on sprite: the off sprite in grey.
    tinted.state = BUTTON_ON;
    tinted.flags |= BUTTON_LATCHING;
    MoveTo(200, 200);
    Frame([&] { tinted.Render(kX, kY); });
    EXPECT_TRUE(Shows("SquareButtonOff", kX, kY, 0xFF7F7F7F));

    cInterfaceButton disabled(nullptr, &kSquare);
    disabled.SetDisabled(true);
    // Comparing the masked flags with both bits asks for both at once: SetDisabled has to grey the
    // button as well as disable it.
    EXPECT_EQ(disabled.flags & (OBJ_DISABLED | OBJ_GREYED), OBJ_DISABLED | OBJ_GREYED);
    Frame([&] { disabled.Render(kX, kY); });
    EXPECT_TRUE(Shows("SquareButtonOff", kX, kY, 0xFF7F7F7F));
}

TEST_F(ButtonTest, ARightPressTogglesThePulseAndTellsTheParent)
{
    MessageLog parent;
    cInterfaceButton button(&parent, &kSquare);
    button.flags |= BUTTON_RIGHT_TOGGLE;
    // The parent gets this id as the parameter of MSG_BUTTON_PRESSED, which tells it which child
    // was pressed.
    button.childId = 12;
    auto draw = [&] { button.Render(kX, kY); };
    MoveTo(51, 51);
    PressRight();
    Frame(draw);
    EXPECT_TRUE(button.HasFlags(BUTTON_PULSING));
    ASSERT_EQ(parent.Count(MSG_BUTTON_PRESSED), 1);
    EXPECT_EQ(parent.heard[0].parameter, 12u);
    // The right button is still down in this frame, so a button that acted on a held press would
    // switch the pulse back.
    Frame(draw);
    EXPECT_EQ(parent.Count(MSG_BUTTON_PRESSED), 1) << "only a fresh press";
    ReleaseRight();
    Frame(draw);
    PressRight();
    Frame(draw);
    EXPECT_FALSE(button.HasFlags(BUTTON_PULSING));
    // The right press changes only the pulse; the state that a left press sets stays off.
    EXPECT_EQ(button.state, BUTTON_OFF);
}

TEST_F(ButtonTest, AConsumedPressIsNotSeenByWidgetsDrawnAfter)
{
    cInterfaceButton first(nullptr, &kSquare);
    cInterfaceButton second(nullptr, &kSquare);
    first.flags |= BUTTON_LATCHING | BUTTON_CONSUME_PRESS;
    second.flags |= BUTTON_LATCHING;
    // Both buttons stand at the same place, so the order of drawing decides which one sees the
    // press first.
    Click([&] {
        first.Render(kX, kY);
        second.Render(kX, kY);
    });
    EXPECT_EQ(first.state, BUTTON_ON);
    EXPECT_EQ(second.state, BUTTON_OFF);
    // Without the flag both buttons see the press: the first goes from on to off, and the second,
    // not touched so far, goes on.
    first.flags &= ~BUTTON_CONSUME_PRESS;
    Click([&] {
        first.Render(kX, kY);
        second.Render(kX, kY);
    });
    EXPECT_EQ(first.state, BUTTON_OFF);
    EXPECT_EQ(second.state, BUTTON_ON);
}

TEST_F(ButtonTest, UndoingALatchingPressSwitchesItBackAndTellsTheParent)
{
    MessageLog parent;
    cInterfaceButton button(&parent, &kSquare);
    button.flags |= BUTTON_LATCHING | CONTROL_UNDOABLE_VALUE;
    Click([&] { button.Render(kX, kY); });
    ASSERT_EQ(button.state, BUTTON_ON);
    UndoManager& undo = *Scope().undoManager;
    ASSERT_EQ(undo.count, 1);
    // Forgets the messages of the press, so the counts below belong to the undo alone.
    parent.heard.clear();
    undo.Undo();
    EXPECT_EQ(button.state, BUTTON_OFF);
    EXPECT_EQ(button.value, 0.0f);
    EXPECT_EQ(parent.Count(MSG_VALUE_CHANGED), 1);
    EXPECT_EQ(States(parent), (std::vector<int32_t>{1}));
    undo.Redo();
    EXPECT_EQ(button.state, BUTTON_ON);
    // The redo steps along the existing entry; a second one would mean that it had recorded itself
    // as a new press.
    EXPECT_EQ(undo.count, 1);
}

TEST_F(ButtonTest, AButtonWhoseSpritesAreMissingIsEmptyAndNeverHit)
{
    // The descriptor makes the button latching, so a press that did hit it would leave it on and
    // be noticed.
    const ButtonDescriptor missing{"NoSuchOff", "NoSuchOn", nullptr, "NoSuchColl", "Tip", 0, BUTTON_LATCHING};
    MessageLog parent;
    cInterfaceButton button(&parent, &missing);
    // The size comes from the collision sprite, so without one the button is 0 by 0 and no point
    // lies inside it.
    EXPECT_EQ(button.width, 0.0f);
    EXPECT_EQ(button.height, 0.0f);
    EXPECT_EQ(button.GetButtonName(), nullptr);
    EXPECT_EQ(LogLinesWith("has no collision sprite: it is 0 by 0"), 1);
    EXPECT_GE(LogLinesWith("Couldn't find sprite NoSuchOff"), 1);
    // Empties the record, so the check for no draws covers just the frames of the click.
    recorder_->ClearRecord();
    Click([&] { button.Render(kX, kY); });
    EXPECT_TRUE(recorder_->Draws().empty());
    EXPECT_EQ(button.state, BUTTON_OFF);
    EXPECT_TRUE(parent.heard.empty());
}

// With null given for the over and collision sprites, both fall back on the off sprite.
// BUTTON_HAS_OVER stays clear, so the borrowed over sprite does not count as a real one.
TEST_F(ButtonTest, SpriteHandlesFallBackOnTheOffAndOverSprites)
{
    Sprite* off = SpriteNamed("SquareButtonOff");
    Sprite* on = SpriteNamed("SquareButtonOn");
    cInterfaceButton button(nullptr, nullptr);
    button.SetSpriteHandles(off, on, nullptr, nullptr);
    EXPECT_EQ(button.overSprite, off);
    EXPECT_EQ(button.collisionSprite, off);
    EXPECT_FALSE(button.HasFlags(BUTTON_HAS_OVER));
    EXPECT_STREQ(button.GetButtonName(), "SquareButtonOff");
    EXPECT_EQ(button.width, 22.0f);
}

TEST_F(ButtonTest, ARadioGroupKeepsExactlyOneLit)
{
    MessageLog parent;
    // Three buttons in two columns, in cells of 30 by 26, with a starting value of 2: the value is
    // the index of the lit button.
    cInterfaceRadioButton group(&parent, 3, 2, 30, 26, 2.0f, 0);
    const ButtonDescriptor squares[3] = {kSquare, kSquare, kSquare};
    group.SetButtonSprites(squares);
    auto draw = [&] { group.Render(kX, kY); };
    auto lit = [&] {
        std::vector<int32_t> states;
        for (int32_t i = 0; i < group.GetCount(); ++i)
            states.push_back(group.GetButton(i)->state);
        return states;
    };
    Frame(draw);
    EXPECT_EQ(lit(), (std::vector<int32_t>{1, 1, 2}));
    EXPECT_EQ(group.GetButton(1)->x, kX + 30) << "the second column";
    // Button 2 is at column 2 % 2 = 0 and row 2 / 2 = 1, one cell height down.
    EXPECT_EQ(group.GetButton(2)->x, kX) << "the next row starts again at the left";
    EXPECT_EQ(group.GetButton(2)->y, kY + 26);
    EXPECT_TRUE(Shows("SquareButtonOn", kX, kY + 26));
    EXPECT_TRUE(Shows("SquareButtonOff", kX, kY));

    Click(draw); // button 0
    EXPECT_EQ(lit(), (std::vector<int32_t>{2, 1, 1}));
    EXPECT_EQ(group.value, 0.0f);
    ASSERT_EQ(parent.Count(MSG_VALUE_CHANGED), 1);
    EXPECT_EQ(parent.heard.back().value, 0.0f);
    EXPECT_EQ(parent.heard.back().oldValue, 2.0f);
    // A click on the lit button changes nothing, so it sends no value and, as the count below
    // shows, leaves no undo entry.
    Click(draw); // the lit one again
    EXPECT_EQ(lit(), (std::vector<int32_t>{2, 1, 1}));
    EXPECT_EQ(parent.Count(MSG_VALUE_CHANGED), 1);

    UndoManager& undo = *Scope().undoManager;
    ASSERT_EQ(undo.count, 1);
    undo.Undo();
    EXPECT_EQ(lit(), (std::vector<int32_t>{1, 1, 2})) << "the button lit before";
    EXPECT_EQ(parent.Count(MSG_VALUE_CHANGED), 2);

    // The 1 in fourth place makes the change silent: the group moves its light, but the parent's
    // count stays at 2.
    ControlValueMessage one{&group, 1.0f, 0, 1, 0.0f};
    SendMessage(&parent, &group, MSG_SET_VALUE, reinterpret_cast<uintptr_t>(&one));
    EXPECT_EQ(lit(), (std::vector<int32_t>{1, 2, 1}));
    EXPECT_EQ(parent.Count(MSG_VALUE_CHANGED), 2) << "set silently";
    EXPECT_EQ(undo.count, 1) << "no button reported a press of its own";

    // Disabling the group has to reach each of its buttons, since they are the ones that take the
    // mouse.
    SendMessage(&parent, &group, MSG_SET_DISABLED, 1);
    for (int32_t i = 0; i < group.GetCount(); ++i)
        EXPECT_TRUE(group.GetButton(i)->HasFlags(OBJ_DISABLED));
    EXPECT_TRUE(group.HasFlags(OBJ_DISABLED));
}

TEST_F(ButtonTest, ARadioGroupWithoutColumnsIsOneColumnAndLedButtonsLight)
{
    // Zero columns are taken as one, so button 1 stands below button 0 and not beside it.
    cInterfaceRadioButton group(nullptr, 2, 0, 30, 26, 0.0f, RADIO_LED_BUTTONS);
    EXPECT_NE(dynamic_cast<cInterfaceButtonLED*>(group.GetButton(0)), nullptr);
    const ButtonDescriptor squares[2] = {kSquare, kSquare};
    group.SetButtonSprites(squares);
    Frame([&] { group.Render(kX, kY); });
    EXPECT_EQ(group.GetButton(1)->x, kX);
    EXPECT_EQ(group.GetButton(1)->y, kY + 26);
    // An index past the last button gives null, so a caller can ask without knowing the count.
    EXPECT_EQ(group.GetButton(5), nullptr);
}

TEST_F(ButtonTest, ACheckBoxTogglesAndShowsItsCaption)
{
    MessageLog parent;
    cInterfaceCheckBox box(&parent, "Loop");
    // The box is 16 pixels wide, which makes an offset of 8 its middle for the mouse and for the
    // pixels read below.
    ASSERT_EQ(box.width, 16.0f);
    auto draw = [&] { box.Render(kX, kY); };
    recorder_->ClearRecord();
    MoveTo(kX + 8, kY + 8);
    Frame(draw);
    const Font* font = FontNamed("Goth_15pt");
    ASSERT_NE(font, nullptr);
    // The caption is recognised by its font: some draw must use the texture that holds the letter
    // L.
    EXPECT_GT(DrawsWith(font->glyphs[static_cast<unsigned char>('L')]->texture->texture), 0);
    PressLeft();
    Frame(draw);
    ReleaseLeft();
    Frame(draw);
    EXPECT_EQ(box.state, BUTTON_ON);
    EXPECT_EQ(box.value, 1.0f);
    // This is read after the frame of the press and the frame of the release, so the lit box has
    // already been drawn.
    const uint32_t lit = Pixel(static_cast<int>(kX) + 8, static_cast<int>(kY) + 8);
    EXPECT_TRUE(ColoursNear(SpritePixel("RightClickToggleOn", 8, 8), lit, 8));
    PressLeft();
    Frame(draw);
    EXPECT_EQ(box.state, BUTTON_OFF);
    Frame(draw); // a press is drawn the frame after it
    EXPECT_TRUE(ColoursNear(SpritePixel("RightClickToggleOff", 8, 8),
                            Pixel(static_cast<int>(kX) + 8, static_cast<int>(kY) + 8), 8));
    EXPECT_EQ(States(parent), (std::vector<int32_t>{2, 1}));
}

TEST_F(ButtonTest, LedAndStatusSpritesShowWithTheirFlags)
{
    cInterfaceButtonLED led(nullptr, &kSquare);
    Sprite* ledSprite = SpriteNamed("BUTTON_LED_ON");
    ASSERT_EQ(led.ledSprite, ledSprite);
    recorder_->ClearRecord();
    Frame([&] { led.Render(kX, kY); });
    // The draws of the button without its light are the measure for both parts of the test; a
    // shown LED or status sprite adds exactly one.
    const size_t without = recorder_->Draws().size();
    // On an LED button this flag is also what lights the LED; the state of the button plays no
    // part.
    led.flags |= BUTTON_CONSUME_PRESS;
    recorder_->ClearRecord();
    Frame([&] { led.Render(kX, kY); });
    EXPECT_EQ(recorder_->Draws().size(), without + 1);

    cInterfaceStatusButton status(nullptr, &kSquare, "BUTTON_LED_ON");
    recorder_->ClearRecord();
    Frame([&] { status.Render(kX, kY); });
    EXPECT_EQ(recorder_->Draws().size(), without);
    // A status button has its own flag for the extra sprite, so it can show the status whether it
    // is on or off.
    status.flags |= BUTTON_STATUS_SHOWN;
    recorder_->ClearRecord();
    Frame([&] { status.Render(kX, kY); });
    EXPECT_EQ(recorder_->Draws().size(), without + 1);
}

TEST_F(ButtonTest, ACaptionButtonDrawsItsCaptionAndItsStateIcon)
{
    Font* font = FontNamed("Goth_12pt");
    ASSERT_NE(font, nullptr);
    cInterfaceButtonCaption button(nullptr, &kSquare, "OK", "SquareButtonOff", "SquareButtonOn", nullptr);
    EXPECT_EQ(button.font, font) << "the interface's Goth_12pt unless given";
    button.flags |= BUTTON_LATCHING | CAPTION_ALIGNED | CAPTION_CENTRE;
    // The offsets put the icon at 60 and the caption at 100, both clear of the 22-pixel button, so
    // the pixel read at kX + 60 belongs to the icon alone.
    button.SetCaptionOffset(100, 0);
    button.SetIconOffset(60, 0);
    IDirect3DBaseTexture9* glyphs = font->glyphs[static_cast<unsigned char>('O')]->texture->texture;
    recorder_->ClearRecord();
    Frame([&] { button.Render(kX, kY); });
    EXPECT_GT(DrawsWith(glyphs), 0);
    EXPECT_TRUE(Shows("SquareButtonOff", kX + 60, kY)) << "the off icon";
    // The icon follows the state at the next frame, even when the state is set without a press.
    button.state = BUTTON_ON;
    Frame([&] { button.Render(kX, kY); });
    EXPECT_TRUE(Shows("SquareButtonOn", kX + 60, kY)) << "the on icon";

    // Beyond x 50,000 the button is drawn 50,000 further left, and so is an aligned caption's icon.
    Frame([&] { button.Render(kX + kCaptionShiftX, kY); });
    // These are whole numbers that a float holds exactly, so taking the shift off again gives kX
    // with no rounding.
    EXPECT_EQ(button.x, kX);
    EXPECT_TRUE(Shows("SquareButtonOn", kX + 60, kY));
}

} // namespace
