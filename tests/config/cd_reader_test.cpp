// The CD reader on written images: its table of contents, ranges read byte for byte, the track numbers and
// ranges it refuses, and a cancel from the progress callback that hands back only what was read.
#include <gtest/gtest.h>

#include <string>

#include "capture_fixture.h"
#include "config/cd_reader.h"

namespace {

// A time within a track, counted from that track's start. The fields need not be normalised: 80
// frames stand for 1 second and 5 frames.
struct MSF
{
    uint32_t minutes;
    uint32_t seconds;
    uint32_t frames;
};

// A range as it is asked for, with the first sector and sector count expected on the disc. A
// position is the track's start plus (minutes * 60 + seconds) * 75 + frames, and the stop is not
// part of the range. Across tracks 1 and 2 the start is 0 + 75 + 70 = 145 and the stop 150 + 5 =
// 155, so 10 sectors are read.
struct RangeCase
{
    const char* name;
    int32_t startTrack;
    MSF start;
    int32_t stopTrack;
    MSF stop;
    uint32_t firstLBA;
    uint32_t sectors;
};

// Tracks start at LBA 0, 150 and 1650; the disc ends at 1875.
const RangeCase kRanges[] = {
    {"within track 1", 1, {0, 0, 10}, 1, {0, 1, 0}, 10, 65},
    {"across tracks 1 and 2, each end from its own track", 1, {0, 1, 70}, 2, {0, 0, 5}, 145, 10},
    {"the same range given the wrong way round", 2, {0, 0, 5}, 1, {0, 1, 70}, 145, 10},
    {"frames past 74 add up as seconds", 1, {0, 0, 80}, 1, {0, 1, 10}, 80, 5},
    {"seconds past 59 add up as minutes", 2, {0, 0, 0}, 2, {0, 19, 74}, 150, 1499},
    {"an empty range", 2, {0, 0, 0}, 2, {0, 0, 0}, 150, 0},
    {"a stop past the disc's end is held at the end", 3, {0, 2, 0}, 3, {9, 0, 0}, 1800, 75},
};

// gtest builds the fixture anew for each test, so callbacks or a cancel left in one reader do not
// reach the next test.
class CDReaderOnImage : public ::testing::Test
{
protected:
    cCDReader reader_{Discs().audioCue};
};

TEST_F(CDReaderOnImage, TableOfContentsOfTheImage)
{
    EXPECT_EQ(reader_.GetFirstTrack(), 1);
    EXPECT_EQ(reader_.GetLastTrack(), 3);
    // Three tracks need four entries: the one after the last track holds the disc's end, from
    // which the last track's length follows.
    const int32_t starts[] = {0, 150, 1650, 1875};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(TrackEntryLBA(reader_.GetTOC().TrackData[i]), starts[i]) << "entry " << i;
}

TEST_F(CDReaderOnImage, RangesReadBackByteForByte)
{
    for (const RangeCase& c : kRanges) {
        // Starts at a value no case expects, so a read that leaves the count unset is noticed.
        uint32_t bytes = 12345;
        std::unique_ptr<uint8_t[]> data =
            reader_.ReadRange(c.startTrack, c.start.minutes, c.start.seconds, c.start.frames, c.stopTrack,
                              c.stop.minutes, c.stop.seconds, c.stop.frames, bytes);
        // The empty range must also give a buffer, with a count of 0; a null result is kept for
        // refusals.
        ASSERT_TRUE(data) << c.name;
        ASSERT_EQ(bytes, c.sectors * kCDRawSectorBytes) << c.name;
        // The comparison sits inside EXPECT_TRUE, so a mismatch prints the case's name and not the
        // raw sectors.
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(data.get()), bytes) ==
                    CdImageBytes(c.firstLBA, c.sectors))
            << c.name;
    }
}

// A refusal is a null result with the count set to 0. The last case starts at 1650 + 9 * 75 =
// 2325, beyond the end at 1875; a stop out there is merely pulled back, but a start is refused.
TEST_F(CDReaderOnImage, RefusesTracksTheDiscDoesNotHaveAndStartsPastItsEnd)
{
    const RangeCase refused[] = {
        {"start track 0", 0, {0, 0, 0}, 1, {0, 1, 0}, 0, 0},
        {"stop track 0", 1, {0, 0, 0}, 0, {0, 1, 0}, 0, 0},
        {"a track beyond the last", 4, {0, 0, 0}, 4, {0, 1, 0}, 0, 0},
        {"a negative track", -1, {0, 0, 0}, 1, {0, 1, 0}, 0, 0},
        {"a start past the disc's end", 3, {0, 9, 0}, 3, {0, 10, 0}, 0, 0},
    };
    for (const RangeCase& c : refused) {
        uint32_t bytes = 12345;
        EXPECT_FALSE(reader_.ReadRange(c.startTrack, c.start.minutes, c.start.seconds, c.start.frames, c.stopTrack,
                                       c.stop.minutes, c.stop.seconds, c.stop.frames, bytes))
            << c.name;
        EXPECT_EQ(bytes, 0u) << c.name;
    }
}

TEST_F(CDReaderOnImage, CancelStopsAfterTheCurrentSector)
{
    uint32_t range = 0;
    std::vector<uint32_t> reported;
    // The three callbacks get the size of the range, get each sector's number and answer whether
    // to cancel. They refer to this test's locals, so the reader must not call them once the test
    // has returned.
    reader_.SetProgress({[&](uint32_t sectors) { range = sectors; },
                         [&](uint32_t sector) { reported.push_back(sector); },
                         [&] { return reported.size() == 4; }});
    uint32_t bytes = 0;
    std::unique_ptr<uint8_t[]> data = reader_.ReadRange(2, 0, 0, 0, 2, 0, 1, 0, bytes);
    ASSERT_TRUE(data);
    // The full second of 75 sectors is announced up front, although the read ends early.
    EXPECT_EQ(range, 75u);
    // The cancel is seen once the fourth sector has been reported, and that sector still counts as
    // read.
    EXPECT_EQ(reported, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(bytes, 4 * kCDRawSectorBytes) << "only the sectors read, no memory that was never written";
    EXPECT_TRUE(reader_.WasCancelled());
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(data.get()), 4 * kCDRawSectorBytes) ==
                CdImageBytes(150, 4));

    // The next read runs whole and says so.
    reader_.SetProgress({});
    // The same reader and range again, without callbacks: neither the cancel nor the shorter count
    // may carry over.
    data = reader_.ReadRange(2, 0, 0, 0, 2, 0, 1, 0, bytes);
    ASSERT_TRUE(data);
    EXPECT_EQ(bytes, 75 * kCDRawSectorBytes);
    EXPECT_FALSE(reader_.WasCancelled());
}

// Covers an image the reader cannot use and a device path that does not exist. Building the reader
// must succeed in both cases; the failure shows as no tracks, a refused range and E_FAIL from a
// direct sector read.
TEST(CDReader, ADiscThatCannotBeReadHasNoTracks)
{
    for (const std::string& drive : {TestFolder() + "discs/nosamples.cue", std::string("/dev/no-such-drive")}) {
        cCDReader reader(drive);
        EXPECT_EQ(reader.GetLastTrack(), 0) << drive;
        uint32_t bytes = 0;
        EXPECT_FALSE(reader.ReadRange(1, 0, 0, 0, 1, 0, 1, 0, bytes)) << drive;
        uint8_t sector[kCDRawSectorBytes];
        EXPECT_EQ(reader.ReadSectors(sector, 0, 1), E_FAIL) << drive;
    }
}

} // namespace
