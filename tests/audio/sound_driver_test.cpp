// The sound driver: tempo and tick lengths, the tick clock over many buffers, the 16-bit conversion and its
// peaks, mute, pause and winding, the pump against the device's ring, device selection, and a device that
// does not open.
//
// Index: [Helpers] [Tempo] [Clock] [Conversion] [Blocks] [Pump] [Devices]
#include "audio/sound_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "audio_driver_switch.h"
#include "common/case_name.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/tfunctor.h"
#include "platform/log/debug_log.h"
#include "platform/files/paths.h"

namespace {

// [SECTION] Helpers

// A mix hook that records each piece it is handed, and the tick the clock shows meanwhile, and adds a level.
class PieceRecorder
{
public:
    explicit PieceRecorder(const SoundDriver& driver) : driver_(driver) {}

    uint32_t OnMix(void*, void* data)
    {
        const auto* block = static_cast<SoundMixBlock*>(data);
        counts.push_back(block->count);
        ticks.push_back(driver_.GetTick());
        for (int32_t i = 0; i < block->count; ++i)
            block->samples[i] += (i % 2 == 0) ? left : right;
        return 0;
    }

    int32_t Floats() const
    {
        int32_t floats = 0;
        for (int32_t count : counts)
            floats += count;
        return floats;
    }

    std::vector<int32_t> counts;
    std::vector<uint32_t> ticks;
    float left = 0.0f;
    float right = 0.0f;

private:
    const SoundDriver& driver_;
};

std::string DebugLogText()
{
    return ReadWholeFile(NativePath(DebugLogPath()));
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class Driver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(driver.Init(), S_OK);
        driver.SetMixHook(&hook);
    }

    SoundDriver driver;
    PieceRecorder recorder{driver};
    TSpecificFunctor<PieceRecorder> hook{&recorder, &PieceRecorder::OnMix};
};

// [SECTION] Tempo

struct TempoCase
{
    const char* name;
    float bpm;
    float tempo;
    uint32_t samplesPerTick;
    uint32_t samplesPerBar;
};

void PrintTo(const TempoCase& c, std::ostream* os)
{
    *os << c.name;
}

class DriverTempo : public ::testing::TestWithParam<TempoCase>
{
};

TEST_P(DriverTempo, GivesTheTickAndBarLengths)
{
    const TempoCase& c = GetParam();
    SoundDriver driver;
    driver.SetBPM(c.bpm);
    EXPECT_EQ(driver.GetBPM(), c.tempo);
    EXPECT_EQ(driver.GetSamplesPerTick(), c.samplesPerTick);
    EXPECT_EQ(driver.GetSamplesPerBar(), c.samplesPerBar);
    EXPECT_NEAR(driver.GetSecondsPerBar(), c.samplesPerBar / 44100.0, 1e-6);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Tempos, DriverTempo,
    ::testing::Values(TempoCase{"Slowest", 40, 40, 516, 264599}, TempoCase{"Default", 115, 115, 179, 92034},
                      TempoCase{"OneTwenty", 120, 120, 172, 88199}, TempoCase{"Fastest", 600, 600, 34, 17639},
                      TempoCase{"FractionTruncated", 115.9f, 115, 179, 92034},
                      // Outside 40..600 the clock would divide by zero or get ticks without samples.
                      TempoCase{"Zero", 0, 40, 516, 264599}, TempoCase{"Negative", -120, 40, 516, 264599},
                      TempoCase{"JustBelow", 39.9f, 40, 516, 264599}, TempoCase{"NotANumber", kNaN, 40, 516, 264599},
                      TempoCase{"AboveTheTickLimit", 20672, 600, 34, 17639},
                      TempoCase{"Huge", 1e30f, 600, 34, 17639}),
    CaseName());

TEST(DriverTempoLog, ATempoOutsideTheRangeIsLogged)
{
    SoundDriver driver;
    driver.SetBPM(0);
    driver.SetBPM(700.5f);
    const std::string log = DebugLogText();
    EXPECT_NE(log.find("SoundDriver::SetBPM( 0 )\n"), std::string::npos);
    EXPECT_NE(log.find("SoundDriver::SetBPM( 700 )\n"), std::string::npos);
    EXPECT_EQ(driver.GetBPM(), 600.0f);
}

TEST(DriverTempoLog, ANewDriverRunsAtTheDefaultTempo)
{
    SoundDriver driver;
    EXPECT_EQ(driver.GetBPM(), 115.0f);
    EXPECT_EQ(driver.GetSamplesPerTick(), 179u);
}

