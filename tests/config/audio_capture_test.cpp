// The capture graph: the input each source records from, recordings from the disk driver's input at their
// level, length and channel order, gain and pan, the monitored input heard through the output, the stereo mix
// recording what the driver played, no device, and a device lost while recording.
#include <gtest/gtest.h>
#include <SDL.h>
#include <stdlib.h>

#include <memory>
#include <thread>
#include <vector>

#include "audio/audio_driver_switch.h"
#include "audio/dry_sound_player.h"
#include "capture_fixture.h"
#include "common/stereo_signal.h"
#include "config/audio_capture.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "platform/capture/capture.h"
#include "platform/window/window_messages.h"

namespace {

using namespace std::chrono_literals;

// Takes messages as the frame loop would until the capture card's notification comes. SDL ends each batch of
// events it polls, so the loop asks more than once.
bool TakeNotification(MSG& message)
{
    // The 100 tries have no wait between them, so a notification that never comes makes this
    // return false instead of hanging. Messages of other kinds met on the way are taken from the
    // queue and lost.
    for (int tries = 0; tries < 100; ++tries) {
        while (PeekMessage(&message, nullptr)) {
            if (message.message == kCaptureNotifyMessage)
                return true;
        }
    }
    return false;
}

// The capture card on the SDL driver that is already current, with the delivered recordings kept
// in recordings_. The member order matters: capture_ is declared last and so destroyed first,
// while the recordings its callback writes to still exist.
class CaptureOnDummy : public SoundDriverRunning
{
protected:
    void SetUp() override
    {
        SoundDriverRunning::SetUp();
        EnumerateCaptureDevices();
        capture_.SetDataCallback(Recordings::Receive, &recordings_);
        ASSERT_EQ(capture_.SelectDevice(kCaptureCardName), S_OK);
    }

