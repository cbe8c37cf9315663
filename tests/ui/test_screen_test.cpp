// A whole screen of widgets drawn headless and driven by the mouse as a user would: a latching button with a
// hint, a momentary button, a check box and a radio group in a component; every state checked against the
// skin's own sprite pixels, and the hint's box and text on the screen.
#include <gtest/gtest.h>

#include "core/global_scope.h"
#include "ui/interface_button.h"
#include "ui/interface_component.h"
#include "ui/radio_button.h"
#include "common/widget_fixture.h"

namespace {

// Base descriptor of the latching button, the momentary button and the three radio squares. SetUp
// copies it before setting a hint or flags, so the copies differ in nothing else.
const ButtonDescriptor kSquare{"SquareButtonOff", "SquareButtonOn", nullptr, "SQUARE_BUTTON_COLL", nullptr, 0, 0};
constexpr int kLatchX = 20, kLatchY = 20;
constexpr int kHoldX = 60, kHoldY = 20;
constexpr int kCheckX = 20, kCheckY = 120;
constexpr int kRadioX = 20, kRadioY = 170;
// Puts the radio squares at x 20, 50 and 80.
constexpr int kRadioSpacing = 30;

class TestScreen : public WidgetTest
{
protected:
    TestScreen()
    {
        // The tests park the mouse at (390, 290), which must stay inside this window and clear of
        // the widgets.
        windowWidth_ = 400;
        windowHeight_ = 300;
    }

    void SetUp() override
    {
        WidgetTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before widgets are built. TearDown still runs in that case, with screen_ null.
        if (HasFatalFailure())
            return;
        screen_ = std::make_unique<cInterfaceComponent>(&heard_);
        ButtonDescriptor latch = kSquare;
        latch.toolTip = "Loop the song";
        latch.flags = BUTTON_LATCHING;
        ButtonDescriptor hold = kSquare;
        hold.flags = BUTTON_MOMENTARY;
        // The fixture keeps these raw pointers for the tests but does not delete them: AddChild
        // passes them to the component with CHILD_OWNED.
        latch_ = new cInterfaceButton(screen_.get(), &latch);
        hold_ = new cInterfaceButton(screen_.get(), &hold);
        check_ = new cInterfaceCheckBox(screen_.get(), "Metronome");
        radio_ = new cInterfaceRadioButton(screen_.get(), 3, 3, kRadioSpacing, 0, 0.0f, 0);
        const ButtonDescriptor squares[3] = {kSquare, kSquare, kSquare};
        radio_->SetButtonSprites(squares);
        screen_->children.AddChild(latch_, kLatchX, kLatchY, 1, screen_.get(), CHILD_OWNED);
        screen_->children.AddChild(hold_, kHoldX, kHoldY, 2, screen_.get(), CHILD_OWNED);
        screen_->children.AddChild(check_, kCheckX, kCheckY, 3, screen_.get(), CHILD_OWNED);
        screen_->children.AddChild(radio_, kRadioX, kRadioY, 4, screen_.get(), CHILD_OWNED);
    }
    void TearDown() override
    {
        // The widgets go first, while the base fixture they were drawn with is still up.
        screen_.reset();
        WidgetTest::TearDown();
    }

    void Draw() { Frame([&] { screen_->Render(0, 0); }); }
    void ClickAt(int x, int y)
    {
        // A frame follows each input, so that the press and the release are not both made between
        // two frames.
        MoveTo(x, y);
        Draw();
        PressLeft();
        Draw();
        ReleaseLeft();
        Draw();
        Draw();
    }
    // The screen shows the sprite at (x, y): a few of its pixels, blended over the black screen.
    ::testing::AssertionResult ShowsSprite(const char* name, int x, int y)
    {
        for (const auto& [px, py] : {std::pair{11, 11}, std::pair{5, 5}, std::pair{15, 8}}) {
            // For the check box the points scale in whole numbers: (11, 11) becomes (8, 8), (5, 5)
            // becomes (3, 3) and (15, 8) becomes (10, 5). The leading R tells the RightClickToggle
            // sprites from the SquareButton ones.
            const int sx = name[0] == 'R' ? px * 16 / 22 : px; // the check box is 16 pixels square
            const int sy = name[0] == 'R' ? py * 16 / 22 : py;
            const ::testing::AssertionResult near = ColoursNear(SpritePixel(name, sx, sy), Pixel(x + sx, y + sy), 8);
            if (!near)
                return ::testing::AssertionFailure() << name << " at " << x + sx << "," << y + sy << ": "
                                                     << near.message();
        }
        return ::testing::AssertionSuccess();
    }
    void ExpectRadioLit(int lit)
    {
        // Checks the unlit squares too, so an old choice left lit beside the new one fails.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(ShowsSprite(i == lit ? "SquareButtonOn" : "SquareButtonOff", kRadioX + i * kRadioSpacing,
                                    kRadioY))
                << "radio button " << i;
    }

    // Declared before screen_, so it outlives the component that reports to it.
    MessageLog heard_;
    std::unique_ptr<cInterfaceComponent> screen_;
    cInterfaceButton* latch_ = nullptr;
    cInterfaceButton* hold_ = nullptr;
    cInterfaceCheckBox* check_ = nullptr;
    cInterfaceRadioButton* radio_ = nullptr;
};

