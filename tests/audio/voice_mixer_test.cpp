// The voice mixer on the sample player, rendered by the sound driver: envelopes, track volume, pan, mute and
// solo and the master gain on an impulse; voices that end, the 65th voice, exclusive and solo voices, the skip
// of leading silence, and stopping voices before what they read goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "audio/audition_player.h"
#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "common/case_names.h"
#include "common/plugin_folder.h"
#include "common/sample_song.h"
#include "common/test_environment.h"
#include "common/test_samples.h"
#include "core/global_scope.h"
#include "core/tfunctor.h"
#include "fx/plugin_manager.h"
#include "sampleplayer/sample_player_riff.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "song/sound_clip.h"

namespace {

class VoiceMixer : public SampleSongTest
{
protected:
    static SoundClipQue& Voices() { return *GetSoundClipQue(); }
    static SongData& Song() { return GetSongData(); }

    // One tick-sized piece mixed straight through the mixer.
    static std::vector<float> MixPiece(int32_t floats = 2 * kSamplesPerTick)
    {
        std::vector<float> out(static_cast<size_t>(floats), -1.0f);
        std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
        EXPECT_EQ(Voices().Mix(out.data(), floats), S_OK);
        return out;
    }
};

struct EnvelopeCase
{
    const char* name;
    float cellVolume;
    float cellPan;
    float trackVolume;
    float trackPan;
    uint8_t mute;
    float masterGain;
    float left; // the impulse's share on each channel
    float right;
};
PRINT_CASE_NAME(EnvelopeCase)

class GridVoiceGains : public VoiceMixer, public ::testing::WithParamInterface<EnvelopeCase>
{
};

TEST_P(GridVoiceGains, ApplyTheCellsTheTrackAndTheMasterGain)
{
    const EnvelopeCase& c = GetParam();
    WriteImpulse("Samples\\Impulse.wav");
    SoundClip* clip = MakeClip("Samples\\Impulse.wav");
    ASSERT_EQ(Song().PlaceClip(clip, 3, 0), 3);
    for (int k = 0; k < kCurvePointsPerBar; ++k) {
        Song().GetCell(3, 0)->SetVolumePoint(k, c.cellVolume);
        Song().GetCell(3, 0)->SetPanPoint(k, c.cellPan);
    }
    SongTrackHeader* track = Song().GetTrackHeader(3);
    track->volume = c.trackVolume;
    track->pan = c.trackPan;
    track->mute = c.mute;
    Voices().SetMasterGain(c.masterGain);

    GetSongTransport().Play(0, 1, false, -1, nullptr);
    const std::vector<int16_t> pcm = RenderPCM(kBufferFrames);
    EXPECT_NEAR(pcm[0], kImpulse * c.left, 1.0);
    EXPECT_NEAR(pcm[1], kImpulse * c.right, 1.0);
    // Nothing else in the block: the impulse is one frame long.
    for (size_t i = 2; i < pcm.size(); ++i)
        ASSERT_EQ(pcm[i], 0) << i;
    track->mute = 0;
    track->volume = kDefaultTrackVolume;
    track->pan = 0.0f;
}

INSTANTIATE_TEST_SUITE_P(
    VoiceMixer, GridVoiceGains,
    ::testing::Values(EnvelopeCase{"Defaults", 0.7f, 0.0f, 100.0f, 0.0f, 0, 1.0f, 0.7f, 0.7f},
                      EnvelopeCase{"TrackVolumeHalf", 0.7f, 0.0f, 50.0f, 0.0f, 0, 1.0f, 0.35f, 0.35f},
                      EnvelopeCase{"CellPanRight", 0.7f, 0.5f, 100.0f, 0.0f, 0, 1.0f, 0.7f, 0.35f},
                      EnvelopeCase{"TrackPanRight", 0.7f, 0.0f, 100.0f, 0.5f, 0, 1.0f, 0.35f, 0.7f},
                      EnvelopeCase{"BalancePastOne", 0.7f, 1.0f, 100.0f, -0.7f, 0, 1.0f, 0.7f, 0.0f},
                      EnvelopeCase{"BalancePastMinusOne", 0.7f, -1.0f, 100.0f, 0.5f, 0, 1.0f, 0.0f, 0.7f},
                      EnvelopeCase{"CellVolume", 0.2f, 0.0f, 100.0f, 0.0f, 0, 1.0f, 0.2f, 0.2f},
                      EnvelopeCase{"MasterGain", 0.7f, 0.0f, 100.0f, 0.0f, 0, 0.5f, 0.35f, 0.35f},
                      EnvelopeCase{"Muted", 0.7f, 0.0f, 100.0f, 0.0f, 1, 1.0f, 0.0f, 0.0f}),
    CaseName<EnvelopeCase>);

TEST_F(VoiceMixer, TheVolumeMovesFromOnePointToTheNextAcrossTheSixteenth)
{
    // The impulse lies half a sixteenth into the clip: between point 0 (0.2) and point 1 (0.6).
    constexpr uint32_t kAt = 16 * kSamplesPerTick;
    WriteImpulse("Samples\\Later.wav", kAt, kAt + 8);
    SoundClip* clip = MakeClip("Samples\\Later.wav");
    ASSERT_EQ(Song().PlaceClip(clip, 0, 0), 0);
    Song().GetCell(0, 0)->SetVolumePoint(0, 0.2f);
    Song().GetCell(0, 0)->SetVolumePoint(1, 0.6f);
    GetSongTransport().Play(0, 1, false, -1, nullptr);
    const std::vector<float> left = RenderFrames(kBufferFrames);
    const float sixteenth = static_cast<float>(GetSoundDriver().GetSamplesPerBar()) * 0.0625f;
    const float t = static_cast<float>(kAt) / sixteenth;
    EXPECT_NEAR(left[kAt], kImpulse * (0.2f + 0.4f * t), 1.0);
    EXPECT_GT(left[kAt], kImpulse * 0.3f);
}

// Every frame of fifteen sixteenths under curves that move from point to point, with a track pan that takes the
// balance past one end or the other, against the curves worked out here: each point's span starts on its tick,
// and the volume and balance move linearly from the point to the next across a sixteenth. The tempos give tick
// pieces of 34 and 35 frames, and of 172 and 173, so that every way the mixer splits a piece is taken.
struct MovingCurvesCase
{
    const char* name;
    float trackPan;
    uint32_t bpm;
};
PRINT_CASE_NAME(MovingCurvesCase)

class MovingCurves : public VoiceMixer, public ::testing::WithParamInterface<MovingCurvesCase>
{
};

TEST_P(MovingCurves, EveryFrameFollowsThem)
{
    constexpr float kLevels[2] = {20000.0f, -15000.0f};
    constexpr int kPoints = 15;
    const float trackPan = GetParam().trackPan;
    const uint32_t bpm = GetParam().bpm;
    GetSoundDriver().SetBPM(static_cast<float>(bpm));
    GetPluginManager().BroadcastMessage(PLUGIN_MSG_SET_TEMPO, bpm, 0);
    const uint32_t frames = static_cast<uint32_t>(FramesToBar(1, bpm));
    std::vector<float> values(2 * static_cast<size_t>(frames));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = kLevels[i % 2];
    WriteTestSample("Samples\\Level.wav", values, false);
    SoundClip* clip = MakeClip("Samples\\Level.wav");
    ASSERT_EQ(Song().PlaceClip(clip, 2, 0), 2);
    SongCell* cell = Song().GetCell(2, 0);
    for (int k = 0; k < kCurvePointsPerBar; ++k) {
        cell->SetVolumePoint(k, 0.1f + 0.055f * static_cast<float>(k % 9) + 0.02f * static_cast<float>(k));
        cell->SetPanPoint(k, (trackPan > 0.0f ? -1.0f : 1.0f) * (1.0f - 0.13f * static_cast<float>(k)));
    }
    Song().GetTrackHeader(2)->pan = trackPan;

    GetSongTransport().Play(0, 1, false, -1, nullptr);
    const std::vector<int16_t> pcm = RenderPCM(frames);
    Song().GetTrackHeader(2)->pan = 0.0f;
    const double sixteenth = static_cast<double>(GetSoundDriver().GetSamplesPerBar()) / 16.0;
    // A tick is a minute's frames over the ticks of a minute; a point lasts 32 ticks.
    const auto pointStart = [bpm](int point) {
        return static_cast<uint32_t>(static_cast<uint64_t>(point) * 32 * 44100 * 60 / (bpm * 128));
    };
    int worst = 0;
    uint32_t worstFrame = 0;
    for (int k = 0; k < kPoints; ++k) {
        for (uint32_t f = pointStart(k); f < pointStart(k + 1); ++f) {
            const double t = (f - pointStart(k)) / sixteenth;
            const double volume = cell->volumePoints[k] + (cell->volumePoints[k + 1] - cell->volumePoints[k]) * t;
            const double balance = cell->panPoints[k] + (cell->panPoints[k + 1] - cell->panPoints[k]) * t - trackPan;
            const double shares[2] = {std::clamp(1.0 + balance, 0.0, 1.0), std::clamp(1.0 - balance, 0.0, 1.0)};
            for (int channel = 0; channel < 2; ++channel) {
                const int expected = static_cast<int>(kLevels[channel] * volume * shares[channel]);
                const int difference = std::abs(expected - pcm[2 * f + channel]);
                if (difference > worst) {
                    worst = difference;
                    worstFrame = f;
                }
            }
        }
    }
    EXPECT_LE(worst, 1) << "frame " << worstFrame;
}

INSTANTIATE_TEST_SUITE_P(VoiceMixer, MovingCurves,
                         ::testing::Values(MovingCurvesCase{"LeftSilencedAt600BPM", 0.4f, 600},
                                           MovingCurvesCase{"RightSilencedAt600BPM", -0.4f, 600},
                                           MovingCurvesCase{"LeftSilencedAt120BPM", 0.4f, 120},
                                           MovingCurvesCase{"RightSilencedAt120BPM", -0.4f, 120}),
                         CaseName<MovingCurvesCase>);

TEST_F(VoiceMixer, ATracksSoloLeavesTheOthersMuted)
{
    // Three tracks, each with an impulse at its own frame; track 1 is soloed, so the others' mute bytes are set.
    const uint32_t at[3] = {0, 10, 20};
    for (int track = 0; track < 3; ++track) {
        const std::string path = "Samples\\Solo" + std::to_string(track) + ".wav";
        WriteImpulse(path.c_str(), at[track], 30);
        ASSERT_EQ(Song().PlaceClip(MakeClip(path.c_str()), track, 0), track);
    }
    Song().GetTrackHeader(0)->mute = 1;
    Song().GetTrackHeader(2)->mute = 1;
    GetSongTransport().Play(0, 1, false, -1, nullptr);
    EXPECT_EQ(Onsets(RenderPCM(kBufferFrames)), (std::vector<uint32_t>{10}));
    Song().GetTrackHeader(0)->mute = 0;
    Song().GetTrackHeader(2)->mute = 0;
}

TEST_F(VoiceMixer, AFinishedVoiceIsFreedWithItsInstance)
{
    WriteImpulse("Samples\\Short.wav");
    SoundClip* clip = MakeClip("Samples\\Short.wav", 4);
    ASSERT_EQ(Voices().Play(clip, VOICE_NOT_GRID | VOICE_FIRST_BLOCK, 0, 0), S_OK);
    EXPECT_EQ(Voices().CountActiveVoices(), 1);
    const std::vector<float> block = MixPiece();
    // The block in which the plug-in reports the end still sounds.
    EXPECT_EQ(block[0], kImpulse);
    EXPECT_EQ(Voices().CountActiveVoices(), 0);
    EXPECT_EQ(GetPluginManager().GetPluginRecord(kSamplePlayerId)->instanceMap, 0u);
    uint32_t busy = 7;
    Voices().IsBusy(nullptr, &busy);
    EXPECT_EQ(busy, 0u);
}

TEST_F(VoiceMixer, The65thVoiceIsRefusedAndEveryVoiceKeepsItsOwnInstance)
{
    WriteTestSample("Samples\\Hold.wav", std::vector<float>(4000, 100.0f), true);
    std::vector<SoundClip*> clips;
    for (int i = 0; i < SoundClipQue::kVoices + 1; ++i)
        clips.push_back(MakeClip("Samples\\Hold.wav", 1, static_cast<float>(i + 1)));
    for (int i = 0; i < SoundClipQue::kVoices; ++i)
        ASSERT_EQ(Voices().Play(clips[i], VOICE_NOT_GRID | VOICE_FIRST_BLOCK, i, 0), S_OK) << i;
    EXPECT_EQ(Voices().Play(clips[SoundClipQue::kVoices], VOICE_NOT_GRID | VOICE_FIRST_BLOCK, 64, 0), E_FAIL);
    for (int i = 0; i < SoundClipQue::kVoices; ++i)
        EXPECT_EQ(Voices().GetVoice(i).instance, static_cast<uint32_t>(i));

    // Each voice plays its own clip once: the sum of gains 1..64 of a level of 100.
    const float sum = 100.0f * (64.0f * 65.0f / 2.0f);
    for (int block = 0; block < 3; ++block) {
        const std::vector<float> piece = MixPiece();
        EXPECT_EQ(piece[0], sum) << block;
        EXPECT_EQ(piece.back(), sum) << block;
    }
    uint32_t busy = 0;
    Voices().IsBusy(nullptr, &busy);
    EXPECT_EQ(busy, 1u);
    Voices().StopAll(clips[5]);
    EXPECT_EQ(Voices().CountActiveVoices(), 1);
    Voices().StopAll(nullptr);
    EXPECT_EQ(GetPluginManager().GetPluginRecord(kSamplePlayerId)->instanceMap, 0u);
}

TEST_F(VoiceMixer, AnExclusiveVoicePlaysOnAMutedTrackAndASoloPreviewDoesNot)
{
    WriteImpulse("Samples\\Muted.wav");
    SoundClip* clip = MakeClip("Samples\\Muted.wav");
    Song().GetTrackHeader(0)->mute = 1;
    ASSERT_EQ(Voices().Play(clip, VOICE_FLAGS_EDITOR_ALONE, 0, 0), S_OK);
    EXPECT_EQ(MixPiece()[0], kImpulse);
    ASSERT_EQ(Voices().PlaySolo(clip), S_OK);
    EXPECT_EQ(MixPiece()[0], 0.0f);
    Song().GetTrackHeader(0)->mute = 0;
}

TEST_F(VoiceMixer, APreviewSkipsLeadingSilenceAndKeepsItsFirstSound)
{
    constexpr uint32_t kSilence = 3000;
    WriteImpulse("Samples\\Late.wav", kSilence, kSilence + 100);
    SoundClip* clip = MakeClip("Samples\\Late.wav", 4);
    ASSERT_EQ(Voices().PlaySolo(clip), S_OK);
    // Whole pieces of silence are skipped; the impulse sounds in the first block.
    const std::vector<float> piece = MixPiece();
    const uint32_t skipped = kSilence / kSamplesPerTick * kSamplesPerTick;
    EXPECT_EQ(piece[2 * (kSilence - skipped)], kImpulse);
}

TEST_F(VoiceMixer, TheSkipOfLeadingSilenceStopsAtItsBudget)
{
    constexpr uint32_t kSilence = 20000;
    WriteImpulse("Samples\\VeryLate.wav", kSilence, kSilence + 10);
    SoundClip* clip = MakeClip("Samples\\VeryLate.wav", 4);
    ASSERT_EQ(Voices().PlaySolo(clip), S_OK);
    // The skip renders no more than its budget of sound in one block; the rest of the silence plays.
    const uint32_t skipped = SoundClipQue::kMaxSkipFrames / kSamplesPerTick * kSamplesPerTick;
    EXPECT_EQ(Onsets(RenderPCM(kSilence)), (std::vector<uint32_t>{kSilence - skipped + kSamplesPerTick}));
}

TEST_F(VoiceMixer, ABlockLongerThanTheBuffersIsRefusedAndLogged)
{
    const size_t mark = DebugLogSize();
    const int32_t floats = static_cast<int32_t>(GetSoundDriver().GetMixBufferBytes() / sizeof(float)) + 2;
    std::vector<float> out(static_cast<size_t>(floats), -1.0f);
    EXPECT_EQ(Voices().Mix(out.data(), floats), E_FAIL);
    EXPECT_EQ(out, std::vector<float>(static_cast<size_t>(floats), -1.0f));
    EXPECT_EQ(DebugLogLinesSince(mark), (std::vector<std::string>{"NrSamples Exceeds buffer size"}));
}

// Says how many voices still sounded when it was called.
class VoiceCounter
{
public:
    uint32_t OnClear(void*, void*)
    {
        counts.push_back(Voices().CountActiveVoices());
        return 0;
    }
    static SoundClipQue& Voices() { return *GetSoundClipQue(); }
    std::vector<int> counts;
};

TEST_F(VoiceMixer, ASongClearStopsTheVoicesBeforeThePalettesAreEmptied)
{
    WriteTestSample("Samples\\Clear.wav", std::vector<float>(4000, 50.0f), true);
    SoundClip* clip = MakeClip("Samples\\Clear.wav");
    ASSERT_EQ(Song().PlaceClip(clip, 0, 0), 0);
    GetSongTransport().Play(0, 1, false, -1, nullptr);
    RenderPCM(kBufferFrames);
    ASSERT_EQ(Voices().CountActiveVoices(), 1);

    VoiceCounter counter;
    TSpecificFunctor<VoiceCounter> listener(&counter, &VoiceCounter::OnClear);
    Song().AddClearListener(&listener);
    Song().ClearAll();
    Song().RemoveClearListener(&listener);
    EXPECT_EQ(counter.counts, std::vector<int>{0});
}

TEST_F(VoiceMixer, ReleasingASoundingClipEndsItsVoice)
{
    WriteTestSample("Samples\\Gone.wav", std::vector<float>(4000, 50.0f), true);
    SoundClip* clip = MakeClip("Samples\\Gone.wav");
    ASSERT_EQ(Voices().Play(clip, VOICE_NOT_GRID | VOICE_FIRST_BLOCK, 0, 0), S_OK);
    MixPiece();
    ASSERT_TRUE(GetGlobalScope().clipPalette->Release(clip));
    EXPECT_EQ(Voices().CountActiveVoices(), 0);
    EXPECT_EQ(MixPiece()[0], 0.0f);
}

TEST_F(VoiceMixer, TheAuditionPlayerPlaysAClipAloneAndLetsGoOfTheOneItKept)
{
    WriteTestSample("Samples\\Audition.wav", std::vector<float>(4000, 20.0f), true);
    SoundClip* listed = MakeClip("Samples\\Audition.wav");
    ASSERT_EQ(Voices().Play(MakeClip("Samples\\Audition.wav"), VOICE_NOT_GRID | VOICE_FIRST_BLOCK, 1, 0), S_OK);
    cAuditionPlayer audition;
    audition.PlayClip(listed, false);
    EXPECT_EQ(Voices().CountActiveVoices(), 1);
    EXPECT_EQ(Voices().GetVoice(0).clip, listed);
    EXPECT_EQ(Voices().GetVoice(0).startFlags, VOICE_FLAGS_SOLO);
    EXPECT_EQ(MixPiece()[0], 20.0f);
    audition.Stop(false);
    EXPECT_EQ(Voices().CountActiveVoices(), 0);

    // A clip that the player keeps is its own: it goes when the player lets go of it.
    auto* kept = new SoundClip;
    kept->CloneFrom(*listed, "Kept");
    const size_t mark = DebugLogSize();
    audition.PlayClip(kept, true);
    EXPECT_EQ(audition.GetHeldClip(), kept);
    audition.Shutdown();
    EXPECT_EQ(audition.GetHeldClip(), nullptr);
    EXPECT_EQ(Voices().CountActiveVoices(), 0);
    EXPECT_EQ(DebugLogLinesSince(mark), std::vector<std::string>{"Releasing a sound clip!"});
}

} // namespace
