// cTrackArranger: the main editing view, a window onto the song grid of 99 tracks by 70 bars. It scrolls and
// zooms, moves a cursor cell, selects clips by click or rubber band, drags selections to copy or move them,
// takes clips dropped from the clip archive, keeps the play range of its bar header, starts and stops playback
// and keeps the play position in view. There is one, reached program-wide through GetTrackArranger.
#pragma once
#include <cstdint>
#include <vector>

#include "arranger/clip_clipboard.h"
#include "arranger/track_selection.h"
#include "ui/interface_component.h"
#include "ui/value_ramp.h"

class TrackGrid;
class cArrangerEnvelopes;
class cInterfaceButton;
class cInterfaceMenu;
class cInterfaceScrollBarHorizBack;
class cInterfaceScrollBarVertBack;
class cTrackRowHeader;
class SoundClip;
class SpriteBatch;
class Sprite;
class TFunctor;

// The arranger's mouse modes.
enum ArrangerMouseMode : int32_t {
    MOUSE_MODE_IDLE = 0,
    MOUSE_MODE_CLIP_DRAG = 1,
    MOUSE_MODE_RUBBER_BAND = 2,
    MOUSE_MODE_VOLUME_VIEW = 3,
    MOUSE_MODE_VOLUME_DRAW = 4,
    MOUSE_MODE_PAN_VIEW = 5,
    MOUSE_MODE_PAN_DRAW = 6,
};

// Child ids of the arranger's buttons.
constexpr int32_t ARRANGER_MUTE_BUTTON = 0;
constexpr int32_t ARRANGER_PAN_SELECT_BUTTON = 1;
constexpr int32_t ARRANGER_VOL_SELECT_BUTTON = 2;
constexpr int32_t ARRANGER_CLIP_SELECT_BUTTON = 3;

// Cell size at zoom 1, in pixels, and the width of the row-header column.
constexpr float kArrangerCellWidth = 60.0f;
constexpr float kArrangerCellHeight = 28.0f;
constexpr float kRowHeaderWidth = 159.0f;

class cTrackArranger : public cInterfaceComponent
{
public:
    cTrackArranger(TrackGrid* parentGrid, float screenWidth);
    ~cTrackArranger() override;

    // Keeps at least one select mode on.
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    // The whole frame's work: scrolling, the mouse, the bar header, the grid, the buttons.
    virtual void Draw(float atX, float atY, float drawWidth, float drawHeight);

    void StartPlayback();
    void StopPlayback(bool stopVoices);
    // Centres the view on the track and/or the bar; -1 leaves that axis alone.
    void ScrollTo(int32_t track, int32_t bar);
    void SetRange(int32_t bar);
    void SetRangeEnds(int32_t start, int32_t end);
    bool IsRangeCollapsed() const { return rangeStart_ == rangeEnd_; }
    int32_t GetRangeStart() const { return rangeStart_; }
    int32_t GetRangeEnd() const { return rangeEnd_; }
    void OnBarHeaderClick(int32_t bar);
    void SelectClipAt(int32_t track, int32_t bar);
    // Null outside 0..98.
    cTrackRowHeader* GetRowHeader(int32_t track) const;
    void SetAllRowStates(int32_t rowState);
    // Every row not in solo becomes muted by the solo.
    void MuteRowsForSolo();
    int32_t CountSoloRows() const;
    // Rows whose track is muted: by hand or by another row's solo.
    int32_t CountMutedRows() const;
    int32_t CountRowsInState(int32_t rowState) const;

    // 1 pan, 2 volume, anything else off: the mouse mode and the row headers' reset buttons follow.
    void SetEnvelopeView(int32_t view);
    int32_t GetEnvelopeView() const;
    void InvalidateOverlay();
    cArrangerEnvelopes* GetEnvelopes() const { return envelopes_; }
    // New zoom over old zoom, from the bottom bar: the bars in view stay in view.
    void OnZoomChanged(float ratio);
    void SetCursor(int32_t track, int32_t bar);
    void MoveCursorToMouse(bool record);
    int32_t GetCursorTrack() const { return cursorTrack_; }
    int32_t GetCursorBar() const { return cursorBar_; }
    void SetMouseMode(int32_t mode);
    int32_t GetMouseMode() const { return mouseMode_; }
    // A clip drag, a rubber band or a curve stroke is under way: what it edits is not settled until it ends, so
    // nothing else may edit the song or step through the history meanwhile.
    bool IsInGesture() const;
    void ClearArrangement();
    void ResetSong();
    // The sample palette emptied after the question; every voice stopped first.
    void ClearSamples();
    void DeleteSelection();
    void DropArchiveClip(int32_t track, int32_t bar);
    // The pending clip's name settled: from the drop, or from the name dialog with the entered name.
    void ClipNameEntered(bool fromDialog);
    // The name dialog's answers.
    uint32_t OnClipNameEntered(void* sender, void* data);
    uint32_t DiscardPendingClip(void* sender, void* data);
    // The clip dropped from the archive that waits for its name. An owned one (read from a file for the drop) is
    // the arranger's until it is placed; one the archive holds is only let go of.
    void SetPendingClip(SoundClip* clip, bool owned);
    SoundClip* GetPendingClip() const { return pendingClip_; }
    cInterfaceMenu* GetContextMenu() const { return contextMenu_; }
    // Before a song is loaded: what the arranger holds of the old one goes.
    uint32_t OnSongCleared(void* sender, void* data);

