// The sample studio's worker jobs on the real device: each job's result equals the operation run directly on
// the main thread, a cancel at the start, in the middle or at the end leaves the sample as it was, and the
// worker is joined once its result was taken over.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "audio/sound_driver.h"
#include "common/widget_fixture.h"
#include "core/global_scope.h"
#include "core/modal_progress.h"
#include "core/temp_folder.h"
#include "core/undo_manager.h"
#include "studio/sample_studio.h"
#include "studio/wave_draw.h"
#include "ui/interface_slider.h"

namespace {

// The hooks bound in SetUp capture nothing, so what they share with the tests sits at file scope.
// It is atomic because a worker can report progress while the main thread polls.
std::atomic<bool> g_cancel{false};
std::atomic<int32_t> g_cancelAt{-1}; // the progress value at which the test presses Cancel; -1: never
// Holds the total last given to the range hook. SetUp does not clear it, so it means something
// only after a job that has set a range.
std::atomic<int32_t> g_total{0};

// A fixed seed makes two calls with the same arguments give identical data. Stereo values are
// interleaved, two per frame.
std::unique_ptr<cWaveObj> Noise(uint32_t frames, bool mono)
{
    const uint32_t channels = mono ? 1 : 2;
    std::vector<float> data(size_t{frames} * channels);
    uint32_t seed = 12345;
    for (float& v : data) {
        // Unsigned arithmetic wraps, so the sequence is well defined on every platform.
        seed = seed * 1103515245u + 12345u;
        // The upper 16 bits are reduced to 0..29999 and shifted to -15000..14999. The first value
        // has 54236 there, which gives 24236 and then 9236. Whole numbers of this size are exact
        // as floats, so the tests can compare for equality.
        v = static_cast<float>(static_cast<int32_t>(seed >> 16) % 30000 - 15000);
    }
    auto wave = std::make_unique<cWaveObj>();
    wave->SetSamples(frames, data.data(), mono);
    wave->markers.Reset(frames);
    return wave;
}

// Returns a copy, so a snapshot stays valid after the panel has replaced its sample. A null state
// gives an empty vector, and comparing two results checks the length as well as the values.
std::vector<float> SamplesOf(const cWaveRenderMgr* state)
{
    if (!state)
        return {};
    return std::vector<float>(state->GetSamples(),
                              state->GetSamples() + size_t{state->GetFrames()} * state->GetChannels());
}

// Runs one studio per test and turns its asynchronous jobs into a start followed by FinishJob.
class SampleStudioJobsTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // A failed ASSERT in the base class only returns from the base's SetUp, so it has to be
        // looked for here before anything is built on it.
        if (HasFatalFailure())
            return;
        // The flags outlive the fixture. Without this reset, the job of the test after a cancelled
        // one would be cancelled too.
        g_cancel = false;
        g_cancelAt = -1;
        hooks_.cancelRequested = [] { return g_cancel.load(); };
        hooks_.setProgressRange = [](int32_t total, int32_t, bool) { g_total = total; };
        // The cancel is raised inside the progress report itself, so it falls at a chosen point of
        // the job and does not depend on timing. The comparison is >= because a job reports in
        // steps and may pass over the exact value.
        hooks_.setProgress = [](int32_t value, bool) {
            const int32_t at = g_cancelAt.load();
            if (at >= 0 && value >= at)
                g_cancel = true;
        };
        BindModalProgress(&hooks_);
        // The process job streams through a temporary file of the program's temp folder.
        if (!Scope().tempFolder) {
            // A folder is made only when the program has none yet. A filled temp_ later tells
            // TearDown that the pointer in the scope is the fixture's own.
            temp_ = std::make_unique<TempFolder>("PulsemillStudioJobs");
            ASSERT_TRUE(temp_->IsUsable());
            Scope().tempFolder = temp_.get();
        }
        studio_ = std::make_unique<cSampleStudio>(nullptr);
    }
    void TearDown() override
    {
        // The studio goes first, since a test may end with its worker still running, and a job
        // uses both the progress hooks and the temp folder. The scope's pointer is then cleared
        // before the folder it points to is destroyed.
        studio_.reset();
        BindModalProgress(nullptr);
        if (temp_) {
            Scope().tempFolder = nullptr;
            temp_.reset();
        }
        if (Scope().undoManager)
            Scope().undoManager->Clear();
        WidgetTest::TearDown();
    }
    cWaveDraw& Panel() { return *studio_->GetWavePanel(); }
    // The default selection of 0 to 0 is empty. The generated wave is destroyed at the end of the
    // SetWave statement.
    void Load(uint32_t frames, bool mono, int32_t first = 0, int32_t last = 0)
    {
        ASSERT_TRUE(Panel().SetWave(Noise(frames, mono).get()));
        Panel().GetCurrent()->SetSelectionStart(first);
        Panel().GetCurrent()->SetSelectionEnd(last);
    }
    // Until the worker has left the running state, then the frame loop's hand-over and the join.
    void FinishJob()
    {
        // The wait has a deadline, so a worker that hangs fails the test instead of blocking the
        // whole run.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (studio_->GetJobState() == kJobRunning && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_NE(studio_->GetJobState(), kJobRunning) << "the job never ended";
        // The job goes back to idle only through this call, made on the main thread. Until then
        // its finished state blocks the next job.
        studio_->TakeOverJobResult();
        const auto joinUntil = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!studio_->JoinFinishedWorker() && std::chrono::steady_clock::now() < joinUntil)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Asking again after a successful join must still give true, as it does when no worker was
        // ever started.
        EXPECT_TRUE(studio_->JoinFinishedWorker()) << "the worker was not joined";
        EXPECT_EQ(studio_->GetJobState(), kJobIdle);
    }

    ModalProgressHooks hooks_;
    std::unique_ptr<TempFolder> temp_;
    std::unique_ptr<cSampleStudio> studio_;
};