    Recordings recordings_;
    AudioCapture capture_{nullptr};
};

TEST_F(CaptureOnDummy, EachSourceRecordsFromItsInput)
{
    struct Case
    {
        const char* name;
        int32_t source;
        // 0 means automatic and n picks input n - 1: choice 2 expects input 1, and choice 5 lies
        // beyond the card's two inputs, so the source is unavailable.
        int32_t choice;
        int32_t input; // -1: none, the source is unavailable
    };
    // The dummy driver's card: Stereo Mix, then the one capture device SDL lists.
    const Case cases[] = {
        {"stereo mix, automatic: by the name list", CAPTURE_SOURCE_STEREO_MIX, 0, 0},
        {"CD, automatic: the stereo mix", CAPTURE_SOURCE_CD, 0, 0},
        {"line in, automatic: the system's input", CAPTURE_SOURCE_LINE_IN, 0, 1},
        {"microphone, automatic: the system's input", CAPTURE_SOURCE_MICROPHONE, 0, 1},
        {"stereo mix, chosen input 2", CAPTURE_SOURCE_STEREO_MIX, 2, 1},
        {"microphone, chosen input 1", CAPTURE_SOURCE_MICROPHONE, 1, 0},
        {"line in, a chosen input the card does not have", CAPTURE_SOURCE_LINE_IN, 5, -1},
    };
    for (const Case& c : cases) {
        capture_.SetInputChoice(c.source, c.choice);
        capture_.UpdateSource(c.source);
        for (int32_t input = 0; input < 2; ++input)
            EXPECT_EQ(capture_.IsWantedInputPin(input, c.source), input == c.input) << c.name << ", input " << input;
        EXPECT_EQ(capture_.IsCaptureSourceAvailable(c.source), c.input >= 0) << c.name;
        capture_.SetInputChoice(c.source, 0);
    }
    // No source records through the choice of the stereo mix.
    capture_.SetInputChoice(CAPTURE_SOURCE_STEREO_MIX, 2);
    EXPECT_TRUE(capture_.IsWantedInputPin(1, CAPTURE_SOURCE_NONE));
}

TEST_F(CaptureOnDummy, ARecordingWithoutSoundDeliversNothingButStillDelivers)
{
    ASSERT_EQ(capture_.SelectSource(CAPTURE_SOURCE_STEREO_MIX, true), 1);
    // Nothing pumps the driver between start and stop, so no sound is captured; the callback must
    // still run once, with zero bytes, which Recordings stores as an empty entry.
    ASSERT_EQ(capture_.StartRecording(), S_OK);
    EXPECT_TRUE(capture_.IsRecording());
    ASSERT_EQ(capture_.StopRecording(), S_OK);
    EXPECT_FALSE(capture_.IsRecording());
    ASSERT_EQ(recordings_.taken.size(), 1u);
    EXPECT_TRUE(recordings_.taken[0].empty());
}

TEST_F(CaptureOnDummy, TheStereoMixRecordsWhatTheDriverPlayed)
{
    GlobalScope& scope = GetGlobalScope();
    cDrySoundPlayer player;
    scope.drySoundPlayer = &player;
    ASSERT_EQ(GetSoundDriver().Init(), S_OK) << "the driver takes the one-shot player at its start";
    const std::vector<int16_t> sound = StereoSignal(10000);

    ASSERT_EQ(capture_.SelectSource(CAPTURE_SOURCE_STEREO_MIX, true), 1);
    // Recording starts before the sound is played, so its first values cannot be missed; the
    // silence this may put in front is skipped later with FirstSound.
    ASSERT_EQ(capture_.StartRecording(), S_OK);
    ASSERT_EQ(player.Play(sound.data(), static_cast<uint32_t>(sound.size()), 1.0f, 1.0f, false, false, nullptr), 0);
    // The byte count includes silence recorded before the sound, so it cannot alone tell that the
    // sound is through; the player must have finished too. The 8,820 bytes on top are 2,205 stereo
    // frames, or 0.05 s at 44,100 Hz, room for a silent tail that the last loop checks.
    PumpFor(3s, {}, [&] { return !player.IsPlaying(0) && capture_.GetCapturedBytes() > sound.size() * 2 + 8820; });
    ASSERT_EQ(capture_.StopRecording(), S_OK);
    // The player is a local object: it is taken out of the scope and the driver is started again
    // without it before the test ends and destroys it.
    scope.drySoundPlayer = nullptr;
    GetSoundDriver().Init();

    ASSERT_EQ(recordings_.taken.size(), 1u);
    const std::vector<int16_t>& got = recordings_.taken[0];
    const size_t start = FirstSound(got);
    ASSERT_GE(got.size(), start + sound.size());
    for (size_t i = 0; i < sound.size(); ++i)
        ASSERT_EQ(got[start + i], sound[i]) << "value " << i;
    for (size_t i = start + sound.size(); i < got.size(); ++i)
        ASSERT_EQ(got[i], 0) << "value " << i;
}

// Allocations made on the calling thread while counting is on, through the sanitizers' allocator hooks (every
// test build runs under one).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
// Per thread, because the malloc hook runs for every thread of the process and only the streaming
// thread's allocations are to count.
thread_local bool t_countAllocations = false;
thread_local int t_allocations = 0;

void CountAllocation(const volatile void*, size_t)
{
    if (t_countAllocations)
        ++t_allocations;
}

void IgnoreFree(const volatile void*) {}

TEST(CaptureGrabber, TakesEveryBlockFromItsPoolAndDropsWhatIsPastIt)
{
    // Static, so that running the test again in the same process does not install the hooks twice;
    // a result of 0 means they could not be installed.
    static const int installed = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree);
    ASSERT_NE(installed, 0);
    constexpr uint32_t kBlock = 4096; // one callback of 1,024 frames
    // The pool holds 10 * 4,096 + 100 = 41,060 bytes and is offered 12 blocks, 49,152 bytes. Ten
    // blocks fit, the eleventh leaves its first 100 bytes, and 8,092 bytes are dropped, which is 2
    // * 4,096 - 100.
    MyISampleGrabberCB grabber(nullptr, nullptr, 10 * kBlock + 100);
    EXPECT_EQ(MyISampleGrabberCB(nullptr, nullptr).GetRoom(), kRecordingLimitBytes + kGrabberSpareBytes);
    std::vector<uint8_t> block(kBlock);
    int allocations = -1;
    // The streaming thread is SDL's; one of our own stands in for it.
    std::thread streaming([&] {
        t_countAllocations = true;
        for (uint32_t k = 0; k < 12; ++k) {
            // Each block is filled with its own number from 1, so the joined data shows which
            // block a byte came from and whether blocks changed places.
            std::fill(block.begin(), block.end(), static_cast<uint8_t>(k + 1));
            grabber.BufferCB(0.0, block.data(), kBlock);
        }
        t_countAllocations = false;
        // t_allocations belongs to this thread, and the test's thread would read its own copy, so
        // the count is handed over before the thread ends; the join makes it readable for the
        // test.
        allocations = t_allocations;
    });
    streaming.join();
    EXPECT_EQ(allocations, 0) << "the streaming thread allocated";
    EXPECT_EQ(grabber.GetTotal(), 10 * kBlock + 100);
    EXPECT_EQ(grabber.GetDropped(), 2 * kBlock - 100);

