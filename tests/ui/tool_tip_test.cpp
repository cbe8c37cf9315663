// The tool tip: the delay, the fades in and out drawn on the device, the shortcut texts per "Tool Tips" setting,
// the box kept on the screen, a held button keeping its hint, and what switches hints off.
#include <gtest/gtest.h>

#include <string>

#include "common/case_names.h"
#include "core/global_scope.h"
#include "core/tool_tip.h"
#include "gfx/batch_renderer.h"
#include "gfx/font.h"
#include "common/widget_fixture.h"

namespace {

constexpr uint32_t kHintId = 500;
constexpr uint32_t kWhite = 0xFFFFFFFF;

class ToolTipTest : public WidgetTest
{
protected:
    cToolTipBodge& Tip() { return Scope().toolTip; }

    // A widget at (40, 40) of 60 by 20 that asks for its hint while the mouse is over it, on a white screen.
    void HintFrame(const char* text = "Save", const char* shortcut = nullptr, uint32_t appendMode = TOOLTIP_APPEND_SHORTCUT)
    {
        Frame([&] {
            FillRect(0, 0, 320, 240, kWhite);
            const MouseRecord& mouse = Scope().inputState.GetMouse();
            if (mouse.x >= area_[0] && mouse.x <= area_[2] && mouse.y >= area_[1] && mouse.y <= area_[3])
                Tip().SetText(text, area_, kHintId, appendMode, shortcut);
        });
    }
    void HintFrames(int frames, uint32_t step)
    {
        for (int i = 0; i < frames; ++i) {
            Advance(step);
            HintFrame();
        }
    }
    // How dark the box's fill is over the white screen: 0 none, 255 opaque black.
    int BoxDarkness()
    {
        const uint32_t pixel = Pixel(static_cast<int>(Tip().boxX) + 4, static_cast<int>(Tip().boxY) + 2);
        return 255 - static_cast<int>((pixel >> 8) & 0xFF);
    }

