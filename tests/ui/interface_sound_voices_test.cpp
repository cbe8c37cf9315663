// Interface sounds beside the song's voices: the sound driver's veto keeps them quiet while a clip of the sample
// player sounds, heard through SDL's disk driver, and the transport switches them off while the song plays.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_driver_switch.h"
#include "audio/dry_sound_player.h"
#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "common/sample_song.h"
#include "common/test_environment.h"
#include "common/test_samples.h"
#include "core/global_scope.h"
#include "core/sound_fx_manager.h"
#include "song/song_data.h"
#include "song/song_transport.h"

namespace fs = std::filesystem;

namespace {

// A second of a quiet tone, so the song's voice sounds for long and its level stays far below a click's.
constexpr float kToneLevel = 100.0f;

class InterfaceSoundsBesideTheSong : public SampleSongTest
{
protected:
    void SetUp() override
    {
        const fs::path to = fs::path(TestFolder()) / "SYSTEMSOUNDS";
        fs::create_directories(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(PULSEMILL_STAGE_DIR) / "SYSTEMSOUNDS"))
            fs::copy_file(entry.path(), to / entry.path().filename());
        recording_ = TestFolder() + "beside_the_song.raw";
        disk_ = std::make_unique<AudioDriverSwitch>("disk", recording_);
        GlobalScope& scope = GetGlobalScope();
        scope.drySoundPlayer = &player_;
        sounds_ = std::make_unique<SoundFXManager>();
        sounds_->Enable(true);
        scope.interfaceSounds = sounds_.get();
        // The driver's start installs its veto and the one-shot player's mix.
        SampleSongTest::SetUp();
    }
    void TearDown() override
    {
        SampleSongTest::TearDown();
        GlobalScope& scope = GetGlobalScope();
        scope.interfaceSounds = nullptr;
        sounds_.reset();
        scope.drySoundPlayer = nullptr;
        disk_.reset();
    }

    SoundClip* ToneClip()
    {
        WriteTestSample("Samples\\Tone.wav", std::vector<float>(44100, kToneLevel), true);
        return MakeClip("Samples\\Tone.wav", 4);
    }
    // The loudest value the disk driver recorded so far, and how many values it recorded.
    int Recorded(size_t* values = nullptr)
    {
        const std::string bytes = ReadWholeFile(recording_);
        std::vector<int16_t> out(bytes.size() / 2);
        if (!out.empty())
            std::memcpy(out.data(), bytes.data(), out.size() * 2);
        if (values)
            *values = out.size();
        int loudest = 0;
        for (int16_t value : out)
            loudest = std::max(loudest, std::abs(static_cast<int>(value)));
        return loudest;
    }
    // The same once the output has closed.
    int Loudest()
    {
        GetSoundDriver().CloseOutput();
        return Recorded();
    }
    // Pumps until the recording holds at least this many values and a value above the level, or time is up.
    bool PumpUntilHeard(size_t values, int above)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            Pump(1);
            size_t recorded = 0;
            if (Recorded(&recorded) > above && recorded >= values)
                return true;
        }
        return false;
    }
    void Pump(int pumps)
    {
        for (int i = 0; i < pumps; ++i) {
            GetSoundDriver().Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string recording_;
    std::unique_ptr<AudioDriverSwitch> disk_;
    cDrySoundPlayer player_;
    std::unique_ptr<SoundFXManager> sounds_;
};

TEST_F(InterfaceSoundsBesideTheSong, NoInterfaceSoundWhileAVoiceOfTheSongSounds)
{
    ASSERT_NE(sounds_->veto, nullptr) << "the driver installed its veto";
    SoundClip* clip = ToneClip();
    ASSERT_EQ(GetSoundClipQue()->Play(clip, 0, 0, 0), S_OK);
    sounds_->Play(SFX_MESSAGE);
    sounds_->Update();
    EXPECT_EQ(sounds_->voice, -1);
    // Eight buffers: long enough for the message, had it been played, to sound as well.
    constexpr size_t kHeard = 8 * 4410;
    EXPECT_TRUE(PumpUntilHeard(kHeard / 2, 0));
    sounds_->Update(); // the dropped request is not played later
    EXPECT_TRUE(PumpUntilHeard(kHeard, 0));
    EXPECT_GT(Loudest(), 0) << "the song's voice sounded";
    EXPECT_LE(Loudest(), static_cast<int>(kToneLevel)) << "and nothing else did";
}

TEST_F(InterfaceSoundsBesideTheSong, InterfaceSoundsPlayAgainOnceTheVoicesHaveStopped)
{
    SoundClip* clip = ToneClip();
    ASSERT_EQ(GetSoundClipQue()->Play(clip, 0, 0, 0), S_OK);
    ASSERT_EQ(GetSoundClipQue()->StopAll(nullptr), S_OK);
    sounds_->Play(SFX_MESSAGE);
    sounds_->Update();
    EXPECT_GE(sounds_->voice, 0);
    EXPECT_TRUE(PumpUntilHeard(0, static_cast<int>(kToneLevel) * 10));
    EXPECT_GT(Loudest(), static_cast<int>(kToneLevel) * 10) << "the message sounded";
}

TEST_F(InterfaceSoundsBesideTheSong, TheSongSwitchesThemOffWhileItPlays)
{
    SoundClip* clip = ToneClip();
    ASSERT_EQ(GetSongData().PlaceClip(clip, 0, 0), 0);
    ASSERT_EQ(GetSongTransport().Play(0, 1, false, -1, nullptr), S_OK);
    EXPECT_EQ(sounds_->enabled, 0);
    sounds_->Play(SFX_CLICK);
    EXPECT_EQ(sounds_->pending, SFX_NONE);
    GetSongTransport().Stop(true);
    EXPECT_EQ(sounds_->enabled, 1);
}

TEST_F(InterfaceSoundsBesideTheSong, ADriverThatGoesTakesItsVetoWithIt)
{
    {
        SoundDriver other;
        ASSERT_EQ(other.Init(), S_OK);
        EXPECT_NE(sounds_->veto, nullptr);
    }
    EXPECT_EQ(sounds_->veto, nullptr) << "no veto is left asking voices that are gone";
    sounds_->Play(SFX_CLICK);
    sounds_->Update();
}

} // namespace
