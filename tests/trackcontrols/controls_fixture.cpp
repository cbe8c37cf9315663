// The controls' fixture.
#include "controls_fixture.h"

#include "arranger/track_bottom_bar.h"
#include "arranger/track_row_header.h"
#include "arranger/track_top_bar.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/language_table_fixture.h"
#include "ui/interface_global.h"
#include "ui/text_input.h"

// Builds the arranger's screen, then adds an interface root and a shortcut table, and drives them
// all with simulated mouse and keyboard input. Tests queue input and call ControlFrames, which
// moves the clock on and runs ControlFrame; that matches the frame's keys first and draws the grid
// and the root after. The global scope holds plain pointers to the root and the table, so SetUp
// publishes them and TearDown withdraws them.
void ControlsTest::SetUp()
{
    // The shipped texts before the screens are built: the bars keep the texts they were made with.
    texts_ = std::make_unique<ScopedLanguageTable>(ReadWholeFile(PULSEMILL_SOURCE_DIR "/data/Language/Language.csv"));
    ArrangerTest::SetUp();
    if (HasFatalFailure())
        return;
    GlobalScope& scope = Scope();
    root_ = new cInterfaceGlobal;
    scope.interfaceRoot = root_;
    BindInterfaceRoot(root_);
    CreateKeyShortcuts(shortcuts_);
    scope.keyShortcuts = &shortcuts_;
    ASSERT_NE(grid_->GetTopBar(), nullptr);
    ASSERT_NE(grid_->GetArrangerBottomBar(), nullptr);
    ControlFrames(2);
}

// The shortcut pointer goes before the base teardown, but the root is deleted after it, so the
// screens can still reach the root while they are taken down. The texts go last.
void ControlsTest::TearDown()
{
    GlobalScope& scope = Scope();
    scope.keyShortcuts = nullptr;
    ArrangerTest::TearDown();
    BindInterfaceRoot(nullptr);
    if (scope.interfaceRoot == root_)
        scope.interfaceRoot = nullptr;
    delete root_;
    root_ = nullptr;
    texts_.reset();
}

void ControlsTest::ControlFrame()
{
    Frame([this] {
        // As the application: a field that used the keyboard, or an open dialog, keeps the shortcuts quiet.
        const bool typing = ConsumeTextInputFlag();
        // The typing flag is consumed on its own line, so it is cleared even when a dialog is
        // open.
        if (typing || root_->IsDialogOpen()) {
            shortcuts_.ClearPressedMatch();
        } else {
            const KeyboardState& keys = Scope().keyboardState;
            shortcuts_.MatchKeyDown(keys.lastKeyDown);
            shortcuts_.MatchKeyUp(keys.lastKeyUp);
        }
        root_->BeginFrame();
        grid_->Render(0.0f, 0.0f);
        root_->Render(-1.0f, -1.0f);
    });
}

void ControlsTest::ControlFrames(int frames)
{
    for (int i = 0; i < frames; ++i) {
        Advance(16);
        ControlFrame();
    }
}

// Move, press and release each get a frame of their own, so the widget sees them as separate
// states. A widget at x 100 with width 41 is hit at 120, as the fraction is cut off.
void ControlsTest::Click(const cInterfaceObject* widget, bool right)
{
    ASSERT_NE(widget, nullptr);
    MoveTo(static_cast<int>(widget->x + widget->width / 2), static_cast<int>(widget->y + widget->height / 2));
    ControlFrames(1);
    right ? PressRight() : PressLeft();
    ControlFrames(1);
    right ? ReleaseRight() : ReleaseLeft();
    ControlFrames(1);
}

void ControlsTest::PressKey(int sdlKey)
{
    KeyDown(sdlKey);
    ControlFrames(1);
}

cTrackArrangerBottomBar& ControlsTest::Bar() const
{
    return *grid_->GetArrangerBottomBar();
}

cTrackTopBar& ControlsTest::Top() const
{
    return *grid_->GetTopBar();
}

cTrackRowHeader& ControlsTest::Row(int track) const
{
    return *arranger_->GetRowHeader(track);
}

cInterfaceObject* ControlsTest::BarChild(int childId) const
{
    return Bar().children.FindChild(childId);
}
