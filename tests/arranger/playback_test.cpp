// Playback from the arranger: from the cursor to the song's end or around the marked range, the play position
// followed, and the song ending by itself after its last bar with a clip, heard through SDL's disk driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "arranger_fixture.h"
#include "audio/audio_driver_switch.h"
#include "audio/sound_driver.h"
#include "common/test_environment.h"
#include "common/test_samples.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "song/sound_clip.h"

namespace {

void SetSetting(size_t index, int32_t value)
{
    GetPrefVal(index)->value = value;
}

struct PlayCase
{
    const char* name;
    int rangeStart;
    int rangeEnd;
    bool loopLit;
    int expectedStart;
    int expectedEnd; // the bar after the last one played
    bool expectedLoop;
};

class Playback : public ArrangerTest, public ::testing::WithParamInterface<PlayCase>
{
};

} // namespace

TEST_P(Playback, StartsFromTheCursorOrAroundTheRange)
{
    const PlayCase& c = GetParam();
    PlaceClip(0, 0, 1);
    PlaceClip(1, 9, 1);
    arranger_->SetRangeEnds(c.rangeStart, c.rangeEnd);
    arranger_->SetLoopLit(c.loopLit);
    arranger_->StartPlayback();
    const SongTransport& transport = GetSongTransport();
    EXPECT_TRUE(transport.IsPlaying());
    EXPECT_EQ(transport.GetLoopStartBar(), c.expectedStart);
    EXPECT_EQ(transport.GetEndBar(), c.expectedEnd);
    EXPECT_EQ(transport.IsLooping(), c.expectedLoop);
    EXPECT_EQ(arranger_->GetPlayStartBar(), c.rangeStart);
}

INSTANTIATE_TEST_SUITE_P(Cases, Playback,
                         ::testing::Values(PlayCase{"FromTheCursorToTheEnd", 4, 4, false, 4, 10, false},
                                           PlayCase{"TheRangeInALoop", 3, 5, true, 3, 6, true},
                                           PlayCase{"TheRangeUnloopedPlaysToTheEnd", 3, 5, false, 3, 10, false}),
                         [](const ::testing::TestParamInfo<PlayCase>& info) { return info.param.name; });

TEST_F(Playback, ThePlayPositionIsFollowedAndAutoRewindScrollsBackOnStop)
{
    SetSetting(SETTING_TRACK_PLAYBACK_POSITION, 1);
    SetSetting(SETTING_AUTO_REWIND_SONG, 1);
    PlaceClip(0, 40, 1);
    arranger_->SetRange(30);
    arranger_->StartPlayback();
    GridFrames(30);
    // Bar 30 lies right of the view's middle: the view moves 5 pixels in each of the 30 frames.
    EXPECT_EQ(arranger_->GetHorizontalTarget(), 30 * 5) << "the view moves towards the play position";
    arranger_->StopPlayback(true);
    EXPECT_FALSE(GetSongTransport().IsPlaying());
    GridFrames(60);
    // The play start bar is centred again.
    const int first = arranger_->GetFirstVisibleBar();
    EXPECT_LE(first, 30);
    EXPECT_GE(first + arranger_->GetVisibleBars(), 30);
}

TEST_F(Playback, WithoutAutoRewindTheCollapsedRangeFollowsThePlayBar)
{
    SetSetting(SETTING_AUTO_REWIND_SONG, 0);
    SetSetting(SETTING_TRACK_PLAYBACK_POSITION, 0);
    PlaceClip(0, 8, 1);
    arranger_->SetRange(2);
    arranger_->StartPlayback();
    GetSongTransport().NextBar();
    GetSongTransport().NextBar();
    GridFrame();
    EXPECT_EQ(arranger_->GetRangeStart(), 4);
    EXPECT_EQ(arranger_->GetRangeEnd(), 4);
}

TEST_F(Playback, ClicksInTheBarHeaderAreRefusedWhileTheSongPlays)
{
    PlaceClip(0, 8, 1);
    arranger_->SetRange(1);
    arranger_->StartPlayback();
    Play({{InputStep::MOVE, static_cast<int>(CellX(5)), static_cast<int>(arranger_->GetGridRect()[1] - 9)},
          {InputStep::PRESS_LEFT},
          {InputStep::RELEASE_LEFT}});
    EXPECT_EQ(arranger_->GetRangeStart(), 1);
}

namespace {

class PlaybackHeard : public ArrangerTest
{
protected:
    static constexpr float kImpulse = 10000.0f;
    static constexpr uint32_t kLateImpulse = 13000; // frames into a bar of 17,640 at 600 BPM

    void SetUp() override
    {
        ArrangerTest::SetUp();
        if (!HasFatalFailure())
            LoadSamplePlayer();
    }
};

} // namespace

TEST_F(PlaybackHeard, TheSongEndsByItselfAfterItsLastBarWithTheWholeLastBarHeard)
{
    std::vector<float> early(16, 0.0f);
    early[0] = kImpulse;
    WriteTestSample("Samples\\Early.wav", early, true);
    std::vector<float> late(kLateImpulse + 16, 0.0f);
    late[kLateImpulse] = kImpulse;
    WriteTestSample("Samples\\Late.wav", late, true);
    // The grid's last two bars: the last one may be the song's last too.
    ASSERT_EQ(GetSongData().PlaceClip(SampleClip("Samples\\Early.wav", "Clips\\Early.clp", true), 0, 68), 0);
    ASSERT_EQ(GetSongData().PlaceClip(SampleClip("Samples\\Late.wav", "Clips\\Late.clp", true), 1, 69), 1);

    const std::string recording = TestFolder() + "song.raw";
    GetSoundDriver().CloseOutput();
    {
        AudioDriverSwitch disk("disk", recording);
        SoundDriver& driver = GetSoundDriver();
        ASSERT_EQ(driver.Init(), S_OK);
        grid_->SetBPM(600.0f);
        arranger_->SetRange(68);
        arranger_->SetLoopLit(false);
        arranger_->StartPlayback();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (GetSongTransport().IsPlaying() && std::chrono::steady_clock::now() < limit) {
            GridFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(GetSongTransport().IsPlaying()) << "playback ends by itself";
        EXPECT_GE(GetSongTransport().GetCurrentBar(), 70);
        EXPECT_TRUE(RunFramesUntilRecorded(recording, kQueuedRecordingBytes, [&] { GridFrame(); }))
            << "what was queued is played out before the device closes";
        driver.CloseOutput();
    }
    ASSERT_EQ(GetSoundDriver().Init(), S_OK);
    const std::vector<int16_t> out = ReadRecording(recording);
    ASSERT_FALSE(out.empty());
    // Two sounds: bar 68's at once, then the last bar's late one, at least a bar and 13,000 frames later (a busy
    // machine may leave gaps of silence between the device's buffers, so only the order and the least distance
    // are certain).
    std::vector<size_t> sounds;
    for (size_t f = 0; f < out.size() / 2; ++f)
        if (out[2 * f] != 0)
            sounds.push_back(f);
    ASSERT_EQ(sounds.size(), 2u) << "the last bar's late sound is heard";
    EXPECT_EQ(sounds[0], 0u);
    EXPECT_GE(sounds[1], 17000u + kLateImpulse);
}
