// What the controls do to the sound, heard through SDL's disk driver: a drawn volume curve shapes a held sample,
// a muted track is silent until its mute is undone, and a solo leaves only its track.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "arranger/envelope_views.h"
#include "arranger/track_row_header.h"
#include "audio/audio_driver_switch.h"
#include "audio/sound_driver.h"
#include "common/test_environment.h"
#include "common/test_samples.h"
#include "controls_fixture.h"
#include "core/global_scope.h"
#include "core/undo_manager.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "song/sound_clip.h"

namespace {

constexpr float kTempo = 600.0f;
constexpr size_t kBarFrames = 17640; // at 600 BPM
constexpr size_t kHeld = 2 * kBarFrames;

class Heard : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        if (HasFatalFailure())
            return;
        LoadSamplePlayer();
    }

    // A clip of the sample player holding a steady value for two bars, placed at bar 0 of the track.
    void PlaceHeldSample(int track, float level)
    {
        char path[64];
        std::snprintf(path, sizeof(path), "Samples\\Held%d.wav", track);
        WriteTestSample(path, std::vector<float>(kHeld, level), true);
        SoundClip* clip = SampleClip(path, "Clips\\Held.clp", true);
        ASSERT_EQ(GetSongData().PlaceClip(clip, track, 0, 1), track);
    }

    // Plays bar 0 with the Play key until the song ends by itself; the left channel's sounding frames.
    std::vector<int16_t> PlayBarZero()
    {
        const std::string recording = TestFolder() + "take" + std::to_string(takes_++) + ".raw";
        GetSoundDriver().CloseOutput();
        {
            AudioDriverSwitch disk("disk", recording);
            SoundDriver& driver = GetSoundDriver();
            EXPECT_EQ(driver.Init(), S_OK);
            grid_->SetBPM(kTempo);
            arranger_->SetRange(0);
            PressKey(SDLK_RETURN);
            EXPECT_TRUE(GetSongTransport().IsPlaying());
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (GetSongTransport().IsPlaying() && std::chrono::steady_clock::now() < limit) {
                ControlFrames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_TRUE(RunFramesUntilRecorded(recording, kQueuedRecordingBytes, [&] { ControlFrames(1); }))
                << "what was queued is played out before the device closes";
            driver.CloseOutput();
        }
        EXPECT_EQ(GetSoundDriver().Init(), S_OK);
        // A busy machine may leave gaps of silence between the device's buffers: the held sample is never
        // silent, so its frames are the ones that sound, in order.
        const std::vector<int16_t> out = ReadRecording(recording);
        std::vector<int16_t> left;
        for (size_t f = 0; f + 1 < out.size(); f += 2)
            if (out[f] != 0)
                left.push_back(out[f]);
        return left;
    }

    // The mean magnitude over a part of the bar, from..to in fractions of it.
    static double Level(const std::vector<int16_t>& left, double from, double to)
    {
        const auto first = static_cast<size_t>(from * kBarFrames);
        const auto last = std::min(left.size(), static_cast<size_t>(to * kBarFrames));
        if (last <= first)
            return 0.0;
        double sum = 0.0;
        for (size_t i = first; i < last; ++i)
            sum += std::fabs(static_cast<double>(left[i]));
        return sum / static_cast<double>(last - first);
    }

    int takes_ = 0;
};

} // namespace

TEST_F(Heard, TheDrawnVolumeCurveShapesTheSound)
{
    PlaceHeldSample(0, 8000.0f);
    const std::vector<int16_t> plain = PlayBarZero();
    ASSERT_GT(Level(plain, 0.1, 0.4), 100.0);

    // Full for the first half of the bar, a quarter for the second, drawn as two straight segments.
    arranger_->SetEnvelopeView(ENVELOPE_VIEW_VOLUME);
    ControlFrames(2);
    const float left = CellX(0) - arranger_->GetCellWidth() * 0.5f;
    const float step = arranger_->GetCellWidth() / 16.0f;
    const float top = CellY(0) - arranger_->GetCellHeight() * 0.4f;
    auto segment = [&](int fromStep, int toStep, float value) {
        const int y = static_cast<int>(std::floor(top + (1.0f - value) * 23.0f));
        MoveTo(static_cast<int>(left + (static_cast<float>(fromStep) + 0.5f) * step), y);
        ControlFrames(1);
        PressLeft();
        ControlFrames(1);
        MoveTo(static_cast<int>(left + (static_cast<float>(toStep) + 0.5f) * step), y);
        ControlFrames(1);
        ReleaseLeft();
        ControlFrames(1);
    };
    segment(0, 7, 1.0f);
    segment(8, 15, 0.25f);
    ASSERT_NEAR(GetCurvePoint(0, 3, true), 1.0f, 0.05f);
    ASSERT_NEAR(GetCurvePoint(0, 12, true), 0.25f, 0.05f);
    const std::vector<int16_t> shaped = PlayBarZero();
    const double loud = Level(shaped, 0.1, 0.4);
    const double soft = Level(shaped, 0.6, 0.9);
    ASSERT_GT(soft, 0.0);
    EXPECT_NEAR(loud / soft, 4.0, 0.6) << "full against a quarter";
    EXPECT_GT(loud, Level(plain, 0.1, 0.4)) << "above the cell's default of 0.7";
}

TEST_F(Heard, AMutedTrackIsSilentAndItsUndoBringsItBack)
{
    PlaceHeldSample(0, 8000.0f);
    Click(Row(0).GetNumberButton());
    ASSERT_EQ(Row(0).state, ROW_MUTED);
    const std::vector<int16_t> muted = PlayBarZero();
    EXPECT_EQ(Level(muted, 0.0, 1.0), 0.0) << "nothing heard";
    History().Undo();
    ASSERT_EQ(Row(0).state, ROW_NORMAL);
    const std::vector<int16_t> back = PlayBarZero();
    EXPECT_GT(Level(back, 0.1, 0.9), 100.0);
}

TEST_F(Heard, ASoloLeavesOnlyItsTrack)
{
    PlaceHeldSample(0, 4000.0f);
    PlaceHeldSample(1, 12000.0f);
    const double both = Level(PlayBarZero(), 0.1, 0.9);
    ASSERT_GT(both, 100.0);
    Click(Row(1).GetNumberButton(), true);
    ASSERT_EQ(Row(1).state, ROW_SOLO);
    ASSERT_EQ(Row(0).state, ROW_MUTED_BY_SOLO);
    const double solo = Level(PlayBarZero(), 0.1, 0.9);
    EXPECT_NEAR(solo / both, 0.75, 0.05) << "track 2's 12000 of the 16000 together";
}
