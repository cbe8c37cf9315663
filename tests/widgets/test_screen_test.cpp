// A whole screen of composite widgets headless, in the program's frame order: a slider, a scroll bar, a list and
// an edit field answer the mouse and keys; an open menu takes the input from them and a choice in it reaches its
// callback; a progress dialog with a notice queued behind it withholds the input until both are answered.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "common/test_environment.h"
#include "common/widget_fixture.h"
#include "core/global_scope.h"
#include "core/language_table_fixture.h"
#include "core/tfunctor.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"
#include "ui/interface_list.h"
#include "ui/interface_menu.h"
#include "ui/interface_scroll_bar.h"
#include "ui/interface_slider.h"
#include "ui/interface_text.h"

namespace {

class TestScreen : public WidgetTest
{
protected:
    TestScreen()
    {
        windowWidth_ = 640;
        windowHeight_ = 480;
    }
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (HasFatalFailure())
            return;
        texts_ = std::make_unique<ScopedLanguageTable>(
            ReadWholeFile(PULSEMILL_SOURCE_DIR "/data/Language/Language.csv"));
        root_ = std::make_unique<cInterfaceGlobal>();
        savedRoot_ = Scope().interfaceRoot;
        savedHolder_ = Scope().popupMenuHolder;
        Scope().interfaceRoot = root_.get();
        Scope().popupMenuHolder = &holder_;
        Font* font = FindInterfaceFont("Goth_15pt");
        slider_ = std::make_unique<cInterfaceSliderVertical>(&screen_, 0, 100, 50, 112, nullptr, 0);
        bar_ = std::make_unique<cInterfaceScrollBarVerticalSolid>(&screen_, 100, 10, 0, 200, "", 16);
        list_ = std::make_unique<cInterfaceListSingle>(&screen_, 200, 150, font, 0);
        for (const char* name : {"Kick", "Snare", "Hat", "Bass"})
            list_->AddTextEntry(name, nullptr, nullptr, LIST_DATA_BORROWED);
        edit_ = std::make_unique<cInterfaceEditText>("Song", font, 150, kWhiteColour, 0, nullptr);
        edit_->flags |= EDIT_ENTER_ENDS;
        MenuEntryDescriptor row{"Clone", new TSpecificFunctor<CallCounter>(&chosen_, &CallCounter::OnCall), 0, 0, 0,
                                0, 0, 0, 0};
        menu_ = std::make_unique<cInterfaceMenu>("Clip", font);
        menu_->AddEntry(&row);
        row.text = "Delete";
        row.callback = nullptr;
        menu_->AddEntry(&row);
    }
    void TearDown() override
    {
        // The widgets go before the fonts and sprites they draw with.
        slider_.reset();
        bar_.reset();
        list_.reset();
        edit_.reset();
        menu_.reset();
        Scope().interfaceRoot = savedRoot_;
        Scope().popupMenuHolder = savedHolder_;
        root_.reset();
        texts_.reset();
        WidgetTest::TearDown();
    }

    // The program's frame: the menu's input, the root's, the screen, the menu, the dialog.
    void ScreenFrame()
    {
        root_->UpdatePulses();
        Frame([&] {
            holder_.Update();
            root_->BeginFrame();
            slider_->Render(20, 20);
            bar_->Render(80, 20);
            list_->Render(120, 20);
            edit_->Render(120, 250);
            holder_.Render();
            root_->Render(-1.0f, -1.0f);
        });
    }
    void ClickAt(int atX, int atY)
    {
        MoveTo(atX, atY);
        ScreenFrame();
        Advance(20);
        PressLeft();
        ScreenFrame();
        Advance(20);
        ReleaseLeft();
        ScreenFrame();
    }
    void DragSliderUp(int pixels)
    {
        const int px = static_cast<int>(slider_->x + slider_->width / 2);
        const int py = static_cast<int>(slider_->y + slider_->height / 2);
        MoveTo(px, py);
        ScreenFrame();
        PressLeft();
        ScreenFrame();
        MoveTo(px, py - pixels);
        ScreenFrame();
        ReleaseLeft();
        ScreenFrame();
        ScreenFrame();
    }
    int ListRowY(int row) const
    {
        return static_cast<int>(20 + list_->rowOffsetY + list_->rowHeight * (static_cast<float>(row) + 0.5f));
    }

