// The capture card stand-in: its inputs, the selector, level and pan on the stereo mix, a device input read from
// SDL's disk driver, and a device that goes and comes back.
#include <gtest/gtest.h>
#include <SDL.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/audio_driver_switch.h"
#include "common/stereo_signal.h"
#include "common/test_environment.h"
#include "platform/capture/capture.h"
#include "platform/window/window_messages.h"

namespace {

// Collects what a sink receives; the streaming thread appends.
struct Collected
{
    // Guards samples, since Sink may append on the streaming thread while a test reads. Both sides
    // must take it.
    std::mutex lock;
    std::vector<int16_t> samples;

    // Static because the card takes a plain function and an owner pointer. The owner passed to
    // SetCaptureSink or SetPreviewSink must be a Collected, as the cast has no check.
    static void Sink(void* owner, const uint8_t* data, uint32_t bytes)
    {
        auto* self = static_cast<Collected*>(owner);
        std::lock_guard<std::mutex> hold(self->lock);
        const auto* values = reinterpret_cast<const int16_t*>(data);
        // bytes counts bytes, so half of it is the number of 16-bit values, left and right
        // interleaved. The data is copied, so the buffer isn't needed after the call.
        self->samples.insert(self->samples.end(), values, values + bytes / 2);
    }
    // Returns a copy and leaves the collection as it is, so each call gives everything received so
    // far, not just what is new.
    std::vector<int16_t> Take()
    {
        std::lock_guard<std::mutex> hold(lock);
        return samples;
    }
};

std::string Bytes(const std::vector<int16_t>& pcm)
{
    return std::string(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
}

// The caller owns the card. The pointer is empty if Open finds no card of that name.
std::unique_ptr<CaptureCard> OpenCard()
{
    return std::unique_ptr<CaptureCard>(CaptureCard::Open(kCaptureCardName));
}

TEST(CaptureCard, StereoMixComesFirstThenTheSystemsInputs)
{
    EXPECT_EQ(ListCaptureCards(), std::vector<std::string>{kCaptureCardName});
    EXPECT_EQ(CaptureCard::Open("No such card"), nullptr);
    auto card = OpenCard();
    ASSERT_TRUE(card);
    ASSERT_GE(card->GetInputCount(), 2u) << "the dummy driver lists one capture device";
    EXPECT_EQ(card->GetInputName(kStereoMixInput), kStereoMixInputName);
}

TEST(CaptureCard, EnablingAnInputDisablesTheOthers)
{
    auto card = OpenCard();
    card->SetInputEnabled(0, true);
    // Inputs act as a selector: switching on input 1 is enough to switch off input 0.
    card->SetInputEnabled(1, true);
    EXPECT_FALSE(card->IsInputEnabled(0));
    EXPECT_TRUE(card->IsInputEnabled(1));
    card->SetInputEnabled(1, false);
    EXPECT_FALSE(card->IsInputEnabled(1));
}

TEST(CaptureCard, LevelAndPanShapeBothSinks)
{
    struct Case
    {
        const char* name;
        double level;
        double pan;
        float left;
        float right;
    };
    // Level scales both sides and pan lowers only the side it moves away from. Pan 0.5 leaves the
    // right at 1.0 and takes the left to 1 - 0.5 = 0.5; pan -1.0 silences the right.
    const Case cases[] = {{"unchanged", 1.0, 0.0, 1.0f, 1.0f},
                          {"half level", 0.5, 0.0, 0.5f, 0.5f},
                          {"half right", 1.0, 0.5, 0.5f, 1.0f},
                          {"all left", 1.0, -1.0, 1.0f, 0.0f},
                          {"double level held to the 16-bit range", 2.0, 0.0, 2.0f, 2.0f}};
    const std::vector<int16_t> signal = StereoSignal(1000);
    for (const Case& c : cases) {
        // A new card for each case, so no level or pan carries over from the one before.
        auto card = OpenCard();
        Collected captured;
        Collected previewed;
        // The same function serves both sinks; the owner pointer keeps their data apart.
        card->SetCaptureSink(Collected::Sink, &captured);
        card->SetPreviewSink(Collected::Sink, &previewed);
        card->SetInputEnabled(kStereoMixInput, true);
        card->SetInputLevel(kStereoMixInput, c.level);
        card->SetInputPan(kStereoMixInput, c.pan);
        // The card must be running before the mix is written, or nothing reaches the sinks.
        ASSERT_EQ(card->Run(), S_OK) << c.name;
        card->WriteStereoMix(signal.data(), 1000);
        // Read without waiting, because WriteStereoMix calls the sinks before it returns.
        const std::vector<int16_t> got = captured.Take();
        ASSERT_EQ(got.size(), signal.size()) << c.name;
        EXPECT_EQ(previewed.Take(), got) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            // Even positions hold the left channel, odd ones the right.
            const float scale = i % 2 ? c.right : c.left;
            // At level 2.0 a value of 20000 would become 40000, which doesn't fit 16 bits and must
            // stop at 32767 instead of wrapping to a negative value.
            const float expected = std::clamp(signal[i] * scale, -32768.0f, 32767.0f);
            // One step of tolerance allows for either way of rounding: 101 at half level is 50.5.
            ASSERT_NEAR(got[i], expected, 1.0f) << c.name << ", value " << i;
        }
    }
}

TEST(CaptureCard, StereoMixDeliversOnlyWhileRunningAndSelected)
{
    auto card = OpenCard();
    Collected captured;
    card->SetCaptureSink(Collected::Sink, &captured);
    const std::vector<int16_t> signal = StereoSignal(100);
    card->SetInputEnabled(kStereoMixInput, true);
    // The input is selected and a sink is set, so only the missing Run can hold the data back.
    card->WriteStereoMix(signal.data(), 100);
    EXPECT_TRUE(captured.Take().empty()) << "not running";
    card->Run();
    // Selecting input 1 switches the stereo mix off while the card keeps running.
    card->SetInputEnabled(1, true);
    card->WriteStereoMix(signal.data(), 100);
    EXPECT_TRUE(captured.Take().empty()) << "another input selected";
    // The mix is selected again on a running card, which leaves the removed sink as the only
    // reason for silence. Take never clears, so its last check covers all three writes.
    card->SetInputEnabled(kStereoMixInput, true);
    card->SetCaptureSink(nullptr, nullptr);
    card->WriteStereoMix(signal.data(), 100);
    EXPECT_TRUE(captured.Take().empty()) << "the sink removed";
}

// A device input on the disk driver, which reads the file named by SDL_DISKAUDIOFILEIN.
class CaptureFromDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        signal_ = StereoSignal(8000);
        WriteWholeFile(TestFolder() + "capture-in.raw", Bytes(signal_));
        // Must be set before the card opens its stream, because SDL's disk driver reads the file
        // name when it opens the device.
        setenv("SDL_DISKAUDIOFILEIN", (TestFolder() + "capture-in.raw").c_str(), 1);
        // The switch to the disk driver comes before the card is opened, so that the card lists
        // this driver's device.
        disk_ = std::make_unique<AudioDriverSwitch>("disk", TestFolder() + "capture-out.raw");
        card_ = OpenCard();
        ASSERT_EQ(card_->GetInputCount(), 2u) << "the disk driver lists one capture device";
        card_->SetCaptureSink(Collected::Sink, &captured_);
        card_->SetInputEnabled(1, true);
    }
    void TearDown() override
    {
        // The card goes first because its stream belongs to the driver that disk_ is about to
        // switch away from. A test may already have released it; a second reset does nothing.
        card_.reset();
        disk_.reset();
        unsetenv("SDL_DISKAUDIOFILEIN");
    }
    // Waits until the sink holds at least that many values.
    void WaitFor(size_t values)
    {
        // Gives up after 10 s without reporting anything, so a test that needs the data must check
        // the amount itself.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (captured_.Take().size() < values && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::vector<int16_t> signal_;
    std::unique_ptr<AudioDriverSwitch> disk_;
    std::unique_ptr<CaptureCard> card_;
    // The card's sink writes here from the streaming thread. TearDown drops the card while this
    // member still exists.
    Collected captured_;
};

