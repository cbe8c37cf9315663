// The modal dialog through the interface root, on the device with recorded input: the buttons each flag set
// shows, the queue, the input withheld from the screen, the keyboard answers, text entry, progress and cancel,
// and the callbacks' one owner.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/case_names.h"
#include "core/global_scope.h"
#include "core/modal_progress.h"
#include "core/tfunctor.h"
#include "dialog_fixture.h"
#include "platform/log/debug_log.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_text.h"

namespace {

// Drives the modal dialog from request to answer and checks what reaches the screen, the callbacks
// and the shared input state. A typical test makes its request through the root's ShowMessage,
// draws a frame so that the buttons have places, then clicks or types and counts the callbacks.
// Counting wraps a test's CallCounter in a new functor that is handed over with the request, while
// the counter stays on the test's stack. Flag sets, keyboard answers and progress arithmetic run
// as tables of cases.
TFunctor* Counting(CallCounter& counter)
{
    return new TSpecificFunctor<CallCounter>(&counter, &CallCounter::OnCall);
}

// The colours the skin draws the icons' faces in.
constexpr uint32_t kQuestionFace = 0x4A90D9;
constexpr uint32_t kInfoFace = 0x5CB85C;
constexpr uint32_t kWarningFace = 0xF4B556;

struct ButtonSetCase
{
    const char* name;
    uint32_t flags;
    std::vector<std::string> captions; // by place, left to right, then below
    uint32_t iconFace;                 // 0: no icon
};
PRINT_CASE_NAME(ButtonSetCase)

class DialogButtonSetTest : public DialogTest, public ::testing::WithParamInterface<ButtonSetCase>
{
};

TEST_P(DialogButtonSetTest, ShowsTheButtonsAndTheIconOfItsFlags)
{
    const ButtonSetCase& c = GetParam();
    root_->ShowMessage("Title", "Message", c.flags, nullptr, nullptr, false);
    RootFrame();
    ASSERT_EQ(dialog_->GetButtonCount(), static_cast<int32_t>(c.captions.size()));
    for (size_t place = 0; place < c.captions.size(); ++place) {
        const cInterfaceButtonCaption* button = dialog_->GetShownButton(static_cast<int32_t>(place));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->caption, c.captions[place]) << "place " << place;
        EXPECT_GT(button->width, 0.0f) << "place " << place << " was drawn";
    }
    if (c.captions.size() == 2) {
        EXPECT_LT(dialog_->GetShownButton(0)->x + dialog_->GetShownButton(0)->width, dialog_->GetShownButton(1)->x)
            << "a pair stands side by side";
    }
    // The icon's face, left of its symbol.
    const int iconX = static_cast<int>(dialog_->x + dialog_->width - 24 - 20 + 5);
    // The probe lies 39 pixels in from the right edge (24 + 20 - 5) and 18 below the top. The mask
    // below drops the pixel's top byte, leaving its 24 bits of colour to compare.
    const int iconY = static_cast<int>(dialog_->y + 6 + 12);
    if (c.iconFace)
        EXPECT_EQ(Pixel(iconX, iconY) & 0x00FFFFFF, c.iconFace);
    else
        EXPECT_NE(Pixel(iconX, iconY) & 0x00FFFFFF, kQuestionFace);
}

// The flags combine: 0x1E00 is 0x1600 with 0x800 added, and its row gains Cancel after Yes and No.
// For 0x10A000 the caption list is empty, so the loop over places checks nothing and the count of
// 0 does the work.
INSTANTIATE_TEST_SUITE_P(
    Flags, DialogButtonSetTest,
    ::testing::Values(ButtonSetCase{"NoticeWithOk", 0x12000, {"OK"}, kInfoFace},
                      ButtonSetCase{"OkAndCancelTogetherGiveTheirPair", 0x54000, {"OK", "Cancel"}, kWarningFace},
                      ButtonSetCase{"QuestionWithOkAndCancel", 0x21000, {"OK", "Cancel"}, kQuestionFace},
                      ButtonSetCase{"YesOrNo", 0x1600, {"Yes", "No"}, kQuestionFace},
                      ButtonSetCase{"YesNoOrCancel", 0x1E00, {"Yes", "No", "Cancel"}, kQuestionFace},
                      ButtonSetCase{"YesOrCancelShowsBothCaptions", 0x2A00, {"Yes", "Cancel"}, kInfoFace},
                      ButtonSetCase{"ProgressWithCancel", 0x4A000, {"Cancel"}, kInfoFace},
                      ButtonSetCase{"ProgressWithoutButtons", 0x10A000, {}, kInfoFace}),
    CaseName<ButtonSetCase>);

