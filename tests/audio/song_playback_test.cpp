// A song built in memory on the shipped samples, played by the pump onto SDL's disk driver: the recording holds
// each clip's sample at the frame its bar starts, at the cells' volume, and nothing else; clips through delay
// chains and the master chain come out with their echoes where they belong.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_driver.h"
#include "audio/wave_obj.h"
#include "audio_driver_switch.h"
#include "common/delay_items.h"
#include "common/sample_song.h"
#include "common/test_environment.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
#include "fx/master_fx.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "song/sound_clip.h"

namespace {

class SongPlayback : public SampleSongTest
{
protected:
    // The song from its first bar onto the disk driver, pumped as the frame would pump it until the play
    // position reaches bar untilBar; the recording, both channels interleaved.
    std::vector<int16_t> PlayOnDisk(int untilBar)
    {
        const std::string recording = TestFolder() + "song.raw";
        // The suite's device goes before SDL's audio starts again on the disk driver.
        GetSoundDriver().CloseOutput();
        {
            AudioDriverSwitch disk("disk", recording);
            SoundDriver& driver = GetSoundDriver();
            EXPECT_EQ(driver.Init(), S_OK);
            driver.SetBPM(static_cast<float>(kBPM));
            GetSongTransport().Play(0, SongTransport::kToTheEnd, false, -1, nullptr);
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (GetSongTransport().GetCurrentBar() < untilBar && std::chrono::steady_clock::now() < limit) {
                driver.Pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            GetSongTransport().Stop(true);
            driver.CloseOutput();
        }
        EXPECT_EQ(GetSoundDriver().Init(), S_OK);
        return ReadRecording(recording);
    }
};

std::vector<float> ShippedSample(const char* file)
{
    cWaveObj wave;
    EXPECT_EQ(wave.Load((std::string(PULSEMILL_STAGE_DIR) + "/Samples/" + file).c_str()), S_OK) << file;
    EXPECT_FALSE(wave.IsStereo()) << file;
    return std::vector<float>(wave.GetSamples(), wave.GetSamples() + wave.GetFrames());
}

TEST_F(SongPlayback, ASongOfShippedSamplesComesOutOfTheDiskDriverAtItsBars)
{
    std::filesystem::create_directories(TestFolder() + "Samples");
    for (const char* file : {"Kick.wav", "Hat.wav", "Bass.wav"})
        std::filesystem::copy_file(std::string(PULSEMILL_STAGE_DIR) + "/Samples/" + file,
                                   TestFolder() + "Samples/" + file,
                                   std::filesystem::copy_options::overwrite_existing);
    const std::vector<float> kick = ShippedSample("Kick.wav");
    const std::vector<float> hat = ShippedSample("Hat.wav");
    // At 600 BPM a bar (17,640 frames) is shorter than the kick, so each clip ends with its bar.
    SongData& song = GetSongData();
    SoundClip* kickClip = MakeClip("Samples\\Kick.wav");
    ASSERT_EQ(song.PlaceClip(kickClip, 0, 0), 0);
    ASSERT_EQ(song.PlaceClip(kickClip, 0, 2), 0);
    ASSERT_EQ(song.PlaceClip(MakeClip("Samples\\Hat.wav"), 1, 1), 1);

    const std::vector<int16_t> out = PlayOnDisk(5);
    const size_t frames = static_cast<size_t>(FramesToBar(4));
    ASSERT_GE(out.size(), 2 * frames);

    // What each frame should hold: the clip of its bar, its sample from the bar's start to the bar's end, at the
    // cell volume 0.7.
    const float gain = 0.7f * 100.0f * 0.01f;
    std::vector<float> expected(frames, 0.0f);
    const auto lay = [&](const std::vector<float>& sample, int bar) {
        const size_t from = static_cast<size_t>(FramesToBar(bar));
        const size_t length = std::min<size_t>(FramesToBar(1), sample.size());
        for (size_t f = from; f < from + length && f < frames; ++f)
            expected[f] = sample[f - from] * gain;
    };
    lay(kick, 0);
    lay(hat, 1);
    lay(kick, 2);
    for (size_t f = 0; f < frames; ++f) {
        ASSERT_NEAR(out[2 * f], expected[f], 1.0) << "left of frame " << f;
        ASSERT_NEAR(out[2 * f + 1], expected[f], 1.0) << "right of frame " << f;
    }
}

TEST_F(SongPlayback, ClipsThroughDelayChainsAndTheMasterChainEchoWhereTheyBelong)
{
    constexpr uint32_t kChainDelay = 441;    // 10 ms
    constexpr uint32_t kMasterDelay = 4410;  // 100 ms
    WriteImpulse("Samples\\Impulse.wav");
    SongData& song = GetSongData();
    auto* chain = new FXChain;
    chain->SetItem(0, MakeDelayItem(10, 0.0f, 1.0f), true);
    GetFXChainPalette()->Add(chain);
    SoundClip* wet = MakeClip("Samples\\Impulse.wav");
    wet->SetFXChain(chain);
    ASSERT_EQ(song.PlaceClip(wet, 0, 0), 0);
    ASSERT_EQ(song.PlaceClip(MakeClip("Samples\\Impulse.wav"), 1, 1), 1);
    // A dry clip at the very start: the recording begins with the song's first sound.
    ASSERT_EQ(song.PlaceClip(MakeClip("Samples\\Impulse.wav"), 2, 0), 2);
    GetMasterFX()->SetItem(0, MakeDelayItem(100, 0.0f, 0.5f), true);

    const std::vector<int16_t> out = PlayOnDisk(3);
    GetMasterFX()->ClearItems();
    const size_t frames = static_cast<size_t>(FramesToBar(2));
    ASSERT_GE(out.size(), 2 * frames);

    // The cell's volume 0.7, then the master chain's half of the dry mix and half of its echo.
    const float half = kImpulse * 0.7f * 0.5f;
    std::vector<float> expected(frames, 0.0f);
    for (const size_t at : {size_t{0}, size_t{kChainDelay}, static_cast<size_t>(FramesToBar(1))}) {
        expected[at] = half;
        expected[at + kMasterDelay] = half;
    }
    for (size_t f = 0; f < frames; ++f)
    for (size_t f = 0; f < frames; ++f)
        ASSERT_NEAR(out[2 * f], expected[f], 1.0) << "left of frame " << f;
}

} // namespace
