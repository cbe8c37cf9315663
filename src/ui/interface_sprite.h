// The two drawing leaves of the widget family: cInterfaceSprite draws one sprite, cInterfaceUntexturedRect one
// quad with a colour at each corner.
#pragma once
#include <cstdint>

#include "interface_object.h"

class Sprite;

class cInterfaceSprite : public cInterfaceObject
{
public:
    // Takes the sprite's size. Without a sprite (a lookup that failed) the widget is 0 by 0 and draws nothing.
    explicit cInterfaceSprite(Sprite* spriteToDraw);
    // Unscaled, in grey while OBJ_GREYED is set, else in white.
    void Render(float atX, float atY) override;

    Sprite* sprite;
};

class cInterfaceUntexturedRect : public cInterfaceObject
{
public:
    // Corners relative to the position: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; colours ARGB.
    cInterfaceUntexturedRect(float cx0, float cy0, uint32_t colour0, float cx1, float cy1, uint32_t colour1, float cx2,
                             float cy2, uint32_t colour2, float cx3, float cy3, uint32_t colour3);
    // One quad, the corner colours blended across it.
    void Render(float atX, float atY) override;

    float x0, y0, x1, y1, x2, y2, x3, y3;
    uint32_t c0, c1, c2, c3;
};

// The sprite of that name with reporting (a miss is dumped and logged by the sprite manager); null without one
// or without sprites. The skin test reads the names passed to it.
Sprite* FindInterfaceSprite(const char* name);
