// The sprite and the untextured quad.
#include "ui/interface_sprite.h"

#include "core/global_scope.h"
#include "gfx/batch_renderer.h"
#include "gfx/sprite.h"
#include "gfx/sprite_manager.h"
#include "platform/log/debug_log.h"

// Both widgets are built without a parent, take their size in the constructor, and on each Render
// store the position before they draw, so x and y tell where the widget last stood. The sprite is
// borrowed: nothing here deletes it. FindInterfaceSprite looks one up by name and may return null,
// which the constructor and Render both accept.
cInterfaceSprite::cInterfaceSprite(Sprite* spriteToDraw) : cInterfaceObject(nullptr), sprite(spriteToDraw)
{
    ASSERT_AT(sprite != nullptr, "InterfaceObject", 141);
    if (!sprite)
        return;
    width = static_cast<float>(sprite->GetWidth());
    height = static_cast<float>(sprite->GetHeight());
}

void cInterfaceSprite::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    if (sprite)
        sprite->Draw(atX, atY, HasFlags(OBJ_GREYED) ? kGreyColour : kWhiteColour);
}

cInterfaceUntexturedRect::cInterfaceUntexturedRect(float cx0, float cy0, uint32_t colour0, float cx1, float cy1,
                                                   uint32_t colour1, float cx2, float cy2, uint32_t colour2,
                                                   float cx3, float cy3, uint32_t colour3)
    : cInterfaceObject(nullptr), x0(cx0), y0(cy0), x1(cx1), y1(cy1), x2(cx2), y2(cy2), x3(cx3), y3(cy3),
      c0(colour0), c1(colour1), c2(colour2), c3(colour3)
{
    // The size is read from the top and left edges alone: corners 0 at (0, 0), 1 at (40, 0) and 2
    // at (0, 12) give 40 by 12, wherever corner 3 lies.
    width = x1 - x0;
    height = y2 - y1;
}

void cInterfaceUntexturedRect::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    DrawColouredQuad(atX + x0, atY + y0, c0, atX + x1, atY + y1, c1, atX + x2, atY + y2, c2, atX + x3, atY + y3, c3);
}

Sprite* FindInterfaceSprite(const char* name)
{
    GlobalScope* scope = GlobalScopeOrNull();
    if (!scope || !scope->spriteManager || !name) {
        WriteDebugLog("No sprites to find %s in\n", name ? name : "(none)");
        return nullptr;
    }
    return scope->spriteManager->FindSprite(name, true);
}
