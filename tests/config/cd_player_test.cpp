// The digital CD player on the test discs: opening and refusing discs, track steps, playing through the sound
// driver with the position of what was heard, and winding around the disc.
#include <gtest/gtest.h>

#include "capture_fixture.h"
#include "config/cd_player.h"
#include "core/global_scope_settings.h"

namespace {

using namespace std::chrono_literals;

// Open takes no drive, so a test picks its disc through this setting beforehand.
void SelectDrive(int32_t drive)
{
    GetPrefVal(SETTING_CAPTURE_DRIVE)->value = drive;
}

struct Position
{
    uint32_t track;
    uint32_t minutes;
    uint32_t seconds;
    uint32_t frames;
    // A CD second has 75 frames, so 0 minutes, 1 second and 38 frames make about 1.507 seconds.
    double Seconds() const { return minutes * 60.0 + seconds + frames / 75.0; }
};

// Takes apart the packed form with the track in the lowest byte, then minutes, seconds and frames:
// 0x26010002 is track 2 at 0:01 and 38 frames.
Position Unpack(uint32_t packed)
{
    return {packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF, packed >> 24};
}

class CDPlayerOnDisc : public SoundDriverRunning
{
protected:
    // The sound driver is set up before the disc is opened. An Open that does not report 3 tracks
    // is a fatal failure here, and gtest then skips the test's body.
    void SetUp() override
    {
        SoundDriverRunning::SetUp();
        SelectDrive(Discs().audio);
        ASSERT_EQ(player_.Open(), 3);
    }
    void TearDown() override
    {
        // Closed first, while the sound driver it plays through is still up.
        player_.Close();
        SoundDriverRunning::TearDown();
    }
    // Holds the wind button for the time given, as the frame would update the player.
    void HoldWind(int32_t step, std::chrono::milliseconds time, const std::function<bool()>& until = {})
    {
        // The button is let go even when the condition ends the pump early, so the checks after a
        // hold see a player that no longer winds. Without a condition the hold lasts the whole
        // time.
        player_.Wind(true, step);
        PumpFor(time, [&] { player_.Update(); }, until);
        player_.Wind(false, step);
    }

