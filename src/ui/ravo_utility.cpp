// The tool screens' base: background, title, children and the hand-over with the root screen.
#include "ui/ravo_utility.h"

#include "gfx/sprite.h"

namespace {

// The children count from this far below the title offset.
constexpr float kBelowTitle = 3.0f;

} // namespace

cRavoUtility::cRavoUtility(cInterfaceObject* parentObject) : cInterfaceObject(parentObject) {}

cRavoUtility::~cRavoUtility()
{
    children.Destroy();
}

void cRavoUtility::Render(float atX, float atY)
{
    if (backgroundSprite)
        backgroundSprite->Draw(atX, atY, kWhiteColour);
    if (titleSprite)
        titleSprite->Draw(atX + titleOffsetX, atY + titleOffsetY, kWhiteColour);
    children.RenderAll(atX, atY + titleOffsetY + kBelowTitle);
}

void cRavoUtility::Open()
{
    pendingNextScreen = -1;
}

bool cRavoUtility::Close(int32_t nextScreenId)
{
    pendingNextScreen = nextScreenId;
    return true;
}
