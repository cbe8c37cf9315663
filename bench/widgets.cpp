// A screen of 300 buttons and controls on Mesa, every one hit-tested and drawn every frame while the mouse moves
// over them and presses: whole frames (frames per second), and the hit tests and state updates alone, the CPU
// share of a frame that the widgets themselves take (goal: under 1 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/global_scope.h"
#include "platform/window/messages.h"
#include "skin_screen.h"
#include "ui/interface_button.h"
#include "ui/interface_component.h"
#include "ui/radio_button.h"

namespace {

constexpr int kPlainButtons = 200;
constexpr int kCheckBoxes = 60;
constexpr int kRadioGroups = 8;
constexpr int kRadioButtons = 5; // 200 + 60 + 8 x 5 = 300
constexpr float kCell = 30.0f;
constexpr int kColumns = 32;
const ButtonDescriptor kSquare{"SquareButtonOff", "SquareButtonOn", nullptr, "SQUARE_BUTTON_COLL", "A hint", 0, 0};
// Every mode a screen uses, in turn.
const uint32_t kModes[] = {0, BUTTON_LATCHING, BUTTON_MOMENTARY, BUTTON_REPEATING};

class WidgetScreen
{
public:
    WidgetScreen()
    {
        if (!TheScreen().Ready())
            return;
        root_ = std::make_unique<cInterfaceComponent>(nullptr);
        int slot = 0;
        auto place = [&](cInterfaceObject* widget, int slots) {
            const float x = 8.0f + static_cast<float>(slot % kColumns) * kCell;
            const float y = 8.0f + static_cast<float>(slot / kColumns) * kCell;
            root_->children.AddChild(widget, x, y, slot, root_.get(), CHILD_OWNED);
            slot += slots;
        };
        for (int i = 0; i < kPlainButtons; ++i) {
            ButtonDescriptor descriptor = kSquare;
            descriptor.flags = kModes[i % 4];
            auto* button = new cInterfaceButton(root_.get(), &descriptor);
            buttons_.push_back(button);
            place(button, 1);
        }
        for (int i = 0; i < kCheckBoxes; ++i) {
            auto* box = new cInterfaceCheckBox(root_.get(), "Check");
            buttons_.push_back(box);
            place(box, 4);
        }
        const ButtonDescriptor squares[kRadioButtons] = {kSquare, kSquare, kSquare, kSquare, kSquare};
        for (int i = 0; i < kRadioGroups; ++i) {
            auto* group = new cInterfaceRadioButton(root_.get(), kRadioButtons, kRadioButtons, kCell, kCell, 0.0f, 0);
            group->SetButtonSprites(squares);
            for (int b = 0; b < kRadioButtons; ++b)
                buttons_.push_back(group->GetButton(b));
            place(group, kRadioButtons);
        }
    }

    bool Ready() const { return root_ != nullptr; }

    // The mouse wanders over the widgets and the left button goes down and up every few frames, as the window
    // would report it.
    void MoveTheMouse()
    {
        ++frame_;
        InputState& input = GetGlobalScope().inputState;
        const int x = 12 + (frame_ * 7) % (kColumns * static_cast<int>(kCell));
        const int y = 12 + (frame_ / 13 * 11) % 560;
        input.HandleWindowMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        if (frame_ % 6 == 0)
            input.HandleWindowMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        if (frame_ % 6 == 3)
            input.HandleWindowMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    // One frame as the program runs it, without the present.
    void Frame()
    {
        GlobalScope& scope = GetGlobalScope();
        MoveTheMouse();
        scope.inputState.BeginFrame();
        root_->Render(0, 0);
        scope.toolTip.Update();
        scope.inputState.EndFrame();
    }

    // The hit tests and state updates of every widget, without drawing them.
    void UpdateOnly()
    {
        GlobalScope& scope = GetGlobalScope();
        MoveTheMouse();
        scope.inputState.BeginFrame();
        for (cInterfaceButton* button : buttons_)
            button->Update();
        scope.inputState.EndFrame();
    }

private:
    std::unique_ptr<cInterfaceComponent> root_;
    std::vector<cInterfaceButton*> buttons_; // every button of the screen, owned by the root or the groups
    int frame_ = 0;
};

WidgetScreen& TheWidgets()
{
    static WidgetScreen screen;
    return screen;
}

void WidgetScreenFrames(benchmark::State& state)
{
    WidgetScreen& widgets = TheWidgets();
    if (!widgets.Ready()) {
        state.SkipWithError("no device or no skin");
        return;
    }
    Frames(state, [&widgets] { widgets.Frame(); });
}
BENCHMARK(WidgetScreenFrames)->Unit(benchmark::kMillisecond);

void WidgetHitTestsAndUpdates(benchmark::State& state)
{
    WidgetScreen& widgets = TheWidgets();
    if (!widgets.Ready()) {
        state.SkipWithError("no device or no skin");
        return;
    }
    widgets.Frame(); // every widget knows where it is drawn
    for (auto _ : state)
        widgets.UpdateOnly();
}
BENCHMARK(WidgetHitTestsAndUpdates)->Unit(benchmark::kMicrosecond);

} // namespace
