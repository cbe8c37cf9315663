// The bottom bars: their buttons and sliders, the button groups, the panel and envelope buttons and the
// transport.
//
// Index:
//   [SECTION] Button groups
//   [SECTION] The shared bar
//   [SECTION] The arranger's bar
//   [SECTION] Transport
#include "arranger/track_bottom_bar.h"

#include <algorithm>

#include "arranger/envelope_views.h"
#include "arranger/track_arranger.h"
#include "arranger/track_grid.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/key_shortcuts.h"
#include "core/layout_scripts.h"
#include "core/script.h"
#include "core/text_manager.h"
#include "fx/plugin_manager.h"
#include "platform/log/debug_log.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "ui/interface_button.h"
#include "ui/interface_slider.h"
#include "ui/interface_sprite.h"

namespace {

constexpr const char* kAssertSource = ".\\TrackScreen\\TrackArrangerBottomBar";
constexpr int kAssertLoopNotAButton = 259;

constexpr float kBackgroundY = 43.0f;
constexpr float kBarHeight = 87.0f;
constexpr float kSliderPixels = 71.0f;
constexpr uint32_t kSliderFlags = OBJ_CLICK_SOUND | SLIDER_END_AREAS;
// One wind press with the song stopped moves the horizontal scroll target this far. At zoom 1 a
// bar is 60 pixels wide, so twelve presses cover one bar.
constexpr float kWindScrollPixels = 5.0f;
// Volume, swing and zoom are fractions in the grid and percentages on the sliders: a slider at 75
// gives a volume of 0.75.
constexpr float kPercent = 0.01f;

constexpr uint32_t kMomentaryClick = BUTTON_MOMENTARY | OBJ_CLICK_SOUND; // 0x8008

bool SongIsPlaying()
{
    return GetSongTransport().IsPlaying();
}

} // namespace

