// The arranger driven by mouse and keys: the cursor and its undo, clicks, Shift-clicks and rubber bands,
// copying and moving clips by dragging (with undo), the bar header's range, scrolling and zoom.
#include <gtest/gtest.h>

#include <algorithm>

#include "arranger/track_actions.h"
#include "arranger_fixture.h"
#include "audio/sound_driver.h"
#include "ui/interface_button.h"
#include "common/case_names.h"
#include "common/recording_device.h"
#include "core/global_scope.h"
#include "core/undo_manager.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

namespace {

// Checks what mouse, key and direct calls do to the arranger by reading back the song's cells, the
// selection, the undo history and the view. Most tests place clips straight into the song, play
// input through the fixture and then compare the cells before and after undo and redo.
// CountClipCells counts cells and not placements, so a two-bar clip that was copied once gives 4;
// this catches a clip left behind or doubled where single lookups would miss it. Two parameterised
// suites cover the bar header's range and scrolling at the grid's edge.
int CountClipCells(const SoundClip* clip)
{
    int cells = 0;
    for (int track = 0; track < kSongTracks; ++track)
        for (int bar = 0; bar < kSongBars; ++bar)
            cells += GetSongData().GetClipAt(track, bar) == clip ? 1 : 0;
    return cells;
}

// True for a cell selected in any way, by clip or by curve, since it tests for any flag at all.
// The cell is dereferenced unchecked, so track and bar must lie inside the song.
bool Selected(int track, int bar)
{
    return GetSongData().GetCell(track, bar)->selectionFlags != 0;
}

} // namespace

TEST_F(ArrangerTest, AtZoomOneACellIsSixtyByTwentyEightAndTheGridStartsRightOfTheRowHeaders)
{
    EXPECT_EQ(arranger_->GetCellWidth(), 60.0f);
    EXPECT_EQ(arranger_->GetCellHeight(), 28.0f);
    const float* rect = arranger_->GetGridRect();
    EXPECT_EQ(rect[0], 159.0f);
    EXPECT_EQ(rect[1], 118.0f);
    // The rectangle is left, top, width and height: 837 pixels wide, so the right edge is at 996
    // and 13 whole bars of 60 fit.
    EXPECT_EQ(rect[2], 1019.0f - 182.0f);
    EXPECT_EQ(rect[3], 578.0f - 41.0f);
}

TEST_F(ArrangerTest, AClickMovesTheCursorAndUndoAndRedoMoveItBackAndForth)
{
    ClickCell(3, 5);
    EXPECT_EQ(arranger_->GetCursorTrack(), 3);
    EXPECT_EQ(arranger_->GetCursorBar(), 5);
    ClickCell(7, 2);
    EXPECT_EQ(arranger_->GetCursorTrack(), 7);
    History().Undo();
    EXPECT_EQ(arranger_->GetCursorTrack(), 3);
    EXPECT_EQ(arranger_->GetCursorBar(), 5);
    History().Redo();
    EXPECT_EQ(arranger_->GetCursorTrack(), 7);
    EXPECT_EQ(arranger_->GetCursorBar(), 2);
    // Taken after the redo, when both cursor moves are in the history again, so an equal count
    // below means the third click added nothing.
    const int steps = History().count;
    ClickCell(7, 2);
    EXPECT_EQ(History().count, steps) << "a click on the cursor cell leaves no step that undoes nothing";
}

TEST_F(ArrangerTest, ClickingAnyCellOfAClipSelectsItsWholeSpanAndShiftClickDeselectsIt)
{
    PlaceClip(4, 2, 4);
    // The clip covers bars 2 to 5, so this click lands on its third cell and not on its start.
    ClickCell(4, 4);
    for (int bar = 2; bar < 6; ++bar)
        EXPECT_TRUE(Selected(4, bar)) << bar;
    EXPECT_EQ(arranger_->GetSelection().GetCells().size(), 4u);
    HoldKey(SDL_SCANCODE_LSHIFT, true);
    // A different cell from the one clicked before: any cell of the clip stands for the whole of
    // it.
    ClickCell(4, 3);
    HoldKey(SDL_SCANCODE_LSHIFT, false);
    EXPECT_TRUE(arranger_->GetSelection().IsEmpty());
    for (int bar = 2; bar < 6; ++bar)
        EXPECT_FALSE(Selected(4, bar)) << bar;
}

