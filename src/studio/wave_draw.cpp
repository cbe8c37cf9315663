// The wave panel: its two samples, the mouse, the handles, zoom and scroll, and the edit commands.
//
// Index: [Handles] [Panel and slots] [Operations] [Commands] [Zoom and scroll] [Frame]
#include "studio/wave_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/screen_scale.h"
#include "core/sound_fx_manager.h"
#include "core/tfunctor.h"
#include "core/undo_manager.h"
#include "gfx/render_texture.h"
#include "gfx/sprite.h"
#include "platform/log/debug_log.h"
#include "ui/interface_sprite.h"

namespace {

constexpr float kHandleRise = 12.0f;
constexpr float kLeftHandleOverlap = 2.0f;
constexpr float kZoomThird = 0.33333334f;
constexpr uint32_t kPcmFrameBytes = 4; // 16-bit stereo

} // namespace

// [SECTION] Handles

cSampleSelectSlider::cSampleSelectSlider(cInterfaceObject* parentObject, float panelWidth, const char* spriteName,
                                         bool leftSide)
    : cInterfaceSliderHorizontal(parentObject, 0.0f, panelWidth, 0.0f, panelWidth, nullptr, CONTROL_UNDOABLE_VALUE,
                                 spriteName),
      left_(leftSide)
{
    // A pixel of drag is a pixel of value.
    cInterfaceSlider::SetPixelLength(panelWidth);
}

void cSampleSelectSlider::SetPixelLength(float pixels)
{
    cInterfaceSlider::SetPixelLength(pixels);
}

void cSampleSelectSlider::Render(float atX, float atY)
{
    // A handle without a sprite counts as 0 by 0 pixels, so the position and size below are still
    // set before HandleSteps runs.
    const float w = thumbSprite ? static_cast<float>(thumbSprite->GetWidth()) : 0.0f;
    const float h = thumbSprite ? static_cast<float>(thumbSprite->GetHeight()) : 0.0f;
    // The left face ends 2 pixels past the selection point and the right face begins exactly on
    // it. With value 100 and a face 16 pixels wide, the left handle is drawn from atX + 86 to atX
    // + 102, the right one from atX + 100.
    x = left_ ? atX + value - w + kLeftHandleOverlap : atX + value;
    y = atY - ScaledY(kHandleRise);
    if (thumbSprite)
        thumbSprite->Draw(x, y, kHandleTint);
    width = w;
    height = h;
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    HandleSteps(none, none, none);
}

cSampleSelectSliderLeft::cSampleSelectSliderLeft(cInterfaceObject* parentObject, float panelWidth)
    : cSampleSelectSlider(parentObject, panelWidth, kSampleHandleSpriteNames[0], true)
{
}

cSampleSelectSliderRight::cSampleSelectSliderRight(cInterfaceObject* parentObject, float panelWidth)
    : cSampleSelectSlider(parentObject, panelWidth, kSampleHandleSpriteNames[1], false)
{
}

// [SECTION] Panel and slots

cWaveDraw::cWaveDraw(cInterfaceObject* parentObject, float panelWidth, float panelHeight)
    : cInterfaceObject(parentObject)
{
    // Whole pixels, because the render texture takes integer sizes; the handles and the slots then
    // get the same rounded width, so one pixel means the same to all of them.
    width = std::floor(panelWidth);
    height = std::floor(panelHeight);
    if (!CreateRenderTexture(&texture_, &sprite_, static_cast<int>(width), static_cast<int>(height)))
        WriteDebugLog("The wave panel has no render texture\n");
    leftHandle = new cSampleSelectSliderLeft(this, width);
    rightHandle = new cSampleSelectSliderRight(this, width);
    // Put into the slot directly rather than through CommitToSlot, so that opening the panel
    // leaves no undo step and changed stays 0.
    slotA = cWaveRenderMgr::MakeEmpty(width, height);
    ZoomResetHorizontal();
    ZoomResetVertical();
}

cWaveDraw::~cWaveDraw()
{
    delete slotA;
    delete slotB;
    delete waveListener_;
    delete leftHandle;
    delete rightHandle;
    // The texture and sprite are released through the global scope's resource lists, so without a
    // scope this part is passed over.
    if (GlobalScope* scope = GlobalScopeOrNull()) {
        if (texture_)
            scope->dxResourceLists.RemoveTexture(&texture_);
        if (sprite_)
            scope->dxResourceLists.RemoveSprite(&sprite_);
    }
}

