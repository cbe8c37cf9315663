// The sample studio's bottom bar: the input sources, Play and Record, the input's gain and pan, and the CD
// transport on the shared transport buttons.
#include "studio/track_sample_bottom_bar.h"

#include "config/audio_capture.h"
#include "config/capture_manager.h"
#include "core/global_scope.h"
#include "core/layout_scripts.h"
#include "core/script.h"
#include "core/sound_fx_manager.h"
#include "core/text_manager.h"
#include "platform/log/debug_log.h"
#include "studio/sample_studio.h"
#include "ui/interface_button.h"
#include "ui/interface_slider.h"

namespace {

constexpr float kSliderPixels = 124.0f;
constexpr uint32_t kSliderFlags = 0x800;
constexpr uint32_t kSourceFlags = BUTTON_MOMENTARY | OBJ_CLICK_SOUND; // 0x8008
constexpr uint32_t kPlayFlags = BUTTON_MOMENTARY;
// Turns the slider's -99 to 99 into about -1 to 1; a value of 49.5 becomes roughly 0.5. OnSource
// multiplies by 99 to go back.
constexpr float kPanScale = 0.01010101f; // 1/99
constexpr float kGainScale = 0.01f;
constexpr int kFirstTransportTip = 391;

// Relies on the button ids and the capture sources running in the same order: SAMPLE_BAR_EAR gives
// CAPTURE_SOURCE_STEREO_MIX, the next id the next source. ReleaseSource computes the reverse, so
// reordering either enumeration breaks both.
int SourceOf(int32_t childId)
{
    return childId - SAMPLE_BAR_EAR + CAPTURE_SOURCE_STEREO_MIX;
}

} // namespace

// The bar is created under the studio's parent, not under the studio itself. A null owner is
// accepted here, and the methods below check studio_ before using it.
cTrackSampleBottomBar::cTrackSampleBottomBar(cSampleStudio* owner)
    : cTrackBottomBar(owner ? owner->parent : nullptr, "InterfaceBottomSample"), studio_(owner)
{
}

void cTrackSampleBottomBar::Build()
{
    // Taken before the first AddButton, so that it marks where the children added here begin when
    // it is passed to ScaleFrom.
    const size_t first = children.records.size();
    const struct
    {
        int32_t id;
        const char* name;
        int tip;
        float x;
    } sources[] = {{SAMPLE_BAR_EAR, "MainSampleEar", 183, 345},
                   {SAMPLE_BAR_CD, "MainSampleCD", 184, 397},
                   {SAMPLE_BAR_LINE, "MainSampleLine", 186, 564},
                   {SAMPLE_BAR_MIC, "MainSampleMic", 187, 617}};
    for (size_t i = 0; i < 4; ++i) {
        sourceButtons_[i] = AddButton(sources[i].id, sources[i].name, sources[i].tip, kSourceFlags, sources[i].x, 52,
                                      GROUP_COUNT, 0);
        // Lighting works through these groups: SetLit lights one member and darkens the rest. Play
        // and Record have groups of their own, so each can be lit independently of the source
        // buttons.
        sourceGroup_.push_back(sourceButtons_[i]);
    }
    playButton_ = AddButton(SAMPLE_BAR_PLAY, "MainPlay", 396, kPlayFlags, 450, 52, GROUP_COUNT, 0);
    playGroup_.push_back(playButton_);
    recordButton_ = AddButton(SAMPLE_BAR_RECORD, "MainRec", 397, kPlayFlags, 515, 52, GROUP_COUNT, 0);
    recordGroup_.push_back(recordButton_);
    panSlider_ = new cInterfaceSliderHorizontalAngledLeftPan(this, -99.0f, 99.0f, 0.0f, kSliderPixels, GetText(197),
                                                             GetText(106), kSliderFlags, 2);
    children.AddChild(panSlider_, 704, 63, SAMPLE_BAR_PAN, this, CHILD_OWNED);
    gainSlider_ = new cInterfaceSliderHorizontalAngledRight(this, 0.0f, 100.0f, 0.0f, kSliderPixels, GetText(237),
                                                            GetText(236), kSliderFlags, 3);
    children.AddChild(gainSlider_, 188, 63, SAMPLE_BAR_GAIN, this, CHILD_OWNED);
    ScaleFrom(first);
    children.LoadLayoutFile("InterfaceBottomSample");
    cTrackBottomBar::Build();

    Script layout;
    // If the script or its node is missing, the sliders simply keep the settings and places they
    // already have.
    if (LoadLayoutScript("TrackBottomBar", layout, false) && layout.EnterNode("SampleSliders")) {
        gainSlider_->ReadScript("Gain", layout);
        children.PlaceChildByIdFromScript("Gain", layout, SAMPLE_BAR_GAIN);
        panSlider_->ReadScript("Pan", layout);
        children.PlaceChildByIdFromScript("Pan", layout, SAMPLE_BAR_PAN);
    }
    UpdateButtonStates();
    // Tips follow the id order from text 391: BAR_SONG_START gets 391, the next id 392 and so on.
    // An id without a button is skipped but still uses up its number.
    for (int32_t id = BAR_SONG_START; id <= BAR_SONG_END; ++id)
        if (cInterfaceStatusButton* button = GetButton(id))
            button->toolTipText = GetText(kFirstTransportTip + (id - BAR_SONG_START));
}

