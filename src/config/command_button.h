// The large command buttons of the configuration and CD screens: a caption and an icon on the shared large face.
#pragma once
#include <cstdint>

class Font;
class TFunctor;
class cInterfaceButtonCaption;
class cInterfaceObject;

struct CommandButtonLook
{
    const char* toolTip;
    const char* caption;
    const char* icon;
    float iconX, iconY;       // design pixels from the button's corner
    float captionX, captionY; // design pixels, from where the face puts the caption
    uint32_t flags;           // added to the face's
};

// Acts once, on the press: a held button would act again every frame. Owns listener.
cInterfaceButtonCaption* MakeCommandButton(cInterfaceObject* parent, const CommandButtonLook& look, Font* font,
                                           TFunctor* listener);
