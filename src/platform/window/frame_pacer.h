// FramePacer: when the message loop's next frame is due, so that the program never draws faster than the
// display refreshes. Where the driver itself waits for the display (swap interval 1), frames come no sooner
// than they are due and the pacer never holds one back; where it does not (a virtual display, a software
// rasteriser), the loop waits here instead of drawing frames nobody sees.
#pragma once
#include <cstdint>

constexpr int kDefaultRefreshHz = 60;

class FramePacer
{
public:
    // refreshHz of 0 or less (the display did not say) stands for 60.
    explicit FramePacer(int refreshHz = kDefaultRefreshHz);

    void SetRefreshRate(int refreshHz);
    uint64_t GetPeriod() const { return period_; }
    // Microseconds, on now's clock, until the next frame may start; 0 when it is due.
    uint64_t TimeUntilDue(uint64_t now) const;
    // A frame starts at now. The schedule keeps its step, so that frames begun a little early or late still
    // average the refresh rate; a frame late by more than a whole period starts a new schedule.
    void FrameStarted(uint64_t now);

    // A steady clock in microseconds.
    static uint64_t Now();

private:
    uint64_t period_ = 0; // microseconds
    uint64_t due_ = 0;
    bool started_ = false;
};
