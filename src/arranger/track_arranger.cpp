// cTrackArranger: the arranger grid, its mouse modes, its bar header and the playback it starts.
//
// Index:
//   [SECTION] Construction
//   [SECTION] Select modes and messages
//   [SECTION] The frame
//   [SECTION] Scrolling
//   [SECTION] The mouse
//   [SECTION] The context menu
//   [SECTION] Archive drops
//   [SECTION] Drawing
//   [SECTION] Bar header and range
//   [SECTION] Playback
//   [SECTION] Song-wide edits
//   [SECTION] Row headers and envelope views
#include "arranger/track_arranger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

#include "arranger/envelope_views.h"
#include "arranger/track_actions.h"
#include "arranger/track_bottom_bar.h"
#include "arranger/track_grid.h"
#include "arranger/track_row_header.h"
#include "arranger/track_top_bar.h"
#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "core/app_settings.h"
#include "core/device_viewports.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/input_state.h"
#include "core/key_shortcuts.h"
#include "core/layout_scripts.h"
#include "core/script.h"
#include "core/sound_fx_manager.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "core/undo_manager.h"
#include "fx/fx_bus.h"
#include "fx/fx_chain_palette.h"
#include "fx/master_fx.h"
#include "fx/plugin_manager.h"
#include "gfx/batch_renderer.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gfx/sprite_batch.h"
#include "gfx/sprite_manager.h"
#include "media/file_manager.h"
#include "media/sound_clip_archive.h"
#include "platform/log/debug_log.h"
#include "platform/window/cursors.h"
#include "platform/window/virtual_keys.h"
#include "song/palette.h"
#include "song/palette_lists.h"
#include "song/sample_palette.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "song/sound_clip.h"
#include "song/load_save.h"
#include "studio/sample_studio.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_menu.h"
#include "ui/interface_scroll_bar.h"
#include "ui/interface_text.h"
#include "ui/interface_fonts.h"

namespace {

// Runs the arranger grid frame by frame. Draw eases the scroll position, handles the mouse and
// then draws the header, cells, scroll bars, buttons and row headers. The mouse code turns the
// pointer into a track and bar and hands them to the current mouse mode, so a drag, band or
// envelope stroke lasts over many frames until its button is let go. The scroll bars give the
// target, the scroll position follows it, and the first bar and track worked out from it place
// what is drawn and hit. Cell edits go into the undo history, while the song-wide resets empty it.
cTrackArranger* g_trackArranger = nullptr;

constexpr const char* kAssertSource = ".\\TrackScreen\\TrackArranger";
constexpr int kAssertNotOnRootScreen = 42;

// Bars and tracks of the song, as the arranger counts them.
constexpr int32_t kLastBar = kSongBars - 1;
constexpr int32_t kLastTrack = kSongTracks - 1;
// The bar header's height over the grid, and the room the scroll bars take.
constexpr float kHeaderHeight = 18.0f;
constexpr float kScrollBarRoom = 23.0f;
// The part of a cell above its lower strip, at zoom 1: a press below it starts a rubber band.
constexpr float kClipStripHeight = 23.0f;
// Edge scrolling starts this near the grid's edges (not scaled) and moves this many pixels a frame.
constexpr float kEdgeScrollMargin = 60.0f;
constexpr float kEdgeScrollStep = 5.0f;
constexpr float kFollowStep = 5.0f;
// The scroll range covers the last used bar and this many more, within these bounds.
constexpr int32_t kBarsBeyondSong = 30;
constexpr int32_t kMinBarsShown = 60;
constexpr int32_t kDragBarsBeyondCursor = 4;
constexpr uint32_t kEditorMarkColour = 0xFFF5A623;
// The share of the remaining way covered in one frame. From 0 towards 80 the position goes to 10,
// then 18, then 25, so a scroll starts fast and slows down as it arrives.
constexpr float kScrollEase = 0.125f;

constexpr uint32_t kRangeFill = 0x208B7CD6;
constexpr uint32_t kRangeHeaderColour = 0xFF8B7CD6;
constexpr uint32_t kRubberBandFill = 0x80FFFFFF;
constexpr uint32_t kRubberBandOutline = 0x90FFFFFF;
constexpr uint32_t kClipNameDialogFlags = 0xA2000;
constexpr uint32_t kCloneNameDialogFlags = 0x92000;
constexpr int kDefaultSongNameText = 206;
constexpr int kClipNameLimit = 20;

constexpr uint32_t kMuteButtonFlags = 0x40008;   // takes its press, clicks
constexpr uint32_t kSelectButtonFlags = 0x48;    // undoable value, clicks
constexpr uint32_t kMuteDescriptorFlags = BUTTON_MOMENTARY;
constexpr uint32_t kSelectDescriptorFlags = BUTTON_LATCHING;

bool SettingOn(size_t index)
{
    // A setting that can't be found counts as off.
    const Preferences::cPrefVal* setting = GetPrefVal(index);
    return setting && setting->value != 0;
}

float WidthOf(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetWidth()) : 0.0f;
}

float HeightOf(const Sprite* sprite)
{
    return sprite ? static_cast<float>(sprite->GetHeight()) : 0.0f;
}

void RecordAction(cUndoAction* action)
{
    // Takes over the action: it goes to the undo manager, or is deleted here when there is none,
    // so a caller can pass a new action and forget it.
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->AddAction(action, false);
    else
        delete action;
}

void SetCursorShape(uint32_t cursorId)
{
    if (GetGlobalScope().changeCursor)
        GetGlobalScope().changeCursor(cursorId);
}

void PlaySound(uint32_t sound)
{
    if (SoundFXManager* sounds = GetGlobalScope().interfaceSounds)
        sounds->Play(sound);
}

bool FortyFiveDegree()
{
    const AppSettings* settings = GetGlobalScope().appSettings;
    return settings && settings->IsFortyFiveDegree();
}

// The sprites drawn in each frame, kept by pointer to save a lookup by name for every cell. Any of
// them can be null, so test one before drawing it.
struct ArrangerSprites
{
    Sprite* empty;
    Sprite* single;
    Sprite* singleLit;
    Sprite* headerMiddle;
    Sprite* headerLeft;
    Sprite* headerRight;
    Sprite* topMask;
    Sprite* bottomMask;
    Sprite* selected;
    Sprite* select;
    Sprite* playbar;
    Sprite* lineHandle;
    Sprite* selectBackground;
};

// Looked up again whenever the sprite table is another one (a new device's).
const ArrangerSprites& Sprites()
{
    static ArrangerSprites sprites{};
    static const void* from = nullptr;
    SpriteManager* manager = GetGlobalScope().spriteManager;
    const void* table = manager ? static_cast<const void*>(manager->records) : nullptr;
    // Before there is a sprite table both sides are null, and the empty set comes back without a
    // lookup.
    if (table == from)
        return sprites;
    from = table;
    // Emptied before the new lookup, so that a table that has gone leaves null sprites behind and
    // not pointers into the old one.
    sprites = ArrangerSprites{};
    if (!manager)
        return sprites;
    sprites.empty = manager->FindSprite("SoundClipEmpty", true);
    sprites.single = manager->FindSprite("SoundClipSingle", true);
    sprites.singleLit = manager->FindSprite("SoundClipSingleLit", true);
    sprites.headerMiddle = manager->FindSprite("TrackColumnHeaderMiddle", true);
    sprites.headerLeft = manager->FindSprite("TrackColumnHeaderLeft", true);
    sprites.headerRight = manager->FindSprite("TrackColumnHeaderRight", true);
    sprites.topMask = manager->FindSprite("TopTrackMask", true);
    sprites.bottomMask = manager->FindSprite("BottomTrackMask", true);
    sprites.selected = manager->FindSprite("SoundClipSelected", true);
    sprites.select = manager->FindSprite("SoundClipSelect", true);
    sprites.playbar = manager->FindSprite("Playbar", true);
    sprites.lineHandle = manager->FindSprite("LineHandle", true);
    sprites.selectBackground = manager->FindSprite("SelectBackground", true);
    return sprites;
}

// No voice may read, and no effect run on, what a palette clear frees.
void StopVoicesAndEffects()
{
    // Held over both steps, so that nothing that takes the same lock can run between the voices'
    // stop and the bus's reset.
    std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
    if (SoundClipQue* voices = GetSoundClipQue())
        voices->StopAll(nullptr);
    if (FXBus* bus = GetFXBus())
        bus->Reset();
}

} // namespace

cTrackArranger* GetTrackArranger()
{
    return g_trackArranger;
}

