// The mixdown to a WAV file: the same samples the driver plays, normalised; cancelled, failed and endless renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound_driver.h"
#include "audio/wave_obj.h"
#include "common/delay_items.h"
#include "common/sample_song.h"
#include "common/test_environment.h"
#include "core/modal_progress.h"
#include "fx/fx_chain.h"
#include "fx/master_fx.h"
#include "song/load_save.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "song/sound_clip.h"

namespace {

constexpr const char* kImpulsePath = "Samples\\Impulse.wav";

struct WavFile
{
    std::vector<int16_t> samples;
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;
};

// Reads the 44-byte header the mixdown writes and the data after it.
WavFile ReadMixdown(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path);
    WavFile wav;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
        bytes.compare(36, 4, "data") != 0) {
        ADD_FAILURE() << "not a mixdown: " << path;
        return wav;
    }
    uint32_t riffSize = 0;
    uint32_t dataSize = 0;
    std::memcpy(&riffSize, bytes.data() + 4, 4);
    std::memcpy(&wav.channels, bytes.data() + 22, 2);
    std::memcpy(&wav.rate, bytes.data() + 24, 4);
    std::memcpy(&wav.bits, bytes.data() + 34, 2);
    std::memcpy(&dataSize, bytes.data() + 40, 4);
    EXPECT_EQ(dataSize, bytes.size() - 44);
    EXPECT_EQ(riffSize, dataSize + 36);
    wav.samples.resize(dataSize / 2);
    std::memcpy(wav.samples.data(), bytes.data() + 44, wav.samples.size() * 2);
    return wav;
}

bool g_cancel = false;

class MixdownTest : public SampleSongTest
{
protected:
    void SetUp() override
    {
        SampleSongTest::SetUp();
        WriteImpulse(kImpulsePath, 100, 400);
        hooks_.cancelRequested = [] { return g_cancel; };
        g_cancel = false;
        BindModalProgress(&hooks_);
    }
    void TearDown() override
    {
        BindModalProgress(nullptr);
        SampleSongTest::TearDown();
    }

    // The impulse clip through a chain of one delay.
    SoundClip* EchoingClip(uint32_t ms, float feedback, float mix)
    {
        SoundClip* clip = MakeClip(kImpulsePath);
        auto* chain = new FXChain;
        chain->SetItem(0, MakeDelayItem(ms, feedback, mix), true);
        clip->SetFXChain(chain);
        return clip;
    }

    ModalProgressHooks hooks_;
};

TEST_F(MixdownTest, EqualsWhatTheDriverPlaysNormalised)
{
    SoundClip* clip = EchoingClip(30, 0.5f, 0.5f);
    GetSongData().PlaceClip(clip, 0, 0);
    GetSongData().PlaceClip(clip, 4, 2);
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("mix.wav"), S_OK);
    EXPECT_FALSE(GetSoundDriver().IsPaused());
    EXPECT_FALSE(GetSongTransport().IsPlaying());
    EXPECT_TRUE(GetSongData().IsModified());
    EXPECT_EQ(LoadSave::CountTempFiles(), 0u);

    const WavFile wav = ReadMixdown(TestFolder() + "mix.wav");
    EXPECT_EQ(wav.rate, 44100u);
    EXPECT_EQ(wav.channels, 2u);
    EXPECT_EQ(wav.bits, 16u);
    ASSERT_FALSE(wav.samples.empty());
    ASSERT_EQ(wav.samples.size() % (kBufferFrames * 2), 0u) << "whole buffers";

    // The same song played by the driver, buffer by buffer, then scaled as the mixdown scales it.
    GetSongTransport().Play(0, SongTransport::kToTheEnd, false, -1, nullptr);
    const std::vector<int16_t> played = RenderPCM(static_cast<uint32_t>(wav.samples.size() / 2));
    GetSongTransport().Stop(true);
    int32_t peak = 1;
    for (int16_t value : played)
        peak = std::max<int32_t>(peak, std::abs(static_cast<int32_t>(value)));
    ASSERT_GT(peak, 1000);
    const double gain = 32767.0 / peak;
    size_t differing = 0;
    for (size_t i = 0; i < played.size(); ++i)
        differing += wav.samples[i] != static_cast<int16_t>(played[i] * gain) ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    // It ends after the last bar and 51 quiet buffers, not long after.
    const uint64_t songFrames = SampleSongTest::FramesToBar(3);
    EXPECT_GT(wav.samples.size() / 2, songFrames + 50 * kBufferFrames);
    EXPECT_LT(wav.samples.size() / 2, songFrames + 80 * kBufferFrames);
}

