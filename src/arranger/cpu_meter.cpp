// CPUmeter: the load bar and its half-second average.
#include "arranger/cpu_meter.h"

#include <algorithm>
#include <string>

#include "audio/sound_driver.h"
#include "core/global_scope.h"
#include "core/layout_scripts.h"
#include "core/script.h"
#include "gfx/batch_renderer.h"
#include "platform/time/timer.h"

namespace {

constexpr uint32_t kWindowMs = 500;
// A reading further than this from the shown load ends the window early, so a sudden spike is not
// averaged away.
constexpr float kJump = 0.5f;
// A little headroom: a pump that takes all of real time is already too slow.
constexpr float kLoadScale = 1.1f;

} // namespace

CPUmeter::CPUmeter(cInterfaceObject* parent, float meterWidth, float meterHeight, float slant, const char* layoutName)
    : cInterfaceObject(parent)
{
    std::string path;
    Script layout;
    if (layoutName && FindLayoutScript(layoutName, path) && LoadLayoutScript(layoutName, layout, false) &&
        layout.EnterNode(layoutName)) {
        layout.GetFloat("Width", meterWidth);
        layout.GetFloat("Height", meterHeight);
        layout.GetFloat("Slant", slant);
        layout.LeaveNode();
    }
    const cResolution& resolution = GetGlobalScope().resolution;
    // Scaling comes after the script is read, so the caller's sizes and the script's are both
    // taken as design pixels.
    resolution.ScalePoint(&meterWidth, &meterHeight);
    width = meterWidth;
    height = meterHeight;
    slant_ = resolution.ScaledX(slant);
}

void CPUmeter::SetTarget(float load)
{
    shownLoad_ = std::clamp(load, 0.0f, 1.0f);
    loadSum_ = 0.0f;
    sampleCount_ = 0.0f;
    windowStart_ = timeGetTime();
    windowOpen_ = true;
}

// Readings inside the window only add to the sum; the bar moves when the window has closed or a
// reading jumps. With 0.2 shown, a load of 0.7 becomes 0.77, lies 0.57 away and shows at once; a
// load of 0.5 becomes 0.55 and waits for the average.
void CPUmeter::Update(float load)
{
    load = std::clamp(load * kLoadScale, 0.0f, 1.0f);
    // The unsigned difference stays right when the millisecond counter wraps round to zero.
    const bool inWindow = windowOpen_ && timeGetTime() - windowStart_ < kWindowMs;
    if (inWindow && std::abs(load - shownLoad_) <= kJump) {
        loadSum_ += load;
        sampleCount_ += 1.0f;
        return;
    }
    if (inWindow)
        SetTarget(load);
    else
        SetTarget(loadSum_ / std::max(1.0f, sampleCount_));
    // SetTarget has emptied the sum, so the reading that ended the old window counts as the first
    // one of the new window.
    loadSum_ += load;
    sampleCount_ += 1.0f;
}

void CPUmeter::Render(float atX, float atY)
{
    const cResolution& resolution = GetGlobalScope().resolution;
    x = resolution.ScaledX(atX);
    y = resolution.ScaledY(atY);
    Update(GetSoundDriver().GetCPULoad());
    const float length = shownLoad_ * width;
    // A bar that shows takes its next average when its window closes, input or not.
    if (length >= 1.0f)
        GetGlobalScope().frameDemand.RequestFrameAt(windowStart_ + kWindowMs);
    if (length <= 0.0f)
        return;
    DrawColouredQuad(x, y, kWhiteColour, x + length, y, kWhiteColour, x + slant_, y + height, kWhiteColour,
                     x + slant_ + length, y + height, kWhiteColour);
}
