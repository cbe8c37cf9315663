// The root screen with its top bar, bottom bar and row headers, the interface root for their questions and the
// key-shortcut table the application would match the frame's keys against.
#pragma once
#include <memory>

#include "arranger/arranger_fixture.h"
#include "core/key_shortcuts.h"
#include "core/language_table_fixture.h"

class cInterfaceGlobal;
class cTrackArrangerBottomBar;
class cTrackRowHeader;
class cTrackTopBar;

class ControlsTest : public ArrangerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A frame as the program runs it: the frame's keys matched against the shortcuts, then the root screen.
    void ControlFrame();
    void ControlFrames(int frames);
    // A left (or right) press and release on the middle of a widget where it was last drawn.
    void Click(const cInterfaceObject* widget, bool right = false);
    // A key pressed for one frame, as the window reports it.
    void PressKey(int sdlKey);

    cTrackArrangerBottomBar& Bar() const;
    cTrackTopBar& Top() const;
    cTrackRowHeader& Row(int track) const;
    cInterfaceObject* BarChild(int childId) const;

    std::unique_ptr<ScopedLanguageTable> texts_;
    KeyShortcutTable shortcuts_;
    cInterfaceGlobal* root_ = nullptr;
};