TEST_F(ArrangerTest, ARubberBandFromAnEmptyCellSelectsTheClipsItCovers)
{
    SoundClip* a = PlaceClip(1, 1, 1);
    SoundClip* b = PlaceClip(2, 3, 2);
    PlaceClip(6, 1, 1);
    // The band starts on the empty cell 0, 0 because a press on a clip's strip would begin a drag.
    // It ends on bar 3 of track 2, covering only the first of the second clip's two bars, and
    // stays well above the clip on track 6.
    Play({{InputStep::MOVE, static_cast<int>(CellX(0)), static_cast<int>(CellY(0))},
          {InputStep::PRESS_LEFT},
          {InputStep::MOVE, static_cast<int>(CellX(3)), static_cast<int>(CellY(2))},
          {InputStep::FRAMES, 2},
          {InputStep::RELEASE_LEFT}});
    EXPECT_EQ(arranger_->GetMouseMode(), MOUSE_MODE_IDLE);
    EXPECT_TRUE(Selected(1, 1));
    EXPECT_TRUE(Selected(2, 3));
    EXPECT_TRUE(Selected(2, 4)) << "the span reaches past the band";
    EXPECT_FALSE(Selected(6, 1));
    EXPECT_TRUE(arranger_->GetSelection().HasSingleClip() == false);
    (void)a;
    (void)b;
}

TEST_F(ArrangerTest, AClipWhollyInsideARubberBandIsListedOnceAndShiftClickLetsItGo)
{
    SoundClip* clip = PlaceClip(2, 2, 2);
    // The band runs over bars 1 to 4 and tracks 1 to 3, so it meets both cells of the clip. Were
    // the whole clip added for each cell met, the list would hold 4 entries instead of 2, and one
    // Shift-click might leave some behind.
    Play({{InputStep::MOVE, static_cast<int>(CellX(1)), static_cast<int>(CellY(1))},
          {InputStep::PRESS_LEFT},
          {InputStep::MOVE, static_cast<int>(CellX(4)), static_cast<int>(CellY(3))},
          {InputStep::FRAMES, 2},
          {InputStep::RELEASE_LEFT}});
    EXPECT_EQ(arranger_->GetSelection().GetCells().size(), 2u) << "one entry a cell of the clip";
    HoldKey(SDL_SCANCODE_LSHIFT, true);
    ClickCell(2, 2);
    HoldKey(SDL_SCANCODE_LSHIFT, false);
    EXPECT_TRUE(arranger_->GetSelection().IsEmpty());
    // Entered only if the expectation above has failed; the deletion then shows in the song what a
    // leftover entry would cost.
    if (!arranger_->GetSelection().IsEmpty()) // as the Delete key and the menu's Delete
        arranger_->DeleteSelection();
    EXPECT_EQ(ClipAt(2, 2), clip) << "a clip let go of is not deleted with the selection";
    EXPECT_EQ(CountClipCells(clip), 2);
}

TEST_F(ArrangerTest, APressOnACellsLowerStripStartsARubberBandEvenOverAClip)
{
    PlaceClip(2, 2, 1);
    const float* rect = arranger_->GetGridRect();
    // 118 + 56 + 26 = 200, which is 26 pixels into the 28-pixel row of track 2 and so within its
    // lowest 5. The literal row height holds only at zoom one.
    const int lowerStrip = static_cast<int>(rect[1] + 2 * 28 + 26);
    Play({{InputStep::MOVE, static_cast<int>(CellX(2)), lowerStrip}, {InputStep::PRESS_LEFT}});
    EXPECT_EQ(arranger_->GetMouseMode(), MOUSE_MODE_RUBBER_BAND);
    // Ends the band so that the test does not finish with the button still down.
    Play({{InputStep::RELEASE_LEFT}});
}