TEST_F(MixdownTest, AMixdownRightAfterPlayingEqualsAFreshOne)
{
    SoundClip* clip = EchoingClip(250, 0.5f, 0.5f);
    GetSongData().PlaceClip(clip, 0, 0);
    GetSongData().PlaceClip(clip, 3, 2);
    GetMasterFX()->SetItem(0, MakeDelayItem(100, 0.5f, 0.5f), true);
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("fresh.wav"), S_OK);

    // Stopped while the clip's chain and the master chain still echo.
    GetSongTransport().Play(0, SongTransport::kToTheEnd, false, -1, nullptr);
    RenderPCM(static_cast<uint32_t>(FramesToBar(1)));
    GetSongTransport().Stop(true);
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("after.wav"), S_OK);
    GetMasterFX()->ClearItems();

    const WavFile fresh = ReadMixdown(TestFolder() + "fresh.wav");
    const WavFile after = ReadMixdown(TestFolder() + "after.wav");
    ASSERT_FALSE(fresh.samples.empty());
    EXPECT_EQ(after.samples.size(), fresh.samples.size());
    EXPECT_TRUE(after.samples == fresh.samples);
}

TEST_F(MixdownTest, EmptySongIsSilenceThatEnds)
{
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("empty.wav"), S_OK);
    const WavFile wav = ReadMixdown(TestFolder() + "empty.wav");
    ASSERT_FALSE(wav.samples.empty());
    EXPECT_TRUE(std::all_of(wav.samples.begin(), wav.samples.end(), [](int16_t v) { return v == 0; }));
    EXPECT_LE(wav.samples.size() / 2, SampleSongTest::FramesToBar(2) + 60 * kBufferFrames);
}

TEST_F(MixdownTest, EndlessTailIsCapped)
{
    // An echo fed back at the delay's highest feedback two seconds apart rings for minutes.
    SoundClip* clip = EchoingClip(2000, 0.95f, 1.0f);
    GetSongData().PlaceClip(clip, 0, 0);
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("endless.wav"), S_OK);
    const WavFile wav = ReadMixdown(TestFolder() + "endless.wav");
    const double seconds = static_cast<double>(wav.samples.size() / 2) / 44100.0;
    EXPECT_GT(seconds, SoundDriver::kMaxTailSeconds - 1.0);
    EXPECT_LT(seconds, SoundDriver::kMaxTailSeconds + 2.0);
}

TEST_F(MixdownTest, CancelReturnsAbortAndWritesNothing)
{
    WriteWholeFile(TestFolder() + "old.wav", "an older mixdown");
    GetSongData().PlaceClip(MakeClip(kImpulsePath), 0, 0);
    g_cancel = true;
    EXPECT_EQ(GetSoundDriver().RenderSongToWav("old.wav"), E_ABORT);
    EXPECT_EQ(ReadWholeFile(TestFolder() + "old.wav"), "an older mixdown");
    EXPECT_FALSE(GetSoundDriver().IsPaused());
    EXPECT_FALSE(GetSongTransport().IsPlaying());
    EXPECT_EQ(LoadSave::CountTempFiles(), 0u);
}

TEST_F(MixdownTest, FolderThatDoesNotExistFails)
{
    EXPECT_EQ(GetSoundDriver().RenderSongToWav("nowhere/mix.wav"), E_FAIL);
    EXPECT_FALSE(GetSoundDriver().IsPaused());
}

TEST_F(MixdownTest, MutedMonitorDoesNotSilenceTheMixdown)
{
    GetSongData().PlaceClip(MakeClip(kImpulsePath), 0, 0);
    GetSoundDriver().ToggleMute();
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("muted.wav"), S_OK);
    GetSoundDriver().ToggleMute();
    const WavFile wav = ReadMixdown(TestFolder() + "muted.wav");
    EXPECT_TRUE(std::any_of(wav.samples.begin(), wav.samples.end(), [](int16_t v) { return v == 32767; }));
}

} // namespace
