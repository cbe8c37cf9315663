// cResolution: the scale helpers and the paths of the two resolutions.
#include <gtest/gtest.h>

#include <ostream>

#include "common/case_name.h"
#include "core/resolution.h"

namespace {

// The two axes grow by the same factor, 1280/1024 and 960/768 both being 1.25, so x and y agree in
// each case of the table below.
struct ScaleCase
{
    float in;
    float x;
    float y;
};

void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << "value " << c.in;
}

class ResolutionScaling : public ::testing::TestWithParam<ScaleCase>
{
};

// Exact float comparison is fine here, since the expected results are whole numbers. 578 gives
// 722.5 and becomes 723, while -2 gives -2.5 and becomes -2: halves go towards positive infinity,
// not away from zero.
TEST_P(ResolutionScaling, RoundsHalfUpAtHighResolution)
{
    const ScaleCase& c = GetParam();
    cResolution resolution;
    // High resolution has to be on before scaling is asked for, or the request is lost.
    resolution.SetHiRes(true);
    resolution.SetScaling(true);
    EXPECT_EQ(resolution.ScaledX(c.in), c.x);
    EXPECT_EQ(resolution.ScaledY(c.in), c.y);
}

TEST_P(ResolutionScaling, LeavesValuesAloneAtBaseResolution)
{
    const ScaleCase& c = GetParam();
    cResolution resolution;
    resolution.SetHiRes(false);
    resolution.SetScaling(true);
    EXPECT_EQ(resolution.ScaledX(c.in), c.in);
    EXPECT_EQ(resolution.ScaledY(c.in), c.in);
}

INSTANTIATE_TEST_SUITE_P(Values, ResolutionScaling,
                         ::testing::Values(ScaleCase{100, 125, 125}, ScaleCase{578, 723, 723}, ScaleCase{-3, -4, -4},
                                           ScaleCase{0, 0, 0}, ScaleCase{-2, -2, -2}, ScaleCase{1.2f, 2, 2},
                                           ScaleCase{1024, 1280, 1280}, ScaleCase{768, 960, 960}),
                         PrintedCaseName());

// Scaling asked for at the base resolution is refused, not remembered, so turning high resolution
// on later does not bring it to life.
TEST(Resolution, ScalingBeforeHighResolutionHasNoEffect)
{
    cResolution resolution;
    resolution.SetScaling(true);
    resolution.SetHiRes(true);
    EXPECT_FALSE(resolution.IsScaling());
    EXPECT_EQ(resolution.ScaledX(100), 100);
}

TEST(Resolution, ScalesPointsAndRectanglesInPlace)
{
    cResolution resolution;
    resolution.SetHiRes(true);
    resolution.SetScaling(true);
    float x = 100;
    float y = 578;
    resolution.ScalePoint(&x, &y);
    EXPECT_EQ(x, 125);
    EXPECT_EQ(y, 723);
    // Each of the four numbers is scaled and rounded by itself: 10 gives 12.5 and becomes 13.
    float rect[4] = {-3, 4, 8, 10};
    resolution.ScaleRect(rect);
    EXPECT_EQ(rect[0], -4);
    EXPECT_EQ(rect[1], 5);
    EXPECT_EQ(rect[2], 10);
    EXPECT_EQ(rect[3], 13);
}

TEST(Resolution, PathsFollowTheResolution)
{
    cResolution resolution;
    // The name stays empty until SetHiRes has been called once, with either value.
    EXPECT_EQ(resolution.GetName(), "");
    resolution.SetHiRes(true);
    EXPECT_EQ(resolution.GetName(), "1280x960");
    // Only the last 16 characters are compared, the length of the expected ending, because the
    // folder in front depends on where the program runs.
    EXPECT_EQ(resolution.GetBitmapFolder().substr(resolution.GetBitmapFolder().size() - 16), "Bitmaps\\1280x960");
    resolution.SetHiRes(false);
    EXPECT_EQ(resolution.GetName(), "1024x768");
    EXPECT_EQ(cResolution::GetBaseWidth(), 1024.0f);
    EXPECT_EQ(cResolution::GetHiResWidth(), 1280.0f);
}

} // namespace
