// The mixdown to a WAV file: the same samples the driver plays, normalised; cancelled, failed and endless renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "audio/sound_driver.h"
#include "audio/wave_obj.h"
#include "common/case_name.h"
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
    // Stays empty when the file is not a mixdown, so tests assert that it holds samples before
    // they compare or scan them.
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
    // The size is checked first because compare throws when its start lies past the end of the
    // string. Data at byte 36 means a format chunk of 16 bytes with nothing between it and the
    // data, which is what the fixed offsets below rely on.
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
    // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36, plus the data.
    EXPECT_EQ(riffSize, dataSize + 36);
    wav.samples.resize(dataSize / 2);
    std::memcpy(wav.samples.data(), bytes.data() + 44, wav.samples.size() * 2);
    return wav;
}

// Read by a hook that captures nothing, hence a global. SetUp resets it so that one test's cancel
// does not carry over to the next.
bool g_cancel = false;

class MixdownTest : public SampleSongTest
{
protected:
    void SetUp() override
    {
        SampleSongTest::SetUp();
        // The impulse lies 100 frames into the clip. The reference mix repeats that number as kAt,
        // so the two must change together.
        WriteImpulse(kImpulsePath, 100, 400);
        hooks_.cancelRequested = [] { return g_cancel; };
        g_cancel = false;
        BindModalProgress(&hooks_);
    }
    void TearDown() override
    {
        // Unbound while hooks_ still exists: the binding is a pointer to this fixture's member and
        // would dangle after the test.
        BindModalProgress(nullptr);
        SampleSongTest::TearDown();
    }

    // The impulse clip through a chain of one delay.
    SoundClip* EchoingClip(uint32_t ms, float feedback, float mix)
    {
        // The chain belongs to the clip, so a clip placed twice sends both its sounds through the
        // same delay.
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
    // A delay of 30 ms is 1,323 frames. The second placement, on another track in bar 2, makes the
    // song end at bar 3, which the length check at the bottom uses.
    SoundClip* clip = EchoingClip(30, 0.5f, 0.5f);
    GetSongData().PlaceClip(clip, 0, 0);
    GetSongData().PlaceClip(clip, 4, 2);
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("mix.wav"), S_OK);
    // The render has to leave the driver and the transport ready for use, keep the song marked as
    // modified and leave no temporary file behind.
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
    // Plays exactly as many frames as the file holds, so the comparison below can use one index
    // for both.
    const std::vector<int16_t> played = RenderPCM(static_cast<uint32_t>(wav.samples.size() / 2));
    GetSongTransport().Stop(true);
    // Starting at 1 avoids a division by zero for a silent song. The values are widened first
    // because the magnitude of -32,768 does not fit in 16 bits.
    int32_t peak = 1;
    for (int16_t value : played)
        peak = std::max<int32_t>(peak, std::abs(static_cast<int32_t>(value)));
    // Guards against comparing near silence with near silence, which would prove little.
    ASSERT_GT(peak, 1000);
    // A peak of 5,000 gives a gain of 6.5534, so a sample of -2,500 becomes -16,383.5 and is cut
    // to -16,383. The cast truncates towards zero and has to match the mixdown's rounding, as no
    // difference at all is allowed.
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

// Songs of impulses on a few tracks, each through one delay, some with delays on the master chain, mixed down
// and mixed again plainly here: every impulse where its bar starts, each delay sample by sample on a line that
// is never cleared, 16-bit conversion, normalising. The impulses are loud, so the tails the delay drops below
// its silence floor stay within a step.
struct DelaySetting
{
    uint32_t ms;
    // The share of the echo that is written back into the line; mix is the share of the echo in
    // the output.
    float feedback;
    float mix;
};

struct ReferenceSongCase
{
    const char* name;
    // Indexed by track together with trackDelays, so the two need the same length. A bar may
    // appear twice, which puts two tracks' clips at the same moment.
    std::vector<int> bars;                  // the bar of each track's clip
    std::vector<DelaySetting> trackDelays;  // one per track
    std::vector<DelaySetting> masterDelays; // in chain order
};

void PrintTo(const ReferenceSongCase& c, std::ostream* os)
{
    *os << c.name;
}

// The delay written plainly on interleaved stereo: the output takes the input's dry share and the echo's.
void PlainDelay(std::vector<double>& samples, const DelaySetting& setting)
{
    // Whole frames, rounded down: 1 ms is 44.1 and becomes 44. The minimum of 1 means an echo
    // always comes from an earlier frame.
    const size_t delay = std::max<size_t>(1, 44100u * setting.ms / 1000u);
    std::vector<double> line(samples.size(), 0.0);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double in = samples[i];
        // Going back two values per frame stays on the same channel. Before the first full delay
        // there is no echo yet.
        const double echo = i >= 2 * delay ? line[i - 2 * delay] : 0.0;
        // The line keeps input plus fed-back echo, not the mixed output. With an input of 1,000, a
        // delay of one frame and feedback and mix of 0.5, it holds 1,000, 500, 250, and the output
        // is 500, 500, 250. The casts give the line the precision of floats.
        line[i] = static_cast<float>(in + static_cast<float>(echo * setting.feedback));
        samples[i] = in * (1.0 - setting.mix) + echo * setting.mix;
    }
}