void cTrackSampleBottomBar::Render(float atX, float atY)
{
    if (recordButton_) {
        // Asked again at each draw, so the pulsing also ends when the capture stops without a
        // click on Record.
        const bool recording = studio_ && studio_->IsCaptureActive();
        recordButton_->SetFlags(BUTTON_PULSING, recording);
    }
    cTrackBottomBar::Render(atX, atY);
}

void cTrackSampleBottomBar::SetEnabled(int32_t childId, bool on)
{
    if (cInterfaceStatusButton* button = GetButton(childId))
        button->SetDisabled(!on);
}

// Derives what can be clicked from the current source alone, plus whether a capture runs. With no
// source, Play and Loop are enabled and Record is not. With the CD, the transport, Play and Record
// are enabled. Any other source leaves only Record of these. It is safe to call repeatedly, since
// it sets each state outright instead of toggling it.
void cTrackSampleBottomBar::UpdateButtonStates()
{
    const CaptureManager* capture = studio_ ? studio_->GetCaptureManager() : nullptr;
    // A missing studio, manager or capture graph counts as no source, which leaves Play available
    // for the studio's own sample.
    const int32_t source =
        capture && capture->GetCapture() ? capture->GetCapture()->GetCurrentSource() : CAPTURE_SOURCE_NONE;
    const bool cd = source == CAPTURE_SOURCE_CD;
    const bool none = source == CAPTURE_SOURCE_NONE;
    for (int32_t id : {BAR_SONG_START, BAR_REWIND, BAR_FAST_FORWARD, BAR_SONG_END})
        SetEnabled(id, cd);
    SetEnabled(SAMPLE_BAR_RECORD, !none);
    SetEnabled(SAMPLE_BAR_PLAY, none || cd);
    SetEnabled(BAR_LOOP, none);
    // The source buttons are locked during a capture, so the input can't be switched under a
    // running recording.
    const bool recording = !none && studio_ && studio_->IsCaptureActive();
    for (int32_t id = SAMPLE_BAR_EAR; id <= SAMPLE_BAR_MIC; ++id)
        SetEnabled(id, !recording);
}

// Passing null for only darkens the whole group, as no button in it equals null.
void cTrackSampleBottomBar::SetLit(const std::vector<cInterfaceStatusButton*>& group, const cInterfaceObject* only)
{
    for (cInterfaceStatusButton* button : group)
        button->SetFlags(BUTTON_STATUS_SHOWN, button == only);
}

void cTrackSampleBottomBar::UnlightPlayButtons()
{
    SetLit(playGroup_, nullptr);
}

