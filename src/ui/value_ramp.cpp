// The value ramp.
#include "ui/value_ramp.h"

#include <algorithm>

#include "core/global_scope.h"
#include "core/tfunctor.h"
#include "platform/time/timer.h"

namespace {

// The rate is per 100 ms; steps are worked out in milliseconds.
constexpr float kPerMillisecond = 0.01f;

} // namespace

void ValueRamp::Start(float from, float to, float ratePer100Ms, uint32_t delayMs, TFunctor* endFunctor, float* out,
                      bool force)
{
    if (from != -1.0f)
        value = from;
    // A move from 10 to 4 at rate 2 is stored as -2. The sign is settled before the comparison
    // below because rate holds the signed value.
    if (to < value)
        ratePer100Ms = -ratePer100Ms;
    if (to == target && ratePer100Ms == rate && endFunctor == end && !force)
        return;
    rate = ratePer100Ms;
    target = to;
    startTime = delayMs;
    end = endFunctor;
    output = out;
    active = 1;
    started = 0;
    if (output)
        *output = value;
}

void ValueRamp::Update()
{
    if (!active)
        return;
    const uint32_t now = timeGetTime();
    // The delay counts from the first Update, not from Start, and that first call moves nothing
    // even when the delay is 0.
    if (!started) {
        lastUpdateTime = now;
        startTime += now;
        started = 1;
    }
    if (now > startTime) {
        // At rate 2, a frame of 16 ms moves the value by 16 * 0.01 * 2 = 0.32.
        const float step = static_cast<float>(now - lastUpdateTime) * kPerMillisecond * rate;
        if (step < 0.0f)
            value = std::max(value + step, target);
        else if (step > 0.0f)
            value = std::min(value + step, target);
        if (output)
            *output = value;
        // The exact comparison works because min and max above return target itself once a step
        // would pass it.
        if (value == target) {
            // Cleared before the call, so an end functor that starts this ramp again leaves it
            // active.
            active = 0;
            if (end)
                end->Call(nullptr, nullptr);
        }
    }
    // Refreshed during the delay too, so the time spent waiting is not added to the first step.
    lastUpdateTime = now;
    // Still moving (or waiting out its delay): the next frame shows the next step.
    if (active && asksForFrames)
        if (GlobalScope* scope = GlobalScopeOrNull())
            scope->frameDemand.RequestFrame();
}