// Takes ownership of functor and deletes the one held before. Passing the functor already held
// keeps it alive, and null just removes the listener.
void cWaveDraw::SetListener(TFunctor* functor)
{
    if (functor != waveListener_)
        delete waveListener_;
    waveListener_ = functor;
}

void cWaveDraw::Reset()
{
    std::unique_ptr<cWaveRenderMgr> empty(cWaveRenderMgr::MakeEmpty(width, height));
    CommitToSlot(empty.get(), &slotA);
    delete slotB;
    slotB = nullptr;
    // Must come after CommitToSlot, which sets changed to 1; an emptied panel counts as unchanged.
    changed = 0;
    // The parent hears of the switch only if B was showing; with A current already there is
    // nothing to tell.
    if (!aIsCurrent) {
        aIsCurrent = 1;
        SendMessage(this, parent, MSG_WAVE_SWITCHED, 0);
    }
}

// A null wave, one without samples or channels, or one that yields no frames returns false before
// the slot is touched, and without the refusal sound. Otherwise the wave replaces the current slot
// as one undo step and is shown in full.
bool cWaveDraw::SetWave(const cWaveObj* wave)
{
    if (!wave || !wave->GetSamples() || wave->GetChannels() == 0)
        return false;
    std::unique_ptr<cWaveRenderMgr> state(cWaveRenderMgr::Make(width, height, *wave));
    if (!state || state->GetFrames() == 0)
        return false;
    CommitToSlot(state.get(), CurrentSlot());
    ZoomResetHorizontal();
    ZoomResetVertical();
    return true;
}

bool cWaveDraw::LoadPcm(uint32_t bytes, const void* data)
{
    cWaveObj wave;
    wave.SetFromPCM16(bytes, data, false);
    // The markers are laid out for the frame count, which is known only once SetFromPCM16 has
    // filled the wave.
    wave.markers.Reset(wave.GetFrames());
    return SetWave(&wave);
}

void cWaveDraw::SetPendingPcm(uint32_t bytes, const void* data)
{
    // A recording that ends inside a frame loses that part frame rather than reading past its end.
    const uint32_t whole = data ? bytes - bytes % kPcmFrameBytes : 0;
    // The copy is made before the lock is taken, so Render waits for no more than a swap. With
    // 4103 bytes, 4100 are copied; null data gives an empty buffer.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + whole);
    std::lock_guard<std::mutex> hold(pendingLock_);
    // A buffer that Render has not taken yet is replaced, so the latest recording wins. The old
    // bytes end up in copy, which is destroyed after the lock has been released.
    pending_.swap(copy);
    hasPending_ = true;
}

void cWaveDraw::CommitToSlot(const cWaveRenderMgr* state, cWaveRenderMgr** slot, const SampleEditSpan* span)
{
    if (!state) {
        PlayInterfaceSound(SFX_NO);
        return;
    }
    auto* action = new cSampleStudioAction(this, state, slot, span);
    // The action itself writes the slot, so the first run of an edit and a later redo take the
    // same path.
    action->Redo();
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->AddAction(action, false);
    else
        delete action;
    changed = 1;
}

void cWaveDraw::CommitCurrent(const cWaveRenderMgr* state, const SampleEditSpan* span)
{
    // The commit comes first because SendChannels reads the channel count from the slot it has
    // just filled. A null state gets the refusal sound inside CommitToSlot and sends no message.
    CommitToSlot(state, CurrentSlot(), span);
    if (state)
        SendChannels();
}

void cWaveDraw::SendChannels()
{
    const cWaveRenderMgr* current = GetCurrent();
    uint32_t stereo = current && !current->IsMono() ? 1u : 0u;
    // The message carries the address of a local variable, so a receiver has to read the value
    // during the call and must not keep the pointer.
    SendMessage(this, parent, MSG_WAVE_CHANNELS, reinterpret_cast<uintptr_t>(&stereo));
}

void cWaveDraw::MarkDirty(uint8_t value)
{
    // A current slot that holds nothing makes the panel fall over to the other slot and tell the
    // parent. The flag then goes to the sample that is current after the switch, if there is one.
    if (!GetCurrent()) {
        aIsCurrent = aIsCurrent ? 0 : 1;
        SendMessage(this, parent, MSG_WAVE_SWITCHED, 0);
    }
    if (cWaveRenderMgr* current = GetCurrent())
        current->SetFlag(value);
}