    uint32_t bytes = 0;
    std::unique_ptr<uint8_t[]> data;
    ASSERT_TRUE(grabber.Join(bytes, data));
    ASSERT_EQ(bytes, 10 * kBlock + 100);
    for (uint32_t k = 0; k < 10; ++k)
        EXPECT_EQ(data[k * kBlock], k + 1) << "block " << k;
    // The last byte of the pool, index 41,059, comes from the eleventh block, which was filled
    // with 11.
    EXPECT_EQ(data[10 * kBlock + 99], 11);
}

TEST(CaptureWithoutDevice, NoSourceIsOfferedAndNothingIsRecorded)
{
    Recordings recordings;
    AudioCapture capture(nullptr);
    capture.SetDataCallback(Recordings::Receive, &recordings);
    ASSERT_EQ(capture.SelectDevice(kCaptureCardName), S_OK);
    // Shows that the card was in use before, so the refusals below come from the failed
    // SelectDevice, which leaves no source available instead of keeping the earlier card's.
    EXPECT_TRUE(capture.IsCaptureSourceAvailable(CAPTURE_SOURCE_STEREO_MIX));
    EXPECT_EQ(capture.SelectDevice("No such card"), E_FAIL);
    for (int32_t source = CAPTURE_SOURCE_NONE; source < CAPTURE_SOURCE_COUNT; ++source)
        EXPECT_FALSE(capture.IsCaptureSourceAvailable(source)) << "source " << source;
    EXPECT_EQ(capture.SelectSource(CAPTURE_SOURCE_STEREO_MIX, true), 0);
    EXPECT_EQ(capture.StartRecording(), E_FAIL);
    EXPECT_FALSE(capture.IsRecording());
    capture.StopRecording();
    EXPECT_TRUE(recordings.taken.empty());
}

TEST(CaptureWithoutDevice, ACardSettingBeyondTheListFallsBackToTheFirstCard)
{
    EnumerateCaptureDevices();
    ASSERT_EQ(GetCaptureDeviceCount(), 1);
    // Only index 0 exists here, so 7 is out of range; the choice falls back to card 0 and also
    // writes 0 back into the setting.
    GetPrefVal(SETTING_CAPTURE_CARD)->value = 7;
    EXPECT_EQ(CaptureManager::ChooseCaptureDevice(), kCaptureCardName);
    EXPECT_EQ(GetPrefVal(SETTING_CAPTURE_CARD)->value, 0);
    EXPECT_STREQ(GetCaptureDeviceName(1), "");
}

// The line input on SDL's disk driver, which reads a known signal from SDL_DISKAUDIOFILEIN; the output is
// recorded to a file too.
class CaptureFromDisk : public ::testing::Test
{
protected:
    static constexpr uint32_t kFrames = 11025;

