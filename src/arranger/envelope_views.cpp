// The envelope views: the curve points, their undo record, drawing with the mouse and the overlay texture.
//
// Index:
//   [SECTION] Curve points and their undo
//   [SECTION] Views and drawing with the mouse
//   [SECTION] The overlay texture
#include "arranger/envelope_views.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "arranger/track_arranger.h"
#include "core/device_viewports.h"
#include "core/dx_resource_lists.h"
#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/tfunctor.h"
#include "core/undo_manager.h"
#include "gfx/batch_renderer.h"
#include "gfx/render_texture.h"
#include "platform/log/debug_log.h"
#include "platform/window/virtual_keys.h"
#include "song/song_data.h"

namespace {

// A step is a curve point counted inside its bar. Points are also numbered along the whole track,
// as bar * kStepsPerBar + step, and a division and a remainder lead back to the bar and the step.
constexpr int32_t kStepsPerBar = kCurvePointsPerBar;
constexpr int32_t kLastStep = kStepsPerBar - 1;
// The clip strip of a cell at zoom 1: the curves are drawn and measured over it.
constexpr float kStripHeight = 23.0f;
constexpr uint32_t kVolumeColour = 0xB8FF2000;
constexpr uint32_t kPanRightColour = 0xB80020FF;
constexpr uint32_t kPanLeftColour = 0xB8FF2000;
constexpr uint32_t kPanCentreColour = 0xB84080FF;
constexpr uint32_t kPreviewLineColour = 0xFF808080;
constexpr D3DCOLOR kTransparent = 0x00000000;
// The size field of a segment's record: the saved values and the record around them.
constexpr int32_t kActionBaseSize = 40;

// True for the draw mode only, not for the volume view mode. Whoever asks this must do so while
// the draw mode is still set, or a volume edit is taken for a pan edit.
bool IsVolumeDrawMode(int32_t mode)
{
    return mode == MOUSE_MODE_VOLUME_DRAW;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Curve points and their undo
// ---------------------------------------------------------------------------------------------------------------

float GetCurvePoint(int32_t track, int32_t point, bool volume)
{
    // A track or bar without a cell reads as 0 here and is passed over by SetCurvePoint, so
    // callers may walk a range without checking each bar.
    const SongCell* cell = GetSongData().GetCell(track, point / kStepsPerBar);
    if (!cell)
        return 0.0f;
    return volume ? cell->volumePoints[point % kStepsPerBar] : cell->panPoints[point % kStepsPerBar];
}

void SetCurvePoint(int32_t track, int32_t point, bool volume, float value)
{
    SongCell* cell = GetSongData().GetCell(track, point / kStepsPerBar);
    if (!cell)
        return;
    if (volume)
        cell->SetVolumePoint(point % kStepsPerBar, value);
    else
        cell->SetPanPoint(point % kStepsPerBar, value);
}

// The record of a straight line. It reads the old values from the song itself, so it must be built
// before the line is written. Both ends belong to the range, hence the one extra element: points
// 10 to 14 need five values.
cPerfCurveAction::cPerfCurveAction(int32_t mouseMode, int32_t first, int32_t last, float start, float end,
                                   int32_t curveTrack)
    : firstPoint(first), lastPoint(last), startValue(start), endValue(end), track(curveTrack), mode(mouseMode)
{
    size = (lastPoint - firstPoint) * 4 + kActionBaseSize;
    savedValues = new float[static_cast<size_t>(lastPoint - firstPoint + 1)];
    for (int32_t p = firstPoint; p <= lastPoint; ++p)
        savedValues[p - firstPoint] = GetCurvePoint(track, p, IsVolume());
}

// The record of a freehand stroke, which no pair of end values can describe. Element 0 of both
// arrays belongs to the point "first", and both must hold last - first + 1 values. They are
// copied, so the caller's buffers may go afterwards.
cPerfCurveAction::cPerfCurveAction(int32_t mouseMode, int32_t first, int32_t last, int32_t curveTrack,
                                   const float* before, const float* drawn)
    : firstPoint(first), lastPoint(last), startValue(drawn[0]), endValue(drawn[last - first]), track(curveTrack),
      mode(mouseMode)
{
    const auto count = static_cast<size_t>(lastPoint - firstPoint + 1);
    size = (lastPoint - firstPoint) * 8 + kActionBaseSize;
    savedValues = new float[count];
    drawnValues = new float[count];
    std::memcpy(savedValues, before, count * sizeof(float));
    std::memcpy(drawnValues, drawn, count * sizeof(float));
}

cPerfCurveAction::~cPerfCurveAction()
{
    delete[] savedValues;
    delete[] drawnValues;
}

bool cPerfCurveAction::IsVolume() const
{
    return IsVolumeDrawMode(mode);
}

// Freehand records put back the stored values, straight ones work the line out again with the same
// formula as WriteSegment. From 0.2 at point 10 to 0.6 at point 14, point 12 has t = 0.5 and gets
// 0.4. A record of a single point takes the start value, which avoids a division by zero.
void cPerfCurveAction::Redo()
{
    const int32_t n = lastPoint - firstPoint;
    for (int32_t p = firstPoint; p <= lastPoint; ++p) {
        float value = 0.0f;
        if (drawnValues) {
            value = drawnValues[p - firstPoint];
        } else {
            const float t = n > 0 ? static_cast<float>(p - firstPoint) / static_cast<float>(n) : 0.0f;
            value = (1.0f - t) * startValue + t * endValue;
        }
        SetCurvePoint(track, p, IsVolume(), value);
    }
    Repaint();
}

void cPerfCurveAction::Undo()
{
    for (int32_t p = firstPoint; p <= lastPoint; ++p)
        SetCurvePoint(track, p, IsVolume(), savedValues[p - firstPoint]);
    Repaint();
}

const char* cPerfCurveAction::GetName()
{
    return "cPerfCurveAction";
}

// Undo and redo may run when there is no arranger or it has no envelopes; the song data is changed
// all the same and only the repaint is left out.
void cPerfCurveAction::Repaint() const
{
    if (cTrackArranger* arranger = GetTrackArranger())
        if (cArrangerEnvelopes* envelopes = arranger->GetEnvelopes())
            envelopes->RepaintBars(firstPoint / kStepsPerBar, lastPoint / kStepsPerBar, track);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Views and drawing with the mouse
// ---------------------------------------------------------------------------------------------------------------

// The device resources own their reset callbacks; this one forgets its overlay when the overlay goes.
class cArrangerEnvelopes::RestoreCallback : public TFunctor
{
public:
    explicit RestoreCallback(cArrangerEnvelopes* target) : target_(target) {}
    uint32_t operator()(void* sender, void* data) override { return Call(sender, data); }
    uint32_t Call(void*, void*) override
    {
        if (target_)
            target_->Invalidate();
        return 0;
    }
    // Called when the envelopes let go of their texture: the callback can outlive them in the
    // resource lists, and a later reset must not reach a destroyed object.
    void Disarm() { target_ = nullptr; }

private:
    cArrangerEnvelopes* target_;
};

cArrangerEnvelopes::cArrangerEnvelopes(cTrackArranger* owner) : owner_(owner)
{
    // This may fail while there is no device yet. That does no harm, because RedrawOverlay tries
    // again before it draws.
    EnsureTexture();
}

cArrangerEnvelopes::~cArrangerEnvelopes()
{
    ReleaseTexture();
}

void cArrangerEnvelopes::SetView(int32_t view)
{
    // A drawing in progress is ended before the view changes, so that a freehand stroke still gets
    // its undo record and the focus is released. A straight line that has not been let go is
    // dropped, since it is only written on release.
    if (owner_->mouseMode_ == MOUSE_MODE_VOLUME_DRAW || owner_->mouseMode_ == MOUSE_MODE_PAN_DRAW)
        EndDraw();
    overlayView_ = view == ENVELOPE_VIEW_PAN || view == ENVELOPE_VIEW_VOLUME ? view : ENVELOPE_VIEW_OFF;
    overlayDirty_ = 1;
}

// Holds for viewing and drawing alike, so the value scale is the same before and after a press
// switches the mode.
bool cArrangerEnvelopes::IsVolumeMode() const
{
    return owner_->mouseMode_ == MOUSE_MODE_VOLUME_VIEW || owner_->mouseMode_ == MOUSE_MODE_VOLUME_DRAW;
}

// The top of the strip gives 1 and the bottom 0 for volume; pan stretches the same range to -1..1.
// At zoom 1 the strip is 23 high, so a pointer 5.75 below its top gives r = 0.75, which is a
// volume of 0.75 or a pan of 0.5. Above or below the strip the value stays at its limit.
float cArrangerEnvelopes::ValueFromMouse() const
{
    // Measured against the row of the press, whatever row the pointer is over now.
    const float strip = owner_->Zoom() * kStripHeight;
    const float mouseY = GetGlobalScope().inputState.GetMouse().y;
    const float r = strip > 0.0f ? std::clamp(1.0f - (mouseY - pressCellY_) / strip, 0.0f, 1.0f) : 0.0f;
    return IsVolumeMode() ? r : 2.0f * r - 1.0f;
}

int32_t cArrangerEnvelopes::StepFromMouse() const
{
    // Outside the grid the last cell under the pointer still serves, so the step is held to that cell.
    const float stepWidth = owner_->cellWidth_ / static_cast<float>(kStepsPerBar);
    if (stepWidth <= 0.0f)
        return 0;
    const float mouseX = GetGlobalScope().inputState.GetMouse().x;
    const float step = std::trunc((mouseX - owner_->cellX_) / stepWidth);
    return static_cast<int32_t>(std::clamp(step, 0.0f, static_cast<float>(kLastStep)));
}

void cArrangerEnvelopes::UpdateMouse()
{
    const int32_t mode = owner_->mouseMode_;
    if (mode == MOUSE_MODE_VOLUME_VIEW || mode == MOUSE_MODE_PAN_VIEW) {
        GlobalScope& scope = GetGlobalScope();
        const MouseRecord& mouse = scope.inputState.GetMouse();
        const bool inGrid = mouse.x >= owner_->gridRect_[0] && mouse.x < owner_->gridRect_[0] + owner_->gridRect_[2] &&
                            mouse.y >= owner_->gridRect_[1] && mouse.y < owner_->gridRect_[1] + owner_->gridRect_[3];
        const bool inStrip = mouse.y < owner_->cellY_ + owner_->Zoom() * kStripHeight;
        // The focus is asked for last, so it is taken only by a fresh press inside both the grid
        // and the strip. If something else holds on to it, no drawing starts.
        if (!inGrid || !inStrip || !scope.inputState.GetLeftButton().JustPressed() ||
            !scope.focusManager.TakeFocus(static_cast<uint32_t>(owner_->gridObjectId_)))
            return;
        // StartDraw must run before the mode changes: it recognises a volume curve by the view
        // mode when it saves the curve.
        StartDraw();
        owner_->SetMouseMode(mode == MOUSE_MODE_VOLUME_VIEW ? MOUSE_MODE_VOLUME_DRAW : MOUSE_MODE_PAN_DRAW);
    }
    // The mode is read again rather than taken from the local copy, so the frame of the press
    // already draws its first point.
    if (owner_->mouseMode_ == MOUSE_MODE_VOLUME_DRAW || owner_->mouseMode_ == MOUSE_MODE_PAN_DRAW)
        DrawFrame();
}

// Ctrl or Shift held at the press chooses a freehand stroke, otherwise the drag makes one straight
// line. The choice is kept in straightMode_ until the button is released, and so are the track and
// the row's top edge, so a pointer that strays into another row still edits the first one.
void cArrangerEnvelopes::StartDraw()
{
    const MouseRecord& mouse = GetGlobalScope().inputState.GetMouse();
    pressCellY_ = owner_->cellY_;
    envelopeTrack_ = owner_->mouseTrack_;
    lockValue_ = kNoLock;
    lastBar_ = -1;
    lastStep_ = -1;
    lastValue_ = -1.0f;
    lineEndX_ = mouse.x;
    lineEndY_ = mouse.y;
    strokeFirst_ = strokeLast_ = -1;
    if (IsVirtualKeyDown(VK_CONTROL) || IsVirtualKeyDown(VK_SHIFT)) {
        straightMode_ = 0;
        // The stroke becomes one record when it ends; the curve before it is what its undo brings back.
        const bool volume = owner_->mouseMode_ == MOUSE_MODE_VOLUME_VIEW;
        // The whole track's curve is saved because the stroke may wander to any bar, and it is
        // overwritten as it is drawn. CommitStroke later cuts out the part that was touched.
        strokeBefore_.resize(kCurvePoints);
        for (int32_t p = 0; p < kCurvePoints; ++p)
            strokeBefore_[static_cast<size_t>(p)] = GetCurvePoint(envelopeTrack_, p, volume);
    } else {
        straightMode_ = 1;
        // The line is anchored where the button went down. A freehand stroke leaves lastBar_ at -1
        // instead, and its first point only becomes the start of the next segment.
        lastBar_ = owner_->mouseBar_;
        lastStep_ = StepFromMouse();
    }
}

// A straight line only moves its preview while the button is held and is written once, on release.
// A freehand stroke writes a segment each frame while held, and its release writes nothing more.
void cArrangerEnvelopes::DrawFrame()
{
    const float value = ValueFromMouse();
    const bool held = GetGlobalScope().inputState.GetLeftButton().down != 0;
    if (straightMode_) {
        const float r = IsVolumeMode() ? value : (value + 1.0f) * 0.5f;
        lineEndX_ = GetGlobalScope().inputState.GetMouse().x;
        // The end of the preview is worked back from the clamped value, so the line stays within
        // the strip even when the pointer leaves it.
        lineEndY_ = pressCellY_ + (1.0f - r) * owner_->Zoom() * kStripHeight;
        if (lastValue_ == -1.0f)
            lastValue_ = value;
        if (held) {
            owner_->EdgeScroll(false);
            return;
        }
        ApplyValue(value);
    } else if (held) {
        ApplyValue(value);
        return;
    }
    EndDraw();
}

void cArrangerEnvelopes::EndDraw()
{
    // The stroke is committed while the draw mode is still set, because both CommitStroke and the
    // record tell volume from pan by it.
    if (!straightMode_)
        CommitStroke();
    const int32_t mode = owner_->mouseMode_;
    owner_->SetMouseMode(mode == MOUSE_MODE_VOLUME_DRAW ? MOUSE_MODE_VOLUME_VIEW : MOUSE_MODE_PAN_VIEW);
    GetGlobalScope().focusManager.ReleaseFocus(static_cast<uint32_t>(owner_->gridObjectId_));
}

// Shift holds a freehand stroke at the value it had when the key was first seen, which gives a
// level run; letting go of the key frees the value, and the next press of it locks a new one.
void cArrangerEnvelopes::ApplyValue(float value)
{
    const int32_t step = StepFromMouse();
    if (!straightMode_ && IsVirtualKeyDown(VK_SHIFT)) {
        if (lockValue_ == kNoLock)
            lockValue_ = value;
        value = lockValue_;
    } else {
        lockValue_ = kNoLock;
    }
    // Both ends start at the bar under the mouse, and WriteSegment moves dirtyFrom_ to the bar
    // where the segment began. A drag to the left leaves them in falling order, so they are sorted
    // for the repaint.
    dirtyFrom_ = dirtyTo_ = owner_->mouseBar_;
    WriteSegment(step, value);
    RepaintBars(std::min(dirtyFrom_, dirtyTo_), std::max(dirtyFrom_, dirtyTo_), envelopeTrack_);
    GetSongData().SetModified(true);
    owner_->EdgeScroll(false);
}

// Joins the last remembered point to the current one, so a fast mouse leaves no gaps between
// frames. With 0 at point 10 and 1 at point 14, n is 4 and the points in between get 0.25, 0.5 and
// 0.75.
void cArrangerEnvelopes::WriteSegment(int32_t step, float value)
{
    const int32_t mouseBar = owner_->mouseBar_;
    if (lastBar_ != -1) {
        int32_t a = lastBar_ * kStepsPerBar + lastStep_;
        int32_t b = mouseBar * kStepsPerBar + step;
        dirtyFrom_ = a / kStepsPerBar;
        float start = lastValue_;
        float end = value;
        // Either direction gives the same segment: each end keeps its own value.
        if (b < a) {
            std::swap(a, b);
            std::swap(start, end);
        }
        const int32_t n = b - a;
        // When both ends fall on the same point nothing is written and no record is made, so a
        // click without movement changes no curve.
        if (n >= 1) {
            const bool volume = IsVolumeDrawMode(owner_->mouseMode_);
            if (straightMode_) {
                // The record goes in before the loop below, because its constructor reads the old
                // values from the curve that the loop overwrites.
                if (UndoManager* undo = GetGlobalScope().undoManager)
                    undo->AddAction(new cPerfCurveAction(owner_->mouseMode_, a, b, start, end, envelopeTrack_), false);
            } else {
                // Freehand segments only widen the touched range here; each starts where the one
                // before ended, so the range has no holes. The record follows in CommitStroke,
                // which makes the whole stroke a single undo step.
                strokeFirst_ = strokeFirst_ == -1 ? a : std::min(strokeFirst_, a);
                strokeLast_ = std::max(strokeLast_, b);
            }
            for (int32_t p = a; p <= b; ++p) {
                const float t = static_cast<float>(p - a) / static_cast<float>(n);
                SetCurvePoint(envelopeTrack_, p, volume, (1.0f - t) * start + t * end);
            }
        }
    }
    if (!straightMode_) {
        // A freehand stroke goes on from here in the next frame. A straight line keeps its anchor.
        lastBar_ = mouseBar;
        lastStep_ = step;
        lastValue_ = value;
    }
}

void cArrangerEnvelopes::CommitStroke()
{
    // A stroke that never got past its first point has no range and leaves nothing in the history.
    if (strokeFirst_ < 0 || strokeLast_ < strokeFirst_ || strokeBefore_.size() != static_cast<size_t>(kCurvePoints)) {
        strokeFirst_ = strokeLast_ = -1;
        return;
    }
    const bool volume = IsVolumeDrawMode(owner_->mouseMode_);
    std::vector<float> drawn;
    // The values are read back from the finished curve, so where the stroke crossed itself the
    // record holds what was written last.
    for (int32_t p = strokeFirst_; p <= strokeLast_; ++p)
        drawn.push_back(GetCurvePoint(envelopeTrack_, p, volume));
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->AddAction(new cPerfCurveAction(owner_->mouseMode_, strokeFirst_, strokeLast_, envelopeTrack_,
                                             strokeBefore_.data() + strokeFirst_, drawn.data()),
                        false);
    // An emptied range keeps a second call from recording the same stroke again.
    strokeFirst_ = strokeLast_ = -1;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The overlay texture
// ---------------------------------------------------------------------------------------------------------------

bool cArrangerEnvelopes::EnsureTexture()
{
    if (texture_)
        return true;
    GlobalScope& scope = GetGlobalScope();
    if (!scope.device)
        return false;
    const int w = static_cast<int>(scope.screenWidth);
    const int h = static_cast<int>(scope.screenHeight);
    if (!CreateRenderTexture(&texture_, nullptr, w, h)) {
        WriteDebugLog("Couldn't make the envelope overlay of %d x %d\n", w, h);
        return false;
    }
    D3DSURFACE_DESC desc{};
    // The size is asked of the texture itself, since it may differ from the one requested; Draw
    // and RepaintBars rely on the real one.
    texture_->GetLevelDesc(0, &desc);
    textureWidth_ = static_cast<int32_t>(desc.Width);
    textureHeight_ = static_cast<int32_t>(desc.Height);
    // After a device reset the texture is made again, empty.
    restore_ = new RestoreCallback(this);
    scope.dxResourceLists.AddResetCallback(restore_);
    overlayDirty_ = 1;
    return true;
}

// The scope may already be gone when this runs, so it is fetched in the form that can be null. The
// callback is only disarmed and not deleted, as it belongs to the resource lists.
void cArrangerEnvelopes::ReleaseTexture()
{
    if (restore_)
        restore_->Disarm();
    restore_ = nullptr;
    if (texture_)
        if (GlobalScope* scope = GlobalScopeOrNull())
            scope->dxResourceLists.RemoveTexture(&texture_);
    texture_ = nullptr;
}

void cArrangerEnvelopes::ValidateAndRedraw()
{
    const float zoom = owner_->Zoom();
    // The overlay holds the cells from the first visible bar and track on, at one zoom, so a
    // scroll or a new size makes all of it stale. When a redraw fails the dirty flag stays set,
    // and the next call tries again.
    if (owner_->firstBar_ != keyFirstBar_ || owner_->firstTrack_ != keyFirstTrack_ || zoom != keyZoom_ ||
        owner_->height != keyHeight_)
        overlayDirty_ = 1;
    keyFirstBar_ = owner_->firstBar_;
    keyFirstTrack_ = owner_->firstTrack_;
    keyZoom_ = zoom;
    keyHeight_ = owner_->height;
    if (overlayDirty_)
        RedrawOverlay();
}

namespace {

// Draws into the overlay between Begin and the destructor; the back buffer is the target again afterwards.
class OverlayTarget
{
public:
    explicit OverlayTarget(IDirect3DTexture9* texture)
    {
        IDirect3DDevice9* device = GetGlobalScope().device;
        if (!device || !texture || FAILED(texture->GetSurfaceLevel(0, &surface_)))
            return;
        // What is collected belongs to the back buffer.
        FlushCollected();
        // On failure the surface is given back and Surface() returns null; callers must test it,
        // or they would draw on the back buffer.
        if (FAILED(device->SetRenderTarget(0, surface_))) {
            surface_->Release();
            surface_ = nullptr;
        }
    }
    ~OverlayTarget()
    {
        if (!surface_)
            return;
        // The back buffer becomes the target again before the reference taken by GetSurfaceLevel
        // is released.
        RestoreBackBuffer();
        surface_->Release();
    }
    OverlayTarget(const OverlayTarget&) = delete;
    OverlayTarget& operator=(const OverlayTarget&) = delete;

    IDirect3DSurface9* Surface() const { return surface_; }

private:
    IDirect3DSurface9* surface_ = nullptr;
};

} // namespace

void cArrangerEnvelopes::RedrawOverlay()
{
    BatchRenderer* renderer = GetGlobalScope().batchRenderer;
    if (!EnsureTexture() || !renderer)
        return;
    {
        // The inner block ends the target's life before the dirty flag is cleared. The batch is
        // ended inside it, while the overlay is still the target.
        OverlayTarget target(texture_);
        if (!target.Surface())
            return;
        GetGlobalScope().device->ColorFill(target.Surface(), nullptr, kTransparent);
        // A whole pixel width keeps neighbouring cells from overlapping or leaving a seam.
        // RepaintBars rounds the same way, so its cells land exactly on those drawn here.
        const float cellWidth = std::floor(owner_->cellWidth_);
        const float cellHeight = owner_->cellHeight_;
        const float gridWidth = owner_->gridRect_[2];
        const float gridHeight = owner_->gridRect_[3];
        const SongData& song = GetSongData();
        renderer->BeginBatch(nullptr);
        if (cellWidth > 0.0f && cellHeight > 0.0f) {
            int32_t track = owner_->firstTrack_;
            // The overlay's corner is the corner of the first visible cell. The loop runs past the
            // grid to cover cells that are cut off at its edge: a height of 100 with rows of 30
            // draws rows at 0 to 150, unless the tracks end first.
            for (float cy = 0.0f; cy < gridHeight + 2.0f * cellHeight && track < kSongTracks; cy += cellHeight, ++track) {
                int32_t bar = owner_->firstBar_;
                for (float cx = 0.0f; cx <= gridWidth + 2.0f * cellWidth && bar < kSongBars; cx += cellWidth, ++bar)
                    if (const SongCell* cell = song.GetCell(track, bar))
                        DrawCell(cx, cy, *cell);
            }
        }
        renderer->EndBatch();
    }
    overlayDirty_ = 0;
}

// A flat curve is drawn as one rectangle across the cell, any other as one per step. Heights are
// rounded down, so at zoom 1 a volume of 0.5 gives 11 of 23 pixels, standing on the strip's lower
// edge, and a value worth less than one pixel draws nothing.
void cArrangerEnvelopes::DrawCell(float atX, float atY, const SongCell& cell)
{
    BatchRenderer* renderer = GetGlobalScope().batchRenderer;
    const float zoom = owner_->Zoom();
    const float cellWidth = std::floor(owner_->cellWidth_);
    const float stepWidth = cellWidth / static_cast<float>(kStepsPerBar);
    if (overlayView_ == ENVELOPE_VIEW_VOLUME) {
        const float strip = zoom * kStripHeight;
        auto bar = [&](float left, float w, float value) {
            const float h = std::floor(strip * value);
            if (h > 0.0f) {
                const float rect[4] = {left, atY + strip - h, w, h};
                renderer->AddRect(rect, kVolumeColour);
            }
        };
        if (cell.flatVolume != kCurveNotFlat)
            bar(atX, cellWidth, cell.flatVolume);
        else
            for (int i = 0; i < kStepsPerBar; ++i)
                bar(atX + static_cast<float>(i) * stepWidth, stepWidth, cell.volumePoints[i]);
        return;
    }
    const float half = zoom * kStripHeight / 2.0f;
    const float centre = atY + half;
    const float line[4] = {atX, std::floor(centre), cellWidth, 1.0f};
    renderer->AddRect(line, kPanCentreColour);
    auto bar = [&](float left, float w, float pan) {
        const float h = std::floor(std::fabs(pan) * half);
        if (h <= 0.0f)
            return;
        // Positive pan rises from the centre line and negative pan hangs below it. At zoom 1 half
        // the strip is 11.5, so a pan of -0.5 reaches 5 pixels down.
        const float rect[4] = {left, pan >= 0.0f ? centre - h : centre, w, h};
        renderer->AddRect(rect, pan >= 0.0f ? kPanRightColour : kPanLeftColour);
    };
    if (cell.flatPan != kCurveNotFlat)
        bar(atX, cellWidth, cell.flatPan);
    else
        for (int i = 0; i < kStepsPerBar; ++i)
            bar(atX + static_cast<float>(i) * stepWidth, stepWidth, cell.panPoints[i]);
}

// Redraws only the bars an edit touched, both ends included. When the overlay is already marked
// dirty nothing is done, because the coming full redraw covers these bars too.
void cArrangerEnvelopes::RepaintBars(int32_t fromBar, int32_t toBar, int32_t track)
{
    BatchRenderer* renderer = GetGlobalScope().batchRenderer;
    if (overlayView_ == ENVELOPE_VIEW_OFF || overlayDirty_ || !texture_ || !renderer)
        return;
    const float cellWidth = std::floor(owner_->cellWidth_);
    const float cellHeight = owner_->cellHeight_;
    const float cy = static_cast<float>(track - owner_->firstTrack_) * cellHeight;
    if (cellWidth <= 0.0f || cy + cellHeight <= 0.0f || cy >= static_cast<float>(textureHeight_))
        return;
    OverlayTarget target(texture_);
    if (!target.Surface())
        return;
    renderer->BeginBatch(nullptr);
    for (int32_t bar = std::max(fromBar, owner_->firstBar_); bar <= toBar && bar < kSongBars; ++bar) {
        const float cx = static_cast<float>(bar - owner_->firstBar_) * cellWidth;
        if (cx >= static_cast<float>(textureWidth_))
            break;
        const SongCell* cell = GetSongData().GetCell(track, bar);
        if (!cell)
            continue;
        // The area is held to the texture, as a fill must not reach outside its surface. The old
        // picture has to be cleared first: the curve colours are translucent and would otherwise
        // add up, and a lowered bar would leave its top behind.
        RECT area{static_cast<LONG>(cx), static_cast<LONG>(std::max(0.0f, cy)),
                  static_cast<LONG>(std::min(cx + cellWidth, static_cast<float>(textureWidth_))),
                  static_cast<LONG>(std::min(cy + cellHeight, static_cast<float>(textureHeight_)))};
        if (area.right > area.left && area.bottom > area.top)
            GetGlobalScope().device->ColorFill(target.Surface(), &area, kTransparent);
        DrawCell(cx, cy, *cell);
    }
    renderer->EndBatch();
}

void cArrangerEnvelopes::Draw(float originX, float originY)
{
    BatchRenderer* renderer = GetGlobalScope().batchRenderer;
    if (overlayView_ == ENVELOPE_VIEW_OFF || !texture_ || !renderer)
        return;
    // This box holds left, top, right and bottom, unlike the rectangles for AddRect, which hold a
    // position and a size.
    const float box[4] = {originX, originY, originX + static_cast<float>(textureWidth_),
                          originY + static_cast<float>(textureHeight_)};
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    renderer->DrawTexturedQuad(texture_, box, whole, kWhiteColour);
    const int32_t mode = owner_->mouseMode_;
    if ((mode != MOUSE_MODE_VOLUME_DRAW && mode != MOUSE_MODE_PAN_DRAW) || !straightMode_ || lastBar_ < 0)
        return;
    const float cellWidth = owner_->cellWidth_;
    const float r = IsVolumeMode() ? lastValue_ : (lastValue_ + 1.0f) * 0.5f;
    // The start is worked out from the anchor's bar and step against the first visible bar, so it
    // stays on its point when the grid scrolls during the drag, while the other end follows the
    // mouse.
    const float startX = originX + static_cast<float>(lastBar_ - owner_->firstBar_) * cellWidth +
                         static_cast<float>(lastStep_) * cellWidth / static_cast<float>(kStepsPerBar);
    const float startY = originY + static_cast<float>(envelopeTrack_ - owner_->firstTrack_) * owner_->cellHeight_ +
                         (1.0f - r) * owner_->Zoom() * kStripHeight;
    const float line[4] = {startX, startY, lineEndX_, lineEndY_};
    renderer->DrawLine(line, kPreviewLineColour);
}