// The steps build on each other: the latch clicked first must still be lit after the momentary
// button has been used.
TEST_F(TestScreen, DrawsTheStatesAUserExpects)
{
    MoveTo(390, 290);
    Draw();
    EXPECT_TRUE(ShowsSprite("SquareButtonOff", kLatchX, kLatchY));
    EXPECT_TRUE(ShowsSprite("SquareButtonOff", kHoldX, kHoldY));
    EXPECT_TRUE(ShowsSprite("RightClickToggleOff", kCheckX, kCheckY));
    ExpectRadioLit(0);

    ClickAt(kLatchX + 11, kLatchY + 11);
    EXPECT_TRUE(ShowsSprite("SquareButtonOn", kLatchX, kLatchY));
    // Fatal, because heard[0] is read next.
    ASSERT_FALSE(heard_.heard.empty());
    EXPECT_EQ(heard_.heard[0].sender, screen_.get()) << "the screen reports its widgets under its own name";
    EXPECT_EQ(heard_.heard[0].state, BUTTON_ON);

    // The momentary button is lit while it is held, and only then.
    MoveTo(kHoldX + 11, kHoldY + 11);
    Draw();
    // Several frames pass with the button down, so the lit state has to last beyond the frame of
    // the press.
    PressLeft();
    Draw();
    Draw();
    Draw();
    EXPECT_TRUE(ShowsSprite("SquareButtonOn", kHoldX, kHoldY));
    ReleaseLeft();
    Draw();
    Draw();
    EXPECT_TRUE(ShowsSprite("SquareButtonOff", kHoldX, kHoldY));
    EXPECT_TRUE(ShowsSprite("SquareButtonOn", kLatchX, kLatchY)) << "the latched one stays lit";

    ClickAt(kCheckX + 8, kCheckY + 8);
    EXPECT_TRUE(ShowsSprite("RightClickToggleOn", kCheckX, kCheckY));

    ClickAt(kRadioX + 2 * kRadioSpacing + 11, kRadioY + 11);
    ExpectRadioLit(2);
    // A second click on the lit square must not put it out, as it would with a latching button.
    ClickAt(kRadioX + 2 * kRadioSpacing + 11, kRadioY + 11);
    ExpectRadioLit(2);
    ClickAt(kRadioX + kRadioSpacing + 11, kRadioY + 11);
    ExpectRadioLit(1);
}

TEST_F(TestScreen, AHintShowsUnderTheMouseAndFadesAway)
{
    MoveTo(kLatchX + 11, kLatchY + 11);
    // Draw comes before Advance, so the frames fall at 0, 50 and so on up to 700 ms, and the one
    // after the loop at 750 ms.
    for (int i = 0; i < 15; ++i) { // 700 ms at rest
        Draw();
        Advance(50);
    }
    Draw();
    const cToolTipBodge& tip = Scope().toolTip;
    ASSERT_EQ(tip.state, TOOLTIP_SHOWING);
    EXPECT_EQ(tip.text, "Loop the song");
    const int boxX = static_cast<int>(tip.boxX);
    const int boxY = static_cast<int>(tip.boxY);
    EXPECT_EQ(boxX, kLatchX + 11);
    EXPECT_EQ(boxY, kLatchY + 11 + 24);
    EXPECT_TRUE(ColoursNear(0xFFFFFFFF, Pixel(boxX, boxY + 4), 4)) << "the white outline";
    int brightInText = 0;
    // The margins of 9 and 3 pixels keep the white outline out of the count; a pixel counts when
    // its green exceeds 160.
    for (int x = boxX + 9; x < boxX + static_cast<int>(tip.boxWidth) - 9; ++x)
        for (int y = boxY + 3; y < boxY + static_cast<int>(tip.boxHeight) - 3; ++y)
            if (((Pixel(x, y) >> 8) & 0xFF) > 160)
                ++brightInText;
    EXPECT_GT(brightInText, 30) << "the text";

    MoveTo(390, 290);
    // This frame lets the hint see that the mouse has left; the fade is measured from here.
    Draw();
    Advance(150);
    Draw();
    const uint32_t fading = Pixel(boxX, boxY + 4);
    // White outline over black: half faded, its green is near 127, well within these bounds.
    EXPECT_GT((fading >> 8) & 0xFF, 60u);
    EXPECT_LT((fading >> 8) & 0xFF, 200u) << "half way out";
    Advance(200);
    Draw();
    Draw();
    EXPECT_TRUE(ColoursNear(0xFF000000, Pixel(boxX, boxY + 4), 4)) << "gone";
}

} // namespace
