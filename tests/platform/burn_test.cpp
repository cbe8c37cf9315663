// The burning engine on its image drive: tracks written as a disc would hold them and read back through the CD
// drive stand-in, a cancelled write, and the WAV files refused before anything is written.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/test_environment.h"
#include "platform/burn/burn.h"
#include "platform/cdrom/cdrom.h"

namespace {

struct WavSpec
{
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    uint32_t frames = 4 * 44100;
    bool extraChunk = true; // a chunk between the format and the sound, so a fixed header offset would fail
};

// The known sample of a track at one index (left at even indices, right at odd): never 0, so silence shows.
int16_t TrackSample(int track, uint32_t index)
{
    return static_cast<int16_t>(1 + (index * 7 + static_cast<uint32_t>(track) * 1000) % 30000);
}

void PutLE(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string WavBytes(const WavSpec& spec, int track)
{
    const uint32_t frameBytes = spec.channels * spec.bits / 8u;
    std::string data;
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
    if (spec.extraChunk)
    {
        body += "LIST";
        PutLE(body, 5, 4);
        body += "INFOx";
        body.push_back('\0'); // the pad byte of an odd chunk
    }
    body += "data";
    PutLE(body, static_cast<uint32_t>(data.size()), 4);
    body += data;
    std::string file = "RIFF";
    PutLE(file, static_cast<uint32_t>(body.size()), 4);
    return file + body;
}

std::string WriteWav(const std::string& name, const WavSpec& spec, int track)
{
    const std::string path = TestFolder() + name;
    WriteWholeFile(path, WavBytes(spec, track));
    return path;
}

// Reads count sectors from lba on in small reads, as a drive reader takes them.
bool ReadSectors(HCDROM disc, int32_t lba, uint32_t count, int16_t* samples)
{
    constexpr uint32_t kRead = 25;
    for (uint32_t done = 0; done < count; done += kRead)
        if (!CdromReadRaw(disc, lba + static_cast<int32_t>(done), std::min(kRead, count - done),
                          samples + size_t(done) * 1176))
            return false;
    return true;
}

class BurnImage : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        cue_ = TestFolder() + "disc.cue";
        setenv("PULSEMILL_BURN_IMAGE", cue_.c_str(), 1);
        engine_ = std::make_unique<BurnEngine>();
        unsetenv("PULSEMILL_BURN_IMAGE");
        ASSERT_GE(engine_->DriveCount(), 1);
        image_ = engine_->DriveCount() - 1;
    }

    // Waits for the write and returns every event it sent.
    std::vector<BurnEvent> Finish()
    {
        engine_->Wait();
        return engine_->Poll();
    }

    std::string cue_;
    std::unique_ptr<BurnEngine> engine_;
    int image_ = 0;
};

TEST_F(BurnImage, ImageDriveWritesAnEightyMinuteDisc)
{
    BurnDrive* drive = engine_->Drive(image_);
    ASSERT_NE(drive, nullptr);
    EXPECT_TRUE(drive->CanWrite());
    EXPECT_EQ(drive->CapacitySeconds(), 80 * 60);
    EXPECT_NE(drive->Name().find("disc.cue"), std::string::npos);
    EXPECT_EQ(engine_->Drive(engine_->DriveCount()), nullptr);
}

TEST_F(BurnImage, TracksReadBackSampleForSampleInOrderWithTheirPauses)
{
    // Lengths that end inside a sector, so the padding shows.
    const uint32_t frames[] = {4 * 44100 + 100, 4 * 44100 + 1, 5 * 44100};
    const int pauses[] = {2, 0, 3};
    for (int t = 0; t < 3; ++t)
    {
        WavSpec spec;
        spec.frames = frames[t];
        engine_->AddTrack(WriteWav("track" + std::to_string(t) + ".wav", spec, t), t + 1, pauses[t]);
    }
    std::string message;
    ASSERT_TRUE(engine_->Write(image_, &message)) << message;
    const std::vector<BurnEvent> events = Finish();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().status, kBurnStatusFinished);
    EXPECT_TRUE(events.back().succeeded);
    for (const BurnEvent& event : events)
        EXPECT_NE(event.kind, kBurnEventError) << event.text1;

    HCDROM disc = CdromOpen(cue_.c_str());
    ASSERT_NE(disc, nullptr);
    const std::unique_ptr<CdromDrive, void (*)(HCDROM)> closeDisc(disc, CdromClose);
    CDROM_TOC toc;
    ASSERT_TRUE(CdromReadTOC(disc, &toc));
    ASSERT_EQ(toc.LastTrack, 3);
    // The first track's pause is the disc's own pregap; a 0-second pause joins track 3 to track 2; the 3-second
    // pause is silence before track 3.
    int32_t expectedStart = 0;
    for (int t = 0; t < 3; ++t)
    {
        const int32_t start = TrackEntryLBA(toc.TrackData[t]);
        if (t > 0)
            expectedStart += pauses[t] * 75;
        EXPECT_EQ(start, expectedStart) << "track " << t + 1;
        const uint32_t sectors = (frames[t] * 4 + 2351) / 2352;
        if (t > 0 && pauses[t] > 0)
        {
            std::vector<int16_t> silence(pauses[t] * 75 * 1176, 1);
            ASSERT_TRUE(ReadSectors(disc, start - pauses[t] * 75, pauses[t] * 75, silence.data()));
            EXPECT_EQ(std::count(silence.begin(), silence.end(), 0), static_cast<long>(silence.size()))
                << "pause before track " << t + 1;
        }
        std::vector<int16_t> samples(sectors * 1176);
        ASSERT_TRUE(ReadSectors(disc, start, sectors, samples.data())) << "track " << t + 1;
        uint32_t wrong = 0;
        for (uint32_t i = 0; i < frames[t] * 2; ++i)
            wrong += samples[i] != TrackSample(t, i);
        for (size_t i = frames[t] * 2; i < samples.size(); ++i)
            wrong += samples[i] != 0;
        EXPECT_EQ(wrong, 0u) << "track " << t + 1;
        expectedStart = start + static_cast<int32_t>(sectors);
    }
    EXPECT_EQ(TrackEntryLBA(toc.TrackData[3]), expectedStart);
}

