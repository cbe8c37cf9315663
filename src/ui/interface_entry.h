// cInterfaceEntry: any row of a list or a menu, drawn by its container at the row's place; and
// cInterfaceEntryContainer, the common base of lists and menus.
#pragma once

#include "interface_object.h"

class cInterfaceEntry : public cInterfaceObject
{
public:
    using cInterfaceObject::cInterfaceObject;
    // selected: the container's selection is this row; contextRow: it was the last right-clicked.
    virtual void RenderItem(float atX, float atY, bool selected, bool contextRow) = 0;
    // The ground under the row; nothing here.
    virtual void RenderBackground(float, float) {}
    virtual float GetHeight() const = 0;
    virtual float GetWidth() const = 0;
};

class cInterfaceEntryContainer : public cInterfaceObject
{
public:
    using cInterfaceObject::cInterfaceObject;
};
