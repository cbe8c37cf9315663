// ValueRamp: moves a float towards a target at a rate per 100 ms after an optional delay, writes it through an
// out pointer and calls an end functor once it arrives; screens, tool tips and menus slide and fade with it.
// Updated once a frame by its owner.
#pragma once
#include <cstdint>

class TFunctor;

struct ValueRamp
{
    // from -1 keeps the current value. The rate is made to point towards the target. A ramp already heading for
    // that target with that rate and functor is not restarted (a finished one neither) unless forced.
    void Start(float from, float to, float ratePer100Ms, uint32_t delayMs, TFunctor* endFunctor, float* out,
               bool force);
    void Update();

    uint8_t active = 0;
    uint8_t started = 0;
    float value = 0.0f;
    float target = 0.0f;
    float rate = 1.0f;           // change per 100 ms, signed
    uint32_t startTime = 0;      // the delay until the first Update, then when the motion begins
    uint32_t lastUpdateTime = 0;
    TFunctor* end = nullptr;     // not owned; Call(null, null) on arrival
    float* output = nullptr;
    // While it moves, the next frame is asked for; a ramp whose motion shows only while input comes anyway
    // (a rubber band's dashes during a drag) clears this.
    uint8_t asksForFrames = 1;
};
