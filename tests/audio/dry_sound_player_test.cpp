// The one-shot player and the audition player: voices taken and refused, sounds mixed at their length and
// volume, stopping (from an end functor too), long sounds, and the audition player's preview, pause and mark.
//
// Index: [Helpers] [Voices] [Mixing] [Stopping] [Audition]
#include "audio/dry_sound_player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/audition_player.h"
#include "audio/sound_driver.h"
#include "audio/wave_obj.h"
#include "core/global_scope.h"
#include "core/tfunctor.h"

namespace {

// [SECTION] Helpers

constexpr int32_t kBlockFrames = 300;

// Records every end: which voice, how often; and may act on the player from inside the end.
class EndRecorder
{
public:
    // The data pointer carries the voice number itself, cast to an integer, and is never
    // dereferenced.
    uint32_t OnEnd(void*, void* data)
    {
        // Recorded before the stop below, so voices.back() is the voice that is ending right now.
        // If Stop called the end again at once, this method would re-enter itself without limit.
        voices.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(data)));
        if (player && stopOwnVoice)
            player->Stop(voices.back());
        return 0;
    }

    std::vector<int32_t> voices;
    // Not owned. The stop inside OnEnd needs both this pointer and stopOwnVoice, so a test that
    // sets neither just records.
    cDrySoundPlayer* player = nullptr;
    bool stopOwnVoice = false;
};

// Mixes blocks of kBlockFrames frames into silence and keeps them all, interleaved.
std::vector<float> MixBlocks(cDrySoundPlayer& player, int blocks)
{
    // Starts at zero because Mix adds to what the block holds, so anything other than zero here
    // came from the player.
    std::vector<float> out(static_cast<size_t>(blocks) * kBlockFrames * 2, 0.0f);
    for (int b = 0; b < blocks; ++b) {
        // The second field counts floats, not frames: 300 stereo frames are 600 floats, and block
        // 2 starts at float 1,200.
        SoundMixBlock block{out.data() + static_cast<size_t>(b) * kBlockFrames * 2, kBlockFrames * 2};
        player.Mix(block);
    }
    return out;
}

// Frames up to the last one that holds any sound.
size_t SoundingFrames(const std::vector<float>& mix)
{
    // Silent frames before the last sounding one are counted too: sound in frames 0 and 9 alone
    // gives 10. A mix without sound gives 0.
    size_t last = 0;
    for (size_t f = 0; f < mix.size() / 2; ++f)
        if (mix[2 * f] != 0.0f || mix[2 * f + 1] != 0.0f)
            last = f + 1;
    return last;
}

// A stereo ramp that is never silent: left f + 1, right -(f + 1).
std::vector<float> StereoRamp(uint32_t frames)
{
    // Starting at 1 keeps the first frame audible. The opposite signs reveal swapped channels, and
    // the rising values reveal a frame that is skipped or repeated.
    std::vector<float> values(frames * 2);
    for (uint32_t f = 0; f < frames; ++f) {
        values[2 * f] = static_cast<float>(f + 1);
        values[2 * f + 1] = -static_cast<float>(f + 1);
    }
    return values;
}

class OneShot : public ::testing::Test
{
protected:
    cDrySoundPlayer player;
    EndRecorder ends;
    // Built from the address of ends, so ends is declared before it and outlives it.
    TSpecificFunctor<EndRecorder> onEnd{&ends, &EndRecorder::OnEnd};
};

// [SECTION] Voices

TEST_F(OneShot, EightVoicesAreTakenInOrderAndANinthIsRefused)
{
    // Play takes its length in values, not frames: ten stereo frames are 20. The two numbers after
    // it are volume and rate, and the two flags mean 16-bit data and stereo.
    const std::vector<float> sound = StereoRamp(10);
    for (int32_t i = 0; i < cDrySoundPlayer::kVoiceCount; ++i)
        EXPECT_EQ(player.Play(sound.data(), 20, 1.0f, 1.0f, false, true, nullptr), i);
    EXPECT_EQ(player.Play(sound.data(), 20, 1.0f, 1.0f, false, true, nullptr), -1);
}

