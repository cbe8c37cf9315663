// The dialog fixture: the interface root on the test device, and the program's frame around it.
#include "dialog_fixture.h"

#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/language_table_fixture.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"

// Builds an interface root for a test, publishes it in the global scope and drives the program's
// frame through it. The helpers draw by way of RootFrame: ClickButton asks ButtonMiddle for a
// point, and ClickAt turns that point into a press frame and a release frame. The point comes from
// the button's own place and size, so a frame has to draw the dialog before it is clicked.
// TearDown unbinds the root before deleting it.
void DialogTest::SetUp()
{
    WidgetTest::SetUp();
    // A fatal assertion leaves just the function it fails in, so the base's failure has to be
    // checked before anything is built on it.
    if (HasFatalFailure())
        return;
    texts_ = std::make_unique<ScopedLanguageTable>(ReadWholeFile(PULSEMILL_SOURCE_DIR "/data/Language/Language.csv"));
    GlobalScope& scope = Scope();
    scope.screenWidth = static_cast<float>(windowWidth_);
    scope.screenHeight = static_cast<float>(windowHeight_);
    savedHolder_ = scope.popupMenuHolder;
    scope.popupMenuHolder = &holder_;
    root_ = new cInterfaceGlobal;
    scope.interfaceRoot = root_;
    BindInterfaceRoot(root_);
    dialog_ = root_->GetDialog();
}

void DialogTest::TearDown()
{
    GlobalScope& scope = Scope();
    BindInterfaceRoot(nullptr);
    // The scope is cleared only if it still holds this root, so another one put there by a test is
    // left alone.
    if (scope.interfaceRoot == root_)
        scope.interfaceRoot = nullptr;
    delete root_;
    root_ = nullptr;
    dialog_ = nullptr;
    holder_.menu = nullptr;
    scope.popupMenuHolder = savedHolder_;
    texts_.reset();
    WidgetTest::TearDown();
}

void DialogTest::RootFrame(const std::function<void()>& screen)
{
    root_->UpdatePulses();
    Frame([&] {
        holder_.Update();
        root_->BeginFrame();
        if (screen)
            screen();
        holder_.Render();
        root_->Render(-1.0f, -1.0f);
    });
}

void DialogTest::RootFrames(int frames, uint32_t step, const std::function<void()>& screen)
{
    for (int i = 0; i < frames; ++i) {
        Advance(step);
        RootFrame(screen);
    }
}

void DialogTest::ClickAt(int atX, int atY, const std::function<void()>& screen)
{
    MoveTo(atX, atY);
    Advance(20);
    PressLeft();
    RootFrame(screen);
    Advance(20);
    ReleaseLeft();
    RootFrame(screen);
}

void DialogTest::ButtonMiddle(int place, int* outX, int* outY) const
{
    const cInterfaceButtonCaption* button = dialog_->GetShownButton(place);
    ASSERT_NE(button, nullptr) << "no button in place " << place;
    *outX = static_cast<int>(button->x + button->width * 0.5f);
    *outY = static_cast<int>(button->y + button->height * 0.5f);
}

void DialogTest::ClickButton(int place, const std::function<void()>& screen)
{
    int bx = 0, by = 0;
    ButtonMiddle(place, &bx, &by);
    ClickAt(bx, by, screen);
}
