// The capture manager: switching sources, the key shortcuts off while recording or playing the CD, the CD
// positions noted at a recording's start and stop, and the stretch between them read digitally equal to what
// was played and recorded.
#include <gtest/gtest.h>

#include "capture_fixture.h"
#include "config/cd_player.h"
#include "config/cd_reader.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/key_shortcuts.h"
#include "platform/capture/capture.h"

namespace {

using namespace std::chrono_literals;

class CaptureManagerRunning : public SoundDriverRunning
{
protected:
    void SetUp() override
    {
        SoundDriverRunning::SetUp();
        GetPrefVal(SETTING_CAPTURE_DRIVE)->value = Discs().audio;
        EnumerateCaptureDevices();
        GlobalScope& scope = GetGlobalScope();
        if (!scope.keyShortcuts)
            scope.keyShortcuts = &shortcuts_;
        manager_ = std::make_unique<CaptureManager>(nullptr, CaptureManager::ChooseCaptureDevice(),
                                                    Recordings::Receive, &recordings_);
    }
    void TearDown() override
    {
        manager_.reset();
        if (GetGlobalScope().keyShortcuts == &shortcuts_)
            GetGlobalScope().keyShortcuts = nullptr;
        SoundDriverRunning::TearDown();
    }
    bool ShortcutsOn() const { return GetGlobalScope().GetKeyShortcuts()->enabled != 0; }

    KeyShortcutTable shortcuts_;
    Recordings recordings_;
    std::unique_ptr<CaptureManager> manager_;
};

TEST_F(CaptureManagerRunning, TheLitSourceAgainSwitchesCaptureOffAndLeavingTheCDClosesIt)
{
    AudioCapture& capture = *manager_->GetCapture();
    cCDPlayer& player = *manager_->GetCDPlayer();
    EXPECT_FALSE(manager_->SetSource(CAPTURE_SOURCE_NONE));
    EXPECT_TRUE(manager_->SetSource(CAPTURE_SOURCE_CD));
    EXPECT_EQ(capture.GetCurrentSource(), CAPTURE_SOURCE_CD);
    EXPECT_TRUE(player.IsOpen());
    EXPECT_TRUE(manager_->SetSource(CAPTURE_SOURCE_LINE_IN));
    EXPECT_FALSE(player.IsOpen());
    EXPECT_TRUE(manager_->SetSource(CAPTURE_SOURCE_CD));
    EXPECT_FALSE(manager_->SetSource(CAPTURE_SOURCE_CD));
    EXPECT_EQ(capture.GetCurrentSource(), CAPTURE_SOURCE_NONE);
    EXPECT_FALSE(player.IsOpen());
}

TEST_F(CaptureManagerRunning, TheCDTransportActsOnlyWithTheCDAsSource)
{
    manager_->SetSource(CAPTURE_SOURCE_STEREO_MIX);
    manager_->ToggleCDPlay();
    manager_->CDNextTrack();
    EXPECT_FALSE(manager_->IsCDPlaying());
    EXPECT_EQ(manager_->GetCDPlayer()->GetCurrentTrack(), 0);
    manager_->SetSource(CAPTURE_SOURCE_CD);
    manager_->CDNextTrack();
    EXPECT_EQ(manager_->GetCDPlayer()->GetCurrentTrack(), 2);
    manager_->ToggleCDPlay();
    EXPECT_TRUE(manager_->IsCDPlaying());
    manager_->CDWindForward(true);
    EXPECT_TRUE(manager_->IsCDWinding());
    manager_->CDWindForward(false);
    manager_->ToggleCDPlay();
    EXPECT_FALSE(manager_->IsCDPlaying());
}

TEST_F(CaptureManagerRunning, ShortcutsAreOffWhileRecordingOrPlayingTheCD)
{
    manager_->SetSource(CAPTURE_SOURCE_STEREO_MIX);
    manager_->ToggleRecording();
    EXPECT_TRUE(manager_->GetCapture()->IsRecording());
    EXPECT_FALSE(ShortcutsOn());
    manager_->ToggleRecording();
    EXPECT_TRUE(ShortcutsOn());
    EXPECT_EQ(recordings_.taken.size(), 1u);

    manager_->SetSource(CAPTURE_SOURCE_CD);
    manager_->ToggleCDPlay();
    EXPECT_FALSE(ShortcutsOn());
    manager_->Stop();
    EXPECT_TRUE(ShortcutsOn());
    EXPECT_FALSE(manager_->IsCDPlaying());
}

TEST_F(CaptureManagerRunning, TheStretchRecordedFromTheCDReadsBackDigitallyAsPlayed)
{
    ASSERT_TRUE(manager_->SetSource(CAPTURE_SOURCE_CD));
    manager_->CDNextTrack();
    manager_->ToggleCDPlay();
    ASSERT_TRUE(manager_->IsCDPlaying());
    // The disc has been heard for a while before the recording starts, and the recording takes half a second.
    PumpFor(5s, {}, [&] {
        const uint32_t at = manager_->GetCDPlayer()->GetRawPosition();
        return ((at >> 16) & 0xFF) * 75 + (at >> 24) >= 38; // CD frames of 1/75 s
    });
    manager_->ToggleRecording();
    const uint32_t start = manager_->GetCDStart();
    PumpFor(5s, {}, [&] { return manager_->GetCapture()->GetCapturedBytes() >= 88200; });
    manager_->ToggleRecording();
    const uint32_t stop = manager_->GetCDStop();
    manager_->Stop();

    ASSERT_NE(start, 0u);
    ASSERT_EQ(recordings_.taken.size(), 1u);
    const std::vector<int16_t>& recorded = recordings_.taken[0];
    ASSERT_FALSE(recorded.empty());

    cCDReader reader(GetCDDriveName(Discs().audio));
    uint32_t bytes = 0;
    std::unique_ptr<uint8_t[]> digital =
        reader.ReadRange(start & 0xFF, (start >> 8) & 0xFF, (start >> 16) & 0xFF, start >> 24, stop & 0xFF,
                         (stop >> 8) & 0xFF, (stop >> 16) & 0xFF, stop >> 24, bytes);
    ASSERT_TRUE(digital);
    ASSERT_GT(bytes, 0u);
    // The stretch on the disc, byte for byte.
    const uint32_t firstLBA = 150 + ((start >> 8 & 0xFF) * 60 + (start >> 16 & 0xFF)) * 75 + (start >> 24);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(digital.get()), bytes) ==
                CdImageBytes(firstLBA, bytes / kCDRawSectorBytes));

    // The recording began inside the first sector read and ended inside the last one: it lines up with the
    // digital read at an offset below one sector, and from there every sample is the same.
    const auto* samples = reinterpret_cast<const int16_t*>(digital.get());
    const size_t digitalValues = bytes / 2;
    size_t offset = 0;
    while (offset < 2 * kCDFramesPerSector && samples[offset] != recorded[0])
        offset += 2;
    ASSERT_LT(offset, 2 * kCDFramesPerSector) << "the recording starts inside the first sector";
    const size_t overlap = std::min(recorded.size(), digitalValues - offset);
    EXPECT_GE(recorded.size() + 2 * kCDFramesPerSector, digitalValues - offset);
    for (size_t i = 0; i < overlap; ++i)
        ASSERT_EQ(recorded[i], samples[offset + i]) << "value " << i;
}

} // namespace