void cWaveDraw::ToggleAB()
{
    if (!slotA || !slotB) {
        PlayInterfaceSound(SFX_NO);
        return;
    }
    // The switch comes before MarkDirty and the zoom resets, since all three act on the current
    // sample and are meant for the one now coming into view.
    aIsCurrent = aIsCurrent ? 0 : 1;
    MarkDirty(1);
    ZoomResetHorizontal();
    ZoomResetVertical();
}

// [SECTION] Operations

cWaveRenderMgr* cWaveDraw::Apply(const cWaveRenderMgr* state, SampleOperation operation, int32_t parameter,
                                 const cWaveRenderMgr* other, SampleEditSpan* span) const
{
    if (!state || !operation)
        return nullptr;
    const bool mono = state->IsMono();
    std::unique_ptr<cWaveRenderMgr> converted;
    // The operation needs both samples in the same channel layout. The converted copy belongs to
    // this function and lives until it returns, so other stays valid throughout the operation.
    if (other && other->IsMono() != mono) {
        converted.reset(other->ConvertChannels());
        other = converted.get();
        if (!other)
            return nullptr;
    }
    const int32_t frames = static_cast<int32_t>(state->GetFrames());
    int32_t first = 0;
    int32_t last = 0;
    state->GetRange(first, last);
    // GetRange already turns an empty selection into the whole wave, so equal ends here mean there
    // are no frames to work on.
    if (first == last)
        return nullptr;
    // The anchor is the raw selection start, not the lower end of the range: with nothing selected
    // the range is the whole wave, and only the anchor still tells where the user clicked.
    const int32_t anchor = std::clamp(state->GetView().selectionStart, 0, frames);
    float* out = nullptr;
    uint32_t outFrames = 0;
    operation(out, outFrames, mono ? 1 : 0, anchor, first, last, parameter, state->GetSamples(), state->GetFrames(),
              other ? other->GetSamples() : nullptr, other ? other->GetFrames() : 0);
    // The operation reports failure by leaving out null; the slot is not involved yet, so null is
    // all the caller has to handle.
    if (!out)
        return nullptr;
    SoundMarker markers;
    markers.CopyResized(state->GetMarkers(), static_cast<int32_t>(outFrames), frames, first, last);
    // Insert with nothing selected puts the other sample in at the anchor; every other operation keeps the frames
    // outside its range.
    const bool atAnchor = operation == &SampleOpInsert && last - first >= frames;
    // Inserting 200 frames at anchor 300 of 1000 with nothing selected keeps 300 in front and 700
    // behind, in a result of 1200. Fading frames 200 to 500 of 1000 keeps 200 in front and 500
    // behind.
    SampleEditSpan kept{static_cast<uint32_t>(atAnchor ? anchor : first),
                        static_cast<uint32_t>(atAnchor ? frames - anchor : frames - last)};
    // If the kept parts do not fit into the result, nothing is claimed as kept. The sum is taken
    // in 64 bits so that it cannot wrap, and the check also keeps the subtraction below from going
    // under zero.
    if (uint64_t{kept.prefix} + kept.suffix > outFrames)
        kept = {};
    // The tail counts as unmoved only when the length is unchanged: the fade of 200 to 500 in 1000
    // frames gives 500. When the length differs the tail sits at other frame numbers, so the value
    // is outFrames and no tail is claimed.
    const uint32_t keepFrom = outFrames == state->GetFrames() ? outFrames - kept.suffix : outFrames;
    cWaveRenderMgr* result = state->CreateForAdopted(out, outFrames, mono, markers, kept.prefix, keepFrom);
    if (!result)
        return nullptr;
    result->TakeOverView(*state);
    // Written only on success, so after a null result the caller's span still has its own initial
    // value.
    if (span)
        *span = kept;
    return result;
}

cWaveRenderMgr* cWaveDraw::CopySelection(const cWaveRenderMgr* state) const
{
    if (!state)
        return nullptr;
    int32_t first = 0;
    int32_t last = 0;
    // With nothing selected this gives the whole wave, so the copy is then of the entire sample.
    state->GetRange(first, last);
    if (first == last)
        return nullptr;
    const uint32_t channels = state->GetChannels();
    const uint32_t frames = static_cast<uint32_t>(last - first);
    float* samples = new (std::nothrow) float[size_t{frames} * channels];
    if (!samples)
        return nullptr;
    std::copy_n(state->GetFramePointer(first), size_t{frames} * channels, samples);
    SoundMarker markers;
    markers.CopyCropped(state->GetMarkers(), static_cast<int32_t>(frames), first, last);
    // A prefix of 0 and a start of frames for the kept tail claim nothing as unmoved, as the
    // copied frames begin at a new position.
    return state->CreateForAdopted(samples, frames, state->IsMono(), markers, 0, frames);
}

