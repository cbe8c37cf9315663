// Scroll bars on the real device: the thumb's length and the value's range (a minimum thumb still reaches the
// last items, an empty total or track divides by nothing), drags, paging at the auto-repeat rate, the range
// calls, and what the solid and textured forms draw.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "common/case_names.h"
#include "common/debug_log_text.h"
#include "common/widget_fixture.h"
#include "core/global_scope.h"
#include "core/undo_manager.h"
#include "ui/interface_scroll_bar.h"

namespace {

constexpr float kBarX = 100.0f;
constexpr float kBarY = 10.0f;
constexpr float kBarWidth = 16.0f; // also the shortest thumb

class ScrollBarTest : public WidgetTest
{
protected:
    // Drawing is what places the thumb: bar.y and bar.height describe the thumb of the last
    // Render, so a check of them after SetValue needs a DrawBar in between.
    void DrawBar(cInterfaceScrollBar& bar)
    {
        Frame([&] { bar.Render(kBarX, kBarY); });
    }
};

struct ExtentCase
{
    const char* name;
    float total;
    float visible;
    float length;
    // This is length * visible / total, held between the bar's width of 16 and the track's length:
    // 200 * 10 / 100 = 20, while 200 * 10 / 1000 = 2 becomes 16. With fewer items than rows the
    // thumb fills the track, and without a track it has no length.
    float thumbLength;
    // This is total - visible but not below 0: 1000 - 10 = 990, while 5 - 10 gives 0.
    float upperLimit;
};

PRINT_CASE_NAME(ExtentCase)

const ExtentCase kExtentCases[] = {
    {"ProportionalThumb", 100, 10, 200, 20, 90},
    {"MinimumThumbStillReachesTheLastItems", 1000, 10, 200, 16, 990},
    {"FewerItemsThanRows", 5, 10, 200, 200, 0},
    {"NoItems", 0, 10, 200, 200, 0},
    {"NoTrack", 100, 10, 0, 0, 90},
};

class ScrollBarExtents : public ScrollBarTest, public ::testing::WithParamInterface<ExtentCase>
{
};

TEST_P(ScrollBarExtents, TheThumbSpansItsShareAndADragToTheEndReachesTheLastValue)
{
    const ExtentCase& c = GetParam();
    MessageLog parent;
    cInterfaceScrollBarVerticalSolid bar(&parent, c.total, c.visible, 0, c.length, "", kBarWidth);
    DrawBar(bar);
    EXPECT_FLOAT_EQ(bar.height, c.thumbLength);
    bar.SetValue(1e9f, 0);
    EXPECT_FLOAT_EQ(bar.value, c.upperLimit);
    // With the minimum thumb, 990 values share 200 - 16 = 184 pixels of travel. A start worked out
    // from the 2-pixel share would be 198, and the 16-pixel thumb would end past the track.
    DrawBar(bar);
    EXPECT_FLOAT_EQ(bar.y + bar.height, kBarY + std::max(c.length, 0.0f)) << "the last value ends at the track's end";

    // Back to the top, then the thumb dragged down the whole track.
    bar.SetValue(0, 0);
    DrawBar(bar);
    MoveTo(static_cast<int>(kBarX + 8), static_cast<int>(bar.y + bar.height / 2));
    Frame([&] { bar.Render(kBarX, kBarY); });
    PressLeft();
    Frame([&] { bar.Render(kBarX, kBarY); });
    MoveTo(static_cast<int>(kBarX + 8), static_cast<int>(bar.y + bar.height / 2 + c.length + 40));
    Frame([&] { bar.Render(kBarX, kBarY); });
    ReleaseLeft();
    Frames(2, 16, [&] { bar.Render(kBarX, kBarY); });
    // A thumb as long as its track has no travel, and dividing the mouse's move by that would give
    // an infinite value or NaN.
    EXPECT_TRUE(std::isfinite(bar.value));
    // Without a track a drag has nothing to move along, so the value stays at 0 there, although
    // SetValue could reach 90.
    EXPECT_FLOAT_EQ(bar.value, c.length > 0 ? c.upperLimit : 0.0f);
    EXPECT_EQ(Scope().undoManager->count, 0) << "scrolling is not undoable";
}

INSTANTIATE_TEST_SUITE_P(Extents, ScrollBarExtents, ::testing::ValuesIn(kExtentCases), CaseName<ExtentCase>);

TEST_F(ScrollBarTest, HoldingTheTrackBelowTheThumbPagesUntilTheThumbPassesTheMouse)
{
    cInterfaceScrollBarVerticalSolid bar(nullptr, 100, 10, 0, 200, "", kBarWidth);
    auto draw = [&] { bar.Render(kBarX, kBarY); };
    DrawBar(bar);
    MoveTo(static_cast<int>(kBarX + 8), static_cast<int>(kBarY + 110)); // a little past the middle
    PressLeft();
    Frame(draw);
    EXPECT_FLOAT_EQ(bar.value, 10.0f) << "the press pages at once";
    Frames(60, 50, draw); // three seconds held
    EXPECT_LE(bar.y, kBarY + 110);
    EXPECT_GE(bar.y + bar.height, kBarY + 110) << "the thumb stops under the mouse";
    // The mouse is at y 120. The 20-pixel thumb travels 180 pixels over 90 values, so a page of 10
    // moves it by 20. At value 40 it covers 90 to 110 and paging goes on; at 50 it covers 110 to
    // 130, lies under the mouse and stops.
    EXPECT_FLOAT_EQ(bar.value, 50.0f);
    ReleaseLeft();
    Frames(2, 16, draw);
    EXPECT_EQ(Scope().focusManager.focusId, 0u);
}

TEST_F(ScrollBarTest, RangeCallsMoveAndClampOnlyWhatTheySay)
{
    cInterfaceScrollBarVerticalSolid bar(nullptr, 100, 10, 500, 200, "", kBarWidth);
    EXPECT_FLOAT_EQ(bar.value, 90.0f) << "the start value is clamped";
    // An argument of -1 leaves that part of the range as it is, so this call moves the value to 5
    // and keeps the total of 100.
    bar.SetRange(-1, 5, -1);
    EXPECT_FLOAT_EQ(bar.value, 5.0f);
    EXPECT_FLOAT_EQ(bar.total, 100.0f);
    bar.SetRange(40, -1, -1);
    EXPECT_FLOAT_EQ(bar.total, 40.0f);
    bar.SetValue(30, 0);
    // The limit falls to 12 - 10 = 2, yet the value stays at 30 until ClampToEnd, which returns
    // whether it had to move the value.
    bar.SetRange(12, -1, -1);
    EXPECT_FLOAT_EQ(bar.value, 30.0f) << "a new total alone re-clamps nothing";
    EXPECT_TRUE(bar.ClampToEnd());
    EXPECT_FLOAT_EQ(bar.value, 2.0f);
    EXPECT_FALSE(bar.ClampToEnd());
    bar.ScrollBy(100);
    EXPECT_FLOAT_EQ(bar.value, 2.0f);
    bar.ScrollBy(-100);
    EXPECT_FLOAT_EQ(bar.value, 0.0f);
    // A total of 100 makes the limit 90 again. The fraction above 1 is logged as an assertion and
    // the value still ends at 90.
    bar.SetRange(100, -1, -1);
    bar.SetFraction(1.5f);
    EXPECT_TRUE(AssertionLogged("InterfaceScrollbar", 70));
    EXPECT_FLOAT_EQ(bar.value, 90.0f);
}

TEST_F(ScrollBarTest, TheSolidBarDrawsItsTrackAndThumbInTheLcdColours)
{
    cInterfaceScrollBarVerticalSolid bar(nullptr, 100, 10, 0, 200, "", kBarWidth);
    DrawBar(bar);
    // The thumb covers the first 20 pixels of the track, so 5 down hits it and 100 down hits bare
    // track; 20 across lies outside the 16-pixel width.
    EXPECT_EQ(Pixel(static_cast<int>(kBarX) + 8, static_cast<int>(kBarY) + 5), bar.thumbColour);
    EXPECT_EQ(Pixel(static_cast<int>(kBarX) + 8, static_cast<int>(kBarY) + 100), bar.trackColour);
    EXPECT_EQ(Pixel(static_cast<int>(kBarX) + 20, static_cast<int>(kBarY) + 100) & 0xFFFFFF, 0u);
}

TEST_F(ScrollBarTest, TheTexturedBarDrawsNoThumbWithoutItems)
{
    cInterfaceScrollBarVerticalTextured bar(nullptr, 0, 10, 0, 200, "");
    ASSERT_GT(bar.width, 0.0f);
    DrawBar(bar);
    int lit = 0;
    int w = 0;
    const std::vector<uint32_t> pixels = Pixels(&w);
    for (int y = 0; y < 240; ++y)
        for (int x = 90; x < 130; ++x)
            lit += (pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF) != 0;
    EXPECT_EQ(lit, 0);
    // The same bar does draw once it has items, so the empty picture above is not the result of
    // missing sprites.
    bar.SetRange(100, 0, -1);
    DrawBar(bar);
    EXPECT_NE(Pixel(static_cast<int>((2.0f * (1.0f + std::floor(kBarX / 2.0f)))) + 5, static_cast<int>(kBarY) + 8) & 0xFFFFFF, 0u);
}

} // namespace