class MixdownReferenceTest : public MixdownTest, public ::testing::WithParamInterface<ReferenceSongCase>
{
};

TEST_P(MixdownReferenceTest, EqualsAPlainMixToOneStep)
{
    constexpr uint32_t kAt = 100;
    constexpr float kGain = 4.0f;
    const ReferenceSongCase& song = GetParam();
    // One clip and one chain per track, so that the tracks' echoes never share a delay line, just
    // as the reference below delays each track by itself.
    for (size_t track = 0; track < song.bars.size(); ++track) {
        SoundClip* clip = MakeClip(kImpulsePath, 1, kGain);
        auto* chain = new FXChain;
        const DelaySetting& delay = song.trackDelays[track];
        chain->SetItem(0, MakeDelayItem(delay.ms, delay.feedback, delay.mix), true);
        clip->SetFXChain(chain);
        GetSongData().PlaceClip(clip, static_cast<int>(track), song.bars[track]);
    }
    for (size_t slot = 0; slot < song.masterDelays.size(); ++slot) {
        const DelaySetting& delay = song.masterDelays[slot];
        GetMasterFX()->SetItem(static_cast<int32_t>(slot), MakeDelayItem(delay.ms, delay.feedback, delay.mix), true);
    }
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("mix.wav"), S_OK);
    // The master chain is cleared once the file is written. The reference takes its settings from
    // the case, not from the chain.
    GetMasterFX()->ClearItems();
    const WavFile wav = ReadMixdown(TestFolder() + "mix.wav");
    ASSERT_FALSE(wav.samples.empty());

    std::vector<double> mix(wav.samples.size(), 0.0);
    for (size_t track = 0; track < song.bars.size(); ++track) {
        const SongCell* cell = GetSongData().GetCell(static_cast<int>(track), song.bars[track]);
        const SongTrackHeader* header = GetSongData().GetTrackHeader(static_cast<int>(track));
        // The track volume is a percentage, so 100 leaves the level as it is. Just the first
        // volume and pan points are read, which is enough for a single impulse near the start of
        // the clip.
        const double volume = cell->volumePoints[0] * header->volume * 0.01;
        const double balance = cell->panPoints[0] - header->pan;
        // Panning lowers one side and never raises the other: a balance of 0.25 gives 1.0 on the
        // left, clamped from 1.25, and 0.75 on the right.
        const double share[2] = {std::clamp(1.0 + balance, 0.0, 1.0), std::clamp(1.0 - balance, 0.0, 1.0)};
        std::vector<double> sound(mix.size(), 0.0);
        const size_t at = 2 * (FramesToBar(song.bars[track]) + kAt);
        // The right channel's value at at + 1 must fit too, or a mixdown that came out too short
        // would make the writes below run past the buffer.
        ASSERT_LT(at + 1, sound.size());
        for (int channel = 0; channel < 2; ++channel)
            sound[at + channel] = static_cast<float>(kImpulse * kGain * volume * share[channel]);
        PlainDelay(sound, song.trackDelays[track]);
        for (size_t i = 0; i < mix.size(); ++i)
            mix[i] += sound[i];
    }
    // The master delays run one after the other on the sum of the tracks, after the tracks' own
    // delays.
    for (const DelaySetting& delay : song.masterDelays)
        PlainDelay(mix, delay);
    int32_t peak = 1;
    std::vector<int32_t> pcm(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        // Clamped and cut to 16 bits before the peak is taken, because normalising works on the
        // converted samples and not on the exact sums.
        pcm[i] = static_cast<int32_t>(std::clamp(mix[i], -32768.0, 32767.0));
        peak = std::max(peak, std::abs(pcm[i]));
    }
    // The gain also sets the tolerance below: at 3.2, one step of the mix spreads to 3.2 steps,
    // and truncation can make that 4, as between 12.8 and 16.0.
    const double gain = 32767.0 / peak;
    size_t worst = 0;
    int32_t worstDifference = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        const int32_t difference = std::abs(static_cast<int32_t>(pcm[i] * gain) - wav.samples[i]);
        // Keeps just the largest difference and its place, so a failure reports one sample instead
        // of thousands.
        if (difference > worstDifference) {
            worstDifference = difference;
            worst = i;
        }
    }
    // One step of the mix before normalising: the mixer's float sums and the plain double ones may truncate to
    // neighbouring values, which the gain then spreads.
    EXPECT_LE(worstDifference, static_cast<int32_t>(gain) + 1) << "frame " << worst / 2 << " channel " << worst % 2 << ": reference "
                                  << static_cast<int32_t>(pcm[worst] * gain) << ", mixdown " << wav.samples[worst];
}

