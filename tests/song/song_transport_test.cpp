// The transport with the sound driver's clock: clips start at the bars the tempo gives, the play range and its
// loop, the preview clip, playing on past the end and past the grid, winding, and the play position.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "common/case_names.h"
#include "common/plugin_folder.h"
#include "common/sample_song.h"
#include "common/test_environment.h"
#include "common/test_samples.h"
#include "fx/plugin_manager.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "song/sound_clip.h"

namespace {

// Plays songs of impulse clips through the transport and the sound driver and checks at which
// frames they are heard. A test places its clips, calls Play with a first bar, a number of bars,
// the loop flag and a preview, renders PCM and compares the onsets with the frames FramesToBar
// gives. The transport moves on as PCM is rendered, so a bar or time read after a render is where
// those frames led; a few tests call NextBar, SetTickPosition or TriggerBar directly instead.
// Song, driver and clip queue are reached through global accessors, so a test that needs another
// tempo sets it before Play.
class SongTransportTest : public SampleSongTest
{
protected:
    void SetUp() override
    {
        SampleSongTest::SetUp();
        WriteImpulse("Samples\\Impulse.wav");
    }

    // Places an impulse clip (its own clip each time) at the bar of the track.
    void PlaceImpulse(int track, int bar)
    {
        // PlaceClip answers with the track it used, so any other number is a failure. ASSERT_EQ
        // leaves just this helper on failure, not the test that called it.
        ASSERT_EQ(GetSongData().PlaceClip(MakeClip("Samples\\Impulse.wav"), track, bar), track);
    }

    // Bars here count from the start of playback, not of the song: a clip in bar 11 of a song
    // played from bar 10 is listed as 1. In the suite class of the same name further down, the
    // class name hides this function, so the test there writes its frames out.
    static std::vector<uint32_t> BarStarts(const std::vector<int>& bars)
    {
        std::vector<uint32_t> frames;
        for (int bar : bars)
            frames.push_back(static_cast<uint32_t>(FramesToBar(bar)));
        return frames;
    }