    MessageLog screen_;
    cPopupMenuHolder holder_;
    std::unique_ptr<cInterfaceMenu> menu_;
    CallCounter chosen_;
    std::unique_ptr<ScopedLanguageTable> texts_;
    std::unique_ptr<cInterfaceGlobal> root_;
    std::unique_ptr<cInterfaceSliderVertical> slider_;
    std::unique_ptr<cInterfaceScrollBarVerticalSolid> bar_;
    std::unique_ptr<cInterfaceListSingle> list_;
    std::unique_ptr<cInterfaceEditText> edit_;

private:
    cInterfaceGlobal* savedRoot_ = nullptr;
    cPopupMenuHolder* savedHolder_ = nullptr;
};

TEST_F(TestScreen, TheWidgetsAnswerAMenuTakesTheInputAndADialogWithholdsItUntilAnswered)
{
    ScreenFrame();
    DragSliderUp(20);
    EXPECT_FLOAT_EQ(slider_->value, 70.0f);
    ClickAt(88, 150); // the track below the thumb
    EXPECT_FLOAT_EQ(bar_->value, 10.0f);
    ClickAt(180, ListRowY(2));
    EXPECT_EQ(list_->selection, 2);
    ClickAt(130, 255);
    ASSERT_TRUE(edit_->IsEditing());
    TypeText("s");
    ScreenFrame();
    KeyDown(SDLK_RETURN);
    ScreenFrame();
    EXPECT_STREQ(edit_->GetText(), "Songs");

    // A menu opened over the list: the row under it is not clicked, the menu's row is chosen.
    MoveTo(150, ListRowY(0));
    ScreenFrame();
    holder_.Open(&screen_, menu_.get(), -1, -1);
    ScreenFrame();
    const cMenuEntry* clone = menu_->GetEntry(0);
    ASSERT_EQ(holder_.menu, menu_.get());
    ClickAt(static_cast<int>(clone->x + 30), static_cast<int>(clone->y + clone->height / 2));
    EXPECT_EQ(chosen_.calls, 1);
    EXPECT_EQ(holder_.menu, nullptr);
    EXPECT_EQ(list_->selection, 2) << "the list under the menu saw no press";

    // A progress dialog and a notice queued behind it.
    root_->ShowMessage("Working", "Loading", 0x10A000, nullptr, nullptr, false);
    root_->ShowMessage("Done", "Loaded", 0x11000, nullptr, nullptr, false);
    cInterfaceDialog* dialog = root_->GetDialog();
    dialog->SetProgressRange(100, 0, true);
    dialog->SetProgress(50, false);
    ScreenFrame();
    EXPECT_NE(Pixel(320, 240) & 0xFFFFFF, 0u) << "the dialog is drawn over the screen";
    DragSliderUp(20);
    EXPECT_FLOAT_EQ(slider_->value, 70.0f) << "the screen gets no input under the dialog";
    SendMessage(dialog, root_.get(), MSG_DIALOG_CLOSED, 0); // the worker is done
    ScreenFrame();
    ASSERT_TRUE(root_->IsDialogOpen()) << "the queued notice shows";
    const cInterfaceButtonCaption* ok = dialog->GetShownButton(0);
    ASSERT_NE(ok, nullptr);
    ClickAt(static_cast<int>(ok->x + ok->width / 2), static_cast<int>(ok->y + ok->height / 2));
    ScreenFrame();
    EXPECT_FALSE(root_->IsDialogOpen());
    DragSliderUp(20);
    EXPECT_FLOAT_EQ(slider_->value, 90.0f) << "the input is back";
}

} // namespace
