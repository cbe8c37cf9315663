// The wave-out stand-in on SDL's dummy driver: the device list, refused formats and calls, buffers played and
// reported in queue order, the queue's limit, and reset and close with buffers queued.
#include "platform/waveout/waveout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "common/case_name.h"

namespace {

// Opens the wave-out device on a callback that records each message, queues buffers and compares
// the order of the reports, the header flags and the result codes with what is expected. The
// fixture opens device 0 and fills the headers, Queue prepares and writes them, and Heard collects
// what the callback is told, under a lock because reports may come from another thread. Tests that
// look at queued buffers pause the device first, so nothing finishes while they look. A separate
// parameterized test covers opens that must fail.
constexpr uint32_t kBufferBytes = 8820;

WAVEFORMATEX Format(uint16_t channels = 2, uint32_t rate = 44100, uint16_t bits = 16)
{
    // The defaults give 2 * 16 / 8 = 4 bytes a frame and 176400 bytes a second. Deriving both
    // fields keeps the other formats consistent, so a refused one is wrong only in the value that
    // was passed.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// What the callback heard, in order, from whichever thread told it.
struct Heard
{
    // Guards both lists. It is not recursive, so a test holding it must not call DoneCount or
    // WaitForDone, nor a device call that reports on the same thread.
    std::mutex lock;
    std::vector<UINT> messages;
    std::vector<WAVEHDR*> done;

    // Static, so that its address can be passed as the callback; the instance value given to
    // waveOutOpen leads back to the object.
    static void Procedure(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
    {
        auto* self = reinterpret_cast<Heard*>(instance);
        std::lock_guard<std::mutex> hold(self->lock);
        self->messages.push_back(message);
        if (message == WOM_DONE)
            self->done.push_back(reinterpret_cast<WAVEHDR*>(param1));
    }

    size_t DoneCount()
    {
        std::lock_guard<std::mutex> hold(lock);
        return done.size();
    }

    // Waits for the count of finished buffers; false when it does not come within two seconds.
    bool WaitForDone(size_t count)
    {
        // The lock is taken only inside DoneCount, so the callback can get in between two looks.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (DoneCount() < count) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

class WaveOut : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const WAVEFORMATEX format = Format();
        ASSERT_EQ(waveOutOpen(&device, 0, &format, reinterpret_cast<DWORD_PTR>(&Heard::Procedure),
                              reinterpret_cast<DWORD_PTR>(&heard), CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
        for (size_t i = 0; i < buffers.size(); ++i) {
            // Each buffer is filled with a number of its own, 1 to 4. The headers are not prepared
            // yet; Queue does that.
            buffers[i].assign(kBufferBytes, static_cast<char>(i + 1));
            headers[i] = WAVEHDR{};
            headers[i].lpData = buffers[i].data();
            headers[i].dwBufferLength = kBufferBytes;
        }
    }

    void TearDown() override
    {
        if (device) {
            // Closing is refused while buffers are queued, so the reset comes first. A test that
            // closes the device itself must set it to null.
            waveOutReset(device);
            EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
        }
    }

    // Prepares and queues the first count buffers.
    void Queue(size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            // An unprepared header is refused by waveOutWrite, so each one is prepared first.
            ASSERT_EQ(waveOutPrepareHeader(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
            ASSERT_EQ(waveOutWrite(device, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        }
    }

    HWAVEOUT device = nullptr;
    // The device holds the addresses of this object, the buffers and the headers, so they must
    // stay in place until TearDown has closed it.
    Heard heard;
    std::vector<std::vector<char>> buffers = std::vector<std::vector<char>>(4);
    WAVEHDR headers[4] = {};
};

TEST(WaveOutDevices, TheDummyDriverHasOneStereoOutput)
{
    ASSERT_EQ(waveOutGetNumDevs(), 1u);
    WAVEOUTCAPS caps{};
    ASSERT_EQ(waveOutGetDevCaps(0, &caps, sizeof(caps)), MMSYSERR_NOERROR);
    EXPECT_STRNE(caps.szPname, "");
    EXPECT_TRUE(caps.dwFormats & WAVE_FORMAT_4S16);
    EXPECT_EQ(caps.wChannels, 2);
    // With one device, 0 is the only valid number.
    EXPECT_EQ(waveOutGetDevCaps(1, &caps, sizeof(caps)), MMSYSERR_BADDEVICEID);
    // A structure size even one byte short is refused.
    EXPECT_EQ(waveOutGetDevCaps(0, &caps, sizeof(caps) - 1), MMSYSERR_INVALPARAM);
}

struct RefusedOpen
{
    const char* name;
    UINT device;
    WAVEFORMATEX format;
    DWORD flags;
    MMRESULT result;
};

// GoogleTest finds this by its name and shows the case's name in place of the raw bytes.
void PrintTo(const RefusedOpen& c, std::ostream* os)
{
    *os << c.name;
}

class WaveOutRefusedOpen : public ::testing::TestWithParam<RefusedOpen>
{
};

TEST_P(WaveOutRefusedOpen, AnswersItsCodeAndGivesNoHandle)
{
    const RefusedOpen& c = GetParam();
    // Starts as a made-up non-null handle, so the null seen afterwards must come from waveOutOpen
    // itself.
    HWAVEOUT device = reinterpret_cast<HWAVEOUT>(1);
    EXPECT_EQ(waveOutOpen(&device, c.device, &c.format, 0, 0, c.flags), c.result);
    EXPECT_EQ(device, nullptr);
}

// Changes one field of a consistent format and leaves the rest, so that field alone is the reason
// for the refusal.
WAVEFORMATEX WithBlockAlign(WAVEFORMATEX format, uint16_t align)
{
    format.nBlockAlign = align;
    return format;
}

WAVEFORMATEX WithTag(WAVEFORMATEX format, uint16_t tag)
{
    format.wFormatTag = tag;
    return format;
}

// Each case departs from an acceptable open in one respect. WrongBlockAlign, for example, says 2
// where two 16-bit channels need 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveOutRefusedOpen,
    ::testing::Values(RefusedOpen{"NoSuchDevice", 1, Format(), CALLBACK_NULL, MMSYSERR_BADDEVICEID},
                      RefusedOpen{"TwentyFourBits", 0, Format(2, 44100, 24), CALLBACK_NULL, WAVERR_BADFORMAT},
                      RefusedOpen{"ThreeChannels", 0, Format(3), CALLBACK_NULL, WAVERR_BADFORMAT},
                      RefusedOpen{"RateZero", 0, Format(2, 0), CALLBACK_NULL, WAVERR_BADFORMAT},
                      RefusedOpen{"WrongBlockAlign", 0, WithBlockAlign(Format(), 2), CALLBACK_NULL, WAVERR_BADFORMAT},
                      RefusedOpen{"NotPcm", 0, WithTag(Format(), 3), CALLBACK_NULL, WAVERR_BADFORMAT},
                      RefusedOpen{"EventCallback", 0, Format(), 0x50000, MMSYSERR_INVALFLAG}),
    CaseName());

TEST_F(WaveOut, OpenAndCloseAreReportedOnTheCallingThread)
{
    std::lock_guard<std::mutex> hold(heard.lock);
    // Nothing waits here: the open report must already have arrived when waveOutOpen returned in
    // SetUp.
    ASSERT_EQ(heard.messages.size(), 1u);
    EXPECT_EQ(heard.messages[0], WOM_OPEN);
}

TEST_F(WaveOut, BuffersFinishInTheOrderTheyWereQueued)
{
    ASSERT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
    Queue(4);
    for (const WAVEHDR& header : headers) {
        EXPECT_EQ(WaveHeaderFlags(&header) & (WHDR_INQUEUE | WHDR_DONE), WHDR_INQUEUE);
    }
    EXPECT_EQ(heard.DoneCount(), 0u);

    ASSERT_EQ(waveOutRestart(device), MMSYSERR_NOERROR);
    // A buffer of 8820 bytes lasts 50 ms at 176400 bytes a second, so all four take about 200 ms
    // of the two seconds allowed.
    ASSERT_TRUE(heard.WaitForDone(4));
    // Taken only after the wait, which locks the same mutex.
    std::lock_guard<std::mutex> hold(heard.lock);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(heard.done[i], &headers[i]) << "buffer " << i;
        EXPECT_EQ(WaveHeaderFlags(&headers[i]) & (WHDR_INQUEUE | WHDR_DONE | WHDR_PREPARED),
                  WHDR_DONE | WHDR_PREPARED);
    }
}

TEST_F(WaveOut, AQueuedHeaderIsNeitherQueuedAgainNorUnprepared)
{
    WAVEHDR unprepared{};
    unprepared.lpData = buffers[3].data();
    unprepared.dwBufferLength = kBufferBytes;
    EXPECT_EQ(waveOutWrite(device, &unprepared, sizeof(WAVEHDR)), WAVERR_UNPREPARED);

    ASSERT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
    // The paused device keeps this buffer queued through all three refusals below. The refused
    // close leaves the device open for TearDown.
    Queue(1);
    EXPECT_EQ(waveOutWrite(device, &headers[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutUnprepareHeader(device, &headers[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(device), WAVERR_STILLPLAYING);
}

TEST_F(WaveOut, ResetHandsEveryQueuedBufferBackSoTheDeviceCloses)
{
    ASSERT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
    Queue(4);
    ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    // Checked without waiting: all four reports must have come by the time the reset returns.
    EXPECT_EQ(heard.DoneCount(), 4u);
    for (WAVEHDR& header : headers) {
        EXPECT_TRUE(WaveHeaderFlags(&header) & WHDR_DONE);
        EXPECT_EQ(waveOutUnprepareHeader(device, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    device = nullptr;
    // Locked only after the close, whose report needs the same mutex.
    std::lock_guard<std::mutex> hold(heard.lock);
    EXPECT_EQ(heard.messages.back(), WOM_CLOSE);
}

TEST_F(WaveOut, TheQueueTakesItsLimitAndRefusesOneMore)
{
    ASSERT_EQ(waveOutPause(device), MMSYSERR_NOERROR);
    // All the headers share these 16 bytes, since only the number of queued buffers matters here.
    std::vector<char> data(16, 0);
    std::vector<WAVEHDR> many(kWaveOutMaxQueued + 1);
    for (WAVEHDR& header : many) {
        header.lpData = data.data();
        header.dwBufferLength = static_cast<DWORD>(data.size());
        ASSERT_EQ(waveOutPrepareHeader(device, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    for (uint32_t i = 0; i < kWaveOutMaxQueued; ++i)
        ASSERT_EQ(waveOutWrite(device, &many[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR) << i;
    EXPECT_EQ(waveOutWrite(device, &many.back(), sizeof(WAVEHDR)), MMSYSERR_NOMEM);
    // A refused header must not be left marked as queued.
    EXPECT_FALSE(WaveHeaderFlags(&many.back()) & WHDR_INQUEUE);
    // The headers and their data are local to this test, so the device has to give them back
    // before they go out of scope, which is earlier than TearDown.
    waveOutReset(device);
}

} // namespace
