// The sample editor's operations on float samples, the stretch on SoundTouch.
//
// Index of this file:
// [SECTION] Range, result buffer and progress
// [SECTION] Operations of the same length
// [SECTION] Mix-in, insert and swap
// [SECTION] Time stretch
#include "audio/sample_ops.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "audio/wave_obj.h"
#include "core/modal_progress.h"

namespace {

// [SECTION] Range, result buffer and progress

// Progress goes to the dialog only this often, so that its lock stays out of the inner loops.
constexpr uint32_t kProgressFrames = 256;
// Amplify and mix-in clip to the full scale of the 16-bit range's negative side, on both sides.
constexpr float kClip = 32768.0f;
constexpr float kNormalPeak = 32768.0f;
// Starting bounds of the minimum and maximum searches, beyond any value a sample holds.
constexpr float kSearchLow = 65536.0f;
constexpr float kSearchHigh = -65536.0f;

struct EditRange
{
    uint32_t channels;
    uint32_t first;
    uint32_t end;
    uint32_t Frames() const { return end - first; }
    size_t At(uint32_t frame) const { return size_t{frame} * channels; }
};

void Clear(float*& out, uint32_t& outFrames)
{
    out = nullptr;
    outFrames = 0;
}

// The range is clamped to the sample, so a stale selection cannot index past it; false when the sample or
// the range is empty.
bool OpenRange(uint8_t mono, int32_t first, int32_t end, const float* source, uint32_t frames, EditRange& range)
{
    const int64_t from = std::clamp<int64_t>(first, 0, frames);
    const int64_t to = std::clamp<int64_t>(end, 0, frames);
    if (!source || frames == 0 || to <= from)
        return false;
    range = {mono ? 1u : 2u, static_cast<uint32_t>(from), static_cast<uint32_t>(to)};
    return true;
}

// The one buffer an operation allocates; null when it fails or when the result would be beyond what a
// sample may hold.
std::unique_ptr<float[]> NewResult(uint64_t frames, uint32_t channels)
{
    const uint64_t values = frames * channels;
    if (values == 0 || values > cWaveObj::kMaxSampleValues)
        return nullptr;
    return std::unique_ptr<float[]>(new (std::nothrow) float[values]);
}

float Clip(float x)
{
    return std::min(std::max(x, -kClip), kClip);
}

// Runs step(done, count) over frames in blocks of kProgressFrames, reporting the frames done before each
// block; false when the dialog's cancel flag stops it, or is set once the last block is done.
template <class Step> bool InProgressSteps(uint32_t frames, Step step)
{
    for (uint32_t done = 0; done < frames; done += kProgressFrames) {
        ModalSetProgress(static_cast<int32_t>(done));
        if (ModalCancelRequested())
            return false;
        step(done, std::min(kProgressFrames, frames - done));
    }
    return !ModalCancelRequested();
}

// A result of the source's length: the frames outside the range are copied, and
// edit(from, to, range) writes the range from the source's frames at from to the result's at to, in one
// pass. An edit that returns false (cancelled) leaves no result.
template <class Edit>
void EditSameLength(float*& out, uint32_t& outFrames, uint8_t mono, int32_t first, int32_t end,
                    const float* source, uint32_t frames, Edit edit)
{
    Clear(out, outFrames);
    EditRange range{};
    if (!OpenRange(mono, first, end, source, frames, range))
        return;
    std::unique_ptr<float[]> result = NewResult(frames, range.channels);
    if (!result)
        return;
    float* to = result.get();
    SampleCopyFrames(0, 0, range.first, to, source, mono);
    SampleCopyFrames(range.end, range.end, frames - range.end, to, source, mono);
    if (!edit(source + range.At(range.first), to + range.At(range.first), range))
        return;
    out = result.release();
    outFrames = frames;
}

// Multiplies each frame i of the range by gain(i) on every channel.
template <class Gain> bool ApplyFrameGain(const float* from, float* to, const EditRange& range, Gain gain)
{
    const uint32_t channels = range.channels;
    for (uint32_t i = 0; i < range.Frames(); ++i) {
        const float g = gain(i);
        for (uint32_t c = 0; c < channels; ++c)
            to[i * channels + c] = from[i * channels + c] * g;
    }
    return true;
}

// Interleaved values are scanned in lanes of this many, a multiple of both channel counts, so that lane j
// always holds channel j % channels; the lanes are one vector, as the compiler does not vectorise a search
// for a float minimum by itself (it would have to assume there are no NaNs).
constexpr size_t kLanes = 4;
using LaneVector = float __attribute__((vector_size(kLanes * sizeof(float))));

// The minimum and maximum of each channel over values interleaved floats, from the search's starting bounds.
void ChannelBounds(const float* from, size_t values, uint32_t channels, float (&lo)[2], float (&hi)[2])
{
    LaneVector laneLo = LaneVector{} + kSearchLow;
    LaneVector laneHi = LaneVector{} + kSearchHigh;
    size_t k = 0;
    for (; k + kLanes <= values; k += kLanes) {
        LaneVector x;
        std::memcpy(&x, from + k, sizeof(x));
        laneLo = x < laneLo ? x : laneLo;
        laneHi = x > laneHi ? x : laneHi;
    }
    for (size_t j = 0; k < values; ++k, ++j) {
        laneLo[j] = std::min(laneLo[j], from[k]);
        laneHi[j] = std::max(laneHi[j], from[k]);
    }
    lo[0] = lo[1] = kSearchLow;
    hi[0] = hi[1] = kSearchHigh;
    for (size_t j = 0; j < kLanes; ++j) {
        lo[j % channels] = std::min(lo[j % channels], laneLo[j]);
        hi[j % channels] = std::max(hi[j % channels], laneHi[j]);
    }
}

} // namespace

