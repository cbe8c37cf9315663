// cTrackRowHeader with its gauges, its number button and the undo records of mute, solo and reset.
//
// Index:
//   [SECTION] Gauges
//   [SECTION] The number button
//   [SECTION] The header
//   [SECTION] Undo records
#include "arranger/track_row_header.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "arranger/envelope_views.h"
#include "arranger/track_arranger.h"
#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "core/undo_manager.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "platform/log/debug_log.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"
#include "ui/interface_sprite.h"

namespace {

// Handed to AssertFailure when AskReset or OnResetConfirmed finds that the parent is not a
// cTrackArranger. The two numbers are fixed and do not follow the position of the calls in the
// source.
constexpr const char* kAssertSource = ".\\TrackScreen\\TrackRowHeader";
constexpr int kAssertResetAsked = 73;
constexpr int kAssertResetConfirmed = 184;

// Colours of the track number, indexed by the row state in Draw, so their order must match the
// values of the ROW_ constants.
constexpr uint32_t kRowColours[4] = {0xFFFFFFFF, 0xFFFF0000, 0xFFFFFF00, 0xFF808080};
// The reset question: Yes and No with the question icon.
constexpr uint32_t kResetQuestionFlags = DIALOG_BUTTON_YES | DIALOG_BUTTON_NO | DIALOG_ICON_QUESTION; // 0x1600
// Header geometry of the 159-pixel column at zoom 1, in pixels from the header's left.
constexpr float kStripHeight = 23.0f;
constexpr float kLabelX = 128.0f;
constexpr float kVolumeGaugeX = 66.0f;
constexpr float kPanGaugeX = 11.0f;
constexpr float kResetX = 150.0f;
// Drawn travel of the pan line. It is separate from kPanGaugePixels, the length the slider gets as
// pixelLength, so changing one does not change the other.
constexpr float kPanTravel = 43.0f;
constexpr float kPanGaugePixels = 100.0f;
constexpr float kRedGaugeX = 22.0f;

// A missing sprite counts as zero pixels wide, so layout sums go on without a null check at each
// use.
float WidthOf(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetWidth()) : 0.0f;
}

float HeightOf(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetHeight()) : 0.0f;
}

// Opaque grey for tinting a sprite. The clamp keeps a level above 1 from spilling into the
// neighbouring colour channel; 0.5 gives 127 and so 0xFF7F7F7F.
uint32_t Grey(float level)
{
    const auto v = static_cast<uint32_t>(std::clamp(level, 0.0f, 1.0f) * 255.0f);
    return 0xFF000000u | (v << 16) | (v << 8) | v;
}

// Takes ownership of the action: the undo manager gets it, or it is deleted here when there is
// none. Callers must not touch it afterwards.
void Record(cUndoAction* action)
{
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->AddAction(action, false);
    else
        delete action;
}

struct HeaderSprites
{
    Sprite* top;
    Sprite* middle;
    Sprite* bottom;
};

// Looked up again whenever the sprite table is another one (a new device's).
const HeaderSprites& SharedSprites()
{
    static HeaderSprites sprites{};
    static const void* from = nullptr;
    const GlobalScope* scope = GlobalScopeOrNull();
    const void* table = scope ? static_cast<const void*>(scope->spriteManager) : nullptr;
    // Without a global scope the table is null, which equals the starting value, so the sprites
    // stay null and Draw leaves them out. Once a table has been seen, any other pointer, null
    // included, triggers a new lookup.
    if (table != from) {
        from = table;
        sprites.top = FindInterfaceSprite("TrackRowHeaderTop");
        sprites.middle = FindInterfaceSprite("TrackRowHeaderMiddle");
        sprites.bottom = FindInterfaceSprite("TrackRowHeaderBottom");
    }
    return sprites;
}

