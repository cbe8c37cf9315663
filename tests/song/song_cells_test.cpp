// The song grid's cells: their layout, the defaults, curve points, clearing, resets and copying selected parts.
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>

#include "common/case_name.h"
#include "song/song_fixture.h"

// The record after the clip pointer keeps the 32-bit order and spacing; the track header follows 70 cells.
static_assert(sizeof(SongCell) == sizeof(void*) + 152);
// The distance is measured from selectionFlags and not from the start of the cell, so the check
// holds for 4-byte and 8-byte clip pointers alike.
static_assert(offsetof(SongCell, volumePoints) - offsetof(SongCell, selectionFlags) == 4);
// The record is 152 bytes long, so a length at 148 takes its last four bytes. A field added,
// removed or resized in between stops the build here.
static_assert(offsetof(SongCell, spanLength) - offsetof(SongCell, selectionFlags) == 148);
static_assert(sizeof(SongTrackHeader) == 12);
static_assert(offsetof(SongTrack, header) == kSongBars * sizeof(SongCell));
// 0x3F333333 is the bit pattern of 0.7f.
static_assert(std::bit_cast<uint32_t>(kDefaultVolumePoint) == 0x3F333333u);
// 0xC0000000 is -2.0f, the marker a flat field holds while the points of its curve differ.
static_assert(std::bit_cast<uint32_t>(kCurveNotFlat) == 0xC0000000u);

namespace {

// ---- Defaults ----------------------------------------------------------------------------------------

TEST_F(SongDataTest, InitRestoresEveryDefault)
{
    // The changes are spread out to the last bar and the last track, so an Init that misses part
    // of the grid shows up in the loops below.
    song->PlaceClip(kClipA, 4, 10, 3);
    Cell(4, 10).selectionFlags = CELL_SEL_CLIP;
    Cell(4, 10).spare = 7;
    Cell(8, 69).SetVolumePoint(3, 0.1f);
    Cell(8, 69).SetPanPoint(15, -0.4f);
    song->GetTrackHeader(98)->volume = 20.0f;
    song->GetTrackHeader(98)->pan = 0.5f;
    song->GetTrackHeader(98)->mute = 1;

    // Init runs on a grid that already holds data, so it has to overwrite the old values and
    // cannot lean on fresh memory.
    ASSERT_EQ(song->Init(), S_OK);

    for (int track = 0; track < kSongTracks; ++track) {
        const SongTrackHeader& header = *song->GetTrackHeader(track);
        EXPECT_EQ(header.volume, 100.0f);
        EXPECT_EQ(header.pan, 0.0f);
        EXPECT_EQ(header.mute, 0);
        for (int bar = 0; bar < kSongBars; ++bar) {
            const SongCell& cell = Cell(track, bar);
            // ASSERT leaves the test at the first wrong cell. With 99 tracks of 70 bars, a general
            // failure would otherwise be printed for 6930 cells.
            ASSERT_EQ(cell.clip, nullptr);
            ASSERT_EQ(cell.selectionFlags, 0u);
            ASSERT_EQ(cell.spare, 0u);
            ASSERT_EQ(cell.spanIndex, 0);
            ASSERT_EQ(cell.spanLength, 0);
            ASSERT_EQ(Bits(cell.flatVolume), 0x3F333333u);
            // Comparing bits is stricter than comparing floats: -0.0f equals 0.0f but has its sign
            // bit set.
            ASSERT_EQ(Bits(cell.flatPan), 0u);
            for (int i = 0; i < kCurvePointsPerBar; ++i) {
                ASSERT_EQ(Bits(cell.volumePoints[i]), 0x3F333333u);
                ASSERT_EQ(Bits(cell.panPoints[i]), 0u);
            }
        }
    }
    // PlaceClip raised the modified flag above, so this shows that Init lowers it again.
    EXPECT_FALSE(song->IsModified());
}

// The bar queries answer 0 here. GetLastUsedBar therefore can't tell an empty grid from one whose
// only used bar is bar 0; IsEmpty can.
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
    // Member pointers let one test body drive either curve: the setter under test is paired with
    // the flat field it has to keep in step.
    void (SongCell::*set)(int, float);
    float SongCell::*flat;
    float defaultValue;
};

// GoogleTest finds this overload through the namespace of the parameter type and prints the name
// where it would otherwise dump raw bytes.
void PrintTo(const CurveCase& c, std::ostream* os)
{
    *os << c.name;
}

using CurvePointTest = SongCaseTest<CurveCase>;

