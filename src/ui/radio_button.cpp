// The radio group: its buttons, their grid and the one lit button.
#include "ui/radio_button.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/global_scope.h"
#include "core/script.h"
#include "core/tfunctor.h"
#include "ui/interface_button.h"
#include "ui/interface_global.h"

// Keeps a grid of owned buttons in step with the control's value. A press arrives through a
// listener that carries the button's index, goes through SetValue and comes back as a state for
// every button, so a press and a value set from elsewhere share one path. The constructor only
// makes the buttons and lights the initial one; SetButtonSprites must run before a press can reach
// OnButtonPressed. Drawing, message forwarding and script reading walk the same list in index
// order.
cInterfaceRadioButton::cInterfaceRadioButton(cInterfaceObject* parentObject, int32_t buttonCount, int32_t columnCount,
                                             float spacingX, float spacingY, float initialValue,
                                             uint32_t constructionFlags)
    : cInterfaceControl(parentObject), columns(std::max(columnCount, 1)), count(std::max(buttonCount, 0))
{
    const cResolution& resolution = GetGlobalScope().resolution;
    columnSpacing = static_cast<int32_t>(resolution.ScaledX(spacingX));
    rowSpacing = static_cast<int32_t>(resolution.ScaledY(spacingY));
    buttons.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        if (constructionFlags & RADIO_LED_BUTTONS)
            buttons.push_back(std::make_unique<cInterfaceButtonLED>());
        else
            buttons.push_back(std::make_unique<cInterfaceButton>());
    }
    // Assigned directly rather than through SetValue, and before the undoable flag is set, so the
    // initial choice is not handled as a change.
    value = initialValue;
    UpdateButtonStates();
    flags |= CONTROL_UNDOABLE_VALUE;
}

cInterfaceRadioButton::~cInterfaceRadioButton()
{
    buttons.clear();
}

void cInterfaceRadioButton::SetButtonSprites(const ButtonDescriptor* descriptors)
{
    for (int32_t i = 0; i < count; ++i) {
        cInterfaceButton& button = *buttons[static_cast<size_t>(i)];
        if (descriptors)
            button.SetFromDescriptor(descriptors[i]);
        else if (cInterfaceGlobal* root = GetInterfaceRoot())
            root->SetupSquareButton(&button, nullptr);
        // Added after the set-up, so both flags hold whatever the descriptor or the square-button
        // set-up left in flags.
        button.flags |= BUTTON_LATCHING | BUTTON_STAYS_ON;
        // The index travels in the listener's data pointer, and OnButtonPressed casts it back to a
        // number.
        button.SetListener(new TSpecificFunctor<cInterfaceRadioButton>(this, &cInterfaceRadioButton::OnButtonPressed),
                           static_cast<uintptr_t>(i));
    }
}

void cInterfaceRadioButton::UpdateButtonStates()
{
    // The cast cuts the fraction, so 2.7 lights button 2; a value such as -1 or count matches no
    // index and leaves every button off.
    const int32_t lit = static_cast<int32_t>(value);
    for (int32_t i = 0; i < count; ++i)
        buttons[static_cast<size_t>(i)]->SetState(i == lit ? BUTTON_ON : BUTTON_OFF, STATE_SILENT);
}

uint32_t cInterfaceRadioButton::OnButtonPressed(void*, void* data)
{
    SetValue(static_cast<float>(reinterpret_cast<uintptr_t>(data)), VALUE_UNDOABLE);
    return 0;
}

void cInterfaceRadioButton::SetValue(float newValue, uint32_t valueFlags)
{
    // This goes first because UpdateButtonStates lights the button from the stored value, not from
    // newValue.
    cInterfaceControl::SetValue(newValue, valueFlags);
    UpdateButtonStates();
}

void cInterfaceRadioButton::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    float bx = atX;
    float by = atY;
    for (int32_t i = 0; i < count; ++i) {
        buttons[static_cast<size_t>(i)]->Render(bx, by);
        bx += static_cast<float>(columnSpacing);
        // With 3 columns the row ends after buttons 2 and 5. The constructor raises columns to at
        // least 1, which keeps this remainder from dividing by 0.
        if (i % columns == columns - 1) {
            bx = atX;
            by += static_cast<float>(rowSpacing);
        }
    }
}

void cInterfaceRadioButton::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    // A value or a state sent to every button would light them all and make each report a press of its own.
    if (message != MSG_SET_VALUE && message != MSG_RESEND_VALUE && message != MSG_SET_STATE)
        for (const std::unique_ptr<cInterfaceButton>& button : buttons)
            SendMessage(sender, button.get(), message, parameter);
    // The group itself still takes every message, including the three held back from the buttons.
    cInterfaceControl::HandleMessage(sender, message, parameter);
}

bool cInterfaceRadioButton::ReadScript(const char* blockName, Script& script)
{
    if (!script.EnterNode(blockName))
        return false;
    // A button's sub-block may be absent, so missing nodes go unreported during the loop and the
    // caller's setting is put back afterwards.
    const bool report = script.GetReportMissing();
    script.SetReportMissing(false);
    for (int32_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Button%d", i + 1);
        if (script.EnterNode(name))
            script.LeaveNode();
    }
    script.SetReportMissing(report);
    return script.LeaveNode();
}

cInterfaceButton* cInterfaceRadioButton::GetButton(int32_t index) const
{
    // An index outside the group gives null; the button returned stays owned by the group.
    return index >= 0 && index < count ? buttons[static_cast<size_t>(index)].get() : nullptr;
}