// Rounds the zoom down to a font made for that tenth: 0.75 gives Zoom70 and exactly 0.8 gives
// Zoom80. Everything under 0.6 shares Zoom50, and 1.0 or more uses Zoom100.
Font* ZoomFont(float zoom)
{
    if (zoom < 0.6f)
        return FindInterfaceFont("Zoom50");
    if (zoom < 0.7f)
        return FindInterfaceFont("Zoom60");
    if (zoom < 0.8f)
        return FindInterfaceFont("Zoom70");
    if (zoom < 0.9f)
        return FindInterfaceFont("Zoom80");
    if (zoom < 1.0f)
        return FindInterfaceFont("Zoom90");
    return FindInterfaceFont("Zoom100");
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Gauges
// ---------------------------------------------------------------------------------------------------------------

cTrackRowHeaderSlider::cTrackRowHeaderSlider(cInterfaceObject* parentObject, float min, float max,
                                             float initialValue, const char* toolTip)
    : cInterfaceSlider(parentObject, min, max, initialValue, max - min, toolTip, 0)
{
    // The frame sprite sets the widget's size; if it is missing, width and height are both 0.
    frame_ = FindInterfaceSprite("GaugeFrame");
    width = WidthOf(frame_);
    height = HeightOf(frame_);
}

// Only sideways movement counts: DragBy gets the distance from pressX, and the mouse's y is
// ignored.
void cTrackRowHeaderSlider::Drag(float mouseX, float)
{
    DragBy(mouseX - pressX);
}

void cTrackRowHeaderSlider::SetPixelLength(float pixels)
{
    pixelLength = pixels;
}

// The top of the range and the starting value are both kDefaultTrackVolume, so a new track shows a
// full gauge and, within the range, can only be turned down.
cTrackVolSlider::cTrackVolSlider(cInterfaceObject* parentObject)
    : cTrackRowHeaderSlider(parentObject, 0.0f, kDefaultTrackVolume, kDefaultTrackVolume, GetText(427))
{
    gauge_ = FindInterfaceSprite("VolGauge");
}

void cTrackVolSlider::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    if (gauge_ && gauge_->texture) {
        // The gauge is cut to the value, its picture with it.
        const float fraction = Position();
        const float box[4] = {atX + 2.0f, atY + 2.0f, atX + 2.0f + WidthOf(gauge_) * fraction,
                              atY + 2.0f + HeightOf(gauge_)};
        // The right texture edge moves by the same fraction as the box, so the picture is cut off
        // and not squeezed. With a picture from u 0.2 to 0.6 and a fraction of 0.5, the edge is
        // 0.2 + 0.4 * 0.5 = 0.4.
        const float uv[4] = {gauge_->left, gauge_->top, gauge_->left + (gauge_->right - gauge_->left) * fraction,
                             gauge_->bottom};
        // At zero the box has no width, so only the frame is drawn.
        if (fraction > 0.0f)
            gauge_->DrawWithRects(box, uv, kWhiteColour);
    }
    if (frame_)
        frame_->Draw(atX, atY, kWhiteColour);
    // Runs after x and y hold this frame's place. The gauge is already drawn by now, so a value
    // changed in here shows from the next frame.
    Update();
}

cTrackPanSlider::cTrackPanSlider(cInterfaceObject* parentObject)
    : cTrackRowHeaderSlider(parentObject, -1.0f, 1.0f, 0.0f, GetText(106))
{
    pixelLength = kPanGaugePixels;
    blue_ = FindInterfaceSprite("BlueGauge");
    red_ = FindInterfaceSprite("RedGauge");
    line_ = FindInterfaceSprite("LineGauge");
}

void cTrackPanSlider::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    // Maps pan -1..1 to 0..1; the blue gauge fades as the red one brightens. Pan 0.5 gives 0.75:
    // blue is tinted at level 63, red at 191, and the line stands 0.75 * 43 + 2 = 34.25 pixels
    // from the left.
    const float rightward = (value + 1.0f) / 2.0f;
    const float a = 1.0f - rightward;
    if (blue_)
        blue_->Draw(atX + 2.0f, atY + 2.0f, Grey(a));
    if (red_)
        red_->Draw(atX + kRedGaugeX, atY + 2.0f, Grey(1.0f - a));
    if (line_)
        line_->Draw(atX + rightward * kPanTravel + 2.0f, atY + 2.0f, kWhiteColour);
    if (frame_)
        frame_->Draw(atX, atY, kWhiteColour);
    Update();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The number button
// ---------------------------------------------------------------------------------------------------------------

cTrackRowPlaybackButton::cTrackRowPlaybackButton(cTrackRowHeader* header) : cInterfaceObject(header), header_(header)
{
}