// [SECTION] Clock

class DriverClock : public Driver, public ::testing::WithParamInterface<float>
{
};

TEST_P(DriverClock, TicksFallAtTheTempoTruePositionsOverManyBuffers)
{
    const uint32_t bpm = static_cast<uint32_t>(GetParam());
    driver.SetBPM(GetParam());
    driver.ResetClock();
    const uint32_t perTick = driver.GetSamplesPerTick();
    const uint32_t framesPerBuffer = driver.GetMixBufferBytes() / 8;
    // A minute's frames over the ticks of a minute, 128 a beat.
    const uint64_t minuteFrames = 44100 * 60;
    const uint64_t ticksPerMinute = 128 * uint64_t{bpm};
    uint64_t ticks = 0;
    uint64_t frames = 0;
    uint32_t bars = 0;
    // About 25 seconds: several bars even at 40 BPM.
    for (int buffer = 0; buffer < 500; ++buffer) {
        const uint32_t before = driver.GetTick();
        driver.FillBuffer();
        frames += framesPerBuffer;
        const uint32_t after = driver.GetTick();
        ASSERT_LT(after, SoundDriver::kTicksPerBar);
        if (after < before)
            ++bars;
        ticks += (after + SoundDriver::kTicksPerBar - before) % SoundDriver::kTicksPerBar;
    }
    EXPECT_EQ(ticks, frames * ticksPerMinute / minuteFrames);
    EXPECT_EQ(bars, ticks / SoundDriver::kTicksPerBar);
    EXPECT_EQ(driver.GetTick(), ticks % SoundDriver::kTicksPerBar);

    // No piece crosses a tick's end, and each tick starts at the frame its true position gives.
    uint64_t at = 0;
    uint64_t tick = 0;
    for (size_t i = 0; i < recorder.counts.size(); ++i) {
        ASSERT_LE(recorder.counts[i], static_cast<int32_t>(2 * (perTick + 1)));
        if (i > 0 && recorder.ticks[i] != recorder.ticks[i - 1]) {
            ++tick;
            ASSERT_EQ(at, tick * minuteFrames / ticksPerMinute) << "piece " << i;
        }
        at += static_cast<uint64_t>(recorder.counts[i] / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Tempos, DriverClock, ::testing::Values(40.0f, 115.0f, 120.0f, 600.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "Bpm" + std::to_string(static_cast<int>(info.param));
                         });

TEST_F(Driver, AtOneTwentyTheNextBufferFirstEndsTheTickTheLastOneLeft)
{
    driver.SetBPM(120);
    driver.ResetClock();
    driver.FillBuffer();
    // A tick is 172.265625 frames: every fourth takes a frame more, and 138 frames of the 13th are left.
    const std::vector<int32_t> firstBuffer = {344, 344, 344, 346, 344, 344, 344, 346, 344, 344, 344, 346, 276};
    EXPECT_EQ(recorder.counts, firstBuffer);
    EXPECT_EQ(driver.GetTick(), 12u);
    EXPECT_EQ(driver.GetFramesIntoTick(), 138u);

    // The next buffer's first piece is the 34 frames that finish that tick.
    driver.FillBuffer();
    ASSERT_GT(recorder.counts.size(), 14u);
    EXPECT_EQ(recorder.counts[13], 68);
    EXPECT_EQ(recorder.ticks[13], 12u);
    EXPECT_EQ(recorder.ticks[14], 13u);
    EXPECT_EQ(driver.GetTick(), 25u); // 4,410 frames / 172.265625
}

TEST_F(Driver, ResetClockStartsTheBarAgain)
{
    driver.SetBPM(120);
    driver.FillBuffer();
    driver.ResetClock();
    EXPECT_EQ(driver.GetTick(), 0u);
    driver.FillBuffer();
    EXPECT_EQ(driver.GetTick(), 12u);
}

// [SECTION] Conversion

struct ConversionCase
{
    const char* name;
    float mix;
    int16_t written;
    float peak;
};

void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.name;
}

class DriverConversion : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(DriverConversion, ClampsAndTruncatesTowardZero)
{
    const ConversionCase& c = GetParam();
    // The case's value on the left with silence on the right, and the mirror image, frame by frame; 13 frames
    // so that some are converted four at a time and the last one alone.
    constexpr uint32_t kFrames = 13;
    float mix[2 * kFrames];
    for (uint32_t f = 0; f < kFrames; ++f) {
        mix[2 * f] = f % 2 ? 0.0f : c.mix;
        mix[2 * f + 1] = f % 2 ? c.mix : 0.0f;
    }
    int16_t out[2 * kFrames];
    std::fill(std::begin(out), std::end(out), int16_t{7});
    float left = -1.0f;
    float right = -1.0f;
    ConvertMixToPCM16(mix, out, 2 * kFrames, false, left, right);
    for (uint32_t f = 0; f < kFrames; ++f) {
        EXPECT_EQ(out[2 * f], f % 2 ? 0 : c.written) << "frame " << f;
        EXPECT_EQ(out[2 * f + 1], f % 2 ? c.written : 0) << "frame " << f;
    }
    EXPECT_EQ(left, c.peak);
    EXPECT_EQ(right, c.peak);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DriverConversion,
    ::testing::Values(ConversionCase{"AboveFullScale", 40000.0f, 32767, 32767.0f},
                      ConversionCase{"BelowFullScale", -40000.0f, -32768, 32768.0f},
                      ConversionCase{"JustAboveTheTop", 32767.5f, 32767, 32767.0f},
                      ConversionCase{"TheBottom", -32768.0f, -32768, 32768.0f},
                      ConversionCase{"PositiveFraction", 1.9f, 1, 1.9f},
                      ConversionCase{"NegativeFraction", -1.9f, -1, 1.9f},
                      ConversionCase{"NotANumberIsSilence", kNaN, 0, 0.0f},
                      ConversionCase{"Infinity", std::numeric_limits<float>::infinity(), 32767, 32767.0f}),
    CaseName());

TEST(DriverConversionPeaks, AreEachChannelsLargestMagnitudeAndStayWhenMuted)
{
    const float mix[6] = {100.0f, 5.0f, -300.0f, -2.0f, 250.0f, 40.0f};
    int16_t out[6] = {};
    float left = 0.0f;
    float right = 0.0f;
    ConvertMixToPCM16(mix, out, 6, false, left, right);
    EXPECT_EQ(left, 300.0f);
    EXPECT_EQ(right, 40.0f);
    EXPECT_EQ(out[2], -300);

    ConvertMixToPCM16(mix, out, 6, true, left, right);
    for (int16_t value : out)
        EXPECT_EQ(value, 0);
    EXPECT_EQ(left, 300.0f);
    EXPECT_EQ(right, 40.0f);

    // In a longer block each channel's peak is found wherever it lies, in every lane of four frames and after.
    for (uint32_t at = 0; at < 22; ++at) {
        float block[22] = {};
        block[at] = at % 3 ? -1234.5f : 1234.5f;
        int16_t pcm[22] = {};
        ConvertMixToPCM16(block, pcm, 22, false, left, right);
        EXPECT_EQ(at % 2 ? right : left, 1234.5f) << at;
        EXPECT_EQ(at % 2 ? left : right, 0.0f) << at;
        EXPECT_EQ(pcm[at], at % 3 ? -1234 : 1234) << at;
    }
}

// [SECTION] Blocks

TEST_F(Driver, AMutedDriverWritesZerosButMeasuresTheMix)
{
    recorder.left = 1000.5f;
    recorder.right = -20.0f;
    driver.FillBuffer();
    EXPECT_EQ(driver.GetOutputBuffer()[0], 1000);
    EXPECT_EQ(driver.GetOutputBuffer()[1], -20);

    EXPECT_EQ(driver.ToggleMute(), 1);
    driver.FillBuffer();
    for (uint32_t i = 0; i < driver.GetOutputBufferBytes() / 2; ++i)
        ASSERT_EQ(driver.GetOutputBuffer()[i], 0) << i;
    float left = 0.0f;
    float right = 0.0f;
    driver.GetPeaks(left, right);
    EXPECT_EQ(left, 1000.5f);
    EXPECT_EQ(right, 20.0f);
    EXPECT_EQ(driver.ToggleMute(), 0);
}

TEST_F(Driver, TheLastMixIsThePreviousBuffer)
{
    recorder.left = 1.0f;
    driver.FillBuffer();
    recorder.left = 2.0f;
    driver.FillBuffer();
    int32_t count = 0;
    const float* last = driver.GetLastMix(count);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(count, 4410);
    EXPECT_EQ(driver.GetMixBufferBytes(), 4410u * 4);
    EXPECT_EQ(last[0], 1.0f);
    EXPECT_EQ(last[count - 2], 1.0f);
}

TEST_F(Driver, WhilePausedTheHooksAreSkippedAndThePumpRendersNothing)
{
    driver.SetPaused(true);
    recorder.left = 500.0f;
    float block[8] = {};
    EXPECT_EQ(driver.RenderBlock(block, 8, true), 8);
    EXPECT_TRUE(recorder.counts.empty());
    EXPECT_EQ(block[0], 0.0f);

    driver.Pump();
    EXPECT_EQ(driver.GetTick(), 0u);
    EXPECT_FALSE(driver.IsDeviceFull());

    driver.SetPaused(false);
    driver.RenderBlock(block, 8, true);
    EXPECT_EQ(block[0], 500.0f);
}

TEST_F(Driver, WhileWindingTheBlocksAreSilenceAndTheClockRuns)
{
    driver.SetBPM(600);
    driver.SetWinding(true);
    recorder.left = 500.0f;
    driver.FillBuffer();
    EXPECT_TRUE(recorder.counts.empty());
    EXPECT_EQ(driver.GetOutputBuffer()[0], 0);
    EXPECT_EQ(driver.GetTick(), 2205u / 34);
}

// [SECTION] Pump

TEST_F(Driver, ThePumpFillsFourBuffersThenWaitsForTheDevice)
{
    driver.SetBPM(120);
    driver.Pump();
    // Four buffers of 2,205 frames, in the pieces that the ticks cut them into.
    EXPECT_EQ(recorder.Floats(), 4 * 4410);
    EXPECT_EQ(recorder.counts.size(), 55u);
    EXPECT_TRUE(driver.IsDeviceFull());
    EXPECT_GE(driver.GetCPULoad(), 0.0f);
    EXPECT_LE(driver.GetCPULoad(), 1.0f);

    // Nothing has finished this soon, so the next pump renders nothing.
    driver.Pump();
    EXPECT_EQ(recorder.Floats(), 4 * 4410);

    // A finished buffer clears the flag from the audio thread; the next pump fills it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (driver.IsDeviceFull() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_FALSE(driver.IsDeviceFull());
    driver.Pump();
    EXPECT_GT(recorder.Floats(), 4 * 4410);
}

// [SECTION] Devices

TEST_F(Driver, ListsTheOutputsAndRefusesAnIndexOutsideTheList)
{
    ASSERT_EQ(driver.GetDeviceNames().size(), 1u);
    EXPECT_EQ(driver.SelectOutputDevice(-1), E_FAIL);
    EXPECT_EQ(driver.SelectOutputDevice(1), E_FAIL);
    EXPECT_EQ(driver.GetSelectedDevice(), 0);
    // The device was not touched: it still takes buffers.
    driver.Pump();
    EXPECT_FALSE(recorder.counts.empty());
}

TEST_F(Driver, SelectingADeviceReopensItAndFeedsItFromTheNextPump)
{
    driver.Pump();
    ASSERT_TRUE(driver.IsDeviceFull());
    EXPECT_EQ(driver.SelectOutputDevice(0), S_OK);
    EXPECT_FALSE(driver.IsDeviceFull());
    const size_t before = recorder.counts.size();
    driver.Pump();
    EXPECT_EQ(recorder.counts.size(), 2 * before) << "four fresh buffers";
    EXPECT_TRUE(driver.IsDeviceFull());
}

TEST(DriverWithoutOutput, LogsWhyAndAlertsOnceWhenAWindowCanShowIt)
{
    AudioDriverSwitch none("none");
    SoundDriver driver;
    ASSERT_EQ(driver.Init(), S_OK);
    EXPECT_TRUE(driver.GetDeviceNames().empty());
    EXPECT_NE(DebugLogText().find("SoundDriver::Init: the sound output did not open: "
                                  "MMSYSTEM ERROR: Can't open wave out device.\n"),
              std::string::npos);

    // The first pump finds the device refusing, and from then on the clock stands still.
    driver.Pump();
    EXPECT_TRUE(driver.IsDeviceFull());
    const uint32_t tick = driver.GetTick();
    driver.Pump();
    EXPECT_EQ(driver.GetTick(), tick);
    EXPECT_EQ(Occurrences(DebugLogText(), "No sound output could be opened"), 0u) << "no window yet";

    // Headless, the alert box only reaches the log.
    GlobalScope& scope = GetGlobalScope();
    HWND window = scope.mainWindow;
    scope.mainWindow = reinterpret_cast<HWND>(&driver);
    driver.Pump();
    driver.Pump();
    scope.mainWindow = window;
    EXPECT_EQ(Occurrences(DebugLogText(), "No sound output could be opened"), 1u);
}

} // namespace