TEST_F(OneShot, NoDataOrARateThatCannotAdvanceTakesNoVoice)
{
    const std::vector<float> sound = StereoRamp(10);
    EXPECT_EQ(player.Play(nullptr, 20, 1.0f, 1.0f, false, true, nullptr), -1);
    EXPECT_EQ(player.Play(sound.data(), 20, 1.0f, 0.0f, false, true, nullptr), -1);
    EXPECT_EQ(player.Play(sound.data(), 20, 1.0f, -1.0f, false, true, nullptr), -1);
    // A positive rate can still be too small: with eight fraction bits, 0.001 * 256 = 0.256
    // truncates to a step of zero, and such a voice would never reach its end.
    EXPECT_EQ(player.Play(sound.data(), 20, 1.0f, 0.001f, false, true, nullptr), -1);
    EXPECT_EQ(player.PlayWave(nullptr, 1.0f, 1.0f, nullptr), -1);
    // Getting voice 0 shows that none of the refused calls kept a voice.
    EXPECT_EQ(player.Play(sound.data(), 20, 1.0f, 1.0f, false, true, nullptr), 0);
}

// [SECTION] Mixing

TEST_F(OneShot, AStereoSoundEndsAfterItsFramesAndCallsItsEndOnce)
{
    const std::vector<float> sound = StereoRamp(1000);
    ASSERT_EQ(player.Play(sound.data(), 2000, 0.5f, 1.0f, false, true, &onEnd), 0);
    // The 1,000 frames run out in the fourth block of 300. The two blocks after it would show an
    // end that is called a second time.
    const std::vector<float> mix = MixBlocks(player, 6);
    ASSERT_EQ(SoundingFrames(mix), 1000u);
    for (size_t f = 0; f < 1000; ++f) {
        ASSERT_EQ(mix[2 * f], 0.5f * (f + 1)) << f;
        ASSERT_EQ(mix[2 * f + 1], -0.5f * (f + 1)) << f;
    }
    EXPECT_EQ(ends.voices, std::vector<int32_t>{0});
    EXPECT_FALSE(player.IsPlaying(0));
}

TEST_F(OneShot, AMonoSixteenBitSoundPlaysOnBothChannels)
{
    // 16-bit values are mixed at their own scale, not reduced to the range -1 to 1, so -2000 comes
    // out as -2000.0f. Frame 1 lies at floats 2 and 3.
    const std::vector<int16_t> sound = {1000, -2000, 3000};
    ASSERT_EQ(player.Play(sound.data(), 3, 1.0f, 1.0f, true, false, &onEnd), 0);
    const std::vector<float> mix = MixBlocks(player, 1);
    EXPECT_EQ(SoundingFrames(mix), 3u);
    EXPECT_EQ(mix[2], -2000.0f);
    EXPECT_EQ(mix[3], -2000.0f);
    EXPECT_EQ(ends.voices.size(), 1u);
}

TEST_F(OneShot, AWaveIsMixedOverWhatTheBlockHolds)
{
    cWaveObj wave;
    const std::vector<float> values = StereoRamp(4);
    // SetSamples counts frames where Play counts values: these 4 frames are 8 floats.
    wave.SetSamples(4, values.data(), false);
    ASSERT_EQ(player.PlayWave(&wave, 1.0f, 1.0f, nullptr), 0);
    float block[10] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    player.Mix(SoundMixBlock{block, 10});
    // Frame 0 adds 1 to the 100 on the left and frame 3 adds -4 on the right, giving 101 and 96.
    // Float 8 belongs to frame 4, past the sound, and keeps its 100.
    EXPECT_EQ(block[0], 101.0f);
    EXPECT_EQ(block[7], 96.0f);
    EXPECT_EQ(block[8], 100.0f);
}

TEST_F(OneShot, AStereoSoundAtAnOddRateReadsWholeFramesOnly)
{
    // Three frames at 1.25 times the speed: reads start on frames and stop before the end.
    const std::vector<float> sound = StereoRamp(3);
    // Counted in frames, the reads fall at 0, 1.25 and 2.5, and the next, 3.75, is past the end. A
    // step counted in single values would pair the right of one frame with the left of the next
    // and break the mirror checked below.
    ASSERT_EQ(player.Play(sound.data(), 6, 1.0f, 1.25f, false, true, &onEnd), 0);
    const std::vector<float> mix = MixBlocks(player, 1);
    for (size_t f = 0; f < SoundingFrames(mix); ++f)
        EXPECT_EQ(mix[2 * f], -mix[2 * f + 1]) << "left and right of one frame, frame " << f;
    EXPECT_EQ(ends.voices.size(), 1u);
}