// Draws nothing: the header draws the number and sets this button's size just before calling here.
// What is left is the press, left for mute and right for solo, with left winning if both come in
// one frame.
void cTrackRowPlaybackButton::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    if (HasFlags(OBJ_DISABLED) || !IsMouseOver() || !IsMouseInHitShape())
        return;
    GlobalScope& scope = GetGlobalScope();
    InputState& input = scope.inputState;
    const bool left = input.GetLeftButton().JustPressed() != 0;
    const bool right = !left && input.GetRightButton().JustPressed() != 0;
    // A press that another widget holds the mouse for is not this button's.
    if ((!left && !right) || !scope.focusManager.TakeFocus(static_cast<uint32_t>(objectId)))
        return;
    // Focus was taken only to learn whether another widget holds the mouse. The press acts at once
    // and nothing is dragged, so it is given back straight away.
    scope.focusManager.ReleaseFocus(static_cast<uint32_t>(objectId));
    // The record must be built before the toggle, because its constructor reads the states of all
    // rows as the ones to go back to. All rows are kept since one click can change many of them
    // through solo.
    cTrackRowStateAction* action = left ? static_cast<cTrackRowStateAction*>(new cTrackMuteAction(header_))
                                        : static_cast<cTrackRowStateAction*>(new cTrackSoloAction(header_));
    if (left)
        header_->ToggleMute();
    else
        header_->ToggleSolo();
    // Must follow the toggle and come before Record, which gives the action away.
    action->TakeStatesAfter();
    Record(action);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The header
// ---------------------------------------------------------------------------------------------------------------

cTrackRowHeader::cTrackRowHeader(cTrackArranger* arranger, int32_t trackIndex)
    : cInterfaceObject(arranger), volumeGauge_(new cTrackVolSlider(this)), panGauge_(new cTrackPanSlider(this)),
      resetButton_(nullptr), numberButton_(new cTrackRowPlaybackButton(this)), trackIndex_(trackIndex)
{
    SharedSprites();
    const ButtonDescriptor reset{"TrackRowResetOff", "TrackRowResetOn", "TrackRowResetOver", "TrackRowResetColl",
                                 nullptr, 0, BUTTON_MOMENTARY};
    resetButton_ = new cInterfaceButton(this, &reset);
    resetButton_->SetListener(new TSpecificFunctor<cTrackRowHeader>(this, &cTrackRowHeader::AskReset), 0);
    // The button stays off until SetResetDisabled(false) is called.
    resetButton_->SetDisabled(true);
    // Clears the song's mute flag to agree with the ROW_NORMAL state set next, whatever the song
    // held before. The track header can be null, so it is checked here as elsewhere.
    if (SongTrackHeader* mix = GetSongData().GetTrackHeader(trackIndex_))
        mix->mute = 0;
    SetState(ROW_NORMAL, STATE_NOTIFY);
}

cTrackRowHeader::~cTrackRowHeader()
{
    delete volumeGauge_;
    delete panGauge_;
    delete resetButton_;
    delete numberButton_;
}

// The four widgets keep the pointer and not a copy of the numbers, so the array must outlive them
// or be replaced by another call. Presses on the number are tested against it too.
void cTrackRowHeader::SetHeaderArea(const float* area)
{
    volumeGauge_->hitShape = area;
    panGauge_->hitShape = area;
    resetButton_->hitShape = area;
    numberButton_->hitShape = area;
}

void cTrackRowHeader::SetResetDisabled(bool on)
{
    resetButton_->SetDisabled(on);
}

// Keeps the row's state and the song's mute flag in step, so state changes should come through
// here and not through SetState alone. Both kinds of muted row set the flag to 1; normal and solo
// rows clear it.
void cTrackRowHeader::SetRowState(int32_t rowState, uint32_t mode)
{
    if (SongTrackHeader* mix = GetSongData().GetTrackHeader(trackIndex_))
        mix->mute = rowState == ROW_MUTED || rowState == ROW_MUTED_BY_SOLO ? 1 : 0;
    SetState(rowState, mode);
}

// Moves the gauge only. The song's track header gets the new volume from the next Draw.
void cTrackRowHeader::SetVolumeSilent(float v)
{
    volumeGauge_->SetValue(v, VALUE_SILENT);
}

void cTrackRowHeader::SetPanSilent(float v)
{
    panGauge_->SetValue(v, VALUE_SILENT);
}

float cTrackRowHeader::GetVolume() const
{
    return volumeGauge_->value;
}

float cTrackRowHeader::GetPan() const
{
    return panGauge_->value;
}

