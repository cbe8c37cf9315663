// Recording into the sample studio through its bottom bar: the monitor mix records what the program plays, the
// line input (SDL's disk driver) a known signal at its length and level, a device lost mid-recording keeps what
// was recorded, the length limit stops a recording and says why, and a stretch recorded from a CD image is
// grabbed digitally into the studio.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_driver_switch.h"
#include "audio/dry_sound_player.h"
#include "audio/sound_driver.h"
#include "common/stereo_signal.h"
#include "config/capture_fixture.h"
#include "config/capture_manager.h"
#include "config/cd_player.h"
#include "config/cd_reader.h"
#include "core/global_scope_settings.h"
#include "core/text_manager.h"
#include "platform/capture/capture.h"
#include "platform/cdrom/cdrom.h"
#include "platform/window/window_messages.h"
#include "studio/studio_screen_fixture.h"
#include "studio/track_sample_bottom_bar.h"
#include "ui/interface_button.h"
#include "ui/interface_cd_display.h"
#include "ui/interface_dialog.h"
#include "ui/interface_slider.h"

namespace {

using namespace std::chrono_literals;

// The current sample's values as 16-bit PCM.
std::vector<int16_t> PanelPcm(const cWaveDraw& panel)
{
    // A panel without a sample gives an empty vector, so the callers check the size before they
    // index into it.
    const cWaveRenderMgr* current = panel.GetCurrent();
    std::vector<int16_t> pcm;
    if (!current)
        return pcm;
    const size_t count = size_t{current->GetFrames()} * current->GetChannels();
    pcm.reserve(count);
    // The cast cuts fractions toward zero and expects values within the 16-bit range.
    for (size_t i = 0; i < count; ++i)
        pcm.push_back(static_cast<int16_t>(current->GetSamples()[i]));
    return pcm;
}

// Drives the bottom bar by clicks and runs frames in real time, because playback and capture both
// go on outside the test's own calls.
class StudioRecordingTest : public StudioScreenTest
{
protected:
    void BeforeBuild() override
    {
        StudioScreenTest::BeforeBuild();
        // The driver takes the one-shot player at its start.
        Scope().drySoundPlayer = &player_;
    }
    void TearDown() override
    {
        // The base tears down first, while the player still exists for the driver that took it.
        // The scope's pointer is cleared only if it is still this player.
        StudioScreenTest::TearDown();
        if (Scope().drySoundPlayer == &player_)
            Scope().drySoundPlayer = nullptr;
    }
    cTrackSampleBottomBar& Bar() const { return *Studio().GetBottomBar(); }
    CaptureManager& Capture() const { return *Studio().GetCaptureManager(); }
    // The frame after the click lets the screen act on it before the test looks at the state.
    void PressBar(int32_t id)
    {
        ClickOn(Bar().GetButton(id));
        GridFrames(1);
    }
    // Frames in real time, so that the sound driver plays and the capture streams, until done says so.
    bool FramesUntil(std::chrono::milliseconds limit, const std::function<bool()>& done)
    {
        // The condition is tested after each frame and once more after the deadline, so a change
        // during the last sleep still counts.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            GridFrame();
            if (done())
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return done();
    }
    // Compares with the text table instead of a literal, so the check holds in whatever language
    // is loaded. Without an open dialog it is false and no message is read.
    bool DialogSays(int textId) const
    {
        const cInterfaceDialog* dialog = root_->GetDialog();
        return root_->IsDialogOpen() && dialog && std::string(dialog->GetMessageText()) == GetText(textId);
    }