// The flat field holds the shared value while all points are equal and the marker as soon as one
// differs. The test goes from equal to mixed, back to equal, and then to a new shared value.
TEST_P(CurvePointTest, FlatValueFollowsThePoints)
{
    const CurveCase& c = GetParam();
    SongCell& cell = Cell(2, 5);
    (cell.*c.set)(5, 0.3f);
    EXPECT_EQ(Bits(cell.*c.flat), 0xC0000000u);
    (cell.*c.set)(5, c.defaultValue);
    // With the odd point back at the default the curve is level again, so the setter must look at
    // the other points too and not just leave the marker standing.
    EXPECT_EQ(cell.*c.flat, c.defaultValue);
    for (int i = 0; i < kCurvePointsPerBar; ++i)
        (cell.*c.set)(i, 0.3f);
    EXPECT_EQ(cell.*c.flat, 0.3f);
}

// The two indexes are the nearest ones on either side of the valid range, where an off-by-one
// check would let a write through.
TEST_P(CurvePointTest, PointOutsideTheBarIsIgnored)
{
    const CurveCase& c = GetParam();
    SongCell& cell = Cell(0, 1);
    const SongCell before = cell; // a stray write past the points would land in the other curve
    (cell.*c.set)(-1, 0.9f);
    (cell.*c.set)(kCurvePointsPerBar, 0.9f);
    // Comparing the whole record also covers the flat field, which must not change when the point
    // is refused.
    EXPECT_EQ(std::memcmp(&before, &cell, sizeof(SongCell)), 0);
    EXPECT_TRUE(DebugLogHas("Assertion Failure in song_data.cpp Line "));
}

INSTANTIATE_TEST_SUITE_P(Curves, CurvePointTest,
                         ::testing::Values(CurveCase{"Volume", &SongCell::SetVolumePoint, &SongCell::flatVolume,
                                                     kDefaultVolumePoint},
                                           CurveCase{"Pan", &SongCell::SetPanPoint, &SongCell::flatPan, 0.0f}),
                         CaseName());

// ---- Clearing ----------------------------------------------------------------------------------------

TEST_F(SongDataTest, RemoveClipEmptiesTheSpanAndKeepsCurves)
{
    // Two placements of the same clip touch: bars 10 to 12 and bars 13 to 14. Removal has to go by
    // the span numbers, as the clip pointer alone shows no border between them.
    song->PlaceClip(kClipA, 4, 10, 3);
    song->PlaceClip(kClipA, 4, 13, 2);
    Cell(4, 11).SetVolumePoint(0, 0.2f);
    Cell(4, 11).selectionFlags = CELL_SEL_CLIP;
    // Placing raised the flag, so it is lowered here; the last check then speaks for RemoveClip
    // alone.
    song->SetModified(false);

    song->RemoveClip(4, 10);
    for (int bar = 10; bar <= 12; ++bar) {
        EXPECT_EQ(Cell(4, bar).clip, nullptr);
        EXPECT_EQ(Cell(4, bar).spanIndex, 0);
        EXPECT_EQ(Cell(4, bar).spanLength, 0);
    }
    EXPECT_EQ(Cell(4, 11).volumePoints[0], 0.2f);
    // The selection outlives the clip, so a cell can be marked CELL_SEL_CLIP and hold none.
    EXPECT_EQ(Cell(4, 11).selectionFlags, CELL_SEL_CLIP);
    EXPECT_EQ(song->GetClipAt(4, 13), kClipA);
    EXPECT_EQ(song->GetClipAt(4, 14), kClipA);
    EXPECT_TRUE(song->IsModified());
}

TEST_F(SongDataTest, RemoveClipStaysInsideItsSpan)
{
    song->PlaceClip(kClipA, 4, 10, 4);
    song->PlaceClip(kClipA, 4, 14, 2);
    // Bar 11 is the second of four, so three bars go, 11 to 13, and bar 10 keeps its clip.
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
        // The two cells claim to be bars 1 and 2 of a five-bar span, which from bar 68 would run
        // to bar 72.
        Cell(0, bar).clip = kClipA;
        Cell(0, bar).spanIndex = bar - 67;
        Cell(0, bar).spanLength = 5;
    }
    song->PlaceClip(kClipB, 1, 0, 3);
    // The header lies right behind bar 69, where an overrun would write first. It is copied by
    // value so that the comparison has the old contents.
    const SongTrackHeader header = *song->GetTrackHeader(0);
    song->RemoveClip(0, 68);
    EXPECT_EQ(song->GetClipAt(0, 69), nullptr);
    EXPECT_EQ(std::memcmp(&header, song->GetTrackHeader(0), sizeof(header)), 0);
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
    // Bar 23 is the tail of the second span on track 7. It is checked by itself because a count of
    // placements could miss a leftover tail.
    EXPECT_EQ(song->GetClipAt(7, 23), nullptr);
    EXPECT_EQ(song->CountClipPlacements(kClipB), 1u);
    EXPECT_TRUE(song->IsModified());

    // Empty cells hold a null clip, so a null argument must not be matched against them. A clip
    // with no placement left must not raise the modified flag either.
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