void cTrackRowHeader::Draw(float atX, float atY, float zoom)
{
    x = atX;
    y = atY;
    const HeaderSprites& sprites = SharedSprites();
    const float topHeight = HeightOf(sprites.top);
    // Height left for the middle piece once the end pieces have theirs. With ends of 6 pixels
    // each, zoom 1 leaves 23 - 12 = 11, while zoom 0.5 gives 11.5 - 12 = -0.5; then the middle is
    // skipped and the bottom sits directly under the top.
    const float stretch = zoom * kStripHeight - (topHeight + HeightOf(sprites.bottom));
    if (sprites.top)
        sprites.top->Draw(atX, atY, kWhiteColour);
    if (stretch > 0.0f && sprites.middle && HeightOf(sprites.middle) > 0.0f)
        sprites.middle->DrawScaled(atX, atY + topHeight, 1.0f, stretch / HeightOf(sprites.middle), kWhiteColour);
    // Rounded down so that the bottom piece starts on a whole pixel when the stretch is
    // fractional.
    const float bottomY = std::floor(atY + topHeight + std::max(0.0f, stretch));
    if (sprites.bottom)
        sprites.bottom->Draw(atX, bottomY, kWhiteColour);
    const float headerHeight = bottomY + HeightOf(sprites.bottom) - atY;

    if (Font* font = ZoomFont(zoom)) {
        char label[8];
        std::snprintf(label, sizeof(label), "%02d", trackIndex_ + 1);
        const float labelY = atY + std::floor((headerHeight - font->lineHeight) / 2.0f);
        // The clamp keeps an unexpected state from reading outside the four colours.
        const uint32_t colour = kRowColours[std::clamp(state, 0, 3)];
        const float drawn = font->DrawText(atX + kLabelX, labelY, label, colour, FONT_FIXED_WIDTH);
        // The clickable size follows the text just drawn, so it must be set before the button's
        // Render tests the mouse. Without a font this whole block is skipped, and the number takes
        // no clicks in that frame.
        numberButton_->width = drawn;
        numberButton_->height = font->lineHeight;
        numberButton_->Render(atX + kLabelX, labelY);
    }

    // Centres the gauges on the stretched part: a stretch of 11 puts them (11 + 5) / 2 = 8 pixels
    // below the top.
    const float gaugeY = atY + std::floor((stretch + 5.0f) / 2.0f);
    volumeGauge_->Render(atX + kVolumeGaugeX, gaugeY);
    panGauge_->Render(atX + kPanGaugeX, gaugeY);
    // The gauges are the source for volume and pan, copied to the song on each Draw. A value
    // written straight into the track header is overwritten by the next Draw, so changes must go
    // through the gauges. Copying after their Render picks up a drag in the same frame.
    if (SongTrackHeader* mix = GetSongData().GetTrackHeader(trackIndex_)) {
        mix->volume = volumeGauge_->value;
        mix->pan = panGauge_->value;
    }
    resetButton_->Render(atX + kResetX, bottomY + resetButtonY_);
}

// While any row is solo, a click does not mute this row: it ends the solo and sets the rows back
// to normal. Otherwise it switches between muted by hand and normal; a row in any state but
// ROW_MUTED becomes muted.
void cTrackRowHeader::ToggleMute()
{
    cTrackArranger* arranger = dynamic_cast<cTrackArranger*>(parent);
    if (arranger && arranger->CountSoloRows() > 0) {
        arranger->SetAllRowStates(ROW_NORMAL);
        return;
    }
    SetRowState(state == ROW_MUTED ? ROW_NORMAL : ROW_MUTED, STATE_SILENT);
}

void cTrackRowHeader::ToggleSolo()
{
    cTrackArranger* arranger = dynamic_cast<cTrackArranger*>(parent);
    if (!arranger)
        return;
    // Only rows muted by hand stop a solo: the rows a solo mutes are what a second solo joins.
    if (arranger->CountRowsInState(ROW_MUTED) == 0) {
        if (state != ROW_SOLO) {
            // The other rows are dealt with first and this one set to solo last, so its own state
            // is the one that stands.
            arranger->MuteRowsForSolo();
            SetRowState(ROW_SOLO, STATE_SILENT);
            return;
        }
        // Another row is still solo, so this one only drops back among the muted. With tracks 1
        // and 2 solo, a right click on 2 mutes it, and one on 1 then finds a single solo and falls
        // through to set the rows to normal.
        if (arranger->CountSoloRows() > 1) {
            SetRowState(ROW_MUTED_BY_SOLO, STATE_SILENT);
            return;
        }
    }
    arranger->SetAllRowStates(ROW_NORMAL);
}

