// The song grid: spans at its edges, bad positions, placing, finding and rooms.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "common/case_name.h"
#include "song/song_fixture.h"

namespace {

// ---- Spans at the grid's edges -----------------------------------------------------------------------

struct SpanCase
{
    // Zero-based first bar. With 70 bars in a track, a span fits when bar + length is at most 70,
    // so 66 + 4 fits and 67 + 4 does not.
    int bar;
    int length;
    bool fits;
};

// GoogleTest finds PrintTo through argument-dependent lookup, so it has to stay in the same
// namespace as the struct it prints.
void PrintTo(const SpanCase& c, std::ostream* os)
{
    *os << "bar " << c.bar << ", length " << c.length << (c.fits ? ", fits" : ", refused");
}

using SpanEdgeTest = SongCaseTest<SpanCase>;

// Drops, moves and placing agree: a span may end on bar 69, never past it.
TEST_P(SpanEdgeTest, EveryCheckAppliesTheSameRule)
{
    const SpanCase& c = GetParam();
    EXPECT_EQ(song->IsSpanFree(10, c.bar, kClipA, c.length), c.fits);

    // The dragged cell knows its place in its span through the one-based spanIndex, so the span's
    // start is the target bar minus (spanIndex - 1). Both grabs below describe the same span and
    // must get the same answer.
    SongCell moved{};
    moved.clip = kClipA;
    moved.selectionFlags = CELL_SEL_CLIP;
    moved.spanLength = c.length;
    moved.spanIndex = 1; // grabbed by its first bar
    EXPECT_EQ(song->IsSpanFreeForCell(10, c.bar, moved), c.fits);
    moved.spanIndex = c.length; // grabbed by its last bar
    // For bar 66 and length 4 the target is bar 69 with spanIndex 4, which leads back to 69 - 3 =
    // 66.
    EXPECT_EQ(song->IsSpanFreeForCell(10, c.bar + c.length - 1, moved), c.fits);

    // Placing comes after the checks because it fills the cells they look at. The song is empty,
    // so a span that fits gets the requested track 10. One that is too long fits on no track and
    // gives -1.
    EXPECT_EQ(song->PlaceClip(kClipA, 10, c.bar, c.length), c.fits ? 10 : -1);
    EXPECT_EQ(song->IsEmpty(), !c.fits);
    if (!c.fits)
        return;
    for (int k = 1; k <= c.length; ++k) {
        const SongCell& cell = Cell(10, c.bar + k - 1);
        EXPECT_EQ(cell.clip, kClipA);
        EXPECT_EQ(cell.spanIndex, k);
        EXPECT_EQ(cell.spanLength, c.length);
    }
    // Cell() dereferences what GetCell returns, and that is null outside the grid. A span ending
    // on bar 69 therefore has no following cell to look at, just as one starting on bar 0 has none
    // before it.
    if (c.bar + c.length < kSongBars) {
        EXPECT_EQ(Cell(10, c.bar + c.length).clip, nullptr);
    }
    if (c.bar > 0) {
        EXPECT_EQ(Cell(10, c.bar - 1).clip, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, SpanEdgeTest,
                         ::testing::Values(SpanCase{0, 1, true}, SpanCase{0, 70, true}, SpanCase{0, 71, false},
                                           SpanCase{69, 1, true}, SpanCase{69, 2, false}, SpanCase{68, 2, true},
                                           SpanCase{66, 4, true}, SpanCase{67, 4, false}, SpanCase{30, 40, true},
                                           SpanCase{30, 41, false}),
                         PrintedCaseName());

struct PositionCase
{
    int track;
    int bar;
};

void PrintTo(const PositionCase& p, std::ostream* os)
{
    *os << "track " << p.track << ", bar " << p.bar;
}

using OutsideGridTest = SongCaseTest<PositionCase>;

// Length 1 and spanIndex 1 make the span cover just the given cell, so the refusal can only come
// from the position itself.
TEST_P(OutsideGridTest, SpanChecksRefuse)
{
    const PositionCase& p = GetParam();
    EXPECT_FALSE(song->IsSpanFree(p.track, p.bar, kClipA, 1));
    SongCell moved{};
    moved.clip = kClipA;
    moved.selectionFlags = CELL_SEL_CLIP;
    moved.spanIndex = 1;
    moved.spanLength = 1;
    EXPECT_FALSE(song->IsSpanFreeForCell(p.track, p.bar, moved));
}

// Without a clip there is nothing to place, so the answer is true even where the position lies
// outside the grid.
TEST_P(OutsideGridTest, NullClipIsAlwaysFree)
{
    const PositionCase& p = GetParam();
    EXPECT_TRUE(song->IsSpanFree(p.track, p.bar, nullptr, 5));
}

TEST_P(OutsideGridTest, GetCellReturnsNullAfterItsAssertion)
{
    const PositionCase& p = GetParam();
    EXPECT_EQ(song->GetCell(p.track, p.bar), nullptr);
    // Both assertions are expected when both coordinates are bad, as at track 99, bar 70: a bad
    // track must not keep the bar from being checked. The numbers 422 and 423 are the lines of
    // those assertions, so they must follow when the assertions move.
    const bool trackOutside = p.track < 0 || p.track >= kSongTracks;
    const bool barOutside = p.bar < 0 || p.bar >= kSongBars;
    EXPECT_EQ(static_cast<bool>(Logged(422)), trackOutside) << DebugLogText();
    EXPECT_EQ(static_cast<bool>(Logged(423)), barOutside) << DebugLogText();
}

TEST_P(OutsideGridTest, FindingAnswersNothing)
{
    const PositionCase& p = GetParam();
    // Starts at a nonzero value so that the check below proves the call wrote 0 to it, instead of
    // leaving it untouched.
    int32_t spanIndex = 5;
    EXPECT_EQ(song->GetClipAt(p.track, p.bar, &spanIndex), nullptr);
    EXPECT_EQ(spanIndex, 0);
    EXPECT_EQ(song->GetRoomAt(p.track, p.bar), 0);
    EXPECT_EQ(song->GetMaxLengthForClipAt(p.track, p.bar), 0);
}

TEST_P(OutsideGridTest, RemoveClipTouchesNoCell)
{
    const PositionCase& p = GetParam();
    // Fills the first and last track completely. If RemoveClip clamped a bad position to the
    // nearest cell, for example track 99 to 98 or bar 70 to 69, it would hit a placed clip and the
    // snapshots would differ.
    song->PlaceClip(kClipA, 0, 0, 70);
    song->PlaceClip(kClipA, 98, 0, 70);
    const auto before = Snapshot();
    song->RemoveClip(p.track, p.bar);
    EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Positions, OutsideGridTest,
                         ::testing::Values(PositionCase{-1, 0}, PositionCase{99, 0}, PositionCase{0, -1},
                                           PositionCase{0, 70}, PositionCase{99, 70}, PositionCase{-1, -1}),
                         PrintedCaseName());

TEST_F(SongDataTest, GetCellReachesTheCorners)
{
    EXPECT_NE(song->GetCell(0, 0), nullptr);
    EXPECT_NE(song->GetCell(98, 69), nullptr);
    // A track's cells lie next to each other in bar order, so bar 69 is 69 cells past bar 0.
    // Snapshot() also starts from a track's first cell and reads on from there.
    EXPECT_EQ(song->GetCell(98, 69), &Cell(98, 0) + 69);
    EXPECT_FALSE(Logged(422));
    EXPECT_FALSE(Logged(423));
}

TEST_F(SongDataTest, OccupiedCellMakesTheSpanBusy)
{
    song->PlaceClip(kClipB, 5, 12, 1);
    // Length 3 covers bars 10 to 12 and meets the clip on 12. Length 2 stops at bar 11 and stays
    // clear of it.
    EXPECT_FALSE(song->IsSpanFree(5, 10, kClipA, 3));
    EXPECT_TRUE(song->IsSpanFree(5, 10, kClipA, 2));
    EXPECT_TRUE(song->IsSpanFree(5, 13, kClipA, 1));
    EXPECT_TRUE(song->IsSpanFree(6, 10, kClipA, 3));
}

TEST_F(SongDataTest, MoveIgnoresCellsWithoutASelectedClip)
{
    // The whole track is taken, so a true answer can only mean the cell was passed over: first
    // because its clip isn't selected, then because it is selected but has no clip.
    song->PlaceClip(kClipB, 5, 0, 70);
    SongCell cell{};
    cell.clip = kClipA;
    cell.spanIndex = 1;
    cell.spanLength = 4;
    cell.selectionFlags = CELL_SEL_VOLUME | CELL_SEL_PAN;
    EXPECT_TRUE(song->IsSpanFreeForCell(5, 10, cell));
    cell.clip = nullptr;
    cell.selectionFlags = CELL_SEL_CLIP;
    EXPECT_TRUE(song->IsSpanFreeForCell(5, 10, cell));
}

TEST_F(SongDataTest, MoveStartsAtTheSpansFirstBar)
{
    SongCell cell{};
    cell.clip = kClipA;
    cell.selectionFlags = CELL_SEL_CLIP;
    cell.spanIndex = 3;
    cell.spanLength = 4;
    // spanIndex 3 puts the start two bars before the target, so 2 gives 0, 1 gives -1 and 8 gives
    // 6.
    EXPECT_TRUE(song->IsSpanFreeForCell(7, 2, cell));  // span 0..3
    EXPECT_FALSE(song->IsSpanFreeForCell(7, 1, cell)); // would start at bar -1
    song->PlaceClip(kClipB, 7, 3, 1);
    EXPECT_FALSE(song->IsSpanFreeForCell(7, 2, cell));
    EXPECT_TRUE(song->IsSpanFreeForCell(7, 8, cell)); // span 6..9
}

// ---- Placing -----------------------------------------------------------------------------------------

struct SearchCase
{
    // The track asked for. The search tries it first, then one track higher in number, one lower,
    // two higher, two lower and so on: 90, 91, 89, 92, 88.
    int requested;
    std::vector<int> occupied;
    int expected;
};

void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << "track " << c.requested << ", taken";
    for (size_t i = 0; i < c.occupied.size(); ++i)
        *os << (i ? " and " : " ") << c.occupied[i];
    if (c.occupied.empty())
        *os << " none";
    *os << ", gets " << c.expected;
}

using PlaceSearchTest = SongCaseTest<SearchCase>;

TEST_P(PlaceSearchTest, TakesTheNearestFreeTrackBelowFirst)
{
    const SearchCase& c = GetParam();
    // The blockers sit on bar 11, the second bar of the span placed below, so a search that looked
    // only at the first bar would wrongly accept these tracks. The assertion makes sure each
    // blocker landed on its own track and wasn't moved to a neighbour.
    for (int track : c.occupied)
        ASSERT_EQ(song->PlaceClip(kClipB, track, 11, 1), track);
    EXPECT_EQ(song->PlaceClip(kClipA, c.requested, 10, 2), c.expected);
    EXPECT_EQ(song->GetClipAt(c.expected, 10), kClipA);
    EXPECT_EQ(song->GetClipAt(c.expected, 11), kClipA);
    EXPECT_EQ(song->CountClipPlacements(kClipA), 1u);
}

// Near an edge the search skips tracks outside the grid and goes on at the other side. From 97
// with 97, 98 and 96 taken, 99 does not exist, so the next one is 95.
INSTANTIATE_TEST_SUITE_P(Order, PlaceSearchTest,
                         ::testing::Values(SearchCase{90, {}, 90}, SearchCase{90, {90}, 91},
                                           SearchCase{90, {90, 91}, 89}, SearchCase{90, {90, 91, 89}, 92},
                                           SearchCase{90, {90, 91, 89, 92}, 88}, SearchCase{0, {0}, 1},
                                           SearchCase{0, {0, 1}, 2}, SearchCase{98, {98}, 97},
                                           SearchCase{98, {98, 97, 96}, 95}, SearchCase{97, {97, 98, 96}, 95}),
                         PrintedCaseName());

TEST_F(SongDataTest, PlaceClipRefusesWhenNoTrackHasRoom)
{
    for (int track = 0; track < kSongTracks; ++track)
        song->PlaceClip(kClipB, track, 11, 1);
    // Placing the blockers marked the song modified. The flag is cleared so that it shows whether
    // the refused call sets it again.
    song->SetModified(false);
    const auto before = Snapshot();
    EXPECT_EQ(song->PlaceClip(kClipA, 40, 10, 2), -1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(song->IsModified());
}

TEST_F(SongDataTest, PlaceClipWithoutLengthOnlyMarksTheSongModified)
{
    for (int length : {0, -3}) {
        // Cleared on each pass, since the call with the previous length left the flag set. Unlike
        // a call that finds no room, a length of zero or less returns -1 and still sets it.
        song->SetModified(false);
        EXPECT_EQ(song->PlaceClip(kClipA, 3, 3, length), -1);
        EXPECT_TRUE(song->IsEmpty());
        EXPECT_TRUE(song->IsModified());
    }
}

struct BadPlaceCase
{
    bool nullClip;
    int track;
    int bar;
    // Line of the assertion expected in the log: 101 for a missing clip, 102 for a bad track, 103
    // for a bad bar.
    int line;
};

void PrintTo(const BadPlaceCase& c, std::ostream* os)
{
    *os << (c.nullClip ? "no clip" : "clip") << " at track " << c.track << ", bar " << c.bar << ", line " << c.line;
}

using PlaceArgumentTest = SongCaseTest<BadPlaceCase>;

TEST_P(PlaceArgumentTest, RefusedAfterItsAssertion)
{
    const BadPlaceCase& c = GetParam();
    EXPECT_EQ(song->PlaceClip(c.nullClip ? nullptr : kClipA, c.track, c.bar, 2), -1);
    EXPECT_TRUE(Logged(c.line));
    EXPECT_TRUE(song->IsEmpty());
    EXPECT_FALSE(song->IsModified());
}

INSTANTIATE_TEST_SUITE_P(Arguments, PlaceArgumentTest,
                         ::testing::Values(BadPlaceCase{true, 0, 0, 101}, BadPlaceCase{false, 99, 0, 102},
                                           BadPlaceCase{false, -1, 0, 102}, BadPlaceCase{false, 0, 70, 103},
                                           BadPlaceCase{false, 0, -1, 103}),
                         PrintedCaseName());

TEST_F(SongDataTest, PlacingKeepsCurvesAndSelection)
{
    // Bar 21 is the middle of the span placed on bars 20 to 22, so placing writes clip data into
    // this very cell while its curve points and selection must survive.
    Cell(6, 21).SetVolumePoint(2, 0.25f);
    Cell(6, 21).SetPanPoint(9, -0.5f);
    Cell(6, 21).selectionFlags = CELL_SEL_VOLUME;
    ASSERT_EQ(song->PlaceClip(kClipA, 6, 20, 3), 6);
    const SongCell& cell = Cell(6, 21);
    EXPECT_EQ(cell.volumePoints[2], 0.25f);
    EXPECT_EQ(cell.panPoints[9], -0.5f);
    // Compared as a bit pattern, so the stored float must match exactly.
    EXPECT_EQ(Bits(cell.flatVolume), 0xC0000000u);
    EXPECT_EQ(cell.selectionFlags, CELL_SEL_VOLUME);
    EXPECT_TRUE(song->IsModified());
}

// ---- Finding -----------------------------------------------------------------------------------------

TEST_F(SongDataTest, FindingInsideASpan)
{
    song->PlaceClip(kClipA, 3, 10, 4);
    for (int bar = 10; bar <= 13; ++bar) {
        int32_t spanIndex = 0;
        EXPECT_EQ(song->GetClipAt(3, bar, &spanIndex), kClipA);
        // spanIndex counts from 1 at the span's first bar: bar 10 gives 1 and bar 13 gives 4.
        EXPECT_EQ(spanIndex, bar - 9);
        EXPECT_EQ(song->GetClipStartBar(3, bar), 10);
    }
    EXPECT_EQ(song->GetClipAt(3, 14), nullptr);
    EXPECT_EQ(song->GetClipAt(3, 9), nullptr);
    EXPECT_TRUE(Cell(3, 10).StartsSpan());
    EXPECT_FALSE(Cell(3, 11).StartsSpan());
}

TEST_F(SongDataTest, ExtentFollowsTheLastSpan)
{
    song->PlaceClip(kClipA, 5, 10, 4);
    song->PlaceClip(kClipB, 60, 2, 3);
    EXPECT_FALSE(song->IsEmpty());
    EXPECT_EQ(song->GetFirstUsedBar(), 2);
    EXPECT_EQ(song->GetLastUsedBar(), 13);
    EXPECT_EQ(song->GetEndBar(), 14);

    song->PlaceClip(kClipB, 0, 66, 4);
    EXPECT_EQ(song->GetLastUsedBar(), 69);
    EXPECT_EQ(song->GetEndBar(), 70);

    // Removing the last span must pull the extent back to the one before it, so the last used bar
    // can shrink as well as grow. The end bar stays one past it.
    song->RemoveClip(0, 66);
    EXPECT_EQ(song->GetLastUsedBar(), 13);
    EXPECT_EQ(song->GetEndBar(), 14);

    ASSERT_EQ(song->ResetCells(5, 5, 10, 13, CELL_RESET_CLIP), S_OK);
    // With bars 10 to 13 cleared on track 5, only the clip on track 60 is left, covering bars 2 to
    // 4.
    EXPECT_EQ(song->GetLastUsedBar(), 4);
    EXPECT_EQ(song->GetEndBar(), 5);
}

TEST_F(SongDataTest, PlacementsAreCountedBySpanStarts)
{
    song->PlaceClip(kClipA, 3, 10, 4);
    song->PlaceClip(kClipA, 7, 20, 2);
    // Directly follows the previous span of the same clip. The two still count separately because
    // each has its own first cell.
    song->PlaceClip(kClipA, 7, 22, 2);
    song->PlaceClip(kClipB, 8, 0, 5);
    EXPECT_EQ(song->CountClipPlacements(kClipA), 3u);
    EXPECT_EQ(song->CountClipPlacements(kClipB), 1u);
    // Empty cells hold a null clip, yet they don't count as placements of one.
    EXPECT_EQ(song->CountClipPlacements(nullptr), 0u);
}

// ---- Rooms -------------------------------------------------------------------------------------------

struct RoomCase
{
    int track;
    int bar;
    int room;
};

void PrintTo(const RoomCase& c, std::ostream* os)
{
    *os << "track " << c.track << ", bar " << c.bar << ", room " << c.room;
}

class RoomTest : public SongCaseTest<RoomCase>
{
protected:
    void SetUp() override
    {
        // Must run first, since it creates the song the placements go into. Track 3 then holds
        // clip A on bars 10 to 13 and 20 to 21, and clip B on bar 30.
        SongDataTest::SetUp();
        song->PlaceClip(kClipA, 3, 10, 4);
        song->PlaceClip(kClipA, 3, 20, 2);
        song->PlaceClip(kClipB, 3, 30, 1);
    }
};

// Room is counted from the asked bar, not from the start of its span, up to the next other
// placement or the grid's end. Bar 12 gives 20 - 12 = 8, bar 21 gives 30 - 21 = 9 and bar 30 gives
// 70 - 30 = 40.
TEST_P(RoomTest, GrowsOverEmptyCellsAndItsOwnSpan)
{
    const RoomCase& c = GetParam();
    EXPECT_EQ(song->GetRoomAt(c.track, c.bar), c.room);
}

INSTANTIATE_TEST_SUITE_P(Rooms, RoomTest,
                         ::testing::Values(RoomCase{3, 10, 10}, // up to the next placement of the same clip
                                           RoomCase{3, 12, 8}, RoomCase{3, 14, 6}, RoomCase{3, 21, 9},
                                           RoomCase{3, 30, 40}, RoomCase{3, 68, 2}, RoomCase{3, 69, 1},
                                           RoomCase{0, 0, 70}),
                         PrintedCaseName());

TEST_F(SongDataTest, MaxLengthIsTheTightestPlacement)
{
    song->PlaceClip(kClipA, 3, 10, 4);
    song->PlaceClip(kClipA, 7, 20, 2);
    song->PlaceClip(kClipB, 3, 30, 1);
    song->PlaceClip(kClipB, 7, 25, 1);
    EXPECT_EQ(song->CountClipPlacements(kClipA), 2u);
    EXPECT_EQ(song->GetRoomAt(3, 10), 20);
    EXPECT_EQ(song->GetRoomAt(7, 20), 5);
    // The clip's length must suit both placements: the one on track 3 could reach 30 - 10 = 20
    // bars, the one on track 7 only 25 - 20 = 5, so 5 wins. Asking from inside a span, at bar 12
    // or 21, changes nothing, because each room is measured from the placement's start.
    EXPECT_EQ(song->GetMaxLengthForClipAt(3, 10), 5);
    EXPECT_EQ(song->GetMaxLengthForClipAt(3, 12), 5);
    EXPECT_EQ(song->GetMaxLengthForClipAt(7, 21), 5);
    // Bar 40 is empty, so there are no placements to compare and the answer is simply the room
    // there.
    EXPECT_EQ(song->GetMaxLengthForClipAt(3, 40), song->GetRoomAt(3, 40));
}

} // namespace