size_t SampleCopyFrames(uint32_t destinationIndex, uint32_t sourceIndex, uint32_t count, float* destination,
                        const float* source, uint8_t mono)
{
    const size_t channels = mono ? 1 : 2;
    if (count)
        std::memcpy(destination + destinationIndex * channels, source + sourceIndex * channels,
                    count * channels * sizeof(float));
    return destinationIndex * channels;
}

// [SECTION] Operations of the same length

void SampleOpFadeIn(float*& out, uint32_t& outFrames, uint8_t mono, int32_t, int32_t first, int32_t end, int32_t,
                    const float* source, uint32_t frames, const float*, uint32_t)
{
    EditSameLength(out, outFrames, mono, first, end, source, frames,
                   [](const float* from, float* to, const EditRange& range) {
                       const float n = static_cast<float>(range.Frames());
                       return ApplyFrameGain(from, to, range, [n](uint32_t i) { return static_cast<float>(i) / n; });
                   });
}

void SampleOpFadeOut(float*& out, uint32_t& outFrames, uint8_t mono, int32_t, int32_t first, int32_t end, int32_t,
                     const float* source, uint32_t frames, const float*, uint32_t)
{
    EditSameLength(out, outFrames, mono, first, end, source, frames,
                   [](const float* from, float* to, const EditRange& range) {
                       const uint32_t count = range.Frames();
                       const float n = static_cast<float>(count);
                       return ApplyFrameGain(from, to, range,
                                             [count, n](uint32_t i) { return static_cast<float>(count - i) / n; });
                   });
}

void SampleOpInvert(float*& out, uint32_t& outFrames, uint8_t mono, int32_t, int32_t first, int32_t end, int32_t,
                    const float* source, uint32_t frames, const float*, uint32_t)
{
    EditSameLength(out, outFrames, mono, first, end, source, frames,
                   [](const float* from, float* to, const EditRange& range) {
                       for (size_t k = 0; k < range.At(range.Frames()); ++k)
                           to[k] = -from[k];
                       return true;
                   });
}

void SampleOpAmplify(float*& out, uint32_t& outFrames, uint8_t mono, int32_t, int32_t first, int32_t end,
                     int32_t parameter, const float* source, uint32_t frames, const float*, uint32_t)
{
    const float gain = static_cast<float>(parameter) * 0.01f;
    EditSameLength(out, outFrames, mono, first, end, source, frames,
                   [gain](const float* from, float* to, const EditRange& range) {
                       return InProgressSteps(range.Frames(), [&](uint32_t done, uint32_t count) {
                           for (size_t k = range.At(done); k < range.At(done + count); ++k)
                               to[k] = Clip(from[k] * gain);
                       });
                   });
}

void SampleOpNormalise(float*& out, uint32_t& outFrames, uint8_t mono, int32_t, int32_t first, int32_t end, int32_t,
                       const float* source, uint32_t frames, const float*, uint32_t)
{
    EditSameLength(out, outFrames, mono, first, end, source, frames,
                   [](const float* from, float* to, const EditRange& range) {
                       const size_t values = range.At(range.Frames());
                       float lo[2];
                       float hi[2];
                       ChannelBounds(from, values, 1, lo, hi);
                       const float peak = std::max(std::fabs(lo[0]), std::fabs(hi[0]));
                       // A silent range has no level to scale to; it stays as it is rather than turning to NaN.
                       const float scale = peak > 0.0f ? kNormalPeak / peak : 1.0f;
                       for (size_t k = 0; k < values; ++k)
                           to[k] = from[k] * scale;
                       return true;
                   });
}