    static SongTransport& Transport() { return GetSongTransport(); }
};

TEST_F(SongTransportTest, ClipsStartAtTheBarsOfTheTempo)
{
    PlaceImpulse(0, 0);
    PlaceImpulse(4, 1);
    PlaceImpulse(98, 3);
    // The last clip lies in bar 3 and is one bar long, which puts the end at bar 4. Five bars are
    // rendered, one more than that, to show that nothing starts after it.
    ASSERT_EQ(Transport().Play(0, SongTransport::kToTheEnd, false, -1, nullptr), S_OK);
    EXPECT_TRUE(Transport().IsPlaying());
    EXPECT_EQ(Transport().GetEndBar(), 4);
    EXPECT_EQ(Onsets(RenderPCM(static_cast<uint32_t>(FramesToBar(5)))), BarStarts({0, 1, 3}));
}

TEST_F(SongTransportTest, AnotherTempoGivesOtherBars)
{
    // The driver keeps the tempo for its clock and the plug-ins learn it by message, so both are
    // told before Play.
    GetSoundDriver().SetBPM(120.0f);
    GetPluginManager().BroadcastMessage(PLUGIN_MSG_SET_TEMPO, 120, 0);
    PlaceImpulse(0, 0);
    PlaceImpulse(1, 1);
    Transport().Play(0, 2, false, -1, nullptr);
    // A bar at 120 BPM is 44100 * 60 * 4 / 120 = 88200 frames, which is no multiple of the 172
    // whole frames of a tick. Adding ticks up would therefore miss the bar line, and the second
    // clip must still start at 88200 exactly.
    ASSERT_EQ(GetSoundDriver().GetSamplesPerTick(), 172u);
    EXPECT_EQ(Onsets(RenderPCM(static_cast<uint32_t>(FramesToBar(2, 120)))),
              (std::vector<uint32_t>{0, static_cast<uint32_t>(FramesToBar(1, 120))}));
}

// Where bars start, in frames from the start of playback: a bar lasts a minute's frames over the bars of a
// minute, so at 115 BPM the bars are 92,034 or 92,035 frames long.
struct BarStartCase
{
    const char* name;
    uint32_t bpm;
    int bar;
    // The fraction is dropped after multiplying by the bar: three bars at 115 BPM are 276104.35
    // frames, so 276104, while three times 92034 would give 276102.
    uint32_t frame;
};
PRINT_CASE_NAME(BarStartCase)

class BarStarts : public SongTransportTest, public ::testing::WithParamInterface<BarStartCase>
{
};

// The helper is held to the written-out frame first, because other tests take both their render
// lengths and their expected onsets from it. The transport then has to meet the same number, so an
// error shared by the two cannot go unseen.
TEST_P(BarStarts, AtTheFrameTheTempoGives)
{
    const BarStartCase& c = GetParam();
    EXPECT_EQ(FramesToBar(c.bar, c.bpm), c.frame);
    GetSoundDriver().SetBPM(static_cast<float>(c.bpm));
    GetPluginManager().BroadcastMessage(PLUGIN_MSG_SET_TEMPO, c.bpm, 0);
    PlaceImpulse(0, c.bar);
    // The second argument counts bars, so c.bar + 1 from bar 0 makes the clip's bar the last one
    // of the range.
    Transport().Play(0, c.bar + 1, false, -1, nullptr);
    EXPECT_EQ(Onsets(RenderPCM(c.frame + 100)), (std::vector<uint32_t>{c.frame}));
}

INSTANTIATE_TEST_SUITE_P(SongTransportTest, BarStarts,
                         ::testing::Values(BarStartCase{"Fastest", 600, 1, 17640},
                                           BarStartCase{"FastestFourthBar", 600, 4, 70560},
                                           BarStartCase{"OneTwenty", 120, 1, 88200},
                                           BarStartCase{"OneTwentySecondBar", 120, 2, 176400},
                                           BarStartCase{"Default", 115, 1, 92034},
                                           BarStartCase{"DefaultSecondBar", 115, 2, 184069},
                                           BarStartCase{"DefaultThirdBar", 115, 3, 276104},
                                           BarStartCase{"Slowest", 40, 1, 264600}),
                         CaseName<BarStartCase>);

TEST_F(SongTransportTest, BarLongClipsOnEveryVoiceFollowEachOtherWithoutAGapOrADrop)
{
    // 64 tracks of a sample longer than a bar, clips of one bar: each voice ends where its bar ends and gives
    // its slot to the clip of the next bar, so the level never changes.
    WriteTestSample("Samples\\Bar.wav", std::vector<float>(20000, 100.0f), true);
    // One clip fills all 64 * 12 = 768 cells, so at each line between two bars 64 voices end and
    // 64 start.
    SoundClip* clip = MakeClip("Samples\\Bar.wav");
    constexpr int kBars = 12;
    for (int track = 0; track < SoundClipQue::kVoices; ++track) {
        for (int bar = 0; bar < kBars; ++bar)
            ASSERT_EQ(GetSongData().PlaceClip(clip, track, bar), track);
    }
    Transport().Play(0, kBars, false, -1, nullptr);
    // The expected level is 4480, far inside the 16-bit range, so neither a missing voice nor a
    // doubled one could hide behind clipping.
    const std::vector<int16_t> pcm = RenderPCM(static_cast<uint32_t>(FramesToBar(kBars)));
    // 64 voices of 100 at the cells' default volume of 0.7.
    EXPECT_NEAR(pcm[0], 64 * 100 * 0.7, 1.0);
    // Differences are counted rather than asserted one by one: twelve bars are over 1.1 million
    // frames, and a gap would otherwise print a failure for each value it touches.
    size_t changed = 0;
    for (size_t i = 0; i < pcm.size(); ++i)
        changed += pcm[i] != pcm[0] ? 1 : 0;
    EXPECT_EQ(changed, 0u);
}

TEST_F(SongTransportTest, ALoopPlaysItsRangeAgainAndNothingOutsideIt)
{
    PlaceImpulse(0, 9);
    PlaceImpulse(1, 10);
    PlaceImpulse(2, 11);
    PlaceImpulse(3, 13);
    PlaceImpulse(4, 14);
    // Four bars from bar 10 are bars 10 to 13, so the clips in bars 9 and 14 lie just outside on
    // either side. Eight rendered bars are two rounds: the clips in 10, 11 and 13 are heard at 0,
    // 1 and 3 and again at 4, 5 and 7.
    Transport().Play(10, 4, true, -1, nullptr);
    EXPECT_EQ(Transport().GetEndBar(), 14);
    EXPECT_EQ(Onsets(RenderPCM(static_cast<uint32_t>(FramesToBar(8)))), BarStarts({0, 1, 3, 4, 5, 7}));
    // The eighth bar ends on the loop's end, so the transport has already gone back to the first
    // bar instead of showing 14.
    EXPECT_EQ(Transport().GetCurrentBar(), 10);
}

TEST_F(SongTransportTest, WithoutALoopTheBarsCountOnPastTheEndAndTheGrid)
{
    PlaceImpulse(0, 0);
    PlaceImpulse(0, 69);
    const size_t mark = DebugLogSize();
    Transport().Play(68, SongTransport::kToTheEnd, false, -1, nullptr);
    EXPECT_EQ(Transport().GetEndBar(), 70);
    std::vector<int16_t> pcm = RenderPCM(static_cast<uint32_t>(FramesToBar(2)));
    EXPECT_EQ(Transport().GetCurrentBar(), 70);
    // At the end the time shows the song's length, and keeps showing it.
    const uint32_t perBar = static_cast<uint32_t>(std::trunc(GetSoundDriver().GetSecondsPerBar() * 100.0));
    EXPECT_EQ(Transport().GetElapsed(), perBar * 2);

    // Joined to the first two bars so that onsets are counted on one timeline: the clip in bar 69
    // must stay the sole onset of six bars. Those six take the bar count from 68 to 74 while the
    // elapsed time stands still.
    const std::vector<int16_t> more = RenderPCM(static_cast<uint32_t>(FramesToBar(4)));
    pcm.insert(pcm.end(), more.begin(), more.end());
    EXPECT_EQ(Onsets(pcm), BarStarts({1}));
    EXPECT_EQ(Transport().GetCurrentBar(), 74);
    EXPECT_EQ(Transport().GetElapsed(), perBar * 2);
    // The bars past the grid start nothing and assert nothing.
    EXPECT_TRUE(DebugLogLinesSince(mark, "Assertion").empty());
}

TEST_F(SongTransportTest, APreviewClipSoundsOnlyWhenTheLoopStarts)
{
    // The impulse five frames in tells the preview apart from the other clips, which are heard on
    // the first frame of their bar.
    WriteImpulse("Samples\\Preview.wav", 5, 10);
    SoundClip* preview = MakeClip("Samples\\Preview.wav");
    PlaceImpulse(5, 2); // the preview track's own clip does not start
    PlaceImpulse(6, 3);
    // Bars 2 and 3 loop. The preview is heard on track 5 at each loop start, and track 6 plays its
    // own clip in bar 3, which is playback bars 1 and 3.
    Transport().Play(2, 2, true, 5, preview);
    const std::vector<uint32_t> expected = {5, static_cast<uint32_t>(FramesToBar(1)),
                                            static_cast<uint32_t>(FramesToBar(2)) + 5,
                                            static_cast<uint32_t>(FramesToBar(3))};
    EXPECT_EQ(Onsets(RenderPCM(static_cast<uint32_t>(FramesToBar(4)))), expected);
}

TEST_F(SongTransportTest, WindingIsSilentAndEndsWhereItGot)
{
    PlaceImpulse(0, 0);
    PlaceImpulse(0, 1);
    PlaceImpulse(0, 2);
    // Puts the end at bar 21, so the five wound bars and the three after them stay inside the
    // song.
    PlaceImpulse(0, 20);
    Transport().Play(0, SongTransport::kToTheEnd, false, -1, nullptr);
    Transport().FastForward();
    EXPECT_EQ(Transport().GetWindMode(), SongTransport::WIND_FORWARD);
    EXPECT_EQ(GetSoundDriver().GetBPM(), 600.0f);
    EXPECT_EQ(GetSoundClipQue()->CountActiveVoices(), 0);
    EXPECT_TRUE(Onsets(RenderPCM(static_cast<uint32_t>(FramesToBar(5)))).empty());
    EXPECT_EQ(Transport().GetCurrentBar(), 5);
    Transport().EndWind();
    EXPECT_EQ(Transport().GetWindMode(), SongTransport::WIND_NONE);
    // Nothing sounds until the next span starts.
    EXPECT_TRUE(Onsets(RenderPCM(static_cast<uint32_t>(FramesToBar(3)))).empty());
}

TEST_F(SongTransportTest, WindingGoesBackToTheSongsTempo)
{
    GetSoundDriver().SetBPM(133.0f);
    Transport().Play(0, 4, false, -1, nullptr);
    Transport().Rewind();
    EXPECT_TRUE(Transport().IsReverse());
    EXPECT_EQ(GetSoundDriver().GetBPM(), 600.0f);
    // Changes direction without EndWind in between. The driver is at 600 by then, and taking that
    // for the song's tempo would lose the 133.
    Transport().FastForward();
    Transport().EndWind();
    EXPECT_EQ(GetSoundDriver().GetBPM(), 133.0f);
    // Stop has to give the tempo back just as EndWind does, since it can cut a wind short.
    Transport().Rewind();
    Transport().Stop(true);
    EXPECT_EQ(GetSoundDriver().GetBPM(), 133.0f);
    EXPECT_FALSE(GetSoundDriver().IsWinding());
    EXPECT_FALSE(Transport().IsPlaying());
}

TEST_F(SongTransportTest, RewindStopsAtBarZero)
{
    Transport().Play(1, 4, false, -1, nullptr);
    Transport().Rewind();
    // NextBar counts down while rewinding. From bar 1 the first call reaches 0, and the second has
    // to stay there instead of going on to -1.
    Transport().NextBar();
    EXPECT_EQ(Transport().GetCurrentBar(), 0);
    Transport().NextBar();
    EXPECT_EQ(Transport().GetCurrentBar(), 0);
}

TEST_F(SongTransportTest, ThePlayPositionMovesThroughTheBar)
{
    Transport().Play(0, 4, false, -1, nullptr);
    Transport().SetTickPosition(255);
    EXPECT_FLOAT_EQ(Transport().GetInBarPosition(), 255.0f / 511.0f);
    Transport().Rewind();
    // Rewinding turns the sign, but the result is not a plain mirror of the forward one: the same
    // tick gives -254 of 511, not -255.
    Transport().SetTickPosition(255);
    EXPECT_FLOAT_EQ(Transport().GetInBarPosition(), -254.0f / 511.0f);
    Transport().Stop(true);
    // Stopped, the position stays.
    Transport().SetTickPosition(10);
    EXPECT_FLOAT_EQ(Transport().GetInBarPosition(), -254.0f / 511.0f);
}

TEST_F(SongTransportTest, ANegativeBarIsRefused)
{
    EXPECT_EQ(Transport().TriggerBar(-1), E_FAIL);
    // A bar far beyond the grid is accepted, because playback without a loop counts on past it.
    EXPECT_EQ(Transport().TriggerBar(200), S_OK);
}

TEST_F(SongTransportTest, StopEndsEveryVoice)
{
    WriteTestSample("Samples\\Long.wav", std::vector<float>(20000, 10.0f), true);
    ASSERT_EQ(GetSongData().PlaceClip(MakeClip("Samples\\Long.wav"), 0, 0), 0);
    Transport().Play(0, 1, false, -1, nullptr);
    RenderPCM(kBufferFrames);
    EXPECT_EQ(GetSoundClipQue()->CountActiveVoices(), 1);
    // Stop(false) leaves the voice sounding. Stop(true) has to end it even though another Stop
    // came before.
    Transport().Stop(false);
    EXPECT_EQ(GetSoundClipQue()->CountActiveVoices(), 1);
    Transport().Stop(true);
    EXPECT_EQ(GetSoundClipQue()->CountActiveVoices(), 0);
}

} // namespace
