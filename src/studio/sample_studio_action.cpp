// The sample studio's undo step.
#include "studio/sample_studio_action.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/log/debug_log.h"
#include "studio/wave_draw.h"

namespace {

// Moves one sample edit between a panel slot and the undo history. A step built from a new state
// makes its edit at the first Redo, while one built from an edit already made in place starts as
// done; after that Undo and Redo are the same exchange. A ranged exchange first tries to trade
// frames inside the slot's buffer and otherwise builds a new state around it. Both ways take the
// prefix and suffix from whatever the slot holds, so steps must run in history order.
constexpr int32_t kActionBytes = 52;
constexpr uint32_t kRangeStateBytes = 292 + 2 * 64;

uint64_t RangeBytes(const cWaveRenderMgr& state, const SampleEditSpan& span)
{
    // The 32-bit subtraction needs prefix + suffix to be at most the frame count. For 1000 stereo
    // frames with prefix 100 and suffix 700, 200 frames remain: 200 * 2 * 4 = 1600 bytes.
    return uint64_t{state.GetFrames() - span.prefix - span.suffix} * state.GetChannels() * sizeof(float);
}

} // namespace

cSampleStudioAction::cSampleStudioAction(cWaveDraw* panel, const cWaveRenderMgr* newState, cWaveRenderMgr** slot,
                                         const SampleEditSpan* span)
    : panel_(panel), slot_(slot), held_(cWaveRenderMgr::Clone(newState))
{
    char name[64];
    std::snprintf(name, sizeof(name), "SampleStudio - %u", newState ? newState->GetFrames() : 0u);
    name_ = name;
    const cWaveRenderMgr* old = slot ? *slot : nullptr;
    // A range is used only if both states have the same channel layout and the kept frames fit
    // into the shorter one. Prefix 600 and suffix 500 would overlap in 1000 frames, so that edit
    // is held whole. The 64-bit sum cannot wrap.
    byRange_ = span && old && newState && old->IsMono() == newState->IsMono() &&
               uint64_t{span->prefix} + span->suffix <= std::min(old->GetFrames(), newState->GetFrames());
    uint64_t bytes = kActionBytes;
    if (byRange_) {
        span_ = *span;
        // The step holds the old and the new frames by turns, so the larger range is charged.
        // Deleting 200 stereo frames counts 1600 bytes although the new range is empty.
        bytes += std::max(RangeBytes(*old, span_), RangeBytes(*newState, span_)) + kRangeStateBytes;
    } else {
        bytes += uint64_t{newState ? newState->GetMemorySize() : 0u} + (old ? old->GetMemorySize() : 0u);
    }
    size = static_cast<int32_t>(std::min<uint64_t>(bytes, INT32_MAX));
}

cSampleStudioAction::cSampleStudioAction(cWaveDraw* panel, cWaveRenderMgr** slot, const SampleEditSpan& span,
                                         std::unique_ptr<float[]> oldFrames, const SoundMarker& oldMarkers,
                                         const std::vector<WaveView>& oldViews)
    : panel_(panel), slot_(slot), done_(true), byRange_(true), span_(span), values_(std::move(oldFrames)),
      views_(oldViews)
{
    const cWaveRenderMgr* current = *slot;
    const uint32_t frames = current ? current->GetFrames() : 0;
    char name[64];
    std::snprintf(name, sizeof(name), "SampleStudio - %u", frames);
    name_ = name;
    // An in-place edit keeps the length, so the slot's present frame count also gives the size of
    // the old range; oldFrames must hold exactly that many frames in the slot's channel layout.
    valueFrames_ = frames - span.prefix - span.suffix;
    markers_.CopyFrom(oldMarkers);
    const uint64_t bytes = kActionBytes + (current ? RangeBytes(*current, span_) : 0u) + kRangeStateBytes;
    size = static_cast<int32_t>(std::min<uint64_t>(bytes, INT32_MAX));
}

cSampleStudioAction::~cSampleStudioAction() = default;

void cSampleStudioAction::Redo()
{
    if (!done_) {
        // The first Redo makes the edit: the new state goes in whole, and the old one is held as it is.
        done_ = true;
        cWaveRenderMgr* old = *slot_;
        *slot_ = held_.release();
        held_.reset(old);
        // The range is copied out of the held state before that state is freed.
        if (byRange_) {
            HoldAsRange(*held_);
            held_.reset();
        }
        if (panel_)
            panel_->MarkDirty(1);
        return;
    }
    Swap();
}

void cSampleStudioAction::Undo()
{
    // The first exchange needs a filled range, which comes from the first Redo or from the
    // in-place constructor.
    Swap();
}

