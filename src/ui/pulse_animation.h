// PulseAnimation: a value that rises from one end to the other and falls back within every period, read by
// widgets that blink or glow (the pulsing button, the edit field's caret). The interface root holds three.
#pragma once
#include <cstdint>

struct PulseAnimation
{
    float from = 0.0f;
    float to = 1.0f;
    uint32_t direction = 0;
    uint32_t startTime = 0; // ms of the multimedia timer
    uint32_t period = 500;  // ms
    uint32_t spare = 0;
    float value = 0.0f;

    // From the multimedia timer; the frame calls it before anything draws.
    void Update();
    // The value as the alpha byte over rgb.
    uint32_t AlphaToARGB(uint32_t rgb) const;
    // 0 to 1, at full value, the next update starting a new period.
    void Reset();
};
static_assert(sizeof(PulseAnimation) == 28);
