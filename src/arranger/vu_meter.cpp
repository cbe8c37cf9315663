// VUmeter and VUmeterSS: the layout, the spectrum analysis of the driver's last mix and the four display modes.
//
// Index: [Construction] [Analysis] [Frame] [Modes] [Sample studio]
#include "arranger/vu_meter.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_driver.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/input_state.h"
#include "core/layout_scripts.h"
#include "core/script.h"
#include "core/sound_fx_manager.h"
#include "gfx/batch_renderer.h"
#include "gfx/sprite.h"
#include "gfx/sprite_manager.h"
#include "gfx/texture_manager.h"

namespace {

// The analysis looks at this many frames from the start of the last mix: 5.8 ms at 44,100 Hz, enough for a
// tone to stay inside its band (a band is 1,837.5 Hz wide), short enough to follow the music from frame to
// frame. It is the stretch the waveform mode shows too.
constexpr int32_t kAnalysedFrames = 256;
// The mix is in 16-bit sample units.
constexpr float kSampleLimit = 32768.0f;
// A sine at a quarter of full scale fills its band; louder clamps.
constexpr float kBandSensitivity = 4.0f;
// Mode 2: frames a cap stays up before it falls to the current height.
constexpr float kHoldFrames = 120.0f;
// Mode 3: mix values the bar spans, interleaved (256 frames).
constexpr float kWaveformSpan = 512.0f;
constexpr float kWaveLimit = 0.5f;
constexpr float kWaveScale = 65536.0f;

Sprite* FindMeterSprite(const char* name)
{
    SpriteManager* sprites = GetGlobalScope().spriteManager;
    return sprites ? sprites->FindSprite(name, true) : nullptr;
}

const GlobalScope& Scope()
{
    return GetGlobalScope();
}

} // namespace

// [SECTION] Construction -------------------------------------------------------------------------------------

VUmeter::VUmeter(cInterfaceObject* parent, float meterWidth, float meterHeight, float separation, float slant,
                 const char* layoutName)
    : cInterfaceObject(parent)
{
    if (layoutName)
        ReadLayout(layoutName, meterWidth, meterHeight, separation, slant);
    const cResolution& resolution = Scope().resolution;
    resolution.ScalePoint(&meterWidth, &meterHeight);
    width_ = meterWidth;
    height_ = meterHeight;
    separation_ = resolution.ScaledX(separation);
    slant_ = resolution.ScaledX(slant);
    half_ = std::max(0.0f, (width_ - slant_ - separation_) * 0.5f);
    width = width_;
    height = height_;
    modeSprites_[0] = modeSprites_[1] = FindMeterSprite("HorizVULeft");
    // The mode is read here as well, so a stored value outside the modes is brought back at once.
    SetDisplayMode(GetDisplayMode());

    int32_t mixCount = 0;
    GetSoundDriver().GetLastMix(mixCount);
    readCount_ = std::min(std::max(mixCount, 0) / 2, kAnalysedFrames);
    transformSize_ = 1;
    while (transformSize_ < readCount_)
        transformSize_ <<= 1;
    left_.assign(static_cast<size_t>(transformSize_), 0.0f);
    right_.assign(static_cast<size_t>(transformSize_), 0.0f);
    // A Hann window: cut off square, a tone would spread over every band.
    window_.resize(static_cast<size_t>(readCount_));
    for (int32_t k = 0; k < readCount_; ++k)
        window_[static_cast<size_t>(k)] =
            0.5f - 0.5f * std::cos(6.2831855f * static_cast<float>(k) / static_cast<float>(std::max(1, readCount_)));
    fft_ = new SpectrumFFT(transformSize_);
}

VUmeter::~VUmeter()
{
    delete fft_;
}

bool VUmeter::ReadLayout(const char* layoutName, float& meterWidth, float& meterHeight, float& separation,
                         float& slant)
{
    std::string path;
    Script layout;
    if (!FindLayoutScript(layoutName, path) || !LoadLayoutScript(layoutName, layout, false) ||
        !layout.EnterNode(layoutName))
        return false;
    layout.GetFloat("Width", meterWidth);
    layout.GetFloat("Height", meterHeight);
    layout.GetFloat("Sepparation", separation);
    layout.GetFloat("Slant", slant);
    layout.LeaveNode();
    return true;
}

int32_t VUmeter::GetDisplayMode()
{
    const Preferences::cPrefVal* setting = GetPrefVal(SETTING_VU_METER);
    return setting ? std::clamp(setting->value, 0, VU_MODE_COUNT - 1) : VU_MODE_PEAKS;
}

void VUmeter::SetDisplayMode(int32_t mode)
{
    if (Preferences::cPrefVal* setting = GetPrefVal(SETTING_VU_METER))
        setting->value = std::clamp(mode, 0, VU_MODE_COUNT - 1);
}

