// Waveform rendering: the views of a sample, its peaks, drawing into the render texture and the overlays.
//
// Index: [Views] [Peaks] [Making and copying] [View changes] [Markers] [Drawing]
#include "studio/wave_render_mgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "audio/sound_driver.h"
#include "core/global_scope.h"
#include "core/device_viewports.h"
#include "gfx/batch_renderer.h"
#include "interface_object.h"
#include "platform/log/debug_log.h"

namespace {

// Starting values for a minimum and maximum search. The low one lies above and the high one below
// the 16-bit level scale, so the first sample read replaces both.
constexpr float kSearchLow = 65536.0f;
constexpr float kSearchHigh = -65536.0f;
constexpr uint32_t kClearColour = 0x00FFFFFF;
constexpr float kMarkerReach = 10.0f;
// What a state holds beyond its samples, and per view.
constexpr uint32_t kStateBytes = 292;
constexpr uint32_t kViewBytes = 64;
constexpr double kFramesPerSecond = 44100.0;
constexpr double kBeatsPerBar = 240.0; // seconds per bar = 240 / tempo

// Returns an uninitialised buffer that the caller owns, or null when the count is over the limit
// or the allocation fails. Callers test for null and give up.
float* NewSamples(uint64_t values)
{
    if (values > cWaveObj::kMaxSampleValues)
        return nullptr;
    // A count of zero still allocates one float, so a null result means failure and not an empty
    // wave.
    return new (std::nothrow) float[std::max<uint64_t>(values, 1)];
}

} // namespace

// [SECTION] Views

void WaveView::GetRange(int32_t& first, int32_t& last) const
{
    // Equal ends mean that nothing is selected, wherever they stand: 500 and 500 in a wave of 2000
    // frames gives 0 to 2000, not an empty range.
    if (selectionStart == selectionEnd) {
        first = 0;
        last = frames;
        return;
    }
    // The two ends are set independently and may stand in either order, for example 900 and 300
    // after a drag to the left, which gives 300 to 900.
    first = std::min(selectionStart, selectionEnd);
    last = std::max(selectionStart, selectionEnd);
}

// Linear and not clamped: with frames 1000 to 3000 visible over 400 pixels from x 10, frame 1500
// gives 10 + 500 / 2000 * 400 = 110. A frame outside the view gives an x outside it, which
// DrawOverlays clamps or drops.
float WaveView::FrameToX(double frame) const
{
    const double span = viewEnd - viewStart;
    if (span <= 0.0)
        return screenX;
    return screenX + static_cast<float>((frame - viewStart) / span * width);
}

// The inverse of FrameToX: with the same view, x 110 gives frame 1500 again. The offset is cut
// towards zero, and a pointer beside the view gives a frame outside it, so EditMarker clamps the
// result.
int32_t WaveView::XToFrame(float px) const
{
    if (width <= 0.0f)
        return viewStart;
    return viewStart + static_cast<int32_t>(std::trunc((px - screenX) / width * static_cast<float>(viewEnd - viewStart)));
}

float WaveView::LevelToY(float sample) const
{
    // A flat window would divide by nothing; it shows as the height of one level.
    const float span = std::max(windowEnd - windowStart, 1.0f);
    // The y grows with the level. With the full window of 65536 and a height of 200, sample -32768
    // lies at the top of the view and sample 0 lies 100 pixels below it. Levels outside the window
    // fall outside the view; RenderToTexture clamps them.
    return textureY + height * (sample + 32768.0f - windowStart) / span;
}

// [SECTION] Peaks

