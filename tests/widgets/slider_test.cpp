// Sliders on the real device with the generated skin: drags, end areas, the wheel, limits and undo over ranges
// that include none at all, whole-number drags, the thumb's place, and the angled pan form's number and letter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/case_names.h"
#include "common/debug_log_text.h"
#include "common/widget_fixture.h"
#include "core/global_scope.h"
#include "core/undo_manager.h"
#include "gfx/sprite.h"
#include "ui/interface_slider.h"

namespace {

// The vertical slider's thumb is 12 pixels high, the horizontal one's 12 wide: 112 pixels give 100 of travel.
constexpr float kTrack = 112.0f;
constexpr float kLeft = 40.0f;
constexpr float kTop = 20.0f;

class SliderTest : public WidgetTest
{
protected:
    UndoManager& Undo() { return *Scope().undoManager; }
    // A press on the thumb's middle, a move by (dx, dy), the release.
    void DragThumb(cInterfaceSlider& slider, float dx, float dy)
    {
        auto draw = [&] { slider.Render(kLeft, kTop); };
        // The first frame places the thumb: slider.x and slider.y are the thumb's corner as last
        // drawn, not the position given to Render, so they cannot be read before it.
        Frame(draw);
        const int px = static_cast<int>(slider.x + slider.width / 2);
        const int py = static_cast<int>(slider.y + slider.height / 2);
        MoveTo(px, py);
        Frame(draw);
        PressLeft();
        Frame(draw);
        MoveTo(px + static_cast<int>(dx), py + static_cast<int>(dy));
        Frame(draw);
        ReleaseLeft();
        Frames(2, 16, draw);
    }
};

struct RangeCase
{
    const char* name;
    float minimum;
    float maximum;
    float start;
    float pixels;
    // A pixel is worth (maximum - minimum) / (pixels - 12). For -100 to 100 that is 200 / 100 = 2,
    // so 30 pixels take 0 to 60. From 9 in the range 0 to 10 the drag would reach 12 and is held
    // at 10. A 12-pixel track leaves no travel, so the drag changes nothing.
    float afterDragUp30;  // a drag 30 pixels up
    // A step adds 10 in these cases, clamped at the maximum. It does not depend on the travel, so
    // the 12-pixel track still goes from 50 to 60.
    float afterWheelUp;   // then one wheel step forward
};

PRINT_CASE_NAME(RangeCase)

const RangeCase kRangeCases[] = {
    {"PercentRange", 0, 100, 50, kTrack, 80, 90},
    {"RangeAcrossZero", -100, 100, 0, kTrack, 60, 70},
    {"DragPastTheEndStopsThere", 0, 10, 9, kTrack, 10, 10},
    {"NoRangeAtAll", 5, 5, 5, kTrack, 5, 5},
    {"NoTravelAtAll", 0, 100, 50, 12, 50, 60},
};

class SliderRanges : public SliderTest, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(SliderRanges, DragWheelAndUndoStayWithinTheRange)
{
    const RangeCase& c = GetParam();
    MessageLog parent;
    cInterfaceSliderVertical slider(&parent, c.minimum, c.maximum, c.start, c.pixels, nullptr, 0);
    DragThumb(slider, 0, -30);
    // An empty range or a track without travel would make a plain division by zero, and the value
    // infinite or NaN.
    EXPECT_TRUE(std::isfinite(slider.value));
    EXPECT_FLOAT_EQ(slider.value, c.afterDragUp30);
    EXPECT_EQ(Undo().count, 1) << "one record for the whole drag";

    // The wheel is turned with the mouse over the track; 5 pixels in is inside even the 12-pixel
    // one.
    MoveTo(static_cast<int>(kLeft + 5), static_cast<int>(kTop + 5));
    Wheel(1);
    Frames(2, 16, [&] { slider.Render(kLeft, kTop); });
    EXPECT_FLOAT_EQ(slider.value, c.afterWheelUp);
    EXPECT_EQ(Undo().count, 1) << "the wheel records nothing";

