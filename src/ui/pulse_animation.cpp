// The interface's pulse animations.
#include "ui/pulse_animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/time/timer.h"

// Turns the multimedia timer into a half-sine pulse that leaves from, peaks at to halfway through
// the period and returns, and packs the current value as an alpha byte for drawing.
void PulseAnimation::Update()
{
    const uint32_t now = timeGetTime();
    // The unsigned difference stays right when the millisecond timer wraps round to 0.
    if (now - startTime > period) {
        startTime = now;
        direction ^= 1u;
    }
    // A period of 0 would divide by 0: it stands still at its start.
    const float t = period ? std::clamp(static_cast<float>(now - startTime) / static_cast<float>(period), 0.0f, 1.0f)
                           : 0.0f;
    // The sine is symmetric about its middle, so both directions trace the same rise and fall; 125
    // ms into a period of 500 gives about 0.71 of the way to to.
    const float phase = direction ? 1.0f - t : t;
    value = from + std::sin(phase * std::numbers::pi_v<float>) * (to - from);
}

uint32_t PulseAnimation::AlphaToARGB(uint32_t rgb) const
{
    // The clamp keeps the result within one byte; a value of 0.5 is cut to 127, alpha 0x7F.
    const float alpha = std::clamp(value, 0.0f, 1.0f) * 255.0f;
    return (static_cast<uint32_t>(alpha) << 24) | (rgb & 0x00FFFFFFu);
}

void PulseAnimation::Reset()
{
    from = 0.0f;
    to = 1.0f;
    direction = 1;
    value = 1.0f;
    startTime = timeGetTime() - period;
}