void SetTrackArranger(cTrackArranger* arranger)
{
    g_trackArranger = arranger;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Construction
// ---------------------------------------------------------------------------------------------------------------

cTrackArranger::cTrackArranger(TrackGrid* parentGrid, float screenWidth)
    : cInterfaceComponent(parentGrid), parentGrid_(parentGrid), clipboard_(this), selection_(this),
      cellBatch_(new SpriteBatch)
{
    if (!parentGrid)
        AssertFailure(kAssertSource, kAssertNotOnRootScreen);
    // The grid takes the mouse focus and shows its tool tip under this id. A press takes the focus
    // with it, and the end of the gesture must release it with the same id.
    gridObjectId_ = static_cast<int32_t>(GetGlobalScope().focusManager.NewID());
    // Read before the row headers and scroll bars are made, because their constructors and setters
    // take the offsets it fills in.
    ReadLayout();
    rowHeaders_.reserve(kSongTracks);
    for (int32_t track = 0; track < kSongTracks; ++track) {
        auto* row = new cTrackRowHeader(this, track);
        row->SetResetButtonY(resetButtonY_);
        row->SetHeaderArea(rowHeaderArea_);
        rowHeaders_.push_back(row);
    }
    Sprites();
    const float w = screenWidth - kRowHeaderWidth - 5.0f + horizScrollOffW_;
    horizBarVisibleLength_ = w - kScrollBarRoom;
    // The length and range given here hold until the first frame, when LayoutScrollBars works out
    // the range from the song and places both bars.
    horizBar_ = new cInterfaceScrollBarHorizBack(this, 70.0f, horizBarVisibleLength_, 0.0f, w, nullptr,
                                                 horizScrollOffX_, horizScrollOffY_);
    horizBar_->SetValueListener(new TSpecificFunctor<cTrackArranger>(this, &cTrackArranger::OnHorizontalScroll));
    vertBar_ = new cInterfaceScrollBarVertBack(this, 99.0f, 10.0f, 0.0f, 400.0f, nullptr, vertScrollOffX_,
                                               vertScrollOffY_, nullptr, nullptr, nullptr);
    vertBar_->SetValueListener(new TSpecificFunctor<cTrackArranger>(this, &cTrackArranger::OnVerticalScroll));
    CreateButtons();
    Script layout;
    if (LoadLayoutScript("TrackArranger", layout, false))
        children.LoadLayout(layout);
    // The buttons' places are design pixels of the small screen.
    children.ScaleAll();
    // The buttons exist by now. Starting with clip mode on fulfils from the first frame the rule
    // HandleMessage keeps, that at least one of the three modes is on.
    SetClipSelectMode(true);
    SetVolSelectMode(false);
    SetPanSelectMode(false);
    CreateContextMenu();
    envelopes_ = new cArrangerEnvelopes(this);
    // Kept in a member because the destructor must take the same functor out of the song's
    // listeners again.
    songCleared_ = new TSpecificFunctor<cTrackArranger>(this, &cTrackArranger::OnSongCleared);
    GetSongData().AddClearListener(songCleared_);
    // The dashes move only while a rubber band is dragged, when the held button draws every frame anyway.
    rubberBandPulse_.asksForFrames = 0;
    rubberBandPulse_.Start(0.0f, 1.0f, 0.01f, 0, nullptr, &rubberBandPulseValue_, true);
    // First sizes for whatever asks before a frame has been drawn; UpdateMouse works them out
    // again on each frame, without the rounding.
    cellWidth_ = std::floor(Zoom() * kArrangerCellWidth);
    cellHeight_ = std::floor(Zoom() * kArrangerCellHeight);
}

cTrackArranger::~cTrackArranger()
{
    // Cursor actions in the undo history can outlive the arranger, so their shared target is
    // dropped before anything here is torn down.
    cCursorAction::ForgetArranger(this);
    // A newer arranger may have been registered meanwhile, and that one must stay.
    if (g_trackArranger == this)
        g_trackArranger = nullptr;
    GetGlobalScope().focusManager.ReleaseFocus(static_cast<uint32_t>(gridObjectId_));
    selection_.Clear();
    DropPendingClip();
    delete envelopes_;
    envelopes_ = nullptr;
    for (cTrackRowHeader* row : rowHeaders_)
        delete row;
    rowHeaders_.clear();
    // Out of the song's list before it is deleted, or the next song clear would call a freed
    // functor.
    GetSongData().RemoveClearListener(songCleared_);
    delete songCleared_;
    delete contextMenu_;
    delete horizBar_;
    delete vertBar_;
    delete cellBatch_;
}

void cTrackArranger::ReadLayout()
{
    Script layout;
    // Without the script or its node the members keep their default values, and construction goes
    // on with those.
    if (!LoadLayoutScript("TrackArranger", layout, false) || !layout.EnterNode("Layout"))
        return;
    layout.GetFloat("ResetButtonY", resetButtonY_);
    layout.GetFloat("VertScrollOffX", vertScrollOffX_);
    layout.GetFloat("VertScrollOffY", vertScrollOffY_);
    layout.GetFloat("VertScrollOffH", vertScrollOffH_);
    layout.GetFloat("HorizScrollOffX", horizScrollOffX_);
    layout.GetFloat("HorizScrollOffY", horizScrollOffY_);
    layout.GetFloat("HorizScrollOffW", horizScrollOffW_);
    layout.LeaveNode();
}

void cTrackArranger::CreateButtons()
{
    struct ButtonSpec
    {
        int32_t childId;
        float x, y;
        ButtonDescriptor descriptor;
        int textId;
        uint32_t flags;
    };
    // One row per button: child id, place in design pixels, faces, tool tip text and flags. The
    // constructor scales the places afterwards with ScaleAll.
    const ButtonSpec specs[] = {
        {ARRANGER_MUTE_BUTTON, 959, 0, {"MuteOff", "MuteOn", "MuteOver", "MuteColl", nullptr, 0, kMuteDescriptorFlags},
         190, kMuteButtonFlags},
        {ARRANGER_PAN_SELECT_BUTTON, 85, -11,
         {"PanSelectModeOff", "PanSelectModeOn", "PanSelectModeOver", "SelectModeColl", nullptr, 0,
          kSelectDescriptorFlags},
         191, kSelectButtonFlags},
        {ARRANGER_VOL_SELECT_BUTTON, 49, -11,
         {"VolSelectModeOff", "VolSelectModeOn", "VolSelectModeOver", "SelectModeColl", nullptr, 0,
          kSelectDescriptorFlags},
         192, kSelectButtonFlags},
        {ARRANGER_CLIP_SELECT_BUTTON, 13, -11,
         {"ClipSelectModeOff", "ClipSelectModeOn", "ClipSelectModeOver", "SelectModeColl", nullptr, 0,
          kSelectDescriptorFlags},
         193, kSelectButtonFlags},
    };
    for (const ButtonSpec& spec : specs) {
        // A copy, since the table is const and the tool tip's text is looked up at run time.
        ButtonDescriptor descriptor = spec.descriptor;
        descriptor.toolTip = GetText(spec.textId);
        auto* button = new cInterfaceButton(this, &descriptor);
        button->SetFlags(spec.flags, true);
        children.AddChild(button, spec.x, spec.y, spec.childId, this, CHILD_OWNED);
        // The select buttons are stored by their distance from the clip button's id: with ids from
        // 3 down, id 2 goes into slot 1. The mode setters and getters use the fixed slots 0, 1 and
        // 2, so the ids must stay consecutive.
        if (spec.childId == ARRANGER_MUTE_BUTTON)
            muteButton_ = button;
        else
            selectButtons_[ARRANGER_CLIP_SELECT_BUTTON - spec.childId] = button;
    }
    muteButton_->SetListener(new TSpecificFunctor<cTrackArranger>(this, &cTrackArranger::OnMuteButton), 0);
}

uint32_t cTrackArranger::OnMuteButton(void*, void*)
{
    // The driver toggles and reports the new state, and the button's look follows that answer. It
    // can't drift away from what is heard, even if something else has toggled the mute before.
    const bool muted = GetSoundDriver().ToggleMute() != 0;
    muteButton_->SetFlags(BUTTON_PULSING, muted);
    // Muted, it shows its muted face whatever the pulse and the mouse: the pulse alone can look like playing.
    if (muted)
        muteButton_->SetSprites("MuteOn", nullptr, "MuteOn", "MuteColl");
    else
        muteButton_->SetSprites("MuteOff", nullptr, "MuteOver", "MuteColl");
    return 0;
}

const SpriteBatch& cTrackArranger::GetCellBatch() const
{
    return *cellBatch_;
}

float cTrackArranger::Zoom() const
{
    // A factor, with 1 for full size; without a parent grid the arranger draws at full size.
    return parentGrid_ ? parentGrid_->GetZoom() : 1.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Select modes and messages
// ---------------------------------------------------------------------------------------------------------------

namespace {

void SetButtonOn(cInterfaceButton* button, bool on)
{
    // Silent, so that setting a mode from code doesn't come back through HandleMessage and clear
    // the selection.
    if (button)
        button->SetState(on ? BUTTON_ON : BUTTON_OFF, STATE_SILENT);
}

bool IsButtonOn(const cInterfaceButton* button)
{
    return button && button->state == BUTTON_ON;
}

} // namespace

// selectButtons_ holds the clip, vol and pan buttons, in the order of their child ids from 3 down.
void cTrackArranger::SetClipSelectMode(bool on)
{
    SetButtonOn(selectButtons_[0], on);
}

void cTrackArranger::SetVolSelectMode(bool on)
{
    SetButtonOn(selectButtons_[1], on);
}

void cTrackArranger::SetPanSelectMode(bool on)
{
    SetButtonOn(selectButtons_[2], on);
}

bool cTrackArranger::IsClipSelectMode() const
{
    return IsButtonOn(selectButtons_[0]);
}

bool cTrackArranger::IsVolSelectMode() const
{
    return IsButtonOn(selectButtons_[1]);
}

bool cTrackArranger::IsPanSelectMode() const
{
    return IsButtonOn(selectButtons_[2]);
}

void cTrackArranger::HandleMessage(cInterfaceObject* sender, uint32_t, uintptr_t)
{
    // A null sender could match a button slot that is still empty, hence the separate test for
    // null below.
    const bool fromSelectButton = std::find(std::begin(selectButtons_), std::end(selectButtons_), sender) !=
                                  std::end(selectButtons_);
    if (!fromSelectButton || !sender)
        return;
    // A selection made under the old modes is dropped. Any mix of the three modes can be on, but
    // not none: the last one switched off is put back on, silently, so that it sends no second
    // message here.
    selection_.Clear();
    if (!IsClipSelectMode() && !IsVolSelectMode() && !IsPanSelectMode())
        sender->SetState(BUTTON_ON, STATE_SILENT);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The frame
// ---------------------------------------------------------------------------------------------------------------

void cTrackArranger::Draw(float atX, float atY, float drawWidth, float drawHeight)
{
    x = atX;
    y = atY;
    width = drawWidth;
    height = drawHeight;
    rubberBandPulse_.Update();
    // The ramp runs once from 0 to 1, so it is started again at its end to keep the dashes moving.
    if (rubberBandPulseValue_ >= 1.0f)
        rubberBandPulse_.Start(0.0f, 1.0f, 0.01f, 0, nullptr, &rubberBandPulseValue_, true);
    // Before the mouse, because finding the cell under the pointer needs this frame's first bar
    // and track and their offsets.
    UpdateScroll(false);
    // The pointer is tested against the grid rectangle DrawGrid stored in the last frame; the new
    // one is stored further down.
    UpdateMouse();

    // With the 45-degree setting the header starts 18 pixels left of the grid's edge. In both
    // cases it is given 18 pixels more width than the grid.
    const float headerX = atX + kRowHeaderWidth - (FortyFiveDegree() ? kHeaderHeight : 0.0f);
    DrawBarHeader(headerX, atY, drawWidth - 182.0f + kHeaderHeight);
    // The 41 pixels are the header's 18 above the cells and the scroll bar's 23 below them: a
    // height of 600 leaves 559 for the grid.
    DrawGrid(atX + kRowHeaderWidth, atY + kHeaderHeight, drawWidth - 182.0f, drawHeight - 41.0f);
    // What is collected inside a clip viewport is drawn while that viewport still clips it.
    FlushCollected();
    ResetViewport();
    LayoutScrollBars(atX, atY, drawWidth, drawHeight);

    const ArrangerSprites& sprites = Sprites();
    if (sprites.topMask)
        sprites.topMask->Draw(atX, atY - 20.0f, kWhiteColour);
    if (sprites.bottomMask)
        sprites.bottomMask->Draw(atX, atY + drawHeight - HeightOf(sprites.bottomMask), kWhiteColour);

    // The mute button's black, disabled face goes under its own drawing, as its shadow.
    if (muteButton_) {
        const ChildRecord* record = nullptr;
        // The button's place is kept in the child list's record and not taken from the button, so
        // the record has to be found first.
        for (const ChildRecord& r : children.records)
            if (r.object == muteButton_)
                record = &r;
        if (record) {
            // The shadow borrows the button itself for one extra drawing. All the flags are put
            // back as they were, or the button would stay black and deaf to the mouse, and a hover
            // or pulse bit could be lost.
            const uint32_t saved = muteButton_->flags;
            muteButton_->SetFlags(BUTTON_BLACK | OBJ_DISABLED, true);
            muteButton_->Render(atX + record->x, atY + record->y);
            muteButton_->flags = saved;
        }
    }
    // The scroll bars where the layout placed them, over the masks, with the buttons.
    horizBar_->Render(horizBar_->x, horizBar_->y);
    vertBar_->Render(vertBar_->x, vertBar_->y);
    children.RenderAll(atX, atY);
    DrawRowHeaders(atX, atY + kHeaderHeight, drawHeight - 41.0f);
    FlushCollected();
    ResetViewport();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Scrolling
// ---------------------------------------------------------------------------------------------------------------

void cTrackArranger::SmoothScrollAxis(int32_t& current, int32_t target, float cellSize, int32_t& first,
                                      float& offset, bool snap)
{
    // Between frames the position is kept in whole pixels; the fraction counts only for this
    // frame's first cell and offset.
    float position = static_cast<float>(current);
    if (current != target) {
        if (snap) {
            position = static_cast<float>(target);
        } else {
            // Closer than 8 pixels an eighth of the way is less than one pixel, which the cast to
            // int would swallow. The step is then a whole pixel in the right direction, so the
            // position does reach its target: 7 pixels away, 0.875 becomes 1.
            float step = static_cast<float>(target - current) * kScrollEase;
            if (std::fabs(step) < 1.0f)
                step = target > current ? 1.0f : -1.0f;
            position += step;
        }
    }
    // The first cell is worked out even when nothing moved: a new zoom changes the cells under the position.
    if (cellSize <= 0.0f)
        return;
    // Splits the position into the first visible cell and how far it hangs out at the near edge.
    // At position 250 with cells of 100, the first cell is 2 and the offset is -50; the offset is
    // zero or negative.
    first = static_cast<int32_t>(position / cellSize);
    offset = -(position - static_cast<float>(first) * cellSize);
    current = static_cast<int32_t>(position);
}

void cTrackArranger::UpdateScroll(bool snap)
{
    // With snap both axes jump to their targets. That is used after a zoom or a shortened range,
    // where easing would pass over places that no longer fit the range.
    SmoothScrollAxis(scrollY_, vertTarget_, cellHeight_, firstTrack_, offsetY_, snap);
    SmoothScrollAxis(scrollX_, horizTarget_, cellWidth_, firstBar_, offsetX_, snap);
}

uint32_t cTrackArranger::OnHorizontalScroll(void*, void*)
{
    // Just the target changes here; UpdateScroll moves the view towards it over the next frames.
    horizTarget_ = static_cast<int32_t>(horizBar_->value);
    return 0;
}

uint32_t cTrackArranger::OnVerticalScroll(void*, void*)
{
    vertTarget_ = static_cast<int32_t>(vertBar_->value);
    return 0;
}

float cTrackArranger::GetHorizontalTotal() const
{
    return horizBar_->total;
}

void cTrackArranger::ScrollBy(bool vertical, float pixels)
{
    if (vertical) {
        // The bar holds the value within its range, so the target is read back from it and not
        // added up here.
        vertBar_->ScrollBy(pixels);
        vertTarget_ = static_cast<int32_t>(vertBar_->value);
    } else {
        horizBar_->ScrollBy(pixels);
        horizTarget_ = static_cast<int32_t>(horizBar_->value);
    }
}

void cTrackArranger::OnZoomChanged(float ratio)
{
    if (ratio == 0.0f)
        return;
    // Zoom reads the parent grid, so the parent must have its new zoom before this is called. The
    // ratio is the new zoom over the old one.
    cellWidth_ = Zoom() * kArrangerCellWidth;
    cellHeight_ = Zoom() * kArrangerCellHeight;
    // The new range first, so that the scaled value is not held to the old one.
    horizBar_->SetRange(horizBar_->total * ratio, -1.0f, -1.0f);
    // Scaling value and range alike keeps the same bar at the left edge: going from zoom 1 to 0.5,
    // 800 of 4000 becomes 400 of 2000. As the change is silent, the target is set by hand on the
    // next line.
    horizBar_->SetValue(horizBar_->value * ratio, CONTROL_SILENT);
    horizTarget_ = static_cast<int32_t>(horizBar_->value);
    UpdateScroll(true);
}

void cTrackArranger::ScrollTo(int32_t track, int32_t bar)
{
    // Puts the wanted cell in the middle and holds the result within the ends: for cell 50 with 20
    // visible the first is 40, for cell 5 it is 0, and with 100 cells it is 80 at most.
    auto centre = [](int32_t index, int32_t visible, int32_t count) {
        return std::clamp(index - visible / 2, 0, std::max(0, count - visible));
    };
    // A track or bar of -1 leaves that axis alone. The total is tested because it is divided by
    // just below. How many cells are visible comes from the last grid drawing.
    if (track != -1 && vertBar_->total > 0.0f) {
        const int32_t first = centre(track, lastTrackDrawn_ - firstTrack_, kSongTracks);
        vertBar_->SetFraction(std::clamp(static_cast<float>(first) * cellHeight_ / vertBar_->total, 0.0f, 1.0f));
        vertTarget_ = static_cast<int32_t>(vertBar_->value);
    }
    if (bar != -1 && horizBar_->total > 0.0f) {
        const int32_t first = centre(bar, lastBarDrawn_ - firstBar_, kSongBars);
        horizBar_->SetFraction(std::clamp(static_cast<float>(first) * cellWidth_ / horizBar_->total, 0.0f, 1.0f));
        horizTarget_ = static_cast<int32_t>(horizBar_->value);
    }
}

void cTrackArranger::LayoutScrollBars(float atX, float atY, float drawWidth, float drawHeight)
{
    SongData& song = GetSongData();
    // The range grows with the song: a last used bar of 100 gives 131 cells' worth of room less
    // one, that is 130 bars, while a last used bar of 10 still gives the minimum of 60.
    int32_t barsShown = std::clamp(song.GetLastUsedBar() + kBarsBeyondSong, kMinBarsShown, kSongBars);
    // During a clip drag the range reaches at least 4 bars past the cursor, which follows the
    // pointer, so clips can be carried beyond the end shown so far.
    if (mouseMode_ == MOUSE_MODE_CLIP_DRAG)
        barsShown = std::min(kSongBars, std::max(barsShown, cursorBar_ + kDragBarsBeyondCursor));
    horizBar_->SetRange(static_cast<float>(barsShown) * kArrangerCellWidth * Zoom(), -1.0f, -1.0f);
    // A shorter song or a smaller zoom can leave the value past the new end. The view then jumps
    // along with it, so that no empty space beyond the range is shown.
    if (horizBar_->ClampToEnd()) {
        horizTarget_ = static_cast<int32_t>(horizBar_->value);
        UpdateScroll(true);
    }
    // The places are stored here, and Draw renders the bars from them later, after the masks.
    horizBar_->x = atX + kRowHeaderWidth;
    horizBar_->y = atY + drawHeight - kScrollBarRoom;
    const float vertLength = drawHeight - kHeaderHeight + vertScrollOffH_;
    vertBar_->SetLength(vertLength);
    vertBar_->SetRange(Zoom() * kArrangerCellHeight * kSongTracks - 10.0f, -1.0f, vertLength);
    // The same correction as for the horizontal bar, for a taller window or a smaller zoom.
    if (vertBar_->ClampToEnd()) {
        vertTarget_ = static_cast<int32_t>(vertBar_->value);
        UpdateScroll(true);
    }
    vertBar_->x = atX + drawWidth - kScrollBarRoom;
    vertBar_->y = atY + kHeaderHeight;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The mouse
// ---------------------------------------------------------------------------------------------------------------

void cTrackArranger::SetMouseMode(int32_t mode)
{
    mouseMode_ = mode;
    // No cell has the number -1, so the next comparison with the pointer's cell counts as a move.
    // StartRubberBand relies on this to select the pressed cell at once.
    previousBar_ = -1;
    previousTrack_ = -1;
}

bool cTrackArranger::IsInGesture() const
{
    // The plain volume and pan views are left out: showing an envelope is no gesture, drawing in
    // it is.
    return mouseMode_ == MOUSE_MODE_CLIP_DRAG || mouseMode_ == MOUSE_MODE_RUBBER_BAND ||
           mouseMode_ == MOUSE_MODE_VOLUME_DRAW || mouseMode_ == MOUSE_MODE_PAN_DRAW;
}

void cTrackArranger::SetCursor(int32_t track, int32_t bar)
{
    // Held within the song, so callers such as undo can pass a cell without checking it.
    cursorTrack_ = std::clamp(track, 0, kLastTrack);
    cursorBar_ = std::clamp(bar, 0, kLastBar);
}

void cTrackArranger::MoveCursorToMouse(bool record)
{
    // A click on the cursor cell moves nothing, so it leaves no step in the history that undoes nothing.
    if (record && (mouseTrack_ != cursorTrack_ || mouseBar_ != cursorBar_))
        RecordAction(new cCursorAction(mouseTrack_, mouseBar_, this));
    // After the action has been built, since its constructor reads the arranger's cursor as the
    // old cell.
    SetCursor(mouseTrack_, mouseBar_);
}

void cTrackArranger::UpdateMouse()
{
    const float zoom = Zoom();
    cellWidth_ = zoom * kArrangerCellWidth;
    cellHeight_ = zoom * kArrangerCellHeight;
    // Whole bars that fit into the grid's width, used by FollowPlayback to find the middle: 1050
    // pixels with cells of 100 give 10.
    visibleBars_ = cellWidth_ > 0.0f ? static_cast<int32_t>(gridRect_[2] / cellWidth_) : 0;
    InputState& input = GetGlobalScope().inputState;
    const bool archiveDrag = input.IsDragging() && input.dragKind == DRAG_SOUND_CLIP;
    // Refused anew in each frame until DropArchiveClip allows it, so a pointer that leaves the
    // grid or moves over a taken cell loses the permission.
    if (archiveDrag)
        input.dropAllowed = 0;

    const MouseRecord& mouse = input.GetMouse();
    const bool inside = mouse.x >= gridRect_[0] && mouse.x < gridRect_[0] + gridRect_[2] && mouse.y >= gridRect_[1] &&
                        mouse.y < gridRect_[1] + gridRect_[3];
    if (!inside || mouseBlocked_ || cellWidth_ <= 0.0f || cellHeight_ <= 0.0f) {
        // Outside the grid the pointer's cell stays the last one inside. The band is still
        // updated, so that edge scrolling goes on and the release of the button is seen.
        if (mouseMode_ == MOUSE_MODE_RUBBER_BAND)
            UpdateRubberBand();
        // A drag let go of outside the grid goes back where it came from: a move would otherwise stay out of the
        // song until the pointer came back, and drop wherever it came back.
        if (mouseMode_ == MOUSE_MODE_CLIP_DRAG && !input.GetLeftButton().down)
            EndClipDrag(false);
        // A stroke goes on outside the grid, so that its release is seen wherever it comes.
        if ((mouseMode_ == MOUSE_MODE_VOLUME_DRAW || mouseMode_ == MOUSE_MODE_PAN_DRAW) && envelopes_)
            envelopes_->UpdateMouse();
        return;
    }
    // Kept before the new cell is worked out, so that the modes can tell a pointer that rests from
    // one that has reached another cell.
    previousBar_ = mouseBar_;
    previousTrack_ = mouseTrack_;
    // The offset is zero or negative, so taking it off counts from the true left edge of the
    // half-hidden first cell. With an offset of -50 and cells of 100, a pointer 60 pixels into the
    // grid is 110 into the cells, in column 1.
    const float col = std::floor((mouse.x - gridRect_[0] - offsetX_) / cellWidth_);
    const float row = std::floor((mouse.y - gridRect_[1] - offsetY_) / cellHeight_);
    // Past the song's last bar the pointer counts as being on that bar, so the cell is a valid one
    // for all that follows.
    mouseBar_ = std::min(kLastBar, firstBar_ + static_cast<int32_t>(col));
    mouseTrack_ = std::clamp(firstTrack_ + static_cast<int32_t>(row), 0, kLastTrack);
    // The cell's top left corner on the screen. The grab point of a drag and the corners of a
    // rubber band are measured from it.
    cellX_ = col * cellWidth_ + gridRect_[0] + offsetX_;
    cellY_ = row * cellHeight_ + gridRect_[1] + offsetY_;
    switch (mouseMode_) {
    case MOUSE_MODE_IDLE:
        UpdateIdleMouse();
        break;
    case MOUSE_MODE_CLIP_DRAG:
        UpdateClipDrag();
        break;
    case MOUSE_MODE_RUBBER_BAND:
        UpdateRubberBand();
        break;
    default:
        // The remaining modes are the envelope views and their strokes, which the envelopes handle
        // themselves.
        if (envelopes_)
            envelopes_->UpdateMouse();
        break;
    }
    if (archiveDrag)
        DropArchiveClip(mouseTrack_, mouseBar_);
}

void cTrackArranger::UpdateIdleMouse()
{
    GlobalScope& scope = GetGlobalScope();
    InputState& input = scope.inputState;
    const MouseRecord& mouse = input.GetMouse();
    SongData& song = GetSongData();
    const SongCell* cell = song.GetCell(mouseTrack_, mouseBar_);

    if (cell && cell->clip) {
        const float area[4] = {cellX_, cellY_, cellX_ + cellWidth_, cellY_ + cellHeight_};
        const std::string name = cell->clip->GetName();
        // The tip belongs to this one cell's rectangle, under the grid's id.
        scope.toolTip.SetText(name.c_str(), area, static_cast<uint32_t>(gridObjectId_), 0, nullptr);
    }

    // A press on the mute button must not also act on a cell that lies under the pointer.
    const bool overMute = muteButton_ && muteButton_->HasFlags(BUTTON_HOVERED);
    // The strip shrinks with the zoom: at 0.5 it is the cell's upper 11.5 pixels. A press in it is
    // meant for the clip, one below it starts a rubber band.
    const bool inClipStrip = mouse.y < cellY_ + Zoom() * kClipStripHeight;
    const uint32_t id = static_cast<uint32_t>(gridObjectId_);
    MouseButton& left = input.GetLeftButton();
    // Looked at before the single press, and it returns in any case, so that a double click opens
    // the editor and doesn't start a drag as well.
    if (left.IsDoubleClick() && !overMute && inClipStrip) {
        // Taking the focus proves that no other object holds the mouse. No gesture follows, so it
        // is given back straight away.
        if (scope.focusManager.TakeFocus(id)) {
            MoveCursorToMouse(true);
            if (parentGrid_)
                parentGrid_->LightPluginButton();
            scope.focusManager.ReleaseFocus(id);
        }
        return;
    }
    // A press counts only if the focus is free. The drag and the rubber band keep it until the
    // button comes up, so every path that starts neither must release it here.
    if (left.JustPressed() && !overMute && scope.focusManager.TakeFocus(id)) {
        // Below the strip the band starts without moving the cursor, whatever the cell holds.
        if (!inClipStrip) {
            StartRubberBand();
        } else if (IsVirtualKeyDown(VK_SHIFT)) {
            // Shift turns this one cell's selection on or off and leaves the rest as it is. No
            // drag follows, hence the release of the focus at the end of the branch.
            MoveCursorToMouse(true);
            if (cell && cell->selectionFlags != 0)
                selection_.DeselectClipAt(mouseTrack_, mouseBar_);
            else
                selection_.SelectClipAt(mouseTrack_, mouseBar_);
            scope.focusManager.ReleaseFocus(id);
        } else if (cell && cell->selectionFlags != 0) {
            // The pressed cell is part of the selection, so the selection is left whole and the
            // drag carries all of it. Ctrl moves the clips, without it they are copied.
            MoveCursorToMouse(true);
            StartClipDrag(IsVirtualKeyDown(VK_CONTROL));
        } else if (cell && cell->clip) {
            // A clip outside the selection replaces it first, so the drag carries just this clip.
            MoveCursorToMouse(true);
            selection_.Clear();
            selection_.SelectClipAt(mouseTrack_, mouseBar_);
            StartClipDrag(IsVirtualKeyDown(VK_CONTROL));
        } else {
            // On an empty cell the strip has nothing to grab, so the press moves the cursor and
            // starts a band.
            MoveCursorToMouse(true);
            StartRubberBand();
        }
        return;
    }
    if (input.GetRightButton().JustPressed()) {
        // The menu works on the selection, so the cell under the pointer becomes the selection
        // first. If that leaves it empty, the menu offers a new clip and not the edits of an
        // existing one.
        MoveCursorToMouse(true);
        selection_.Clear();
        selection_.SelectClipAt(mouseTrack_, mouseBar_);
        OpenContextMenu(selection_.IsEmpty());
    }
    // Reached while the mouse is idle over the grid and no left press was taken in this frame, so
    // a shortcut can't change the selection in the middle of a drag.
    HandleShortcuts();
}

// The cursor action goes into the history before a cut, so that the chained paste's undo reaches the cut.
void cTrackArranger::StartClipDrag(bool cut)
{
    const MouseRecord& mouse = GetGlobalScope().inputState.GetMouse();
    // Where in the cell the clip was grabbed. DrawDragPreview takes it off the pointer again, so
    // the clip doesn't jump to put its corner under the pointer.
    grabX_ = mouse.x - cellX_;
    grabY_ = mouse.y - cellY_;
    // Remembered for EndClipDrag, which puts the clips back here if they can't be dropped.
    dragOriginBar_ = mouseBar_;
    dragOriginTrack_ = mouseTrack_;
    if (cut)
        clipboard_.Cut(mouseTrack_, mouseBar_, selection_);
    else
        clipboard_.Copy(mouseTrack_, mouseBar_, selection_);
    // Shown as refused at first; UpdateClipDrag tests the fit once the pointer reaches another
    // cell.
    SetCursorShape(IDC_NO);
    SetMouseMode(MOUSE_MODE_CLIP_DRAG);
}

void cTrackArranger::UpdateClipDrag()
{
    GlobalScope& scope = GetGlobalScope();
    // The cursor follows the drag without steps in the history, since the press has recorded its
    // move already. LayoutScrollBars also makes room past this cursor.
    SetCursor(mouseTrack_, mouseBar_);
    if (scope.inputState.GetLeftButton().down) {
        // While the pointer rests in a cell the view may scroll at the edges, which can bring
        // another cell under it. The fit is tested once per new cell and not on every frame.
        if (mouseBar_ == previousBar_ && mouseTrack_ == previousTrack_)
            EdgeScroll(true);
        else
            SetCursorShape(clipboard_.Fits(mouseTrack_, mouseBar_) ? IDC_ARROW : IDC_NO);
        return;
    }
    EndClipDrag(true);
}

void cTrackArranger::EndClipDrag(bool overGrid)
{
    // The focus, the cursor's shape and the mode are put back before the outcome is decided, so
    // both ways out leave the grid idle.
    GetGlobalScope().focusManager.ReleaseFocus(static_cast<uint32_t>(gridObjectId_));
    SetCursorShape(IDC_ARROW);
    SetMouseMode(MOUSE_MODE_IDLE);
    // Tested afresh, because the button can come up in a cell whose fit no frame has tested yet.
    if (overGrid && clipboard_.Fits(mouseTrack_, mouseBar_)) {
        selection_.SelectPasted(mouseTrack_, mouseBar_, clipboard_);
        RecordAction(new cPasteAction(mouseTrack_, mouseBar_, clipboard_));
        clipboard_.Paste(mouseTrack_, mouseBar_, true);
    } else {
        // A move's cut is in the history already: its paste back goes in after it, so that a redo of the cut
        // puts the clips back too rather than leaving them out of the song.
        if (clipboard_.cutFlag)
            RecordAction(new cPasteAction(dragOriginTrack_, dragOriginBar_, clipboard_));
        // After a copy the originals are still in the song, so unlike a move this way back adds no
        // step to the history.
        clipboard_.Paste(dragOriginTrack_, dragOriginBar_, true);
        selection_.SelectPasted(dragOriginTrack_, dragOriginBar_, clipboard_);
    }
    // Left of or above the grid the distance to the edge is negative, which EdgeScroll would take
    // for a pointer close to it and scroll after the drag has ended.
    if (overGrid)
        EdgeScroll(true);
}

void cTrackArranger::StartRubberBand()
{
    const MouseRecord& mouse = GetGlobalScope().inputState.GetMouse();
    SetMouseMode(MOUSE_MODE_RUBBER_BAND);
    // Measured in pixels from the start of the song and not of the window, so the corner stays on
    // its cell while the view scrolls. Bar 3 with cells of 100, pressed 20 pixels in, gives 320.
    anchorX_ = static_cast<float>(mouseBar_) * Zoom() * kArrangerCellWidth + (mouse.x - cellX_);
    anchorY_ = static_cast<float>(mouseTrack_) * Zoom() * kArrangerCellHeight + (mouse.y - cellY_);
    anchorBar_ = mouseBar_;
    anchorTrack_ = mouseTrack_;
    // Selects the pressed cell in this same frame, as SetMouseMode has just made the previous cell
    // an impossible one.
    UpdateRubberBand();
}

void cTrackArranger::UpdateRubberBand()
{
    GlobalScope& scope = GetGlobalScope();
    if (scope.inputState.GetLeftButton().down) {
        // The selection is rebuilt from the anchor cell when the pointer reaches another cell.
        // Clearing it first lets cells drop out when the band shrinks; with Shift held nothing is
        // cleared, so earlier picks stay.
        if (mouseBar_ != previousBar_ || mouseTrack_ != previousTrack_) {
            if (!IsVirtualKeyDown(VK_SHIFT))
                selection_.Clear();
            selection_.SelectRect(anchorTrack_, anchorBar_, mouseTrack_, mouseBar_);
            // Also set here because UpdateMouse returns before it does so when the pointer is
            // outside the grid, and the band would then select anew on each frame.
            previousBar_ = mouseBar_;
            previousTrack_ = mouseTrack_;
        }
        EdgeScroll(true);
        return;
    }
    // The selection is finished already, so the release just gives back the focus and goes idle.
    scope.focusManager.ReleaseFocus(static_cast<uint32_t>(gridObjectId_));
    SetMouseMode(MOUSE_MODE_IDLE);
    EdgeScroll(true);
}

void cTrackArranger::EdgeScroll(bool vertical)
{
    const MouseRecord& mouse = GetGlobalScope().inputState.GetMouse();
    // Distances from the grid's left and top edges. In a grid 1000 pixels wide, a pointer up to 60
    // scrolls left and one from 940 on scrolls right, as long as the pointer's bar isn't one of
    // the song's last two.
    const float dx = mouse.x - gridRect_[0];
    const float dy = mouse.y - gridRect_[1];
    if (dx <= kEdgeScrollMargin)
        ScrollBy(false, -kEdgeScrollStep);
    else if (dx >= gridRect_[2] - kEdgeScrollMargin && mouseBar_ < kLastBar - 1)
        ScrollBy(false, kEdgeScrollStep);
    // An archive drop asks for sideways scrolling only; drags and bands scroll both ways.
    if (!vertical)
        return;
    if (dy <= kEdgeScrollMargin)
        ScrollBy(true, -kEdgeScrollStep);
    else if (dy >= gridRect_[3] - kEdgeScrollMargin)
        ScrollBy(true, kEdgeScrollStep);
}

void cTrackArranger::HandleShortcuts()
{
    const KeyShortcutTable* table = GetGlobalScope().keyShortcuts;
    if (!table)
        return;
    // The actions follow the same conditions as the context menu's rows in OpenContextMenu:
    // cloning and playing need a single clip, a new clip needs an empty selection. A change to one
    // belongs in the other too.
    switch (table->GetPressedAction()) {
    case ACTION_DELETE:
        if (!selection_.IsEmpty())
            DeleteSelection();
        break;
    case ACTION_CLONE_CLIP:
        if (selection_.HasSingleClip())
            AskCloneName();
        break;
    case ACTION_NEW_CLIP:
        if (selection_.IsEmpty())
            OnMenuNewClip(nullptr, nullptr);
        break;
    case ACTION_EDIT_CLIP:
        if (!selection_.IsEmpty() && parentGrid_)
            parentGrid_->LightPluginButton();
        break;
    case ACTION_PLAY_CLIP:
        if (selection_.HasSingleClip())
            selection_.PlayClips();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The context menu
// ---------------------------------------------------------------------------------------------------------------

namespace {

// Row numbers of the context menu, in the order of the table in CreateContextMenu. OpenContextMenu
// enables rows by these numbers, so a row added to one must go to the same place in the other.
enum ContextEntry : size_t {
    MENU_DELETE,
    MENU_CLONE,
    MENU_NEW_CLIP,
    MENU_EDIT_CLIP,
    MENU_PLAY_CLIP,
    MENU_SEPARATOR,
    MENU_CLEAR_ARRANGEMENT,
    MENU_NEW_SONG,
    MENU_CLEAR_SAMPLES,
};

// The questions before the song-wide edits: a warning with a single answer, over any dialog shown.
constexpr uint32_t kQuestionFlags = 0x54000;
constexpr int kQuestionTitle = 29;

void EnableEntry(cInterfaceMenu* menu, size_t index, bool on)
{
    // Both flags change together, so a row that looks grey can't be chosen either; a number
    // without a row is ignored.
    if (cMenuEntry* entry = menu->GetEntry(index))
        entry->SetFlags(OBJ_DISABLED | OBJ_GREYED, !on);
}

} // namespace

void cTrackArranger::CreateContextMenu()
{
    using Answer = uint32_t (cTrackArranger::*)(void*, void*);
    struct Row
    {
        int textId; // 0: the separator
        Answer action;
    };
    // Texts and answers in the order of ContextEntry. The row without text and action is the
    // separator.
    const Row rows[] = {{287, &cTrackArranger::OnMenuDelete},
                        {212, &cTrackArranger::OnMenuClone},
                        {270, &cTrackArranger::OnMenuNewClip},
                        {269, &cTrackArranger::OnMenuEditClip},
                        {288, &cTrackArranger::OnMenuPlayClip},
                        {0, nullptr},
                        {251, &cTrackArranger::OnMenuClearArrangement},
                        {252, &cTrackArranger::OnMenuNewSong},
                        {255, &cTrackArranger::OnMenuClearSamples}};
    contextMenu_ = new cInterfaceMenu("", FindInterfaceFont("Goth_15pt"));
    const AppSettings* settings = GetGlobalScope().appSettings;
    for (const Row& row : rows) {
        // A text that can't be found becomes an empty string, so the row is still made and the row
        // numbers stay right.
        const char* text = row.textId ? GetText(row.textId) : "";
        MenuEntryDescriptor descriptor{text ? text : "",
                                       row.action ? new TSpecificFunctor<cTrackArranger>(this, row.action) : nullptr,
                                       0,
                                       0,
                                       0,
                                       0,
                                       settings ? settings->GetMenuEntryOffsetX() : 0.0f,
                                       settings ? settings->GetMenuEntryOffsetY() : 0.0f,
                                       0.0f};
        contextMenu_->AddEntry(&descriptor);
    }
}

void cTrackArranger::OpenContextMenu(bool selectionEmpty)
{
    // Cloning and playing work on one clip, so a selection of several enables just editing and
    // deleting. The last three rows act on the whole song and keep their state.
    const bool singleClip = selection_.HasSingleClip();
    EnableEntry(contextMenu_, MENU_NEW_CLIP, selectionEmpty);
    EnableEntry(contextMenu_, MENU_EDIT_CLIP, !selectionEmpty);
    EnableEntry(contextMenu_, MENU_DELETE, !selectionEmpty);
    EnableEntry(contextMenu_, MENU_CLONE, singleClip);
    EnableEntry(contextMenu_, MENU_PLAY_CLIP, singleClip);
    // Disabled each time, so that the line between the rows can't be chosen.
    EnableEntry(contextMenu_, MENU_SEPARATOR, false);
    if (cPopupMenuHolder* holder = GetGlobalScope().popupMenuHolder)
        holder->Open(this, contextMenu_, -1.0f, -1.0f);
}

uint32_t cTrackArranger::OnMenuDelete(void*, void*)
{
    if (!selection_.IsEmpty())
        DeleteSelection();
    return 0;
}

uint32_t cTrackArranger::OnMenuNewClip(void*, void*)
{
    if (parentGrid_)
        parentGrid_->LightPluginButton();
    if (cPopupMenuHolder* holder = GetGlobalScope().popupMenuHolder)
        holder->done = 0;
    return 0;
}

uint32_t cTrackArranger::OnMenuEditClip(void*, void*)
{
    if (parentGrid_)
        parentGrid_->LightPluginButton();
    return 0;
}

uint32_t cTrackArranger::OnMenuClone(void*, void*)
{
    // The pop-up goes first, as before every question: the dialog takes the press that chose the row.
    if (cPopupMenuHolder* holder = GetGlobalScope().popupMenuHolder; holder && holder->menu == contextMenu_)
        holder->Forget(contextMenu_);
    if (selection_.HasSingleClip())
        AskCloneName();
    return 0;
}

void cTrackArranger::AskCloneName()
{
    cInterfaceGlobal* root = GetInterfaceRoot();
    if (!root || !root->GetDialog())
        return;
    // Asked before ShowMessage, since afterwards a dialog is open in either case and it could no
    // longer be told whether this request had to wait.
    const bool queued = root->IsDialogOpen();
    root->ShowMessage(GetText(367), GetText(409), kCloneNameDialogFlags,
                      new TSpecificFunctor<cTrackArranger>(this, &cTrackArranger::OnCloneNameEntered), nullptr, false);
    cInterfaceDialog* dialog = root->GetDialog();
    // If another dialog was showing, the field to fill belongs to the waiting request. Writing
    // into the dialog's current entry would change the text of somebody else's question.
    DialogRequest* waiting = queued ? dialog->LastQueuedRequest() : nullptr;
    cInterfaceEditText* field = waiting ? waiting->entry : dialog->GetEntry();
    if (!field)
        return;
    field->flags |= EDIT_FILE_NAME;
    // The present name stands in the field as a start for the new one.
    field->SetText(selection_.GetClipName().c_str());
    field->maxLength = kClipNameLimit;
    if (const cFileManager* files = GetFileManager())
        files->SetupNameEdit(field);
}

uint32_t cTrackArranger::OnCloneNameEntered(void*, void*)
{
    const cInterfaceGlobal* root = GetInterfaceRoot();
    // Read from the dialog at the moment of the answer, with null at each stage meaning that
    // nothing was entered.
    const cInterfaceEditText* field = root && root->GetDialog() ? root->GetDialog()->GetEntry() : nullptr;
    const char* entered = field ? field->GetText() : nullptr;
    // The clip the name was asked for may have gone while the dialog was open.
    if (!selection_.HasSingleClip())
        return 0;
    // An empty name or one in use opens the question again, and the answer comes back here, until
    // a free name is entered or the dialog is cancelled.
    if (!entered || !*entered || !TrackSelection::IsClipNameFree(entered)) {
        AskCloneName();
        return 0;
    }
    selection_.Clone(entered);
    // The archive lists the palette's clips, so its list is built again after the clone.
    if (cSoundClipArchive* archive = parentGrid_ ? parentGrid_->GetClipArchive() : nullptr)
        archive->RefreshPaletteList();
    return 0;
}

uint32_t cTrackArranger::OnMenuPlayClip(void*, void*)
{
    selection_.PlayClips();
    return 0;
}

void cTrackArranger::AskQuestion(int textId, uint32_t (cTrackArranger::*answer)(void*, void*))
{
    cInterfaceGlobal* root = GetInterfaceRoot();
    if (!root)
        return;
    // The pop-up closes first: the dialog takes the press that chose the row, so the menu would not see it end
    // and would stay open over the question, taking its clicks.
    if (cPopupMenuHolder* holder = GetGlobalScope().popupMenuHolder; holder && holder->menu == contextMenu_)
        holder->Forget(contextMenu_);
    root->ShowMessage(GetText(kQuestionTitle), GetText(textId), kQuestionFlags,
                      new TSpecificFunctor<cTrackArranger>(this, answer), nullptr, true);
}

uint32_t cTrackArranger::OnMenuClearArrangement(void*, void*)
{
    // The three song-wide rows only ask here. The edits behind their answers empty the undo
    // history and so can't be taken back, which is why each waits for its confirmation.
    AskQuestion(253, &cTrackArranger::OnClearArrangementConfirmed);
    return 0;
}

uint32_t cTrackArranger::OnMenuNewSong(void*, void*)
{
    AskQuestion(254, &cTrackArranger::OnNewSongConfirmed);
    return 0;
}

uint32_t cTrackArranger::OnMenuClearSamples(void*, void*)
{
    AskQuestion(256, &cTrackArranger::OnClearSamplesConfirmed);
    return 0;
}

uint32_t cTrackArranger::OnClearArrangementConfirmed(void*, void*)
{
    ClearArrangement();
    return 0;
}

uint32_t cTrackArranger::OnNewSongConfirmed(void*, void*)
{
    ResetSong();
    return 0;
}

uint32_t cTrackArranger::OnClearSamplesConfirmed(void*, void*)
{
    ClearSamples();
    return 0;
}

void cTrackArranger::DeleteSelection()
{
    // Built while the cells are still filled and selected, because the action takes what it needs
    // from the selection that DeleteCells then works on.
    RecordAction(new cDeleteAction(selection_));
    selection_.DeleteCells();
}

void cTrackArranger::SelectClipAt(int32_t track, int32_t bar)
{
    // Deselected first, so that the cell ends up selected once, whether or not it was selected
    // before.
    selection_.DeselectClipAt(track, bar);
    selection_.SelectClipAt(track, bar);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Archive drops
// ---------------------------------------------------------------------------------------------------------------

void cTrackArranger::DropArchiveClip(int32_t track, int32_t bar)
{
    InputState& input = GetGlobalScope().inputState;
    // Sideways only, so carrying a clip near the top or bottom edge doesn't move the tracks.
    EdgeScroll(false);
    SetCursor(track, bar);
    // The archive's carrier: a palette clip as it is, or a file read whole into a clip of the song's own.
    auto* carrier = dynamic_cast<cClipDragAndDrop*>(input.dragObject);
    // Some other object under the drag leaves this null, and the drop is refused further down.
    SoundClip* clip = carrier ? carrier->clip : nullptr;
    // The file is read once, in the frame the button is up. While it is held, the carrier's own
    // clip stands for the file in the test for free cells.
    const bool fromFile = clip && carrier && !carrier->path.empty() && !(input.GetLiveMouse().buttons & MOUSE_LEFT_DOWN);
    // Releases the clip on every early return, so a drop that fails after loading leaves nothing
    // behind.
    std::unique_ptr<SoundClip, void (*)(SoundClip*)> loaded(nullptr, [](SoundClip* c) { c->Release(); });
    if (fromFile) {
        loaded.reset(new SoundClip);
        if (FAILED(loaded->Load(carrier->path.c_str(), false))) {
            WriteDebugLog("Failed loading %s clip\n", carrier->path.c_str());
            input.dropAllowed = 0;
            return;
        }
        // The new clip takes the colour the user saw while dragging.
        loaded->colour = clip->colour;
        clip = loaded.get();
    }
    // All the cells the clip would cover from this one on must be free, not just the one under the
    // pointer.
    if (!clip || !GetSongData().IsSpanFree(track, bar, clip)) {
        input.dropAllowed = 0;
        return;
    }
    // With the button still held this is all that happens: the pointer learns that a drop would
    // work here. The drop itself comes in the frame that finds the button up.
    input.dropAllowed = 1;
    if (input.GetLiveMouse().buttons & MOUSE_LEFT_DOWN)
        return;
    selection_.Clear();
    MoveCursorToMouse(true);
    SetPendingClip(loaded ? loaded.release() : clip, loaded != nullptr);
    ClipNameEntered(false);
}

void cTrackArranger::SetPendingClip(SoundClip* clip, bool owned)
{
    // An earlier clip still waiting for its name is dropped. The same clip handed over again is
    // left alone, since dropping it could free the very clip about to be stored.
    if (pendingClip_ && pendingClip_ != clip)
        DropPendingClip();
    pendingClip_ = clip;
    pendingClipOwned_ = owned ? 1 : 0;
}

uint32_t cTrackArranger::OnClipNameEntered(void*, void*)
{
    ClipNameEntered(true);
    return 0;
}

// Each path ends on its own: placed, asked again, or (from the dialog's cancel) discarded.
void cTrackArranger::ClipNameEntered(bool fromDialog)
{
    // The clip may have gone while the dialog was open, as when the song was cleared; the answer
    // then has nothing to act on.
    if (!pendingClip_)
        return;
    Palette<SoundClip>* palette = GetGlobalScope().clipPalette;
    // A clip the palette holds already needs no new name and must not be added a second time.
    if (palette && palette->IndexOf(pendingClip_) >= 0) {
        PlacePendingClip(false);
        return;
    }
    const cInterfaceGlobal* root = GetInterfaceRoot();
    const cInterfaceEditText* field = fromDialog && root && root->GetDialog() ? root->GetDialog()->GetEntry() : nullptr;
    if (const char* entered = field ? field->GetText() : nullptr; entered && *entered) {
        // The entered name replaces the file name; folder and extension stay.
        pendingClip_->SetPath(ClipPathWithName(pendingClip_->path, entered).c_str());
    }
    const std::string name = pendingClip_->GetName();
    // A free name puts the clip into the song and the palette. A taken one leads to AskClipName,
    // whose answer comes back here with the dialog's text, and so on until the name is free or the
    // dialog is cancelled.
    if (!palette || !palette->FindByName(name.c_str())) {
        PlacePendingClip(true);
        return;
    }
    AskClipName();
}

void cTrackArranger::AskClipName()
{
    cInterfaceGlobal* root = GetInterfaceRoot();
    if (!root || !root->GetDialog() || !pendingClip_) {
        // No dialog could ask: the clip is not placed under a name the song has already.
        DiscardPendingClip(nullptr, nullptr);
        return;
    }
    // As in AskCloneName, this must be known before the message is shown, to find the field that
    // belongs to this request.
    const bool queued = root->IsDialogOpen();
    root->ShowMessage(GetText(367), GetText(409), kClipNameDialogFlags,
                      new TSpecificFunctor<cTrackArranger>(this, &cTrackArranger::OnClipNameEntered),
                      new TSpecificFunctor<cTrackArranger>(this, &cTrackArranger::DiscardPendingClip), false);
    cInterfaceDialog* dialog = root->GetDialog();
    DialogRequest* waiting = queued ? dialog->LastQueuedRequest() : nullptr;
    cInterfaceEditText* field = waiting ? waiting->entry : dialog->GetEntry();
    if (!field)
        return;
    field->SetText(pendingClip_->GetName().c_str());
    field->maxLength = kClipNameLimit;
    if (const cFileManager* files = GetFileManager())
        files->SetupNameEdit(field);
}

void cTrackArranger::PlacePendingClip(bool addToPalette)
{
    SoundClip* clip = pendingClip_;
    // Let go of before anything else is called, so that the clip can't be placed or released a
    // second time through the member.
    pendingClip_ = nullptr;
    if (!clip)
        return;
    const bool owned = pendingClipOwned_ != 0;
    pendingClipOwned_ = 0;
    // The result is the track that took the clip, negative if none did. The action is recorded
    // afterwards because it needs that track.
    const int placedTrack = GetSongData().PlaceClip(clip, cursorTrack_, cursorBar_);
    Palette<SoundClip>* palette = GetGlobalScope().clipPalette;
    if (placedTrack < 0) {
        // Nothing took the clip: one read for the drop goes, so it is neither leaked nor left dangling.
        if (owned && (!palette || palette->IndexOf(clip) < 0))
            clip->Release();
        return;
    }
    RecordAction(new cPasteAction(placedTrack, cursorBar_));
    // From here on the palette holds the new clip, so later drops with the same name are asked for
    // another one.
    if (addToPalette && palette)
        palette->Add(clip);
}

uint32_t cTrackArranger::DiscardPendingClip(void*, void*)
{
    DropPendingClip();
    return 0;
}

// Only a clip the arranger read for the drop, and that no palette took, is deleted; the archive's own clips and
// the palette's are only let go of.
void cTrackArranger::DropPendingClip()
{
    SoundClip* clip = pendingClip_;
    const bool owned = pendingClipOwned_ != 0;
    // Cleared first, so that no later call finds a pointer to a clip that is being released.
    pendingClip_ = nullptr;
    pendingClipOwned_ = 0;
    if (!clip || !owned)
        return;
    // The destructor comes through here too, when the global scope may be gone already; the
    // palette then counts as missing.
    GlobalScope* scope = GlobalScopeOrNull();
    Palette<SoundClip>* palette = scope ? scope->clipPalette : nullptr;
    if (palette && palette->IndexOf(clip) >= 0)
        return;
    clip->Release();
}

uint32_t cTrackArranger::OnSongCleared(void*, void*)
{
    // Selection, clipboard and waiting clip all come from the song that is being cleared, so none
    // of them may be used afterwards.
    selection_.Clear();
    clipboard_.entries.clear();
    DropPendingClip();
    // A drag or band under way would end on cells that are no longer what they were. It is broken
    // off, and the focus goes back, since no release of the button will do that any more.
    if (mouseMode_ == MOUSE_MODE_CLIP_DRAG || mouseMode_ == MOUSE_MODE_RUBBER_BAND) {
        GetGlobalScope().focusManager.ReleaseFocus(static_cast<uint32_t>(gridObjectId_));
        SetMouseMode(MOUSE_MODE_IDLE);
    }
    SetLoopLit(false);
    ResetView();
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Drawing
// ---------------------------------------------------------------------------------------------------------------

uint32_t cTrackArranger::PulseAlpha() const
{
    const cInterfaceGlobal* root = GetInterfaceRoot();
    // The pulse sits in the top byte of the colour, so the shift leaves an alpha of 0 to 255.
    // Without a root the frames are drawn fully opaque.
    return root ? root->pulses[0].AlphaToARGB(0) >> 24 : 0xFFu;
}

void cTrackArranger::RequestPulseFrame(float px, float py, float pw, float ph) const
{
    // Only what the grid shows of it; the pulse changes nothing else.
    const RectF area{std::max(px, gridRect_[0]), std::max(py, gridRect_[1]),
                     std::min(px + pw, gridRect_[0] + gridRect_[2]), std::min(py + ph, gridRect_[1] + gridRect_[3])};
    GetGlobalScope().frameDemand.RequestFrameIn(area);
}

void cTrackArranger::DrawGrid(float gx, float gy, float gw, float gh)
{
    // Stored as left, top, width and height. The mouse code of the next frame tests the pointer
    // against it.
    gridRect_[0] = gx;
    gridRect_[1] = gy;
    gridRect_[2] = gw;
    gridRect_[3] = gh;
    if (envelopes_ && envelopes_->GetView() != ENVELOPE_VIEW_OFF)
        envelopes_->ValidateAndRedraw();
    // Whatever was collected before belongs to the old viewport and would be clipped by the new
    // one if it were drawn later.
    FlushCollected();
    SetClipViewport(gx, gy, gw, gh);
    IDirect3DDevice9* device = GetGlobalScope().device;
    if (device) {
        // Smooth filtering for cells scaled by the zoom; point filtering is set again at the end,
        // for what is drawn after the grid.
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    }
    const float zoom = Zoom();
    const uint32_t pulse = PulseAlpha();
    const SongData& song = GetSongData();
    float cursorX = -1.0f;
    float cursorY = -1.0f;
    float markX = -1.0f;
    float markY = -1.0f;
    int32_t bar = firstBar_;
    float cx = gx + offsetX_;
    // Starts at the half-hidden first bar and runs one cell past the width, so no gap shows at the
    // far edge. With a width of 1000, cells of 100 and an offset of -50, it draws 12 columns.
    for (; cx <= gx + offsetX_ + cellWidth_ + gw && bar < kSongBars; cx += cellWidth_, ++bar) {
        int32_t track = firstTrack_;
        float cy = gy + offsetY_;
        for (; cy <= gy + offsetY_ + gh + cellHeight_ && track < kSongTracks; cy += cellHeight_, ++track) {
            if (const SongCell* cell = song.GetCell(track, bar)) {
                cell->Draw(*cellBatch_, cx, cy, zoom, true, pulse);
                // A selected cell pulses, so its part of the screen has to be drawn again in the
                // next frame even if nothing else changes.
                if (cell->selectionFlags != 0)
                    RequestPulseFrame(cx, cy, cellWidth_, cellHeight_);
            }
            // The place is just noted here, and the frame is drawn after the batch. If the cursor
            // is scrolled out of view the place stays at -1 and no frame is drawn.
            if (track == cursorTrack_ && bar == cursorBar_) {
                cursorX = cx;
                cursorY = cy;
            }
            if (track == editorMarkTrack_ && bar == editorMarkBar_) {
                markX = cx;
                markY = cy;
            }
        }
        // One past the last track drawn, like the bar below. ScrollTo takes the first one off to
        // get the number of visible cells.
        lastTrackDrawn_ = track;
    }
    lastBarDrawn_ = bar;
    // The cells must be on the screen before the frames, or they would cover them.
    cellBatch_->Flush();
    // The cursor's frame goes over the clips, which the batch draws after the cells' backgrounds.
    const ArrangerSprites& sprites = Sprites();
    // The cell open in the plug-in editor keeps a steady frame in the accent, wherever the cursor goes.
    if (markX >= 0.0f && sprites.select)
        sprites.select->DrawScaled(markX, markY, zoom, zoom, kEditorMarkColour);
    if (cursorX >= 0.0f && mouseMode_ != MOUSE_MODE_RUBBER_BAND && sprites.select) {
        // The pulse becomes the alpha of plain white, so the frame fades in and out; during a
        // rubber band it is hidden.
        sprites.select->DrawScaled(cursorX, cursorY, zoom, zoom, (pulse << 24) | 0x00FFFFFFu);
        RequestPulseFrame(cursorX, cursorY, static_cast<float>(sprites.select->GetWidth()) * zoom,
                          static_cast<float>(sprites.select->GetHeight()) * zoom);
    }

    if (mouseMode_ == MOUSE_MODE_CLIP_DRAG) {
        const MouseRecord& mouse = GetGlobalScope().inputState.GetMouse();
        DrawDragPreview(mouse.x, mouse.y);
    }
    // Both ends belong to the range, hence the + 1. Range 4 to 6 with first bar 2 and cells of 100
    // starts 200 pixels in and is 300 wide.
    if (rangeStart_ != -1 && rangeEnd_ != -1)
        FillRect(gx + offsetX_ + static_cast<float>(rangeStart_ - firstBar_) * cellWidth_, gy,
                 static_cast<float>(rangeEnd_ - rangeStart_ + 1) * cellWidth_, gh, kRangeFill);
    if (mouseMode_ == MOUSE_MODE_RUBBER_BAND)
        DrawRubberBand();
    if (envelopes_ && envelopes_->GetView() != ENVELOPE_VIEW_OFF)
        envelopes_->Draw(gx + offsetX_, gy + offsetY_);
    cTrackTopBar* topBar = parentGrid_ ? parentGrid_->GetTopBar() : nullptr;
    // Undo and redo are switched off in the top bar as long as the song plays, and otherwise while
    // the screen is animating.
    if (IsPlaying()) {
        if (topBar)
            topBar->EnableUndoRedo(false);
        DrawPlayPosition(gx + offsetX_, gy + offsetY_);
    } else if (topBar) {
        topBar->EnableUndoRedo(!parentGrid_->IsAnimating());
    }
    FlushCollected();
    if (device) {
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    }
}

void cTrackArranger::DrawDragPreview(float mouseX, float mouseY)
{
    const float zoom = Zoom();
    const uint32_t pulse = PulseAlpha();
    for (const ClipClipboardEntry& entry : clipboard_.entries) {
        // The entries' offsets count in cells from the grabbed one. With cells of 100, an entry
        // one bar to the right lies 100 pixels from the grabbed clip, which itself hangs at its
        // grab point under the pointer.
        const float px = static_cast<float>(entry.barOffset) * zoom * kArrangerCellWidth + mouseX - grabX_;
        const float py = static_cast<float>(entry.trackOffset) * zoom * kArrangerCellHeight + mouseY - grabY_;
        if (px > 0.0f && px < 1280.0f && py > 0.0f && py < 960.0f)
            entry.cell.Draw(*cellBatch_, px, py, zoom, false, pulse);
    }
    cellBatch_->Flush();
}

void cTrackArranger::DrawRubberBand()
{
    const MouseRecord& mouse = GetGlobalScope().inputState.GetMouse();
    const float zoom = Zoom();
    // The moving corner, in pixels from the start of the song like the anchor, so that the two can
    // be compared.
    const float farX = static_cast<float>(mouseBar_) * zoom * kArrangerCellWidth + (mouse.x - cellX_);
    const float farY = static_cast<float>(mouseTrack_) * zoom * kArrangerCellHeight + (mouse.y - cellY_);
    // The smaller and larger values let the band be drawn out in any direction; then the scroll
    // position comes off and the grid's edge is added. Anchor 320, far corner 120, scrolled by 100
    // and a grid at 60 give a left side of 80 and a right side of 282.
    const float left = std::min(anchorX_, farX) - static_cast<float>(scrollX_) + gridRect_[0];
    const float top = std::min(anchorY_, farY) - static_cast<float>(scrollY_) + gridRect_[1];
    const float right = std::max(anchorX_, farX) + 2.0f - static_cast<float>(scrollX_) + gridRect_[0];
    const float bottom = std::max(anchorY_, farY) + 2.0f - static_cast<float>(scrollY_) + gridRect_[1];
    float box[4] = {left, top, right, bottom};
    if (const Sprite* background = Sprites().selectBackground)
        background->DrawTiled(box, rubberBandPulseValue_, rubberBandPulseValue_, kRubberBandFill);
    if (BatchRenderer* renderer = GetGlobalScope().batchRenderer)
        renderer->DrawQuadOutline(box, kRubberBandOutline);
}

void cTrackArranger::DrawPlayPosition(float gx, float gy)
{
    const SongTransport& transport = GetSongTransport();
    const float zoom = Zoom();
    // The place within the bar is a fraction of the cell's width. At bar 5 and a half, with first
    // bar 2 and cells of 100, the line is at 350 pixels, less 22 times the zoom for the sprite's
    // own margin.
    const float px = std::floor(gx - zoom * 22.0f + transport.GetInBarPosition() * cellWidth_ +
                                static_cast<float>(transport.GetCurrentBar() - firstBar_) * cellWidth_);
    if (const Sprite* playbar = Sprites().playbar) {
        playbar->DrawScaled(px, gy, zoom, 1.0f, kWhiteColour);
        // A second piece below the first, to cover a taller grid. The zoom changes the width but
        // not the height, so the pieces meet at the sprite's own height.
        playbar->DrawScaled(px, gy + HeightOf(playbar), zoom, 1.0f, kWhiteColour);
    }
    // Part of drawing, so the view follows, and the song stops at its end, in the frames that draw
    // the grid.
    FollowPlayback();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Bar header and range
// ---------------------------------------------------------------------------------------------------------------

void cTrackArranger::DrawBarHeader(float atX, float atY, float drawWidth)
{
    const ArrangerSprites& sprites = Sprites();
    FlushCollected();
    SetClipViewport(atX, atY, drawWidth, HeightOf(sprites.headerLeft));
    int32_t bar = firstBar_;
    float cx = atX + offsetX_;
    // Every cell's background is drawn before any label, which takes two passes over the same
    // bars.
    for (; cx < atX + offsetX_ + drawWidth && bar < kSongBars; cx += cellWidth_, ++bar)
        DrawBarHeaderCell(cx, atY, bar);
    // The caps and middles of every bar go in one batch; the labels are drawn over them.
    cellBatch_->Flush();
    const float zoom = Zoom();
    const char* fontName = "Zoom80";
    float labelX = 4.0f;
    float labelY = 1.0f;
    // One font per zoom step, tested from the smallest up: a zoom of 0.65 fails the first test and
    // gets Zoom60. The offsets change with it to keep the number in place.
    if (zoom < 0.6f) {
        fontName = "Zoom50";
        labelX = 6.0f;
        labelY = 4.0f;
    } else if (zoom < 0.7f) {
        fontName = "Zoom60";
        labelX = 5.0f;
        labelY = 3.0f;
    } else if (zoom < 0.8f) {
        fontName = "Zoom70";
        labelX = 4.0f;
        labelY = 2.0f;
    }
    GetGlobalScope().resolution.ScalePoint(&labelX, &labelY);
    Font* font = FindInterfaceFont(fontName);
    if (!font)
        return;
    bar = firstBar_;
    for (cx = atX + offsetX_; cx < atX + offsetX_ + drawWidth && bar < kSongBars; cx += cellWidth_, ++bar) {
        char label[16];
        // Bars count from 0 in the song and from 1 on the screen, so bar 0 reads 001.
        std::snprintf(label, sizeof(label), "%03d", bar + 1);
        // Right-aligned against the bar's right end.
        font->DrawText(cx + cellWidth_ - labelX, atY + labelY, label, kWhiteColour, FONT_RIGHT | FONT_ADD_Y_OFFSET);
    }
}

void cTrackArranger::DrawBarHeaderCell(float cellX, float atY, int32_t bar)
{
    const ArrangerSprites& sprites = Sprites();
    // An end at -1 means no range; otherwise both ends belong to it.
    const bool inRange = rangeStart_ != -1 && rangeEnd_ != -1 && bar >= rangeStart_ && bar <= rangeEnd_;
    const uint32_t colour = inRange ? kRangeHeaderColour : kWhiteColour;
    const float leftWidth = WidthOf(sprites.headerLeft);
    const float rightWidth = WidthOf(sprites.headerRight);
    // What the caps leave of the cell's width, less one pixel. With a cell sprite of 100 at zoom 1
    // and caps of 10 it is 79, or 89 with the 45-degree setting, where the left cap isn't taken
    // off.
    float middleWidth = WidthOf(sprites.single) * Zoom() - 1.0f - rightWidth;
    if (!FortyFiveDegree())
        middleWidth -= leftWidth;
    if (sprites.headerLeft)
        cellBatch_->AddScaled(*sprites.headerLeft, cellX, atY, 1.0f, 1.0f, colour);
    if (sprites.headerMiddle && WidthOf(sprites.headerMiddle) > 0.0f && middleWidth > 0.0f)
        cellBatch_->AddScaled(*sprites.headerMiddle, cellX + leftWidth, atY,
                              middleWidth / WidthOf(sprites.headerMiddle), 1.0f, colour);
    // At a small zoom the caps alone can be wider than the cell. The middle is then skipped, and
    // the right cap joins the left one instead of sliding over it.
    if (sprites.headerRight)
        cellBatch_->AddScaled(*sprites.headerRight, cellX + leftWidth + std::max(0.0f, middleWidth), atY, 1.0f, 1.0f,
                              colour);

    const MouseRecord& mouse = GetGlobalScope().inputState.GetMouse();
    const bool overMute = muteButton_ && muteButton_->HasFlags(BUTTON_HOVERED);
    const float headerHeight = HeightOf(sprites.headerLeft);
    // Clicks are found while drawing, where each header cell's place is known; the bar under the
    // pointer goes to OnBarHeaderClick.
    if (!overMute && mouse.x >= cellX && mouse.x < cellX + cellWidth_ && mouse.y >= atY &&
        mouse.y < atY + headerHeight)
        OnBarHeaderClick(bar);
}

void cTrackArranger::OnBarHeaderClick(int32_t bar)
{
    InputState& input = GetGlobalScope().inputState;
    // The range stays as it is during playback, and a press gets a refusing sound instead.
    if (IsPlaying()) {
        if (input.GetLeftButton().JustPressed() || input.GetRightButton().JustPressed())
            PlaySound(SFX_NO);
        return;
    }
    if (input.GetLeftButton().JustPressed()) {
        // Recorded before the range changes, since the action reads the old range and loop state
        // from the arranger. A left click collapses the range to one bar and ends looping.
        RecordAction(new cColumnHeaderAction(bar, true));
        SetLoopLit(false);
        SetRange(bar);
        return;
    }
    // A right click stretches the range to this bar and turns looping on, but not past the last
    // used bar. The choice of end is repeated in cColumnHeaderAction::Redo, so the two must agree.
    if (input.GetRightButton().JustPressed() && bar <= GetSongData().GetLastUsedBar()) {
        RecordAction(new cColumnHeaderAction(bar, false));
        if (bar >= rangeStart_)
            rangeEnd_ = bar;
        else
            rangeStart_ = bar;
        SetLoopLit(true);
    }
}

void cTrackArranger::SetRange(int32_t bar)
{
    rangeStart_ = rangeEnd_ = bar;
}

void cTrackArranger::SetRangeEnds(int32_t start, int32_t end)
{
    rangeStart_ = start;
    rangeEnd_ = end;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Playback
// ---------------------------------------------------------------------------------------------------------------

bool cTrackArranger::IsPlaying() const
{
    return GetSongTransport().IsPlaying();
}

void cTrackArranger::StartPlayback()
{
    // A missing range, -1, starts at bar 0. The bar is kept because StopPlayback scrolls back to
    // it when auto rewind is on.
    playStartBar_ = std::clamp(rangeStart_, 0, kLastBar);
    SongTransport& transport = GetSongTransport();
    // Looping needs the lit button and a proper range: 4 to 7 plays 4 bars from bar 4, again and
    // again. Otherwise the song plays from the range's start to its end, however wide the range
    // is.
    if (IsLoopLit() && rangeStart_ != -1 && rangeEnd_ != -1 && rangeEnd_ >= rangeStart_)
        transport.Play(rangeStart_, rangeEnd_ - rangeStart_ + 1, true, -1, nullptr);
    else
        transport.Play(playStartBar_, SongTransport::kToTheEnd, false, -1, nullptr);
}

void cTrackArranger::StopPlayback(bool stopVoices)
{
    SongTransport& transport = GetSongTransport();
    if (!transport.IsPlaying())
        return;
    // With a plug-in open the arranger's view is left where it is.
    const bool pluginOpen = GetPluginManager().GetOpenPluginObject() != nullptr;
    // With auto rewind the range isn't touched, so the next start is at the same bar. Without it,
    // a range of one bar moves to where the song stopped, unless the view was following the
    // playback.
    if (SettingOn(SETTING_AUTO_REWIND_SONG)) {
        if (!pluginOpen)
            ScrollTo(-1, playStartBar_);
    } else if (!SettingOn(SETTING_TRACK_PLAYBACK_POSITION) && IsRangeCollapsed()) {
        SetRange(std::clamp(transport.GetCurrentBar(), 0, kLastBar));
    }
    // Last, because the current bar is read from the running transport above.
    transport.Stop(stopVoices);
}

void cTrackArranger::FollowPlayback()
{
    SongTransport& transport = GetSongTransport();
    const int32_t bar = transport.GetCurrentBar();
    // A range of one bar moves along with the song and acts as the place to go on from; a wider
    // range is the user's own and stays.
    if (!SettingOn(SETTING_AUTO_REWIND_SONG) && IsRangeCollapsed())
        SetRange(std::clamp(bar, 0, kLastBar));
    // The song plays through the end of its last bar with a clip, the grid's last bar too; a loop never ends.
    const bool pastTheSong = bar > GetSongData().GetLastUsedBar() || bar > kLastBar;
    if (!pastTheSong || transport.IsLooping()) {
        if (SettingOn(SETTING_TRACK_PLAYBACK_POSITION)) {
            // A bar just right of the middle. With 10 bars visible from bar 20 it is 26: past it
            // the view moves right, before 25 it moves left, and on 25 or 26 it rests, so it
            // doesn't swing back and forth.
            const int32_t keepAt = visibleBars_ / 2 + firstBar_ + 1;
            if (bar > keepAt)
                ScrollBy(false, kFollowStep);
            else if (bar < keepAt - 1 && firstBar_ > 0)
                ScrollBy(false, -kFollowStep);
        }
        return;
    }
    // The buttons go dark here because the song ended by itself and nobody pressed stop. The
    // voices aren't cut off, so the last sounds can ring out.
    cTrackBottomBar::UnlightTransportButtons();
    StopPlayback(false);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Song-wide edits
// ---------------------------------------------------------------------------------------------------------------

void cTrackArranger::ResetView()
{
    ScrollTo(0, 0);
    // ScrollTo skips an axis whose range is still empty, so the values are set to 0 as well. That
    // is silent, and the targets follow by hand; the view then eases back to the start.
    horizBar_->SetValue(0.0f, CONTROL_SILENT);
    vertBar_->SetValue(0.0f, CONTROL_SILENT);
    horizTarget_ = vertTarget_ = 0;
    SetCursor(0, 0);
    SetRange(0);
}

void cTrackArranger::ClearArrangement()
{
    // The recorded actions refer to cells that are about to be emptied, so none of them may be
    // undone afterwards. The clips stay in the palette.
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->Clear();
    selection_.Clear();
    GetSongData().ResetCells(0, kLastTrack, 0, kLastBar, CELL_RESET_ALL);
    GetSongData().SetModified(true);
    ResetView();
}

// Voices read the clips and samples and the FX bus runs the chains' effects, so both are stopped before any
// palette is emptied; the plug-ins then hear that their samples are gone.
void cTrackArranger::ResetSong()
{
    GlobalScope& scope = GetGlobalScope();
    if (scope.undoManager)
        scope.undoManager->Clear();
    cTrackArrangerBottomBar* bar = parentGrid_ ? parentGrid_->GetArrangerBottomBar() : nullptr;
    if (bar) {
        int32_t off = 0;
        bar->SendToChild(BAR_STOP, MSG_SET_STATE, reinterpret_cast<uintptr_t>(&off));
    }
    // The voices stop with the transport here, before the panels close and anything is freed.
    GetSongTransport().Stop(true);
    if (parentGrid_) {
        parentGrid_->ShowPanelContent(PANEL_NONE, false);
        parentGrid_->SetBottomBarMode(0, false);
    }
    cTrackBottomBar::UnlightPanelButtons();
    selection_.Clear();
    clipboard_.entries.clear();
    DropPendingClip();
    StopVoicesAndEffects();
    GetSongData().ResetCells(0, kLastTrack, 0, kLastBar, CELL_RESET_ALL);
    ClearClipAndChainPalettes();
    // The palette is given one empty chain again after it has been cleared.
    if (FXChainPalette* chains = GetFXChainPalette())
        chains->Add(new FXChain);
    // Samples that a clip's instrument still counts stay.
    ClearSamplePalette();
    GetPluginManager().BroadcastSamplesChanged();
    if (MasterFX* master = GetMasterFX())
        master->ClearItems();
    if (cFileManager* files = GetFileManager())
        files->ResetProfileBoxes();
    if (cSampleStudio* studio = parentGrid_ ? parentGrid_->GetSampleStudio() : nullptr)
        studio->GetStudioChain().ClearItems();
    if (cSoundClipArchive* archive = parentGrid_ ? parentGrid_->GetClipArchive() : nullptr)
        archive->RefreshPaletteList();
    // Emptied a second time, so that no step recorded during the reset stays in the history.
    if (scope.undoManager)
        scope.undoManager->Clear();
    ResetView();
    const Preferences::cPrefVal* defaultZoom = GetPrefVal(SETTING_DEFAULT_ZOOM);
    const Preferences::cPrefVal* defaultBpm = GetPrefVal(SETTING_DEFAULT_BPM);
    if (bar) {
        // The bottom bar counts in percent: 100 here is the parent grid's zoom of 1, and a swing
        // of 20 is its 0.2.
        bar->SetZoom(defaultZoom ? static_cast<float>(defaultZoom->value) : 100.0f);
        bar->SetVolume(75.0f);
        bar->SetSwing(20.0f);
        bar->SetBPM(defaultBpm ? static_cast<float>(defaultBpm->value) : SoundDriver::kDefaultBPM);
    } else if (parentGrid_) {
        const Preferences::cPrefVal* zoom = GetPrefVal(SETTING_DEFAULT_ZOOM);
        // Without the bottom bar the values go straight to the grid. The old zoom is read first,
        // because OnZoomChanged wants the ratio of new to old.
        const float oldZoom = parentGrid_->GetZoom();
        parentGrid_->SetZoom(zoom ? static_cast<float>(zoom->value) * 0.01f : 1.0f);
        if (oldZoom > 0.0f)
            OnZoomChanged(parentGrid_->GetZoom() / oldZoom);
        parentGrid_->SetSwing(0.2f);
        const Preferences::cPrefVal* bpm = GetPrefVal(SETTING_DEFAULT_BPM);
        parentGrid_->SetBPM(bpm ? static_cast<float>(bpm->value) : SoundDriver::kDefaultBPM);
    }
    // Once more, since the new zoom has rescaled the scroll position.
    ResetView();
    for (int32_t track = 0; track < kSongTracks; ++track) {
        if (SongTrackHeader* header = GetSongData().GetTrackHeader(track)) {
            header->volume = kDefaultTrackVolume;
            header->pan = 0.0f;
            header->mute = 0;
        }
    }
    for (cTrackRowHeader* row : rowHeaders_) {
        // The headers show the values just written to the song, silently, so they don't write them
        // back. The row state alone is announced.
        row->SetVolumeSilent(kDefaultTrackVolume);
        row->SetPanSilent(0.0f);
        row->SetRowState(ROW_NORMAL, STATE_NOTIFY);
    }
    if (cTrackTopBar* topBar = parentGrid_ ? parentGrid_->GetTopBar() : nullptr)
        topBar->SetSongName(GetText(kDefaultSongNameText));
    // After all the steps that could mark the song as changed, so a new song starts out as
    // unmodified.
    GetSongData().SetModified(false);
    mouseBlocked_ = 0;
}

void cTrackArranger::ClearSamples()
{
    GlobalScope& scope = GetGlobalScope();
    if (scope.undoManager)
        scope.undoManager->Clear();
    // The voices and effects must be still before the samples go, and the plug-ins are told after
    // that, when the palette no longer holds what was freed.
    StopVoicesAndEffects();
    ClearSamplePalette();
    GetPluginManager().BroadcastSamplesChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Row headers and envelope views
// ---------------------------------------------------------------------------------------------------------------

cTrackRowHeader* cTrackArranger::GetRowHeader(int32_t track) const
{
    // Null for a track without a header, so callers that loop over tracks test the result.
    if (track < 0 || track >= static_cast<int32_t>(rowHeaders_.size()))
        return nullptr;
    return rowHeaders_[static_cast<size_t>(track)];
}

void cTrackArranger::SetAllRowStates(int32_t rowState)
{
    for (cTrackRowHeader* row : rowHeaders_)
        row->SetRowState(rowState, STATE_SILENT);
}

void cTrackArranger::MuteRowsForSolo()
{
    // Rows the user had muted by hand change to muted by solo as well; rows that are solo
    // themselves stay.
    for (cTrackRowHeader* row : rowHeaders_)
        if (row->state != ROW_SOLO)
            row->SetRowState(ROW_MUTED_BY_SOLO, STATE_SILENT);
}

int32_t cTrackArranger::CountRowsInState(int32_t rowState) const
{
    return static_cast<int32_t>(std::count_if(rowHeaders_.begin(), rowHeaders_.end(),
                                              [rowState](const cTrackRowHeader* row) { return row->state == rowState; }));
}

int32_t cTrackArranger::CountSoloRows() const
{
    return CountRowsInState(ROW_SOLO);
}

int32_t cTrackArranger::CountMutedRows() const
{
    // Both kinds of mute count, by hand and through another row's solo.
    return CountRowsInState(ROW_MUTED) + CountRowsInState(ROW_MUTED_BY_SOLO);
}

void cTrackArranger::DrawRowHeaders(float atX, float atY, float drawHeight)
{
    // Stored as left, top, right and bottom, unlike the grid's rectangle, which ends in width and
    // height.
    rowHeaderArea_[0] = atX;
    rowHeaderArea_[1] = atY;
    rowHeaderArea_[2] = atX + kRowHeaderWidth;
    rowHeaderArea_[3] = atY + drawHeight;
    if (cellHeight_ <= 0.0f)
        return;
    FlushCollected();
    SetClipViewport(atX, atY, kRowHeaderWidth, drawHeight);
    const float zoom = Zoom();
    int32_t track = firstTrack_;
    // Uses the same first track, offset and cell height as DrawGrid, which keeps each header in
    // line with its row of cells.
    for (float ry = atY + offsetY_; ry < atY + drawHeight && track < kSongTracks; ry += cellHeight_, ++track)
        if (cTrackRowHeader* row = GetRowHeader(track))
            row->Draw(atX, ry, zoom);
}

void cTrackArranger::SetEnvelopeView(int32_t view)
{
    if (!envelopes_)
        return;
    envelopes_->SetView(view);
    // Read back and not taken from the argument, so that the mouse mode fits the view the
    // envelopes really show.
    const int32_t shown = envelopes_->GetView();
    SetMouseMode(shown == ENVELOPE_VIEW_PAN      ? MOUSE_MODE_PAN_VIEW
                 : shown == ENVELOPE_VIEW_VOLUME ? MOUSE_MODE_VOLUME_VIEW
                                                 : MOUSE_MODE_IDLE);
    // The rows' reset buttons belong to the envelopes and work only while one is shown.
    for (cTrackRowHeader* row : rowHeaders_)
        row->SetResetDisabled(shown == ENVELOPE_VIEW_OFF);
}

int32_t cTrackArranger::GetEnvelopeView() const
{
    return envelopes_ ? envelopes_->GetView() : ENVELOPE_VIEW_OFF;
}

void cTrackArranger::InvalidateOverlay()
{
    if (envelopes_)
        envelopes_->Invalidate();
}

bool cTrackArranger::IsLoopLit() const
{
    // The bottom bar's button decides as long as there is a bar; the arranger's own flag stands in
    // without one.
    if (const cTrackArrangerBottomBar* bar = parentGrid_ ? parentGrid_->GetArrangerBottomBar() : nullptr)
        return bar->IsLoopOn();
    return loopLit_ != 0;
}

void cTrackArranger::SetLoopLit(bool on)
{
    if (cTrackArrangerBottomBar* bar = parentGrid_ ? parentGrid_->GetArrangerBottomBar() : nullptr)
        bar->SetLoopLit(on);
    // Written in both cases, so the flag is right if the bar goes away later.
    loopLit_ = on ? 1 : 0;
}