uint32_t cTrackRowHeader::AskReset(void*, void*)
{
    cTrackArranger* arranger = dynamic_cast<cTrackArranger*>(parent);
    if (!arranger) {
        AssertFailure(kAssertSource, kAssertResetAsked);
        return 0;
    }
    // With no envelope view showing there is no curve to reset, so no question is asked.
    if (arranger->GetEnvelopeView() == ENVELOPE_VIEW_OFF)
        return 0;
    // The dialog owns and deletes its answer.
    TFunctor* confirm = new TSpecificFunctor<cTrackRowHeader>(this, &cTrackRowHeader::OnResetConfirmed);
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(GetText(TEXT_CONFIRM_TITLE), GetText(TEXT_RESET_CURVE_QUESTION), kResetQuestionFlags,
                          confirm, nullptr, false);
    else
        delete confirm;
    return 0;
}

uint32_t cTrackRowHeader::OnResetConfirmed(void*, void*)
{
    cTrackArranger* arranger = dynamic_cast<cTrackArranger*>(parent);
    if (!arranger) {
        AssertFailure(kAssertSource, kAssertResetConfirmed);
        return 0;
    }
    const bool volume = arranger->GetEnvelopeView() == ENVELOPE_VIEW_VOLUME;
    // Must come before ResetCells: a curve reset action copies the curve's points while it is
    // being built, and afterwards the old ones are gone.
    Record(volume ? static_cast<cUndoAction*>(new cVolumeResetAction(trackIndex_))
                  : static_cast<cUndoAction*>(new cPanResetAction(trackIndex_)));
    GetSongData().ResetCells(trackIndex_, trackIndex_, 0, kSongBars - 1, volume ? CELL_RESET_VOLUME : CELL_RESET_PAN);
    GetSongData().SetModified(true);
    // The overlay must be told that the curve has changed; the undo record does the same after
    // Undo and Redo.
    arranger->InvalidateOverlay();
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Undo records
// ---------------------------------------------------------------------------------------------------------------

namespace {

// Fills one entry per track. A track without a header, or a missing arranger, is noted as
// ROW_NORMAL so that no entry is left unset.
void ReadStates(int8_t* states)
{
    cTrackArranger* arranger = GetTrackArranger();
    for (int32_t track = 0; track < kSongTracks; ++track) {
        const cTrackRowHeader* row = arranger ? arranger->GetRowHeader(track) : nullptr;
        states[track] = static_cast<int8_t>(row ? row->state : ROW_NORMAL);
    }
}

} // namespace

// Both lists start equal, so a record whose TakeStatesAfter was never called would redo to the
// states it began with.
cTrackRowStateAction::cTrackRowStateAction(cTrackRowHeader* rowHeader) : header(rowHeader)
{
    size = static_cast<int32_t>(sizeof(*this));
    ReadStates(before);
    ReadStates(after);
}

void cTrackRowStateAction::TakeStatesAfter()
{
    ReadStates(after);
}

// Goes through SetRowState, so the song's mute flags come back along with the row states. Tracks
// that have no header now are passed over.
void cTrackRowStateAction::Apply(const int8_t* states)
{
    cTrackArranger* arranger = GetTrackArranger();
    if (!arranger)
        return;
    for (int32_t track = 0; track < kSongTracks; ++track)
        if (cTrackRowHeader* row = arranger->GetRowHeader(track))
            row->SetRowState(states[track], STATE_SILENT);
}

void cTrackRowStateAction::Redo()
{
    Apply(after);
}

void cTrackRowStateAction::Undo()
{
    Apply(before);
}

cCurveResetAction::cCurveResetAction(int32_t curveTrack, bool volume) : track(curveTrack), volume_(volume)
{
    // The saved points make up 4480 bytes of this, with 16 added.
    size = static_cast<int32_t>(sizeof(savedValues)) + 16; // 4496
    for (int32_t p = 0; p < kCurvePoints; ++p)
        savedValues[p] = GetCurvePoint(track, p, volume_);
}

// Runs the reset again over the same bars, first to last, so the record needs to store only the
// curve from before it.
void cCurveResetAction::Redo()
{
    GetSongData().ResetCells(track, track, 0, kSongBars - 1, volume_ ? CELL_RESET_VOLUME : CELL_RESET_PAN);
    if (cTrackArranger* arranger = GetTrackArranger())
        arranger->InvalidateOverlay();
}

// Writes back every saved point, for the volume or the pan curve as volume_ says; the other curve
// is left alone.
void cCurveResetAction::Undo()
{
    for (int32_t p = 0; p < kCurvePoints; ++p)
        SetCurvePoint(track, p, volume_, savedValues[p]);
    if (cTrackArranger* arranger = GetTrackArranger())
        arranger->InvalidateOverlay();
}