// [SECTION] Analysis -----------------------------------------------------------------------------------------

void VUmeter::Analyse()
{
    std::fill(std::begin(leftBands_), std::end(leftBands_), 0.0f);
    std::fill(std::begin(rightBands_), std::end(rightBands_), 0.0f);
    lastMix_ = GetSoundDriver().GetLastMix(lastMixCount_);
    std::fill(left_.begin(), left_.end(), 0.0f);
    std::fill(right_.begin(), right_.end(), 0.0f);
    if (!lastMix_ || !fft_)
        return;
    // The mix may have shrunk since the meter was made: never read past what it holds.
    const int32_t frames = std::min(readCount_, lastMixCount_ / 2);
    for (int32_t k = 0; k < frames; ++k) {
        const float w = window_[static_cast<size_t>(k)];
        left_[static_cast<size_t>(k)] = std::clamp(lastMix_[2 * k], -kSampleLimit, kSampleLimit) * w;
        right_[static_cast<size_t>(k)] = std::clamp(lastMix_[2 * k + 1], -kSampleLimit, kSampleLimit) * w;
    }
    fft_->Magnitude(left_.data());
    fft_->Magnitude(right_.data());

    // Twelve equal bands over the bins from 0 Hz to half the sample rate; the bins above it mirror these.
    const int32_t bins = transformSize_ / 2;
    const float perBand = static_cast<float>(bins) / static_cast<float>(kSpectrumBands);
    // A windowed full-scale sine sums to about frames / 2 x full scale over its bins.
    const float fullScale = kSampleLimit * static_cast<float>(std::max(1, readCount_)) * 0.5f / kBandSensitivity;
    for (int32_t b = 0; b < kSpectrumBands; ++b) {
        const auto first = static_cast<int32_t>(static_cast<float>(b) * perBand);
        const int32_t last = b + 1 == kSpectrumBands ? bins : static_cast<int32_t>(static_cast<float>(b + 1) * perBand);
        float leftSum = 0.0f, rightSum = 0.0f;
        for (int32_t i = first; i < last; ++i) {
            leftSum += left_[static_cast<size_t>(i)];
            rightSum += right_[static_cast<size_t>(i)];
        }
        leftBands_[b] = std::clamp(leftSum / fullScale, 0.0f, 1.0f);
        rightBands_[b] = std::clamp(rightSum / fullScale, 0.0f, 1.0f);
    }
}

void VUmeter::ReadPeaks(int32_t& left, int32_t& right, int32_t length)
{
    float peakLeft = 0.0f, peakRight = 0.0f;
    GetSoundDriver().GetPeaks(peakLeft, peakRight);
    const auto scale = [length](float peak) {
        const float pixels = static_cast<float>(length) * std::fabs(peak) / 32767.0f;
        return static_cast<int32_t>(std::min(pixels, static_cast<float>(length)));
    };
    left = scale(peakLeft);
    right = scale(peakRight);
}

// [SECTION] Frame --------------------------------------------------------------------------------------------

void VUmeter::Render(float atX, float atY)
{
    if (HasFlags(VU_METER_HIDDEN))
        return;
    const cResolution& resolution = Scope().resolution;
    x = resolution.ScaledX(atX);
    y = resolution.ScaledY(atY);
    switch (GetDisplayMode()) {
    case VU_MODE_PEAKS:
        DrawMode0();
        break;
    case VU_MODE_SPECTRUM:
        Analyse();
        DrawMode1();
        break;
    case VU_MODE_SPECTRUM_PEAKS:
        Analyse();
        DrawMode2();
        break;
    default:
        Analyse();
        DrawMode3();
        break;
    }
    // A sounding mix and caps still held up move without input.
    if (!AtRest())
        GetGlobalScope().frameDemand.RequestFrame();
    HandleClick();
}

bool VUmeter::AtRest() const
{
    float peakLeft = 0.0f, peakRight = 0.0f;
    GetSoundDriver().GetPeaks(peakLeft, peakRight);
    if (peakLeft != 0.0f || peakRight != 0.0f)
        return false;
    // Caps are held and let fall only in their own mode.
    if (GetDisplayMode() != VU_MODE_SPECTRUM_PEAKS)
        return true;
    for (const auto& heights : heldHeights_)
        for (const float held : heights)
            if (held > 0.0f)
                return false;
    return true;
}

void VUmeter::HandleClick()
{
    GlobalScope& scope = GetGlobalScope();
    if (!IsMouseOver() || scope.inputState.GetLeftButton().NotJustReleased() != 0)
        return;
    PlayInterfaceSound(SFX_CLICK);
    SetDisplayMode((GetDisplayMode() + 1) % VU_MODE_COUNT);
}