    void SetUp() override
    {
        signal_ = StereoSignal(kFrames);
        WriteWholeFile(TestFolder() + "line-in.raw",
                       std::string(reinterpret_cast<const char*>(signal_.data()), signal_.size() * 2));
        // SDL's disk driver takes the input path from the environment when the device is opened,
        // so the file and the variable must be there before the driver switch and Init.
        setenv("SDL_DISKAUDIOFILEIN", (TestFolder() + "line-in.raw").c_str(), 1);
        disk_ = std::make_unique<AudioDriverSwitch>("disk", output_);
        ASSERT_EQ(GetSoundDriver().Init(), S_OK);
        capture_ = std::make_unique<AudioCapture>(nullptr);
        capture_->SetDataCallback(Recordings::Receive, &recordings_);
        capture_->SetDeviceMessages("The line input went away.", "The line input is back.");
        ASSERT_EQ(capture_->SelectDevice(kCaptureCardName), S_OK);
    }
    // Undoes SetUp from the inside out: the capture graph goes before the output is closed, and
    // both before the disk driver is switched away.
    void TearDown() override
    {
        capture_.reset();
        GetSoundDriver().CloseOutput();
        disk_.reset();
        unsetenv("SDL_DISKAUDIOFILEIN");
        ClearMessageQueue();
    }
    std::vector<int16_t> Output() const
    {
        const std::string bytes = ReadWholeFile(output_);
        // The file may be read while the driver is still writing it and can then end in half a
        // value; the division drops that odd byte.
        std::vector<int16_t> pcm(bytes.size() / 2);
        if (!pcm.empty())
            std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
        return pcm;
    }
    // The signal as the input's level and pan shape it.
    std::vector<int16_t> Shaped(float left, float right) const
    {
        std::vector<int16_t> shaped(signal_);
        // Even indices are left and odd ones right. The cast cuts toward zero, so -7 * 0.5 gives
        // -3; the comparisons allow a difference of 1, so other rounding passes too.
        for (size_t i = 0; i < shaped.size(); ++i)
            shaped[i] = static_cast<int16_t>(shaped[i] * (i % 2 ? right : left));
        return shaped;
    }
    void RecordUntil(size_t bytes)
    {
        ASSERT_EQ(capture_->StartRecording(), S_OK);
        PumpFor(5s, {}, [&] { return capture_->GetCapturedBytes() >= bytes; });
        ASSERT_EQ(capture_->StopRecording(), S_OK);
    }

    const std::string output_ = TestFolder() + "capture-output.raw";
    std::vector<int16_t> signal_;
    std::unique_ptr<AudioDriverSwitch> disk_;
    Recordings recordings_;
    std::unique_ptr<AudioCapture> capture_;
};

TEST_F(CaptureFromDisk, ALineInRecordingComesBackAtItsLevelLengthAndChannelOrder)
{
    ASSERT_EQ(capture_->SelectSource(CAPTURE_SOURCE_LINE_IN, true), 1);
    // The extra 16,384 bytes are 8,192 values past the end of the input file, where the recording
    // must hold only zeros.
    RecordUntil(signal_.size() * 2 + 16384);
    ASSERT_EQ(recordings_.taken.size(), 1u);
    const std::vector<int16_t>& got = recordings_.taken[0];
    ASSERT_EQ(got.size() % 2, 0u);
    ASSERT_GE(got.size(), signal_.size() + 8192);
    for (size_t i = 0; i < signal_.size(); ++i)
        ASSERT_EQ(got[i], signal_[i]) << "value " << i;
    for (size_t i = signal_.size(); i < got.size(); ++i)
        ASSERT_EQ(got[i], 0) << "value " << i;
}

TEST_F(CaptureFromDisk, GainAndPanShapeTheRecording)
{
    struct Case
    {
        const char* name;
        double gain;
        double pan;
        float left;
        float right;
    };
    const Case cases[] = {{"half gain", 0.5, 0.0, 0.5f, 0.5f}, {"panned right", 1.0, 0.5, 0.5f, 1.0f}};
    for (const Case& c : cases) {
        recordings_.taken.clear();
        ASSERT_EQ(capture_->SelectSource(CAPTURE_SOURCE_LINE_IN, true), 1);
        // The levels are changed after the source is selected, so ApplyMixLevels has to carry them
        // to it before the recording starts.
        capture_->GetSourceRow(CAPTURE_SOURCE_LINE_IN).gain = c.gain;
        capture_->GetSourceRow(CAPTURE_SOURCE_LINE_IN).pan = c.pan;
        capture_->ApplyMixLevels(true);
        RecordUntil(signal_.size() * 2);
        ASSERT_EQ(recordings_.taken.size(), 1u) << c.name;
        const std::vector<int16_t>& got = recordings_.taken[0];
        const std::vector<int16_t> shaped = Shaped(c.left, c.right);
        ASSERT_GE(got.size(), shaped.size()) << c.name;
        for (size_t i = 0; i < shaped.size(); ++i)
            ASSERT_NEAR(got[i], shaped[i], 1) << c.name << ", value " << i;
        // Switching the source off and on again starts the next case from the table's levels.
        capture_->SelectSource(CAPTURE_SOURCE_NONE, true);
    }
}

