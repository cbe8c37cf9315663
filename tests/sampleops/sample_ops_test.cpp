// The sample operations on small samples: each case's exact result, the input left alone, ranges beyond the
// sample, and progress and cancel through a bound dialog.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <vector>

#include "common/case_name.h"
#include "sample_op_run.h"

namespace {

// [from, to) as mono values equal to their frame index.
Floats Ramp(int from, int to)
{
    // The end is left out, so Ramp(10, 13) is {10, 11, 12}, and neighbouring pieces such as
    // Ramp(0, 10) and Ramp(10, 100) join without a gap or a repeat.
    Floats values;
    for (int i = from; i < to; ++i)
        values.push_back(static_cast<float>(i));
    return values;
}

Floats Constant(int frames, float value)
{
    return Floats(static_cast<size_t>(frames), value);
}

// Puts the parts one after another, which spells out an expected insert as head, inserted frames
// and tail.
Floats Join(std::initializer_list<Floats> parts)
{
    Floats all;
    for (const Floats& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

constexpr bool kMono = true;
constexpr bool kStereo = false;

// Takes the anchor last so that most cases can leave it out. OpCall has it second, so the order
// changes in the return below.
OpCall Range(bool mono, int32_t first, int32_t end, int32_t parameter = 0, int32_t anchor = 0)
{
    return OpCall{mono, anchor, first, end, parameter};
}

// ---------------------------------------------------------------------------------------------------
struct OpCase
{
    const char* name;
    SampleOperation op;
    OpCall call;
    Floats source;
    // Empty means no second sample: RunOp then passes null and 0 frames.
    Floats second;
    std::optional<Floats> expected; // nothing: the operation gives null
};

// GoogleTest finds this by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const OpCase& c, std::ostream* out)
{
    *out << c.name;
}

class SampleOpResult : public ::testing::TestWithParam<OpCase>
{
};

TEST_P(SampleOpResult, GivesTheExactResult)
{
    const OpCase& c = GetParam();
    const std::optional<Floats> result = RunOp(c.op, c.call, c.source, c.second);
    // Exact, without tolerance, so a case needs values whose result is exact in a float. Two empty
    // optionals are equal, which is how the null cases pass.
    EXPECT_EQ(result, c.expected);
}

const Floats kHundred = Ramp(0, 100);
// -1 doesn't occur in the ramp from 0 to 99, so inserted frames can't be mistaken for the sample's
// own.
const Floats kTwentyOther = Constant(20, -1.0f);

// Some of the arithmetic: frame i of a fade in over n frames is scaled by i / n, so 1000 over four
// ends at 750, not at full level. Normalise finds its peak inside the range only: 16384 gives a
// factor of 2 and the outer 100s stay. The midpoint of 100 and 300 is 200, whatever the mean of
// the values. Mixing at 50 averages first and clips afterwards, so 40000 with 40000 becomes 32768.
// A range over the whole sample counts as no selection for an insert, which then uses the anchor.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleOpResult,
    ::testing::Values(
        OpCase{"FadeInOverFourFrames", SampleOpFadeIn, Range(kMono, 0, 4), Constant(4, 1000), {},
               Floats{0, 250, 500, 750}},
        OpCase{"FadeOutOverFourFrames", SampleOpFadeOut, Range(kMono, 0, 4), Constant(4, 1000), {},
               Floats{1000, 750, 500, 250}},
        OpCase{"FadeInOfAStereoRangeInsideTheSample", SampleOpFadeIn, Range(kStereo, 1, 3),
               Floats{1000, -1000, 1000, -1000, 1000, -1000, 1000, -1000}, {},
               Floats{1000, -1000, 0, 0, 500, -500, 1000, -1000}},
        OpCase{"InvertFlipsTheRangeOnly", SampleOpInvert, Range(kMono, 1, 3), Floats{1, 2, 3, 4}, {},
               Floats{1, -2, -3, 4}},
        OpCase{"AmplifyClipsAt32768", SampleOpAmplify, Range(kMono, 0, 3, 200), Floats{20000, -20000, 100}, {},
               Floats{32768, -32768, 200}},
        OpCase{"AmplifyAtZeroSilences", SampleOpAmplify, Range(kMono, 0, 3, 0), Floats{20000, -5, 7}, {},
               Floats{0, 0, 0}},
        OpCase{"AmplifyAtHalfOfAStereoRange", SampleOpAmplify, Range(kStereo, 1, 2, 50), Floats{8, 8, 8, -8, 8, 8},
               {}, Floats{8, 8, 4, -4, 8, 8}},
        OpCase{"NormaliseDoubles", SampleOpNormalise, Range(kMono, 1, 4), Floats{100, -16384, 8192, 4000, 100}, {},
               Floats{100, -32768, 16384, 8000, 100}},
        OpCase{"NormaliseTakesThePeakOverBothChannels", SampleOpNormalise, Range(kStereo, 0, 2),
               Floats{1024, -4096, 2048, 512}, {}, Floats{8192, -32768, 16384, 4096}},
        OpCase{"NormaliseOfSilenceLeavesItSilent", SampleOpNormalise, Range(kMono, 0, 3), Floats{0, 0, 0}, {},
               Floats{0, 0, 0}},
        OpCase{"RemoveDcOffsetSubtractsTheMidpoint", SampleOpRemoveDcOffset, Range(kMono, 0, 4),
               Floats{100, 300, 200, 250}, {}, Floats{-100, 100, 0, 50}},
        OpCase{"RemoveDcOffsetPerChannel", SampleOpRemoveDcOffset, Range(kStereo, 0, 3),
               Floats{100, -10, 300, 30, 200, 0}, {}, Floats{-100, -20, 100, 20, 0, -10}},
        OpCase{"RemoveDcOffsetFindsAnExtremeInTheLastFrame", SampleOpRemoveDcOffset, Range(kStereo, 0, 5),
               Floats{0, 10, 0, -10, 0, 10, 0, -10, 400, 10}, {},
               Floats{-200, 10, -200, -10, -200, 10, -200, -10, 200, 10}},
        OpCase{"ReverseKeepsTheChannelsOfAFrameTogether", SampleOpReverse, Range(kStereo, 0, 3),
               Floats{1, -1, 2, -2, 3, -3, 4, -4}, {}, Floats{3, -3, 2, -2, 1, -1, 4, -4}},
        OpCase{"ReverseOfAnEvenRange", SampleOpReverse, Range(kMono, 1, 5), Floats{1, 2, 3, 4, 5}, {},
               Floats{1, 5, 4, 3, 2}},
        OpCase{"MixInAt100CopiesTheSecond", SampleOpMixIn, Range(kMono, 1, 3, 100), Floats{1, 2, 3, 4},
               Floats{10, 20}, Floats{1, 10, 20, 4}},
        OpCase{"MixInAt0ChangesNothing", SampleOpMixIn, Range(kMono, 1, 3, 0), Floats{1, 2, 3, 4}, Floats{10, 20},
               Floats{1, 2, 3, 4}},
        OpCase{"MixInAtHalfAveragesAndClips", SampleOpMixIn, Range(kMono, 0, 2, 50), Floats{40000, 100},
               Floats{40000, -100}, Floats{32768, 0}},
        OpCase{"MixInLeavesTheRangeBeyondTheSecond", SampleOpMixIn, Range(kMono, 0, 4, 100), Floats{1, 2, 3, 4},
               Floats{10, 20}, Floats{10, 20, 3, 4}},
        OpCase{"MixInOfNoSecondGivesNull", SampleOpMixIn, Range(kMono, 0, 4, 50), Floats{1, 2, 3, 4}, {},
               std::nullopt},
        OpCase{"InsertWithoutSelectionGoesInAtTheAnchor", SampleOpInsert, Range(kMono, 0, 100, 0, 10), kHundred,
               kTwentyOther, Join({Ramp(0, 10), kTwentyOther, Ramp(10, 100)})},
        OpCase{"InsertReplacesThirtySelectedFrames", SampleOpInsert, Range(kMono, 40, 70, 0, 40), kHundred,
               kTwentyOther, Join({Ramp(0, 40), kTwentyOther, Ramp(70, 100)})},
        OpCase{"InsertCutsALongerSecondToTheSelection", SampleOpInsert, Range(kMono, 40, 45, 0, 40), kHundred,
               kTwentyOther, Join({Ramp(0, 40), Constant(5, -1.0f), Ramp(45, 100)})},
        OpCase{"InsertAtAnAnchorBeyondTheEndAppends", SampleOpInsert, Range(kMono, 0, 100, 0, 500), kHundred,
               kTwentyOther, Join({kHundred, kTwentyOther})},
        OpCase{"InsertOfNoSecondGivesNull", SampleOpInsert, Range(kMono, 0, 100, 0, 10), kHundred, {},
               std::nullopt},
        OpCase{"SwapChannelsOfAMonoSampleGivesNull", SampleOpSwapChannels, Range(kMono, 0, 2), Floats{1, 2}, {},
               std::nullopt},
        OpCase{"SwapChannelsInsideTheRange", SampleOpSwapChannels, Range(kStereo, 1, 2),
               Floats{1, -1, 2, -2, 3, -3}, {}, Floats{1, -1, -2, 2, 3, -3}},
        OpCase{"RangeEndBeyondTheSampleIsClamped", SampleOpInvert, Range(kMono, 1, 10), Floats{1, 2, 3}, {},
               Floats{1, -2, -3}},
        OpCase{"RangeStartBeforeTheSampleIsClamped", SampleOpInvert, Range(kMono, -5, 2), Floats{1, 2, 3}, {},
               Floats{-1, -2, 3}},
        OpCase{"RangeStartBeyondTheSampleGivesNull", SampleOpFadeIn, Range(kMono, 5, 9), Floats{1, 2, 3}, {},
               std::nullopt},
        OpCase{"RangeEndBeforeItsStartGivesNull", SampleOpReverse, Range(kMono, 2, 1), Floats{1, 2, 3}, {},
               std::nullopt},
        OpCase{"EmptySampleGivesNull", SampleOpNormalise, Range(kMono, 0, 0), Floats{}, {}, std::nullopt},
        OpCase{"EmptyRangeOfAStretchGivesNull", SampleOpTimeStretch, Range(kMono, 2, 2, 150), Floats{1, 2, 3}, {},
               std::nullopt}),
    CaseName());

// ---------------------------------------------------------------------------------------------------
struct NamedOp
{
    const char* name;
    SampleOperation op;
    // A percentage for Amplify and MixIn. The entries with 0 are operations for which these tests
    // set nothing.
    int32_t parameter;
};

void PrintTo(const NamedOp& c, std::ostream* out)
{
    *out << c.name;
}

// An operation added here should also go into kWorkerOps or kMainThreadOps below, which between
// them split this list by how an operation runs.
const NamedOp kEveryOp[] = {
    {"FadeIn", SampleOpFadeIn, 0},        {"FadeOut", SampleOpFadeOut, 0},
    {"Invert", SampleOpInvert, 0},        {"Amplify", SampleOpAmplify, 150},
    {"Normalise", SampleOpNormalise, 0},  {"RemoveDcOffset", SampleOpRemoveDcOffset, 0},
    {"Reverse", SampleOpReverse, 0},      {"MixIn", SampleOpMixIn, 50},
    {"Insert", SampleOpInsert, 0},        {"SwapChannels", SampleOpSwapChannels, 0},
    {"TimeStretch", SampleOpTimeStretch, 150},
};

Floats Noise(size_t values, unsigned seed)
{
    // A fixed seed repeats the same values on each run, so a failure can be reproduced. Different
    // seeds keep source and second apart.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> level(-20000.0f, 20000.0f);
    Floats noise(values);
    for (float& v : noise)
        v = level(random);
    return noise;
}

class EverySampleOp : public ::testing::TestWithParam<NamedOp>
{
};

TEST_P(EverySampleOp, LeavesItsInputAndTheFramesAroundTheRange)
{
    // The range is frames 100 to 599 of 1,000, so there are frames on both sides that must come
    // through unchanged.
    constexpr int32_t kFirst = 100;
    constexpr int32_t kEnd = 600;
    constexpr size_t kFrames = 1000;
    const Floats source = Noise(kFrames * 2, 1);
    const Floats second = Noise(300 * 2, 2);
    // Copied before the run because the operation gets pointers to the vectors' own data, where a
    // stray write would otherwise go unnoticed.
    const Floats sourceBefore = source;
    const Floats secondBefore = second;

    // Stereo, because SwapChannels gives null for mono. The anchor stands at the start of the
    // range, where Insert puts its frames in place of the selection.
    const std::optional<Floats> result =
        RunOp(GetParam().op, Range(kStereo, kFirst, kEnd, GetParam().parameter, kFirst), source, second);

    EXPECT_EQ(source, sourceBefore);
    EXPECT_EQ(second, secondBefore);
    ASSERT_TRUE(result.has_value());
    const size_t tail = (kFrames - kEnd) * 2;
    // The head of 200 floats and the tail of 800 must both fit, or the iterators below would run
    // outside the result.
    ASSERT_GE(result->size(), kFirst * 2 + tail);
    EXPECT_EQ(Floats(result->begin(), result->begin() + kFirst * 2), Floats(source.begin(), source.begin() + kFirst * 2));
    // Measured from the end because the length may change: Insert replaces 500 frames with 300, so
    // its result has 800 frames and the tail starts at frame 400 instead of 600.
    EXPECT_EQ(Floats(result->end() - tail, result->end()), Floats(source.end() - tail, source.end()));
}

INSTANTIATE_TEST_SUITE_P(Ops, EverySampleOp, ::testing::ValuesIn(kEveryOp), CaseName());

// ---------------------------------------------------------------------------------------------------
// The three that run on the worker: 1,000 frames in blocks of 256, so four reports and a question after
// each, and one more question when the work is done.
const NamedOp kWorkerOps[] = {
    {"Amplify", SampleOpAmplify, 150},
    {"MixIn", SampleOpMixIn, 50},
    {"TimeStretch", SampleOpTimeStretch, 150},
};

class WorkerSampleOp : public ::testing::TestWithParam<NamedOp>
{
protected:
    std::optional<Floats> Run() const
    {
        // Both samples cover the whole range, so MixIn has 1,000 frames to work on like the other
        // two.
        return RunOp(GetParam().op, Range(kMono, 0, 1000, GetParam().parameter), Noise(1000, 3), Noise(1000, 4));
    }
};

TEST_P(WorkerSampleOp, ReportsTheFramesDoneEvery256Frames)
{
    // Bound for as long as it lives, so it has to exist before the run.
    BoundProgress dialog;
    EXPECT_TRUE(Run().has_value());
    // Each report gives the frames done before a block, so the first is 0 and 1,000 is not
    // reported. The last block, from 768, has only 232 frames.
    EXPECT_EQ(dialog.Reports(), (std::vector<int32_t>{0, 256, 512, 768}));
}

TEST_P(WorkerSampleOp, GivesNullWhenCancelledAtTheStartInTheMiddleOrAtTheEnd)
{
    // Question 1 follows the first report, 3 falls in the middle, and 5 is the one asked after all
    // four blocks. Even then the finished result must be given up.
    for (int question : {1, 3, 5}) {
        // A new dialog for each round starts its count of questions at zero, and its destructor
        // unbinds it before the next is made.
        BoundProgress dialog(question);
        EXPECT_FALSE(Run().has_value()) << "cancelled from question " << question;
    }
}

INSTANTIATE_TEST_SUITE_P(Ops, WorkerSampleOp, ::testing::ValuesIn(kWorkerOps), CaseName());

// The others run on the main thread, where a cancel flag left over from an earlier job means nothing.
const NamedOp kMainThreadOps[] = {
    {"FadeIn", SampleOpFadeIn, 0},       {"FadeOut", SampleOpFadeOut, 0},
    {"Invert", SampleOpInvert, 0},       {"Normalise", SampleOpNormalise, 0},
    {"RemoveDcOffset", SampleOpRemoveDcOffset, 0}, {"Reverse", SampleOpReverse, 0},
    {"Insert", SampleOpInsert, 0},       {"SwapChannels", SampleOpSwapChannels, 0},
};

class MainThreadSampleOp : public ::testing::TestWithParam<NamedOp>
{
};

TEST_P(MainThreadSampleOp, IgnoresTheDialog)
{
    // Cancels from the very first question, so an operation that asked even once would be caught
    // by the count below and might give null.
    BoundProgress dialog(1);
    // 1,000 floats are 500 stereo frames, the full range. Insert therefore sees no selection and
    // puts its 50 frames in at anchor 0.
    EXPECT_TRUE(RunOp(GetParam().op, Range(kStereo, 0, 500), Noise(1000, 5), Noise(100, 6)).has_value());
    EXPECT_TRUE(dialog.Reports().empty());
    EXPECT_EQ(dialog.Questions(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ops, MainThreadSampleOp, ::testing::ValuesIn(kMainThreadOps), CaseName());

TEST(SampleCopyFrames, CopiesWholeFramesAndGivesTheDestinationIndexInFloats)
{
    const Floats source{1, -1, 2, -2, 3, -3};
    Floats destination(8, 0.0f);
    // The arguments are destination frame, source frame, number of frames, the two buffers and the
    // mono flag. In stereo, destination frame 2 is float 4, which is also the result, and source
    // frame 1 starts at the pair 2, -2.
    EXPECT_EQ(SampleCopyFrames(2, 1, 2, destination.data(), source.data(), 0), 4u);
    EXPECT_EQ(destination, (Floats{0, 0, 0, 0, 2, -2, 3, -3}));
    // With the mono flag set a frame is one float: source value 1 goes to index 3, and the floats
    // around it keep what the first copy left.
    EXPECT_EQ(SampleCopyFrames(3, 0, 1, destination.data(), source.data(), 1), 3u);
    EXPECT_EQ(destination, (Floats{0, 0, 0, 1, 2, -2, 3, -3}));
}

} // namespace