void SampleOpRemoveDcOffset(float*& out, uint32_t& outFrames, uint8_t mono, int32_t, int32_t first, int32_t end,
                            int32_t, const float* source, uint32_t frames, const float*, uint32_t)
{
    EditSameLength(out, outFrames, mono, first, end, source, frames,
                   [](const float* from, float* to, const EditRange& range) {
                       const uint32_t channels = range.channels;
                       const size_t values = range.At(range.Frames());
                       float lo[2];
                       float hi[2];
                       ChannelBounds(from, values, channels, lo, hi);
                       float laneMid[kLanes];
                       for (size_t j = 0; j < kLanes; ++j)
                           laneMid[j] = (hi[j % channels] - lo[j % channels]) * 0.5f + lo[j % channels];
                       size_t k = 0;
                       for (; k + kLanes <= values; k += kLanes)
                           for (size_t j = 0; j < kLanes; ++j)
                               to[k + j] = from[k + j] - laneMid[j];
                       for (size_t j = 0; k < values; ++k, ++j)
                           to[k] = from[k] - laneMid[j];
                       return true;
                   });
}

void SampleOpReverse(float*& out, uint32_t& outFrames, uint8_t mono, int32_t, int32_t first, int32_t end, int32_t,
                     const float* source, uint32_t frames, const float*, uint32_t)
{
    EditSameLength(out, outFrames, mono, first, end, source, frames,
                   [](const float* from, float* to, const EditRange& range) {
                       const uint32_t count = range.Frames();
                       for (uint32_t i = 0; i < count; ++i)
                           SampleCopyFrames(i, count - 1 - i, 1, to, from, range.channels == 1);
                       return true;
                   });
}

// [SECTION] Mix-in, insert and swap

void SampleOpMixIn(float*& out, uint32_t& outFrames, uint8_t mono, int32_t, int32_t first, int32_t end,
                   int32_t parameter, const float* source, uint32_t frames, const float* second,
                   uint32_t secondFrames)
{
    Clear(out, outFrames);
    if (!second || secondFrames == 0)
        return;
    const float share = static_cast<float>(parameter) * 0.01f;
    EditSameLength(out, outFrames, mono, first, end, source, frames,
                   [=](const float* from, float* to, const EditRange& range) {
                       const uint32_t mixed = std::min(range.Frames(), secondFrames);
                       SampleCopyFrames(mixed, mixed, range.Frames() - mixed, to, from, range.channels == 1);
                       return InProgressSteps(mixed, [&](uint32_t done, uint32_t count) {
                           for (size_t k = range.At(done); k < range.At(done + count); ++k)
                               to[k] = Clip((1.0f - share) * from[k] + share * second[k]);
                       });
                   });
}

void SampleOpInsert(float*& out, uint32_t& outFrames, uint8_t mono, int32_t anchor, int32_t first, int32_t end,
                    int32_t, const float* source, uint32_t frames, const float* second, uint32_t secondFrames)
{
    Clear(out, outFrames);
    EditRange range{};
    if (!second || secondFrames == 0 || !OpenRange(mono, first, end, source, frames, range))
        return;
    // With the whole sample as the range (nothing selected) the second sample goes in at the anchor;
    // otherwise it replaces the selection, and either of the two is cut to the shorter length.
    const bool atAnchor = range.Frames() >= frames;
    const uint32_t before = atAnchor ? static_cast<uint32_t>(std::clamp<int64_t>(anchor, 0, frames)) : range.first;
    const uint32_t after = atAnchor ? before : range.end;
    const uint32_t inserted = atAnchor ? secondFrames : std::min(secondFrames, range.Frames());
    const uint64_t total = uint64_t{before} + inserted + (frames - after);
    std::unique_ptr<float[]> result = NewResult(total, range.channels);
    if (!result)
        return;
    SampleCopyFrames(0, 0, before, result.get(), source, mono);
    SampleCopyFrames(before, 0, inserted, result.get(), second, mono);
    SampleCopyFrames(before + inserted, after, frames - after, result.get(), source, mono);
    out = result.release();
    outFrames = static_cast<uint32_t>(total);
}

void SampleOpSwapChannels(float*& out, uint32_t& outFrames, uint8_t mono, int32_t, int32_t first, int32_t end,
                          int32_t, const float* source, uint32_t frames, const float*, uint32_t)
{
    Clear(out, outFrames);
    if (mono)
        return;
    EditSameLength(out, outFrames, mono, first, end, source, frames,
                   [](const float* from, float* to, const EditRange& range) {
                       for (size_t k = 0; k < range.At(range.Frames()); k += 2) {
                           to[k] = from[k + 1];
                           to[k + 1] = from[k];
                       }
                       return true;
                   });
}

// [SECTION] Time stretch

