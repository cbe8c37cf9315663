// CPUmeter: a slanted white bar showing the share of real time the sound driver's last pump took, averaged over
// half a second and following a large change at once.
#pragma once
#include <cstdint>

#include "interface_object.h"

class CPUmeter : public cInterfaceObject
{
public:
    // Sizes in design pixels; a layout script of that name, when there is one, replaces them.
    CPUmeter(cInterfaceObject* parent, float meterWidth, float meterHeight, float slant, const char* layoutName);

    void Render(float atX, float atY) override;
    // The bar shows load (clamped to 0..1) from now on, and a new averaging window begins.
    void SetTarget(float load);
    // One frame's reading of the driver's load, scaled by 1.1.
    void Update(float load);
    float GetShownLoad() const { return shownLoad_; }

private:
    float shownLoad_ = 0.0f;
    uint32_t windowStart_ = 0;
    bool windowOpen_ = false;
    float loadSum_ = 0.0f;
    float sampleCount_ = 0.0f;
    float slant_;
};
