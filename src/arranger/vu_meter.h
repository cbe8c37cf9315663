// VUmeter: the stereo level meter of two slanted bars growing outward from a central gap, with four display
// modes (peak levels, a twelve-band spectrum, held spectrum peaks, the waveform) that a click cycles and the
// setting "VUMeter Setting" keeps. VUmeterSS is the same meter in the sample studio with its own sprites. Both
// read the sound driver once a frame from the main thread and change nothing in it.
#pragma once
#include <cstdint>
#include <vector>

#include "arranger/fft_bands.h"
#include "interface_object.h"

class Sprite;

// The display modes, one value shared by every meter.
enum VUmeterMode : int32_t {
    VU_MODE_PEAKS = 0,
    VU_MODE_SPECTRUM = 1,
    VU_MODE_SPECTRUM_PEAKS = 2,
    VU_MODE_WAVEFORM = 3,
    VU_MODE_COUNT = 4,
};

// Object flag: the meter neither draws nor reacts.
constexpr uint32_t VU_METER_HIDDEN = 0x10;

constexpr int32_t kSpectrumBands = 12;

class VUmeter : public cInterfaceObject
{
public:
    // Sizes in design pixels; a layout script of that name, when there is one, replaces them.
    VUmeter(cInterfaceObject* parent, float meterWidth, float meterHeight, float separation, float slant,
            const char* layoutName);
    ~VUmeter() override;

    void Render(float atX, float atY) override;
    virtual void HandleClick();
    // The sprite of a mode for a bar: which 1 the left bar, 0 the right.
    virtual Sprite* GetModeSprite0(int32_t which);
    virtual Sprite* GetModeSprite1(int32_t which);
    virtual Sprite* GetModeSprite2(int32_t which);
    virtual Sprite* GetModeSprite3(int32_t which);
    virtual void DrawMode0();
    virtual void DrawMode1();
    virtual void DrawMode2();
    virtual void DrawMode3();

    // The newest mix analysed into the band values.
    void Analyse();
    // The node of the named layout script replaces the values it holds; false without one.
    static bool ReadLayout(const char* layoutName, float& meterWidth, float& meterHeight, float& separation,
                           float& slant);
    // The driver's peaks of its last buffer as whole pixels of length.
    static void ReadPeaks(int32_t& left, int32_t& right, int32_t length);
    // The shared display mode: the setting's value, brought into 0..3.
    static int32_t GetDisplayMode();
    static void SetDisplayMode(int32_t mode);

    const float* GetLeftBands() const { return leftBands_; }
    const float* GetRightBands() const { return rightBands_; }
    int32_t GetFramesAnalysed() const { return readCount_; }
    int32_t GetTransformSize() const { return transformSize_; }

protected:
    // The bars' corners relative to the meter's top-left.
    float Half() const { return half_; }
    float BarLeft(int32_t bar) const { return bar == 0 ? 0.0f : separation_ + half_; }
    // One quad into the open batch: corners top-left, top-right, bottom-right, bottom-left relative to the meter,
    // each with its texture coordinates.
    void AddQuad(const float* corners, const float* uv) const;
    // The cap and column heights of one bar's twelve columns in mode 1 and 2.
    void DrawColumns(int32_t bar, const float* bands, bool capsOnly);
    // Every drawing of a frame goes through one batch of the mode's texture.
    void BeginDrawing(const Sprite* sprite) const;
    void EndDrawing() const;
    // Silence in the driver's last buffer and no cap held up: the meter shows what it showed.
    bool AtRest() const;

    float width_;
    float height_;
    float separation_;
    float slant_;
    float half_ = 0.0f;
    float leftBands_[kSpectrumBands] = {};
    float rightBands_[kSpectrumBands] = {};
    Sprite* modeSprites_[2] = {};
    float heldHeights_[2][kSpectrumBands] = {};
    float holdCounters_[2][kSpectrumBands] = {};
    // The analysis: frames read per channel, the transform size, a window over the frames read, the channels'
    // work buffers and the last mix the waveform draws.
    int32_t readCount_ = 0;
    int32_t transformSize_ = 0;
    std::vector<float> window_;
    std::vector<float> left_;
    std::vector<float> right_;
    const float* lastMix_ = nullptr;
    int32_t lastMixCount_ = 0;
    SpectrumFFT* fft_ = nullptr; // owned
};

// The sample studio's meter: its own sprites for the peaks and the spectrum, whose columns stand upright.
class VUmeterSS : public VUmeter
{
public:
    VUmeterSS(cInterfaceObject* parent, float meterWidth, float meterHeight, float separation, float slant);

    Sprite* GetModeSprite0(int32_t which) override;
    Sprite* GetModeSprite1(int32_t which) override;
    void DrawMode1() override;

private:
    Sprite* peakSprite_ = nullptr;
    Sprite* columnSprite_ = nullptr;
};
