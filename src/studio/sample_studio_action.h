// cSampleStudioAction: one edit of a wave panel's slot (sample A or B) as an undo step.
//
// Only one of the two states lives in the slot at a time; the step holds the other. When the edit kept the
// frames before and after a range (every range command, and marker edits, which keep all frames), the step holds
// only the frames of its range and rebuilds the other state around the slot's, so a short edit of a long sample
// costs the history only what changed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_marker.h"
#include "core/undo_action.h"
#include "studio/wave_render_mgr.h"

class cWaveDraw;

// What an edit kept of the sample: its first prefix frames and its last suffix frames are the same before and
// after it.
struct SampleEditSpan
{
    uint32_t prefix = 0;
    uint32_t suffix = 0;
};

class cSampleStudioAction : public cUndoAction
{
public:
    // newState is copied (its samples shared); span null means the edit may have changed every frame.
    cSampleStudioAction(cWaveDraw* panel, const cWaveRenderMgr* newState, cWaveRenderMgr** slot,
                        const SampleEditSpan* span);
    // An edit already made in place in the slot's state, between the span's prefix and suffix: the step takes the
    // frames that were there before, with the markers and views the state had.
    cSampleStudioAction(cWaveDraw* panel, cWaveRenderMgr** slot, const SampleEditSpan& span,
                        std::unique_ptr<float[]> oldFrames, const SoundMarker& oldMarkers,
                        const std::vector<WaveView>& oldViews);
    ~cSampleStudioAction() override;

    void Redo() override;
    void Undo() override;
    const char* GetName() override { return name_.c_str(); }

private:
    // The held state goes into the slot and the slot's state is held.
    void Swap();
    // A held range of the same length exchanged with the slot's frames where no copy shares them; false otherwise.
    bool SwapInPlace(cWaveRenderMgr& current);
    // The held state, stored as the frames between prefix and suffix of the slot's.
    void HoldAsRange(const cWaveRenderMgr& state);
    // The held range built out around the slot's state.
    cWaveRenderMgr* BuildAround(const cWaveRenderMgr& current);

    cWaveDraw* panel_;
    cWaveRenderMgr** slot_;
    std::string name_;
    bool done_ = false;
    bool byRange_ = false;
    SampleEditSpan span_;
    // Whole: the held state itself (null for an empty slot).
    std::unique_ptr<cWaveRenderMgr> held_;
    // By range: the held state's frames between prefix and suffix, its markers and views.
    std::unique_ptr<float[]> values_;
    uint32_t valueFrames_ = 0;
    SoundMarker markers_;
    std::vector<WaveView> views_;
};