std::shared_ptr<const WavePeaks> WavePeaks::Build(const float* data, uint32_t frames, uint32_t channels,
                                                  const WavePeaks* reuse, uint32_t keepBefore, uint32_t keepFrom)
{
    auto peaks = std::make_shared<WavePeaks>();
    peaks->frames = frames;
    peaks->channels = channels;
    // Rounded up, so a remainder gets a short block of its own: 600 frames make three blocks, the
    // last with 88 frames.
    const uint32_t blocks = (frames + kBlock - 1) / kBlock;
    peaks->low.resize(size_t{blocks} * channels);
    peaks->high.resize(size_t{blocks} * channels);
    const bool sameKind = reuse && reuse->channels == channels;
    const bool sameLength = sameKind && reuse->frames == frames;
    // Zero when the channel counts differ, because the tables are then laid out differently and no
    // entry can be taken over.
    const uint32_t reusedBlocks = sameKind ? static_cast<uint32_t>(reuse->low.size() / channels) : 0;
    for (uint32_t b = 0; b < blocks; ++b) {
        const uint32_t from = b * kBlock;
        const uint32_t to = std::min(frames, from + kBlock);
        const bool whole = to - from == kBlock || to == frames;
        // An edit of frames 300 to 400 in a wave of 1000 keeps block 0, which ends at 256, and
        // blocks 2 and 3, which start at 512 and 768; only block 1 is read again. When the length
        // changes, only full blocks before keepBefore are kept, since the frames after the edit
        // have moved. A caller that lengthens the wave must keep keepBefore within the old length,
        // or a short old block would pass for a full one.
        const bool keep = sameKind && b < reusedBlocks && whole &&
                          ((to <= keepBefore && (to - from == kBlock || sameLength)) ||
                           (sameLength && from >= keepFrom));
        for (uint32_t c = 0; c < channels; ++c) {
            const size_t at = size_t{b} * channels + c;
            if (keep) {
                peaks->low[at] = reuse->low[at];
                peaks->high[at] = reuse->high[at];
                continue;
            }
            float lo = kSearchLow;
            float hi = kSearchHigh;
            // Samples are interleaved, so one channel is read by starting at its offset and
            // stepping over all channels.
            const float* p = data + size_t{from} * channels + c;
            for (uint32_t i = from; i < to; ++i, p += channels) {
                lo = std::min(lo, *p);
                hi = std::max(hi, *p);
            }
            peaks->low[at] = lo;
            peaks->high[at] = hi;
        }
    }
    return peaks;
}

// [SECTION] Making and copying

cWaveRenderMgr::cWaveRenderMgr(float width, float height, std::shared_ptr<float[]> samples, uint32_t frames,
                               uint32_t channels, const SoundMarker& markers, std::shared_ptr<const WavePeaks> peaks)
    : data_(std::move(samples)), peaks_(std::move(peaks))
{
    // The wave gets a plain pointer into the shared buffer. The buffer is declared before the wave
    // in the class, so it is set up before this call and released after the wave is destroyed.
    wave_.AttachSamples(frames, data_.get(), channels == 1, false);
    wave_.markers.CopyFrom(markers);
    // Clone and CreateForAdopted hand in a finished table. Without one, each block is read from
    // the samples here.
    if (!peaks_)
        peaks_ = WavePeaks::Build(data_.get(), frames, channels, nullptr, 0, 0);
    // Rounded down so that the right channel starts on a whole pixel row. A stereo height of 101
    // gives two views of 50, and GetHeight then reports 100.
    const float viewHeight = channels == 1 ? height : std::floor(height * 0.5f);
    for (uint32_t c = 0; c < channels; ++c) {
        WaveView view;
        view.frames = static_cast<int32_t>(frames);
        view.data = data_.get();
        view.textureY = c == 0 ? 0.0f : viewHeight;
        view.width = width;
        view.height = viewHeight;
        view.mono = channels == 1 ? 1 : 0;
        view.firstChannel = c == 0 ? 1 : 0;
        view.viewEnd = static_cast<int32_t>(frames);
        views_.push_back(view);
    }
}

cWaveRenderMgr::~cWaveRenderMgr() = default;

