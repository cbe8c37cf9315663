// The wave-out device on SDL's dummy driver: buffer sizes, opening twice and failing to open, the ring of four
// buffers, closing with buffers queued, reopening, and the output list.
#include "audio/wave_out_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "audio_driver_switch.h"
#include "common/case_name.h"

namespace {

constexpr uint32_t kRate = 44100;

// Waits until the done index moves off from; false when it does not within two seconds.
bool WaitForCompletion(const WaveOutDevice& device, uint32_t from)
{
    // The steady clock keeps the two-second limit independent of changes to the system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Tests for a change rather than a larger value, because the index wraps from 3 back to 0. The
    // 2 ms sleep is short beside a 50 ms buffer, so a single completion is normally seen before
    // the next one.
    while (device.GetDoneIndex() == from) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct SizeCase
{
    const char* name;
    uint32_t rate;
    uint32_t bits;
    uint32_t channels;
    // Expected buffer size: rate * channels * bits / 8 / 20, so 44100 * 2 * 2 / 20 = 8820 for CD
    // stereo.
    uint32_t bytes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SizeCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class WaveOutBufferSize : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(WaveOutBufferSize, IsFiftyMillisecondsOfTheFormat)
{
    const SizeCase& c = GetParam();
    WaveOutDevice device(nullptr);
    ASSERT_TRUE(device.Open(c.rate, c.bits, c.channels, 0)) << device.GetLastErrorText();
    EXPECT_EQ(device.GetBufferSize(), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveOutBufferSize,
                         ::testing::Values(SizeCase{"CdStereo", 44100, 16, 2, 8820},
                                           SizeCase{"HalfRateMono", 22050, 16, 1, 2205},
                                           // 11,025 bytes a second are no multiple of 4: one byte more
                                           SizeCase{"EightBitMono", 11025, 8, 1, 552}),
                         CaseName());

TEST(WaveOutDeviceOpen, ASecondOpenIsRefusedWhileOpen)
{
    WaveOutDevice device(nullptr);
    ASSERT_TRUE(device.Open(kRate, 16, 2, 0));
    EXPECT_FALSE(device.Open(kRate, 16, 2, 0));
    EXPECT_STREQ(device.GetLastErrorText(), "MMSYSTEM ERROR: Audio device already open.");
    EXPECT_TRUE(device.IsOpen());
}

TEST(WaveOutDeviceOpen, AFailedOpenLeavesTheDeviceClosedForTheNextOpen)
{
    WaveOutDevice device(nullptr);
    // The last argument picks the output. The dummy driver lists just one, so 7 is out of range
    // while 0 works.
    EXPECT_FALSE(device.Open(kRate, 16, 2, 7));
    EXPECT_STREQ(device.GetLastErrorText(), "MMSYSTEM ERROR: Can't open wave out device.");
    EXPECT_FALSE(device.IsOpen());
    std::vector<char> data(8820, 0);
    EXPECT_FALSE(device.Write(data.data(), 8820));

    // The same object is used again on purpose: the failed attempt must not count as already open.
    ASSERT_TRUE(device.Open(kRate, 16, 2, 0)) << device.GetLastErrorText();
    EXPECT_TRUE(device.Write(data.data(), 8820));
}

TEST(WaveOutDeviceOpen, NoSoundDriverMeansNoDeviceAndNoOpen)
{
    // Declared before the device, so it is in place when the device is constructed and outlives
    // it.
    AudioDriverSwitch none("none");
    WaveOutDevice device(nullptr);
    std::string name;
    EXPECT_FALSE(device.GetFirstDeviceName(name));
    EXPECT_FALSE(device.Open(kRate, 16, 2, 0));
    EXPECT_FALSE(device.IsOpen());
}

TEST(WaveOutDeviceNames, TheDummyDriverListsOneOutput)
{
    WaveOutDevice device(nullptr);
    std::string name;
    ASSERT_TRUE(device.GetFirstDeviceName(name));
    EXPECT_FALSE(name.empty());
    EXPECT_FALSE(device.GetNextDeviceName(name));
}

class WaveOutRing : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests below can rely on
    // an open device with an empty ring.
    void SetUp() override { ASSERT_TRUE(device.Open(kRate, 16, 2, 0)) << device.GetLastErrorText(); }

    // False has two meanings here: the ring is full after this buffer was queued, or the device is
    // closed.
    bool Write() { return device.Write(data.data(), static_cast<uint32_t>(data.size())); }

    WaveOutDevice device{nullptr};
    // One full buffer at 44100 Hz, 16-bit stereo. The vector is spelled out because braces alone
    // would read 8820 and 1 as two elements.
    std::vector<char> data = std::vector<char>(8820, 1);
};

TEST_F(WaveOutRing, TheFourthBufferInFlightFillsTheRingUntilOneFinishes)
{
    EXPECT_TRUE(Write());
    EXPECT_TRUE(Write());
    EXPECT_TRUE(Write());
    // Four buffers are 200 ms of sound: none has finished this soon.
    EXPECT_FALSE(Write());
    // The fourth write was queued despite returning false: the write index went 1, 2, 3 and
    // wrapped to 0.
    EXPECT_EQ(device.GetWriteIndex(), 0u);

    ASSERT_TRUE(WaitForCompletion(device, 0));
    EXPECT_EQ(device.GetDoneIndex(), 1u);
    EXPECT_FALSE(Write()) << "the freed buffer is taken again, so the ring is full once more";
    EXPECT_EQ(device.GetWriteIndex(), 1u);
}

TEST_F(WaveOutRing, CompletionsComeInRingOrderAndWrapAround)
{
    for (int i = 0; i < 4; ++i)
        Write();
    // Each finished buffer is filled again at once, so the ring goes round more than once.
    for (int round = 0; round < 6; ++round) {
        const uint32_t before = device.GetDoneIndex();
        ASSERT_TRUE(WaitForCompletion(device, before));
        EXPECT_EQ(device.GetDoneIndex(), (before + 1) % WaveOutDevice::kBufferCount);
        // With the ring full, the next slot to write is the one that just finished. If done moves
        // from 3 to 0, the write index is still 3 until the refill below.
        EXPECT_EQ(device.GetWriteIndex(), before);
        Write();
    }
}

TEST_F(WaveOutRing, CloseWithBuffersQueuedEndsAtOnceAndRefusesWrites)
{
    for (int i = 0; i < 4; ++i)
        Write();
    const auto start = std::chrono::steady_clock::now();
    device.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(device.IsOpen());
    EXPECT_FALSE(Write());
    device.Close(); // closing a closed device does nothing
}

TEST_F(WaveOutRing, AReopenedDeviceQueuesAndCompletesAsBefore)
{
    for (int i = 0; i < 4; ++i)
        Write();
    // Called with four buffers still queued and no Close before it. Both indexes must restart at
    // 0, and the next write returns true only if the old buffers no longer count.
    ASSERT_TRUE(device.Reopen(0)) << device.GetLastErrorText();
    EXPECT_EQ(device.GetWriteIndex(), 0u);
    EXPECT_EQ(device.GetDoneIndex(), 0u);
    EXPECT_TRUE(Write());
    ASSERT_TRUE(WaitForCompletion(device, 0));
    EXPECT_EQ(device.GetDoneIndex(), 1u);
}

TEST_F(WaveOutRing, AReopenOnAMissingDeviceLeavesItClosed)
{
    // The working output is given up even though the new one can't be opened.
    EXPECT_FALSE(device.Reopen(7));
    EXPECT_FALSE(device.IsOpen());
    EXPECT_FALSE(Write());
    // Reopen takes no format, so the one given to Open has to survive the failed attempt.
    EXPECT_TRUE(device.Reopen(0));
}

} // namespace
