// The demo song the build stages: it loads with every plug-in and sample it needs, and it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "audio/sound_driver.h"
#include "common/sample_song.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "fx/fx_chain_palette.h"
#include "fx/master_fx.h"
#include "sampleplayer/sample_player_riff.h"
#include "song/load_save.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own copy of the staged samples and songs in the test folder, so loading goes
// through the same relative paths as in the program and the stage itself is not written to.
class DemoSongTest : public SampleSongTest
{
protected:
    void SetUp() override
    {
        SampleSongTest::SetUp();
        // The song names its samples relative to the program folder, as the staged program sees them.
        for (const char* folder : {"Samples", "DEMO SONGS"})
            fs::copy(fs::path(PULSEMILL_STAGE_DIR) / folder, TestFolder() + folder, fs::copy_options::recursive);
    }
};

TEST_F(DemoSongTest, LoadsWithEveryPluginAndSample)
{
    LoadSave& loader = GetSongData().GetLoader();
    ASSERT_EQ(GetSongData().OpenSong("DEMO SONGS\\DEVEZURE.pm7"), S_OK) << loader.GetErrorText();
    // OpenSong only begins the load. Each call reads one more part and returns true when there is
    // nothing left; the result is valid only after that.
    while (!GetSongData().ReadNextSongChunk()) {
    }
    ASSERT_EQ(loader.GetLoadResult(), S_OK) << loader.GetErrorText();
    EXPECT_TRUE(loader.GetReportedMissing().empty());
    EXPECT_EQ(GetSoundDriver().GetBPM(), 120.0f);

    const Palette<SoundClip>* clips = GetGlobalScope().clipPalette;
    // Also keeps the loop below from passing on an empty palette.
    ASSERT_GE(clips->GetCount(), 5u);
    for (const SoundClip* clip : clips->GetEntries()) {
        const auto* riff = reinterpret_cast<const SamplePlayerRiff*>(clip->riff);
        EXPECT_EQ(clip->pluginId, kSamplePlayerId);
        // A slot of zero means that the player did not find the sample named in the block.
        EXPECT_NE(riff->sampleSlot, 0u) << riff->samplePath << " was not found";
        EXPECT_STREQ(riff->header.presetName, "Lib");
        EXPECT_GT(GetSongData().CountClipPlacements(clip), 0u);
    }
    EXPECT_GE(GetFXChainPalette()->GetCount(), 3u);
    EXPECT_GT(GetMasterFX()->GetItemCount(), 0);
    // The bounds are loose on purpose, about a minute, so small edits to the song do not break the
    // test.
    const double seconds = GetSongData().GetEndBar() * GetSoundDriver().GetSecondsPerBar();
    EXPECT_GT(seconds, 50.0);
    EXPECT_LT(seconds, 75.0);
}

TEST_F(DemoSongTest, MixesDownToAMinuteOfSound)
{
    ASSERT_EQ(LoadSave::LoadSong("DEMO SONGS\\DEVEZURE.pm7", true), S_OK);
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("demo.wav"), S_OK);
    const std::string wav = ReadWholeFile(TestFolder() + "demo.wav");
    // Without this the subtraction below could wrap around to a huge frame count.
    ASSERT_GT(wav.size(), 44u);
    // Skips a 44-byte WAV header; a frame is two 16-bit samples, 4 bytes. The 55 seconds asked for
    // are 2425500 frames.
    const size_t frames = (wav.size() - 44) / 4;
    EXPECT_GT(frames, 55u * 44100);
    // Normalised: somewhere it reaches full scale.
    const auto* samples = reinterpret_cast<const int16_t*>(wav.data() + 44);
    // Held in 32 bits because the magnitude of -32768 does not fit in 16.
    int32_t peak = 0;
    for (size_t i = 0; i < frames * 2; ++i)
        peak = std::max<int32_t>(peak, std::abs(static_cast<int32_t>(samples[i])));
    // One step below the 16-bit maximum of 32767, which leaves room for rounding.
    EXPECT_GE(peak, 32766);
}

} // namespace