struct EditJobCase
{
    const char* name;
    int32_t command;
    // Has to be the operation that the command runs, because the test calls it directly to get the
    // expected samples.
    SampleOperation operation;
    float slider;
    bool mono;
    bool committed; // false: a preview, which leaves the sample
};

class EditJobCases : public SampleStudioJobsTest, public ::testing::WithParamInterface<EditJobCase>
{
protected:
    // Any command that is neither stretch nor amplify gets the mix slider.
    cInterfaceSliderVertical* SliderFor(int32_t command) const
    {
        if (command == kStudioStretchCommand || command == kStudioStretchPreview)
            return studio_->GetStretchSlider();
        if (command == kStudioAmplifyCommand || command == kStudioAmplifyPreview)
            return studio_->GetAmplifySlider();
        return studio_->GetMixSlider();
    }
    // For mix-in, B holds a copy of A's selection and A stays current.
    void PrepareOther(int32_t command)
    {
        if (command == kStudioMixCommand || command == kStudioMixPreview)
            Panel().CopySelectionToB();
    }
};

TEST_P(EditJobCases, TheResultEqualsTheOperationRunDirectly)
{
    const EditJobCase& c = GetParam();
    Load(10000, c.mono, 1000, 9000);
    PrepareOther(c.command);
    // Set before the job starts, so that the worker and the direct call work from the same value.
    SliderFor(c.command)->value = c.slider;
    const cWaveRenderMgr* other = c.operation == &SampleOpMixIn ? Panel().slotB : nullptr;
    cWaveRenderMgr* source = c.operation == &SampleOpMixIn ? Panel().slotA : Panel().GetCurrent();
    // The direct result is computed before the job, because a committed job replaces the sample it
    // would start from. The cast cuts the fraction off: 60.7 runs as 60, so a job that rounded to
    // 61 would fail here.
    std::unique_ptr<cWaveRenderMgr> direct(
        Panel().Apply(source, c.operation, static_cast<int32_t>(c.slider), other));
    ASSERT_NE(direct, nullptr);
    const std::vector<float> before = SamplesOf(Panel().GetCurrent());

    studio_->StartEditThread(c.command);
    FinishJob();
    // The result can still be read after the hand-over, for a preview as well as for a committed
    // edit.
    ASSERT_NE(studio_->GetJobResult(), nullptr);
    EXPECT_EQ(SamplesOf(studio_->GetJobResult()), SamplesOf(direct.get()));
    if (c.committed) {
        EXPECT_EQ(SamplesOf(Panel().GetCurrent()), SamplesOf(direct.get()));
    } else {
        EXPECT_EQ(SamplesOf(Panel().GetCurrent()), before) << "a preview leaves the sample";
        EXPECT_TRUE(studio_->IsPlaying()) << "a preview plays its result";
    }
}

