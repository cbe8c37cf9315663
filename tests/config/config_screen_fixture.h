// The configuration screen inside the root screen that owns it (the CD screen's tests use it for theirs too), on the real device with the generated skin, the
// key shortcuts made as the application makes them, and frames drawn as the program draws them.
#pragma once
#include <memory>
#include <vector>

#include "common/widget_fixture.h"
#include "config/config_screen.h"
#include "core/key_shortcuts.h"
#include "ui/interface_menu.h"

class TrackGrid;
class cInterfaceGlobal;

class ConfigScreenTest : public WidgetTest
{
protected:
    ConfigScreenTest()
    {
        windowWidth_ = 1024;
        windowHeight_ = 768;
    }
    void SetUp() override;
    void TearDown() override;
    // A frame of the root screen with the open pop-up menu and the interface root's dialog over it.
    void ScreenFrame() override;
    // The configuration screen shown, as the top bar's button shows it.
    void OpenScreen();
    // The dialog's first (confirm) or last button pressed.
    void AnswerDialog(bool confirm);
    bool DialogOpen() const;

    TrackGrid* grid_ = nullptr;
    cConfigScreen* screen_ = nullptr;
    cInterfaceGlobal* root_ = nullptr;
    KeyShortcutTable shortcuts_;
    std::unique_ptr<cPopupMenuHolder> holder_;
    cPopupMenuHolder* savedHolder_ = nullptr;
};