TEST_F(CaptureFromDisk, AMonitoredInputIsHeardThroughTheOutputAtItsGain)
{
    // Set before the source is selected, and without ApplyMixLevels: selecting alone has to take
    // the gain from the table.
    capture_->GetSourceRow(CAPTURE_SOURCE_LINE_IN).gain = 0.5;
    ASSERT_EQ(capture_->SelectSource(CAPTURE_SOURCE_LINE_IN, true), 1);
    // The input arrives in pieces; the first 0.2 s must come out whole, in order.
    const size_t compared = 2 * 8820;
    // The file grows between polls and may hold only silence so far, so the first sound is looked
    // for anew each time.
    PumpFor(5s, {}, [&] {
        const std::vector<int16_t> heard = Output();
        return heard.size() >= FirstSound(heard) + compared;
    });
    capture_->SelectSource(CAPTURE_SOURCE_NONE, true);
    GetSoundDriver().CloseOutput();
    const std::vector<int16_t> out = Output();
    const std::vector<int16_t> shaped = Shaped(0.5f, 0.5f);
    const size_t start = FirstSound(out);
    ASSERT_GE(out.size(), start + compared);
    for (size_t i = 0; i < compared; ++i)
        ASSERT_NEAR(out[start + i], shaped[i], 1) << "value " << i;
}

TEST_F(CaptureFromDisk, TheStereoMixIsNotHeardAgain)
{
    ASSERT_EQ(capture_->SelectSource(CAPTURE_SOURCE_STEREO_MIX, true), 1);
    // 0.3 s of output, in which the mix would have come back round.
    const size_t heard = 6 * 4410;
    PumpFor(5s, {}, [&] { return Output().size() >= heard; });
    GetSoundDriver().CloseOutput();
    const std::vector<int16_t> out = Output();
    ASSERT_GE(out.size(), heard);
    // FirstSound gives the size when it finds no sound, so the whole output has to be silent.
    EXPECT_EQ(FirstSound(out), out.size());
}

TEST_F(CaptureFromDisk, ADeviceLostWhileRecordingEndsTheRecordingKeepsItAndComesBack)
{
    ASSERT_EQ(capture_->SelectSource(CAPTURE_SOURCE_LINE_IN, true), 1);
    ASSERT_EQ(capture_->StartRecording(), S_OK);
    PumpFor(5s, {}, [&] { return capture_->GetCapturedBytes() >= 8192; });
    // Drops notifications already waiting, so the one taken below belongs to the removal.
    ClearMessageQueue();

    SDL_Event removed{};
    removed.type = SDL_AUDIODEVICEREMOVED;
    // A removal names the opened device by its id, while the added event further down carries a
    // device index, left at 0 by the initialisation.
    removed.adevice.which = capture_->GetCard()->GetStreamDeviceId();
    removed.adevice.iscapture = 1;
    ASSERT_EQ(SDL_PushEvent(&removed), 1);
    MSG message;
    ASSERT_TRUE(TakeNotification(message));
    // No StopRecording is called: handling the notification has to end the recording and deliver
    // it.
    capture_->HandleGraphEvents(message.lParam);

    ASSERT_EQ(recordings_.taken.size(), 1u) << "what was recorded is delivered";
    const std::vector<int16_t>& got = recordings_.taken[0];
    ASSERT_GE(got.size(), 4096u);
    for (size_t i = 0; i < std::min(got.size(), signal_.size()); ++i)
        ASSERT_EQ(got[i], signal_[i]) << "value " << i;
    EXPECT_FALSE(capture_->IsRecording());
    EXPECT_FALSE(capture_->IsRunning());
    EXPECT_EQ(capture_->GetCard(), nullptr);
    EXPECT_TRUE(DebugLogHas("Audio Capture System: The line input went away."));

    SDL_Event added{};
    added.type = SDL_AUDIODEVICEADDED;
    added.adevice.iscapture = 1;
    ASSERT_EQ(SDL_PushEvent(&added), 1);
    ASSERT_TRUE(TakeNotification(message));
    capture_->HandleGraphEvents(message.lParam);
    EXPECT_NE(capture_->GetCard(), nullptr);
    EXPECT_TRUE(capture_->IsCaptureSourceAvailable(CAPTURE_SOURCE_LINE_IN));
    EXPECT_TRUE(DebugLogHas("Audio Capture System: The line input is back."));
    // Still one: the device's return brings the card back but delivers no second recording.
    EXPECT_EQ(recordings_.taken.size(), 1u);
}

} // namespace
