// FrameDemand: the requests for the next frame.
#include "core/frame_demand.h"

#include <algorithm>

namespace {

// Whether time has come at now, on a millisecond clock that wraps.
bool Reached(uint32_t now, uint32_t time)
{
    // The difference wraps too: now 5 and time 0xFFFFFFFB give 10, so reached. Times must lie less
    // than 2^31 ms apart.
    return static_cast<int32_t>(now - time) >= 0;
}

} // namespace

void FrameDemand::RequestFrame()
{
    whole_ = true;
}

void FrameDemand::RequestFrameIn(const RectF& area)
{
    // Joined in, an empty area would still stretch the union to its corner.
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    if (!hasArea_) {
        area_ = area;
        hasArea_ = true;
        return;
    }
    area_.left = std::min(area_.left, area.left);
    area_.top = std::min(area_.top, area.top);
    area_.right = std::max(area_.right, area.right);
    area_.bottom = std::max(area_.bottom, area.bottom);
}

void FrameDemand::RequestFrameAt(uint32_t time)
{
    // Only the earliest time is kept. FrameBegun drops it even if it has not come yet, so a
    // waiting caller must ask again.
    if (!timed_ || Reached(time_, time))
        time_ = time;
    timed_ = true;
}

void FrameDemand::InputArrived(uint32_t now)
{
    framesAfterInput_ = kFramesAfterInput;
    inputTime_ = now;
    inputSettling_ = true;
}

FrameNeed FrameDemand::Need(uint32_t now) const
{
    if (everyFrame_ || whole_ || framesAfterInput_ > 0 || (timed_ && Reached(now, time_)))
        return FRAME_WHOLE;
    if (inputSettling_ && !Reached(now, inputTime_ + kMillisecondsAfterInput))
        return FRAME_WHOLE;
    // The 33 ms count from the last frame of either kind; the area stays requested meanwhile.
    if (!hasArea_ || (drawn_ && !Reached(now, lastFrameTime_ + kPartialFrameMs)))
        return FRAME_NOT_NEEDED;
    return FRAME_PARTIAL;
}

void FrameDemand::FrameBegun(uint32_t now)
{
    drawn_ = true;
    lastFrameTime_ = now;
    whole_ = false;
    timed_ = false;
    hasArea_ = false;
    area_ = RectF{};
    if (framesAfterInput_ > 0)
        --framesAfterInput_;
    // Left set, the flag would force whole frames again once now is over 2^31 ms past the deadline
    // and Reached turns false.
    if (inputSettling_ && Reached(now, inputTime_ + kMillisecondsAfterInput))
        inputSettling_ = false;
}