// Keeps this one's size but takes the kind from the channel count: 1 makes a mono manager and
// anything else a stereo one. The new manager starts with the whole wave visible, nothing selected
// and its redraw flag set; the caller owns it.
cWaveRenderMgr* cWaveRenderMgr::Make(std::shared_ptr<float[]> samples, uint32_t frames, uint32_t channels,
                                     const SoundMarker& markers, std::shared_ptr<const WavePeaks> peaks) const
{
    const float width = views_[0].width;
    const float height = GetHeight();
    if (channels == 1)
        return new cWaveRenderMgrMono(width, height, std::move(samples), frames, 1, markers, std::move(peaks));
    return new cWaveRenderMgrStereo(width, height, std::move(samples), frames, 2, markers, std::move(peaks));
}

cWaveRenderMgr* cWaveRenderMgr::Adopt(float width, float height, float* samples, uint32_t frames, bool mono,
                                      const SoundMarker& markers)
{
    if (!samples)
        return nullptr;
    // From here on the buffer is freed with delete[] even if making the manager throws. The caller
    // must not free it or keep writing to it.
    std::shared_ptr<float[]> shared(samples);
    if (mono)
        return new cWaveRenderMgrMono(width, height, std::move(shared), frames, 1, markers, nullptr);
    return new cWaveRenderMgrStereo(width, height, std::move(shared), frames, 2, markers, nullptr);
}

cWaveRenderMgr* cWaveRenderMgr::Make(float width, float height, const cWaveObj& wave)
{
    const uint32_t channels = wave.GetChannels();
    // Multiplied in 64 bits so that a large stereo wave cannot wrap round before NewSamples checks
    // it against the limit.
    const uint64_t values = uint64_t{wave.GetFrames()} * channels;
    float* copy = NewSamples(values);
    if (!copy)
        return nullptr;
    // A wave that has a length but no samples becomes silence of that length.
    if (wave.GetSamples())
        std::copy_n(wave.GetSamples(), values, copy);
    else
        std::fill_n(copy, values, 0.0f);
    return Adopt(width, height, copy, wave.GetFrames(), channels == 1, wave.markers);
}

cWaveRenderMgr* cWaveRenderMgr::MakeEmpty(float width, float height)
{
    SoundMarker none;
    // The single float only gives Adopt a pointer that is not null; with zero frames it is never
    // drawn. The visible range is then empty, and FrameToX answers the left edge.
    cWaveRenderMgr* empty = Adopt(width, height, new float[1]{}, 0, true, none);
    empty->ResetView();
    return empty;
}

cWaveRenderMgr* cWaveRenderMgr::CreateFor(const cWaveObj& wave) const
{
    if (wave.GetFrames() == 0)
        return nullptr;
    return Make(views_[0].width, GetHeight(), wave);
}

// Takes the buffer on every path, including those that return null, so the caller must not free it
// afterwards.
cWaveRenderMgr* cWaveRenderMgr::CreateForAdopted(float* samples, uint32_t frames, bool mono,
                                                 const SoundMarker& markers, uint32_t keepBefore,
                                                 uint32_t keepFrom) const
{
    if (!samples)
        return nullptr;
    if (frames == 0) {
        delete[] samples;
        return nullptr;
    }
    // Wrapped before the peaks are built, so that the buffer is freed if building them throws. The
    // plain pointer stays valid for the call below.
    std::shared_ptr<float[]> shared(samples);
    const uint32_t channels = mono ? 1 : 2;
    auto peaks = WavePeaks::Build(samples, frames, channels, peaks_.get(), keepBefore, keepFrom);
    return Make(std::move(shared), frames, channels, markers, std::move(peaks));
}

cWaveRenderMgr* cWaveRenderMgr::Clone(const cWaveRenderMgr* source)
{
    if (!source)
        return nullptr;
    cWaveRenderMgr* copy =
        source->Make(source->data_, source->GetFrames(), source->GetChannels(), source->wave_.markers, source->peaks_);
    // The play position and the redraw flag are not taken over: the copy starts without a cursor
    // and draws itself at its first Render.
    copy->TakeOverView(*source);
    return copy;
}