// Each operation runs once committed and once as a preview, with mono and stereo split between the
// two. The names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Jobs, EditJobCases,
    ::testing::Values(EditJobCase{"AmplifyMono", kStudioAmplifyCommand, &SampleOpAmplify, 150.0f, true, true},
                      EditJobCase{"AmplifyStereoPreview", kStudioAmplifyPreview, &SampleOpAmplify, 60.7f, false, false},
                      EditJobCase{"StretchStereo", kStudioStretchCommand, &SampleOpTimeStretch, 80.0f, false, true},
                      EditJobCase{"StretchMonoPreview", kStudioStretchPreview, &SampleOpTimeStretch, 150.0f, true, false},
                      EditJobCase{"MixStereo", kStudioMixCommand, &SampleOpMixIn, 30.0f, false, true},
                      EditJobCase{"MixMonoPreview", kStudioMixPreview, &SampleOpMixIn, 70.0f, true, false}),
    [](const ::testing::TestParamInfo<EditJobCase>& info) { return std::string(info.param.name); });

struct CancelCase
{
    const char* name;
    bool process;
    int32_t cancelAt; // progress value; 0: at the start
    bool fromTheEnd;  // cancelAt counts back from the end of the progress range
};

class CancelCases : public SampleStudioJobsTest, public ::testing::WithParamInterface<CancelCase>
{
};

TEST_P(CancelCases, ACancelLeavesTheSampleAsItWas)
{
    const CancelCase& c = GetParam();
    // 44,100 floats are ten whole blocks of the chain: its last report comes once every block is rendered.
    Load(22050, false);
    const std::vector<float> before = SamplesOf(Panel().GetCurrent());
    const uint8_t changedBefore = Panel().changed;
    // The last report of the amplify: the start of its last block of 256 frames.
    const int32_t end = c.process ? 44100 : 21760;
    // With fromTheEnd the threshold is end itself and cancelAt is not used.
    g_cancelAt = c.fromTheEnd ? end : c.cancelAt;
    // The flag is already up when the worker starts, so this case does not wait for a progress
    // report.
    if (c.cancelAt == 0 && !c.fromTheEnd)
        g_cancel = true;
    if (c.process)
        studio_->StartProcessThread();
    else
        studio_->StartEditThread(kStudioAmplifyCommand);
    FinishJob();
    // A missing result tells a cancelled job from a finished one. The unchanged flag shows that
    // the sample was not replaced by an equal copy and marked as edited.
    EXPECT_EQ(studio_->GetJobResult(), nullptr);
    EXPECT_EQ(SamplesOf(Panel().GetCurrent()), before);
    EXPECT_EQ(Panel().changed, changedBefore);
}