cWaveRenderMgr* cWaveDraw::CutSelection(const cWaveRenderMgr* state, SampleEditSpan* span) const
{
    if (!state)
        return nullptr;
    const WaveView& view = state->GetView();
    const int32_t frames = static_cast<int32_t>(state->GetFrames());
    // The selection is read directly and not through GetRange, which would turn an empty selection
    // into the whole wave and delete everything. The ends are sorted, as the selection can run
    // backwards during a drag, and clamped to the sample.
    const int32_t start = std::clamp(std::min(view.selectionStart, view.selectionEnd), 0, frames);
    const int32_t end = std::clamp(std::max(view.selectionStart, view.selectionEnd), 0, frames);
    if (start == end)
        return nullptr;
    const uint32_t channels = state->GetChannels();
    // The whole sample cut leaves one silent frame, so that the panel still holds a sample.
    const bool whole = start == 0 && end == frames;
    // Cutting 200 to 500 out of 1000 frames leaves 700: frames 0 to 200 stay in place and frames
    // 500 to 1000 move down to 200. The span then reads 200 in front and 500 behind.
    const uint32_t left = whole ? 1u : static_cast<uint32_t>(frames - (end - start));
    float* samples = new (std::nothrow) float[size_t{left} * channels];
    if (!samples)
        return nullptr;
    if (whole) {
        std::fill_n(samples, channels, 0.0f);
    } else {
        std::copy_n(state->GetSamples(), size_t(start) * channels, samples);
        std::copy_n(state->GetFramePointer(end), size_t(frames - end) * channels, samples + size_t(start) * channels);
    }
    SoundMarker markers;
    markers.CopyResized(state->GetMarkers(), static_cast<int32_t>(left), frames, start, end);
    cWaveRenderMgr* result = state->CreateForAdopted(samples, left, state->IsMono(), markers,
                                                     whole ? 0u : static_cast<uint32_t>(start), left);
    // After a whole cut the single frame is new silence, so the span says nothing was kept.
    if (result && span)
        *span = whole ? SampleEditSpan{} : SampleEditSpan{static_cast<uint32_t>(start), static_cast<uint32_t>(frames - end)};
    return result;
}

// [SECTION] Commands

bool cWaveDraw::EditInPlace(SampleOperation operation)
{
    cWaveRenderMgr* current = GetCurrent();
    // Samples that something else also holds must not be written to, or the edit would show up
    // there too. In that case Apply builds a separate result instead.
    if (!current || !current->HoldsSamplesAlone())
        return false;
    int32_t first = 0;
    int32_t last = 0;
    current->GetRange(first, last);
    if (first >= last)
        return false;
    // The operation sees only the range, as the frames outside it stay as they are.
    const uint32_t frames = static_cast<uint32_t>(last - first);
    const uint32_t channels = current->GetChannels();
    float* out = nullptr;
    uint32_t outFrames = 0;
    // Positions are relative to the range: for a selection of 200 to 500 the operation gets the
    // pointer to frame 200, first 0 and last 300.
    operation(out, outFrames, current->IsMono() ? 1 : 0, 0, 0, static_cast<int32_t>(frames), 0,
              current->GetFramePointer(first), frames, nullptr, 0);
    // Owned from here on, so each early return frees the buffer. A result of another length is
    // turned down before any sample has changed, which lets CommitOperation start over through
    // Apply.
    std::unique_ptr<float[]> edited(out);
    if (!edited || outFrames != frames)
        return false;
    std::vector<WaveView> views;
    current->CopyViewTo(views);
    // The edited frames go in and the old ones come out into what the undo step keeps.
    std::swap_ranges(edited.get(), edited.get() + size_t{frames} * channels, current->GetWritableFramePointer(first));
    // The peaks are refreshed after the swap, as they have to come from the new frames, and for
    // the edited range alone.
    current->RefreshPeaks(static_cast<uint32_t>(first), static_cast<uint32_t>(last));
    current->SetFlag(1);
    const SampleEditSpan span{static_cast<uint32_t>(first), current->GetFrames() - static_cast<uint32_t>(last)};
    // The slot already holds the edited frames, so Redo is not called here, unlike in
    // CommitToSlot. The action takes over the old frames along with the markers and the views
    // copied before the swap.
    auto* action = new cSampleStudioAction(this, CurrentSlot(), span, std::move(edited), current->GetMarkers(), views);
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->AddAction(action, false);
    else
        delete action;
    changed = 1;
    SendChannels();
    return true;
}

