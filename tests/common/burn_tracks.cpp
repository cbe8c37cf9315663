// The burning tests' WAV files and the image check.
#include "burn_tracks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "common/test_environment.h"
#include "platform/cdrom/cdrom.h"

namespace {

// Makes WAV files from a formula and checks a disc image against the same formula, so no reference
// sound is stored. TrackSample derives each value from track and index, and WavBytes wraps those
// values in RIFF chunks. ExpectImageHoldsTracks then walks the image's tracks in order, carrying
// the expected start from one to the next. It numbers tracks from 0, so the WAVs must be written
// with the same numbers.
void PutLE(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads count sectors from lba on in small reads, as a drive reader takes them.
bool ReadSectors(HCDROM disc, int32_t lba, uint32_t count, int16_t* samples)
{
    // The last read takes what is left: 60 sectors go as 25, 25 and 10.
    constexpr uint32_t kRead = 25;
    for (uint32_t done = 0; done < count; done += kRead)
        if (!CdromReadRaw(disc, lba + static_cast<int32_t>(done), std::min(kRead, count - done),
                          samples + size_t(done) * 1176))
            return false;
    return true;
}

} // namespace

int16_t TrackSample(int track, uint32_t index)
{
    // Stays within 1 to 30000: track 2 at index 3 gives 1 + 2021 = 2022.
    return static_cast<int16_t>(1 + (index * 7 + static_cast<uint32_t>(track) * 1000) % 30000);
}

std::string WavBytes(const WavSpec& spec, int track)
{
    const uint32_t frameBytes = spec.channels * spec.bits / 8u;
    std::string data;
    // Only the low bits / 8 bytes of a value are kept, so an 8-bit file holds its low byte.
    for (uint32_t i = 0; i < spec.frames * spec.channels; ++i)
        PutLE(data, static_cast<uint16_t>(TrackSample(track, i)), spec.bits / 8);
    std::string body = "WAVEfmt ";
    PutLE(body, 16, 4);
    PutLE(body, 1, 2);
    PutLE(body, spec.channels, 2);
    PutLE(body, spec.rate, 4);
    PutLE(body, spec.rate * frameBytes, 4);
    PutLE(body, frameBytes, 2);
    PutLE(body, spec.bits, 2);
    if (spec.extraChunk) {
        body += "LIST";
        PutLE(body, 5, 4);
        body += "INFOx";
        body.push_back('\0'); // the pad byte of an odd chunk
    }
    body += "data";
    PutLE(body, static_cast<uint32_t>(data.size()), 4);
    body += data;
    std::string file = "RIFF";
    // The RIFF size counts from "WAVE" on, without the eight bytes before it.
    PutLE(file, static_cast<uint32_t>(body.size()), 4);
    return file + body;
}

std::string WriteWav(const std::string& name, const WavSpec& spec, int track)
{
    const std::string path = TestFolder() + name;
    WriteWholeFile(path, WavBytes(spec, track));
    return path;
}

void ExpectImageHoldsTracks(const std::string& cue, const std::vector<uint32_t>& frames, const std::vector<int>& pauses)
{
    ASSERT_EQ(frames.size(), pauses.size());
    HCDROM disc = CdromOpen(cue.c_str());
    ASSERT_NE(disc, nullptr);
    // Closes the disc on the early returns of the ASSERT lines below as well.
    const std::unique_ptr<CdromDrive, void (*)(HCDROM)> closeDisc(disc, CdromClose);
    CDROM_TOC toc;
    ASSERT_TRUE(CdromReadTOC(disc, &toc));
    const int tracks = static_cast<int>(frames.size());
    ASSERT_EQ(toc.LastTrack, tracks);
    // The first track's pause is the disc's own pregap; a 0-second pause joins a track to the one before.
    int32_t expectedStart = 0;
    for (int t = 0; t < tracks; ++t) {
        const int32_t start = TrackEntryLBA(toc.TrackData[t]);
        if (t > 0)
            expectedStart += pauses[t] * 75;
        EXPECT_EQ(start, expectedStart) << "track " << t + 1;
        // Four bytes a frame, rounded up to whole sectors: 588 frames fill one, 589 take two.
        const uint32_t sectors = (frames[t] * 4 + 2351) / 2352;
        if (t > 0 && pauses[t] > 0) {
            // Starts as ones, so samples the read leaves untouched do not pass as silence.
            std::vector<int16_t> silence(static_cast<size_t>(pauses[t]) * 75 * 1176, 1);
            ASSERT_TRUE(ReadSectors(disc, start - pauses[t] * 75, pauses[t] * 75, silence.data()));
            EXPECT_EQ(std::count(silence.begin(), silence.end(), 0), static_cast<long>(silence.size()))
                << "pause before track " << t + 1;
        }
        std::vector<int16_t> samples(static_cast<size_t>(sectors) * 1176);
        ASSERT_TRUE(ReadSectors(disc, start, sectors, samples.data())) << "track " << t + 1;
        // Counted first and checked once, so a bad track gives one message instead of thousands.
        uint32_t wrong = 0;
        for (uint32_t i = 0; i < frames[t] * 2; ++i)
            wrong += samples[i] != TrackSample(t, i);
        for (size_t i = frames[t] * 2; i < samples.size(); ++i)
            wrong += samples[i] != 0;
        EXPECT_EQ(wrong, 0u) << "track " << t + 1;
        // Goes on from the actual start, so one misplaced track does not fail all later ones.
        expectedStart = start + static_cast<int32_t>(sectors);
    }
    // The entry after the last track is the lead-out.
    EXPECT_EQ(TrackEntryLBA(toc.TrackData[tracks]), expectedStart);
}