    cDrySoundPlayer player_;
};

TEST_F(StudioRecordingTest, TheMonitorMixRecordsAOneShotThatTheProgramPlaysAndNamesIt)
{
    OpenStudio();
    // Pressed before any source is chosen, to show that this starts nothing.
    PressBar(SAMPLE_BAR_RECORD);
    EXPECT_FALSE(Studio().IsCaptureActive()) << "Record does nothing without a source";

    PressBar(SAMPLE_BAR_EAR);
    ASSERT_EQ(Capture().GetCapture()->GetCurrentSource(), CAPTURE_SOURCE_STEREO_MIX);
    EXPECT_TRUE(Bar().GetButton(SAMPLE_BAR_EAR)->HasFlags(BUTTON_STATUS_SHOWN));
    EXPECT_TRUE(Bar().GetButton(SAMPLE_BAR_PLAY)->HasFlags(OBJ_DISABLED)) << "only the CD plays with a source";
    PressBar(SAMPLE_BAR_RECORD);
    ASSERT_TRUE(Studio().IsCaptureActive());
    EXPECT_TRUE(Bar().GetButton(SAMPLE_BAR_CD)->HasFlags(OBJ_DISABLED)) << "no source changes while recording";

    const std::vector<int16_t> sound = StereoSignal(10000);
    ASSERT_EQ(player_.Play(sound.data(), static_cast<uint32_t>(sound.size()), 1.0f, 1.0f, false, false, nullptr), 0);
    // Waits for the one-shot to end and for more bytes than it holds, at two bytes a value. The
    // surplus of 8820 bytes leaves room for the silence recorded before the sound began, so that
    // its end is not cut off.
    ASSERT_TRUE(FramesUntil(3s, [&] {
        return !player_.IsPlaying(0) && Capture().GetCapture()->GetCapturedBytes() > sound.size() * 2 + 8820;
    }));
    PressBar(SAMPLE_BAR_RECORD);
    EXPECT_FALSE(Studio().IsCaptureActive());
    GridFrames(2);

    const std::vector<int16_t> got = PanelPcm(Panel());
    // The recording was running before the one-shot started, so the comparison begins at the first
    // value that is not silence. The size check after it keeps the loop inside the recording.
    const size_t start = FirstSound(got);
    ASSERT_GE(got.size(), start + sound.size());
    for (size_t i = 0; i < sound.size(); ++i)
        ASSERT_EQ(got[start + i], sound[i]) << "value " << i;
    ASSERT_NE(Studio().GetRecordingEntry(), nullptr);
    EXPECT_EQ(Studio().GetRecordingEntry()->GetName(), "Capture 1");
    EXPECT_STREQ(Studio().GetHistoryList()->nameField->GetName(), "Capture 1");

    // A second recording without a typed name takes the next number.
    PressBar(SAMPLE_BAR_RECORD);
    // Stops the recording that the press before it started. Hardly anything is recorded, but the
    // entry still gets its name.
    PressBar(SAMPLE_BAR_RECORD);
    GridFrames(2);
    EXPECT_EQ(Studio().GetRecordingEntry()->GetName(), "Capture 2");

    PressBar(SAMPLE_BAR_EAR);
    EXPECT_EQ(Capture().GetCapture()->GetCurrentSource(), CAPTURE_SOURCE_NONE) << "the lit source again is off";
    EXPECT_FALSE(Bar().GetButton(SAMPLE_BAR_EAR)->HasFlags(BUTTON_STATUS_SHOWN));
}

TEST_F(StudioRecordingTest, ARecordingPastTheLengthLimitStopsKeepsTheLimitAndSaysWhy)
{
    OpenStudio();
    PressBar(SAMPLE_BAR_EAR);
    PressBar(SAMPLE_BAR_RECORD);
    ASSERT_TRUE(Studio().IsCaptureActive());
    // The monitor mix is the program's own output: two minutes and a little more of it, written at once.
    CaptureCard* card = Capture().GetCapture()->GetCard();
    ASSERT_NE(card, nullptr);
    const std::vector<int16_t> block = StereoSignal(44100);
    // 121 blocks of 44100 frames at four bytes come to 21,344,400 bytes, written without playing
    // for two minutes in real time.
    for (int second = 0; second < 121; ++second)
        card->WriteStereoMix(block.data(), 44100);
    ASSERT_GT(Capture().GetCapture()->GetCapturedBytes(), kStudioRecordingLimit);

    // The limit is acted on while frames run, not at the moment the bytes are written.
    GridFrames(2);
    EXPECT_FALSE(Studio().IsCaptureActive()) << "the recording stopped by itself";
    EXPECT_FALSE(Bar().GetButton(SAMPLE_BAR_RECORD)->HasFlags(BUTTON_STATUS_SHOWN));
    EXPECT_TRUE(DialogSays(680)) << "and says why";
    GridFrames(1);
    // The limit counts bytes and a stereo frame of 16-bit values takes four, hence the division.
    // Whatever was written past the limit is dropped.
    EXPECT_EQ(Panel().GetFrameCount(), kStudioRecordingLimit / 4) << "what was recorded, up to the limit";
    CloseDialog();
}

TEST_F(StudioRecordingTest, ClosingTheStudioWhileRecordingEndsTheRecordingAndSwitchesTheInputOff)
{
    OpenStudio();
    PressBar(SAMPLE_BAR_EAR);
    PressBar(SAMPLE_BAR_RECORD);
    ASSERT_TRUE(Studio().IsCaptureActive());
    // The panel is closed in the middle of the recording, without Record being pressed a second
    // time.
    grid_->SetPanel(PANEL_NONE, false);
    EXPECT_FALSE(Studio().IsCaptureActive());
    EXPECT_EQ(Capture().GetCapture()->GetCurrentSource(), CAPTURE_SOURCE_NONE);
    EXPECT_FALSE(Bar().GetButton(SAMPLE_BAR_EAR)->HasFlags(BUTTON_STATUS_SHOWN));
    GridFrames(2);
}

// The line input from SDL's disk driver, which reads a known signal from a file.
class StudioLineInTest : public StudioRecordingTest
{
protected:
    // The signal is kept short, so that the tests can read past its end within their time limits.
    static constexpr uint32_t kFrames = 11025;

