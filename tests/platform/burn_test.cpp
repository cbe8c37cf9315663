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

#include "common/burn_tracks.h"
#include "common/test_environment.h"
#include "platform/burn/burn.h"
#include "platform/cdrom/cdrom.h"

namespace {

// Burns tracks to a cue/bin image in the test folder instead of a real disc, so the engine's whole
// path runs without hardware. The environment variable is set only around the engine's
// construction, which adds the image as the last drive; image_ holds its index. Tests queue tracks
// with AddTrack, then call Write, which either refuses at once with a message or starts a write
// that goes on in the background. Its progress is read as events through Poll, and Finish waits
// for the end before it polls, so the closing events are there.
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
    // Capacity is in seconds: 80 * 60 = 4800. The last test fills exactly this with pauses.
    EXPECT_EQ(drive->CapacitySeconds(), 80 * 60);
    EXPECT_NE(drive->Name().find("disc.cue"), std::string::npos);
    // Valid indices end at DriveCount() - 1; one past that gives null instead of a drive.
    EXPECT_EQ(engine_->Drive(engine_->DriveCount()), nullptr);
}

TEST_F(BurnImage, TracksReadBackSampleForSampleInOrderWithTheirPauses)
{
    // Lengths that end inside a sector, so the padding shows.
    const uint32_t frames[] = {4 * 44100 + 100, 4 * 44100 + 1, 5 * 44100};
    // Seconds of pause before each track. The zero checks that two tracks can follow each other
    // directly.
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
    // The finished status alone doesn't mean success: a cancelled write ends with it too, so
    // succeeded has to be checked as well.
    EXPECT_EQ(events.back().status, kBurnStatusFinished);
    EXPECT_TRUE(events.back().succeeded);
    for (const BurnEvent& event : events)
        EXPECT_NE(event.kind, kBurnEventError) << event.text1;

    // A CD sector holds 588 stereo frames. Track 1 has 176400 + 100 frames, which is 300 full
    // sectors and 100 frames in the next one, leaving 488 frames of padding; track 2 leaves 587.
    ExpectImageHoldsTracks(cue_, {frames[0], frames[1], frames[2]}, {pauses[0], pauses[1], pauses[2]});
}

TEST_F(BurnImage, AbortLeavesAClearMessageAndTheFormerImageUntouched)
{
    // Both halves of an older image exist beforehand, so the test can tell whether a cancelled
    // write touched them.
    WriteWholeFile(cue_, "former cue");
    WriteWholeFile(TestFolder() + "disc.bin", "former bin");
    WavSpec spec;
    // Two minutes of audio, 5292000 frames, give the write enough work to still be busy when Abort
    // arrives.
    spec.frames = 120 * 44100;
    spec.extraChunk = false;
    engine_->AddTrack(WriteWav("long.wav", spec, 0), 1, 2);
    std::string message;
    ASSERT_TRUE(engine_->Write(image_, &message)) << message;
    std::vector<BurnEvent> events;
    bool writing = false;
    // The second condition ends the loop if the write stops by itself before reporting progress.
    // The assertion below then fails instead of the test hanging.
    while (!writing && engine_->Writing())
    {
        for (const BurnEvent& event : engine_->Poll())
        {
            // Events polled here are kept, because the checks at the end depend on the order of
            // the whole sequence.
            events.push_back(event);
            writing = writing || event.status == kBurnStatusWriting;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(writing);
    engine_->Abort();
    for (const BurnEvent& event : Finish())
        events.push_back(event);
    // Guards the size() - 2 index below from wrapping round on a short list.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.back().status, kBurnStatusFinished);
    EXPECT_FALSE(events.back().succeeded);
    // The error comes directly before the closing finished event, so it is the last but one.
    const BurnEvent& error = events[events.size() - 2];
    EXPECT_EQ(error.kind, kBurnEventError);
    EXPECT_NE(error.text1.find("cancelled"), std::string::npos) << error.text1;
    EXPECT_EQ(ReadWholeFile(cue_), "former cue");
    EXPECT_EQ(ReadWholeFile(TestFolder() + "disc.bin"), "former bin");
    // Neither temporary part file may stay behind after a cancelled write.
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
    // 132300 frames are exactly 3 s, one second under the 4 s minimum. The format is otherwise
    // left at its defaults, so only the length can be the reason.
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
        // A valid track is queued ahead of the bad one, so finding the bad path in the message
        // shows that the engine names the offending track and not just the first.
        const std::string good = WriteWav("good.wav", WavSpec{}, 1);
        std::string path = WriteWav(std::string(c.name) + ".wav", c.spec, 2);
        if (c.damaged)
        {
            std::string bytes = ReadWholeFile(path);
            // Breaks the RIFF signature at the start of the file while its size and audio stay as
            // they were.
            bytes[0] = 'X';
            WriteWholeFile(path, bytes);
        }
        // The same engine serves each case, so the tracks of the previous one must go first.
        engine_->ClearTracks();
        engine_->AddTrack(good, 1, 2);
        engine_->AddTrack(path, 2, 2);
        std::string message;
        EXPECT_FALSE(engine_->Write(image_, &message));
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find(path), std::string::npos) << message;
        // The refusal comes from Write itself: no background write starts and no event is queued.
        EXPECT_FALSE(engine_->Writing());
        EXPECT_TRUE(engine_->Poll().empty());
    }
    engine_->ClearTracks();
    engine_->AddTrack(TestFolder() + "missing.wav", 1, 2);
    std::string message;
    EXPECT_FALSE(engine_->Write(image_, &message));
    EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
    // None of the refused writes above may have created the cue file.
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
    // Six seconds are 1058400 bytes. Cutting 176401 leaves 881999, and rounding down to whole
    // 4-byte frames gives 220499 frames, or 881996 bytes. The size in the chunk header still
    // claims the full length, so it can't be used as it stands.
    EXPECT_EQ(source.dataBytes, (5u * 44100 - 1) * 4);
}

TEST_F(BurnImage, TracksThatDoNotFitTheDiscAreRefused)
{
    const std::string path = WriteWav("fit.wav", WavSpec{}, 0);
    // The two pauses of 2400 s already add up to the 4800 s capacity, so any audio at all is too
    // much. The same file may be queued twice.
    for (int t = 1; t <= 2; ++t)
        engine_->AddTrack(path, t, 40 * 60);
    std::string message;
    EXPECT_FALSE(engine_->Write(image_, &message));
    EXPECT_NE(message.find("do not fit"), std::string::npos) << message;
    // A drive index below zero is refused through the return value.
    EXPECT_FALSE(engine_->Write(-1, &message));
}

} // namespace