TEST_F(OneShot, ASoundLongerThanThirtyTwoBitsOfPositionPlaysOnToItsEnd)
{
    // 2^24 values is where a 24.8 position held in 32 bits wraps back to the start.
    constexpr uint32_t kWrap = 1u << 24;
    constexpr uint32_t kLength = kWrap + 1000;
    std::vector<int16_t> sound(kLength);
    // The values run from 1 to 30,000 and start over, so no sample is zero and the first zero in
    // the mix marks the end of the sound.
    for (uint32_t i = 0; i < kLength; ++i)
        sound[i] = static_cast<int16_t>(1 + i % 30000);
    ASSERT_EQ(player.Play(sound.data(), kLength, 1.0f, 1.0f, true, false, &onEnd), 0);

    // One block is used again and again, so the long sound is never held as a mix. It has to be
    // cleared before each Mix, which adds to it.
    std::vector<float> block(4410);
    uint64_t frames = 0;
    float lastLeft = 0.0f;
    // The frame limit ends the loop if the position wraps and the sound starts over, so the test
    // fails instead of running on.
    while (player.IsPlaying(0) && frames < kLength + 10000) {
        std::fill(block.begin(), block.end(), 0.0f);
        player.Mix(SoundMixBlock{block.data(), 4410});
        // Counts up to the first silent frame. The sound fills 7,609 blocks of 2,205 frames, and
        // 371 frames are left for the last one.
        for (size_t f = 0; f < 2205 && block[2 * f] != 0.0f; ++f, ++frames)
            lastLeft = block[2 * f];
    }
    EXPECT_EQ(frames, kLength);
    // The last index is 16,778,215, and 16,778,215 % 30,000 = 8,215, so the last value heard is
    // 8,216.
    EXPECT_EQ(lastLeft, static_cast<float>(sound.back()));
    EXPECT_EQ(ends.voices.size(), 1u);
}

// [SECTION] Stopping

TEST_F(OneShot, AStoppedVoiceEndsAtTheNextBlock)
{
    const std::vector<float> sound = StereoRamp(1000);
    ASSERT_EQ(player.Play(sound.data(), 2000, 1.0f, 1.0f, false, true, &onEnd), 0);
    MixBlocks(player, 1);
    player.Stop(0);
    EXPECT_TRUE(player.IsPlaying(0)) << "the stop is obeyed by the next mix";
    const std::vector<float> mix = MixBlocks(player, 1);
    EXPECT_EQ(SoundingFrames(mix), 0u);
    EXPECT_EQ(ends.voices, std::vector<int32_t>{0});
}

// The end runs inside Mix, so the player is called again while it is still ending the voice. A
// Stop that waited for that voice would hang here, and one that ended it again would record two
// ends.
TEST_F(OneShot, AnEndThatStopsItsOwnVoiceReturns)
{
    ends.player = &player;
    ends.stopOwnVoice = true;
    const std::vector<float> sound = StereoRamp(10);
    ASSERT_EQ(player.Play(sound.data(), 20, 1.0f, 1.0f, false, true, &onEnd), 0);
    MixBlocks(player, 1);
    EXPECT_EQ(ends.voices.size(), 1u);
}

TEST_F(OneShot, AStopOfAFinishedSoundDoesNotEndTheNextOneOnItsVoice)
{
    // Ten frames finish within the first block, so the Stop below meets a free voice. A stop
    // request left pending there would silence the second sound, which gets voice 0 again.
    const std::vector<float> sound = StereoRamp(10);
    ASSERT_EQ(player.Play(sound.data(), 20, 1.0f, 1.0f, false, true, nullptr), 0);
    MixBlocks(player, 1);
    player.Stop(0);
    ASSERT_EQ(player.Play(sound.data(), 20, 1.0f, 1.0f, false, true, nullptr), 0);
    EXPECT_EQ(SoundingFrames(MixBlocks(player, 1)), 10u);
}