    float area_[4] = {40, 40, 100, 60};
};

TEST_F(ToolTipTest, AppearsAfterTheDelayAndFadesIn)
{
    MoveTo(50, 50);
    HintFrame();
    EXPECT_EQ(Tip().state, TOOLTIP_WAITING);
    HintFrames(6, 50); // 300 ms: still waiting
    EXPECT_EQ(Tip().state, TOOLTIP_WAITING);
    EXPECT_EQ(BoxDarkness(), 0);
    HintFrames(3, 50); // 450 ms: half way in
    EXPECT_EQ(Tip().state, TOOLTIP_SHOWING);
    EXPECT_NEAR(BoxDarkness(), 127, 8);
    EXPECT_EQ(Tip().boxX, 50.0f);
    EXPECT_EQ(Tip().boxY, 74.0f) << "24 pixels below the mouse";
    HintFrames(3, 50);
    EXPECT_NEAR(BoxDarkness(), 255, 4);
    // The outline and the text are white.
    EXPECT_EQ(Pixel(static_cast<int>(Tip().boxX), static_cast<int>(Tip().boxY) + 5), kWhite);
    int whiteInText = 0;
    for (int x = 0; x < static_cast<int>(Tip().boxWidth) - 18; ++x)
        for (int y = 0; y < static_cast<int>(Tip().boxHeight) - 6; ++y)
            if (((Pixel(static_cast<int>(Tip().boxX) + 9 + x, static_cast<int>(Tip().boxY) + 3 + y) >> 8) & 0xFF) > 160)
                ++whiteInText;
    EXPECT_GT(whiteInText, 10) << "the text";
}

TEST_F(ToolTipTest, LeavingHidesItAndItFadesOutOnce)
{
    MoveTo(50, 50);
    HintFrame();
    HintFrames(14, 50);
    ASSERT_NEAR(BoxDarkness(), 255, 4);
    MoveTo(200, 200);
    HintFrame(); // the mouse has left: hidden after this frame's drawing
    EXPECT_EQ(Tip().state, TOOLTIP_NONE);
    EXPECT_EQ(Tip().fadingText, "Save");
    HintFrames(3, 50);
    EXPECT_NEAR(BoxDarkness(), 127, 8);
    HintFrames(3, 50);
    EXPECT_NEAR(BoxDarkness(), 0, 4);
    HintFrames(1, 50);
    EXPECT_TRUE(Tip().fadingText.empty());
    EXPECT_EQ(BoxDarkness(), 0);
}

TEST_F(ToolTipTest, AFadeLongOverIsNeverDrawnAgain)
{
    MoveTo(50, 50);
    HintFrame();
    HintFrames(14, 50);
    Tip().Hide();
    MoveTo(200, 200);
    // A frame long after, with the fading text still there: the time left is far below zero.
    Advance(100000);
    HintFrame();
    EXPECT_EQ(BoxDarkness(), 0);
    EXPECT_TRUE(Tip().fadingText.empty());
}

TEST_F(ToolTipTest, AHintLeftWithinTheDelayNeverShowsNorFades)
{
    MoveTo(50, 50);
    HintFrame();
    HintFrames(5, 50);
    MoveTo(200, 200);
    HintFrame();
    EXPECT_EQ(Tip().state, TOOLTIP_NONE);
    EXPECT_TRUE(Tip().fadingText.empty());
    recorder_->ClearRecord();
    HintFrames(4, 50);
    EXPECT_EQ(recorder_->Draws().size(), 4u) << "only the white screens";
}

struct TextCase
{
    const char* name;
    uint32_t mode;
    uint32_t appendMode;
    const char* text;
    const char* appended;
    const char* expected; // null: no hint
};

PRINT_CASE_NAME(TextCase)

class HintTexts : public ToolTipTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(HintTexts, AsTheSettingSays)
{
    const TextCase& c = GetParam();
    Tip().mode = c.mode;
    Tip().SetText(c.text, area_, kHintId, c.appendMode, c.appended);
    if (!c.expected) {
        EXPECT_EQ(Tip().state, TOOLTIP_NONE);
        return;
    }
    EXPECT_EQ(Tip().state, TOOLTIP_WAITING);
    EXPECT_EQ(Tip().text, c.expected);
    EXPECT_EQ(Tip().id, kHintId);
    EXPECT_EQ(Tip().layoutPending, TOOLTIP_PLACE_BOX | TOOLTIP_PINNED);
}

const TextCase kTextCases[] = {
    {"ShortcutOnALineOfItsOwn", TOOLTIP_MODE_OWN_LINE, TOOLTIP_APPEND_SHORTCUT, "Save", "S", "Save^[ S ]"},
    {"ShortcutAloneOnItsLine", TOOLTIP_MODE_OWN_LINE, TOOLTIP_APPEND_SHORTCUT, "", "S", "[ S ]"},
    {"ShortcutAfterABlank", TOOLTIP_MODE_INLINE, TOOLTIP_APPEND_SHORTCUT, "Save", "S", "Save S"},
    {"AValueAlwaysAfterABlank", TOOLTIP_MODE_OWN_LINE, TOOLTIP_APPEND_VALUE, "Volume", "0.50", "Volume 0.50"},
    {"NothingAppended", TOOLTIP_MODE_OWN_LINE, TOOLTIP_APPEND_SHORTCUT, "Save", nullptr, "Save"},
    {"NoHintsAtAll", TOOLTIP_MODE_OFF, TOOLTIP_APPEND_SHORTCUT, "Save", "S", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Modes, HintTexts, ::testing::ValuesIn(kTextCases),
                         CaseName<TextCase>);

TEST_F(ToolTipTest, AShortcutOnItsOwnLineMakesATwoLineCentredBox)
{
    MoveTo(50, 50);
    for (int i = 0; i < 9; ++i) {
        HintFrame("Save", "S");
        Advance(50);
    }
    ASSERT_EQ(Tip().state, TOOLTIP_SHOWING);
    const Font* font = FontNamed("Goth_15pt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Tip().centred, 1u);
    EXPECT_EQ(Tip().boxHeight, (font->lineHeight + 2.0f) * 2.0f + 6.0f);
}

TEST_F(ToolTipTest, TheBoxStaysOnTheScreen)
{
    area_[0] = 250;
    area_[1] = 200;
    area_[2] = 319;
    area_[3] = 239;
    MoveTo(315, 230);
    HintFrame();
    HintFrames(8, 50);
    ASSERT_EQ(Tip().state, TOOLTIP_SHOWING);
    EXPECT_EQ(Tip().boxX + Tip().boxWidth, 320.0f) << "moved left to end at the screen's right";
    EXPECT_EQ(Tip().boxY, 240.0f - Tip().boxHeight - 48.0f) << "48 pixels higher than the bottom allows";
}

TEST_F(ToolTipTest, WhileTheButtonIsHeldTheShowingHintStays)
{
    MoveTo(50, 50);
    HintFrame();
    HintFrames(8, 50);
    ASSERT_EQ(Tip().state, TOOLTIP_SHOWING);
    PressLeft();
    HintFrame();
    MoveTo(200, 200);
    const float other[4] = {190, 190, 210, 210};
    Frame([&] { Tip().SetText("Other", other, kHintId + 1, TOOLTIP_APPEND_VALUE, nullptr); });
    EXPECT_EQ(Tip().id, kHintId);
    EXPECT_EQ(Tip().text, "Save");
    EXPECT_EQ(Tip().state, TOOLTIP_SHOWING) << "not hidden while the button is down";
    ReleaseLeft();
    HintFrame();
    EXPECT_EQ(Tip().state, TOOLTIP_NONE);
}

// A hint lasts only as long as its widget asks for it from where it was: one gone from under the still mouse
// (a clip deleted) ends at once, held button or not, and one whose widget moves (a clip dragged away) ends and
// begins again from its new place.
TEST_F(ToolTipTest, AHintEndsWhenItsWidgetGoesOrMoves)
{
    auto showHint = [&] {
        HintFrame();
        HintFrames(8, 50);
        ASSERT_EQ(Tip().state, TOOLTIP_SHOWING);
    };
    auto widgetGone = [&] { Frame([&] { FillRect(0, 0, 320, 240, kWhite); }); };

    MoveTo(50, 50);
    showHint();
    widgetGone();
    EXPECT_EQ(Tip().state, TOOLTIP_NONE) << "the mouse is still where the widget was";
    EXPECT_EQ(Tip().fadingText, "Save");

    Advance(1000);
    showHint();
    PressLeft();
    HintFrame();
    widgetGone();
    EXPECT_EQ(Tip().state, TOOLTIP_NONE) << "gone while the button is held";
    ReleaseLeft();
    widgetGone();

    Advance(1000);
    showHint();
    area_[0] += 5.0f;
    area_[2] += 5.0f;
    Advance(50);
    HintFrame();
    EXPECT_EQ(Tip().state, TOOLTIP_WAITING) << "the moved widget's hint starts again";
    EXPECT_EQ(Tip().fadingText, "Save") << "the old one fades";
    EXPECT_EQ(Tip().rect[0], 45.0f);
    HintFrames(8, 50);
    EXPECT_EQ(Tip().state, TOOLTIP_SHOWING) << "resting in its new place, it shows again";
}

TEST_F(ToolTipTest, ADeviceResetTheMainMenuAndSwitchingOffKeepHintsAway)
{
    MoveTo(50, 50);
    HintFrame();
    Scope().dxResourceLists.RecreateAll();
    EXPECT_EQ(Tip().state, TOOLTIP_NONE);

    Scope().mainMenuShows = [] { return true; };
    HintFrame();
    EXPECT_EQ(Tip().state, TOOLTIP_NONE) << "no hints over the main menu";
    Scope().mainMenuShows = nullptr;

    HintFrame();
    HintFrames(8, 50);
    Tip().enabled = 0;
    recorder_->ClearRecord();
    HintFrames(1, 50);
    EXPECT_EQ(recorder_->Draws().size(), 1u) << "switched off: nothing but the white screen";
    Tip().enabled = 1;
}

} // namespace