// Each sample is written twice side by side, so a, b becomes a, a, b, b. The peaks are built anew,
// because a mono table does not fit two channels.
cWaveRenderMgr* cWaveRenderMgrMono::ConvertChannels() const
{
    const uint32_t frames = GetFrames();
    float* stereo = NewSamples(uint64_t{frames} * 2);
    if (!stereo)
        return nullptr;
    const float* mono = GetSamples();
    for (uint32_t f = 0; f < frames; ++f)
        stereo[2 * f] = stereo[2 * f + 1] = mono[f];
    cWaveRenderMgr* result = Adopt(GetWidth(), GetHeight(), stereo, frames, false, wave_.markers);
    if (result)
        result->TakeOverView(*this);
    return result;
}

cWaveRenderMgr* cWaveRenderMgrStereo::ConvertChannels() const
{
    // The averaging is done in a scratch wave, because this manager's samples may be shared with
    // its copies. Make then copies the result, as the scratch wave is gone on return.
    cWaveObj mono;
    mono.CopyFrom(wave_);
    if (!mono.ConvertToMono())
        return nullptr;
    cWaveRenderMgr* result = Make(GetWidth(), GetHeight(), mono);
    if (result)
        result->TakeOverView(*this);
    return result;
}

// Call this after changing frames from up to but not including to in place; blocks that touch the
// range are read again. A new table replaces the old one, so copies that still hold the old table
// keep it unchanged.
void cWaveRenderMgr::RefreshPeaks(uint32_t from, uint32_t to)
{
    peaks_ = WavePeaks::Build(data_.get(), GetFrames(), GetChannels(), peaks_.get(), from, to);
}

// A negative frame counts as 0. There is no upper check, so the caller has to keep the frame, and
// what it reads from there, within the wave.
const float* cWaveRenderMgr::GetFramePointer(int32_t frame) const
{
    return data_.get() + size_t(std::max(frame, 0)) * GetChannels();
}

void cWaveRenderMgr::CopyWaveTo(cWaveObj& wave) const
{
    wave.SetSamples(GetFrames(), data_.get(), IsMono());
    wave.markers.CopyFrom(wave_.markers);
}

uint32_t cWaveRenderMgr::GetMemorySize() const
{
    // Summed in 64 bits and capped at the largest 32-bit value. One second of stereo at 44100
    // frames gives 352800 + 292 + 128 = 353220 bytes. Shared samples count in full for each copy.
    const uint64_t size = uint64_t{GetChannels()} * GetFrames() * sizeof(float) + kStateBytes +
                          uint64_t{kViewBytes} * views_.size();
    return static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
}

// [SECTION] View changes

float cWaveRenderMgr::GetHeight() const
{
    return views_[0].height * static_cast<float>(views_.size());
}

void cWaveRenderMgr::SetPlayPosition(int32_t frame)
{
    SetInEveryView(&WaveView::playPosition, frame);
}

// A value other than zero makes the next Render draw the texture again. The setters for window,
// visible frames and selection do not raise this flag, so a caller that changes the window or the
// visible frames has to.
void cWaveRenderMgr::SetFlag(uint8_t value)
{
    SetInEveryView(&WaveView::redraw, value);
}

// This and the next three setters store the value unchecked, so one end may for a moment stand
// beyond the other. Call ClampView once both ends are set.
void cWaveRenderMgr::SetZoomEnd(float level)
{
    SetInEveryView(&WaveView::windowEnd, level);
}

void cWaveRenderMgr::SetZoomStart(float level)
{
    SetInEveryView(&WaveView::windowStart, level);
}

void cWaveRenderMgr::SetViewStart(int32_t frame)
{
    SetInEveryView(&WaveView::viewStart, frame);
}

void cWaveRenderMgr::SetViewEnd(int32_t frame)
{
    SetInEveryView(&WaveView::viewEnd, frame);
}

// The frame count itself is allowed, because the selection's end is exclusive.
void cWaveRenderMgr::SetSelectionStart(int32_t frame)
{
    for (WaveView& view : views_)
        view.selectionStart = std::clamp(frame, 0, view.frames);
}