TEST_F(ArrangerTest, DraggingAClipCopiesItAndOneUndoTakesTheCopyAway)
{
    SoundClip* clip = PlaceClip(1, 1, 2);
    // The clip is held by its first bar, so that bar lands on bar 4 and the second on bar 5.
    DragCell(1, 1, 5, 4);
    EXPECT_EQ(ClipAt(1, 1), clip);
    EXPECT_EQ(ClipAt(5, 4), clip);
    EXPECT_EQ(ClipAt(5, 5), clip);
    EXPECT_TRUE(Selected(5, 4)) << "the pasted cells are the selection";
    EXPECT_FALSE(Selected(1, 1));
    EXPECT_EQ(arranger_->GetCursorTrack(), 5);
    History().Undo();
    EXPECT_EQ(ClipAt(5, 4), nullptr);
    EXPECT_EQ(ClipAt(5, 5), nullptr);
    EXPECT_EQ(ClipAt(1, 1), clip);
    History().Redo();
    EXPECT_EQ(ClipAt(5, 4), clip);
    // Two placements of two bars each.
    EXPECT_EQ(CountClipCells(clip), 4);
}

TEST_F(ArrangerTest, DraggingWithCtrlMovesTheClipAndOneUndoOrRedoHandlesBothHalves)
{
    SoundClip* clip = PlaceClip(1, 1, 2);
    // Ctrl stays down from before the press until after the release, so the whole drag sees it.
    HoldKey(SDL_SCANCODE_LCTRL, true);
    DragCell(1, 1, 3, 6);
    HoldKey(SDL_SCANCODE_LCTRL, false);
    EXPECT_EQ(ClipAt(1, 1), nullptr);
    EXPECT_EQ(ClipAt(1, 2), nullptr);
    EXPECT_EQ(ClipAt(3, 6), clip);
    EXPECT_EQ(ClipAt(3, 7), clip);
    // The index within a span counts from 1, so the clip's second cell holds 2.
    EXPECT_EQ(GetSongData().GetCell(3, 7)->spanIndex, 2);

    History().Undo();
    EXPECT_EQ(ClipAt(1, 1), clip);
    EXPECT_EQ(ClipAt(1, 2), clip);
    // Two cells in all means the undo also cleared the place the clip was moved to, not just that
    // it refilled the old one.
    EXPECT_EQ(CountClipCells(clip), 2);
    EXPECT_FALSE(Selected(1, 1)) << "restored cells do not pulse as if selected";
    History().Redo();
    EXPECT_EQ(ClipAt(1, 1), nullptr);
    EXPECT_EQ(ClipAt(3, 6), clip);
    EXPECT_EQ(CountClipCells(clip), 2);
}

TEST_F(ArrangerTest, AMoveDroppedWhereItDoesNotFitGoesBackToWhereItCameFrom)
{
    SoundClip* clip = PlaceClip(1, 1, 2);
    SoundClip* other = PlaceClip(2, 4, 1);
    HoldKey(SDL_SCANCODE_LCTRL, true);
    DragCell(1, 1, 2, 3); // the second bar would land on the other clip
    HoldKey(SDL_SCANCODE_LCTRL, false);
    EXPECT_EQ(ClipAt(1, 1), clip);
    EXPECT_EQ(ClipAt(1, 2), clip);
    // Bar 3 itself was free, but a clip is placed whole or not at all.
    EXPECT_EQ(ClipAt(2, 3), nullptr);
    EXPECT_EQ(ClipAt(2, 4), other);
}

TEST_F(ArrangerTest, AMoveThatWentBackIsKeptThroughUndoAndRedo)
{
    SoundClip* clip = PlaceClip(1, 1, 2);
    PlaceClip(2, 4, 1);
    HoldKey(SDL_SCANCODE_LCTRL, true);
    DragCell(1, 1, 2, 3); // does not fit: back to where it came from
    HoldKey(SDL_SCANCODE_LCTRL, false);
    ASSERT_EQ(ClipAt(1, 1), clip);
    History().Undo();
    EXPECT_EQ(ClipAt(1, 1), clip);
    History().Redo();
    EXPECT_EQ(ClipAt(1, 1), clip) << "redoing the move's first half does not take the clip out of the song";
    // Still two cells after going both ways through the history: the clip is neither lost nor
    // doubled.
    EXPECT_EQ(CountClipCells(clip), 2);
}