void cSampleStudioAction::Swap()
{
    if (!slot_)
        return;
    // Null pointers are exchanged like states, so an edit that filled an empty slot can be undone
    // to empty.
    if (!byRange_) {
        cWaveRenderMgr* current = *slot_;
        *slot_ = held_.release();
        held_.reset(current);
    } else {
        cWaveRenderMgr* current = *slot_;
        ASSERT_AT(current != nullptr, "SampleStudioAction", 1);
        if (!current)
            return;
        if (SwapInPlace(*current)) {
            if (panel_)
                panel_->MarkDirty(1);
            return;
        }
        cWaveRenderMgr* other = BuildAround(*current);
        // On failure both the slot and the held range stay as they were.
        if (!other) {
            WriteDebugLog("No memory to undo or redo the sample edit %s\n", name_.c_str());
            return;
        }
        // This overwrites the held range, so it must follow BuildAround, which reads it, and it
        // must precede the delete because it copies from the current state.
        HoldAsRange(*current);
        delete current;
        *slot_ = other;
    }
    if (panel_)
        panel_->MarkDirty(1);
}

bool cSampleStudioAction::SwapInPlace(cWaveRenderMgr& current)
{
    // Writing into shared samples would change the other copies too. A different length cannot be
    // traded in place either: after deleting 200 of 1000 frames, 100 + 200 + 700 does not match
    // the slot's 800.
    if (!values_ || !current.HoldsSamplesAlone() || span_.prefix + valueFrames_ + span_.suffix != current.GetFrames())
        return false;
    std::swap_ranges(values_.get(), values_.get() + size_t{valueFrames_} * current.GetChannels(),
                     current.GetWritableFramePointer(static_cast<int32_t>(span_.prefix)));
    SoundMarker markers;
    markers.CopyFrom(current.GetMarkers());
    current.GetMarkers().CopyFrom(markers_);
    markers_.CopyFrom(markers);
    std::vector<WaveView> views;
    current.CopyViewTo(views);
    current.RestoreView(views_);
    views_ = std::move(views);
    current.RefreshPeaks(span_.prefix, span_.prefix + valueFrames_);
    return true;
}

void cSampleStudioAction::HoldAsRange(const cWaveRenderMgr& state)
{
    const uint32_t channels = state.GetChannels();
    valueFrames_ = state.GetFrames() - span_.prefix - span_.suffix;
    // At least one float is allocated, so a null pointer means that memory ran out and not that
    // the range is empty.
    values_.reset(new (std::nothrow) float[std::max<size_t>(size_t{valueFrames_} * channels, 1)]);
    if (values_)
        std::copy_n(state.GetFramePointer(static_cast<int32_t>(span_.prefix)), size_t{valueFrames_} * channels,
                    values_.get());
    markers_.CopyFrom(state.GetMarkers());
    state.CopyViewTo(views_);
}

cWaveRenderMgr* cSampleStudioAction::BuildAround(const cWaveRenderMgr& current)
{
    const uint32_t channels = current.GetChannels();
    const uint32_t frames = span_.prefix + valueFrames_ + span_.suffix;
    cWaveRenderMgr* built = nullptr;
    if (frames == current.GetFrames() && valueFrames_ == 0) {
        // Only markers or views differ: the samples are shared.
        built = cWaveRenderMgr::Clone(&current);
        if (built)
            built->GetMarkers().CopyFrom(markers_);
    } else {
        if (!values_)
            return nullptr;
        float* samples = new (std::nothrow) float[std::max<size_t>(size_t{frames} * channels, 1)];
        if (!samples)
            return nullptr;
        const float* from = current.GetSamples();
        std::copy_n(from, size_t{span_.prefix} * channels, samples);
        std::copy_n(values_.get(), size_t{valueFrames_} * channels, samples + size_t{span_.prefix} * channels);
        // The suffix is found from the end because the range before it may change length.
        // Rebuilding 1000 frames from 800 with prefix 100 and suffix 700 copies from frame 100 to
        // frame 300.
        std::copy_n(from + size_t{current.GetFrames() - span_.suffix} * channels, size_t{span_.suffix} * channels,
                    samples + size_t{span_.prefix + valueFrames_} * channels);
        // With an equal length the suffix keeps its frame numbers and is reported as kept;
        // otherwise it has moved, and the kept tail starts at the end, which makes it empty.
        const uint32_t keepFrom = frames == current.GetFrames() ? frames - span_.suffix : frames;
        built = current.CreateForAdopted(samples, frames, current.IsMono(), markers_, span_.prefix, keepFrom);
    }
    if (built)
        built->RestoreView(views_);
    return built;
}