    void SetClipSelectMode(bool on);
    void SetPanSelectMode(bool on);
    void SetVolSelectMode(bool on);
    bool IsClipSelectMode() const;
    bool IsPanSelectMode() const;
    bool IsVolSelectMode() const;

    // The loop button's lit state: the arranger bottom bar's loop button.
    bool IsLoopLit() const;
    void SetLoopLit(bool on);
    void SetMouseBlocked(bool on) { mouseBlocked_ = on ? 1 : 0; }
    // The cell open in the plug-in editor, marked on the grid while the editor is open (the cursor may move
    // meanwhile); a track of -1 clears the mark.
    void SetEditorMark(int32_t track, int32_t bar)
    {
        editorMarkTrack_ = track;
        editorMarkBar_ = bar;
    }
    bool HasEditorMark() const { return editorMarkTrack_ >= 0; }

    TrackSelection& GetSelection() { return selection_; }
    ClipClipboard& GetClipboard() { return clipboard_; }
    TrackGrid* GetParentGrid() const { return parentGrid_; }
    int32_t GetFirstVisibleBar() const { return firstBar_; }
    int32_t GetFirstVisibleTrack() const { return firstTrack_; }
    int32_t GetScrollX() const { return scrollX_; }
    int32_t GetScrollY() const { return scrollY_; }
    int32_t GetHorizontalTarget() const { return horizTarget_; }
    int32_t GetVerticalTarget() const { return vertTarget_; }
    int32_t GetMouseBar() const { return mouseBar_; }
    int32_t GetMouseTrack() const { return mouseTrack_; }
    int32_t GetPlayStartBar() const { return playStartBar_; }
    float GetCellWidth() const { return cellWidth_; }
    float GetCellHeight() const { return cellHeight_; }
    int32_t GetVisibleBars() const { return visibleBars_; }
    // The horizontal scroll range in pixels, as the last layout gave it.
    float GetHorizontalTotal() const;
    // The grid rectangle {x, y, width, height} of the last Draw.
    const float* GetGridRect() const { return gridRect_; }
    // The grid's own sprite batch; the frame benchmark reads how much it drew.
    const SpriteBatch& GetCellBatch() const;

    // Moves a scroll target by pixels, within the scroll range.
    void ScrollBy(bool vertical, float pixels);

private:
    friend class cArrangerEnvelopes;

    void ReadLayout();
    void CreateButtons();
    float Zoom() const;
    void UpdateScroll(bool snap);
    void SmoothScrollAxis(int32_t& current, int32_t target, float cellSize, int32_t& first, float& offset, bool snap);
    void UpdateMouse();
    void UpdateIdleMouse();
    void UpdateClipDrag();
    // The drop at the mouse cell when it fits there and the release was over the grid; else back to the origin.
    void EndClipDrag(bool overGrid);
    void UpdateRubberBand();
    void StartRubberBand();
    void StartClipDrag(bool cut);
    void EdgeScroll(bool vertical);
    void HandleShortcuts();
    void OpenContextMenu(bool selectionEmpty);
    void LayoutScrollBars(float atX, float atY, float drawWidth, float drawHeight);
    void DrawBarHeader(float atX, float atY, float drawWidth);
    void DrawBarHeaderCell(float cellX, float atY, int32_t bar);
    void DrawGrid(float gx, float gy, float gw, float gh);
    void DrawRubberBand();
    void DrawDragPreview(float mouseX, float mouseY);
    void DrawPlayPosition(float gx, float gy);
    void DrawRowHeaders(float atX, float atY, float drawHeight);
    void FollowPlayback();
    void PlacePendingClip(bool addToPalette);
    void AskClipName();
    void ResetView();
    void DropPendingClip();
    bool IsPlaying() const;
    uint32_t OnMuteButton(void* sender, void* data);
    uint32_t OnHorizontalScroll(void* sender, void* data);
    uint32_t OnVerticalScroll(void* sender, void* data);
    uint32_t PulseAlpha() const;
    // The next frame redraws this part of the grid (pulsing cells), cut to what the grid shows.
    void RequestPulseFrame(float px, float py, float pw, float ph) const;
    void CreateContextMenu();
    void AskQuestion(int textId, uint32_t (cTrackArranger::*answer)(void*, void*));
    uint32_t OnMenuDelete(void* sender, void* data);
    uint32_t OnMenuNewClip(void* sender, void* data);
    uint32_t OnMenuEditClip(void* sender, void* data);
    uint32_t OnMenuPlayClip(void* sender, void* data);
    uint32_t OnMenuClone(void* sender, void* data);
    // The clone's name dialog, preset to the selected clip's name, asked again while the name is taken.
    void AskCloneName();
    uint32_t OnCloneNameEntered(void* sender, void* data);
    uint32_t OnMenuClearArrangement(void* sender, void* data);
    uint32_t OnMenuNewSong(void* sender, void* data);
    uint32_t OnMenuClearSamples(void* sender, void* data);
    uint32_t OnClearArrangementConfirmed(void* sender, void* data);
    uint32_t OnNewSongConfirmed(void* sender, void* data);
    uint32_t OnClearSamplesConfirmed(void* sender, void* data);