// The short delays are 44, 132 and 308 frames, so their echoes pile up on one another, while 1,990
// ms comes close to the 2,000 ms used for the endless tail.
INSTANTIATE_TEST_SUITE_P(
    Songs, MixdownReferenceTest,
    ::testing::Values(
        ReferenceSongCase{"OneTrackOneEcho", {0}, {{30, 0.5f, 0.5f}}, {}},
        ReferenceSongCase{"ThreeTracksThroughTheMasterChain",
                          {0, 1, 2},
                          {{20, 0.6f, 0.5f}, {45, 0.4f, 0.3f}, {70, 0.7f, 0.6f}},
                          {{25, 0.3f, 0.3f}, {60, 0.5f, 0.25f}}},
        ReferenceSongCase{"ShortEchoesOverlapping", {0, 0}, {{1, 0.9f, 0.5f}, {3, 0.8f, 0.7f}}, {{7, 0.5f, 0.5f}}},
        ReferenceSongCase{"EchoesNearTheLongestDelay", {0, 1}, {{1990, 0.3f, 0.5f}, {1500, 0.2f, 0.4f}}, {}}),
    CaseName());

TEST_F(MixdownTest, AMixdownRightAfterPlayingEqualsAFreshOne)
{
    SoundClip* clip = EchoingClip(250, 0.5f, 0.5f);
    GetSongData().PlaceClip(clip, 0, 0);
    GetSongData().PlaceClip(clip, 3, 2);
    GetMasterFX()->SetItem(0, MakeDelayItem(100, 0.5f, 0.5f), true);
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("fresh.wav"), S_OK);

    // Stopped while the clip's chain and the master chain still echo.
    GetSongTransport().Play(0, SongTransport::kToTheEnd, false, -1, nullptr);
    // Stops after one bar, with the song unfinished. Echoes left in the delay lines would show up
    // at the start of the next mixdown.
    RenderPCM(static_cast<uint32_t>(FramesToBar(1)));
    GetSongTransport().Stop(true);
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("after.wav"), S_OK);
    GetMasterFX()->ClearItems();

    const WavFile fresh = ReadMixdown(TestFolder() + "fresh.wav");
    const WavFile after = ReadMixdown(TestFolder() + "after.wav");
    // Two files that could not be read would also compare as equal, so one of them must hold
    // samples.
    ASSERT_FALSE(fresh.samples.empty());
    EXPECT_EQ(after.samples.size(), fresh.samples.size());
    // Compared as a whole inside EXPECT_TRUE, so that a failure does not print the samples.
    EXPECT_TRUE(after.samples == fresh.samples);
}

TEST_F(MixdownTest, EmptySongIsSilenceThatEnds)
{
    ASSERT_EQ(GetSoundDriver().RenderSongToWav("empty.wav"), S_OK);
    const WavFile wav = ReadMixdown(TestFolder() + "empty.wav");
    // all_of is true for an empty range, so silence counts only once there are samples.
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
    // Set before the render starts, so the hook answers yes from the first time it is asked. The
    // older file must survive with its content intact.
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
    // Toggled back before the checks because the driver is shared with the tests that follow.
    GetSoundDriver().ToggleMute();
    const WavFile wav = ReadMixdown(TestFolder() + "muted.wav");
    // Normalising lifts the loudest sample to 32,767, so finding that value proves the impulse got
    // through; a silenced render would hold zeros.
    EXPECT_TRUE(std::any_of(wav.samples.begin(), wav.samples.end(), [](int16_t v) { return v == 32767; }));
}

} // namespace
