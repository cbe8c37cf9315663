// cWaveRenderMgr: one version of a sample as the sample studio shows it - its own wave with markers, one view
// (mono) or two (stereo: the left channel above, the right below) of the visible frames, the amplitude window,
// the selection and the play cursor - drawn into a render-target texture when its redraw flag is set, with the
// bar stripes, the selection, the markers and the cursor drawn over it.
//
// A render manager never changes its samples after it was made (only its markers and views change), so its
// copies share one sample buffer and one table of peaks: cloning one, or keeping one as an undo step, copies
// no sample data.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/wave_obj.h"
#include "d3d9.h"
#include "platform/d3d9/d3dx9.h"

// The level scale of the amplitude window: a sample's level is the sample + 32768.
constexpr float kWaveLevelRange = 65536.0f;
constexpr uint32_t kWaveColour = 0xFF9CFF7D;
constexpr uint32_t kWaveSelectionColour = 0x809CFF7D;
constexpr uint32_t kWaveMarkerColour = 0xFFFFFFFF;
constexpr uint32_t kWaveStripeEven = 0x70457022;
constexpr uint32_t kWaveStripeOdd = 0x7071B850;
// Bars beyond the eight a palette sample may hold show with red and green exchanged.
constexpr uint32_t kWaveStripeEvenLate = 0x70704522;
constexpr uint32_t kWaveStripeOddLate = 0x70B87150;
constexpr int32_t kWaveBarsShown = 8;
// At this many frames per pixel column and more a column is one line from the minimum to the maximum.
constexpr int32_t kWaveMinMaxStep = 5;

struct WaveView
{
    int32_t frames = 0;
    const float* data = nullptr; // the same buffer in both views of a stereo pair
    float screenX = 0.0f;
    float screenY = 0.0f;
    float textureX = 0.0f;
    float textureY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    uint8_t redraw = 1;
    uint8_t mono = 1;
    uint8_t firstChannel = 1; // the left channel, or a mono view
    int32_t playPosition = 0; // 0: no cursor
    float windowStart = 0.0f;
    float windowEnd = kWaveLevelRange;
    int32_t viewStart = 0;
    int32_t viewEnd = 0;
    int32_t selectionStart = 0;
    int32_t selectionEnd = 0;

    // The ordered selection, or the whole wave when nothing is selected.
    void GetRange(int32_t& first, int32_t& last) const;
    // Frame to screen x, and back; a view of no frames maps everything to its left edge.
    float FrameToX(double frame) const;
    int32_t XToFrame(float px) const;
    // Level to texture y.
    float LevelToY(float sample) const;
};

// The minimum and maximum of each channel over blocks of kBlock frames, so that a long view is drawn without
// reading every frame.
struct WavePeaks
{
    static constexpr uint32_t kBlock = 256;

    // Blocks that lie wholly before keepBefore, or (for a reuse of the same length) wholly from keepFrom on,
    // are taken from reuse when it has the same channels; the others are read from data.
    static std::shared_ptr<const WavePeaks> Build(const float* data, uint32_t frames, uint32_t channels,
                                                  const WavePeaks* reuse, uint32_t keepBefore, uint32_t keepFrom);

    uint32_t frames = 0;
    uint32_t channels = 1;
    std::vector<float> low;  // [block x channels + channel]
    std::vector<float> high;
};

class cWaveRenderMgr
{
public:
    virtual ~cWaveRenderMgr();
    cWaveRenderMgr(const cWaveRenderMgr&) = delete;
    cWaveRenderMgr& operator=(const cWaveRenderMgr&) = delete;

    // A mono or stereo render manager on a copy of the wave (samples and markers); null when the copy fails.
    static cWaveRenderMgr* Make(float width, float height, const cWaveObj& wave);
    // The same on a buffer of frames x channels floats (allocated with new[]) that the render manager takes.
    static cWaveRenderMgr* Adopt(float width, float height, float* samples, uint32_t frames, bool mono,
                                 const SoundMarker& markers);
    // The empty placeholder of the wave panel: mono, no frames.
    static cWaveRenderMgr* MakeEmpty(float width, float height);

    // Stores the position in each view, draws views whose redraw flag is set into the texture, then the
    // texture and the overlays at (x, y).
    virtual void Render(float atX, float atY, IDirect3DTexture9* texture, ID3DXSprite* sprite);
    void SetPlayPosition(int32_t frame);
    virtual bool IsMono() const = 0;
    void SetFlag(uint8_t value);
    // A new render manager of the other channel count (mono doubled into both channels, stereo averaged).
    virtual cWaveRenderMgr* ConvertChannels() const = 0;
    float GetHeight() const;
    void SetZoomEnd(float level);
    void SetZoomStart(float level);
    void SetViewStart(int32_t frame);
    void SetViewEnd(int32_t frame);
    void SetSelectionStart(int32_t frame);
    void SetSelectionEnd(int32_t frame);