// The rectangle is a single cell holding a one-bar span. Each expectation compares a condition
// with a bool, so a case fails both when a named part survives and when another part is touched.
TEST_P(ResetMaskTest, ClearsTheNamedParts)
{
    const ResetCase& c = GetParam();
    song->PlaceClip(kClipA, 2, 4, 1);
    SongCell& cell = Cell(2, 4);
    cell.selectionFlags = CELL_SEL_CLIP | CELL_SEL_VOLUME | CELL_SEL_PAN;
    cell.SetVolumePoint(3, 0.1f);
    cell.SetPanPoint(0, 0.5f);
    cell.spare = 9;

    ASSERT_EQ(song->ResetCells(2, 2, 4, 4, c.mask), S_OK);
    EXPECT_EQ(cell.clip == nullptr, c.clipCleared);
    EXPECT_EQ(cell.spanIndex == 0 && cell.spanLength == 0, c.clipCleared);
    // One changed point has put the marker into flatVolume, so a volume reset must restore the
    // points and the flat value together.
    EXPECT_EQ(cell.volumePoints[3] == kDefaultVolumePoint && cell.flatVolume == kDefaultVolumePoint, c.volumeReset);
    EXPECT_EQ(cell.panPoints[0] == 0.0f && cell.flatPan == 0.0f, c.panReset);
    EXPECT_EQ(cell.selectionFlags == 0, c.selectionCleared);
    // The spare field is zeroed whatever the mask, even for mask 0.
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
    // Tracks are passed as 7, 3 and bars as 20, 10. The placements reach one track and one bar
    // beyond that rectangle on each side, so a border that is off by one is seen.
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
    // ResetCells leaves the modified flag alone even though it has emptied cells; a caller that
    // wants the song marked has to do so itself.
    EXPECT_FALSE(song->IsModified());
}

struct RectCase
{
    int track1, track2, bar1, bar2;
};

void PrintTo(const RectCase& r, std::ostream* os)
{
    *os << "tracks " << r.track1 << " to " << r.track2 << ", bars " << r.bar1 << " to " << r.bar2;
}

using ResetRangeTest = SongCaseTest<RectCase>;

// The first and last tracks are filled so that a partial or clamped reset would leave a visible
// gap. In the case 98, 99, 69, 70 one corner is valid, and cell (98, 69) must still survive.
TEST_P(ResetRangeTest, RejectsCornersOutsideTheGrid)
{
    const RectCase& r = GetParam();
    song->PlaceClip(kClipA, 0, 0, 70);
    song->PlaceClip(kClipA, 98, 0, 70);
    const auto before = Snapshot();
    EXPECT_EQ(song->ResetCells(r.track1, r.track2, r.bar1, r.bar2, CELL_RESET_ALL), E_FAIL);
    EXPECT_EQ(Snapshot(), before);
}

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
    // The reference is taken before ClearAll and read after it, so the header must keep its place
    // as well as its values.
    SongTrackHeader& header = *song->GetTrackHeader(12);
    header.volume = 55.0f;
    header.pan = -0.25f;
    header.mute = 1;

    song->ClearAll();
    EXPECT_TRUE(song->IsEmpty());
    EXPECT_EQ(song->GetLastUsedBar(), 0);
    EXPECT_EQ(song->GetEndBar(), 0);
    EXPECT_EQ(Cell(12, 31).panPoints[4], 0.0f);
    EXPECT_EQ(Cell(12, 31).flatPan, 0.0f);
    EXPECT_EQ(Cell(12, 31).selectionFlags, 0u);
    EXPECT_EQ(header.volume, 55.0f);
    EXPECT_EQ(header.pan, -0.25f);
    EXPECT_EQ(header.mute, 1);
}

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
    bool sourceHasClip;
    bool clipCopied;
    bool volumeCopied;
    bool panCopied;
};

void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.name;
}

// These tests work on two loose cells, so they need no song and use the plain parameter base.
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
    // Every point gets the same value so that the flat fields become 0.2 and -0.5 and not the
    // marker.
    for (int i = 0; i < kCurvePointsPerBar; ++i) {
        source.SetVolumePoint(i, 0.2f);
        source.SetPanPoint(i, -0.5f);
    }
    SongCell target{};
    target.Reset(CELL_RESET_ALL);
    target.clip = kClipB;
    target.spanIndex = 1;
    target.spanLength = 1;
    // All eight low bits are set beforehand, so the target passes only if its flags are replaced
    // by the source's and not merged with them.
    target.selectionFlags = 0xFF;

    target.CopySelectedFrom(source);
    EXPECT_EQ(target.selectionFlags, c.flags);
    // If the source is selected but has no clip, the target keeps its own clip and span numbers;
    // an empty cell does not erase what it lands on.
    EXPECT_EQ(target.clip, c.clipCopied ? kClipA : kClipB);
    EXPECT_EQ(target.spanIndex, c.clipCopied ? 2 : 1);
    EXPECT_EQ(target.spanLength, c.clipCopied ? 3 : 1);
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