void cWaveRenderMgr::SetSelectionEnd(int32_t frame)
{
    for (WaveView& view : views_)
        view.selectionEnd = std::clamp(frame, 0, view.frames);
}

void cWaveRenderMgr::TakeOverView(const cWaveRenderMgr& other)
{
    const WaveView& from = other.views_[0];
    const int32_t frames = static_cast<int32_t>(GetFrames());
    for (WaveView& view : views_) {
        // Where it was drawn last, so that the copy hits the same frames under the mouse.
        view.screenX = from.screenX;
        // The other's first view starts at the top of its drawing, so its y plus this view's place
        // in the texture gives the right row for both channels, even when the other is mono.
        view.screenY = from.screenY + view.textureY;
        view.windowEnd = from.windowEnd;
        view.windowStart = from.windowStart;
        view.viewStart = from.viewStart;
        // The start keeps its frame while the end keeps its distance from the end of the wave: 200
        // to 600 in 1000 frames becomes 200 to 800 in 1200.
        view.selectionStart = std::clamp(from.selectionStart, 0, frames);
        // A selection that reached the end still reaches it.
        view.selectionEnd = std::clamp(from.selectionEnd - from.frames + frames, 0, frames);
        view.viewEnd = from.viewEnd;
    }
    // The visible range came from a wave that may have been longer, so it can reach past this
    // one's end.
    ClampView();
}

void cWaveRenderMgr::ClampView()
{
    for (WaveView& view : views_) {
        // A range that is too long or reversed is replaced by the whole wave. One that only sticks
        // out is moved back with its length kept: 900 to 1100 in 1000 frames becomes 800 to 1000.
        // The length is tested first, so the move cannot push the other end out.
        const int32_t span = view.viewEnd - view.viewStart;
        if (span > view.frames || span < 0) {
            view.viewStart = 0;
            view.viewEnd = view.frames;
        } else if (view.viewStart < 0) {
            view.viewStart = 0;
            view.viewEnd = span;
        } else if (view.viewEnd > view.frames) {
            view.viewEnd = view.frames;
            view.viewStart = view.frames - span;
        }
        // The same rule for the levels: 40000 to 70000 becomes 35536 to 65536, which keeps the
        // zoom.
        const float height = view.windowEnd - view.windowStart;
        if (height > kWaveLevelRange || height < 0.0f) {
            view.windowStart = 0.0f;
            view.windowEnd = kWaveLevelRange;
        } else if (view.windowStart < 0.0f) {
            view.windowStart = 0.0f;
            view.windowEnd = height;
        } else if (view.windowEnd > kWaveLevelRange) {
            view.windowEnd = kWaveLevelRange;
            view.windowStart = kWaveLevelRange - height;
        }
    }
}

// The play position and the redraw flag stay as they are.
void cWaveRenderMgr::ResetView()
{
    for (WaveView& view : views_) {
        view.windowStart = 0.0f;
        view.windowEnd = kWaveLevelRange;
        view.viewStart = 0;
        view.viewEnd = view.frames;
        view.selectionStart = 0;
        view.selectionEnd = 0;
    }
}

void cWaveRenderMgr::RestoreView(const std::vector<WaveView>& saved)
{
    if (saved.empty())
        return;
    for (WaveView& view : views_) {
        // Only the first saved view is read, for both channels, so views saved from a mono manager
        // can be put back into a stereo one and the other way round.
        const WaveView& from = saved[0];
        view.windowStart = from.windowStart;
        view.windowEnd = from.windowEnd;
        view.viewStart = from.viewStart;
        view.viewEnd = from.viewEnd;
        // The saved view may belong to a wave of another length, so the selection is cut to this
        // one; ClampView does the same for the visible frames below.
        view.selectionStart = std::clamp(from.selectionStart, 0, view.frames);
        view.selectionEnd = std::clamp(from.selectionEnd, 0, view.frames);
        view.playPosition = from.playPosition;
    }
    ClampView();
}

// [SECTION] Markers

