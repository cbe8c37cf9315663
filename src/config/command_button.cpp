// The large command buttons.
#include "config/command_button.h"

#include "ui/interface_button.h"

cInterfaceButtonCaption* MakeCommandButton(cInterfaceObject* parent, const CommandButtonLook& look, Font* font,
                                           TFunctor* listener)
{
    // The flags given in the look are added to BUTTON_MOMENTARY, never put in its place, so a
    // caller can extend the button's behaviour but cannot turn the momentary press off. A look
    // without extras passes 0.
    const ButtonDescriptor face = {"FileLargeButton", nullptr, "FileLargeButtonOver", "FileLargeButtonColl",
                                   look.toolTip, 0, BUTTON_MOMENTARY | look.flags};
    auto* button = new cInterfaceButtonCaption(parent, &face, look.caption, look.icon, nullptr, font);
    button->SetIconOffset(look.iconX, look.iconY);
    button->SetCaptionOffset(look.captionX, look.captionY);
    button->SetListener(listener, 0);
    return button;
}
