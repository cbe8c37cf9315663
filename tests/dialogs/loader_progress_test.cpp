// The WAV loader reporting through the interface root's dialog: a shown progress dialog gets the file's size as
// its range and the progress, and its cancel stops the load; a cancel flag left from an earlier job, with no
// progress dialog shown, stops nothing.
#include <gtest/gtest.h>

#include "audio/wave_obj.h"
#include "common/test_environment.h"
#include "common/test_samples.h"
#include "core/modal_progress.h"
#include "dialog_fixture.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"

namespace {

constexpr size_t kFrames = 100000; // several reports of 8,192 steps
constexpr const char* kPath = "Samples\\Ramp.wav";

class LoaderProgressTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteTestSample(kPath, RampValues(kFrames), true);
    }
};

TEST_F(LoaderProgressTest, AShownProgressDialogFollowsTheLoad)
{
    root_->ShowMessage("Loading", "Ramp.wav", 0x10A000, nullptr, nullptr, true);
    ModalSetProgressRange(1, 0, true);
    cWaveObj wave;
    ASSERT_EQ(wave.Load(kPath), S_OK);
    EXPECT_EQ(wave.GetFrames(), kFrames);
    int32_t total = 0, current = 0;
    dialog_->GetProgress(&total, &current);
    EXPECT_EQ(total, static_cast<int32_t>(kFrames * 2)) << "the range is the data size";
    EXPECT_GT(current, 0);
}

TEST_F(LoaderProgressTest, TheDialogsCancelStopsTheLoad)
{
    root_->ShowMessage("Loading", "Ramp.wav", 0x4A000, nullptr, new SetDialogCancelFlag, true);
    ModalSetProgressRange(1, 0, true);
    dialog_->RequestCancel();
    cWaveObj wave;
    wave.Load(kPath);
    EXPECT_EQ(wave.GetFrames(), 0u) << "a cancelled load gives no samples";
}

TEST_F(LoaderProgressTest, AStaleCancelWithoutAProgressDialogStopsNothing)
{
    dialog_->RequestCancel(); // an earlier job's, never reset
    root_->ShowMessage("Note", "unrelated", 0x12000, nullptr, nullptr, true);
    cWaveObj wave;
    ASSERT_EQ(wave.Load(kPath), S_OK);
    EXPECT_EQ(wave.GetFrames(), kFrames);
}

} // namespace
