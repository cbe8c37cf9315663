// FrameDemand: which frames are drawn, whole or in part, and which are left out because nothing changed.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/frame_demand.h"

namespace {

// Steps a FrameDemand through made-up millisecond times and checks what Need answers at each.
// Input, requests, timed requests and areas all put a demand on record; Need only reads it for a
// given time, and FrameBegun is what marks it as answered. The tests therefore alternate the two
// calls as a frame loop would, and most start from IdleDemand so that the first frame's own demand
// is out of the way.
constexpr uint32_t kStart = 10000;

// A demand past its first frame and past everything input set off: idle.
FrameDemand IdleDemand(uint32_t now = kStart)
{
    FrameDemand demand;
    demand.FrameBegun(now);
    return demand;
}

TEST(FrameDemand, TheFirstFrameIsDrawnWholeAndNothingAfterItWhenNothingAsks)
{
    FrameDemand demand;
    EXPECT_EQ(demand.Need(kStart), FRAME_WHOLE);
    demand.FrameBegun(kStart);
    EXPECT_EQ(demand.Need(kStart + 16), FRAME_NOT_NEEDED);
    EXPECT_EQ(demand.Need(kStart + 60000), FRAME_NOT_NEEDED) << "an idle program draws nothing, however long";
}

TEST(FrameDemand, InputIsFollowedByWholeFramesForSomeFramesAndSomeTime)
{
    FrameDemand demand = IdleDemand();
    uint32_t now = kStart + 1000;
    demand.InputArrived(now);
    // Quick frames: the time after the input holds them whole after the counted frames are done.
    for (uint32_t frame = 0; frame < FrameDemand::kFramesAfterInput + 2; ++frame) {
        // The last two passes lie beyond the counted frames, so only the time since the input can
        // still make them whole. This needs the 16 ms steps to stay inside
        // kMillisecondsAfterInput.
        EXPECT_EQ(demand.Need(now), FRAME_WHOLE) << "frame " << frame;
        demand.FrameBegun(now);
        now += 16;
    }
    now = kStart + 1000 + FrameDemand::kMillisecondsAfterInput;
    // The end of the time is exclusive: exactly kMillisecondsAfterInput after the input, nothing
    // is due.
    EXPECT_EQ(demand.Need(now), FRAME_NOT_NEEDED);

    // Slow frames: the counted frames hold them whole after the time is over.
    demand.InputArrived(now);
    for (uint32_t frame = 0; frame < FrameDemand::kFramesAfterInput; ++frame) {
        EXPECT_EQ(demand.Need(now), FRAME_WHOLE) << "slow frame " << frame;
        demand.FrameBegun(now);
        now += 1000;
    }
    EXPECT_EQ(demand.Need(now), FRAME_NOT_NEEDED);
}

TEST(FrameDemand, ARequestHoldsForTheNextFrameOnly)
{
    FrameDemand demand = IdleDemand();
    demand.RequestFrame();
    EXPECT_EQ(demand.Need(kStart + 16), FRAME_WHOLE);
    // Asking twice gives the same answer because Need does not use the request up.
    EXPECT_EQ(demand.Need(kStart + 5000), FRAME_WHOLE) << "a request waits until a frame answers it";
    demand.FrameBegun(kStart + 5000);
    EXPECT_EQ(demand.Need(kStart + 5016), FRAME_NOT_NEEDED) << "an animation asks again every frame it moves";
}

TEST(FrameDemand, ATimedRequestIsAnsweredOnceItsTimeHasCome)
{
    FrameDemand demand = IdleDemand();
    demand.RequestFrameAt(kStart + 300);
    demand.RequestFrameAt(kStart + 500);
    EXPECT_EQ(demand.Need(kStart + 299), FRAME_NOT_NEEDED);
    EXPECT_EQ(demand.Need(kStart + 300), FRAME_WHOLE) << "the earliest of the times counts";
    demand.FrameBegun(kStart + 300);
    // 600 is past both requested times, so the frame at 300 dropped the later request for 500 too.
    EXPECT_EQ(demand.Need(kStart + 600), FRAME_NOT_NEEDED);

    // On a clock about to wrap.
    FrameDemand wrapping = IdleDemand(0xFFFFFF00u);
    wrapping.RequestFrameAt(0x00000010u);
    // The requested time is 32 ms ahead here, though its number is smaller. Comparing the two
    // values directly would call it due already.
    EXPECT_EQ(wrapping.Need(0xFFFFFFF0u), FRAME_NOT_NEEDED);
    EXPECT_EQ(wrapping.Need(0x00000010u), FRAME_WHOLE);
}

TEST(FrameDemand, AreasAreJoinedIntoOnePartialFrameAtMostThirtyASecond)
{
    FrameDemand demand = IdleDemand();
    demand.RequestFrameIn(RectF{100, 50, 120, 70});
    demand.RequestFrameIn(RectF{10, 60, 30, 90});
    // Joining this one would pull the top edge up from 50 to 40.
    demand.RequestFrameIn(RectF{40, 40, 40, 80}); // empty: nothing changes there
    EXPECT_EQ(demand.Need(kStart + FrameDemand::kPartialFrameMs - 1), FRAME_NOT_NEEDED);
    ASSERT_EQ(demand.Need(kStart + FrameDemand::kPartialFrameMs), FRAME_PARTIAL);
    const RectF& area = demand.Area();
    EXPECT_EQ(area.left, 10);
    EXPECT_EQ(area.top, 50);
    EXPECT_EQ(area.right, 120);
    EXPECT_EQ(area.bottom, 90);

    demand.RequestFrame();
    EXPECT_EQ(demand.Need(kStart + 1), FRAME_WHOLE) << "a whole frame is not held back, and covers the area";
    demand.FrameBegun(kStart + 1);
    // Late enough for a partial frame, so the whole frame must have dropped the area.
    EXPECT_EQ(demand.Need(kStart + 100), FRAME_NOT_NEEDED);
}

TEST(FrameDemand, EveryFrameIsWholeWhenAsked)
{
    FrameDemand demand = IdleDemand();
    demand.SetEveryFrame(true);
    EXPECT_EQ(demand.Need(kStart + 1), FRAME_WHOLE);
    demand.SetEveryFrame(false);
    // The switch leaves no demand behind, even with no frame begun in between.
    EXPECT_EQ(demand.Need(kStart + 1), FRAME_NOT_NEEDED);
}

} // namespace
