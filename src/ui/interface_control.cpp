// The control: its value, its press machine, its value tool tip and the undo record of its changes.
#include "ui/interface_control.h"

#include <cstdio>

#include "core/global_scope.h"
#include "core/sound_fx_manager.h"
#include "core/tfunctor.h"
#include "core/undo_manager.h"
#include "ui/interface_button.h"

namespace {

// Keeps a control's number and turns mouse input into value changes and messages to the parent.
// Update runs the press from idle to held to released, and FinishPress ends it by giving up the
// focus and sending the control's message. SetValue is the common way to change the value: it
// records undo, stores the number, then calls the listener and tells the parent. An undo record
// replays through the same SetValue, so listeners and parent hear of it as of any other change.
constexpr int32_t kControlActionSize = 24;

} // namespace

cInterfaceControl::cInterfaceControl(cInterfaceObject* parentObject) : cInterfaceObject(parentObject) {}

cInterfaceControl::cInterfaceControl(float initialValue, const char* toolTip)
    : cInterfaceObject(nullptr), value(initialValue), toolTipText(toolTip)
{
}

cInterfaceControl::~cInterfaceControl()
{
    delete valueListener;
    valueListener = nullptr;
}

void cInterfaceControl::SetValueListener(TFunctor* newListener)
{
    // Setting the listener already held must not delete it, since the pointer is stored again
    // below.
    if (newListener != valueListener)
        delete valueListener;
    valueListener = newListener;
}

void cInterfaceControl::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    if (message == MSG_SET_VALUE && parameter) {
        const auto* record = reinterpret_cast<const ControlValueMessage*>(parameter);
        SetValue(record->value, record->flags);
    } else if (message == MSG_RESEND_VALUE) {
        // Old and new value are the same here, as nothing changed. The record lives on the stack,
        // so a receiver must not keep its address.
        ControlValueMessage record{this, value, childId, 1, value};
        SendMessage(this, parent, MSG_VALUE_CHANGED, reinterpret_cast<uintptr_t>(&record));
    }
    cInterfaceObject::HandleMessage(sender, message, parameter);
}

void cInterfaceControl::SetValue(float newValue, uint32_t valueFlags)
{
    // Both the control and this call must ask for undo. The record is made before the value is
    // overwritten, because it needs the old one, and it is made for silent changes too.
    if (HasFlags(CONTROL_UNDOABLE_VALUE) && (valueFlags & VALUE_UNDOABLE)) {
        GlobalScope* scope = GlobalScopeOrNull();
        if (scope && scope->undoManager)
            scope->undoManager->AddAction(new cControlSetAction(this, newValue, value, 0), false);
    }
    const float old = value;
    value = newValue;
    if ((valueFlags & VALUE_SILENT) || HasFlags(CONTROL_SILENT))
        return;
    // The new value is already stored, so a listener that reads the control sees it. The listener
    // runs before the parent is told.
    if (valueListener)
        valueListener->Call(this, &listenerData);
    ControlValueMessage record{this, newValue, childId, 1, old};
    SendMessage(this, parent, MSG_VALUE_CHANGED, reinterpret_cast<uintptr_t>(&record));
}

void cInterfaceControl::Update()
{
    if (HasFlags(OBJ_DISABLED)) {
        // A control disabled while it was pressed still lets go of the mouse.
        if (pressState != PRESS_IDLE)
            FinishPress(false);
        return;
    }
    GlobalScope& scope = GetGlobalScope();
    InputState& input = scope.inputState;
    switch (pressState) {
    case PRESS_IDLE:
        if (IsMouseOverWithMargin(hitMarginX, hitMarginY) && IsMouseInHitShape()) {
            OnHover();
            // A press starts only on the frame the button goes down, so dragging a held button
            // onto the control does nothing. The focus is asked for only then, and a refusal
            // leaves the control idle.
            if (input.GetLeftButton().JustPressed() &&
                scope.focusManager.TakeFocus(static_cast<uint32_t>(objectId))) {
                if (HasFlags(OBJ_CLICK_SOUND))
                    PlayInterfaceSound(SFX_CLICK);
                pressState = PRESS_HELD;
                pressX = input.GetMouse().x;
                pressY = input.GetMouse().y;
                valueAtPress = value;
            }
        }
        break;
    case PRESS_HELD:
        // A drag goes on even while a dialog withholds the mouse from the screen.
        Drag(input.GetLiveMouse().x, input.GetLiveMouse().y);
        OnHover();
        // Drag has already run with the final position, and the press is finished by the next
        // Update.
        if (!input.GetLeftButton().down)
            pressState = PRESS_RELEASED;
        break;
    default:
        // The hint of a control let go under the mouse stays through the frame that finishes the press.
        if (IsMouseOverWithMargin(hitMarginX, hitMarginY) && IsMouseInHitShape())
            OnHover();
        FinishPress(true);
        break;
    }
}

void cInterfaceControl::FinishPress(bool notify)
{
    // OnRelease and the message both run before the state returns to idle, so they still see the
    // press. The disabled flag is read after OnRelease, which a subclass may override.
    OnRelease();
    FocusManager& focus = GetGlobalScope().focusManager;
    if (focus.HasFocus(static_cast<uint32_t>(objectId)))
        focus.ReleaseFocus(static_cast<uint32_t>(objectId));
    if (notify && !HasFlags(OBJ_DISABLED))
        SendMessage(this, parent, messageId, reinterpret_cast<uintptr_t>(&state));
    pressState = PRESS_IDLE;
}

void cInterfaceControl::Drag(float, float) {}

void cInterfaceControl::OnRelease() {}

void cInterfaceControl::OnHover()
{
    if (!toolTipText)
        return;
    char valueText[32];
    std::snprintf(valueText, sizeof(valueText), "%.2f", static_cast<double>(value));
    float area[4];
    ToolTipArea(area);
    GetGlobalScope().toolTip.SetText(toolTipText, area, static_cast<uint32_t>(objectId), TOOLTIP_APPEND_VALUE,
                                     valueText);
}

bool cInterfaceControl::ReadScript(const char*, Script&)
{
    return false;
}

void cInterfaceControl::ToolTipArea(float* area) const
{
    area[0] = x;
    area[1] = y;
    area[2] = x + width;
    area[3] = y + height;
}

cControlSetAction::cControlSetAction(cInterfaceControl* target, float valueAfter, float valueBefore,
                                     uint32_t valueFlags)
    : control(target), newValue(valueAfter), oldValue(valueBefore), flags(valueFlags)
{
    size = kControlActionSize;
}

void cControlSetAction::Redo()
{
    Apply(newValue);
}

void cControlSetAction::Undo()
{
    Apply(oldValue);
}

void cControlSetAction::Apply(float to)
{
    if (!control)
        return;
    control->SetValue(to, flags);
    // For these the state follows the value: undoing a change from 0 to 1 sets 0 and then
    // BUTTON_OFF.
    if (dynamic_cast<cInterfaceButton*>(control) || (flags & VALUE_SETS_STATE))
        control->SetState(to == 0.0f ? BUTTON_OFF : BUTTON_ON, flags);
}

const char* cControlSetAction::GetName()
{
    return "Control Set Action";
}
