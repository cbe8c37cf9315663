// cTrackRowHeader: the header of one track left of the arranger grid: the track number, which mutes on a left
// press and solos on a right press, the volume and pan gauges that are the track's mix settings, and the reset
// button that clears the track's curve of the envelope view shown. Mute, solo and reset are undoable.
#pragma once
#include <cstdint>

#include "core/undo_action.h"
#include "interface_object.h"
#include "song/song_data.h"
#include "ui/interface_slider.h"

class cInterfaceButton;
class cTrackArranger;
class cTrackRowHeader;
class Sprite;

// Row states: the header's object state.
enum TrackRowState : int32_t {
    ROW_NORMAL = 0,
    ROW_MUTED = 1,
    ROW_SOLO = 2,
    ROW_MUTED_BY_SOLO = 3,
};

// A gauge: a small slider dragged by the mouse's travel, drawn over the shared gauge frame.
class cTrackRowHeaderSlider : public cInterfaceSlider
{
public:
    cTrackRowHeaderSlider(cInterfaceObject* parentObject, float min, float max, float initialValue,
                          const char* toolTip);
    // The travel from the press, clamped, notified.
    void Drag(float mouseX, float mouseY) override;
    void SetPixelLength(float pixels) override;

protected:
    Sprite* frame_ = nullptr;
};

class cTrackVolSlider : public cTrackRowHeaderSlider
{
public:
    explicit cTrackVolSlider(cInterfaceObject* parentObject);
    void Render(float atX, float atY) override;

private:
    Sprite* gauge_ = nullptr;
};

class cTrackPanSlider : public cTrackRowHeaderSlider
{
public:
    explicit cTrackPanSlider(cInterfaceObject* parentObject);
    void Render(float atX, float atY) override;

private:
    Sprite* blue_ = nullptr;
    Sprite* red_ = nullptr;
    Sprite* line_ = nullptr;
};

// The clickable track number.
class cTrackRowPlaybackButton : public cInterfaceObject
{
public:
    explicit cTrackRowPlaybackButton(cTrackRowHeader* header);
    // A left press mutes, a right press solos, each recorded.
    void Render(float atX, float atY) override;

private:
    cTrackRowHeader* header_;
};

class cTrackRowHeader : public cInterfaceObject
{
public:
    cTrackRowHeader(cTrackArranger* arranger, int32_t trackIndex);
    ~cTrackRowHeader() override;

    // The header at (x, y) for the zoom; its gauges' values become the track's mix settings.
    void Draw(float atX, float atY, float zoom);

    void SetResetButtonY(float offsetY) { resetButtonY_ = offsetY; }
    // The column the headers are drawn in, {left, top, right, bottom}; the children react only inside it.
    void SetHeaderArea(const float* area);
    void SetResetDisabled(bool on);
    // The mute byte follows the state: 1 for muted and muted by solo.
    void SetRowState(int32_t rowState, uint32_t mode);
    void SetVolumeSilent(float v);
    void SetPanSilent(float v);
    float GetVolume() const;
    float GetPan() const;
    void ToggleMute();
    void ToggleSolo();
    int32_t GetTrackIndex() const { return trackIndex_; }

    cTrackVolSlider* GetVolumeGauge() const { return volumeGauge_; }
    cTrackPanSlider* GetPanGauge() const { return panGauge_; }
    cInterfaceButton* GetResetButton() const { return resetButton_; }
    cTrackRowPlaybackButton* GetNumberButton() const { return numberButton_; }

    // The reset question's answers: the track's curve of the view shown cleared, recorded.
    uint32_t AskReset(void* sender, void* data);
    uint32_t OnResetConfirmed(void* sender, void* data);

private:
    cTrackVolSlider* volumeGauge_;
    cTrackPanSlider* panGauge_;
    cInterfaceButton* resetButton_;
    cTrackRowPlaybackButton* numberButton_;
    int32_t trackIndex_;
    float resetButtonY_ = 2.0f;
};

// Mute and solo change the states of many rows at once, so the record keeps every row's state before and after
// and sets them: a toggle could not bring back a state that changed in between.
class cTrackRowStateAction : public cUndoAction
{
public:
    // The states now are the states before; TakeStatesAfter records them after the change.
    explicit cTrackRowStateAction(cTrackRowHeader* rowHeader);
    void TakeStatesAfter();
    void Redo() override;
    void Undo() override;

    cTrackRowHeader* header;
    int8_t before[kSongTracks];
    int8_t after[kSongTracks];

private:
    static void Apply(const int8_t* states);
};

class cTrackMuteAction : public cTrackRowStateAction
{
public:
    using cTrackRowStateAction::cTrackRowStateAction;
    const char* GetName() override { return "cTrackMuteAction"; }
};

class cTrackSoloAction : public cTrackRowStateAction
{
public:
    using cTrackRowStateAction::cTrackRowStateAction;
    const char* GetName() override { return "cTrackSoloAction"; }
};

// A track's whole volume or pan curve as it was before a reset.
class cCurveResetAction : public cUndoAction
{
public:
    cCurveResetAction(int32_t curveTrack, bool volume);
    void Redo() override;
    void Undo() override;

    int32_t track;
    float savedValues[kSongBars * kCurvePointsPerBar];

private:
    bool volume_;
};

class cVolumeResetAction : public cCurveResetAction
{
public:
    explicit cVolumeResetAction(int32_t curveTrack) : cCurveResetAction(curveTrack, true) {}
    const char* GetName() override { return "cVolumeResetAction"; }
};

class cPanResetAction : public cCurveResetAction
{
public:
    explicit cPanResetAction(int32_t curveTrack) : cCurveResetAction(curveTrack, false) {}
    const char* GetName() override { return "cPanResetAction"; }
};