void cWaveDraw::CommitOperation(SampleOperation operation)
{
    // False means the sample is untouched, so Apply works from the same frames. If that yields
    // nothing either, CommitCurrent gets null and plays the refusal sound.
    if (EditInPlace(operation))
        return;
    SampleEditSpan span;
    std::unique_ptr<cWaveRenderMgr> result(Apply(GetCurrent(), operation, 0, nullptr, &span));
    CommitCurrent(result.get(), &span);
}

void cWaveDraw::FadeIn() { CommitOperation(&SampleOpFadeIn); }
void cWaveDraw::FadeOut() { CommitOperation(&SampleOpFadeOut); }
void cWaveDraw::Normalise() { CommitOperation(&SampleOpNormalise); }
void cWaveDraw::Invert() { CommitOperation(&SampleOpInvert); }
void cWaveDraw::RemoveDcOffset() { CommitOperation(&SampleOpRemoveDcOffset); }
void cWaveDraw::Reverse() { CommitOperation(&SampleOpReverse); }

void cWaveDraw::DeleteSelection()
{
    SampleEditSpan span;
    // With nothing selected CutSelection returns null, so the command ends in the refusal sound
    // and leaves the sample as it is.
    std::unique_ptr<cWaveRenderMgr> result(CutSelection(GetCurrent(), &span));
    CommitCurrent(result.get(), &span);
}

void cWaveDraw::CopySelectionToB()
{
    // A is the source and B the target, so the command is refused while B is shown. On success B
    // is replaced as an undo step and A stays current.
    if (!aIsCurrent) {
        PlayInterfaceSound(SFX_NO);
        return;
    }
    std::unique_ptr<cWaveRenderMgr> result(CopySelection(slotA));
    CommitToSlot(result.get(), &slotB);
}

void cWaveDraw::InsertOther()
{
    if (!slotB || !aIsCurrent) {
        PlayInterfaceSound(SFX_NO);
        return;
    }
    SampleEditSpan span;
    // B goes in converted to A's channel layout if the two differ; B itself is not changed.
    std::unique_ptr<cWaveRenderMgr> result(Apply(slotA, &SampleOpInsert, 0, slotB, &span));
    CommitToSlot(result.get(), &slotA, &span);
    if (result)
        SendChannels();
}

void cWaveDraw::CropToSelection()
{
    cWaveRenderMgr* current = GetCurrent();
    if (!current)
        return;
    const WaveView& view = current->GetView();
    // A selection of 31 frames is ignored and one of 32 is cropped. An empty selection also stops
    // here, so CopySelection's fallback to the whole wave does not come into play.
    if (std::abs(view.selectionEnd - view.selectionStart) < kMinCropFrames)
        return;
    std::unique_ptr<cWaveRenderMgr> result(CopySelection(current));
    CommitCurrent(result.get());
    if (!result)
        return;
    // The commit has put another sample into the slot, so current and view must not be used any
    // more; these calls fetch the current sample afresh. ResetView selects all of the cropped
    // sample.
    ResetView();
    ZoomResetHorizontal();
    ZoomResetVertical();
}

cWaveRenderMgr* cWaveDraw::MixInOther(int32_t percent) const
{
    // Works on A whichever slot is shown, while TimeStretch and Amplify take the current one. The
    // slot is left alone, and the caller owns the result.
    return Apply(slotA, &SampleOpMixIn, percent, slotB);
}

cWaveRenderMgr* cWaveDraw::TimeStretch(int32_t percent) const
{
    return Apply(GetCurrent(), &SampleOpTimeStretch, percent, nullptr);
}

cWaveRenderMgr* cWaveDraw::Amplify(int32_t percent) const
{
    return Apply(GetCurrent(), &SampleOpAmplify, percent, nullptr);
}

void cWaveDraw::ToggleMonoStereo()
{
    cWaveRenderMgr* current = GetCurrent();
    if (!current || current->GetFrames() == 0)
        return;
    std::unique_ptr<cWaveRenderMgr> result(current->ConvertChannels());
    // No span is passed, since a change of channel layout rewrites all the samples. CommitCurrent
    // then reports the new layout to the parent.
    CommitCurrent(result.get());
}

void cWaveDraw::SwapChannels()
{
    cWaveRenderMgr* current = GetCurrent();
    if (!current || current->IsMono())
        return;
    CommitOperation(&SampleOpSwapChannels);
}