TEST_F(ArrangerTest, AMoveReleasedOutsideTheGridGoesBackAndIsNotDroppedWhereThePointerReturns)
{
    SoundClip* clip = PlaceClip(1, 1, 2);
    const float* rect = arranger_->GetGridRect();
    const int outsideY = static_cast<int>(rect[1]) - 60; // over the bar header and the top bar
    HoldKey(SDL_SCANCODE_LCTRL, true);
    // The pointer first crosses a cell inside the grid, so the drag is under way before it leaves
    // and the button comes up outside.
    Play({{InputStep::MOVE, static_cast<int>(CellX(1)), static_cast<int>(CellY(1))},
          {InputStep::PRESS_LEFT},
          {InputStep::MOVE, static_cast<int>(CellX(3)), static_cast<int>(CellY(2))},
          {InputStep::MOVE, static_cast<int>(CellX(3)), outsideY},
          {InputStep::RELEASE_LEFT},
          {InputStep::FRAMES, 2}});
    HoldKey(SDL_SCANCODE_LCTRL, false);
    EXPECT_EQ(arranger_->GetMouseMode(), MOUSE_MODE_IDLE) << "the release ends the drag";
    EXPECT_EQ(ClipAt(1, 1), clip) << "the moved clip is back in the song";
    EXPECT_EQ(ClipAt(1, 2), clip);
    // The button is up by now; a drag that was still pending would drop the clip on track 6, bar
    // 5.
    Play({{InputStep::MOVE, static_cast<int>(CellX(5)), static_cast<int>(CellY(6))}, {InputStep::FRAMES, 2}});
    EXPECT_EQ(ClipAt(6, 5), nullptr) << "coming back over the grid drops nothing";
    EXPECT_EQ(CountClipCells(clip), 2);
}

TEST_F(ArrangerTest, ACopyDroppedWhereItDoesNotFitChangesNothingAndAddsNoUndoStep)
{
    SoundClip* clip = PlaceClip(1, 1, 1);
    PlaceClip(2, 5, 1);
    // Puts the cursor on the clip's cell before the steps are counted.
    ClickCell(1, 1);
    const int steps = History().count;
    DragCell(1, 1, 2, 5);
    EXPECT_EQ(ClipAt(1, 1), clip);
    EXPECT_EQ(CountClipCells(clip), 1);
    // Only the cursor moved with the press.
    EXPECT_LE(History().count, steps + 1);
    // The position is the number of steps currently done, so the newest of them is at position -
    // 1. Walking down to 0 looks at every step that could be undone.
    for (int i = History().position; i > 0; --i)
        EXPECT_STRNE(History().actions[static_cast<size_t>(i - 1)]->GetName(), "Paste Action");
}

// One press in the bar header, starting from the range 2 to 2 with the loop unlit. A right press
// on bar 7 gives 2 to 7 and one on bar 1 gives 1 to 2, both lighting the loop, while a left press
// on bar 6 gives 6 to 6 and leaves it unlit.
struct BarHeaderCase
{
    const char* name;
    bool right;
    int bar;
    int expectedStart;
    int expectedEnd;
    bool expectedLoop;
};

class BarHeader : public ArrangerTest, public ::testing::WithParamInterface<BarHeaderCase>
{
};

TEST_P(BarHeader, APressSetsTheRangeAndUndoRestoresBothEndsAndTheLoop)
{
    const BarHeaderCase& c = GetParam();
    // The clip at bar 9 lies beyond all the bars pressed in the cases; a right press past the last
    // clip would be ignored.
    PlaceClip(0, 9, 1);
    arranger_->SetRangeEnds(2, 2);
    arranger_->SetLoopLit(false);
    // Nine pixels above the grid's top edge, inside the bar header.
    const int headerY = static_cast<int>(arranger_->GetGridRect()[1] - 9);
    Play({{InputStep::MOVE, static_cast<int>(CellX(c.bar)), headerY},
          {c.right ? InputStep::PRESS_RIGHT : InputStep::PRESS_LEFT},
          {c.right ? InputStep::RELEASE_RIGHT : InputStep::RELEASE_LEFT}});
    EXPECT_EQ(arranger_->GetRangeStart(), c.expectedStart);
    EXPECT_EQ(arranger_->GetRangeEnd(), c.expectedEnd);
    EXPECT_EQ(arranger_->IsLoopLit(), c.expectedLoop);
    History().Undo();
    EXPECT_EQ(arranger_->GetRangeStart(), 2);
    EXPECT_EQ(arranger_->GetRangeEnd(), 2);
    EXPECT_FALSE(arranger_->IsLoopLit());
    History().Redo();
    EXPECT_EQ(arranger_->GetRangeStart(), c.expectedStart);
    EXPECT_EQ(arranger_->GetRangeEnd(), c.expectedEnd);
    EXPECT_EQ(arranger_->IsLoopLit(), c.expectedLoop);
}