bool cWaveRenderMgr::EditMarker(float pointerX)
{
    const WaveView& view = views_[0];
    SoundMarker& markers = wave_.markers;
    const GlobalScope* scope = GlobalScopeOrNull();
    // The reach follows the screen scaling; without a global scope the plain 10 pixels apply.
    const float reach = scope ? scope->resolution.ScaledX(kMarkerReach) : kMarkerReach;
    const uint32_t count = markers.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        // Uses the screen place stored by the last Render or TakeOverView, so the pointer must be
        // in the same screen coordinates.
        const float mx = view.FrameToX(markers.GetPosition(i));
        if (std::fabs(mx - pointerX) >= reach)
            continue;
        // The first marker within reach decides, not the nearest. Near the first or last marker
        // the click does nothing at all, so no new marker is put beside it either.
        if (i == 0 || i + 1 == count)
            return false;
        markers.SetPoint(static_cast<int32_t>(i), -1);
        return true;
    }
    // Limited to the last frame. The inner maximum keeps the upper bound at 0 for an empty wave,
    // since std::clamp needs its bounds in order.
    const int32_t frame = std::clamp(view.XToFrame(pointerX), 0, std::max(view.frames - 1, 0));
    // An index equal to the count asks for a new marker. A refusal shows only in the count staying
    // the same.
    markers.SetPoint(static_cast<int32_t>(count), frame);
    return markers.GetCount() != count;
}

// [SECTION] Drawing

void cWaveRenderMgr::Render(float atX, float atY, IDirect3DTexture9* texture, ID3DXSprite*)
{
    // Stored first, because the overlays below and later EditMarker calls convert between frames
    // and screen through these values.
    for (WaveView& view : views_) {
        view.screenX = atX;
        view.screenY = atY + view.textureY;
    }
    // The texture keeps its picture between calls, so an unchanged wave costs only the quad and
    // the overlays.
    for (uint32_t c = 0; c < views_.size(); ++c)
        if (views_[c].redraw)
            RenderToTexture(views_[c], texture, c);
    BatchRenderer* renderer = GetGlobalScope().batchRenderer;
    if (texture && renderer) {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        const float w = views_[0].width;
        const float h = GetHeight();
        const float box[4] = {atX, atY, atX + w, atY + h};
        // The texture may be larger than the views, so only the used part is shown: 400 of 512
        // pixels gives a right edge of 0.78125.
        const float part[4] = {0.0f, 0.0f, desc.Width ? w / static_cast<float>(desc.Width) : 1.0f,
                               desc.Height ? h / static_cast<float>(desc.Height) : 1.0f};
        renderer->DrawTexturedQuad(texture, box, part, kWhiteColour);
    }
    DrawOverlays(atX, atY);
}