void cTrackSampleBottomBar::ReleaseSource()
{
    const CaptureManager* capture = studio_ ? studio_->GetCaptureManager() : nullptr;
    if (!capture || !capture->GetCapture())
        return;
    const int32_t source = capture->GetCapture()->GetCurrentSource();
    // The check keeps the id computed below within the source buttons; a source outside the range
    // has no button to switch off.
    if (source < CAPTURE_SOURCE_STEREO_MIX || source >= CAPTURE_SOURCE_COUNT)
        return;
    // The message carries the address of this local, which is valid only until the function
    // returns, so the receiver must read it during the call.
    int32_t off = 0;
    SendToChild(SAMPLE_BAR_EAR + source - CAPTURE_SOURCE_STEREO_MIX, MSG_SET_STATE, reinterpret_cast<uintptr_t>(&off));
}

// Sorts messages in three steps. Those not from a direct child go straight to the base class.
// Those other than a state change go there too, after a value change has been applied to the input
// levels. State changes are then dispatched by child id, and the button states are refreshed
// afterwards because a handler may have changed the source or started a capture.
void cTrackSampleBottomBar::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    if (!sender || sender->parent != this) {
        cTrackBottomBar::HandleMessage(sender, message, parameter);
        return;
    }
    if (message != MSG_STATE_CHANGED) {
        if (message == MSG_VALUE_CHANGED && parameter)
            OnLevel(sender->childId, reinterpret_cast<const ControlValueMessage*>(parameter)->value);
        cTrackBottomBar::HandleMessage(sender, message, parameter);
        UpdateButtonStates();
        return;
    }
    const int32_t id = sender->childId;
    CaptureManager* capture = studio_ ? studio_->GetCaptureManager() : nullptr;
    // While recording only Record reacts, while the sample plays only Play.
    if ((studio_ && studio_->IsCaptureActive() && id != SAMPLE_BAR_RECORD) ||
        (studio_ && studio_->IsPlaying() && id != SAMPLE_BAR_PLAY)) {
        // The refusal includes BAR_SAMPLE_STUDIO, so the question about unsaved changes can't come
        // up during recording or playback.
        UpdateButtonStates();
        return;
    }
    if (id < BAR_SAMPLE_STUDIO || id > SAMPLE_BAR_RECORD) {
        cTrackBottomBar::HandleMessage(sender, message, parameter);
    } else if (id == BAR_SAMPLE_STUDIO) {
        // With unsaved changes the base class doesn't get the click; the studio's question takes
        // its place.
        if (studio_ && studio_->HasUnsavedChanges())
            studio_->AskDiscardChanges();
        else
            cTrackBottomBar::HandleMessage(sender, message, parameter);
    } else if (id == BAR_SONG_START || id == BAR_SONG_END) {
        if (capture && id == BAR_SONG_START)
            capture->CDPreviousTrack();
        else if (capture)
            capture->CDNextTrack();
    } else if (id == BAR_REWIND || id == BAR_FAST_FORWARD) {
        OnWind(sender, id == BAR_FAST_FORWARD);
    } else if (id == BAR_LOOP) {
        if (!dynamic_cast<cInterfaceStatusButton*>(sender))
            AssertFailure("TrackSampleBottomBar", 149);
        else
            SetLoopLit(!IsLoopOn());
    } else if (id >= SAMPLE_BAR_EAR && id <= SAMPLE_BAR_MIC) {
        OnSource(sender, SourceOf(id));
    } else if (id == SAMPLE_BAR_PLAY) {
        OnPlay(sender);
    } else if (id == SAMPLE_BAR_RECORD) {
        OnRecord(sender);
    } else {
        cTrackBottomBar::HandleMessage(sender, message, parameter);
    }
    UpdateButtonStates();
}

void cTrackSampleBottomBar::OnLevel(int32_t childId, float value)
{
    CaptureManager* capture = studio_ ? studio_->GetCaptureManager() : nullptr;
    AudioCapture* graph = capture ? capture->GetCapture() : nullptr;
    if (!graph || (childId != SAMPLE_BAR_PAN && childId != SAMPLE_BAR_GAIN))
        return;
    // Levels are stored in the row of the current source, so each source keeps its own gain and
    // pan, and OnSource can show them again. A gain slider at 75 stores 0.75.
    CaptureSourceRow& row = graph->GetSourceRow(graph->GetCurrentSource());
    if (childId == SAMPLE_BAR_PAN)
        row.pan = value * kPanScale;
    else
        row.gain = value * kGainScale;
    graph->ApplyMixLevels(true);
}