Sprite* VUmeter::GetModeSprite0(int32_t which)
{
    return modeSprites_[which ? 1 : 0];
}

Sprite* VUmeter::GetModeSprite1(int32_t which)
{
    return modeSprites_[which ? 1 : 0];
}

Sprite* VUmeter::GetModeSprite2(int32_t which)
{
    return modeSprites_[which ? 1 : 0];
}

Sprite* VUmeter::GetModeSprite3(int32_t which)
{
    return modeSprites_[which ? 1 : 0];
}

void VUmeter::BeginDrawing(const Sprite* sprite) const
{
    if (BatchRenderer* renderer = GetGlobalScope().batchRenderer)
        renderer->BeginBatch(sprite ? sprite->texture : nullptr);
}

void VUmeter::EndDrawing() const
{
    if (BatchRenderer* renderer = GetGlobalScope().batchRenderer)
        renderer->EndBatch();
}

void VUmeter::AddQuad(const float* corners, const float* uv) const
{
    const float moved[8] = {x + corners[0], y + corners[1], x + corners[2], y + corners[3],
                            x + corners[4], y + corners[5], x + corners[6], y + corners[7]};
    if (BatchRenderer* renderer = GetGlobalScope().batchRenderer)
        renderer->AddCornerQuad(moved, uv, kWhiteColour);
}

// [SECTION] Modes --------------------------------------------------------------------------------------------

// Both bars grow outward from the gap: the left one covers its right end, the right one its left end, each
// showing the right-hand part of the sprite (mirrored on the right).
void VUmeter::DrawMode0()
{
    const auto length = static_cast<int32_t>(half_);
    int32_t left = 0, right = 0;
    ReadPeaks(left, right, length);
    const Sprite* sprite = GetModeSprite0(1);
    if (!sprite || length <= 0)
        return;
    BeginDrawing(sprite);
    const float L = slant_, H = height_, S = separation_;
    const float span = sprite->right - sprite->left;
    if (left > 0) {
        const float l = static_cast<float>(left);
        const float u0 = sprite->right - span * l / half_;
        const float corners[8] = {half_ - l, 0.0f, half_, 0.0f, L + half_, H, L + half_ - l, H};
        const float uv[8] = {u0, sprite->top, sprite->right, sprite->top,
                             sprite->right, sprite->bottom, u0, sprite->bottom};
        AddQuad(corners, uv);
    }
    if (const Sprite* mirrored = GetModeSprite0(0); mirrored && right > 0) {
        const float r = static_cast<float>(right);
        const float mirroredSpan = mirrored->right - mirrored->left;
        const float u1 = mirrored->right - mirroredSpan * r / half_;
        const float corners[8] = {S + half_, 0.0f, S + half_ + r, 0.0f, S + half_ + r + L, H, S + half_ + L, H};
        const float uv[8] = {mirrored->right, mirrored->top, u1, mirrored->top,
                             u1, mirrored->bottom, mirrored->right, mirrored->bottom};
        AddQuad(corners, uv);
    }
    EndDrawing();
}

void VUmeter::DrawColumns(int32_t bar, const float* bands, bool capsOnly)
{
    const Sprite* sprite = capsOnly ? GetModeSprite2(bar == 0 ? 1 : 0) : GetModeSprite1(bar == 0 ? 1 : 0);
    if (!sprite)
        return;
    const float L = slant_, H = height_;
    const float cw = half_ / static_cast<float>(kSpectrumBands);
    const float foot = bar == 0 ? L : separation_ + half_ + L;
    const float span = sprite->right - sprite->left;
    for (int32_t i = 0; i < kSpectrumBands; ++i) {
        const float x0 = foot + static_cast<float>(i) * cw;
        const float x1 = x0 + cw - 1.0f;
        const float band = bands[i];
        if (!capsOnly) {
            const float h = band * H;
            if (h <= 0.0f)
                continue;
            // The sprite on its side: the column's foot shows its right end, as a level bar of that fraction.
            const float u = sprite->right - span * band;
            const float shift = band * L;
            // Corners top-right, bottom-right, bottom-left, top-left take the fan's texture order.
            const float corners[8] = {x1 - shift, H - h, x1, H, x0, H, x0 - shift, H - h};
            const float uv[8] = {u, sprite->top, sprite->right, sprite->top,
                                 sprite->right, sprite->bottom, u, sprite->bottom};
            AddQuad(corners, uv);
            continue;
        }
        float& held = heldHeights_[bar][i];
        float& counter = holdCounters_[bar][i];
        if (counter > kHoldFrames)
            held = 0.0f;
        const float current = band * H;
        float h = current;
        if (current < held) {
            h = held;
            counter += 1.0f;
        } else {
            held = current;
            counter = 0.0f;
        }
        const float v = sprite->bottom - (sprite->bottom - sprite->top) * h / H;
        const float left = x0 - h * L / H;
        const float corners[8] = {left, H - h - 1.0f, left + cw - 1.0f, H - h - 1.0f,
                                  left + cw - 1.0f, H - h, left, H - h};
        const float uv[8] = {sprite->left, v, sprite->right, v, sprite->right, v, sprite->left, v};
        AddQuad(corners, uv);
    }
}