// The case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, BarHeader,
                         ::testing::Values(BarHeaderCase{"LeftCollapsesOnTheBar", false, 6, 6, 6, false},
                                           BarHeaderCase{"RightAfterTheStartExtendsTheEnd", true, 7, 2, 7, true},
                                           BarHeaderCase{"RightBeforeTheStartMovesTheStart", true, 1, 1, 2, true}),
                         [](const ::testing::TestParamInfo<BarHeaderCase>& info) { return info.param.name; });

TEST_F(ArrangerTest, ARightPressInTheHeaderPastTheLastClipDoesNothing)
{
    PlaceClip(0, 3, 1);
    arranger_->SetRangeEnds(1, 1);
    const int steps = History().count;
    // Bar 8 is past the only clip, which ends on bar 3.
    Play({{InputStep::MOVE, static_cast<int>(CellX(8)), static_cast<int>(arranger_->GetGridRect()[1] - 9)},
          {InputStep::PRESS_RIGHT},
          {InputStep::RELEASE_RIGHT}});
    EXPECT_EQ(arranger_->GetRangeEnd(), 1);
    EXPECT_FALSE(arranger_->IsLoopLit());
    EXPECT_EQ(History().count, steps);
}

TEST_F(ArrangerTest, ScrollingEasesTowardsItsTarget)
{
    arranger_->ScrollBy(false, 80.0f);
    GridFrame();
    // Each frame covers an eighth of the distance left: 80 / 8 = 10 in the first.
    EXPECT_EQ(arranger_->GetScrollX(), 10);
    GridFrame();
    EXPECT_EQ(arranger_->GetScrollX(), 18); // 10 + 70 / 8
    GridFrames(80);
    EXPECT_EQ(arranger_->GetScrollX(), 80);
    // 80 pixels are one bar of 60 and 20 pixels of the next.
    EXPECT_EQ(arranger_->GetFirstVisibleBar(), 1);
}

TEST_F(ArrangerTest, TheScrollRangeFollowsTheLastClip)
{
    EXPECT_EQ(arranger_->GetHorizontalTotal(), 60.0f * 60.0f) << "an empty song shows 60 bars";
    PlaceClip(0, 50, 1);
    // The total is read after a frame, which gives the arranger the chance to take in the new
    // clip.
    GridFrame();
    EXPECT_EQ(arranger_->GetHorizontalTotal(), 70.0f * 60.0f) << "80 bars are held to the grid's 70";
}

// A clip dragged this far from the grid's right edge: inside the margin of 60 pixels the grid scrolls 5 pixels a
// frame, from the frame after the move on; just outside it, not at all.
struct EdgeScrollCase
{
    const char* name;
    int fromRightEdge;
    int32_t target; // after 20 frames
};
PRINT_CASE_NAME(EdgeScrollCase)

class EdgeScrolling : public ArrangerTest, public ::testing::WithParamInterface<EdgeScrollCase>
{
};

TEST_P(EdgeScrolling, DraggingNearTheRightEdgeScrollsTheGrid)
{
    const EdgeScrollCase& c = GetParam();
    PlaceClip(0, 0, 1);
    const float* rect = arranger_->GetGridRect();
    // The right edge is at 159 + 837 = 996 and the margin begins at 936. A distance of 20 puts the
    // pointer at 976, inside it, and 61 puts it at 935, one pixel short.
    Play({{InputStep::MOVE, static_cast<int>(CellX(0)), static_cast<int>(CellY(0))},
          {InputStep::PRESS_LEFT},
          {InputStep::MOVE, static_cast<int>(rect[0] + rect[2]) - c.fromRightEdge, static_cast<int>(CellY(0))},
          {InputStep::FRAMES, 20}});
    // Read while the button is still down, and from the target rather than the scroll position,
    // which lags behind as it eases.
    EXPECT_EQ(arranger_->GetHorizontalTarget(), c.target);
    Play({{InputStep::RELEASE_LEFT}});
}