namespace {

constexpr uint32_t kStretchRate = cWaveObj::kRate;
constexpr int32_t kStretchShortest = 50; // parameter halving the length
constexpr int32_t kStretchUnchanged = 100;
constexpr int32_t kStretchLongest = 200; // parameter doubling the length
// What the stretcher holds back is some tens of milliseconds; padding stops at a second in any case.
constexpr uint32_t kMostPaddingFrames = cWaveObj::kRate;

// Receives what the stretcher has ready into to, frames [got, wanted); beyond wanted it is dropped, so the
// stretched range never outgrows the length the tempo gives.
void Drain(soundtouch::SoundTouch& stretcher, float* to, uint32_t channels, uint32_t wanted, uint32_t& got)
{
    while (const uint32_t ready = stretcher.numSamples()) {
        if (got < wanted)
            got += stretcher.receiveSamples(to + size_t{got} * channels, std::min(ready, wanted - got));
        else
            stretcher.receiveSamples(ready);
    }
}

// The frames fed to the stretcher after the range, from the padding's frame at on: what follows the range in
// the sample, then the range mirrored back and forth. Pushed through with these instead of silence, the
// stretched range sounds to its end and joins what follows it.
void FillPadding(float* block, uint32_t at, uint32_t count, const float* source, uint32_t frames,
                 const EditRange& range)
{
    const uint64_t after = frames - range.end;
    const uint64_t n = range.Frames();
    for (uint32_t k = 0; k < count; ++k) {
        const uint64_t p = uint64_t{at} + k;
        const uint64_t q = p < after ? 0 : (p - after) % (2 * n);
        const uint64_t frame = p < after ? range.end + p : range.first + (q < n ? n - 1 - q : q - n);
        for (uint32_t c = 0; c < range.channels; ++c)
            block[k * range.channels + c] = source[frame * range.channels + c];
    }
}

} // namespace

double SampleStretchTempoChange(int32_t parameter)
{
    const int32_t p = std::clamp(parameter, kStretchShortest, kStretchLongest);
    return p < kStretchUnchanged ? 2.0 * (kStretchUnchanged - p) : 50.0 - 0.5 * p;
}

uint32_t SampleStretchedFrames(uint32_t frames, int32_t parameter)
{
    return static_cast<uint32_t>(std::llround(frames * 100.0 / (100.0 + SampleStretchTempoChange(parameter))));
}

void SampleOpTimeStretch(float*& out, uint32_t& outFrames, uint8_t mono, int32_t, int32_t first, int32_t end,
                         int32_t parameter, const float* source, uint32_t frames, const float*, uint32_t)
{
    Clear(out, outFrames);
    EditRange range{};
    if (!OpenRange(mono, first, end, source, frames, range))
        return;
    const uint32_t channels = range.channels;
    const uint32_t stretched = SampleStretchedFrames(range.Frames(), parameter);
    const uint64_t total = uint64_t{frames} - range.Frames() + stretched;
    std::unique_ptr<float[]> result = NewResult(total, channels);
    if (!result)
        return;
    SampleCopyFrames(0, 0, range.first, result.get(), source, mono);
    SampleCopyFrames(range.first + stretched, range.end, frames - range.end, result.get(), source, mono);

    soundtouch::SoundTouch stretcher;
    stretcher.setSampleRate(kStretchRate);
    stretcher.setChannels(channels);
    stretcher.setTempoChange(SampleStretchTempoChange(parameter));
    stretcher.setPitchSemiTones(0);
    stretcher.setRateChange(0);
    stretcher.setSetting(SETTING_USE_QUICKSEEK, 0);
    stretcher.setSetting(SETTING_USE_AA_FILTER, 1);

    // Fed in steps and drained as it goes, the stretcher's own buffers stay small however long the range.
    const float* from = source + range.At(range.first);
    float* to = result.get() + range.At(range.first);
    uint32_t got = 0;
    if (!InProgressSteps(range.Frames(), [&](uint32_t done, uint32_t count) {
            stretcher.putSamples(from + range.At(done), count);
            Drain(stretcher, to, channels, stretched, got);
        }))
        return;
    // What the stretcher still holds (about 33 ms, and all of a short range) is pushed out by the padding,
    // and by the flush should the padding not suffice.
    float padding[kProgressFrames * 2];
    for (uint32_t at = 0; got < stretched && at < kMostPaddingFrames; at += kProgressFrames) {
        FillPadding(padding, at, kProgressFrames, source, frames, range);
        stretcher.putSamples(padding, kProgressFrames);
        Drain(stretcher, to, channels, stretched, got);
    }
    if (got < stretched) {
        stretcher.flush();
        Drain(stretcher, to, channels, stretched, got);
    }
    std::fill(to + size_t{got} * channels, to + size_t{stretched} * channels, 0.0f);
    if (ModalCancelRequested())
        return;
    out = result.release();
    outFrames = static_cast<uint32_t>(total);
}