    void BeforeBuild() override
    {
        // The order matters: the file and the variable naming it must be there before the disk
        // driver opens its input, and the driver must be chosen before the base builds the screen.
        signal_ = StereoSignal(kFrames);
        WriteWholeFile(TestFolder() + "line-in.raw",
                       std::string(reinterpret_cast<const char*>(signal_.data()), signal_.size() * 2));
        setenv("SDL_DISKAUDIOFILEIN", (TestFolder() + "line-in.raw").c_str(), 1);
        disk_ = std::make_unique<AudioDriverSwitch>("disk", TestFolder() + "studio-output.raw");
        StudioRecordingTest::BeforeBuild();
    }
    void TearDown() override
    {
        // Undoes BeforeBuild in reverse, so that the screen and its devices are gone before the
        // driver is switched back. The queue is emptied last, to keep leftover notifications out
        // of the next test.
        StudioRecordingTest::TearDown();
        disk_.reset();
        unsetenv("SDL_DISKAUDIOFILEIN");
        ClearMessageQueue();
    }

    // Kept after it was written to the file, as the expected values of the recordings.
    std::vector<int16_t> signal_;
    std::unique_ptr<AudioDriverSwitch> disk_;
};

TEST_F(StudioLineInTest, TheLineInputComesIntoTheStudioAtItsLengthAndLevel)
{
    OpenStudio();
    PressBar(SAMPLE_BAR_LINE);
    ASSERT_EQ(Capture().GetCapture()->GetCurrentSource(), CAPTURE_SOURCE_LINE_IN);
    EXPECT_NEAR(Bar().GetGainSlider()->value, Capture().GetCapture()->GetSourceRow(CAPTURE_SOURCE_LINE_IN).gain * 100,
                0.5) << "the gain slider shows the input's level";
    PressBar(SAMPLE_BAR_RECORD);
    // Records 16384 bytes more than the file holds, so that the silence after its end is covered
    // too.
    ASSERT_TRUE(FramesUntil(5s, [&] {
        return Capture().GetCapture()->GetCapturedBytes() >= signal_.size() * 2 + 16384;
    }));
    PressBar(SAMPLE_BAR_RECORD);
    GridFrames(2);
    const std::vector<int16_t> got = PanelPcm(Panel());
    ASSERT_GE(got.size(), signal_.size());
    // The comparison starts at the very first value, without a search for the first sound: the
    // recording must begin with the start of the file and lose nothing.
    for (size_t i = 0; i < signal_.size(); ++i)
        ASSERT_EQ(got[i], signal_[i]) << "value " << i;
    for (size_t i = signal_.size(); i < got.size(); ++i)
        ASSERT_EQ(got[i], 0) << "silence after the file's end, value " << i;
}

TEST_F(StudioLineInTest, TheGainSliderSetsTheLevelTheInputRecordsAt)
{
    OpenStudio();
    PressBar(SAMPLE_BAR_LINE);
    // The slider works in percent and the source row in a factor, so 50 becomes 0.5.
    Bar().GetGainSlider()->SetValue(50.0f, 0);
    EXPECT_DOUBLE_EQ(Capture().GetCapture()->GetSourceRow(CAPTURE_SOURCE_LINE_IN).gain, 0.5);
    PressBar(SAMPLE_BAR_RECORD);
    ASSERT_TRUE(FramesUntil(5s, [&] { return Capture().GetCapture()->GetCapturedBytes() >= signal_.size() * 2; }));
    PressBar(SAMPLE_BAR_RECORD);
    GridFrames(2);
    const std::vector<int16_t> got = PanelPcm(Panel());
    ASSERT_GE(got.size(), signal_.size());
    // Half of an odd value is cut toward zero: 7 gives 3 and -7 gives -3. A recording that rounded
    // would differ by one.
    for (size_t i = 0; i < signal_.size(); ++i)
        ASSERT_EQ(got[i], static_cast<int16_t>(signal_[i] * 0.5f)) << "value " << i;
}

TEST_F(StudioLineInTest, ADeviceRemovedMidRecordingKeepsWhatWasRecorded)
{
    OpenStudio();
    PressBar(SAMPLE_BAR_LINE);
    PressBar(SAMPLE_BAR_RECORD);
    // 8192 bytes are 4096 values, the least that must still be there after the device is lost.
    ASSERT_TRUE(FramesUntil(5s, [&] { return Capture().GetCapture()->GetCapturedBytes() >= 8192; }));
    // Older messages are dropped, so that the notification found below comes from the removal.
    ClearMessageQueue();

    SDL_Event removed{};
    removed.type = SDL_AUDIODEVICEREMOVED;
    // The event must name the very device that the capture has open, by its SDL device id, and be
    // marked as a capture device.
    removed.adevice.which = Capture().GetCapture()->GetCard()->GetStreamDeviceId();
    removed.adevice.iscapture = 1;
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on an error.
    ASSERT_EQ(SDL_PushEvent(&removed), 1);
    // The notification reaches the studio the way the window hands it to the root screen.
    bool notified = false;
    MSG message;
    // The inner loop empties the queue but stops at the notification, so message still holds it
    // afterwards. An empty queue leads to another try, up to 100 in all.
    for (int tries = 0; tries < 100 && !notified; ++tries)
        while (!notified && PeekMessage(&message, nullptr))
            notified = message.message == kCaptureNotifyMessage;
    ASSERT_TRUE(notified);
    // Nothing hands messages on in this test, so the one that was found is delivered by hand.
    grid_->OnWindowMessage(message.message, message.wParam, message.lParam);
    GridFrames(2);

    EXPECT_FALSE(Studio().IsCaptureActive());
    const std::vector<int16_t> got = PanelPcm(Panel());
    ASSERT_GE(got.size(), 4096u) << "what was recorded became the sample";
    // The recording may be shorter than the signal or have run past its end, so only the part both
    // have is compared.
    for (size_t i = 0; i < std::min(got.size(), signal_.size()); ++i)
        ASSERT_EQ(got[i], signal_[i]) << "value " << i;
}

// A CD image named in PULSEMILL_CD_IMAGES as the drive the studio plays and grabs from.
class StudioCDTest : public StudioRecordingTest
{
protected:
    void BeforeBuild() override
    {
        // The drive is set before the base builds the studio, so that the studio starts with it.
        GetPrefVal(SETTING_CAPTURE_DRIVE)->value = Discs().audio;
        StudioRecordingTest::BeforeBuild();
    }
    uint32_t CDFrames() const
    {
        // The position is packed as track, minute, second and frame, from the lowest byte up, with
        // 75 frames to a second. For example, 0x0A020002 is track 2 at 0:02:10, which gives 2 * 75
        // + 10 = 160. The track is left out of the result.
        const uint32_t at = Capture().GetCDPlayer()->GetRawPosition();
        return ((at >> 8) & 0xFF) * 60 * 75 + ((at >> 16) & 0xFF) * 75 + (at >> 24);
    }
};

TEST_F(StudioCDTest, TheImageIsListedPlayedAndAStretchOfItGrabbedSampleForSample)
{
    // A negative index means that no audio image was found, and everything below needs one.
    ASSERT_GE(Discs().audio, 0) << "the image is listed as a drive";
    OpenStudio();
    PressBar(SAMPLE_BAR_CD);
    ASSERT_TRUE(Capture().IsCDSource());
    for (int32_t id : {int32_t{BAR_SONG_START}, int32_t{BAR_REWIND}, int32_t{BAR_FAST_FORWARD}, int32_t{BAR_SONG_END},
                       int32_t{SAMPLE_BAR_PLAY}, int32_t{SAMPLE_BAR_RECORD}})
        EXPECT_FALSE(Bar().GetButton(id)->HasFlags(OBJ_DISABLED)) << "the CD transport, child " << id;
    EXPECT_TRUE(Bar().GetButton(BAR_LOOP)->HasFlags(OBJ_DISABLED));

    PressBar(BAR_SONG_END);
    EXPECT_EQ(Capture().GetCDPlayer()->GetCurrentTrack(), 2) << "the next track";
    PressBar(BAR_SONG_START);
    EXPECT_EQ(Capture().GetCDPlayer()->GetCurrentTrack(), 1) << "and back";
    PressBar(BAR_SONG_END);
    PressBar(SAMPLE_BAR_PLAY);
    ASSERT_TRUE(Capture().IsCDPlaying());
    // Fast forward winds while it is held and stops when it is let go.
    cInterfaceObject* forward = Bar().GetButton(BAR_FAST_FORWARD);
    // The press has no release, so the button stays held while the winding is checked.
    Play({{InputStep::MOVE, static_cast<int>(forward->x + forward->width / 2),
           static_cast<int>(forward->y + forward->height / 2)},
          {InputStep::PRESS_LEFT}});
    EXPECT_TRUE(Capture().IsCDWinding());
    Play({{InputStep::RELEASE_LEFT}});
    EXPECT_FALSE(Capture().IsCDWinding());
    // Winding has moved the position by an amount the test does not know. Going back a track and
    // forward again sets it to the second track.
    PressBar(BAR_SONG_START);
    PressBar(BAR_SONG_END);
    EXPECT_EQ(Capture().GetCDPlayer()->GetCurrentTrack(), 2);
    EXPECT_TRUE(Bar().GetButton(SAMPLE_BAR_PLAY)->HasFlags(BUTTON_STATUS_SHOWN));
    // Plays about half a second (38 of 75 frames) first, so that the recording starts inside the
    // track and not at its beginning.
    ASSERT_TRUE(FramesUntil(5s, [&] { return CDFrames() >= 38; }));
    EXPECT_EQ(Studio().GetCDDisplay()->currentTrack, 2);
    EXPECT_EQ(Studio().GetCDDisplay()->trackCount, 3);

    PressBar(SAMPLE_BAR_RECORD);
    ASSERT_TRUE(Studio().IsCaptureActive());
    const uint32_t start = Capture().GetCDStart();
    // 88200 bytes are 22050 stereo frames of four bytes each.
    ASSERT_TRUE(FramesUntil(5s, [&] { return Capture().GetCapture()->GetCapturedBytes() >= 88200; }));
    PressBar(SAMPLE_BAR_RECORD);
    const uint32_t stop = Capture().GetCDStop();
    EXPECT_FALSE(Capture().IsCDPlaying()) << "the disc stops for the digital read";
    // The sample arrives only when the grab has finished, so the test waits until the panel holds
    // frames and no dialog is open any more.
    ASSERT_TRUE(FramesUntil(10s, [&] { return Panel().GetFrameCount() > 0 && !root_->IsDialogOpen(); }));

    // Reads the same stretch again through a reader of its own, to have something to compare the
    // studio's grab with.
    cCDReader reader(GetCDDriveName(Discs().audio));
    uint32_t bytes = 0;
    std::unique_ptr<uint8_t[]> digital =
        reader.ReadRange(int32_t(start & 0xFF), (start >> 8) & 0xFF, (start >> 16) & 0xFF, start >> 24,
                         int32_t(stop & 0xFF), (stop >> 8) & 0xFF, (stop >> 16) & 0xFF, stop >> 24, bytes);
    ASSERT_TRUE(digital);
    ASSERT_EQ(start & 0xFF, 2u) << "recorded on the second track";
    // Positions count from the start of their track, and the second track begins where the first
    // one's sectors end. A start at 0:00:38 is therefore sector kTrackSectors[0] + 38. The formula
    // holds for the second track only, hence the check before it.
    const uint32_t firstLBA = TestDiscs::kTrackSectors[0] + ((start >> 8 & 0xFF) * 60 + (start >> 16 & 0xFF)) * 75 +
                              (start >> 24);
    // Checked as a plain truth value, so that a mismatch does not print both stretches in full.
    ASSERT_TRUE(std::string(reinterpret_cast<const char*>(digital.get()), bytes) ==
                CdImageBytes(firstLBA, bytes / kCDRawSectorBytes))
        << "the stretch as it stands on the disc";
    const std::vector<int16_t> got = PanelPcm(Panel());
    // Two bytes make one value, so the grab must have exactly the length of the stretch, with
    // nothing added or lost at either end.
    ASSERT_EQ(got.size(), bytes / 2);
    const auto* samples = reinterpret_cast<const int16_t*>(digital.get());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], samples[i]) << "value " << i;
}

} // namespace