TEST_F(OneShot, StopOutsideTheVoicesDoesNothing)
{
    const std::vector<float> sound = StereoRamp(10);
    ASSERT_EQ(player.Play(sound.data(), 20, 1.0f, 1.0f, false, true, nullptr), 0);
    // -1 is also what a refused Play returns, so a caller may well pass it on. kVoiceCount is the
    // first number past the voices.
    player.Stop(-1);
    player.Stop(cDrySoundPlayer::kVoiceCount);
    player.Stop(1000);
    EXPECT_EQ(SoundingFrames(MixBlocks(player, 1)), 10u);
}

// [SECTION] Audition

class Audition : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The audition player is handed no player of its own: its previews go to the one in the
        // global scope, at the master volume found there.
        scope.drySoundPlayer = &player;
        scope.masterVolume = 0.5f;
        wave.SetSamples(1000, StereoRamp(1000).data(), false);
    }

    void TearDown() override
    {
        // The scope and the driver outlive the test, while the player is destroyed with the
        // fixture. A pointer left here would dangle, and a driver left paused would change how
        // later tests stop.
        scope.drySoundPlayer = nullptr;
        scope.masterVolume = 0.0f;
        GetSoundDriver().SetPaused(false);
    }

    GlobalScope& scope = GetGlobalScope();
    cDrySoundPlayer player;
    cAuditionPlayer audition;
    cWaveObj wave;
};

TEST_F(Audition, APreviewPlaysAtTheMasterVolumeAndTheNextOneStopsIt)
{
    ASSERT_EQ(audition.PlayWave(&wave), 0);
    std::vector<float> mix = MixBlocks(player, 1);
    // The ramp's first left value, 1, at a master volume of 0.5. In the second mix the same 0.5
    // shows that voice 1 starts at its beginning and that voice 0 adds nothing: going on, it would
    // add 150.5.
    EXPECT_EQ(mix[0], 0.5f);
    EXPECT_EQ(audition.PlayWave(&wave), 1) << "the first voice ends at the next mix";
    mix = MixBlocks(player, 1);
    EXPECT_FALSE(player.IsPlaying(0));
    EXPECT_EQ(mix[0], 0.5f);
}

TEST_F(Audition, WhileTheDriverIsPausedOnlyAForcedStopStops)
{
    ASSERT_EQ(audition.PlayWave(&wave), 0);
    GetSoundDriver().SetPaused(true);
    // An unforced stop is ignored while the driver is paused, so the voice outlives the next mix.
    audition.Stop(false);
    MixBlocks(player, 1);
    EXPECT_TRUE(player.IsPlaying(0));
    audition.Stop(true);
    MixBlocks(player, 1);
    EXPECT_FALSE(player.IsPlaying(0));
    EXPECT_EQ(audition.GetVoice(), -1);
}

TEST_F(Audition, TheMarkIsTakenOverAndClearedWhenThePreviewEnds)
{
    uint8_t first = 1;
    // A mark is a byte owned by whoever has the owned flag set. SetHighlight moves that ownership
    // to the audition player, which then clears the byte when another mark or a stop replaces it.
    AuditionHighlight holder{1, &first};
    audition.SetHighlight(&holder);
    EXPECT_EQ(holder.owned, 0);
    EXPECT_TRUE(audition.OwnsHighlight());

    uint8_t second = 1;
    AuditionHighlight next{1, &second};
    audition.SetHighlight(&next);
    EXPECT_EQ(first, 0) << "the previous mark goes";
    EXPECT_EQ(second, 1);

    audition.Stop(false);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(audition.OwnsHighlight());
}

TEST_F(Audition, AMarkItDoesNotOwnIsLeftAlone)
{
    uint8_t mark = 1;
    // With owned at 0 there is nothing to take over, so even Shutdown must not write to the byte.
    AuditionHighlight holder{0, &mark};
    audition.SetHighlight(&holder);
    audition.Shutdown();
    EXPECT_EQ(mark, 1);
}

} // namespace