namespace {

struct TexturedCase
{
    const char* name;
    bool vertical;
    // A function and not a bar, because the case table is built before the fixture's SetUp has
    // run; the bar is made inside the test.
    std::function<std::unique_ptr<cInterfaceScrollBar>()> make;
};

PRINT_CASE_NAME(TexturedCase)

const TexturedCase kTexturedCases[] = {
    {"VerticalTextured", true,
     [] { return std::make_unique<cInterfaceScrollBarVerticalTextured>(nullptr, 1000, 10, 0, 200, ""); }},
    {"HorizontalTextured", false,
     [] { return std::make_unique<cInterfaceScrollBarHorizontalTextured>(nullptr, 1000, 10, 0, 200, ""); }},
    {"VerticalOnItsBack", true,
     [] {
         return std::make_unique<cInterfaceScrollBarVertBack>(nullptr, 1000, 10, 0, 210, "", 2, 5, nullptr, nullptr,
                                                              nullptr);
     }},
    {"HorizontalOnItsBack", false,
     [] { return std::make_unique<cInterfaceScrollBarHorizBack>(nullptr, 1000, 10, 0, 210, "", 5, 3); }},
};

class TexturedBars : public ScrollBarTest, public ::testing::WithParamInterface<TexturedCase>
{
};

TEST_P(TexturedBars, TheShortestThumbEndsAtTheTrackEndAtTheLastValue)
{
    const TexturedCase& c = GetParam();
    std::unique_ptr<cInterfaceScrollBar> bar = c.make();
    DrawBar(*bar);
    // At value 0 the thumb starts where its track does, so this takes in any offset a form adds.
    // The length is read from the bar as well, because two of the forms are made with 210 and not
    // 200.
    const float startAlong = c.vertical ? bar->y : bar->x;
    bar->SetValue(1e9f, 0);
    EXPECT_FLOAT_EQ(bar->value, 990.0f);
    DrawBar(*bar);
    const float thumbEnd = c.vertical ? bar->y + bar->height : bar->x + bar->width;
    EXPECT_FLOAT_EQ(thumbEnd - startAlong, bar->length) << "from the first value's thumb start to the track's end";
    const int across = static_cast<int>(c.vertical ? bar->x : bar->y) + 4;
    const int along = static_cast<int>(thumbEnd) - 3;
    const uint32_t inside = c.vertical ? Pixel(across + 1, along) : Pixel(along, across);
    EXPECT_NE(inside & 0xFFFFFF, 0u) << "the thumb is drawn at its end";
}

INSTANTIATE_TEST_SUITE_P(Forms, TexturedBars, ::testing::ValuesIn(kTexturedCases), CaseName<TexturedCase>);

} // namespace
