// The song grid: defaults, placing, spans at the grid's edges, rooms, finding, clearing and bad positions.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/case_name.h"
#include "common/debug_log_text.h"
#include "platform/log/debug_log.h"
#include "platform/win32.h"
#include "song/song_data.h"

// The record after the clip pointer keeps the 32-bit order and spacing; the track header follows 70 cells.
static_assert(sizeof(SongCell) == sizeof(void*) + 152);
// Taking the difference of two offsets removes the size of the clip pointer from the check, so the
// same number serves 32-bit and 64-bit builds.
static_assert(offsetof(SongCell, volumePoints) - offsetof(SongCell, selectionFlags) == 4);
// 148 plus the four bytes of the length gives the 152 bytes of the record, so spanLength has to
// stay the last field.
static_assert(offsetof(SongCell, spanLength) - offsetof(SongCell, selectionFlags) == 148);
static_assert(sizeof(SongTrackHeader) == 12);
// Snapshot depends on this: it reads a whole track starting from the address of its first cell.
static_assert(offsetof(SongTrack, header) == kSongBars * sizeof(SongCell));
// The value is pinned by its bits, which are those of 0.7f, so a default that merely prints the
// same would not pass.
static_assert(std::bit_cast<uint32_t>(kDefaultVolumePoint) == 0x3F333333u);
// The bits are those of -2.0f. A flat field holding this means that the curve has no single value.
static_assert(std::bit_cast<uint32_t>(kCurveNotFlat) == 0xC0000000u);

namespace {

// Clips are only compared by address here, never looked into.
alignas(8) unsigned char g_clipStorage[3][8];
// Two distinct addresses that are not null are all the tests need. The bytes behind them are no
// real SoundClip, so no tested path may read through these pointers.
SoundClip* const kClipA = reinterpret_cast<SoundClip*>(g_clipStorage[0]);
SoundClip* const kClipB = reinterpret_cast<SoundClip*>(g_clipStorage[1]);

::testing::AssertionResult Logged(int line)
{
    // The line is that of the assertion in the song code. Tests that pass 101 to 103, 422 or 423
    // must be updated when those assertions move.
    return AssertionLogged("SongData", line);
}

uint32_t Bits(float value)
{
    // Comparing bits tells -0.0f from 0.0f and checks the not-flat marker exactly.
    return std::bit_cast<uint32_t>(value);
}

class SongDataTest : public ::testing::Test
{
protected:
    // The log is started before the song exists, so that assertions from its construction onwards
    // can be looked up. A failed ASSERT in here makes GoogleTest skip the test body.
    void SetUp() override
    {
        BeginDebugLog();
        song = std::make_unique<SongData>();
        ASSERT_EQ(song->Init(), S_OK);
    }

    // GetCell answers null outside the grid and this helper dereferences the result unchecked, so
    // use it only for tracks 0 to 98 and bars 0 to 69.
    SongCell& Cell(int track, int bar) { return *song->GetCell(track, bar); }

    // Every cell and track header as bytes, to show that a refused call changed nothing.
    std::vector<unsigned char> Snapshot()
    {
        // Each track is copied from its first cell over sizeof(SongTrack) bytes, which takes in
        // the header behind the cells. Going track by track avoids any assumption about how the
        // tracks lie relative to each other. The bytes include clip pointers, so only snapshots
        // from the same run can be compared.
        std::vector<unsigned char> bytes;
        for (int track = 0; track < kSongTracks; ++track) {
            const auto* first = reinterpret_cast<const unsigned char*>(song->GetCell(track, 0));
            bytes.insert(bytes.end(), first, first + sizeof(SongTrack));
        }
        return bytes;
    }

