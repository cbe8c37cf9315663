// The widget fixture with the interface root and the pop-up menu holder built, and the program's frame order
// around them: the pulses, the input's begin, the open menu's input, the root's begin (input withheld while a
// dialog is open), the screen, the open menu, the root's dialog on top.
#pragma once
#include <functional>
#include <memory>

#include "core/language_table_fixture.h"
#include "common/widget_fixture.h"
#include "ui/interface_menu.h"

class cInterfaceGlobal;
class cInterfaceDialog;

class DialogTest : public WidgetTest
{
protected:
    DialogTest()
    {
        windowWidth_ = 640;
        windowHeight_ = 480;
    }
    void SetUp() override;
    void TearDown() override;

    // One frame of the program: screen draws under the root's input rules, then the dialog is drawn.
    void RootFrame(const std::function<void()>& screen = {});
    void RootFrames(int frames, uint32_t step, const std::function<void()>& screen = {});
    // Presses and releases the left button at a point, one frame each.
    void ClickAt(int atX, int atY, const std::function<void()>& screen = {});
    // Where a shown button of the dialog was drawn, its middle.
    void ButtonMiddle(int place, int* outX, int* outY) const;
    void ClickButton(int place, const std::function<void()>& screen = {});

    std::unique_ptr<ScopedLanguageTable> texts_; // the shipped table: the buttons' captions and answer letters
    cPopupMenuHolder holder_;
    cPopupMenuHolder* savedHolder_ = nullptr;
    cInterfaceGlobal* root_ = nullptr;
    cInterfaceDialog* dialog_ = nullptr;
};
