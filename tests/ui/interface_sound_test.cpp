// The interface sounds, loaded from the shipped "SYSTEMSOUNDS\" and heard through the one-shot player, the
// sound driver and SDL's disk driver: one sound a frame, the last request winning, the veto, the volume from the
// setting, a file that cannot be read, and a voice that ended and plays somebody else's sound.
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
#include "audio/sound_driver.h"
#include "audio/wave_obj.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/preferences.h"
#include "core/sound_fx_manager.h"
#include "core/tfunctor.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"
#include "ui/interface_managers.h"

namespace fs = std::filesystem;

namespace {

// A veto that answers what the test says.
class Veto
{
public:
    uint32_t Ask(void*, void* answer)
    {
        ++asked;
        *static_cast<uint32_t*>(answer) = busy;
        return 0;
    }
    uint32_t busy = 0;
    int asked = 0;
};

class InterfaceSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path from = fs::path(PULSEMILL_STAGE_DIR) / "SYSTEMSOUNDS";
        const fs::path to = fs::path(TestFolder()) / "SYSTEMSOUNDS";
        fs::remove_all(to);
        fs::create_directories(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(from))
            fs::copy_file(entry.path(), to / entry.path().filename());
        recording_ = TestFolder() + "interface_sounds.raw";
        disk_ = std::make_unique<AudioDriverSwitch>("disk", recording_);
        GlobalScope& scope = GetGlobalScope();
        scope.drySoundPlayer = &player_;
        sounds_ = std::make_unique<SoundFXManager>();
        sounds_->Enable(true);
        scope.interfaceSounds = sounds_.get();
        ASSERT_EQ(driver_.Init(), S_OK);
    }
    void TearDown() override
    {
        driver_.CloseOutput();
        GlobalScope& scope = GetGlobalScope();
        scope.interfaceSounds = nullptr;
        sounds_.reset();
        scope.drySoundPlayer = nullptr;
        disk_.reset();
    }

    // Pumps as frames would, the given number of times.
    void Pump(int pumps)
    {
        for (int i = 0; i < pumps; ++i) {
            driver_.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Pumps until no one-shot voice sounds and some buffers of silence have gone out after.
    void PumpUntilQuiet()
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int quietPumps = 0;
        while (quietPumps < 40 && std::chrono::steady_clock::now() < limit) {
            Pump(1);
            bool playing = false;
            for (int32_t v = 0; v < cDrySoundPlayer::kVoiceCount; ++v)
                playing = playing || player_.IsPlaying(v);
            quietPumps = playing ? 0 : quietPumps + 1;
        }
    }
    // Pumps until the voice has been mixed to its end.
    bool PumpUntilEnded(int32_t voice)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (player_.IsPlaying(voice) && std::chrono::steady_clock::now() < limit)
            Pump(1);
        return !player_.IsPlaying(voice);
    }
    // Pumps until the disk driver has written at least this many values, so that silence is heard, not
    // missed.
    bool PumpUntilRecorded(size_t values)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::error_code error;
        while (std::chrono::steady_clock::now() < limit) {
            Pump(1);
            if (fs::file_size(recording_, error) >= 2 * values && !error)
                return true;
        }
        return false;
    }
    // The output the disk driver wrote, as 16-bit values, left and right.
    std::vector<int16_t> Output()
    {
        driver_.CloseOutput();
        const std::string bytes = ReadWholeFile(recording_);
        std::vector<int16_t> out(bytes.size() / 2);
        if (!out.empty())
            std::memcpy(out.data(), bytes.data(), out.size() * 2);
        return out;
    }
    // The output holds the sound of the slot at the volume once, on both channels, and silence around it. The
    // device may play silence before the first buffer arrives, so the sound is found by its first sound value.
    void ExpectOutputIsOnly(uint32_t slot, float volume)
    {
        const cWaveObj* wave = sounds_->sounds[slot];
        ASSERT_NE(wave, nullptr);
        const uint32_t frames = wave->GetFrames();
        auto expected = [&](uint32_t f) { return static_cast<int16_t>(wave->GetSamples()[f] * volume); };
        uint32_t firstSounding = 0;
        while (firstSounding < frames && expected(firstSounding) == 0)
            ++firstSounding;
        ASSERT_LT(firstSounding, frames);
        const std::vector<int16_t> out = Output();
        size_t firstOut = 0;
        while (firstOut < out.size() && out[firstOut] == 0)
            ++firstOut;
        ASSERT_LT(firstOut, out.size()) << "nothing sounded";
        ASSERT_EQ(firstOut % 2, 0u) << "both channels start together";
        ASSERT_GE(firstOut / 2, firstSounding);
        const size_t start = 2 * (firstOut / 2 - firstSounding);
        ASSERT_GE(out.size(), start + 2u * frames) << "the sound did not come out whole";
        for (uint32_t f = 0; f < frames; ++f) {
            ASSERT_EQ(out[start + 2 * f], expected(f)) << "left of frame " << f;
            ASSERT_EQ(out[start + 2 * f + 1], expected(f)) << "right of frame " << f;
        }
        for (size_t i = start + 2u * frames; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0) << "value " << i << ": the sound played again";
    }

    std::string recording_;
    std::unique_ptr<AudioDriverSwitch> disk_;
    cDrySoundPlayer player_;
    SoundDriver driver_;
    std::unique_ptr<SoundFXManager> sounds_;
};