// [SECTION] Zoom and scroll

uint32_t cWaveDraw::GetFrameCount() const
{
    const cWaveRenderMgr* current = GetCurrent();
    return current ? current->GetFrames() : 0;
}

int32_t cWaveDraw::GetViewStart() const { return GetCurrent() ? GetCurrent()->GetView().viewStart : 0; }
int32_t cWaveDraw::GetViewEnd() const { return GetCurrent() ? GetCurrent()->GetView().viewEnd : 0; }
int32_t cWaveDraw::GetSelectionStart() const { return GetCurrent() ? GetCurrent()->GetView().selectionStart : 0; }
int32_t cWaveDraw::GetSelectionEnd() const { return GetCurrent() ? GetCurrent()->GetView().selectionEnd : 0; }

void cWaveDraw::SetViewStart(int32_t frame)
{
    // Moves this one edge without the ClampView and SetFlag calls that the zoom commands add;
    // ClampCurrentView is there for callers that set the edges themselves.
    if (cWaveRenderMgr* current = GetCurrent())
        current->SetViewStart(frame);
}

void cWaveDraw::SetViewEnd(int32_t frame)
{
    if (cWaveRenderMgr* current = GetCurrent())
        current->SetViewEnd(frame);
}

void cWaveDraw::SetSelectionEnd(int32_t frame)
{
    if (cWaveRenderMgr* current = GetCurrent())
        current->SetSelectionEnd(frame);
}

void cWaveDraw::ClampCurrentView()
{
    if (cWaveRenderMgr* current = GetCurrent())
        current->ClampView();
}

void cWaveDraw::ZoomInHorizontal()
{
    cWaveRenderMgr* current = GetCurrent();
    if (!current || current->GetFrames() == 0)
        return;
    const WaveView& view = current->GetView();
    const int32_t w = view.viewEnd - view.viewStart;
    // Keeps the view from shrinking without end: 100 frames can still be zoomed once more, to 34,
    // and after that the command does nothing.
    if (w < kMinZoomFrames)
        return;
    if (view.selectionStart == view.selectionEnd) {
        // A third goes from each side, so a view of 0 to 900 becomes 300 to 600. The width was
        // read beforehand because view refers to the live values, which the setters change.
        current->SetViewStart(view.viewStart + w / 3);
        current->SetViewEnd(view.viewEnd - w / 3);
    } else {
        const int32_t first = std::min(view.selectionStart, view.selectionEnd);
        const int32_t last = std::max(view.selectionStart, view.selectionEnd);
        const float handle = leftHandle && leftHandle->thumbSprite ? leftHandle->thumbSprite->GetWidth() : 0.0f;
        // The selection gets a margin worth one handle's width, as the left face hangs outside it.
        // A 16 pixel handle on a 512 pixel panel with 200 to 1200 selected gives 31 frames, so the
        // view runs from 169 to 1231. The margin can reach past the sample's ends, hence ClampView
        // below.
        const int32_t m = width > 0.0f ? static_cast<int32_t>(std::trunc(handle / width * (last - first))) : 0;
        current->SetViewStart(first - m);
        current->SetViewEnd(last + m);
    }
    current->ClampView();
    ASSERT_AT(current->GetView().viewEnd > current->GetView().viewStart, "WaveDraw", 289);
    current->SetFlag(1);
}

void cWaveDraw::ZoomOutHorizontal()
{
    cWaveRenderMgr* current = GetCurrent();
    if (!current || current->GetFrames() == 0)
        return;
    const WaveView& view = current->GetView();
    const int32_t w = view.viewEnd - view.viewStart;
    const int32_t frames = static_cast<int32_t>(current->GetFrames());
    // The view grows by its own width on both sides, which reverses a zoom in: 300 to 600 becomes
    // 0 to 900. At an edge it grows on one side, so 0 to 300 of 900 becomes 0 to 600. Both ends
    // are worked out before either is set.
    const int32_t start = std::max(0, view.viewStart - w);
    const int32_t end = std::min(frames, view.viewEnd + w);
    current->SetViewStart(start);
    current->SetViewEnd(end);
    current->SetFlag(1);
}

void cWaveDraw::ZoomResetHorizontal()
{
    cWaveRenderMgr* current = GetCurrent();
    if (!current || current->GetFrames() == 0)
        return;
    current->SetViewStart(0);
    current->SetViewEnd(static_cast<int32_t>(current->GetFrames()));
    current->SetFlag(1);
}

