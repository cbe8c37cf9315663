// FrameDemand: whether the next frame has to be drawn, and how much of it. A frame is drawn when something may
// have changed: input arrived, or something on screen asked for one while the last frame was drawn (a running
// animation, a hint's delay, a pulsing highlight). Idle, nothing is drawn or presented.
//
// Requests are made while a frame draws and hold for the frames after it, so whatever changes by itself asks
// again every frame it is drawn, as immediate-mode widgets read their input every frame.
#pragma once
#include <cstdint>

#include "core/screen_geometry.h"

enum FrameNeed
{
    FRAME_NOT_NEEDED, // nothing changed: the last frame still stands
    FRAME_PARTIAL,    // only the requested area changed: the frame may redraw just that
    FRAME_WHOLE,
};

class FrameDemand
{
public:
    // Input is followed by whole frames for at least this many frames and this long, so that what it set off
    // (a press answered a frame later, a sound's meters) shows.
    static constexpr uint32_t kFramesAfterInput = 3;
    static constexpr uint32_t kMillisecondsAfterInput = 250;
    // Frames that only redraw an area (a highlight's pulse, a caret's blink) come no more often than this:
    // 30 a second shows such slow changes smoothly, at half the cost of drawing them at the display's rate.
    static constexpr uint32_t kPartialFrameMs = 33;

    // Something on screen changes by itself: the next frame is drawn whole.
    void RequestFrame();
    // Only this area (screen pixels, right and bottom outside) changes by itself: the next frame need redraw no
    // more than that. Areas of several requests are joined.
    void RequestFrameIn(const RectF& area);
    // Something changes at this time (timeGetTime's milliseconds): a whole frame is drawn once it has come.
    void RequestFrameAt(uint32_t time);
    // A window message arrived at now.
    void InputArrived(uint32_t now);
    // Every frame drawn whole, whatever changed (a frame counted by a test, the figure before idle frames).
    void SetEveryFrame(bool on) { everyFrame_ = on; }

    // What the next frame needs at now.
    FrameNeed Need(uint32_t now) const;
    // The area a partial frame redraws.
    const RectF& Area() const { return area_; }
    // A frame begins at now: the requests it answers are forgotten.
    void FrameBegun(uint32_t now);

private:
    bool everyFrame_ = false;
    bool whole_ = true; // the first frame has nothing before it to keep
    bool timed_ = false;
    uint32_t time_ = 0;
    bool hasArea_ = false;
    RectF area_{};
    uint32_t framesAfterInput_ = 0;
    uint32_t inputTime_ = 0;
    bool inputSettling_ = false;
    bool drawn_ = false;
    uint32_t lastFrameTime_ = 0;
};