void VUmeter::DrawMode1()
{
    BeginDrawing(GetModeSprite1(1));
    DrawColumns(0, leftBands_, false);
    DrawColumns(1, rightBands_, false);
    EndDrawing();
}

void VUmeter::DrawMode2()
{
    BeginDrawing(GetModeSprite2(1));
    DrawColumns(0, leftBands_, true);
    DrawColumns(1, rightBands_, true);
    EndDrawing();
}

// Each pixel column shows one point of the mix, 256 frames across the bar, joined to the one before: silence on
// the centre line, positive samples towards the top edge. The lines go into the batch as one-pixel-high
// parallelograms, so the waveform costs one draw call, not one a point.
void VUmeter::DrawMode3()
{
    const Sprite* sprite = GetModeSprite3(1);
    const auto points = static_cast<int32_t>(half_);
    if (!sprite || points <= 0)
        return;
    const float texel = sprite->texture && sprite->texture->width > 0
                            ? 1.0f / static_cast<float>(sprite->texture->width)
                            : 0.0f;
    BeginDrawing(sprite);
    const float L = slant_, H = height_;
    const float step = kWaveformSpan / static_cast<float>(points);
    for (int32_t bar = 0; bar < 2; ++bar) {
        const float originX = BarLeft(bar);
        float p = 0.0f;
        float previousX = 0.0f, previousY = 0.0f;
        for (int32_t k = 0; k < points; ++k, p += step) {
            int32_t index = static_cast<int32_t>(p) & ~1;
            if (bar == 1)
                index |= 1;
            const float sample = lastMix_ && index < lastMixCount_ ? lastMix_[index] : 0.0f;
            const float s = std::clamp(sample / kWaveScale, -kWaveLimit, kWaveLimit);
            const float px = originX + static_cast<float>(k) + L - (L * 0.5f + s * L);
            const float py = H - (H * 0.5f + s * H);
            const float x0 = k == 0 ? px : previousX;
            const float y0 = k == 0 ? py : previousY;
            const float x1 = k == 0 ? px + 1.0f : px;
            float u = sprite->left + (1.0f - 2.0f * std::fabs(s)) * (sprite->right - sprite->left);
            u = std::min(u, sprite->right - texel);
            const float corners[8] = {x0, y0, x1, py, x1, py + 1.0f, x0, y0 + 1.0f};
            const float uv[8] = {u, sprite->top, u, sprite->top, u, sprite->top, u, sprite->top};
            AddQuad(corners, uv);
            previousX = px;
            previousY = py;
        }
    }
    EndDrawing();
}

// [SECTION] Sample studio ------------------------------------------------------------------------------------

VUmeterSS::VUmeterSS(cInterfaceObject* parent, float meterWidth, float meterHeight, float separation, float slant)
    : VUmeter(parent, meterWidth, meterHeight, separation, slant, nullptr)
{
    peakSprite_ = FindMeterSprite("VU_SampleHorizLeft");
    columnSprite_ = FindMeterSprite("VUSample");
}

Sprite* VUmeterSS::GetModeSprite0(int32_t)
{
    return peakSprite_;
}

Sprite* VUmeterSS::GetModeSprite1(int32_t)
{
    return columnSprite_;
}

// The studio's columns stand upright, each showing the lower band-fraction of its sprite.
void VUmeterSS::DrawMode1()
{
    const Sprite* sprite = columnSprite_;
    if (!sprite)
        return;
    BeginDrawing(sprite);
    const float H = height_;
    const float cw = half_ / static_cast<float>(kSpectrumBands);
    for (int32_t bar = 0; bar < 2; ++bar) {
        const float* bands = bar == 0 ? leftBands_ : rightBands_;
        const float foot = bar == 0 ? 0.0f : separation_ + half_;
        for (int32_t i = 0; i < kSpectrumBands; ++i) {
            const float h = bands[i] * H;
            if (h <= 0.0f)
                continue;
            const float x0 = foot + static_cast<float>(i) * cw;
            const float x1 = x0 + cw - 1.0f;
            const float v = sprite->bottom - (sprite->bottom - sprite->top) * bands[i];
            const float corners[8] = {x0, H - h, x1, H - h, x1, H, x0, H};
            const float uv[8] = {sprite->left, v, sprite->right, v, sprite->right, sprite->bottom,
                                 sprite->left, sprite->bottom};
            AddQuad(corners, uv);
        }
    }
    EndDrawing();
}