    // In the percent case the drag goes from 50 to 80 and the wheel to 90, and one Undo returns to
    // 50 and not to 80, since the record holds the value from before the drag.
    Undo().Undo();
    EXPECT_FLOAT_EQ(slider.value, c.start) << "undo restores the value at the press";
    slider.SetValue(c.maximum + 1000, 0);
    EXPECT_FLOAT_EQ(slider.value, c.maximum);
    slider.SetValue(c.minimum - 1000, 0);
    EXPECT_FLOAT_EQ(slider.value, c.minimum);
}

INSTANTIATE_TEST_SUITE_P(Ranges, SliderRanges, ::testing::ValuesIn(kRangeCases), CaseName<RangeCase>);

TEST_F(SliderTest, WholeNumberDragsTruncateTowardZero)
{
    // One pixel is worth 1 here, so 0.9 + 12 = 12.9 becomes 12. In the second drag 0.3 - 1 = -0.7
    // becomes 0, where rounding down would give -1. The minimum of -10 keeps -0.7 inside the
    // range, so the 0 comes from truncation and not from a clamp.
    cInterfaceSliderHorizontal slider(nullptr, -10, 90, 0.9f, kTrack, nullptr, SLIDER_WHOLE_NUMBERS);
    DragThumb(slider, 12, 0); // 12.9
    EXPECT_FLOAT_EQ(slider.value, 12.0f);
    // The value set in code keeps its fraction even with SLIDER_WHOLE_NUMBERS; truncation belongs
    // to the drag.
    slider.SetValue(0.3f, VALUE_SILENT);
    DragThumb(slider, -1, 0); // -0.7
    EXPECT_FLOAT_EQ(slider.value, 0.0f);
}

TEST_F(SliderTest, AClickOnTheThumbWithoutMovingStillRecordsOneUndo)
{
    cInterfaceSliderVertical slider(nullptr, 0, 100, 40, kTrack, nullptr, 0);
    DragThumb(slider, 0, 0);
    EXPECT_FLOAT_EQ(slider.value, 40.0f);
    ASSERT_EQ(Undo().count, 1);
    Undo().Undo();
    EXPECT_FLOAT_EQ(slider.value, 40.0f);
}

TEST_F(SliderTest, EndAreasStepOnlyWithTheirFlagAndRepeatWhileHeld)
{
    for (const uint32_t flags : {0u, SLIDER_END_AREAS}) {
        cInterfaceSliderVertical slider(nullptr, 0, 100, 50, kTrack, nullptr, flags);
        auto draw = [&] { slider.Render(kLeft, kTop); };
        Frame(draw);
        // At value 50 the thumb starts at y 20 + 50 = 70, so a press at y 25 is on the track and
        // not on the thumb.
        MoveTo(static_cast<int>(kLeft + 5), static_cast<int>(kTop + 5)); // above the thumb
        PressLeft();
        Frame(draw);
        const float afterPress = slider.value;
        Frames(40, 50, draw); // two seconds held
        const float afterHold = slider.value;
        ReleaseLeft();
        Frames(2, 16, draw);
        if (flags == 0) {
            EXPECT_FLOAT_EQ(afterHold, 50.0f) << "no end areas";
        } else {
            EXPECT_FLOAT_EQ(afterPress, 51.0f);
            // A step is worth 1, so going from 51 to above 53 takes at least three repeats. The
            // exact rate is left open.
            EXPECT_GT(afterHold, 53.0f) << "the held press repeats";
        }
        EXPECT_EQ(Undo().count, 0) << "steps record nothing";
        EXPECT_EQ(Scope().focusManager.focusId, 0u);
    }
}

TEST_F(SliderTest, TheVerticalThumbIsAtTheTrackEndAtTheMinimumAndAtItsTopAtTheMaximum)
{
    cInterfaceSliderVertical slider(nullptr, 0, 100, 0, kTrack, nullptr, 0);
    const Sprite* thumb = SpriteNamed("VUSlider");
    ASSERT_NE(thumb, nullptr);
    Frame([&] { slider.Render(kLeft, kTop); });
    // The thumb's y is kTop + 100 - value: the minimum puts it from 120 to 132, the maximum at 20.
    // The 6 in the pixel checks is half its height.
    EXPECT_FLOAT_EQ(slider.y, kTop + 100);
    EXPECT_NE(Pixel(static_cast<int>(kLeft) + thumb->GetWidth() / 2, static_cast<int>(kTop) + 100 + 6) & 0xFFFFFF, 0u);
    // The top has to be dark now, so that the lit pixel found there at value 100 can be put down
    // to the thumb.
    EXPECT_EQ(Pixel(static_cast<int>(kLeft) + thumb->GetWidth() / 2, static_cast<int>(kTop) + 6) & 0xFFFFFF, 0u);
    slider.SetValue(100, 0);
    Frame([&] { slider.Render(kLeft, kTop); });
    EXPECT_FLOAT_EQ(slider.y, kTop);
    EXPECT_NE(Pixel(static_cast<int>(kLeft) + thumb->GetWidth() / 2, static_cast<int>(kTop) + 6) & 0xFFFFFF, 0u);
}

TEST_F(SliderTest, APressReportedAsAStateIsRefused)
{
    MessageLog parent;
    cInterfaceSliderVertical slider(&parent, 0, 100, 10, kTrack, nullptr, 0);
    int32_t pressed = 2;
    // The state is passed by address. A value of 2 is logged as an assertion, and the slider stays
    // at 10.
    SendMessage(&parent, &slider, MSG_STATE_CHANGED, reinterpret_cast<uintptr_t>(&pressed));
    EXPECT_TRUE(AssertionLogged("InterfaceSlider", 36));
    EXPECT_FLOAT_EQ(slider.value, 10.0f);
}

// The rightmost lit pixel of the rows the slider's texts take, and whether a bluish one is among them.
struct TextInk
{
    int rightmost = -1;
    bool bluish = false;
};

TEST_F(SliderTest, ThePanFormShowsTheMagnitudeInItsColourAndTheSideLetter)
{
    auto inkOf = [&](float value) {
        cInterfaceSliderHorizontalAngledLeftPan slider(nullptr, -100, 100, value, 60, nullptr, "Pan", 0, 3);
        Frame([&] { slider.Render(10, 120); });
        TextInk ink;
        int w = 0;
        const std::vector<uint32_t> pixels = Pixels(&w);
        for (int y = 95; y < 140; ++y)
            for (int x = 72; x < w; ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (r + g + b < 120)
                    continue;
                ink.rightmost = std::max(ink.rightmost, x);
                // The colour for the left side, 0xA5A5FF, has blue 90 above red and passes the
                // margin of 40. White has no difference, and the right side's 0xFFA5A5 has blue
                // below red.
                if (b > r + 40)
                    ink.bluish = true;
            }
        return ink;
    };
    cInterfaceSliderHorizontalAngledLeftPan left(nullptr, -100, 100, -35, 60, nullptr, "Pan", 0, 3);
    EXPECT_EQ(left.GetValueColour(), 0xFFA5A5FFu);
    cInterfaceSliderHorizontalAngledLeftPan right(nullptr, -100, 100, 35, 60, nullptr, "Pan", 0, 3);
    EXPECT_EQ(right.GetValueColour(), 0xFFFFA5A5u);

    const TextInk atMinus35 = inkOf(-35);
    // The value 0.5 counts as the centre: its text is not bluish and no letter follows it, which
    // makes it the measure for how far the text at -35 reaches.
    const TextInk atHalf = inkOf(0.5f);
    EXPECT_TRUE(atMinus35.bluish);
    EXPECT_FALSE(atHalf.bluish);
    EXPECT_GT(atMinus35.rightmost, atHalf.rightmost + 4) << "the letter follows the number only off the centre";
}

} // namespace
