// The arranger's envelope views: the volume and pan curves of the visible cells painted into an overlay texture,
// and drawing them with the mouse, one straight segment from press to release or free-hand with Ctrl or Shift.
// cPerfCurveAction is the undo record of one drawn segment or one free-hand stroke.
#pragma once
#include <cstdint>
#include <vector>

#include "core/undo_action.h"

class cTrackArranger;
class TFunctor;
struct IDirect3DTexture9;
struct SongCell;

// What the overlay shows.
enum EnvelopeView : int32_t {
    ENVELOPE_VIEW_OFF = 0,
    ENVELOPE_VIEW_PAN = 1,
    ENVELOPE_VIEW_VOLUME = 2,
};

constexpr int32_t kCurvePoints = 70 * 16; // the points of one track's curve

// A curve point of a track: p = bar x 16 + step. Volume curves when volume, else pan.
float GetCurvePoint(int32_t track, int32_t point, bool volume);
void SetCurvePoint(int32_t track, int32_t point, bool volume, float value);

class cPerfCurveAction : public cUndoAction
{
public:
    // The current values of the points first..last are saved (the volume curve for the volume-drawing mouse
    // mode, the pan curve for any other); Redo draws the straight ramp from start value to end value.
    cPerfCurveAction(int32_t mouseMode, int32_t first, int32_t last, float start, float end, int32_t curveTrack);
    // A free-hand stroke over first..last: the values before it and the values it left, each last - first + 1
    // long; Redo writes the drawn values back.
    cPerfCurveAction(int32_t mouseMode, int32_t first, int32_t last, int32_t curveTrack, const float* before,
                     const float* drawn);
    ~cPerfCurveAction() override;
    cPerfCurveAction(const cPerfCurveAction&) = delete;
    cPerfCurveAction& operator=(const cPerfCurveAction&) = delete;

    void Redo() override;
    void Undo() override;
    const char* GetName() override;

    bool IsVolume() const;

    int32_t firstPoint;
    int32_t lastPoint;
    float startValue;
    float endValue;
    int32_t track;
    int32_t mode;
    float* savedValues = nullptr; // owned, last - first + 1
    float* drawnValues = nullptr; // owned; a free-hand stroke's, else null

private:
    void Repaint() const;
};

// The envelope state of the one arranger and its overlay texture.
class cArrangerEnvelopes
{
public:
    explicit cArrangerEnvelopes(cTrackArranger* owner);
    ~cArrangerEnvelopes();
    cArrangerEnvelopes(const cArrangerEnvelopes&) = delete;
    cArrangerEnvelopes& operator=(const cArrangerEnvelopes&) = delete;

    // The overlay shows the view from the next frame on; a stroke under way ends first.
    void SetView(int32_t view);
    int32_t GetView() const { return overlayView_; }
    void Invalidate() { overlayDirty_ = 1; }
    bool IsDirty() const { return overlayDirty_ != 0; }

    // Mouse modes 3 to 6, every frame: inside the grid, and for a drawing mode also outside it, so that a
    // release anywhere ends the stroke.
    void UpdateMouse();
    // Before the grid draws: the overlay's key checked and the overlay redrawn when it is dirty.
    void ValidateAndRedraw();
    // The overlay at the grid's scrolled origin, with the preview line of a straight segment.
    void Draw(float originX, float originY);
    // The overlay cells of bars from..to on a track painted again.
    void RepaintBars(int32_t fromBar, int32_t toBar, int32_t track);

    // Drawing state, for the tests that read it.
    bool IsStraight() const { return straightMode_ != 0; }
    float GetLockValue() const { return lockValue_; }
    int32_t GetEnvelopeTrack() const { return envelopeTrack_; }
    IDirect3DTexture9* GetTexture() const { return texture_; }

private:
    class RestoreCallback;

    bool IsVolumeMode() const;
    float ValueFromMouse() const;
    int32_t StepFromMouse() const;
    void StartDraw();
    void DrawFrame();
    void EndDraw();
    void ApplyValue(float value);
    void WriteSegment(int32_t step, float value);
    void CommitStroke();
    bool EnsureTexture();
    void RedrawOverlay();
    // One cell at (x, y) of the texture; the pan view's centre line first.
    void DrawCell(float atX, float atY, const SongCell& cell);
    void ReleaseTexture();

    cTrackArranger* owner_;
    int32_t overlayView_ = ENVELOPE_VIEW_OFF;
    uint8_t overlayDirty_ = 1;
    int32_t keyFirstBar_ = -1;
    int32_t keyFirstTrack_ = -1;
    float keyZoom_ = -1.0f;
    float keyHeight_ = -1.0f;
    IDirect3DTexture9* texture_ = nullptr; // registered with the device resources
    int32_t textureWidth_ = 0;
    int32_t textureHeight_ = 0;
    float pressCellY_ = 0.0f;
    int32_t envelopeTrack_ = 0;
    // None held: a value neither curve can take, since -1 is full left pan.
    static constexpr float kNoLock = -2.0f;
    float lockValue_ = kNoLock;
    int32_t dirtyFrom_ = 0;
    int32_t dirtyTo_ = 0;
    uint8_t straightMode_ = 1;
    float lineEndX_ = 0.0f;
    float lineEndY_ = 0.0f;
    int32_t lastBar_ = -1;
    int32_t lastStep_ = -1;
    float lastValue_ = -1.0f;
    // The envelope track's curve when the free-hand stroke began, and the points it wrote.
    std::vector<float> strokeBefore_;
    int32_t strokeFirst_ = -1;
    int32_t strokeLast_ = -1;
    RestoreCallback* restore_ = nullptr; // owned by the device resources; disarmed when this goes
};
