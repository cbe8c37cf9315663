// Sample markers: editing, carrying them through edits, bars, and the "cue " chunk through files, whole
// and damaged.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "audio/sound_marker.h"
#include "audio/wave_obj.h"
#include "common/case_name.h"
#include "common/debug_log_text.h"
#include "common/test_environment.h"
#include "platform/win32.h"
#include "wav_bytes.h"

namespace {

using namespace wav_bytes;

// Returns the markers in table order, unsorted, so a comparison with a whole list also fails on a
// wrong order or a stray marker.
std::vector<uint32_t> Positions(const SoundMarker& markers)
{
    std::vector<uint32_t> positions;
    for (uint32_t i = 0; i < markers.GetCount(); ++i)
        positions.push_back(markers.GetPosition(i));
    return positions;
}

::testing::AssertionResult Asserted(int line)
{
    // SetPoint gives its callers no result to test, so a refused call is recognised by the trace
    // its assertion leaves in the log. Passing the line ties the check to one particular
    // assertion.
    return AssertionLogged("SoundMarker", line);
}

// Reset lays down the two end markers first, so the result holds inner.size() + 2 markers as long
// as the inner positions are accepted.
SoundMarker MarkersAt(uint32_t length, const std::vector<int32_t>& inner)
{
    SoundMarker markers;
    markers.Reset(length);
    // An index equal to the count means "add", while a smaller one edits an existing marker. The
    // count is therefore read again for each point: with two inner points the indices are 2 and
    // then 3.
    for (int32_t p : inner)
        markers.SetPoint(static_cast<int32_t>(markers.GetCount()), p);
    return markers;
}

TEST(SoundMarker, ResetMarksTheFirstAndLastFrame)
{
    // Even before Reset there are two markers, both at frame 0.
    SoundMarker markers;
    EXPECT_EQ(Positions(markers), (std::vector<uint32_t>{0, 0}));
    markers.Reset(44100);
    EXPECT_EQ(Positions(markers), (std::vector<uint32_t>{0, 44099}));
    // A cue chunk's body is a 4-byte point count followed by 24 bytes a point, so two markers take
    // 52 bytes.
    EXPECT_EQ(markers.GetChunk().size, 2u * 24 + 4);
    EXPECT_EQ(markers.GetChunk().points[1].sampleOffset, 44099u);
}

TEST(SoundMarker, AddedMarkersStaySorted)
{
    const SoundMarker markers = MarkersAt(44100, {30000, 10000});
    EXPECT_EQ(Positions(markers), (std::vector<uint32_t>{0, 10000, 30000, 44099}));
    EXPECT_EQ(markers.GetChunk().size, 4u * 24 + 4);
}

TEST(SoundMarker, TheSixtyFifthMarkerIsRefused)
{
    // 62 inner markers and the two ends fill the table of 64. Index 64 would then be an addition,
    // and 20000 lies inside the sample, so the full table is the one reason left to refuse it.
    SoundMarker markers;
    markers.Reset(44100);
    for (int32_t i = 1; i <= 62; ++i)
        markers.SetPoint(static_cast<int32_t>(markers.GetCount()), i * 100);
    ASSERT_EQ(markers.GetCount(), 64u);
    markers.SetPoint(64, 20000);
    EXPECT_EQ(markers.GetCount(), 64u);
    // The end marker must not have been pushed out or overwritten by the extra point.
    EXPECT_EQ(markers.GetPosition(63), 44099u);
}

TEST(SoundMarker, EndMarkersStayAndInnerOnesMoveOrGo)
{
    SoundMarker markers = MarkersAt(1000, {100, 500});
    // Indices 0 and 3 are the end markers here, and a new position for either is ignored.
    markers.SetPoint(0, 50);
    markers.SetPoint(3, 700);
    EXPECT_EQ(Positions(markers), (std::vector<uint32_t>{0, 100, 500, 999}));
    markers.SetPoint(2, 600);
    EXPECT_EQ(Positions(markers), (std::vector<uint32_t>{0, 100, 600, 999}));
    // A negative position deletes the marker. Those behind it move down one index, so the next
    // addition uses a freshly read count.
    markers.SetPoint(1, -1);
    EXPECT_EQ(Positions(markers), (std::vector<uint32_t>{0, 600, 999}));
    // An addition past the last frame, 999, is dropped rather than clamped.
    markers.SetPoint(static_cast<int32_t>(markers.GetCount()), 5000);
    EXPECT_EQ(Positions(markers), (std::vector<uint32_t>{0, 600, 999}));
}

TEST(SoundMarker, ANegativeIndexIsAssertedAndIgnored)
{
    SoundMarker markers = MarkersAt(1000, {100});
    markers.SetPoint(-1, 300);
    EXPECT_EQ(Positions(markers), (std::vector<uint32_t>{0, 100, 999}));
    EXPECT_TRUE(Asserted(314));
}

// The arguments are the new length, the old length, and the start and end of the stretched range.
// The 10,000 added frames double the range 10000..20000, so 15000 goes to 10000 + 5000 * 2 =
// 20000. Markers behind the range shift by the difference, 30000 to 40000.
TEST(SoundMarker, StretchingARangeMovesTheMarkersWithIt)
{
    const SoundMarker source = MarkersAt(44100, {15000, 30000});
    SoundMarker stretched;
    stretched.CopyResized(source, 54100, 44100, 10000, 20000);
    EXPECT_EQ(Positions(stretched), (std::vector<uint32_t>{0, 20000, 40000, 54099}));
}

// The range at 200 has no width to scale by. Markers up to and including 200 stay, and those
// behind it still shift by the 100 added frames, 500 to 600.
TEST(SoundMarker, AnEmptyRangeIsAssertedButNotDividedBy)
{
    const SoundMarker source = MarkersAt(1000, {100, 200, 500});
    SoundMarker resized;
    resized.CopyResized(source, 1100, 1000, 200, 200);
    EXPECT_EQ(Positions(resized), (std::vector<uint32_t>{0, 100, 200, 600, 1099}));
    EXPECT_TRUE(Asserted(240));
}

// The kept range is 100..1100, so 500 becomes 400, while 50 and 1500 fall outside and are dropped.
// The second crop has no inner marker in 600..700 and leaves just the new ends, with nothing
// remaining from the first.
TEST(SoundMarker, CroppingKeepsTheMarkersInside)
{
    const SoundMarker source = MarkersAt(2000, {50, 500, 1500});
    SoundMarker cropped;
    cropped.CopyCropped(source, 1000, 100, 1100);
    EXPECT_EQ(Positions(cropped), (std::vector<uint32_t>{0, 400, 999}));
    cropped.CopyCropped(source, 100, 600, 700);
    EXPECT_EQ(Positions(cropped), (std::vector<uint32_t>{0, 99}));
}

// The last marker, 3,999,999,999, times 44100 needs far more than 32 bits; the exact result is
// 3,674,999,999.08, truncated. A source rate of 0 cannot be divided by and leaves the positions
// unchanged.
TEST(SoundMarker, RescaleDoesNotOverflow)
{
    SoundMarker markers;
    markers.Reset(4000000000u);
    markers.Rescale(48000, 44100);
    EXPECT_EQ(markers.GetPosition(1), 3674999999u);
    markers.Rescale(0, 44100);
    EXPECT_EQ(markers.GetPosition(1), 3674999999u);
}

TEST(SoundMarker, BarsFollowLengthAndTempo)
{
    SoundMarker markers;
    // At 120 BPM a bar of four beats lasts two seconds, 88,200 frames.
    EXPECT_DOUBLE_EQ(SoundMarker::SamplesToBars(120.0f, 88200), 1.0);
    // The stored value is not the plain quotient: 176,400 frames are 2.0 bars and store 3, and
    // 882,000 frames are 10.0 bars and store 8.
    markers.SetBarsFromLength(120.0f, 4 * 44100);
    EXPECT_EQ(markers.GetBars(), 3u);
    markers.SetBarsFromLength(120.0f, 20 * 44100);
    EXPECT_EQ(markers.GetBars(), 8u);
    // A length of zero clears the bars, but the tempo is still taken over.
    markers.SetBarsFromLength(120.0f, 0);
    EXPECT_EQ(markers.GetBars(), 0u);
    EXPECT_EQ(markers.GetTempo(), 120.0f);

    SoundMarker copy;
    copy.SetBarsFromLength(90.0f, 1);
    copy.CopyFrom(markers);
    EXPECT_EQ(copy.GetTempo(), 120.0f);
    // A source that was never given a tempo must not wipe out the one the copy already has.
    SoundMarker untimed;
    copy.CopyFrom(untimed);
    EXPECT_EQ(copy.GetTempo(), 120.0f);
}

// A failed Parse leaves the existing markers as they were, so a caller can carry on with them.
TEST(SoundMarker, ParseWithoutACueTagIsAssertedAndRefused)
{
    SoundMarker markers = MarkersAt(1000, {10});
    const std::string bytes = "LIST and nothing else";
    EXPECT_FALSE(markers.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(Positions(markers), (std::vector<uint32_t>{0, 10, 999}));
    EXPECT_TRUE(Asserted(128));
}

// Markers and their bar note through our writer and reader.
struct SavedMarkers
{
    // Also the name of the WAV file the test writes, so it must be valid as one.
    const char* name;
    std::vector<int32_t> inner;
    uint32_t bars;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const SavedMarkers& saved, std::ostream* out)
{
    *out << saved.name;
}

class MarkerRoundTrip : public ::testing::TestWithParam<SavedMarkers>
{
};

TEST_P(MarkerRoundTrip, KeepsMarkersAndBars)
{
    const SavedMarkers& saved = GetParam();
    const std::vector<float> silence(2 * 44100, 0.0f);
    cWaveObj wave;
    wave.SetSamples(44100, silence.data(), false);
    wave.markers = MarkersAt(44100, saved.inner);
    // The assignment above replaces the whole marker object, so the bars are set after it.
    wave.markers.SetBars(saved.bars);
    const std::string path = TestFolder() + saved.name + ".wav";
    ASSERT_EQ(wave.Save(path.c_str()), S_OK);

    cWaveObj loaded;
    ASSERT_EQ(loaded.Load(path.c_str()), S_OK);
    EXPECT_EQ(Positions(loaded.markers), Positions(wave.markers));
    EXPECT_EQ(loaded.markers.GetBars(), saved.bars);
}

// 62 inner markers bring the table to exactly 64 with the ends. The last lies at 43400, still
// before the final frame 44099, so none coincides with the end marker.
std::vector<int32_t> ManyMarkers()
{
    std::vector<int32_t> inner;
    for (int32_t i = 1; i <= 62; ++i)
        inner.push_back(i * 700);
    return inner;
}

INSTANTIATE_TEST_SUITE_P(Sets, MarkerRoundTrip,
                         ::testing::Values(SavedMarkers{"EndsOnly", {}, 0}, SavedMarkers{"Two", {30000, 10000}, 3},
                                           SavedMarkers{"Full", ManyMarkers(), 7}),
                         CaseName());

// Cue chunks as other writers and damaged files hold them, over 1,000 frames of 16-bit mono.
struct CueFile
{
    const char* name;
    std::string bytes;
    // The markers expected after loading, which can differ from the points stored in bytes.
    std::vector<uint32_t> positions;
    uint32_t bars;
};

void PrintTo(const CueFile& file, std::ostream* out)
{
    *out << file.name;
}

std::vector<CueFile> CueFiles()
{
    const std::string fmt = Chunk("fmt ", FormatBody(Format{}));
    // 2,000 bytes of 16-bit mono are 1,000 frames, which is why the expected lists end at 999.
    const std::string data = Chunk("data", std::string(2000, '\0'));
    const std::string riff = Riff(fmt + data);
    const std::string ends = Cue({0, 999});
    // The count field claims 1,000 points while three are present.
    const std::string threeClaimingMore = Cue({0, 300, 999}, 1000);
    std::string sizePastTheEnd = Cue({0, 400, 999});
    // Bytes 4 to 7 are the chunk's size field, behind its four-letter tag. The real body is 3 * 24
    // + 4 = 76 bytes.
    sizePastTheEnd.replace(4, 4, U32(5000));
    // Whatever the file holds, the loaded list starts at 0 and ends at 999: {600, 300} is sorted
    // and gains both ends. In CountPastTheChunk the 200 filler bytes would pass for more points if
    // the claimed count were believed, so the chunk's own size has to bound the reading. Odd
    // chunks are there because RIFF pads them to an even length, and a reader that skips the pad
    // loses the next tag.
    return {
        {"BehindTheRiffChunk", riff + Cue({0, 250, 999}), {0, 250, 999}, 0},
        {"InsideTheRiffChunk", Riff(fmt + data + Cue({0, 250, 999})), {0, 250, 999}, 0},
        {"BehindAnOddChunk", Riff(fmt + Chunk("junk", "odd") + data) + Cue({0, 7, 999}), {0, 7, 999}, 0},
        {"CountPastTheEnd", riff + threeClaimingMore, {0, 300, 999}, 0},
        {"CountPastTheChunk", riff + threeClaimingMore + Chunk("junk", std::string(200, '\x01')), {0, 300, 999}, 0},
        {"ChunkSizePastTheEnd", riff + sizePastTheEnd, {0, 400, 999}, 0},
        {"ChunkPastTheEndBeforeTheCue", riff + "LIST" + U32(0x7FFFFFF0) + "INFO" + ends, {0, 999}, 0},
        {"MarkersPastTheSample", riff + Cue({0, 500, 5000}), {0, 500, 999}, 0},
        {"NoPoints", riff + Cue({}), {0, 999}, 0},
        {"UnsortedPoints", riff + Cue({999, 20, 0, 10}), {0, 10, 20, 999}, 0},
        {"BarNote", riff + ends + "bar=6", {0, 999}, 6},
        {"BarNoteWithoutADigit", riff + ends + "bar=x", {0, 999}, 0},
        {"BarNoteCutOff", riff + ends + "bar=", {0, 999}, 0},
        {"NoCue", riff, {0, 999}, 0},
        // Another program's last cue point before the end stays; the end gets a marker of its own.
        {"LastPointBeforeTheEnd", riff + Cue({0, 300, 600}), {0, 300, 600, 999}, 0},
        {"NoPointAtEitherEnd", riff + Cue({600, 300}), {0, 300, 600, 999}, 0},
        {"BehindAnEmptyChunk", Riff(fmt + Chunk("junk", "") + data) + Cue({0, 300, 600, 999}) + "bar=4",
         {0, 300, 600, 999}, 4},
        {"BehindEmptyAndOddChunks", Riff(fmt + data + Chunk("LIST", "") + Chunk("junk", "x")) + Cue({0, 5, 999}),
         {0, 5, 999}, 0},
        {"AfterAChunkBeforeTheRiffChunk", Chunk("JUNK", "lead") + riff + Cue({0, 250, 999}), {0, 250, 999}, 0},
    };
}

class CueInFile : public ::testing::TestWithParam<CueFile>
{
};

TEST_P(CueInFile, LoadsBoundedMarkers)
{
    const CueFile& file = GetParam();
    const std::string path = TestFolder() + file.name + ".wav";
    WriteWholeFile(path, file.bytes);
    cWaveObj wave;
    // A damaged marker chunk must not cost the user the sound: the load still succeeds with all
    // its frames.
    ASSERT_EQ(wave.Load(path.c_str()), S_OK);
    ASSERT_EQ(wave.GetFrames(), 1000u);
    EXPECT_EQ(Positions(wave.markers), file.positions);
    EXPECT_EQ(wave.markers.GetBars(), file.bars);
}

INSTANTIATE_TEST_SUITE_P(Files, CueInFile, ::testing::ValuesIn(CueFiles()),
                         CaseName());

// The last point is 630, well before frame 999. An end marker would be the 65th, so the file's
// points win and the log records the missing end.
TEST(SoundMarker, AFullTableEndingEarlyKeepsItsPointsAndSaysSo)
{
    std::vector<uint32_t> points;
    for (uint32_t i = 0; i < 64; ++i)
        points.push_back(i * 10);
    const std::string path = TestFolder() + "full-early.wav";
    WriteWholeFile(path, Riff(Chunk("fmt ", FormatBody(Format{})) + Chunk("data", std::string(2000, '\0'))) +
                             Cue(points));
    cWaveObj wave;
    ASSERT_EQ(wave.Load(path.c_str()), S_OK);
    EXPECT_EQ(Positions(wave.markers), points);
    EXPECT_TRUE(DebugLogHas("has 64 markers, none on its last frame; no end marker is added\n"));
}

TEST(SoundMarker, AnEmptySampleKeepsItsBarsThroughASave)
{
    // Its data chunk is empty and lies before the marker chunk.
    const float none = 0.0f;
    cWaveObj wave;
    // No frames are taken, but the pointer still refers to a real float.
    wave.SetSamples(0, &none, false);
    wave.markers.Reset(0);
    wave.markers.SetBars(5);
    const std::string path = TestFolder() + "empty-sample.wav";
    ASSERT_EQ(wave.Save(path.c_str()), S_OK);
    cWaveObj loaded;
    ASSERT_EQ(loaded.Load(path.c_str()), S_OK);
    EXPECT_EQ(loaded.GetFrames(), 0u);
    // A file without a bar note loads with 0 bars, so a 5 here proves that the marker data behind
    // the empty chunk was reached.
    EXPECT_EQ(loaded.markers.GetBars(), 5u);
}

TEST(SoundMarker, MarkersFollowTheResampling)
{
    // The end marker stays on the last frame; another program's last cue point before the end scales.
    const struct
    {
        const char* name;
        // In frames of the 22,050 Hz file.
        std::vector<uint32_t> inFile;
        // In frames at 44,100 Hz, twice as many. The end goes to 1999, the last of 2,000 frames,
        // and not to 999 * 2 = 1998, whereas 600 simply doubles to 1200 and a separate end marker
        // follows.
        std::vector<uint32_t> loaded;
    } cases[] = {
        {"EndOnTheLastFrame", {0, 100, 999}, {0, 200, 1999}},
        {"LastPointBeforeTheEnd", {0, 100, 600}, {0, 200, 1200, 1999}},
    };
    for (const auto& c : cases) {
        // Both cases share one test and one file path, so the trace is what tells a failure's
        // case.
        SCOPED_TRACE(c.name);
        const std::string path = TestFolder() + "half-rate-markers.wav";
        WriteWholeFile(path, Riff(Chunk("fmt ", FormatBody(Format{1, 1, 22050, 16})) +
                                  Chunk("data", std::string(2000, '\0'))) +
                                 Cue(c.inFile));
        cWaveObj wave;
        ASSERT_EQ(wave.Load(path.c_str()), S_OK);
        ASSERT_EQ(wave.GetFrames(), 2000u);
        EXPECT_EQ(Positions(wave.markers), c.loaded);
    }
}

} // namespace