TEST_F(InterfaceSoundTest, EverySlotButTheFirstHoldsItsShippedSound)
{
    EXPECT_EQ(sounds_->sounds[SFX_NONE], nullptr);
    for (uint32_t slot = SFX_CLICK; slot <= SFX_YES; ++slot) {
        ASSERT_NE(sounds_->sounds[slot], nullptr) << slot;
        EXPECT_GT(sounds_->sounds[slot]->GetFrames(), 0u) << slot;
    }
}

TEST_F(InterfaceSoundTest, ASoundRequestedTwiceInAFramePlaysOnce)
{
    sounds_->Play(SFX_CLICK);
    sounds_->Play(SFX_CLICK);
    sounds_->Update();
    EXPECT_EQ(sounds_->pending, SFX_NONE);
    sounds_->Update(); // the next frame has no request of its own
    PumpUntilQuiet();
    ExpectOutputIsOnly(SFX_CLICK, 1.0f);
}

TEST_F(InterfaceSoundTest, TheLastRequestOfAFrameIsTheOneThatPlays)
{
    sounds_->Play(SFX_CLICK);
    sounds_->Play(SFX_NO);
    sounds_->Update();
    PumpUntilQuiet();
    ExpectOutputIsOnly(SFX_NO, 1.0f);
}

TEST_F(InterfaceSoundTest, NothingPlaysWhileTheVetoSaysSongVoicesAreBusyNorLater)
{
    Veto veto;
    veto.busy = 1;
    sounds_->SetVetoFunctor(new TSpecificFunctor<Veto>(&veto, &Veto::Ask));
    sounds_->Play(SFX_MESSAGE);
    sounds_->Update();
    EXPECT_EQ(veto.asked, 1);
    veto.busy = 0;
    sounds_->Update();
    // Four buffers of 2,205 stereo frames: what the first pumps queue, and longer than the message sound takes
    // to start.
    constexpr size_t kHeard = 4 * 4410;
    EXPECT_TRUE(PumpUntilRecorded(kHeard));
    const std::vector<int16_t> out = Output();
    ASSERT_GE(out.size(), kHeard);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << "value " << i;
    sounds_->SetVetoFunctor(nullptr);
}

TEST_F(InterfaceSoundTest, RequestsCountOnlyWhileEnabledAndEnablingDropsOne)
{
    sounds_->Play(SFX_CLICK);
    sounds_->Enable(true);
    EXPECT_EQ(sounds_->pending, SFX_NONE);
    sounds_->Enable(false);
    sounds_->Play(SFX_CLICK);
    EXPECT_EQ(sounds_->pending, SFX_NONE);
    sounds_->Enable(true);
    sounds_->Play(SFX_NONE);
    sounds_->Update();
    sounds_->Play(kSoundFXSlots + 3); // no such slot
    sounds_->Update();
    EXPECT_EQ(sounds_->voice, -1);
    constexpr size_t kHeard = 4 * 4410;
    EXPECT_TRUE(PumpUntilRecorded(kHeard));
    const std::vector<int16_t> out = Output();
    ASSERT_GE(out.size(), kHeard);
    for (int16_t value : out)
        ASSERT_EQ(value, 0);
}