// Both requests are made before a frame is drawn, so the second has to wait while the first is
// shown. Answering the first brings up the second within the two frames of that click, and the
// input is checked as live again after the last answer.
TEST_F(DialogTest, TwoRequestsShowOneAfterTheOtherWithoutReleasingTheInput)
{
    CallCounter first, second;
    root_->ShowMessage("One", "first", 0x11000, Counting(first), nullptr, false);
    root_->ShowMessage("Two", "second", 0x11000, Counting(second), nullptr, false);
    RootFrame();
    EXPECT_STREQ(dialog_->GetMessageText(), "first");
    EXPECT_TRUE(dialog_->HasQueuedRequests());

    ClickButton(0);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0) << "the click that answered the first answers nothing else";
    EXPECT_STREQ(dialog_->GetMessageText(), "second");
    EXPECT_TRUE(root_->IsDialogOpen());
    RootFrames(3, 20);
    EXPECT_EQ(second.calls, 0);

    ClickButton(0);
    EXPECT_EQ(second.calls, 1);
    EXPECT_FALSE(root_->IsDialogOpen());
    EXPECT_TRUE(Scope().inputState.IsLive());
    EXPECT_EQ(Scope().keyboardState.live, 1);
}

TEST_F(DialogTest, TheScreenUnderneathSeesTheNeutralInputAndTheDialogTheLiveOne)
{
    CallCounter answered, screenPressed;
    // A screen button just where the dialog's first button will be.
    cInterfaceButton beneath(nullptr, nullptr);
    beneath.SetSprites("SquareButtonOff", "SquareButtonOn", nullptr, "SQUARE_BUTTON_COLL");
    beneath.flags |= BUTTON_MOMENTARY;
    beneath.SetListener(Counting(screenPressed), 0);
    root_->ShowMessage("Question", "Sure?", 0x1600, Counting(answered), nullptr, false);
    RootFrame();
    int bx = 0, by = 0;
    ButtonMiddle(0, &bx, &by);
    bool screenSawTheMouse = false;
    auto screen = [&] {
        beneath.Render(static_cast<float>(bx - 5), static_cast<float>(by - 5));
        // The |= gathers over the press frame and the release frame, so a mouse button seen in
        // either one fails the test.
        screenSawTheMouse |= Scope().inputState.GetMouse().buttons != 0;
    };
    ClickAt(bx, by, screen);
    EXPECT_EQ(answered.calls, 1);
    EXPECT_EQ(screenPressed.calls, 0);
    EXPECT_FALSE(screenSawTheMouse);
    // With the dialog closed the screen has the mouse again.
    ClickAt(bx, by, screen);
    EXPECT_EQ(screenPressed.calls, 1);
}

// The last argument of ShowMessage forces the message in. The first request had been drawn and was
// still unanswered, so a dialog that put it back in the queue would stay open after the single
// click.
TEST_F(DialogTest, AForcedMessageReplacesTheShownOneWhichIsNotQueuedAgain)
{
    root_->ShowMessage("One", "first", 0x11000, nullptr, nullptr, false);
    RootFrame();
    root_->ShowMessage("Two", "forced", 0x11000, nullptr, nullptr, true);
    RootFrame();
    EXPECT_STREQ(dialog_->GetMessageText(), "forced");
    ClickButton(0);
    EXPECT_FALSE(root_->IsDialogOpen()) << "the replaced request does not come back";
}

TEST_F(DialogTest, TheTitleIsCopiedAndALongTextIsCut)
{
    char title[16];
    std::strcpy(title, "Temporary");
    const std::string longText(1500, 'x');
    root_->ShowMessage(title, longText.c_str(), 0x11000, nullptr, nullptr, false);
    // The buffer changes before the first frame draws, so a dialog that had kept the pointer would
    // show the new word.
    std::strcpy(title, "Overwritten");
    RootFrame();
    EXPECT_STREQ(dialog_->GetTitle(), "Temporary");
    EXPECT_EQ(std::strlen(dialog_->GetMessageText()), kDialogTextSize - 1);
}

// The three input fields stand for separate paths: text input, a key-down event and the held-key
// state. A row uses one of them and leaves the others null or 0; confirms and cancels are the
// calls expected on the two callbacks.
struct KeyCase
{
    const char* name;
    uint32_t flags;
    const char* typed;  // UTF-8 text input, or null
    int sdlKey;         // a key press, or 0
    int heldScancode;   // a held key, or 0
    int confirms;
    int cancels;
    bool closes;
};
PRINT_CASE_NAME(KeyCase)