    // A render manager of this one's kind and size on a copy of the wave, with a fresh view; null for a wave
    // without frames.
    cWaveRenderMgr* CreateFor(const cWaveObj& wave) const;
    // The same on a buffer it takes (see Adopt); the peaks of frames before keepBefore, and for a result of the
    // same length those from keepFrom on, come from this one's.
    cWaveRenderMgr* CreateForAdopted(float* samples, uint32_t frames, bool mono, const SoundMarker& markers,
                                     uint32_t keepBefore, uint32_t keepFrom) const;
    // Null for null; otherwise the same kind and size on the same samples and markers, with this one's view.
    static cWaveRenderMgr* Clone(const cWaveRenderMgr* source);
    void TakeOverView(const cWaveRenderMgr& other);
    void ClampView();
    void ResetView();
    void GetRange(int32_t& first, int32_t& last) const { views_[0].GetRange(first, last); }
    const float* GetFramePointer(int32_t frame) const;
    void CopyWaveTo(cWaveObj& wave) const;
    // channels x frames x 4 + 292 + 64 per view: what a copy of this state would hold.
    uint32_t GetMemorySize() const;

    // Adds a marker at the pointer, or removes the inner marker within 10 pixels (scaled) of it; the first and
    // the last marker stay. False when nothing changed (a 65th marker is refused with the refusal sound).
    bool EditMarker(float pointerX);

    uint32_t GetFrames() const { return wave_.GetFrames(); }
    uint32_t GetChannels() const { return IsMono() ? 1 : 2; }
    const float* GetSamples() const { return data_.get(); }
    const cWaveObj& GetWave() const { return wave_; }
    SoundMarker& GetMarkers() { return wave_.markers; }
    const SoundMarker& GetMarkers() const { return wave_.markers; }
    const WaveView& GetView() const { return views_[0]; }
    const std::vector<WaveView>& GetViews() const { return views_; }
    // The mutable parts of the views (window, visible frames, selection, cursor), to be put back later.
    void CopyViewTo(std::vector<WaveView>& out) const { out = views_; }
    void RestoreView(const std::vector<WaveView>& saved);
    float GetWidth() const { return views_[0].width; }
    float GetViewHeight() const { return views_[0].height; }
    bool SharesSamplesWith(const cWaveRenderMgr& other) const { return data_ && data_ == other.data_; }
    // Whether no copy shares these samples: only then may an edit change them in place, through the frame
    // pointer below, and refresh the peaks of the frames it changed.
    bool HoldsSamplesAlone() const { return data_ && data_.use_count() == 1; }
    float* GetWritableFramePointer(int32_t frame) { return data_.get() + size_t(std::max(frame, 0)) * GetChannels(); }
    void RefreshPeaks(uint32_t from, uint32_t to);

protected:
    cWaveRenderMgr(float width, float height, std::shared_ptr<float[]> samples, uint32_t frames, uint32_t channels,
                   const SoundMarker& markers, std::shared_ptr<const WavePeaks> peaks);
    // A new render manager of this kind on shared samples.
    cWaveRenderMgr* Make(std::shared_ptr<float[]> samples, uint32_t frames, uint32_t channels,
                         const SoundMarker& markers, std::shared_ptr<const WavePeaks> peaks) const;

    template <class Field, class Value> void SetInEveryView(Field WaveView::*field, Value value)
    {
        for (WaveView& view : views_)
            view.*field = static_cast<Field>(value);
    }
    void RenderToTexture(WaveView& view, IDirect3DTexture9* texture, uint32_t channel);
    void DrawOverlays(float atX, float atY) const;

    std::vector<WaveView> views_;
    std::shared_ptr<float[]> data_;
    std::shared_ptr<const WavePeaks> peaks_;
    cWaveObj wave_; // reads data_ without owning it
};

class cWaveRenderMgrMono final : public cWaveRenderMgr
{
public:
    bool IsMono() const override { return true; }
    cWaveRenderMgr* ConvertChannels() const override;

private:
    friend class cWaveRenderMgr;
    using cWaveRenderMgr::cWaveRenderMgr;
};

class cWaveRenderMgrStereo final : public cWaveRenderMgr
{
public:
    bool IsMono() const override { return false; }
    cWaveRenderMgr* ConvertChannels() const override;

private:
    friend class cWaveRenderMgr;
    using cWaveRenderMgr::cWaveRenderMgr;
};