void cWaveDraw::ZoomInVertical()
{
    cWaveRenderMgr* current = GetCurrent();
    if (!current || current->GetFrames() == 0)
        return;
    const WaveView& view = current->GetView();
    const float h = view.windowEnd - view.windowStart;
    if (h < kMinZoomLevels)
        return;
    // The middle third of the level window remains: 3000 to 6000 becomes about 4000 to 5000.
    // Windows under 1000 levels are left alone.
    const float d = h * kZoomThird;
    const float start = view.windowStart + d;
    const float end = view.windowEnd - d;
    current->SetZoomStart(start);
    current->SetZoomEnd(end);
    current->ClampView();
    current->SetFlag(1);
    ASSERT_AT(current->GetView().windowEnd > current->GetView().windowStart, "WaveDraw", 337);
}

void cWaveDraw::ZoomOutVertical()
{
    cWaveRenderMgr* current = GetCurrent();
    if (!current || current->GetFrames() == 0)
        return;
    const WaveView& view = current->GetView();
    const float h = view.windowEnd - view.windowStart;
    // Three times the height around the same middle, cut off at 0 and kWaveLevelRange.
    const float start = std::max(0.0f, view.windowStart - h);
    const float end = std::min(kWaveLevelRange, view.windowEnd + h);
    current->SetZoomStart(start);
    current->SetZoomEnd(end);
    current->ClampView();
    current->SetFlag(1);
}

void cWaveDraw::ZoomResetVertical()
{
    cWaveRenderMgr* current = GetCurrent();
    if (!current || current->GetFrames() == 0)
        return;
    current->SetZoomStart(0.0f);
    current->SetZoomEnd(kWaveLevelRange);
    current->ClampView();
    current->SetFlag(1);
}

void cWaveDraw::ScrollHorizontal(float value)
{
    cWaveRenderMgr* current = GetCurrent();
    if (!current || current->GetFrames() == 0)
        return;
    const WaveView& view = current->GetView();
    const int32_t w = view.viewEnd - view.viewStart;
    // The value is the first frame to show, with any fraction dropped, so 120.7 scrolls to 120.
    // The view keeps its width.
    const int32_t start = static_cast<int32_t>(std::trunc(value));
    // A scroll to the present position returns here, so the sample is not flagged for nothing.
    if (start == view.viewStart && start + w == view.viewEnd)
        return;
    current->SetViewStart(start);
    current->SetViewEnd(start + w);
    current->ClampView();
    current->SetFlag(1);
}

void cWaveDraw::ScrollVertical(float value)
{
    cWaveRenderMgr* current = GetCurrent();
    if (!current || current->GetFrames() == 0)
        return;
    const WaveView& view = current->GetView();
    const float h = view.windowEnd - view.windowStart;
    // The same early exit as in ScrollHorizontal, on the level window, whose values keep their
    // fractions.
    if (value == view.windowStart && value + h == view.windowEnd)
        return;
    current->SetZoomStart(value);
    current->SetZoomEnd(value + h);
    current->ClampView();
    current->SetFlag(1);
}

void cWaveDraw::ResetView()
{
    cWaveRenderMgr* current = GetCurrent();
    if (!current)
        return;
    // Unlike the zoom resets this also selects the whole sample, and it accepts a sample of no
    // frames, where view and selection both become 0 to 0.
    const int32_t frames = static_cast<int32_t>(current->GetFrames());
    current->SetViewStart(0);
    current->SetViewEnd(frames);
    current->SetSelectionStart(0);
    current->SetSelectionEnd(frames);
    current->SetFlag(1);
}

// [SECTION] Frame