// The middle values differ because the two jobs count differently. The amplify counts frames, and
// 11008 is 43 blocks of 256, about half of 22050. The process job counts stereo floats, and 22050
// is half of 44100, five of its ten blocks.
INSTANTIATE_TEST_SUITE_P(Jobs, CancelCases,
                         ::testing::Values(CancelCase{"AmplifyAtStart", false, 0, false},
                                           CancelCase{"AmplifyInTheMiddle", false, 11008, false},
                                           CancelCase{"AmplifyAtTheEnd", false, 0, true},
                                           CancelCase{"ProcessAtStart", true, 0, false},
                                           CancelCase{"ProcessInTheMiddle", true, 22050, false},
                                           CancelCase{"ProcessAtTheEnd", true, 0, true}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

TEST_F(SampleStudioJobsTest, ProcessingThroughAnEmptyChainKeepsTheSample)
{
    for (const bool mono : {true, false}) {
        SCOPED_TRACE(mono ? "mono" : "stereo");
        // An odd length makes the last block a partial one: 20014 floats are four blocks of 4410
        // and a rest of 2374. The mono pass also goes through the chain in stereo, so its total is
        // 20014 too, yet it must come back as mono.
        Load(10007, mono);
        const std::vector<float> before = SamplesOf(Panel().GetCurrent());
        studio_->StartProcessThread();
        FinishJob();
        ASSERT_NE(studio_->GetJobResult(), nullptr);
        EXPECT_EQ(Panel().GetCurrent()->IsMono(), mono);
        EXPECT_EQ(SamplesOf(Panel().GetCurrent()), before);
        EXPECT_EQ(g_total.load(), 10007 * 2) << "progress counts the stereo floats rendered";
    }
}

TEST_F(SampleStudioJobsTest, NoJobStartsWhileOneIsWaitingToBeTakenOver)
{
    Load(5000, true);
    studio_->StartEditThread(kStudioAmplifyCommand);
    // Waits by hand instead of with FinishJob, because the result must stay untaken for the two
    // starts below.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (studio_->GetJobState() == kJobRunning && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(studio_->GetJobState(), kJobFinished);
    studio_->StartEditThread(kStudioStretchCommand);
    studio_->StartProcessThread();
    // The job still carries the first command, so neither later start replaced it.
    EXPECT_EQ(studio_->GetJobCommand(), kStudioAmplifyCommand);
    FinishJob();
}

TEST_F(SampleStudioJobsTest, AJobOnAnEmptyPanelStartsNothing)
{
    studio_->StartProcessThread();
    studio_->StartEditThread(kStudioAmplifyCommand);
    EXPECT_EQ(studio_->GetJobState(), kJobIdle);
    EXPECT_TRUE(studio_->JoinFinishedWorker());
}

TEST_F(SampleStudioJobsTest, ACdRecordingWithoutADriveLoadsTheRecordedInput)
{
    // 2000 values are 4000 bytes, or 1000 stereo frames of four bytes. The largest value is 1999 *
    // 7 = 13993, which fits 16 bits.
    std::vector<int16_t> pcm(2000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(i * 7);
    studio_->StartCdGrabThread(static_cast<uint32_t>(pcm.size() * 2), reinterpret_cast<const uint8_t*>(pcm.data()));
    FinishJob();
    // The recorded input is looked for only after a frame of the panel has been drawn.
    Frame([&] { Panel().Render(0, 0); });
    ASSERT_NE(Panel().GetCurrent(), nullptr);
    EXPECT_EQ(Panel().GetCurrent()->GetFrames(), 1000u);
    EXPECT_FALSE(Panel().GetCurrent()->IsMono());
    // Index 3 is the right channel of the second frame, 3 * 7 = 21, unscaled.
    EXPECT_EQ(Panel().GetCurrent()->GetSamples()[3], 21.0f);
}

TEST_F(SampleStudioJobsTest, LeavingWhileAJobRunsWaitsForItsWorker)
{
    // A long sample, so that the stretch is normally still running when the studio is destroyed in
    // the next step.
    Load(200000, false);
    studio_->StartEditThread(kStudioStretchCommand);
    // Passes when the destructor returns without a crash or a hang. The reset in TearDown then
    // finds nothing left to do.
    studio_.reset();
    SUCCEED();
}

} // namespace

namespace {

TEST_F(SampleStudioJobsTest, TheSongsMixStaysWhileTheStudioIsSilent)
{
    Load(1000, false);
    // A recognisable value in every place shows whether the studio cleared or overwrote the block,
    // not just whether it added sound.
    std::vector<float> mixed(64, 1234.0f);
    SoundMixBlock block{mixed.data(), static_cast<int32_t>(mixed.size())};
    studio_->Open();
    studio_->MixPlayback(nullptr, &block);
    EXPECT_EQ(mixed, std::vector<float>(64, 1234.0f));
    studio_->OnPanelClosed();
}

} // namespace
