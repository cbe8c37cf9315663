// The frame pacer on a clock of its own: frames never come faster than the display refreshes, a frame begun a
// little late keeps the schedule, one begun very late starts a new one.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/window/frame_pacer.h"

namespace {

constexpr uint64_t kSecond = 1000000;

// A loop that asks for a frame every step microseconds and draws one whenever the pacer lets it: frames drawn in
// one simulated second.
int FramesInASecond(FramePacer& pacer, uint64_t step)
{
    int frames = 0;
    for (uint64_t now = 0; now < kSecond; now += step) {
        if (pacer.TimeUntilDue(now) == 0) {
            pacer.FrameStarted(now);
            ++frames;
        }
    }
    return frames;
}

struct RateCase
{
    const char* name;
    int refreshHz;
    int framesAtMost;
};

class FramePacerRates : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(FramePacerRates, AnIdleLoopDrawsNoFasterThanTheRefresh)
{
    FramePacer pacer(GetParam().refreshHz);
    const int frames = FramesInASecond(pacer, 100); // a loop with nothing to do asks every 0.1 ms
    EXPECT_LE(frames, GetParam().framesAtMost);
    EXPECT_GE(frames, GetParam().framesAtMost - 1);
}

const RateCase kRates[] = {
    {"Unknown", 0, 60},
    {"Negative", -5, 60},
    {"Hz60", 60, 60},
    {"Hz75", 75, 75},
    {"Hz144", 144, 144},
};
INSTANTIATE_TEST_SUITE_P(Displays, FramePacerRates, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FramePacer, TheFirstFrameIsDueAtOnceAndTheNextAfterAPeriod)
{
    FramePacer pacer(50);
    EXPECT_EQ(pacer.GetPeriod(), 20000u);
    EXPECT_EQ(pacer.TimeUntilDue(123), 0u);
    pacer.FrameStarted(1000);
    EXPECT_EQ(pacer.TimeUntilDue(1000), 20000u);
    EXPECT_EQ(pacer.TimeUntilDue(15000), 6000u);
    EXPECT_EQ(pacer.TimeUntilDue(21000), 0u);
}

TEST(FramePacer, ALittleLateKeepsTheScheduleMuchLateStartsANewOne)
{
    FramePacer pacer(50);
    pacer.FrameStarted(0);
    pacer.FrameStarted(25000); // 5 ms late
    EXPECT_EQ(pacer.TimeUntilDue(25000), 15000u) << "due at 40 ms, as if on time";
    pacer.FrameStarted(200000); // a long frame: no burst of frames to catch up
    EXPECT_EQ(pacer.TimeUntilDue(200000), 20000u);
}

// Where the driver waits for the display itself the frames come a period apart and none is held back.
TEST(FramePacer, FramesThatTheDisplayAlreadyPacesAreNeverHeldBack)
{
    FramePacer pacer(60);
    uint64_t now = 0;
    for (int frame = 0; frame < 120; ++frame, now += pacer.GetPeriod()) {
        EXPECT_EQ(pacer.TimeUntilDue(now), 0u) << "frame " << frame;
        pacer.FrameStarted(now);
    }
}

} // namespace