TEST_F(CaptureFromDisk, TheInputStreamsTheFileThenSilence)
{
    ASSERT_EQ(card_->Run(), S_OK);
    EXPECT_NE(card_->GetStreamDeviceId(), 0u);
    // Asks for 4096 values beyond the file's end, so the silence after it can be checked too.
    WaitFor(signal_.size() + 4096);
    // Stopped before the data is taken, so the comparison works on a finished recording.
    card_->Stop();
    EXPECT_FALSE(card_->IsRunning());
    const std::vector<int16_t> got = captured_.Take();
    ASSERT_GE(got.size(), signal_.size() + 4096);
    // The file must come through unchanged, which also shows that the default level and pan alter
    // nothing.
    for (size_t i = 0; i < signal_.size(); ++i)
        ASSERT_EQ(got[i], signal_[i]) << "value " << i;
    // SDL's disk driver fills the buffer with silence once the file runs out.
    for (size_t i = signal_.size(); i < got.size(); ++i)
        ASSERT_EQ(got[i], 0) << "value " << i;
}

TEST_F(CaptureFromDisk, ARemovedDeviceStopsTheStreamAndItsReturnIsHeardAfterTheCardWent)
{
    int message = 0;
    // The address of a local serves as a distinct window handle; it is only compared, never used
    // as a window. The 7 comes back in lParam of the posted message.
    std::shared_ptr<CaptureEventQueue> events = card_->OpenEvents(reinterpret_cast<HWND>(&message), 7);
    ASSERT_EQ(card_->Run(), S_OK);
    WaitFor(2048);
    // Clears what is queued so far, so that the message found below comes from the removal.
    ClearMessageQueue();

    SDL_Event removed{};
    removed.type = SDL_AUDIODEVICEREMOVED;
    // For a removal SDL puts the id of the opened device in which, so it must match the card's
    // stream.
    removed.adevice.which = card_->GetStreamDeviceId();
    removed.adevice.iscapture = 1;
    std::vector<MSG> out;
    TranslateEvent(removed, nullptr, out);
    EXPECT_FALSE(card_->IsRunning());
    MSG posted;
    ASSERT_TRUE(PeekMessage(&posted, nullptr));
    EXPECT_EQ(posted.message, kCaptureNotifyMessage);
    EXPECT_EQ(posted.hwnd, reinterpret_cast<HWND>(&message));
    EXPECT_EQ(posted.lParam, 7);
    long code = 0;
    intptr_t param = -1;
    // The posted message only tells the window to look; the event itself is fetched from the
    // queue.
    ASSERT_TRUE(events->GetEvent(code, param));
    EXPECT_EQ(code, EC_DEVICE_LOST);
    // EC_DEVICE_LOST covers both directions: 0 means the device went, 1 further down means it is
    // back.
    EXPECT_EQ(param, 0);
    EXPECT_FALSE(events->GetEvent(code, param));

    // The test's shared pointer keeps the event queue alive after the card is gone, and the queue
    // must still hear of the device's return.
    card_.reset();
    SDL_Event added{};
    added.type = SDL_AUDIODEVICEADDED;
    added.adevice.iscapture = 1;
    TranslateEvent(added, nullptr, out);
    ASSERT_TRUE(events->GetEvent(code, param));
    EXPECT_EQ(code, EC_DEVICE_LOST);
    EXPECT_EQ(param, 1);
    // Only once: a second device added is no return.
    TranslateEvent(added, nullptr, out);
    EXPECT_FALSE(events->GetEvent(code, param));
    // Leaves no posted message behind for the tests that follow.
    ClearMessageQueue();
}

} // namespace
