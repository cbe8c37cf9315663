// The CD drive stand-in on images the tests write: the drive list, the table of contents in Windows' record,
// raw sectors byte for byte, and discs that cannot be read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "common/cd_image.h"
#include "common/test_environment.h"
#include "platform/cdrom/cdrom.h"

namespace {

// Three audio tracks of 2 s, 3 s and 1 1/3 s.
const std::vector<CdImageTrack> kTracks = {{150}, {225}, {100}};

// Writes a three-track image of 150 + 225 + 100 = 475 sectors and keeps it open for one test.
// Reads and table entries are checked against the same track lengths.
class CdromImage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cue_ = WriteCdImage(TestFolder(), "cdrom", kTracks);
        drive_ = CdromOpen(cue_.c_str());
        ASSERT_NE(drive_, nullptr);
    }
    // Also runs when SetUp fails with a null drive, which CdromClose accepts.
    void TearDown() override { CdromClose(drive_); }

    std::string cue_;
    HCDROM drive_ = nullptr;
};

TEST_F(CdromImage, TableOfContentsHasEveryTrackAndTheLeadOut)
{
    CDROM_TOC toc;
    ASSERT_TRUE(CdromReadTOC(drive_, &toc));
    EXPECT_EQ(toc.FirstTrack, 1);
    EXPECT_EQ(toc.LastTrack, 3);
    // The length is stored high byte first and leaves out its own two bytes: 2 for the first and
    // last track numbers plus 8 for each of 4 entries make 34.
    EXPECT_EQ((toc.Length[0] << 8) | toc.Length[1], 2 + 8 * 4);
    // Each start is the sum of the lengths before it: 150, 150 + 225 = 375, and 375 + 100 = 475
    // for the lead-out, which is also the first sector past the audio.
    const int32_t starts[] = {0, 150, 375, 475};
    for (int i = 0; i < 4; ++i) {
        const TRACK_DATA& entry = toc.TrackData[i];
        EXPECT_EQ(entry.TrackNumber, i < 3 ? i + 1 : kLeadOutTrack) << "entry " << i;
        EXPECT_EQ(TrackEntryLBA(entry), starts[i]) << "entry " << i;
        EXPECT_EQ(entry.ControlAdr & kTOCControlData, 0) << "entry " << i;
    }
    // Track 2 starts 2 s after the lead-in: 0:04:00 as an MSF address.
    EXPECT_EQ(toc.TrackData[1].Address[1], 0);
    // MSF addresses count from 150 sectors before LBA 0. Track 2 is at LBA 150, so 150 + 150 = 300
    // sectors, and at 75 a second that is 4 s.
    EXPECT_EQ(toc.TrackData[1].Address[2], 4);
    EXPECT_EQ(toc.TrackData[1].Address[3], 0);
}

TEST_F(CdromImage, SectorsReadBackByteForByteAcrossATrackBoundary)
{
    struct Case
    {
        const char* name;
        int32_t lba;
        uint32_t count;
    };
    // Reading 6 sectors from 147 takes 147 to 149 from track 1 and 150 to 152 from track 2. Sector
    // 474 is the last of 475.
    const Case cases[] = {{"the first sector", 0, 1},
                          {"inside track 2", 200, 5},
                          {"across the boundary of tracks 1 and 2", 147, 6},
                          {"the last sector", 474, 1}};
    for (const Case& c : cases) {
        // CdromReadRaw writes count whole raw sectors, so the buffer must have room for all of
        // them.
        std::string buffer(c.count * kCDRawSectorBytes, '\0');
        ASSERT_TRUE(CdromReadRaw(drive_, c.lba, c.count, buffer.data())) << c.name;
        EXPECT_TRUE(buffer == CdImageBytes(static_cast<uint32_t>(c.lba), c.count)) << c.name;
    }
}

TEST_F(CdromImage, ReadsOutsideTheDiscFail)
{
    std::string buffer(kCDRawSectorBytes, '\0');
    EXPECT_FALSE(CdromReadRaw(drive_, -1, 1, buffer.data()));
    // A count of zero is an error, not an empty read that succeeds.
    EXPECT_FALSE(CdromReadRaw(drive_, 0, 0, buffer.data()));
    EXPECT_FALSE(CdromReadRaw(drive_, 10000, 1, buffer.data()));
}

TEST(Cdrom, DataTrackIsMarked)
{
    // The flag marks the first track as data; the second is audio, so the bit must be set per
    // entry and not for the whole disc.
    const std::string cue = WriteCdImage(TestFolder(), "datafirst", {{100, true}, {150}});
    HCDROM drive = CdromOpen(cue.c_str());
    ASSERT_NE(drive, nullptr);
    CDROM_TOC toc;
    ASSERT_TRUE(CdromReadTOC(drive, &toc));
    EXPECT_NE(toc.TrackData[0].ControlAdr & kTOCControlData, 0);
    EXPECT_EQ(toc.TrackData[1].ControlAdr & kTOCControlData, 0);
    CdromClose(drive);
}

TEST(Cdrom, UnreadableImagesAndNamesDoNotOpen)
{
    // The sheet itself is well formed; only the bin file it names doesn't exist.
    WriteWholeFile(TestFolder() + "nobin.cue", "FILE \"missing.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    WriteWholeFile(TestFolder() + "garbage.cue", "this is not a cue sheet\n");
    for (const std::string& name : {TestFolder() + "nobin.cue", TestFolder() + "garbage.cue",
                                   TestFolder() + "absent.cue", std::string("/dev/no-such-drive"), std::string()}) {
        HCDROM drive = CdromOpen(name.c_str());
        EXPECT_EQ(drive, nullptr) << name;
        CDROM_TOC toc;
        EXPECT_FALSE(CdromReadTOC(drive, &toc)) << name;
        // toc starts uninitialised, so a failed read has to clear it. With LastTrack at 0, a
        // caller looping over the tracks finds none.
        EXPECT_EQ(toc.LastTrack, 0) << name;
        CdromClose(drive);
    }
}

TEST(Cdrom, ImagesFollowTheDrivesInTheirOrder)
{
    // The machine may have real drives, so the images are looked for after however many it lists.
    const size_t drives = ListCDDrives().size();
    // The double colon holds an empty entry, which must be skipped: three pieces give two names.
    // The paths are listed although the test creates neither file.
    setenv("PULSEMILL_CD_IMAGES", "/a/one.cue::/b/two.toc", 1);
    const std::vector<std::string> listed = ListCDDrives();
    unsetenv("PULSEMILL_CD_IMAGES");
    ASSERT_EQ(listed.size(), drives + 2);
    EXPECT_EQ(listed[drives], "/a/one.cue");
    EXPECT_EQ(listed[drives + 1], "/b/two.toc");
}

} // namespace