    cCDPlayer player_{nullptr};
};

// A stopped player gives -1 for position and length but still names its track and the track count.
// A track number past the last has a length of 0.
TEST_F(CDPlayerOnDisc, OpensCountsTracksAndReportsNothingWhileStopped)
{
    EXPECT_TRUE(player_.IsOpen());
    EXPECT_TRUE(player_.HasDevice());
    EXPECT_EQ(player_.GetCurrentTrack(), 1);
    EXPECT_EQ(player_.GetTrackSeconds(1), 2);
    EXPECT_EQ(player_.GetTrackSeconds(2), 20);
    EXPECT_EQ(player_.GetTrackSeconds(3), 3);
    EXPECT_EQ(player_.GetTrackSeconds(4), 0);
    float position = 0.0f;
    int32_t length = 0, track = 0, count = 0;
    player_.GetStatus(position, length, track, count);
    EXPECT_EQ(position, -1.0f);
    EXPECT_EQ(length, -1);
    EXPECT_EQ(track, 1);
    EXPECT_EQ(count, 3);
}

// A step beyond either end leaves the track as it was, without wrapping around; winding, tested
// below, does wrap.
TEST_F(CDPlayerOnDisc, TrackStepsStopAtTheEnds)
{
    player_.PreviousTrack();
    EXPECT_EQ(player_.GetCurrentTrack(), 1);
    player_.NextTrack();
    player_.NextTrack();
    EXPECT_EQ(player_.GetCurrentTrack(), 3);
    player_.NextTrack();
    EXPECT_EQ(player_.GetCurrentTrack(), 3);
    player_.PreviousTrack();
    EXPECT_EQ(player_.GetCurrentTrack(), 2);
}

TEST_F(CDPlayerOnDisc, PlaysFromThePositionAndReportsWhatWasHeard)
{
    player_.NextTrack();
    // Taken before Play, and the elapsed time is read after the position, so the elapsed time can
    // come out too long but not too short for the upper bound.
    const auto start = std::chrono::steady_clock::now();
    player_.Play();
    ASSERT_TRUE(player_.IsPlaying());
    // The pump gives up after 5 seconds; the check for more than 0.2 seconds then fails if nothing
    // was heard.
    PumpFor(5s, {}, [&] { return Unpack(player_.GetRawPosition()).Seconds() > 0.25; });
    const Position heard = Unpack(player_.GetRawPosition());
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(heard.track, 2u);
    EXPECT_GT(heard.Seconds(), 0.2);
    // The output may take the driver's four 50 ms buffers and a device period ahead of the clock, never more.
    EXPECT_LE(heard.Seconds(), elapsed + 0.3);
    float position = 0.0f;
    int32_t length = 0, track = 0, count = 0;
    player_.GetStatus(position, length, track, count);
    // The disc plays on between the two queries, so the status may be further along; the
    // millisecond allows for float rounding.
    EXPECT_GE(position, heard.Seconds() - 0.001);
    EXPECT_EQ(length, 20);

    player_.Stop();
    EXPECT_FALSE(player_.IsPlaying());
    // Stopping goes back to the start of the current track, not to the start of the disc.
    EXPECT_EQ(player_.GetRawPosition(), PackTMSF(2, 0, 0, 0));
    player_.GetStatus(position, length, track, count);
    EXPECT_EQ(position, -1.0f);
}

TEST_F(CDPlayerOnDisc, WindingBackPastTheStartOfTrack1GoesOnNearTheEndOfTheLastTrack)
{
    player_.Play();
    HoldWind(-1, 2s, [&] { return player_.GetCurrentTrack() == 3; });
    ASSERT_EQ(player_.GetCurrentTrack(), 3);
    // Track 3 lasts 3 seconds, so the bounds accept its last two.
    const Position at = Unpack(player_.GetRawPosition());
    EXPECT_EQ(at.track, 3u);
    EXPECT_GE(at.Seconds(), 1.0);
    EXPECT_LT(at.Seconds(), 3.0);
}

TEST_F(CDPlayerOnDisc, WindingOnPastTheEndOfTheLastTrackGoesOnAtTrack1)
{
    player_.NextTrack();
    player_.NextTrack();
    player_.Play();
    HoldWind(+1, 3s, [&] { return player_.GetCurrentTrack() == 1; });
    ASSERT_EQ(player_.GetCurrentTrack(), 1);
    // Track 1 is 2 seconds long, so this holds anywhere within it.
    EXPECT_LT(Unpack(player_.GetRawPosition()).Seconds(), 2.0);
}

// Track 2 is used because its 20 seconds hold the whole move without a track change, so the
// position alone measures the distance. The upper bound adds a second to the ten.
TEST_F(CDPlayerOnDisc, HoldingWindForOneSecondMovesAtMostTenSeconds)
{
    player_.NextTrack();
    player_.Play();
    HoldWind(+1, 1000ms);
    EXPECT_FALSE(player_.IsWinding());
    const Position at = Unpack(player_.GetRawPosition());
    EXPECT_EQ(at.track, 2u);
    EXPECT_GE(at.Seconds(), 3.0) << "it moved";
    EXPECT_LE(at.Seconds(), 11.0);
}

TEST(CDPlayer, RefusedDiscsLeaveNoDeviceAndSayWhy)
{
    struct Case
    {
        const char* name;
        int32_t drive;
        const char* logged;
    };
    const Case cases[] = {
        {"a disc whose first track is data", Discs().dataFirst, "its first track is not an audio track"},
        {"an image that cannot be read", Discs().unreadable, "cannot be opened"},
        {"a drive setting beyond the list, lowered to the last drive", 31, "cannot be opened"},
    };
    for (const Case& c : cases) {
        SelectDrive(c.drive);
        cCDPlayer player(nullptr);
        // Made before Open, so the count covers just what this case logs.
        const DebugLogMark log;
        EXPECT_EQ(player.Open(), 0) << c.name;
        EXPECT_FALSE(player.HasDevice()) << c.name;
        EXPECT_FALSE(player.IsOpen()) << c.name;
        EXPECT_EQ(log.Count(c.logged), 1u) << c.name << "; the log reads:\n" << log.Since();
        // Play on a player without a device has to do nothing: it does not count as playing and
        // its position stays 0.
        player.Play();
        EXPECT_FALSE(player.IsPlaying()) << c.name;
        EXPECT_EQ(player.GetRawPosition(), 0u) << c.name;
    }
    // Relies on the case with drive 31 being the last in the table: Open wrote the lowered number
    // back to the setting.
    EXPECT_EQ(GetPrefVal(SETTING_CAPTURE_DRIVE)->value, GetCDDriveCount() - 1);
}

} // namespace