TEST_F(BurnImage, AbortLeavesAClearMessageAndTheFormerImageUntouched)
{
    WriteWholeFile(cue_, "former cue");
    WriteWholeFile(TestFolder() + "disc.bin", "former bin");
    WavSpec spec;
    spec.frames = 120 * 44100;
    spec.extraChunk = false;
    engine_->AddTrack(WriteWav("long.wav", spec, 0), 1, 2);
    std::string message;
    ASSERT_TRUE(engine_->Write(image_, &message)) << message;
    std::vector<BurnEvent> events;
    bool writing = false;
    while (!writing && engine_->Writing())
    {
        for (const BurnEvent& event : engine_->Poll())
        {
            events.push_back(event);
            writing = writing || event.status == kBurnStatusWriting;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(writing);
    engine_->Abort();
    for (const BurnEvent& event : Finish())
        events.push_back(event);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.back().status, kBurnStatusFinished);
    EXPECT_FALSE(events.back().succeeded);
    const BurnEvent& error = events[events.size() - 2];
    EXPECT_EQ(error.kind, kBurnEventError);
    EXPECT_NE(error.text1.find("cancelled"), std::string::npos) << error.text1;
    EXPECT_EQ(ReadWholeFile(cue_), "former cue");
    EXPECT_EQ(ReadWholeFile(TestFolder() + "disc.bin"), "former bin");
    for (const char* name : {"disc.cue.part", "disc.bin.part"})
        EXPECT_FALSE(std::filesystem::exists(TestFolder() + name)) << name;
}

TEST_F(BurnImage, WavsThatAreNotCdAudioAreRefusedBeforeWriting)
{
    struct Case
    {
        const char* name;
        WavSpec spec;
        bool damaged;
        const char* reason;
    };
    WavSpec lowRate, mono, shortTrack, eightBit;
    lowRate.rate = 22050;
    mono.channels = 1;
    shortTrack.frames = 3 * 44100;
    eightBit.bits = 8;
    const Case cases[] = {
        {"22050Hz", lowRate, false, "not CD audio"},
        {"mono", mono, false, "not CD audio"},
        {"eightBit", eightBit, false, "not CD audio"},
        {"threeSeconds", shortTrack, false, "shorter than 4 seconds"},
        {"damaged", WavSpec{}, true, "not a WAV"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string good = WriteWav("good.wav", WavSpec{}, 1);
        std::string path = WriteWav(std::string(c.name) + ".wav", c.spec, 2);
        if (c.damaged)
        {
            std::string bytes = ReadWholeFile(path);
            bytes[0] = 'X';
            WriteWholeFile(path, bytes);
        }
        engine_->ClearTracks();
        engine_->AddTrack(good, 1, 2);
        engine_->AddTrack(path, 2, 2);
        std::string message;
        EXPECT_FALSE(engine_->Write(image_, &message));
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_FALSE(engine_->Writing());
        EXPECT_TRUE(engine_->Poll().empty());
    }
    engine_->ClearTracks();
    engine_->AddTrack(TestFolder() + "missing.wav", 1, 2);
    std::string message;
    EXPECT_FALSE(engine_->Write(image_, &message));
    EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(cue_));
}

TEST(BurnAudio, DataChunkCutShortCountsOnlyTheBytesThere)
{
    WavSpec spec;
    spec.frames = 6 * 44100;
    std::string bytes = WavBytes(spec, 0);
    bytes.resize(bytes.size() - 44100 * 4 - 1); // a second and one odd byte lost
    const std::string path = TestFolder() + "cut.wav";
    WriteWholeFile(path, bytes);
    BurnAudioSource source;
    std::string message;
    ASSERT_TRUE(OpenBurnAudio(path, &source, &message)) << message;
    EXPECT_EQ(source.dataBytes, (5u * 44100 - 1) * 4);
}

TEST_F(BurnImage, TracksThatDoNotFitTheDiscAreRefused)
{
    const std::string path = WriteWav("fit.wav", WavSpec{}, 0);
    for (int t = 1; t <= 2; ++t)
        engine_->AddTrack(path, t, 40 * 60);
    std::string message;
    EXPECT_FALSE(engine_->Write(image_, &message));
    EXPECT_NE(message.find("do not fit"), std::string::npos) << message;
    EXPECT_FALSE(engine_->Write(-1, &message));
}

} // namespace