    TrackGrid* parentGrid_;
    ClipClipboard clipboard_;
    TrackSelection selection_;
    int32_t scrollY_ = 0;
    int32_t firstTrack_ = 0;
    int32_t lastTrackDrawn_ = 0;
    int32_t scrollX_ = 0;
    int32_t firstBar_ = 0;
    int32_t lastBarDrawn_ = 0;
    float offsetX_ = 0.0f;
    float offsetY_ = 0.0f;
    int32_t horizTarget_ = 0;
    int32_t vertTarget_ = 0;
    int32_t visibleBars_ = 0;
    int32_t mouseBar_ = 0;
    int32_t mouseTrack_ = 0;
    int32_t previousBar_ = -1;
    int32_t previousTrack_ = -1;
    float cellX_ = 0.0f;
    float cellY_ = 0.0f;
    float cellWidth_ = kArrangerCellWidth;
    float cellHeight_ = kArrangerCellHeight;
    int32_t dragOriginBar_ = 0;
    int32_t dragOriginTrack_ = 0;
    float grabX_ = 0.0f;
    float grabY_ = 0.0f;
    float anchorX_ = 0.0f;
    float anchorY_ = 0.0f;
    int32_t anchorBar_ = 0;
    int32_t anchorTrack_ = 0;
    int32_t cursorBar_ = 0;
    int32_t cursorTrack_ = 0;
    uint8_t mouseBlocked_ = 0;
    int32_t editorMarkTrack_ = -1;
    int32_t editorMarkBar_ = -1;
    SoundClip* pendingClip_ = nullptr;
    uint8_t pendingClipOwned_ = 0;
    float gridRect_[4] = {};
    int32_t gridObjectId_ = 0;
    int32_t mouseMode_ = MOUSE_MODE_IDLE;
    cArrangerEnvelopes* envelopes_ = nullptr; // owned: the envelope drawing state and the overlay
    int32_t playStartBar_ = 0;
    int32_t rangeStart_ = 0;
    int32_t rangeEnd_ = 0;
    cInterfaceButton* selectButtons_[3] = {}; // clip, vol and pan select modes
    cInterfaceButton* muteButton_ = nullptr;
    std::vector<cTrackRowHeader*> rowHeaders_; // owned, one a track
    float rowHeaderArea_[4] = {};
    cInterfaceMenu* contextMenu_ = nullptr; // owned; the dialogs own their answers
    cInterfaceScrollBarHorizBack* horizBar_ = nullptr; // owned
    cInterfaceScrollBarVertBack* vertBar_ = nullptr;   // owned
    float horizBarVisibleLength_ = 0.0f;
    float vertScrollOffX_ = 6.0f;
    float vertScrollOffY_ = 17.0f;
    float vertScrollOffH_ = 0.0f;
    float horizScrollOffX_ = 17.0f;
    float horizScrollOffY_ = 6.0f;
    float horizScrollOffW_ = 0.0f;
    float resetButtonY_ = 2.0f;
    ValueRamp rubberBandPulse_;
    float rubberBandPulseValue_ = 0.0f;
    // The loop button's lit state while no arranger bottom bar is built.
    uint8_t loopLit_ = 0;
    SpriteBatch* cellBatch_ = nullptr; // owned
    TFunctor* songCleared_ = nullptr;  // owned; registered with the song
};

// The one arranger, set by the root screen when it builds it; null before and after.
cTrackArranger* GetTrackArranger();
void SetTrackArranger(cTrackArranger* arranger);
