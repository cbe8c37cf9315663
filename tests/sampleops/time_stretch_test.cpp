// The time stretch on sines: the stretched range has the length the tempo gives and sound to its end, a short
// selection survives, and the pitch stays while the length changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>

#include "common/case_name.h"
#include "sample_op_run.h"

namespace {

// Rate of all the test sines, and the scale for turning frame counts into seconds when zero
// crossings are counted.
constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr float kAmplitude = 10000.0f;
// Ten milliseconds at 44100 frames a second, 0.01 * 44100 = 441. That is about 4.4 periods of the
// 440 Hz sine, enough for a window's level to come close to the level of the whole tone.
constexpr uint32_t kTenMs = 441;

// Interleaved samples, frames * channels values in all. The channels of a frame hold the same
// value, so channel 0 can stand for both when a stereo result is measured. The phase starts at
// zero on frame 0.
Floats Sine(uint32_t frames, double hertz, uint32_t channels)
{
    Floats values;
    values.reserve(size_t{frames} * channels);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            values.push_back(kAmplitude * static_cast<float>(std::sin(2.0 * kPi * hertz * i / kRate)));
    return values;
}

// Root mean square of channel 0 over frames [from, to).
double Rms(const Floats& values, uint32_t channels, uint32_t from, uint32_t to)
{
    // Squares reach 10000 * 10000 = 1e8 and thousands of them are added, so the sum is kept in
    // double.
    double sum = 0.0;
    for (uint32_t i = from; i < to; ++i)
        sum += double{values[size_t{i} * channels]} * values[size_t{i} * channels];
    // An empty range gives 0.0 instead of a division by zero, and so fails every level check
    // below.
    return to > from ? std::sqrt(sum / (to - from)) : 0.0;
}

// Counts sign changes between neighbouring frames of channel 0 and divides by the time those pairs
// span: n frames have n - 1 pairs. Zero counts as positive, so a sample exactly on zero is not
// counted twice. The range needs at least two frames, or the divisor is zero or wraps around.
double ZeroCrossingsPerSecond(const Floats& values, uint32_t channels, uint32_t from, uint32_t to)
{
    int crossings = 0;
    for (uint32_t i = from + 1; i < to; ++i)
        if ((values[size_t{i - 1} * channels] < 0.0f) != (values[size_t{i} * channels] < 0.0f))
            ++crossings;
    return crossings * kRate / (to - from - 1);
}

// A sine's level is its amplitude over the root of two, here about 7071. The tests ask for half of
// that, about 3536: small dips pass, silence does not.
const double kSineRms = kAmplitude / std::sqrt(2.0);

// ---------------------------------------------------------------------------------------------------
struct LengthCase
{
    const char* name;
    bool mono;
    // Not a percentage of the length. The expected lengths fit a tempo falling evenly from 2 at 50
    // to 1 at 100, then to 0.5 at 200: 80 gives tempo 1.4 and 44100 / 1.4 = 31500, 150 gives 0.75
    // and 58800.
    int32_t parameter;
    uint32_t stretchedFrames; // of a one-second range
    bool atTheEnd = false;    // the range is the sample's last second, not its middle one
};

void PrintTo(const LengthCase& c, std::ostream* out)
{
    *out << c.name;
}

class TimeStretchLength : public ::testing::TestWithParam<LengthCase>
{
};

TEST_P(TimeStretchLength, GivesTheTemposLengthWithSoundToItsEnd)
{
    const LengthCase& c = GetParam();
    const uint32_t channels = c.mono ? 1 : 2;
    constexpr uint32_t kFrames = 66150; // 1.5 s, of which one second is stretched
    // 22050 + 44100 = 66150, the whole sample, so nothing follows the range. The middle range ends
    // at 55125 and leaves 11025 frames behind it.
    const int32_t first = c.atTheEnd ? 22050 : 11025;
    const int32_t end = first + 44100;
    const Floats source = Sine(kFrames, 440.0, channels);

    EXPECT_EQ(SampleStretchedFrames(end - first, c.parameter), c.stretchedFrames);
    const std::optional<Floats> result = RunOp(SampleOpTimeStretch, OpCall{c.mono, 0, first, end, c.parameter}, source);
    ASSERT_TRUE(result.has_value());
    // The result is the whole sample with the range replaced. At parameter 50 that is 66150 -
    // 44100 + 22050 = 44100 frames.
    ASSERT_EQ(result->size() / channels, kFrames - (end - first) + c.stretchedFrames);
    // What the stretcher holds back comes out at the end of the range, or that end is silence.
    const uint32_t stretchedEnd = first + c.stretchedFrames;
    // Ten windows cover the last 100 ms of the stretched range. Each is checked alone, because one
    // level over the whole range would hide a silent tail.
    for (uint32_t from = stretchedEnd - 10 * kTenMs; from < stretchedEnd; from += kTenMs)
        EXPECT_GT(Rms(*result, channels, from, from + kTenMs), 0.5 * kSineRms) << "at frame " << from;
    // Frames behind the range must come through unchanged, only moved, so both sides are counted
    // back from their ends. For a range at the sample's end both are empty and compare equal.
    EXPECT_EQ(Floats(result->end() - (kFrames - end) * channels, result->end()),
              Floats(source.end() - (kFrames - end) * channels, source.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeStretchLength,
    ::testing::Values(LengthCase{"HalfAt50", true, 50, 22050}, LengthCase{"ShorterAt80", true, 80, 31500},
                      LengthCase{"UnchangedAt100", true, 100, 44100}, LengthCase{"LongerAt150", true, 150, 58800},
                      LengthCase{"DoubleAt200", true, 200, 88200}, LengthCase{"StereoHalfAt50", false, 50, 22050},
                      LengthCase{"StereoDoubleAt200", false, 200, 88200},
                      LengthCase{"HalfAt50AtTheSampleEnd", true, 50, 22050, true},
                      LengthCase{"DoubleAt200AtTheSampleEnd", true, 200, 88200, true},
                      LengthCase{"ParameterBelowTheSliderIsHeldAt50", true, 10, 22050},
                      LengthCase{"ParameterAboveTheSliderIsHeldAt200", true, 400, 88200}),
    CaseName());

// ---------------------------------------------------------------------------------------------------
struct StretchCase
{
    const char* name;
    int32_t parameter;
};

void PrintTo(const StretchCase& c, std::ostream* out)
{
    *out << c.name;
}

class TimeStretchSound : public ::testing::TestWithParam<StretchCase>
{
};

// The selection is about 23 ms, ten periods of the sine. The 4000 frames outside it stay, so the
// result is 4000 plus the stretched length.
TEST_P(TimeStretchSound, AThousandFrameSelectionSurvives)
{
    const int32_t parameter = GetParam().parameter;
    const Floats source = Sine(5000, 440.0, 2);
    const std::optional<Floats> result = RunOp(SampleOpTimeStretch, OpCall{false, 0, 2000, 3000, parameter}, source);
    ASSERT_TRUE(result.has_value());
    const uint32_t stretched = SampleStretchedFrames(1000, parameter);
    ASSERT_EQ(result->size() / 2, 4000 + stretched);
    EXPECT_GT(Rms(*result, 2, 2000, 2000 + stretched), 0.5 * kSineRms);
}

// Plain resampling to double length would halve the crossings to 440 a second; the tolerance of 2
// % allows only 17.6 either way. The middle half is measured, which keeps the edges of the stretch
// out of the count.
TEST_P(TimeStretchSound, KeepsThePitchOfASine)
{
    const int32_t parameter = GetParam().parameter;
    constexpr uint32_t kFrames = 88200;
    const Floats source = Sine(kFrames, 440.0, 1);
    const std::optional<Floats> result = RunOp(SampleOpTimeStretch, OpCall{true, 0, 0, kFrames, parameter}, source);
    ASSERT_TRUE(result.has_value());
    const uint32_t frames = static_cast<uint32_t>(result->size());
    ASSERT_EQ(frames, SampleStretchedFrames(kFrames, parameter));
    // A 440 Hz sine crosses zero 880 times a second, whatever the length.
    EXPECT_NEAR(ZeroCrossingsPerSecond(*result, 1, frames / 4, frames * 3 / 4), 880.0, 880.0 * 0.02);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeStretchSound,
                         ::testing::Values(StretchCase{"TwiceAsFastAt50", 50}, StretchCase{"FasterAt80", 80},
                                           StretchCase{"TempoKeptAt100", 100}, StretchCase{"SlowerAt150", 150},
                                           StretchCase{"HalfAsFastAt200", 200}),
                         CaseName());

} // namespace