INSTANTIATE_TEST_SUITE_P(ArrangerTest, EdgeScrolling,
                         ::testing::Values(EdgeScrollCase{"InsideTheMargin", 20, 19 * 5},
                                           EdgeScrollCase{"JustOutsideTheMargin", 61, 0}),
                         CaseName<EdgeScrollCase>);

TEST_F(ArrangerTest, ZoomChangesTheCellSizeAndKeepsTheBarsInView)
{
    // 120 pixels are exactly two bars at zoom one, and 60 frames let the easing finish.
    arranger_->ScrollBy(false, 120.0f);
    GridFrames(60);
    ASSERT_EQ(arranger_->GetFirstVisibleBar(), 2);
    for (float zoom : {0.5f, 2.0f}) {
        const float old = grid_->GetZoom();
        grid_->SetZoom(zoom);
        // The arranger is told the ratio to the previous zoom and not the zoom itself: 0.5 / 1 =
        // 0.5 the first time, then 2 / 0.5 = 4. The old value therefore has to be read before
        // SetZoom.
        arranger_->OnZoomChanged(zoom / old);
        GridFrame();
        EXPECT_EQ(arranger_->GetCellWidth(), 60.0f * zoom);
        EXPECT_EQ(arranger_->GetCellHeight(), 28.0f * zoom);
        EXPECT_EQ(arranger_->GetFirstVisibleBar(), 2) << zoom;
    }
    // The mouse cell follows the new size.
    MoveTo(static_cast<int>(arranger_->GetGridRect()[0] + 130), static_cast<int>(arranger_->GetGridRect()[1] + 60));
    GridFrame();
    // At zoom two a cell is 120 by 56, so 130 pixels across is one bar past the first visible bar
    // 2, and 60 pixels down is track 1.
    EXPECT_EQ(arranger_->GetMouseBar(), 3);
    EXPECT_EQ(arranger_->GetMouseTrack(), 1);
}

TEST_F(ArrangerTest, TheMouseCellStaysInsideTheGridPastItsLastBar)
{
    // A clip at bar 50 lets the view run to the grid's 70 bars.
    PlaceClip(0, 50, 1);
    GridFrame();
    // Far more than the whole song is wide, so the view runs up against its end.
    arranger_->ScrollBy(false, 100000.0f);
    GridFrames(120);
    const float* rect = arranger_->GetGridRect();
    MoveTo(static_cast<int>(rect[0] + rect[2] - 1), static_cast<int>(rect[1] + rect[3] - 1));
    GridFrame();
    // Bars count from 0, so 69 is the last of 70.
    EXPECT_EQ(arranger_->GetMouseBar(), 69);
    EXPECT_LE(arranger_->GetMouseTrack(), 98);
}

TEST_F(ArrangerTest, TurningOffTheOnlyLitSelectModeTurnsItBackOn)
{
    cInterfaceObject* clipMode = arranger_->children.FindChild(ARRANGER_CLIP_SELECT_BUTTON);
    ASSERT_NE(clipMode, nullptr);
    ASSERT_TRUE(arranger_->IsClipSelectMode());
    Play({{InputStep::MOVE, static_cast<int>(clipMode->x + clipMode->width / 2),
           static_cast<int>(clipMode->y + clipMode->height / 2)},
          {InputStep::PRESS_LEFT},
          {InputStep::RELEASE_LEFT}});
    EXPECT_TRUE(arranger_->IsClipSelectMode());
    arranger_->SetVolSelectMode(true);
    // The pointer still rests on the button from the steps above, so no move is needed.
    Play({{InputStep::PRESS_LEFT}, {InputStep::RELEASE_LEFT}});
    EXPECT_FALSE(arranger_->IsClipSelectMode()) << "with another mode lit it may go off";
}

