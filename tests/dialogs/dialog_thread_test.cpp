// Worker threads and the dialog: a worker asks for a progress dialog, reports into it and closes it while the
// main thread draws, and a worker's message waits its turn behind the one shown. Race-free under the
// ThreadSanitizer build (PULSEMILL_TSAN).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/global_scope.h"
#include "core/modal_progress.h"
#include "dialog_fixture.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"

namespace {

// Runs worker threads against the dialog while the main thread draws frames, and checks who waits
// for whom. A worker with a progress dialog opens it, reports through the Modal functions, reads
// the cancel flag and closes the dialog with a message; the main thread follows along through
// atomics polled in DrawUntil. The tests join their worker before the closing checks, so the
// results are read when no other thread is changing them.
constexpr int kSteps = 400;
constexpr int kMaxFrames = 5000;

class DialogThreadTest : public DialogTest
{
protected:
    // Frames until the condition holds or the frames run out; whether it held.
    template <class Condition> bool DrawUntil(Condition done)
    {
        for (int frame = 0; frame < kMaxFrames; ++frame) {
            // Asked before drawing, so a condition that already holds costs no frame; the check
            // after the loop covers what the last frame changed.
            if (done())
                return true;
            RootFrames(1, 5);
        }
        return done();
    }
};

TEST_F(DialogThreadTest, AWorkerReportsIntoItsProgressDialogAndClosesIt)
{
    std::atomic<bool> finished{false};
    std::atomic<int> drawnWithProgress{0};
    cInterfaceGlobal* root = root_;
    cInterfaceDialog* dialog = dialog_;
    std::thread worker([&] {
        root->ShowMessage("Working", "Reading the file", 0x10A000, nullptr, nullptr, true);
        ModalSetProgressRange(kSteps, 0, true);
        for (int step = 0; step < kSteps; ++step) {
            ModalSetProgress(1, true);
            if (ModalCancelRequested())
                break;
            std::this_thread::yield();
        }
        // Stays until the main thread has drawn it at least once, then closes it as workers do.
        while (drawnWithProgress.load() == 0)
            std::this_thread::yield();
        // The message goes out before finished is raised, and the main thread waits for both
        // finished and a closed dialog, since the flag alone does not show that the dialog is
        // gone.
        SendMessage(dialog, root, MSG_DIALOG_CLOSED, 0);
        finished = true;
    });
    const bool closed = DrawUntil([&] {
        if (root_->IsDialogOpen() && dialog_->IsProgressShown())
            ++drawnWithProgress;
        return finished.load() && !root_->IsDialogOpen();
    });
    worker.join();
    RootFrame();
    EXPECT_TRUE(closed);
    EXPECT_GT(drawnWithProgress.load(), 0);
    int32_t total = 0, current = 0;
    dialog_->GetProgress(&total, &current);
    // Closing leaves the range and the progress in place: 400 steps of 1 still read as 400 of 400.
    EXPECT_EQ(total, kSteps);
    EXPECT_EQ(current, kSteps);
    EXPECT_FALSE(root_->IsDialogOpen());
    EXPECT_TRUE(Scope().inputState.IsLive());
}

TEST_F(DialogThreadTest, TheCancelButtonStopsTheWorkerWhichClosesItsDialog)
{
    std::atomic<bool> started{false};
    std::atomic<int> stepsDone{0};
    std::atomic<bool> finished{false};
    cInterfaceGlobal* root = root_;
    cInterfaceDialog* dialog = dialog_;
    std::thread worker([&] {
        root->ShowMessage("Working", "Press Cancel", 0x4A000, nullptr, new SetDialogCancelFlag, true);
        ModalSetProgressRange(1000000, 0, true);
        // Raised after the range is set, because setting it clears the cancel flag; a click made
        // earlier could be forgotten.
        started = true;
        for (int step = 0; step < 1000000 && !ModalCancelRequested(); ++step) {
            ModalSetProgress(step, false);
            ++stepsDone;
            std::this_thread::yield();
        }
        SendMessage(dialog, root, MSG_DIALOG_CLOSED, 0);
        finished = true;
    });
    ASSERT_TRUE(DrawUntil([&] { return started.load() && root_->IsDialogOpen(); }));
    RootFrame();
    ClickButton(0);
    const bool closed = DrawUntil([&] { return finished.load() && !root_->IsDialogOpen(); });
    worker.join();
    EXPECT_TRUE(closed);
    EXPECT_LT(stepsDone.load(), 1000000) << "the worker stopped when asked";
}

TEST_F(DialogThreadTest, AWorkersMessageWaitsBehindTheOneShown)
{
    root_->ShowMessage("First", "shown first", 0x11000, nullptr, nullptr, false);
    RootFrame();
    cInterfaceGlobal* root = root_;
    std::thread worker([&] { root->ShowMessage("Second", "from the worker", 0x11000, nullptr, nullptr, false); });
    // Joined before the frame is drawn, so the worker's request is already waiting when the queue
    // is checked.
    worker.join();
    RootFrame();
    EXPECT_STREQ(dialog_->GetMessageText(), "shown first");
    EXPECT_TRUE(dialog_->HasQueuedRequests());
    ClickButton(0);
    EXPECT_STREQ(dialog_->GetMessageText(), "from the worker");
    ClickButton(0);
    EXPECT_FALSE(root_->IsDialogOpen());
}

} // namespace