class DialogKeyTest : public DialogTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(DialogKeyTest, AnswersFromTheKeyboard)
{
    const KeyCase& c = GetParam();
    CallCounter confirm, cancel;
    root_->ShowMessage("Keys", "Answer me", c.flags, Counting(confirm), Counting(cancel), false);
    RootFrame();
    RootFrame();
    if (c.typed)
        TypeText(c.typed);
    if (c.sdlKey)
        KeyDown(c.sdlKey);
    if (c.heldScancode)
        HoldKey(c.heldScancode, true);
    RootFrame();
    if (c.heldScancode) {
        RootFrame(); // a held key answers once
        HoldKey(c.heldScancode, false);
    }
    EXPECT_EQ(confirm.calls, c.confirms);
    EXPECT_EQ(cancel.calls, c.cancels);
    EXPECT_EQ(root_->IsDialogOpen(), !c.closes);
}

// Escape follows the button set: with Yes and No (0x1600) it gives the cancel answer, while with
// the third button (0x1E00) it closes the dialog and both counts stay 0. A lone button takes even
// n as a confirm. Under 0x92000 a typed y goes to the entry and leaves the dialog open, though Y
// confirms under 0x1600, while Return still answers.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeyTest,
    ::testing::Values(KeyCase{"ReturnConfirms", 0x1600, nullptr, SDLK_RETURN, 0, 1, 0, true},
                      KeyCase{"TheFirstLetterOfYesConfirms", 0x1600, "Y", 0, 0, 1, 0, true},
                      KeyCase{"TheFirstLetterOfNoCancels", 0x1600, "n", 0, 0, 0, 1, true},
                      KeyCase{"EscapeCancelsAPair", 0x1600, nullptr, 0, SDL_SCANCODE_ESCAPE, 0, 1, true},
                      KeyCase{"EscapePressesTheThirdWhichHasNoCallback", 0x1E00, nullptr, 0, SDL_SCANCODE_ESCAPE, 0, 0,
                              true},
                      KeyCase{"AnyAnswerKeyPressesASingleButton", 0x11000, "n", 0, 0, 1, 0, true},
                      KeyCase{"OtherLettersDoNothing", 0x1600, "q", 0, 0, 0, 0, false},
                      KeyCase{"WithoutButtonsKeysDoNothing", 0x10A000, nullptr, SDLK_RETURN, 0, 0, 0, false},
                      KeyCase{"WithTextEntryLettersGoToTheField", 0x92000, "y", 0, 0, 0, 0, false},
                      KeyCase{"WithTextEntryReturnStillAnswers", 0x92000, nullptr, SDLK_RETURN, 0, 1, 0, true}),
    CaseName<KeyCase>);

TEST_F(DialogTest, TextEntryTakesTheTypedLettersAndTheCallerReadsThem)
{
    std::string answer;
    struct Reader
    {
        cInterfaceDialog* dialog;
        std::string* out;
        // Runs as the confirm callback, so the entry's text has to be still there while the answer
        // is being given. The copy in answer outlives the dialog's closing.
        uint32_t Read(void*, void*)
        {
            *out = dialog->GetEntry()->GetText();
            return 0;
        }
    } reader{dialog_, &answer};
    root_->ShowMessage("Name", "Type a name", 0xA2000, new TSpecificFunctor<Reader>(&reader, &Reader::Read), nullptr,
                       false);
    RootFrame();
    ASSERT_NE(dialog_->GetEntry(), nullptr);
    EXPECT_TRUE(dialog_->GetEntry()->IsEditing()) << "the entry has the keyboard at once";
    for (const char* c : {"y", "e", "s"}) {
        TypeText(c);
        RootFrame();
    }
    KeyDown(SDLK_RETURN);
    RootFrame();
    EXPECT_EQ(answer, "yes");
    EXPECT_FALSE(root_->IsDialogOpen());
}

TEST_F(DialogTest, ACancellableProgressStaysOpenUntilTheWorkerClosesIt)
{
    // The cancel callback does not close the dialog: it raises the flag that ModalCancelRequested
    // reads. Under these flags Cancel is the single button, so it stands in place 0.
    root_->ShowMessage("Working", "Please wait", 0x4A000, nullptr, new SetDialogCancelFlag, true);
    dialog_->SetProgressRange(100, 0, true);
    RootFrame();
    EXPECT_FALSE(ModalCancelRequested());
    ClickButton(0);
    EXPECT_TRUE(ModalCancelRequested());
    EXPECT_TRUE(root_->IsDialogOpen()) << "the button asks; the worker closes";
    RootFrames(2, 20);
    EXPECT_TRUE(ModalCancelRequested()) << "the flag stays for the worker to read after its loop";
    // The dialog is closed by this message, the same one a worker thread sends when its job is
    // over.
    SendMessage(dialog_, root_, MSG_DIALOG_CLOSED, 0);
    EXPECT_FALSE(root_->IsDialogOpen());
    // Setting a new range this way clears the flag, so a worker has to set its range before its
    // loop and read the flag before another range is set.
    ModalSetProgressRange(10, 0, true);
    EXPECT_FALSE(ModalCancelRequested()) << "the next job starts with the flag cleared";
}