TEST_F(InterfaceSoundTest, TheVolumeComesFromTheSetting)
{
    Preferences::cPrefVal* setting = GetPrefVal(SETTING_SFX_VOLUME);
    ASSERT_NE(setting, nullptr);
    const int32_t saved = setting->value;
    setting->value = 50;
    GlobalScope& scope = GetGlobalScope();
    scope.interfaceSounds = nullptr;
    CreateInterfaceManagers(scope);
    setting->value = saved;
    ASSERT_NE(scope.interfaceSounds, nullptr);
    EXPECT_EQ(scope.interfaceSounds->volume, 0.5f);
    EXPECT_EQ(scope.interfaceSounds->enabled, 0) << "off until start-up has finished";
    scope.interfaceSounds->Enable(true);
    scope.interfaceSounds->Play(SFX_YES);
    scope.interfaceSounds->Update();
    PumpUntilQuiet();
    ExpectOutputIsOnly(SFX_YES, 0.5f);
    ReleaseInterfaceManagers(scope);
    EXPECT_EQ(scope.interfaceSounds, nullptr);
}

TEST_F(InterfaceSoundTest, ASoundThatCannotBeReadLeavesItsSlotSilentAndSaysSo)
{
    const fs::path folder = fs::path(TestFolder()) / "SYSTEMSOUNDS";
    fs::remove(folder / "no.wav");
    WriteWholeFile((folder / "message.wav").string(), "RIFF\x04\x00\x00\x00WAVE");
    const size_t logBefore = ReadWholeFile(NativePath(DebugLogPath())).size();
    SoundFXManager damaged;
    damaged.Enable(true);
    EXPECT_EQ(damaged.sounds[SFX_NO], nullptr);
    EXPECT_EQ(damaged.sounds[SFX_MESSAGE], nullptr);
    EXPECT_NE(damaged.sounds[SFX_CLICK], nullptr);
    const std::string log = ReadWholeFile(NativePath(DebugLogPath())).substr(logBefore);
    EXPECT_NE(log.find("Interface sound 4: could not load SYSTEMSOUNDS\\no.wav"), std::string::npos) << log;
    EXPECT_NE(log.find("Interface sound 3: could not load SYSTEMSOUNDS\\message.wav"), std::string::npos) << log;
    damaged.Play(SFX_NO);
    damaged.Update();
    EXPECT_EQ(damaged.voice, -1);
    damaged.Play(SFX_MESSAGE);
    damaged.Update();
    EXPECT_EQ(damaged.voice, -1);
}

TEST_F(InterfaceSoundTest, TheNextSoundStopsOnlyItsOwnVoice)
{
    sounds_->Play(SFX_CLICK);
    sounds_->Update();
    ASSERT_EQ(sounds_->voice, 0);
    ASSERT_TRUE(PumpUntilEnded(0)); // the click is over; its voice is free

    // Somebody else's sound (a file preview) takes the freed voice.
    cWaveObj preview;
    std::vector<float> tone(44100, 1000.0f);
    preview.SetSamples(static_cast<uint32_t>(tone.size()), tone.data(), true);
    ASSERT_EQ(player_.PlayWave(&preview, 1.0f, 1.0f, nullptr), 0);
    sounds_->Play(SFX_NO);
    sounds_->Update();
    EXPECT_EQ(sounds_->voice, 1);
    Pump(5);
    EXPECT_TRUE(player_.IsPlaying(0)) << "the preview goes on";
    player_.Stop(0);
    ASSERT_TRUE(PumpUntilEnded(0));

    // While its own sound still plays, the next one does stop it.
    sounds_->Play(SFX_MESSAGE);
    sounds_->Update();
    const int32_t message = sounds_->voice;
    ASSERT_GE(message, 0);
    sounds_->Play(SFX_DELETE);
    sounds_->Update();
    EXPECT_NE(sounds_->voice, message);
    EXPECT_TRUE(PumpUntilEnded(message));
    EXPECT_TRUE(player_.IsPlaying(sounds_->voice)) << "stopped the message, not the new sound";
}

TEST_F(InterfaceSoundTest, AManagerDeletedWhileItsSoundPlaysStopsIt)
{
    sounds_->Play(SFX_MESSAGE);
    sounds_->Update();
    Pump(1);
    GetGlobalScope().interfaceSounds = nullptr;
    sounds_.reset(); // the sound's samples go with it
    EXPECT_TRUE(PumpUntilEnded(0));
}

} // namespace