void cWaveDraw::Render(float atX, float atY)
{
    // Stored first, since the handle offsets below and the mouse handling both count from the
    // panel's position.
    x = atX;
    y = atY;
    std::vector<uint8_t> pcm;
    bool arrived = false;
    {
        // Under the lock the buffer is only swapped out; decoding it happens afterwards, so the
        // thread that delivers a recording is not held up by it.
        std::lock_guard<std::mutex> hold(pendingLock_);
        if (hasPending_) {
            pcm.swap(pending_);
            hasPending_ = false;
            arrived = true;
        }
    }
    if (arrived) {
        LoadPcm(static_cast<uint32_t>(pcm.size()), pcm.data());
        if (waveListener_)
            waveListener_->Call(this, nullptr);
    }
    // Fetched after LoadPcm and the listener, as a pointer taken earlier could refer to the sample
    // just replaced.
    cWaveRenderMgr* current = GetCurrent();
    if (!current)
        return;
    current->Render(x, y, texture_, sprite_);

    const WaveView& view = current->GetView();
    int32_t selFirst = view.selectionStart;
    int32_t selLast = view.selectionStart;
    if (view.selectionStart != view.selectionEnd) {
        selFirst = std::min(view.selectionStart, view.selectionEnd);
        selLast = std::max(view.selectionStart, view.selectionEnd);
    }
    const bool leftDragged = leftHandle->IsDragged();
    const bool rightDragged = rightHandle->IsDragged();
    // A handle being dragged keeps the value the drag gave it. Otherwise the handle follows the
    // selection, with the screen position turned into an offset from the panel's left edge.
    if (!leftDragged)
        leftHandle->value = view.FrameToX(selFirst) - x;
    if (!rightDragged)
        rightHandle->value = view.FrameToX(selLast) - x;
    const bool zoomed = view.viewStart != 0 || view.viewEnd != view.frames;
    // In a zoomed view a handle outside 0 to width is left out. A dragged one is shown regardless,
    // because its Render also runs the press and drag steps and the drag could not end without
    // them.
    const auto shown = [&](const cSampleSelectSlider& handle, bool dragged) {
        return dragged || !zoomed || (handle.value >= 0.0f && handle.value <= width);
    };
    if (current->GetFrames() > 0) {
        if (shown(*leftHandle, leftDragged))
            leftHandle->Render(x, y);
        // With an empty selection both handles would stand on one point, so the left one alone is
        // shown. During a drag the right one stays, even when the two meet.
        const bool empty = view.selectionStart == view.selectionEnd;
        if (shown(*rightHandle, rightDragged) && (!empty || leftDragged || rightDragged))
            rightHandle->Render(x, y);
    }
    // Comes after the handles have rendered, so that a press or move they picked up in this frame
    // is already known.
    HandleInput();
}

void cWaveDraw::HandleInput()
{
    cWaveRenderMgr* current = GetCurrent();
    if (!current || current->GetFrames() == 0)
        return;
    InputState& input = GetGlobalScope().inputState;
    const MouseRecord& mouse = input.GetMouse();
    const WaveView& view = current->GetView();
    if (leftHandle->IsDragged()) {
        // The left handle stops at the selection's end: with 200 to 500 selected, a drag to frame
        // 650 gives 500. The return keeps the same mouse press from starting a new selection.
        current->SetSelectionStart(std::min(view.XToFrame(x + leftHandle->value), view.selectionEnd));
        return;
    }
    if (rightHandle->IsDragged()) {
        // The mirror case: the right handle cannot go below the selection's start.
        current->SetSelectionEnd(std::max(view.XToFrame(x + rightHandle->value), view.selectionStart));
        return;
    }
    MouseButton& left = input.GetLeftButton();
    MouseButton& right = input.GetRightButton();
    if (IsMouseOver()) {
        if (left.JustPressed()) {
            // The end follows further down in the same call, so a plain click leaves start and end
            // on one frame, an empty selection.
            current->SetSelectionStart(view.XToFrame(mouse.x));
            selecting = 1;
        }
        if (right.JustPressed()) {
            // A marker edit is an undo step of its own: a marker moved by mistake comes back with Undo.
            std::unique_ptr<cWaveRenderMgr> edited(cWaveRenderMgr::Clone(current));
            if (edited && edited->EditMarker(mouse.x)) {
                // A marker edit changes no samples, so the span names all frames as kept.
                const SampleEditSpan all{edited->GetFrames(), 0};
                CommitToSlot(edited.get(), CurrentSlot(), &all);
            }
            // The click is used up whether or not a marker changed. After a commit, current and
            // view may refer to the replaced sample, so the function has to return here.
            right.Consume();
            return;
        }
    }
    // Stands outside the IsMouseOver test so that a selection goes on, and can end, with the mouse
    // beyond the panel.
    if (selecting) {
        current->SetSelectionEnd(view.XToFrame(mouse.x));
        // The second condition ends the selection even if the frame of the release itself was
        // missed.
        if (!left.NotJustReleased() || !left.down) {
            selecting = 0;
            // Copied by value, since view is live and setting the start would otherwise change
            // what the end is computed from. A drag from 500 back to 200 is stored as 200 to 500.
            const int32_t a = view.selectionStart;
            const int32_t b = view.selectionEnd;
            if (a != b) {
                current->SetSelectionStart(std::min(a, b));
                current->SetSelectionEnd(std::max(a, b));
            }
        }
    }
}
