// cRavoUtility: the base of the full-screen tool screens (file manager, sample studio, clip archive,
// configuration, CD screen, master effects). The root screen calls Open when a screen becomes current and asks
// Close(next screen) before it leaves it, so that a screen can ask the user first.
#pragma once
#include <cstdint>

#include "ui/child_list.h"
#include "ui/interface_object.h"

class Sprite;

class cRavoUtility : public cInterfaceObject
{
public:
    explicit cRavoUtility(cInterfaceObject* parentObject);
    // The children go before the object part.
    ~cRavoUtility() override;

    // Background at the corner, title at its offset, children from 3 pixels below the title offset. The position
    // is not recorded: the screen keeps what the root screen set.
    void Render(float atX, float atY) override;
    virtual void Open();
    // True: the root screen may switch now. False: the screen asks the user and calls the root screen again.
    virtual bool Close(int32_t nextScreenId);

    cInterfaceChildList children;
    Sprite* titleSprite = nullptr;
    Sprite* backgroundSprite = nullptr;
    float titleOffsetX = 0.0f;
    float titleOffsetY = 0.0f;
    uint32_t utilityWord = 0; // the subclasses' own
    int32_t pendingNextScreen = -1;
};