    // GoogleTest builds a new fixture object for each test, so no test sees cells placed by
    // another.
    std::unique_ptr<SongData> song;
};

// WithParamInterface adds only GetParam. TestWithParam would bring in a second ::testing::Test
// base beside the one SongDataTest already has.
template <class Case> class SongCaseTest : public SongDataTest, public ::testing::WithParamInterface<Case>
{
};

// ---- Defaults ----------------------------------------------------------------------------------------

TEST_F(SongDataTest, InitRestoresEveryDefault)
{
    // SetUp has already run Init once. These changes touch the clip, selection, spare field, both
    // curves and a header, so that the second Init has something to undo in each.
    song->PlaceClip(kClipA, 4, 10, 3);
    Cell(4, 10).selectionFlags = CELL_SEL_CLIP;
    Cell(4, 10).spare = 7;
    Cell(8, 69).SetVolumePoint(3, 0.1f);
    Cell(8, 69).SetPanPoint(15, -0.4f);
    song->GetTrackHeader(98)->volume = 20.0f;
    song->GetTrackHeader(98)->pan = 0.5f;
    song->GetTrackHeader(98)->mute = 1;

    ASSERT_EQ(song->Init(), S_OK);

    for (int track = 0; track < kSongTracks; ++track) {
        const SongTrackHeader& header = *song->GetTrackHeader(track);
        EXPECT_EQ(header.volume, 100.0f);
        EXPECT_EQ(header.pan, 0.0f);
        EXPECT_EQ(header.mute, 0);
        for (int bar = 0; bar < kSongBars; ++bar) {
            const SongCell& cell = Cell(track, bar);
            // A fatal check inside the nested loops ends the test at the first bad cell and keeps
            // the output readable.
            ASSERT_EQ(cell.clip, nullptr);
            ASSERT_EQ(cell.selectionFlags, 0u);
            ASSERT_EQ(cell.spare, 0u);
            ASSERT_EQ(cell.spanIndex, 0);
            ASSERT_EQ(cell.spanLength, 0);
            ASSERT_EQ(Bits(cell.flatVolume), 0x3F333333u);
            ASSERT_EQ(Bits(cell.flatPan), 0u);
            for (int i = 0; i < kCurvePointsPerBar; ++i) {
                ASSERT_EQ(Bits(cell.volumePoints[i]), 0x3F333333u);
                ASSERT_EQ(Bits(cell.panPoints[i]), 0u);
            }
        }
    }
    // The flag was up after PlaceClip, so Init has to lower it as its own step; restoring the
    // cells is not enough.
    EXPECT_FALSE(song->IsModified());
}

// An empty grid answers 0 for its bars and does not use -1 or another special value, so callers
// must ask IsEmpty to tell it from a song that uses only bar 0.
TEST_F(SongDataTest, EmptyGridHasNoExtent)
{
    EXPECT_TRUE(song->IsEmpty());
    EXPECT_EQ(song->GetFirstUsedBar(), 0);
    EXPECT_EQ(song->GetLastUsedBar(), 0);
    EXPECT_EQ(song->GetEndBar(), 0);
}

// ---- Curve points ------------------------------------------------------------------------------------

struct CurveCase
{
    const char* name;
    // The pointer types fit SetVolumePoint and SetPanPoint alike, so another curve with the same
    // signature needs only a new case and no new test.
    void (SongCell::*set)(int, float);
    float SongCell::*flat;
    float defaultValue;
};

void PrintTo(const CurveCase& c, std::ostream* os)
{
    *os << c.name;
}

using CurvePointTest = SongCaseTest<CurveCase>;

// Point 5 goes from the default to 0.3 and back, and then every point goes to 0.3. The flat field
// must read the marker, the default and 0.3 in turn.
TEST_P(CurvePointTest, FlatValueFollowsThePoints)
{
    const CurveCase& c = GetParam();
    SongCell& cell = Cell(2, 5);
    (cell.*c.set)(5, 0.3f);
    EXPECT_EQ(Bits(cell.*c.flat), 0xC0000000u);
    (cell.*c.set)(5, c.defaultValue);
    EXPECT_EQ(cell.*c.flat, c.defaultValue);
    // The curve stays mixed until the last point is written, so the flat value can only become 0.3
    // on the final step.
    for (int i = 0; i < kCurvePointsPerBar; ++i)
        (cell.*c.set)(i, 0.3f);
    EXPECT_EQ(cell.*c.flat, 0.3f);
}

TEST_P(CurvePointTest, PointOutsideTheBarIsIgnored)
{
    const CurveCase& c = GetParam();
    SongCell& cell = Cell(0, 1);
    const SongCell before = cell; // a stray write past the points would land in the other curve
    (cell.*c.set)(-1, 0.9f);
    (cell.*c.set)(kCurvePointsPerBar, 0.9f);
    EXPECT_EQ(std::memcmp(&before, &cell, sizeof(SongCell)), 0);
    // The searched text stops before the line number, so it matches whichever assertion in that
    // source the setter raised.
    EXPECT_TRUE(DebugLogHas("Assertion Failure in song_data.cpp Line "));
}

INSTANTIATE_TEST_SUITE_P(Curves, CurvePointTest,
                         ::testing::Values(CurveCase{"Volume", &SongCell::SetVolumePoint, &SongCell::flatVolume,
                                                     kDefaultVolumePoint},
                                           CurveCase{"Pan", &SongCell::SetPanPoint, &SongCell::flatPan, 0.0f}),
                         CaseName());

// ---- Spans at the grid's edges -----------------------------------------------------------------------

struct SpanCase
{
    // The first bar of the span, counted from 0. The span covers bar to bar + length - 1, so it
    // fits when bar + length is at most 70.
    int bar;
    int length;
    bool fits;
};

void PrintTo(const SpanCase& c, std::ostream* os)
{
    *os << "bar " << c.bar << ", length " << c.length << (c.fits ? ", fits" : ", refused");
}

using SpanEdgeTest = SongCaseTest<SpanCase>;

// Drops, moves and placing agree: a span may end on bar 69, never past it.
TEST_P(SpanEdgeTest, EveryCheckAppliesTheSameRule)
{
    const SpanCase& c = GetParam();
    // The grid is still empty at this point, so only the edges can decide the answer. The checks
    // come before PlaceClip because its clip would make the span busy.
    EXPECT_EQ(song->IsSpanFree(10, c.bar, kClipA, c.length), c.fits);

    SongCell moved{};
    moved.clip = kClipA;
    // Without this flag IsSpanFreeForCell answers true straight away, and the refused cases would
    // fail for the wrong reason.
    moved.selectionFlags = CELL_SEL_CLIP;
    moved.spanLength = c.length;
    moved.spanIndex = 1; // grabbed by its first bar
    EXPECT_EQ(song->IsSpanFreeForCell(10, c.bar, moved), c.fits);
    moved.spanIndex = c.length; // grabbed by its last bar
    // The position handed in is where the grabbed bar lands, and the start is that bar minus
    // (spanIndex - 1). For bar 66 and length 4 the grabbed bar is 69 with index 4, which leads
    // back to 66.
    EXPECT_EQ(song->IsSpanFreeForCell(10, c.bar + c.length - 1, moved), c.fits);

    // Success returns the track used. A span that passes the right edge can't be helped by another
    // track, so the result is -1 although the rest of the grid is empty.
    EXPECT_EQ(song->PlaceClip(kClipA, 10, c.bar, c.length), c.fits ? 10 : -1);
    EXPECT_EQ(song->IsEmpty(), !c.fits);
    if (!c.fits)
        return;
    for (int k = 1; k <= c.length; ++k) {
        const SongCell& cell = Cell(10, c.bar + k - 1);
        EXPECT_EQ(cell.clip, kClipA);
        // spanIndex counts from 1 within the span, which leaves 0 for cells that hold no clip.
        EXPECT_EQ(cell.spanIndex, k);
        EXPECT_EQ(cell.spanLength, c.length);
    }
    // Cell would dereference null for bar 70, so the neighbour is looked at only when it lies
    // inside the grid. The same goes for bar -1 below.
    if (c.bar + c.length < kSongBars) {
        EXPECT_EQ(Cell(10, c.bar + c.length).clip, nullptr);
    }
    if (c.bar > 0) {
        EXPECT_EQ(Cell(10, c.bar - 1).clip, nullptr);
    }
}

// The cases mostly come in pairs one step apart: length 70 and 71 from bar 0, 1 and 2 from bar 69,
// 40 and 41 from bar 30, and a length of 4 from bars 66 and 67.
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

TEST_P(OutsideGridTest, SpanChecksRefuse)
{
    const PositionCase& p = GetParam();
    EXPECT_FALSE(song->IsSpanFree(p.track, p.bar, kClipA, 1));
    // The cell is a valid, selected one-bar clip grabbed by its first bar, so the position is the
    // only ground for refusing it.
    SongCell moved{};
    moved.clip = kClipA;
    moved.selectionFlags = CELL_SEL_CLIP;
    moved.spanIndex = 1;
    moved.spanLength = 1;
    EXPECT_FALSE(song->IsSpanFreeForCell(p.track, p.bar, moved));
}

// With no clip there is nothing to place, so the null test must come before the position and
// length tests.
TEST_P(OutsideGridTest, NullClipIsAlwaysFree)
{
    const PositionCase& p = GetParam();
    EXPECT_TRUE(song->IsSpanFree(p.track, p.bar, nullptr, 5));
}

// The track and the bar are checked independently. For (99, 70) and (-1, -1) both assertions must
// be logged, so the first one may not end the call; for the other positions exactly one is
// expected.
TEST_P(OutsideGridTest, GetCellReturnsNullAfterItsAssertion)
{
    const PositionCase& p = GetParam();
    EXPECT_EQ(song->GetCell(p.track, p.bar), nullptr);
    const bool trackOutside = p.track < 0 || p.track >= kSongTracks;
    const bool barOutside = p.bar < 0 || p.bar >= kSongBars;
    EXPECT_EQ(static_cast<bool>(Logged(422)), trackOutside) << DebugLogText();
    EXPECT_EQ(static_cast<bool>(Logged(423)), barOutside) << DebugLogText();
}

TEST_P(OutsideGridTest, FindingAnswersNothing)
{
    const PositionCase& p = GetParam();
    // The starting value 5 shows that a failed lookup writes 0 to the out parameter and does not
    // leave it as it was.
    int32_t spanIndex = 5;
    EXPECT_EQ(song->GetClipAt(p.track, p.bar, &spanIndex), nullptr);
    EXPECT_EQ(spanIndex, 0);
    // No cell inside the grid has room 0, as even an empty cell on bar 69 has room 1, so 0 is free
    // to mean a bad position.
    EXPECT_EQ(song->GetRoomAt(p.track, p.bar), 0);
    EXPECT_EQ(song->GetMaxLengthForClipAt(p.track, p.bar), 0);
}

// The first and last tracks are full from end to end. A position clamped into the grid, such as
// bar 70 taken as bar 69, would cut one of them and change the snapshot.
TEST_P(OutsideGridTest, RemoveClipTouchesNoCell)
{
    const PositionCase& p = GetParam();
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
    // The bars of one track lie next to each other in memory, so bar 69 is 69 cells after bar 0.
    EXPECT_EQ(song->GetCell(98, 69), &Cell(98, 0) + 69);
    // The highest valid track and bar must not trip the range assertions either.
    EXPECT_FALSE(Logged(422));
    EXPECT_FALSE(Logged(423));
}

// Bar 12 is taken. A span of 3 from bar 10 covers 10 to 12 and collides, a span of 2 ends at 11,
// and a start at 13 lies just behind it. The same span on track 6 is free, as each track is judged
// by itself.
TEST_F(SongDataTest, OccupiedCellMakesTheSpanBusy)
{
    song->PlaceClip(kClipB, 5, 12, 1);
    EXPECT_FALSE(song->IsSpanFree(5, 10, kClipA, 3));
    EXPECT_TRUE(song->IsSpanFree(5, 10, kClipA, 2));
    EXPECT_TRUE(song->IsSpanFree(5, 13, kClipA, 1));
    EXPECT_TRUE(song->IsSpanFree(6, 10, kClipA, 3));
}

// Track 5 is full, so true can only come from skipping the search. That happens when the clip part
// is not selected, and also when it is selected but the cell holds no clip.
TEST_F(SongDataTest, MoveIgnoresCellsWithoutASelectedClip)
{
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

// The grabbed bar is the third of four, so the span starts two bars before the target. Once bar 3
// is taken, target 2 fails although that cell itself is empty, because the span 0 to 3 reaches bar
// 3.
TEST_F(SongDataTest, MoveStartsAtTheSpansFirstBar)
{
    SongCell cell{};
    cell.clip = kClipA;
    cell.selectionFlags = CELL_SEL_CLIP;
    cell.spanIndex = 3;
    cell.spanLength = 4;
    EXPECT_TRUE(song->IsSpanFreeForCell(7, 2, cell));  // span 0..3
    EXPECT_FALSE(song->IsSpanFreeForCell(7, 1, cell)); // would start at bar -1
    song->PlaceClip(kClipB, 7, 3, 1);
    EXPECT_FALSE(song->IsSpanFreeForCell(7, 2, cell));
    EXPECT_TRUE(song->IsSpanFreeForCell(7, 8, cell)); // span 6..9
}

// ---- Placing -----------------------------------------------------------------------------------------

struct SearchCase
{
    int requested;
    // Tracks blocked beforehand. Their order has no effect on the result, as they are distinct and
    // each is asked for by its own number.
    std::vector<int> occupied;
    int expected;
};

// The printed text gives the whole case, since a bare index would not tell a reader which tracks
// were taken.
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

// The search tries the requested track and then steps outward, the higher number first at each
// distance. From 90 the order is 90, 91, 89, 92, 88. Steps that leave the grid are passed over.
TEST_P(PlaceSearchTest, TakesTheNearestFreeTrackBelowFirst)
{
    const SearchCase& c = GetParam();
    // Blockers sit on bar 11, the second bar of the span asked for, so checking only the first bar
    // would miss them. The ASSERT makes sure that none was moved to a neighbouring track, which
    // would spoil the case.
    for (int track : c.occupied)
        ASSERT_EQ(song->PlaceClip(kClipB, track, 11, 1), track);
    EXPECT_EQ(song->PlaceClip(kClipA, c.requested, 10, 2), c.expected);
    EXPECT_EQ(song->GetClipAt(c.expected, 10), kClipA);
    EXPECT_EQ(song->GetClipAt(c.expected, 11), kClipA);
    EXPECT_EQ(song->CountClipPlacements(kClipA), 1u);
}

// At the lower edge, track 98 has no 99 to try and goes to 97. From 97 with 98 and 96 taken, the
// next step up would be 99, so the clip lands on 95.
INSTANTIATE_TEST_SUITE_P(Order, PlaceSearchTest,
                         ::testing::Values(SearchCase{90, {}, 90}, SearchCase{90, {90}, 91},
                                           SearchCase{90, {90, 91}, 89}, SearchCase{90, {90, 91, 89}, 92},
                                           SearchCase{90, {90, 91, 89, 92}, 88}, SearchCase{0, {0}, 1},
                                           SearchCase{0, {0, 1}, 2}, SearchCase{98, {98}, 97},
                                           SearchCase{98, {98, 97, 96}, 95}, SearchCase{97, {97, 98, 96}, 95}),
                         PrintedCaseName());

// One blocker per track on bar 11 leaves no track with bars 10 and 11 both free. The search must
// then give up with -1 and write nothing, and the modified flag stays down.
TEST_F(SongDataTest, PlaceClipRefusesWhenNoTrackHasRoom)
{
    for (int track = 0; track < kSongTracks; ++track)
        song->PlaceClip(kClipB, track, 11, 1);
    song->SetModified(false);
    const auto before = Snapshot();
    EXPECT_EQ(song->PlaceClip(kClipA, 40, 10, 2), -1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(song->IsModified());
}

TEST_F(SongDataTest, PlaceClipWithoutLengthOnlyMarksTheSongModified)
{
    for (int length : {0, -3}) {
        // The flag is lowered inside the loop so that each length has to raise it by itself.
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
    // The line of the assertion expected for this argument: 101 for a null clip, 102 for the track
    // and 103 for the bar.
    int line;
};

void PrintTo(const BadPlaceCase& c, std::ostream* os)
{
    *os << (c.nullClip ? "no clip" : "clip") << " at track " << c.track << ", bar " << c.bar << ", line " << c.line;
}

using PlaceArgumentTest = SongCaseTest<BadPlaceCase>;

// The length of 2 is valid, so only the named argument is at fault. The refusal must come before
// any write, and even the modified flag stays down.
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
    // Bar 21 is the middle of the span placed below, so the clip is written into a cell whose
    // curves and selection are already set.
    Cell(6, 21).SetVolumePoint(2, 0.25f);
    Cell(6, 21).SetPanPoint(9, -0.5f);
    Cell(6, 21).selectionFlags = CELL_SEL_VOLUME;
    ASSERT_EQ(song->PlaceClip(kClipA, 6, 20, 3), 6);
    const SongCell& cell = Cell(6, 21);
    EXPECT_EQ(cell.volumePoints[2], 0.25f);
    EXPECT_EQ(cell.panPoints[9], -0.5f);
    // One point differs from the rest, and the marker for that must survive the placement like the
    // points themselves.
    EXPECT_EQ(Bits(cell.flatVolume), 0xC0000000u);
    EXPECT_EQ(cell.selectionFlags, CELL_SEL_VOLUME);
    EXPECT_TRUE(song->IsModified());
}

// ---- Finding -----------------------------------------------------------------------------------------

TEST_F(SongDataTest, FindingInsideASpan)
{
    // The span covers bars 10 to 13 with indexes 1 to 4, so the index is bar - 9. Taking index - 1
    // off the bar gives the start, 10, from wherever in the span the question is asked.
    song->PlaceClip(kClipA, 3, 10, 4);
    for (int bar = 10; bar <= 13; ++bar) {
        int32_t spanIndex = 0;
        EXPECT_EQ(song->GetClipAt(3, bar, &spanIndex), kClipA);
        EXPECT_EQ(spanIndex, bar - 9);
        EXPECT_EQ(song->GetClipStartBar(3, bar), 10);
    }
    // The cells right before and right after the span must stay empty, which catches a span
    // written one bar too long or shifted.
    EXPECT_EQ(song->GetClipAt(3, 14), nullptr);
    EXPECT_EQ(song->GetClipAt(3, 9), nullptr);
    EXPECT_TRUE(Cell(3, 10).StartsSpan());
    EXPECT_FALSE(Cell(3, 11).StartsSpan());
}

// The extent is taken over all tracks: the first bar, 2, comes from track 60 and the last, 13,
// from track 5. GetEndBar is one past the last used bar, so it can reach 70, which is no valid
// cell.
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

    // Removing the rightmost clip must pull the extent back, so an end that only ever grows would
    // fail here.
    song->RemoveClip(0, 66);
    EXPECT_EQ(song->GetLastUsedBar(), 13);
    EXPECT_EQ(song->GetEndBar(), 14);

    // The extent has to follow ResetCells as well. Only the clip on bars 2 to 4 is left, hence 4
    // and 5.
    ASSERT_EQ(song->ResetCells(5, 5, 10, 13, CELL_RESET_CLIP), S_OK);
    EXPECT_EQ(song->GetLastUsedBar(), 4);
    EXPECT_EQ(song->GetEndBar(), 5);
}

// One placement is one span start, however many bars it covers. The two touching spans on track 7
// count as two, which makes 1 + 2 = 3. Null gives 0 although the empty cells hold a null clip.
TEST_F(SongDataTest, PlacementsAreCountedBySpanStarts)
{
    song->PlaceClip(kClipA, 3, 10, 4);
    song->PlaceClip(kClipA, 7, 20, 2);
    song->PlaceClip(kClipA, 7, 22, 2);
    song->PlaceClip(kClipB, 8, 0, 5);
    EXPECT_EQ(song->CountClipPlacements(kClipA), 3u);
    EXPECT_EQ(song->CountClipPlacements(kClipB), 1u);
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

// The shared layout has one clip on bars 10 to 13 and again on 20 to 21, and another clip on bar
// 30. The base SetUp must run first, as it creates the song.
class RoomTest : public SongCaseTest<RoomCase>
{
protected:
    void SetUp() override
    {
        SongDataTest::SetUp();
        song->PlaceClip(kClipA, 3, 10, 4);
        song->PlaceClip(kClipA, 3, 20, 2);
        song->PlaceClip(kClipB, 3, 30, 1);
    }
};

// Room is counted from the asked bar, not from the start of the span, up to the next placement or
// the end of the grid. Bar 12 gives 20 - 12 = 8, bar 21 gives 30 - 21 = 9 and bar 30 gives 70 - 30
// = 40.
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

// A clip has one length for all its placements, so the smallest room decides. On track 3 it could
// grow to 30 - 10 = 20 bars, on track 7 only to 25 - 20 = 5, and the answer is 5 for both.
TEST_F(SongDataTest, MaxLengthIsTheTightestPlacement)
{
    song->PlaceClip(kClipA, 3, 10, 4);
    song->PlaceClip(kClipA, 7, 20, 2);
    song->PlaceClip(kClipB, 3, 30, 1);
    song->PlaceClip(kClipB, 7, 25, 1);
    EXPECT_EQ(song->CountClipPlacements(kClipA), 2u);
    EXPECT_EQ(song->GetRoomAt(3, 10), 20);
    EXPECT_EQ(song->GetRoomAt(7, 20), 5);
    EXPECT_EQ(song->GetMaxLengthForClipAt(3, 10), 5);
    EXPECT_EQ(song->GetMaxLengthForClipAt(3, 12), 5);
    // Bar 21 is the second bar of its span, and counted from there only 4 bars would be left. The
    // 5 shows that placements are measured from their starts.
    EXPECT_EQ(song->GetMaxLengthForClipAt(7, 21), 5);
    // An empty cell has no clip whose placements could limit it, so the plain room counts: 70 - 40
    // = 30 bars.
    EXPECT_EQ(song->GetMaxLengthForClipAt(3, 40), song->GetRoomAt(3, 40));
}

// ---- Clearing ----------------------------------------------------------------------------------------

TEST_F(SongDataTest, RemoveClipEmptiesTheSpanAndKeepsCurves)
{
    song->PlaceClip(kClipA, 4, 10, 3);
    // The second span starts right where the first ends, with the same clip. Only spanLength tells
    // RemoveClip to stop after bar 12.
    song->PlaceClip(kClipA, 4, 13, 2);
    Cell(4, 11).SetVolumePoint(0, 0.2f);
    Cell(4, 11).selectionFlags = CELL_SEL_CLIP;
    song->SetModified(false);

    song->RemoveClip(4, 10);
    for (int bar = 10; bar <= 12; ++bar) {
        EXPECT_EQ(Cell(4, bar).clip, nullptr);
        EXPECT_EQ(Cell(4, bar).spanIndex, 0);
        EXPECT_EQ(Cell(4, bar).spanLength, 0);
    }
    // Curves and selection belong to the cell and not to the clip, so they stay when the clip
    // goes.
    EXPECT_EQ(Cell(4, 11).volumePoints[0], 0.2f);
    EXPECT_EQ(Cell(4, 11).selectionFlags, CELL_SEL_CLIP);
    EXPECT_EQ(song->GetClipAt(4, 13), kClipA);
    EXPECT_EQ(song->GetClipAt(4, 14), kClipA);
    EXPECT_TRUE(song->IsModified());
}

TEST_F(SongDataTest, RemoveClipStaysInsideItsSpan)
{
    song->PlaceClip(kClipA, 4, 10, 4);
    song->PlaceClip(kClipA, 4, 14, 2);
    // Starting at index 2 of 4, RemoveClip must clear 4 - 2 + 1 = 3 bars. Clearing a full length
    // of 4 from here would eat bar 14.
    song->RemoveClip(4, 11); // not a span start: the next placement must survive
    EXPECT_EQ(song->GetClipAt(4, 10), kClipA);
    EXPECT_EQ(song->GetClipAt(4, 11), nullptr);
    EXPECT_EQ(song->GetClipAt(4, 13), nullptr);
    EXPECT_EQ(song->GetClipAt(4, 14), kClipA);
    EXPECT_EQ(song->GetClipAt(4, 15), kClipA);
}

TEST_F(SongDataTest, RemoveClipWithABrokenLengthStopsAtTheGridsEnd)
{
    // As a damaged song could leave it: a span claiming more bars than the track has left.
    for (int bar = 68; bar <= 69; ++bar) {
        Cell(0, bar).clip = kClipA;
        // Bars 68 and 69 get indexes 1 and 2, but the length says 5, so the loop must be bounded
        // by the grid as well as by the span.
        Cell(0, bar).spanIndex = bar - 67;
        Cell(0, bar).spanLength = 5;
    }
    song->PlaceClip(kClipB, 1, 0, 3);
    const SongTrackHeader header = *song->GetTrackHeader(0);
    song->RemoveClip(0, 68);
    EXPECT_EQ(song->GetClipAt(0, 69), nullptr);
    // A write at bar 70 would fall on the header, so unchanged header bytes show that the loop
    // stopped in time.
    EXPECT_EQ(std::memcmp(&header, song->GetTrackHeader(0), sizeof(header)), 0);
    // Three cells too many would run past the 12-byte header and out of the track, so a clip on
    // the next track is checked too.
    EXPECT_EQ(song->GetClipAt(1, 0), kClipB);
    EXPECT_EQ(Cell(1, 0).spanIndex, 1);
}

TEST_F(SongDataTest, RemoveAllPlacementsEmptiesOnlyThatClip)
{
    song->PlaceClip(kClipA, 3, 10, 4);
    song->PlaceClip(kClipA, 7, 20, 2);
    song->PlaceClip(kClipA, 7, 22, 2);
    song->PlaceClip(kClipB, 8, 0, 5);
    song->SetModified(false);

    song->RemoveAllPlacements(kClipA);
    EXPECT_EQ(song->CountClipPlacements(kClipA), 0u);
    EXPECT_EQ(song->GetClipAt(7, 23), nullptr);
    EXPECT_EQ(song->CountClipPlacements(kClipB), 1u);
    EXPECT_TRUE(song->IsModified());

    // After this point nothing may change. Null must not be taken as a search for empty cells, and
    // a second removal of the same clip finds nothing and leaves the flag down.
    const auto before = Snapshot();
    song->SetModified(false);
    song->RemoveAllPlacements(nullptr);
    song->RemoveAllPlacements(kClipA);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(song->IsModified());
}

struct ResetCase
{
    const char* name;
    // The parts to reset, one bit each. The four bools after it say which parts must change; the
    // others must keep the values set in the test.
    uint32_t mask;
    bool clipCleared;
    bool volumeReset;
    bool panReset;
    bool selectionCleared;
};

void PrintTo(const ResetCase& c, std::ostream* os)
{
    *os << c.name;
}

using ResetMaskTest = SongCaseTest<ResetCase>;

TEST_P(ResetMaskTest, ClearsTheNamedParts)
{
    const ResetCase& c = GetParam();
    song->PlaceClip(kClipA, 2, 4, 1);
    SongCell& cell = Cell(2, 4);
    cell.selectionFlags = CELL_SEL_CLIP | CELL_SEL_VOLUME | CELL_SEL_PAN;
    // One point in each curve is enough to put both flat fields on the marker, so a reset that
    // forgets either the points or the flat value is noticed.
    cell.SetVolumePoint(3, 0.1f);
    cell.SetPanPoint(0, 0.5f);
    cell.spare = 9;

    ASSERT_EQ(song->ResetCells(2, 2, 4, 4, c.mask), S_OK);
    EXPECT_EQ(cell.clip == nullptr, c.clipCleared);
    EXPECT_EQ(cell.spanIndex == 0 && cell.spanLength == 0, c.clipCleared);
    EXPECT_EQ(cell.volumePoints[3] == kDefaultVolumePoint && cell.flatVolume == kDefaultVolumePoint, c.volumeReset);
    EXPECT_EQ(cell.panPoints[0] == 0.0f && cell.flatPan == 0.0f, c.panReset);
    EXPECT_EQ(cell.selectionFlags == 0, c.selectionCleared);
    // The spare field follows no bit of the mask and is cleared in each case, including the one
    // that names nothing.
    EXPECT_EQ(cell.spare, 0u);
}

// The masks as callers and song edits pass them: 1 clip, 2 volume, 4 pan, 8 selection.
INSTANTIATE_TEST_SUITE_P(Masks, ResetMaskTest,
                         ::testing::Values(ResetCase{"Nothing", 0, false, false, false, false},
                                           ResetCase{"Clip", 0x1, true, false, false, false},
                                           ResetCase{"Volume", 0x2, false, true, false, false},
                                           ResetCase{"Pan", 0x4, false, false, true, false},
                                           ResetCase{"Selection", 0x8, false, false, false, true},
                                           ResetCase{"VolumeAndPan", 0x6, false, true, true, false},
                                           ResetCase{"All", 0xF, true, true, true, true}),
                         CaseName());

TEST_F(SongDataTest, ResetCellsTakesCornersInEitherOrder)
{
    for (int track = 2; track <= 8; ++track)
        song->PlaceClip(kClipA, track, 9, 13); // bars 9..21
    // Both pairs are given high to low and must be sorted before the loops. The cut goes through
    // the middle of spans: bars 9 and 21 keep their clip while bars 10 to 20 lose it.
    ASSERT_EQ(song->ResetCells(7, 3, 20, 10, CELL_RESET_CLIP), S_OK);
    for (int track = 2; track <= 8; ++track) {
        for (int bar = 9; bar <= 21; ++bar) {
            const bool inside = track >= 3 && track <= 7 && bar >= 10 && bar <= 20;
            EXPECT_EQ(song->GetClipAt(track, bar) == nullptr, inside) << track << "," << bar;
        }
    }
}

TEST_F(SongDataTest, ResetCellsCoversTheWholeGrid)
{
    song->PlaceClip(kClipA, 0, 0, 1);
    song->PlaceClip(kClipA, 98, 69, 1);
    song->SetModified(false);
    EXPECT_EQ(song->ResetCells(0, 98, 0, 69, CELL_RESET_ALL), S_OK);
    EXPECT_TRUE(song->IsEmpty());
    // Unlike RemoveClip, ResetCells does not raise the modified flag, so marking the song is left
    // to the caller.
    EXPECT_FALSE(song->IsModified());
}

struct RectCase
{
    // Two opposite corners as they are passed in, in any order; both ends are included.
    int track1, track2, bar1, bar2;
};

void PrintTo(const RectCase& r, std::ostream* os)
{
    *os << "tracks " << r.track1 << " to " << r.track2 << ", bars " << r.bar1 << " to " << r.bar2;
}

using ResetRangeTest = SongCaseTest<RectCase>;

TEST_P(ResetRangeTest, RejectsCornersOutsideTheGrid)
{
    const RectCase& r = GetParam();
    song->PlaceClip(kClipA, 0, 0, 70);
    song->PlaceClip(kClipA, 98, 0, 70);
    // The snapshot shows that all four corners are checked before the first cell is written. In
    // the last case the corner (98, 69) is valid, so a loop that failed halfway would already have
    // emptied it.
    const auto before = Snapshot();
    EXPECT_EQ(song->ResetCells(r.track1, r.track2, r.bar1, r.bar2, CELL_RESET_ALL), E_FAIL);
    EXPECT_EQ(Snapshot(), before);
}

// The first eight cases each move one argument one step outside, low or high, and keep the rest at
// 0, so a missing check on a single argument can't hide behind another.
INSTANTIATE_TEST_SUITE_P(Corners, ResetRangeTest,
                         ::testing::Values(RectCase{-1, 0, 0, 0}, RectCase{0, -1, 0, 0}, RectCase{0, 0, -1, 0},
                                           RectCase{0, 0, 0, -1}, RectCase{99, 0, 0, 0}, RectCase{0, 99, 0, 0},
                                           RectCase{0, 0, 70, 0}, RectCase{0, 0, 0, 70},
                                           RectCase{98, 99, 69, 70}),
                         PrintedCaseName());

TEST_F(SongDataTest, ClearAllEmptiesCellsAndKeepsTrackHeaders)
{
    song->PlaceClip(kClipA, 12, 30, 5);
    Cell(12, 31).SetPanPoint(4, 0.75f);
    Cell(12, 31).selectionFlags = CELL_SEL_PAN;
    // The header is changed through a reference that is read again after ClearAll, which checks
    // that mix settings survive where Init would put them back to 100 and 0.
    SongTrackHeader& header = *song->GetTrackHeader(12);
    header.volume = 55.0f;
    header.pan = -0.25f;
    header.mute = 1;

    song->ClearAll();
    EXPECT_TRUE(song->IsEmpty());
    EXPECT_EQ(song->GetLastUsedBar(), 0);
    EXPECT_EQ(song->GetEndBar(), 0);
    // ClearAll resets the curves and the selection along with the clips, whereas RemoveClip leaves
    // both in place.
    EXPECT_EQ(Cell(12, 31).panPoints[4], 0.0f);
    EXPECT_EQ(Cell(12, 31).flatPan, 0.0f);
    EXPECT_EQ(Cell(12, 31).selectionFlags, 0u);
    EXPECT_EQ(header.volume, 55.0f);
    EXPECT_EQ(header.pan, -0.25f);
    EXPECT_EQ(header.mute, 1);
}

// A bad track gives null, so callers must test the result before using it; 99 is the first number
// past the end.
TEST_F(SongDataTest, TrackHeadersOnlyInsideTheGrid)
{
    EXPECT_NE(song->GetTrackHeader(0), nullptr);
    EXPECT_NE(song->GetTrackHeader(98), nullptr);
    EXPECT_EQ(song->GetTrackHeader(-1), nullptr);
    EXPECT_EQ(song->GetTrackHeader(99), nullptr);
}

// ---- Copying selected parts --------------------------------------------------------------------------

struct CopyCase
{
    const char* name;
    uint32_t flags;
    // When false, the source cell is selected but holds no clip, which is the case where the clip
    // flag must copy nothing.
    bool sourceHasClip;
    bool clipCopied;
    bool volumeCopied;
    bool panCopied;
};

void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class CopySelectedTest : public ::testing::TestWithParam<CopyCase>
{
};

TEST_P(CopySelectedTest, CopiesThePartsTheFlagsName)
{
    const CopyCase& c = GetParam();
    SongCell source{};
    source.Reset(CELL_RESET_ALL);
    source.clip = c.sourceHasClip ? kClipA : nullptr;
    source.spanIndex = 2;
    source.spanLength = 3;
    source.selectionFlags = c.flags;
    // Filling both curves evenly gives them a real flat value, so the copied flat fields can be
    // told from the default and from the marker.
    for (int i = 0; i < kCurvePointsPerBar; ++i) {
        source.SetVolumePoint(i, 0.2f);
        source.SetPanPoint(i, -0.5f);
    }
    SongCell target{};
    // The expectations for parts that were not copied compare with the defaults, so the target has
    // to start from them.
    target.Reset(CELL_RESET_ALL);
    target.clip = kClipB;
    target.spanIndex = 1;
    target.spanLength = 1;
    // The target starts with more bits than any case uses, so bits left over from a merge would
    // show.
    target.selectionFlags = 0xFF;

    target.CopySelectedFrom(source);
    EXPECT_EQ(target.selectionFlags, c.flags);
    // The clip and its two span numbers travel together or not at all; a clip with the span
    // numbers of another would break the rules that finding and removing rely on.
    EXPECT_EQ(target.clip, c.clipCopied ? kClipA : kClipB);
    EXPECT_EQ(target.spanIndex, c.clipCopied ? 2 : 1);
    EXPECT_EQ(target.spanLength, c.clipCopied ? 3 : 1);
    // Point 7 stands for the whole curve. The flat field is checked next to it, because points
    // copied without it would leave the two out of step.
    EXPECT_EQ(target.volumePoints[7], c.volumeCopied ? 0.2f : kDefaultVolumePoint);
    EXPECT_EQ(target.flatVolume, c.volumeCopied ? 0.2f : kDefaultVolumePoint);
    EXPECT_EQ(target.panPoints[7], c.panCopied ? -0.5f : 0.0f);
    EXPECT_EQ(target.flatPan, c.panCopied ? -0.5f : 0.0f);
}

// The selection flags as the arranger sets them: 4 the clip part, 2 the volume curve, 1 the pan curve.
INSTANTIATE_TEST_SUITE_P(Flags, CopySelectedTest,
                         ::testing::Values(CopyCase{"Nothing", 0, true, false, false, false},
                                           CopyCase{"Clip", 0x4, true, true, false, false},
                                           CopyCase{"ClipOfAnEmptyCell", 0x4, false, false, false, false},
                                           CopyCase{"Volume", 0x2, true, false, true, false},
                                           CopyCase{"Pan", 0x1, true, false, false, true},
                                           CopyCase{"Everything", 0x7, true, true, true, true}),
                         CaseName());

} // namespace