void cWaveRenderMgr::RenderToTexture(WaveView& view, IDirect3DTexture9* texture, uint32_t channel)
{
    IDirect3DDevice9* device = GetGlobalScope().device;
    BatchRenderer* renderer = GetGlobalScope().batchRenderer;
    IDirect3DSurface9* surface = nullptr;
    // GetSurfaceLevel adds a reference, so each path after this test has to release the surface.
    // The early returns leave the redraw flag set, and the next Render tries again.
    if (!device || !renderer || !texture || FAILED(texture->GetSurfaceLevel(0, &surface))) {
        WriteDebugLog("Failed to get surface level in cWaveRender::RenderToTexture\n");
        return;
    }
    if (FAILED(device->SetRenderTarget(0, surface))) {
        surface->Release();
        WriteDebugLog("Failed to get surface level in cWaveRender::RenderToTexture\n");
        return;
    }
    // Both channels share one surface and this fill covers all of it. The left view must therefore
    // be drawn first, and the right one has to follow in the same Render, which SetFlag ensures by
    // marking both.
    if (view.firstChannel)
        device->ColorFill(surface, nullptr, kClearColour);

    const uint32_t channels = GetChannels();
    const int32_t span = view.viewEnd - view.viewStart;
    // Frames per pixel column, rounded down so that no column is left out: 44100 frames over 400
    // pixels give 110. Columns may then share a pixel. Zoomed in further than one frame per pixel,
    // the step stays 1.
    const int32_t step = std::max<int32_t>(1, static_cast<int32_t>(std::floor(span / std::max(view.width, 1.0f))));
    const float* data = data_.get();
    const float top = view.textureY;
    const float bottom = view.textureY + view.height;
    // Clamped to the view's own strip, so that a loud sample in a narrow level window does not run
    // into the other channel's half.
    const auto yOf = [&](float sample) { return std::clamp(view.LevelToY(sample), top, bottom); };
    // The texture has its own origin: the view is drawn at its texture place, not where it shows.
    WaveView local = view;
    local.screenX = 0.0f;
    // The setters can leave the visible end past the wave, so reading stops at the real frame
    // count.
    const int32_t last = std::min(view.viewEnd, static_cast<int32_t>(GetFrames()));
    // Zoomed in, the wave is a line through every step-th sample. From 5 frames per column on,
    // that would miss short peaks, so the other branch draws each column from its minimum to its
    // maximum.
    if (span > 0 && step < kWaveMinMaxStep) {
        float px = 0.0f;
        float py = 0.0f;
        bool first = true;
        for (int32_t i = std::max(view.viewStart, 0); i < last; i += step) {
            const float x = local.FrameToX(i);
            const float y = yOf(data[size_t(i) * channels + channel]);
            // There is no earlier point to join, so the first line starts at the left edge at the
            // first sample's own height.
            if (first) {
                px = 0.0f;
                py = y;
                first = false;
            }
            const float line[4] = {px, py, x, y};
            renderer->DrawLine(line, kWaveColour);
            px = x;
            py = y;
        }
    } else if (span > 0) {
        const WavePeaks& peaks = *peaks_;
        const uint32_t block = WavePeaks::kBlock;
        renderer->BeginBatch(nullptr);
        for (int32_t i = std::max(view.viewStart, 0); i < last; i += step) {
            const uint32_t from = static_cast<uint32_t>(i);
            const uint32_t to = static_cast<uint32_t>(std::min(i + step, last));
            float lo = kSearchLow;
            float hi = kSearchHigh;
            const auto scan = [&](uint32_t a, uint32_t b) {
                const float* p = data + size_t{a} * channels + channel;
                for (uint32_t k = a; k < b; ++k, p += channels) {
                    lo = std::min(lo, *p);
                    hi = std::max(hi, *p);
                }
            };
            // The first block is rounded up and the end block down, so that only blocks wholly
            // inside the column are used. Frames 300 to 1100 take blocks 2 and 3 from the table
            // and read 300 to 512 and 1024 to 1100 directly. A column without a whole block, such
            // as 300 to 600, is read frame by frame.
            const uint32_t firstBlock = (from + block - 1) / block;
            const uint32_t endBlock = to / block;
            if (endBlock > firstBlock) {
                scan(from, firstBlock * block);
                for (uint32_t b = firstBlock; b < endBlock; ++b) {
                    lo = std::min(lo, peaks.low[size_t{b} * channels + channel]);
                    hi = std::max(hi, peaks.high[size_t{b} * channels + channel]);
                }
                scan(endBlock * block, to);
            } else {
                scan(from, to);
            }
            const float x = std::floor(local.FrameToX(i));
            float y0 = yOf(lo);
            float y1 = yOf(hi);
            if (y1 < y0)
                std::swap(y0, y1);
            // A flat column still shows as one pixel.
            if (y1 - y0 < 1.5f)
                y1 = std::min(y0 + 1.0f, bottom);
            // On the bottom edge the pixel cannot grow downwards, so it grows upwards: with the
            // bottom at 100 and a flat level there, the column runs from 99 to 100.
            if (y1 <= y0)
                y0 = y1 - 1.0f;
            const float rect[4] = {x, y0, 1.0f, y1 - y0};
            renderer->AddRect(rect, kWaveColour);
        }
        renderer->EndBatch();
    }
    // Render draws from this texture straight afterwards, and Direct3D 9 does not allow reading a
    // texture that is still the render target. Setting the target also changed the viewport to the
    // texture's size.
    RestoreBackBuffer();
    ResetViewport();
    surface->Release();
    // Cleared only once the picture is complete.
    view.redraw = 0;
}