void cTrackSampleBottomBar::OnWind(cInterfaceObject* sender, bool forward)
{
    CaptureManager* capture = studio_ ? studio_->GetCaptureManager() : nullptr;
    if (!capture)
        return;
    // Read once before either branch, so a wind that is stopped here isn't started again by the
    // same message. A sender that isn't off while a wind is running changes nothing.
    const bool winding = capture->IsCDWinding();
    if (sender->state == BUTTON_OFF && winding) {
        if (forward)
            capture->CDWindForward(false);
        else
            capture->CDWindBackward(false);
    } else if (!winding) {
        if (forward)
            capture->CDWindForward(true);
        else
            capture->CDWindBackward(true);
    }
}

void cTrackSampleBottomBar::OnSource(cInterfaceObject* sender, int32_t source)
{
    CaptureManager* capture = studio_ ? studio_->GetCaptureManager() : nullptr;
    AudioCapture* graph = capture ? capture->GetCapture() : nullptr;
    // An unavailable source is refused before anything changes: the current source, its light and
    // the sliders stay as they are.
    if (!graph || !graph->IsCaptureSourceAvailable(source)) {
        PlayInterfaceSound(SFX_NO);
        return;
    }
    // SetSource reports whether the source is now on; if it isn't, the whole group goes dark. Play
    // and Record are darkened as well, because the capture is stopped just below.
    const bool on = capture->SetSource(source);
    SetLit(sourceGroup_, on ? sender : nullptr);
    SetLit(playGroup_, nullptr);
    SetLit(recordGroup_, nullptr);
    capture->Stop();
    // Must follow SetSource, since the row is looked up by the source that is current now. The
    // scaling reverses OnLevel: a gain of 0.75 shows as 75, a pan of -0.5 as -49.5.
    const CaptureSourceRow& row = graph->GetSourceRow(graph->GetCurrentSource());
    if (gainSlider_)
        gainSlider_->SetValue(static_cast<float>(row.gain * 100.0), VALUE_SILENT);
    if (panSlider_)
        panSlider_->SetValue(static_cast<float>(row.pan * 99.0), VALUE_SILENT);
}

// Play has two meanings: without a capture source it toggles the studio's sample, otherwise the
// CD. In both cases the light follows the state read after the toggle, so a start that fails
// leaves the button dark.
void cTrackSampleBottomBar::OnPlay(cInterfaceObject* sender)
{
    CaptureManager* capture = studio_ ? studio_->GetCaptureManager() : nullptr;
    const bool noSource =
        !capture || !capture->GetCapture() || capture->GetCapture()->GetCurrentSource() == CAPTURE_SOURCE_NONE;
    if (noSource) {
        if (studio_)
            studio_->TogglePlayback();
        SetLit(playGroup_, studio_ && studio_->IsPlaying() ? sender : nullptr);
        return;
    }
    capture->ToggleCDPlay();
    SetLit(playGroup_, capture->IsCDPlaying() ? sender : nullptr);
}

void cTrackSampleBottomBar::OnRecord(cInterfaceObject* sender)
{
    CaptureManager* capture = studio_ ? studio_->GetCaptureManager() : nullptr;
    if (!capture || !capture->GetCapture() || capture->GetCapture()->GetCurrentSource() == CAPTURE_SOURCE_NONE)
        return;
    // This has to run before ToggleRecording, so that the Play button has received its message by
    // the time the recording state changes.
    if (capture->IsCDSource() && !capture->IsCDPlaying()) {
        int32_t off = 0;
        SendToChild(SAMPLE_BAR_PLAY, MSG_SET_STATE, reinterpret_cast<uintptr_t>(&off));
    }
    capture->ToggleRecording();
    // The light comes from the graph's actual state after the toggle, not from the click, so a
    // recording that didn't start isn't shown as running.
    SetLit(recordGroup_, capture->GetCapture()->IsRecording() ? sender : nullptr);
}