TEST_F(ArrangerTest, InCurveModeAClickOnAnEmptyCellSelectsThatCell)
{
    arranger_->SetClipSelectMode(false);
    arranger_->SetVolSelectMode(true);
    // No clip is placed in this test, so cell 3, 3 is empty both here and in the second call, and
    // only the select mode differs.
    arranger_->GetSelection().SelectClipAt(3, 3);
    EXPECT_EQ(arranger_->GetSelection().GetCells().size(), 1u);
    EXPECT_EQ(GetSongData().GetCell(3, 3)->selectionFlags, CELL_SEL_VOLUME) << "the volume button selects volume";
    arranger_->GetSelection().Clear();
    arranger_->SetVolSelectMode(false);
    arranger_->SetClipSelectMode(true);
    arranger_->GetSelection().SelectClipAt(3, 3);
    EXPECT_TRUE(arranger_->GetSelection().IsEmpty()) << "clip mode on an empty cell selects nothing";
}

TEST_F(ArrangerTest, TheGridsDrawCallsFollowTheTexturesNotTheCells)
{
    // Every draw call of the frame: the glyphs and sprites are collected a batch a texture too.
    auto gridDraws = [this] {
        // Emptied right before the frame so that the count covers this one frame alone.
        recorder_->ClearRecord();
        GridFrame();
        return static_cast<int>(recorder_->Draws().size());
    };
    PlaceClip(0, 0, 1);
    const int fewClips = gridDraws();
    // Starts at track 1 because track 0 already holds the first clip. The clips stand three bars
    // apart and are three long, with the last one cut to what is left of the song.
    for (int track = 1; track < kSongTracks; ++track)
        for (int bar = 0; bar < kSongBars; bar += 3)
            PlaceClip(track, bar, std::min(3, kSongBars - bar));
    const int fullGrid = gridDraws();
    // Some 300 cells in view, each a background and a piece of a clip: the cells' two sheets and the bar
    // header's, in batches of up to 256 quads, however many clips there are; the whole frame stays under 25.
    EXPECT_LE(fullGrid, fewClips + 1);
    EXPECT_LT(fullGrid, 25);
    // Guards the test itself: with only a few bars in view a low count would prove little.
    EXPECT_GE(arranger_->GetVisibleBars(), 13);
}

TEST_F(ArrangerTest, RestingOnAClipShowsItsNameAsAToolTip)
{
    PlaceClip(2, 3, 2);
    Play({{InputStep::MOVE, static_cast<int>(CellX(4)), static_cast<int>(CellY(2))}});
    // The pointer rests on the clip's second bar for 40 frames of 16 ms, 640 ms in all, without
    // another move.
    GridFrames(40);
    EXPECT_EQ(Scope().toolTip.text, "Test");
    EXPECT_EQ(Scope().toolTip.state, TOOLTIP_SHOWING);
}

TEST_F(ArrangerTest, TheMuteButtonTogglesTheOutputAndPulsesWhileMuted)
{
    cInterfaceObject* mute = arranger_->children.FindChild(ARRANGER_MUTE_BUTTON);
    ASSERT_NE(mute, nullptr);
    ASSERT_FALSE(GetSoundDriver().IsMuted());
    const int x = static_cast<int>(mute->x + mute->width / 2);
    const int y = static_cast<int>(mute->y + mute->height / 2);
    Play({{InputStep::MOVE, x, y}, {InputStep::PRESS_LEFT}, {InputStep::RELEASE_LEFT}});
    EXPECT_TRUE(GetSoundDriver().IsMuted());
    EXPECT_TRUE(mute->HasFlags(BUTTON_PULSING));
    // The pointer has not left the button, so a second press and release is enough to switch the
    // sound back on.
    Play({{InputStep::PRESS_LEFT}, {InputStep::RELEASE_LEFT}});
    EXPECT_FALSE(GetSoundDriver().IsMuted());
    EXPECT_FALSE(mute->HasFlags(BUTTON_PULSING));
    EXPECT_EQ(arranger_->GetRangeStart(), 0) << "a press on the mute button is not one on the bar header";
}
