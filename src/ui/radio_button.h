// cInterfaceRadioButton: a control that owns a grid of latching buttons and keeps exactly one of them lit; its
// value is the index of the lit button, and its choices are undoable.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/interface_control.h"

class cInterfaceButton;
struct ButtonDescriptor;

constexpr uint32_t RADIO_LED_BUTTONS = 0x200; // constructor flag: the buttons are LED buttons

class cInterfaceRadioButton : public cInterfaceControl
{
public:
    // Spacings in design pixels, scaled and cut to whole pixels.
    cInterfaceRadioButton(cInterfaceObject* parentObject, int32_t buttonCount, int32_t columnCount, float spacingX,
                          float spacingY, float initialValue, uint32_t constructionFlags);
    ~cInterfaceRadioButton() override;

    // The buttons in index order, columns left to right, then one row lower.
    void Render(float atX, float atY) override;
    // Orders go to every button too (disabling disables them all), except the group's value and state
    // messages: the value decides which button is lit.
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    void SetValue(float newValue, uint32_t valueFlags) override;
    // Enters the block and each button's "Button%d" sub-block (numbered from 1), reading nothing yet.
    bool ReadScript(const char* blockName, Script& script) override;

    // One descriptor a button, or null for the shared square buttons; every button latches and stays on.
    void SetButtonSprites(const ButtonDescriptor* descriptors);
    // The button of the value lit, every other off, silently.
    void UpdateButtonStates();
    // A button's listener: the group takes the pressed button's index, undoably.
    uint32_t OnButtonPressed(void* sender, void* data);

    cInterfaceButton* GetButton(int32_t index) const;
    int32_t GetCount() const { return count; }

    int32_t columns;
    int32_t count;
    int32_t columnSpacing;
    int32_t rowSpacing;
    std::vector<std::unique_ptr<cInterfaceButton>> buttons;
};