// Builds the four sprite names by adding a suffix to the base name, so "MainPlay" needs
// MainPlayOff, MainPlayOver, MainPlayColl and MainPlayOn. The caller takes over the new button;
// AddButton hands it to the children as owned.
cInterfaceStatusButton* MakeStatusButton(cInterfaceObject* parentObject, const char* baseName, const char* toolTip,
                                         uint32_t descriptorFlags)
{
    // The descriptor holds bare pointers into these strings, so they must stay alive until the
    // button has been constructed.
    const std::string off = std::string(baseName) + "Off";
    const std::string over = std::string(baseName) + "Over";
    const std::string coll = std::string(baseName) + "Coll";
    const std::string on = std::string(baseName) + "On";
    // The off face also serves as the on face; the lit look is the status sprite.
    const ButtonDescriptor descriptor{off.c_str(), off.c_str(), over.c_str(), coll.c_str(), toolTip, 0,
                                      descriptorFlags};
    return new cInterfaceStatusButton(parentObject, &descriptor, on.c_str());
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Button groups
// ---------------------------------------------------------------------------------------------------------------

std::vector<cInterfaceStatusButton*>& cTrackBottomBar::Group(int32_t group)
{
    // Program-wide, so that the copies of a button in both bars light together.
    static std::vector<cInterfaceStatusButton*> groups[GROUP_COUNT];
    // An index out of range lands in the first or last group instead of failing. GROUP_COUNT
    // itself would land in the last one, which is why AddButton tests for it before it registers a
    // button.
    return groups[std::clamp(group, 0, GROUP_COUNT - 1)];
}

// Works on the lit flag alone and sends no message. Without exclusive the other buttons keep their
// state, which lets a wind button light up beside a lit Play; with it they go out.
void cTrackBottomBar::SetGroupButtonLit(int32_t group, int32_t childId, bool exclusive)
{
    for (cInterfaceStatusButton* button : Group(group)) {
        if (button->childId == childId)
            button->SetFlags(BUTTON_STATUS_SHOWN, true);
        else if (exclusive)
            button->SetFlags(BUTTON_STATUS_SHOWN, false);
    }
}

void cTrackBottomBar::UnlightGroup(int32_t group)
{
    for (cInterfaceStatusButton* button : Group(group))
        button->SetFlags(BUTTON_STATUS_SHOWN, false);
}

// One lit copy is enough, whichever bar it belongs to.
bool cTrackBottomBar::IsGroupButtonLit(int32_t group, int32_t childId)
{
    for (const cInterfaceStatusButton* button : Group(group))
        if (button->childId == childId && button->HasFlags(BUTTON_STATUS_SHOWN))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The shared bar
// ---------------------------------------------------------------------------------------------------------------

cTrackBottomBar::cTrackBottomBar(cInterfaceObject* parentObject, const char* backgroundName)
    : cInterfaceComponent(parentObject), parentGrid(dynamic_cast<TrackGrid*>(parentObject)),
      backgroundSprite(backgroundName ? backgroundName : "")
{
    // The background becomes the first child record and still has its unscaled position here. The
    // base Build starts after it, so a derived Build has to scale it, as the arranger's bar does
    // with ScaleFrom(0).
    children.AddChild(new cInterfaceSprite(FindInterfaceSprite(backgroundSprite.c_str())), 0.0f, kBackgroundY, -1,
                      this, CHILD_OWNED);
    height = GetGlobalScope().resolution.ScaledY(kBarHeight);
}

// The groups are static and outlive the bar, so its buttons must leave them here or later light
// changes would go through dangling pointers. The body runs before the members and bases are
// destroyed, so the owned buttons can still be asked for their parent.
cTrackBottomBar::~cTrackBottomBar()
{
    for (int32_t group = 0; group < GROUP_COUNT; ++group) {
        std::vector<cInterfaceStatusButton*>& members = Group(group);
        members.erase(std::remove_if(members.begin(), members.end(),
                                     [this](const cInterfaceStatusButton* button) { return button->parent == this; }),
                      members.end());
    }
}

// Takes unscaled coordinates; the caller runs ScaleFrom once its buttons are in. The button's
// parent is this bar, which HandleMessage relies on to recognise its own controls and the
// destructor to find its group entries.
cInterfaceStatusButton* cTrackBottomBar::AddButton(int32_t childId, const char* baseName, int textId,
                                                   uint32_t descriptorFlags, float atX, float atY, int32_t group,
                                                   uint32_t extraFlags)
{
    cInterfaceStatusButton* button = MakeStatusButton(this, baseName, GetText(textId), descriptorFlags);
    button->SetFlags(extraFlags, true);
    children.AddChild(button, atX, atY, childId, this, CHILD_OWNED);
    // GROUP_COUNT means no group. The loop button uses it, so putting out or switching the
    // transport lights leaves the loop setting alone.
    if (group < GROUP_COUNT)
        Group(group).push_back(button);
    return button;
}

// Scales the stored positions in place, from the given record to the last. A second call over the
// same record would scale it again, so callers note the record count before they add anything.
void cTrackBottomBar::ScaleFrom(size_t firstRecord)
{
    const cResolution& resolution = GetGlobalScope().resolution;
    for (size_t i = firstRecord; i < children.records.size(); ++i)
        resolution.ScalePoint(&children.records[i].x, &children.records[i].y);
}

// Adds the buttons that do not depend on the arranger. It can follow a derived class's own
// additions, because it scales just the records added after its start.
void cTrackBottomBar::Build()
{
    const size_t first = children.records.size();
    AddButton(BAR_PAN_ENVELOPE, "MainPanEnv", 0, kMomentaryClick, 0, 79, GROUP_ENVELOPE, OBJ_UNDOABLE_STATE);
    AddButton(BAR_VOLUME_ENVELOPE, "MainVolEnv", 1, kMomentaryClick, 94, 79, GROUP_ENVELOPE, OBJ_UNDOABLE_STATE);
    songStartButton = AddButton(BAR_SONG_START, "MainStartTrack", 3, kMomentaryClick, 366, 86, GROUP_TRANSPORT, 0);
    // Rewind and fast forward are the two buttons with BUTTON_NOTIFY_RETURN; their handler,
    // OnWind, treats a release differently from a press.
    rewindButton = AddButton(BAR_REWIND, "MainRewind", 4, BUTTON_MOMENTARY, 419, 70, GROUP_TRANSPORT,
                             BUTTON_NOTIFY_RETURN);
    // Momentary, so a click held over several frames toggles the loop once.
    loopButton = AddButton(BAR_LOOP, "MainLoop", 6, BUTTON_MOMENTARY, 479, 82, GROUP_COUNT, 0);
    fastForwardButton = AddButton(BAR_FAST_FORWARD, "MainFastForward", 8, BUTTON_MOMENTARY, 514, 70, GROUP_TRANSPORT,
                                  BUTTON_NOTIFY_RETURN);
    songEndButton = AddButton(BAR_SONG_END, "MainEndTrack", 9, 0, 581, 86, GROUP_TRANSPORT, 0);
    AddButton(BAR_CLIP_ARCHIVE, "MainArchive", 2, kMomentaryClick, 148, 79, GROUP_PANEL, 0);
    AddButton(BAR_SAMPLE_STUDIO, "MainSample", 10, BUTTON_MOMENTARY, 753, 79, GROUP_PANEL, OBJ_UNDOABLE_STATE);
    AddButton(BAR_MASTER_EFFECTS, "MainEffects", 11, kMomentaryClick, 806, 79, GROUP_PANEL, 0);
    AddButton(BAR_PLUGINS, "MainPlugIn", 12, kMomentaryClick, 859, 79, GROUP_PANEL, 0);
    ScaleFrom(first);
    // Loaded after the scaling, so nothing it sets passes through ScaleFrom.
    children.LoadLayoutFile("InterfaceBottom");
}

// Null when no child has the id, or when the child is not a status button, such as a slider.
cInterfaceStatusButton* cTrackBottomBar::GetButton(int32_t childId) const
{
    return dynamic_cast<cInterfaceStatusButton*>(children.FindChild(childId));
}

// The lit flag is itself the loop setting; the bar keeps no separate copy. Before Build there is
// no button and the answer is false.
bool cTrackBottomBar::IsLoopOn() const
{
    return loopButton && loopButton->HasFlags(BUTTON_STATUS_SHOWN);
}

void cTrackBottomBar::SetLoopLit(bool on)
{
    if (loopButton)
        loopButton->SetFlags(BUTTON_STATUS_SHOWN, on);
}

// Handles the envelope and panel buttons, and only when they are direct children of this bar. The
// new state is not read, so each report counts as one click. Transport ids fall through to the
// default; the arranger's bar takes them before calling here.
void cTrackBottomBar::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t)
{
    if (message != MSG_STATE_CHANGED || !sender || sender->parent != this)
        return;
    switch (sender->childId) {
    case BAR_PAN_ENVELOPE:
        OnEnvelopeButton(ENVELOPE_VIEW_PAN);
        break;
    case BAR_VOLUME_ENVELOPE:
        OnEnvelopeButton(ENVELOPE_VIEW_VOLUME);
        break;
    case BAR_CLIP_ARCHIVE:
    case BAR_SAMPLE_STUDIO:
    case BAR_MASTER_EFFECTS:
    case BAR_PLUGINS:
        OnPanelButton(sender->childId);
        break;
    default:
        break;
    }
}

void cTrackBottomBar::OnEnvelopeButton(int32_t view)
{
    cTrackArranger* arranger = parentGrid ? parentGrid->GetArranger() : nullptr;
    if (!arranger)
        return;
    const int32_t buttonId = view == ENVELOPE_VIEW_PAN ? BAR_PAN_ENVELOPE : BAR_VOLUME_ENVELOPE;
    if (parentGrid->GetPanelMode() != PANEL_SAMPLE_STUDIO) {
        // A click on the view already shown turns it off, and a click on the other one switches
        // over: with pan showing, Pan gives off and Volume gives volume.
        arranger->SetEnvelopeView(arranger->GetEnvelopeView() == view ? ENVELOPE_VIEW_OFF : view);
        UnlightGroup(GROUP_ENVELOPE);
        // The view is read back from the arranger, so the light follows what it really shows and
        // both buttons stay dark when the view is off.
        if (arranger->GetEnvelopeView() == view)
            SetGroupButtonLit(GROUP_ENVELOPE, buttonId, true);
        return;
    }
    // With the sample studio as the panel the view is set, not toggled: Pan clicked while pan is
    // showing leaves it on pan.
    arranger->SetEnvelopeView(view);
    if (!parentGrid->SetPanel(PANEL_NONE, true))
        return;
    SetGroupButtonLit(GROUP_ENVELOPE, buttonId, true);
    parentGrid->SetPanel(PANEL_SAMPLE_STUDIO, true);
    UnlightGroup(GROUP_PANEL);
}

// Maps the button to its panel mode. The default branch stands for the plug-ins button, the one id
// left of the four that HandleMessage passes on.
void cTrackBottomBar::OnPanelButton(int32_t childId)
{
    if (!parentGrid)
        return;
    int32_t mode = PANEL_NONE;
    switch (childId) {
    case BAR_CLIP_ARCHIVE:
        mode = PANEL_CLIP_ARCHIVE;
        break;
    case BAR_SAMPLE_STUDIO:
        mode = PANEL_SAMPLE_STUDIO;
        break;
    case BAR_MASTER_EFFECTS:
        mode = PANEL_MASTER_EFFECTS;
        break;
    default:
        mode = PANEL_PLUGINS;
        break;
    }
    // The result of SetPanel decides the lights: true leaves this button alone lit in its group,
    // false puts the whole group out.
    if (parentGrid->SetPanel(mode, true)) {
        SetGroupButtonLit(GROUP_PANEL, childId, true);
        return;
    }
    UnlightGroup(GROUP_PANEL);
    // Only the plug-ins button has this extra step: when SetPanel returns false, the open plug-in
    // is told that the panel closed.
    if (childId == BAR_PLUGINS)
        GetPluginManager().SendApplicationMessageToOpen(APP_MSG_PANEL_CLOSED, 0, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The arranger's bar
// ---------------------------------------------------------------------------------------------------------------

cTrackArrangerBottomBar::cTrackArrangerBottomBar(cInterfaceObject* parentObject)
    : cTrackBottomBar(parentObject, "InterfaceBottomArranger")
{
}

// Adds the sliders first and scales them together with the background, then Play and Stop, then
// the shared buttons through the base Build. The sliders start from the grid's values, or from
// fixed defaults when the parent is not a TrackGrid.
void cTrackArrangerBottomBar::Build()
{
    const float tempo = parentGrid ? parentGrid->GetTempo() : 115.0f;
    const float swing = parentGrid ? parentGrid->GetSwing() : 0.2f;
    const float volume = parentGrid ? parentGrid->GetVolume() : 0.75f;
    const float zoom = parentGrid ? parentGrid->GetZoom() : 1.0f;
    // Makes one slider and adds it at an unscaled position. The Right class derives from the Left
    // one, so both kinds can be kept and returned through the same pointer type.
    auto slider = [this](int32_t id, bool labelLeft, float min, float max, float value, int textId, uint32_t digits,
                         float atX, float atY) {
        const char* label = GetText(textId);
        cInterfaceSliderHorizontalAngledLeft* made =
            labelLeft ? new cInterfaceSliderHorizontalAngledRight(this, min, max, value, kSliderPixels, label, label,
                                                                  kSliderFlags, digits)
                      : new cInterfaceSliderHorizontalAngledLeft(this, min, max, value, kSliderPixels, label, label,
                                                                 kSliderFlags, digits);
        children.AddChild(made, atX, atY, id, this, CHILD_OWNED);
        return made;
    };
    // The limits are in slider units. Tempo goes to the grid unchanged, while the other three are
    // a hundred times the grid's value, so zoom runs from 0.5 to 2.0 and swing stops at 0.99.
    tempoSlider_ = slider(BAR_TEMPO, true, 40.0f, 600.0f, tempo, 27, 3, 184, 63);
    swingSlider_ = slider(BAR_SWING, true, 0.0f, 99.0f, swing * 100.0f, 217, 2, 342, 63);
    volumeSlider_ = slider(BAR_VOLUME, false, 0.0f, 100.0f, volume * 100.0f, 28, 3, 602, 63);
    zoomSlider_ = slider(BAR_ZOOM, false, 50.0f, 200.0f, zoom * 100.0f, 26, 3, 752, 63);
    // Each part of the build scales what it added, so nothing is scaled twice.
    ScaleFrom(0);
    // Taken after the sliders, so that the next ScaleFrom touches just Play and Stop.
    const size_t buttons = children.records.size();
    playButton_ = AddButton(BAR_PLAY, "MainPlay", 5, BUTTON_MOMENTARY, 450, 52, GROUP_TRANSPORT, 0);
    AddButton(BAR_STOP, "MainStop", 7, BUTTON_MOMENTARY, 515, 52, GROUP_TRANSPORT, 0);
    ScaleFrom(buttons);
    children.LoadLayoutFile("InterfaceBottomArranger");
    cTrackBottomBar::Build();

    Script layout;
    // Without the script or its slider node the sliders keep the places and settings they have by
    // now.
    if (!LoadLayoutScript("TrackBottomBar", layout, false) || !layout.EnterNode("ArrangerSliders"))
        return;
    const struct
    {
        const char* node;
        int32_t id;
        cInterfaceSliderHorizontalAngledLeft* slider;
    } blocks[] = {{"BPM", BAR_TEMPO, tempoSlider_},
                  {"Swing", BAR_SWING, swingSlider_},
                  {"Volume", BAR_VOLUME, volumeSlider_},
                  {"Zoom", BAR_ZOOM, zoomSlider_}};
    // The sliders were all created above, so none of the pointers is null. Each node sets up its
    // slider and then its place, which is found by child id.
    for (const auto& block : blocks) {
        block.slider->ReadScript(block.node, layout);
        children.PlaceChildByIdFromScript(block.node, layout, block.id);
    }
}

cInterfaceSliderHorizontalAngledLeft* cTrackArrangerBottomBar::GetSlider(int32_t childId) const
{
    return dynamic_cast<cInterfaceSliderHorizontalAngledLeft*>(children.FindChild(childId));
}

// This and the three setters below take slider units, so 75 and not 0.75, and do nothing before
// Build has made the slider.
void cTrackArrangerBottomBar::SetVolume(float v)
{
    if (volumeSlider_)
        volumeSlider_->SetValue(v, 0);
}

void cTrackArrangerBottomBar::SetBPM(float v)
{
    if (tempoSlider_)
        tempoSlider_->SetValue(v, 0);
}

void cTrackArrangerBottomBar::SetSwing(float v)
{
    if (swingSlider_)
        swingSlider_->SetValue(v, 0);
}

void cTrackArrangerBottomBar::SetZoom(float v)
{
    if (zoomSlider_)
        zoomSlider_->SetValue(v, 0);
}

// Draws the bar, then looks at the shortcut keys, so they act only in frames where the bar is
// rendered. A key changes its button's state instead of calling the transport code directly.
void cTrackArrangerBottomBar::Render(float atX, float atY)
{
    cInterfaceComponent::Render(atX, atY);
    const KeyShortcutTable* table = GetGlobalScope().keyShortcuts;
    if (!table)
        return;
    // A key pressed presses its button; a wind key let go lets its button go, so holding it winds.
    static constexpr struct
    {
        int32_t action;
        int32_t childId;
        bool onRelease;
    } kKeys[] = {{ACTION_PLAY, BAR_PLAY, false},           {ACTION_STOP, BAR_STOP, false},
                 {ACTION_FAST_FORWARD, BAR_FAST_FORWARD, false}, {ACTION_REWIND, BAR_REWIND, false},
                 {ACTION_SONG_START, BAR_SONG_START, false}, {ACTION_SONG_END, BAR_SONG_END, false},
                 {ACTION_FAST_FORWARD, BAR_FAST_FORWARD, true}, {ACTION_REWIND, BAR_REWIND, true}};
    // Both actions are read once, before any button reacts. If a press and a release fall in the
    // same frame, the press is handled first because the release rows come last in the table.
    const int32_t pressed = table->GetPressedAction();
    const int32_t released = table->GetReleasedAction();
    for (const auto& key : kKeys) {
        if (key.action != (key.onRelease ? released : pressed))
            continue;
        // The message carries a pointer to this local, which is valid only during the call.
        int32_t newState = key.onRelease ? BUTTON_OFF : BUTTON_ON;
        SendToChild(key.childId, MSG_SET_STATE, reinterpret_cast<uintptr_t>(&newState));
    }
}

// Sorts messages by sender and id: sliders to OnSlider, transport buttons to OnTransport, and the
// rest of the bar's own children to the shared bar. Messages from elsewhere go straight to
// cInterfaceComponent, past the shared bar.
void cTrackArrangerBottomBar::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    if (!sender || sender->parent != this) {
        cInterfaceComponent::HandleMessage(sender, message, parameter);
        return;
    }
    // The test is an id range, so the four slider ids must stay consecutive in the enum, with no
    // other control between them. For this message the parameter points to a ControlValueMessage.
    if (message == MSG_VALUE_CHANGED && parameter && sender->childId >= BAR_TEMPO && sender->childId <= BAR_ZOOM) {
        OnSlider(sender->childId, reinterpret_cast<const ControlValueMessage*>(parameter)->value);
        return;
    }
    if (message == MSG_STATE_CHANGED && parameter) {
        const int32_t id = sender->childId;
        // Another id range: everything from BAR_SONG_START to BAR_STOP counts as transport. Here
        // the parameter points to the button's new state.
        if (id >= BAR_SONG_START && id <= BAR_STOP) {
            OnTransport(sender, id, *reinterpret_cast<const int32_t*>(parameter));
            return;
        }
    }
    cTrackBottomBar::HandleMessage(sender, message, parameter);
}

void cTrackArrangerBottomBar::OnSlider(int32_t childId, float value)
{
    if (!parentGrid)
        return;
    switch (childId) {
    case BAR_TEMPO:
        parentGrid->SetBPM(value);
        break;
    case BAR_SWING:
        parentGrid->SetSwing(value * kPercent);
        break;
    case BAR_VOLUME:
        parentGrid->SetVolume(value * kPercent);
        break;
    case BAR_ZOOM: {
        // The old zoom must be read before SetZoom replaces it. Going from 100 to 150 on the
        // slider gives 1.5 / 1.0, a ratio of 1.5, which the arranger uses to keep the same bars in
        // view.
        const float oldZoom = parentGrid->GetZoom();
        const float newZoom = value * kPercent;
        parentGrid->SetZoom(newZoom);
        if (cTrackArranger* arranger = parentGrid->GetArranger(); arranger && oldZoom > 0.0f)
            arranger->OnZoomChanged(newZoom / oldZoom);
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Transport
// ---------------------------------------------------------------------------------------------------------------

void cTrackArrangerBottomBar::OnTransport(cInterfaceObject* sender, int32_t childId, int32_t newState)
{
    cTrackArranger* arranger = parentGrid ? parentGrid->GetArranger() : nullptr;
    SongTransport& transport = GetSongTransport();
    SongData& song = GetSongData();
    switch (childId) {
    // Moves the view and the range to the first used bar, turns the loop off and stops playback.
    // The -1 leaves the vertical scroll as it is.
    case BAR_SONG_START: {
        const int32_t bar = song.GetFirstUsedBar();
        if (arranger) {
            arranger->ScrollTo(-1, bar);
            arranger->SetRange(bar);
        }
        SetLoopLit(false);
        if (arranger)
            arranger->StopPlayback(true);
        break;
    }
    case BAR_REWIND:
    case BAR_FAST_FORWARD:
        OnWind(childId, newState);
        break;
    // The loop can only be switched while the song is stopped; a click during playback is ignored.
    case BAR_LOOP:
        if (SongIsPlaying())
            break;
        if (!dynamic_cast<cInterfaceButton*>(sender)) {
            AssertFailure(kAssertSource, kAssertLoopNotAButton);
            break;
        }
        SetLoopLit(!IsLoopOn());
        break;
    // Unlike the song start button, this one moves only the view and the range and leaves playback
    // and the loop as they are.
    case BAR_SONG_END: {
        const int32_t bar = song.GetLastUsedBar();
        if (arranger) {
            arranger->ScrollTo(-1, bar);
            arranger->SetRange(bar);
        }
        break;
    }
    // Ignored while the song plays. Otherwise playback starts, any wind is ended, and Play becomes
    // the one lit transport button, which also puts out a wind light.
    case BAR_PLAY:
        if (SongIsPlaying())
            break;
        if (arranger)
            arranger->StartPlayback();
        transport.EndWind();
        SetGroupButtonLit(GROUP_TRANSPORT, BAR_PLAY, true);
        break;
    case BAR_STOP:
        if (arranger)
            arranger->StopPlayback(true);
        // An open plug-in is told about the stop; the transport lights are put out from here only
        // when none is open.
        if (cRavoPlugin* open = GetPluginManager().GetOpenPluginObject())
            open->OnHostStop();
        else
            UnlightTransportButtons();
        break;
    default:
        break;
    }
}

// Winding depends on whether the song plays. During playback the transport itself winds, and
// letting go returns to normal play; when stopped, a press just scrolls the view. windState
// remembers which of the two began, so that a release can be matched to it.
void cTrackArrangerBottomBar::OnWind(int32_t childId, int32_t newState)
{
    SongTransport& transport = GetSongTransport();
    const bool rewind = childId == BAR_REWIND;
    const uint32_t mode = rewind ? SongTransport::WIND_REWIND : SongTransport::WIND_FORWARD;
    const bool press = newState == BUTTON_ON;
    // Lights the wind button without exclusive, so Play stays lit beside it while the song winds.
    auto startWind = [&] {
        if (rewind)
            transport.Rewind();
        else
            transport.FastForward();
        windState = WIND_STATE_PLAYING;
        SetGroupButtonLit(GROUP_TRANSPORT, childId, false);
    };
    if (SongIsPlaying()) {
        // True only for this button's own direction, so pressing fast forward during a rewind
        // starts the other wind, while a repeated press of the same button changes nothing.
        const bool running = transport.GetWindMode() == mode;
        if (press) {
            if (!running)
                startWind();
        } else if (running) {
            // Ends the wind and lights Play exclusively, which puts the wind button's light out.
            transport.EndWind();
            SetGroupButtonLit(GROUP_TRANSPORT, BAR_PLAY, true);
            windState = WIND_STATE_NONE;
        } else {
            startWind();
        }
        return;
    }
    // The wind began during playback, but the song has stopped since. This release only clears the
    // state; it neither scrolls nor changes the lights.
    if (windState == WIND_STATE_PLAYING && !press) {
        windState = WIND_STATE_NONE;
        return;
    }
    if (!press) {
        UnlightTransportButtons();
        windState = WIND_STATE_NONE;
        return;
    }
    // The false selects the horizontal axis. Rewind moves the target 5 pixels towards the start
    // and fast forward 5 towards the end, and ScrollBy keeps it within the scroll range.
    if (cTrackArranger* arranger = parentGrid ? parentGrid->GetArranger() : nullptr)
        arranger->ScrollBy(false, rewind ? -kWindScrollPixels : kWindScrollPixels);
    // Exclusive here, since nothing is playing and no other transport button should stay lit; the
    // release puts the light out again.
    SetGroupButtonLit(GROUP_TRANSPORT, childId, true);
    windState = WIND_STATE_SCROLLING;
}