void cWaveRenderMgr::DrawOverlays(float atX, float) const
{
    BatchRenderer* renderer = GetGlobalScope().batchRenderer;
    if (!renderer)
        return;
    // One batch for every stripe and line: a long sample has hundreds of bars.
    renderer->BeginBatch(nullptr);
    const auto fill = [renderer](float fx, float fy, float fw, float fh, uint32_t colour) {
        const float rect[4] = {fx, fy, fw, fh};
        renderer->AddRect(rect, colour);
    };
    const WaveView& view = views_[0];
    const float h = GetHeight();
    const float top = view.screenY;
    const float left = atX;
    const float right = atX + view.width;
    // A span wholly outside the view collapses to zero width at one edge, which the callers test
    // for and skip.
    const auto clampX = [&](double frame) { return std::clamp(view.FrameToX(frame), left, right); };

    // A wave without a tempo of its own is divided by the sound driver's tempo. If that is not
    // above zero either, no stripes are drawn.
    float tempo = wave_.markers.GetTempo();
    if (tempo <= 0.0f)
        tempo = GetSoundDriver().GetBPM();
    // At tempo 120 a bar lasts 2 seconds, which is 88200 frames.
    const double framesPerBar = tempo > 0.0f ? kFramesPerSecond * kBeatsPerBar / tempo : 0.0;
    if (framesPerBar > 0.0 && view.viewEnd > view.viewStart) {
        // Counts the complete bars; the loop runs one further to cover the rest. 200000 frames at
        // tempo 120 hold 2 complete bars, so bars 0, 1 and 2 are drawn.
        const int32_t bars = static_cast<int32_t>(std::trunc(GetFrames() / kFramesPerSecond * tempo / kBeatsPerBar));
        for (int32_t k = 0; k <= bars; ++k) {
            // Each edge is computed from the bar number rather than by adding up rounded lengths,
            // so errors do not build up and a bar ends exactly where the next begins.
            const double from = std::trunc(k * framesPerBar);
            const double to = std::trunc((k + 1) * framesPerBar);
            const float x0 = clampX(from);
            const float x1 = clampX(to);
            if (x1 <= x0)
                continue;
            // Counted from zero, so the ninth bar is the first in the late colours.
            const bool late = k >= kWaveBarsShown;
            const uint32_t colour = (k % 2 == 0) ? (late ? kWaveStripeEvenLate : kWaveStripeEven)
                                                 : (late ? kWaveStripeOddLate : kWaveStripeOdd);
            fill(x0, top, x1 - x0, h, colour);
        }
    }

    if (view.selectionStart != view.selectionEnd) {
        const float x0 = clampX(std::min(view.selectionStart, view.selectionEnd));
        const float x1 = clampX(std::max(view.selectionStart, view.selectionEnd));
        if (x1 > x0)
            fill(x0, top, x1 - x0, h, kWaveSelectionColour);
    }

    // Lines outside the view are dropped rather than clamped, which would pile them up at the
    // edges. The test is strict, so a marker exactly on the left edge, such as one at frame 0 of a
    // full view, is not drawn.
    const auto inside = [&](float x) { return x > left && x < right; };
    for (uint32_t i = 0; i < wave_.markers.GetCount(); ++i) {
        const float x = std::floor(view.FrameToX(wave_.markers.GetPosition(i)));
        if (inside(x))
            fill(x, top, 1.0f, h, kWaveMarkerColour);
    }
    if (view.playPosition != 0) {
        const float x = std::floor(view.FrameToX(view.playPosition));
        if (inside(x))
            fill(x, top, 1.0f, h, kWaveColour);
    }
    renderer->EndBatch();
}
