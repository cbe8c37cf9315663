// cInterfaceComponent: an interface object that owns a child list. It distributes its parent's orders to all of
// its children and passes its children's reports up to its own parent under its own name.
#pragma once
#include <cstdint>

#include "ui/child_list.h"
#include "ui/interface_object.h"

class cInterfaceComponent : public cInterfaceObject
{
public:
    explicit cInterfaceComponent(cInterfaceObject* parentObject);
    // The children go before the object part.
    ~cInterfaceComponent() override;

    // Records the position and draws every child at its offset from it.
    void Render(float atX, float atY) override;
    // From the parent: to every child, the parent still named as sender. From anyone else: up to the parent.
    void HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter) override;
    // To the child of that child id; nothing when there is none.
    void SendToChild(int32_t childId, uint32_t message, uintptr_t parameter);

    cInterfaceChildList children;
};
