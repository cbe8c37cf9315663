// FramePacer: the due time of the next frame.
#include "platform/window/frame_pacer.h"

#include <chrono>

namespace {

// Keeps a due time that FrameStarted moves on and TimeUntilDue compares with the caller's clock,
// in whole microseconds.
constexpr uint64_t kMicrosecondsPerSecond = 1000000;

} // namespace

FramePacer::FramePacer(int refreshHz)
{
    SetRefreshRate(refreshHz);
}

void FramePacer::SetRefreshRate(int refreshHz)
{
    const int hz = refreshHz > 0 ? refreshHz : kDefaultRefreshHz;
    period_ = kMicrosecondsPerSecond / static_cast<uint64_t>(hz);
}

uint64_t FramePacer::TimeUntilDue(uint64_t now) const
{
    if (!started_ || now >= due_)
        return 0;
    return due_ - now;
}

void FramePacer::FrameStarted(uint64_t now)
{
    // With a period of 16666 and due_ at 100000, a start at 105000 gives 116666; a start at 120000
    // is too late and gives 136666.
    if (started_ && now < due_ + period_)
        due_ += period_;
    else
        due_ = now + period_;
    started_ = true;
}

uint64_t FramePacer::Now()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}