// A step with add true adds its value to the progress, one with add false sets it. The sum stops
// at the total: 30 and then 30 more would be 60, which becomes 50. Setting -1 means full, so a
// total of 80 gives 80.
struct ProgressCase
{
    const char* name;
    int32_t total;
    std::vector<std::pair<int32_t, bool>> steps; // value, add
    int32_t expected;
};
PRINT_CASE_NAME(ProgressCase)

class DialogProgressTest : public DialogTest, public ::testing::WithParamInterface<ProgressCase>
{
};

TEST_P(DialogProgressTest, KeepsTheProgressWithinTheTotal)
{
    const ProgressCase& c = GetParam();
    root_->ShowMessage("Working", "", 0x10A000, nullptr, nullptr, false);
    dialog_->SetProgressRange(c.total, 0, true);
    for (const auto& [value, add] : c.steps)
        dialog_->SetProgress(value, add);
    int32_t total = 0, current = 0;
    dialog_->GetProgress(&total, &current);
    EXPECT_EQ(current, c.expected);
    RootFrame(); // a total of 0 draws an empty bar
}

INSTANTIATE_TEST_SUITE_P(Progress, DialogProgressTest,
                         ::testing::Values(ProgressCase{"MinusOneFillsTheBar", 80, {{-1, false}}, 80},
                                           ProgressCase{"AddingStopsAtTheTotal", 50, {{30, true}, {30, true}}, 50},
                                           ProgressCase{"ASetValueIsKept", 50, {{20, false}, {10, false}}, 10},
                                           ProgressCase{"ATotalOfZeroDrawsNothingDone", 0, {{5, false}}, 0}),
                         CaseName<ProgressCase>);

TEST_F(DialogTest, TheProgressBarFillsItsShareOfTheWidth)
{
    root_->ShowMessage("Working", "", 0x10A000, nullptr, nullptr, false);
    dialog_->SetProgressRange(100, 50, true);
    RootFrame();
    // The bar is centred and 250 wide, hence half the width less 125. At 50 of 100 the fill
    // reaches 125, so the sample at 60 lies in it and the one at 190 beyond it. Both are taken 5
    // below the bar's top; going back up by 5 lands on the outline.
    const int barX = static_cast<int>(dialog_->x + dialog_->width / 2 - 125);
    const int barY = static_cast<int>(dialog_->y + 80 + 5);
    EXPECT_EQ(Pixel(barX + 60, barY) & 0x00FFFFFF, 0x808080u) << "the first half is filled";
    EXPECT_NE(Pixel(barX + 190, barY) & 0x00FFFFFF, 0x808080u) << "the second half is not";
    EXPECT_EQ(Pixel(barX + 190, barY - 5) & 0x00FFFFFF, 0xFFFFFFu) << "the outline spans the whole bar";
}

// An answer that shows the next message at once replaces the request whose callback is running.
struct Chainer
{
    cInterfaceGlobal* root;
    int calls = 0;
    uint32_t Next(void*, void*)
    {
        ++calls;
        // Forced in while the functor that called Next is still running, so deleting that functor
        // has to wait until this returns. The new request carries no callbacks, which ends the
        // chain at one call.
        root->ShowMessage("Next", "replaced while running", 0x11000, nullptr, nullptr, true);
        return 0;
    }
};

TEST_F(DialogTest, EveryCallbackHasOneOwnerEvenWhenAnAnswerReplacesItsRequest)
{
    Chainer chainer{root_};
    TFunctor* both = new TSpecificFunctor<Chainer>(&chainer, &Chainer::Next);
    // One object as both answers: owned, and deleted, once.
    root_->ShowMessage("Chain", "one", 0x1600, both, both, false);
    RootFrame();
    ClickButton(0);
    EXPECT_EQ(chainer.calls, 1);
    EXPECT_STREQ(dialog_->GetMessageText(), "replaced while running");
    RootFrames(2, 20);
    ClickButton(0);
    EXPECT_FALSE(root_->IsDialogOpen());
}

TEST_F(DialogTest, AlertsAppearInTheDialogOnceTheRootExists)
{
    // The handler is global. It is set to null right after the alert, before the frame that shows
    // the request, so a later alert does not go to a root that TearDown has deleted.
    SetAlertHandler(ShowAlertInDialog);
    AlertBox("Something went wrong %d\n", 7);
    SetAlertHandler(nullptr);
    RootFrame();
    EXPECT_TRUE(root_->IsDialogOpen());
    EXPECT_STREQ(dialog_->GetTitle(), "Alert");
    EXPECT_STREQ(dialog_->GetMessageText(), "Something went wrong 7\n");
    EXPECT_EQ(dialog_->GetButtonCount(), 1);
}

} // namespace
