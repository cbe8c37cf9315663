// The component: a container that relays messages between its parent and its children.
#include "ui/interface_component.h"

// Routes messages by comparing the sender with the parent, so a report from a grandchild climbs
// one component at a time, renamed at each. Drawing and destruction go through the same child
// list, which HandleMessage and SendToChild use for delivery.
cInterfaceComponent::cInterfaceComponent(cInterfaceObject* parentObject) : cInterfaceObject(parentObject) {}

cInterfaceComponent::~cInterfaceComponent()
{
    children.Destroy();
}

void cInterfaceComponent::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    children.RenderAll(atX, atY);
}

void cInterfaceComponent::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    if (sender == parent)
        children.Broadcast(sender, message, parameter);
    else
        SendMessage(this, parent, message, parameter);
}

void cInterfaceComponent::SendToChild(int32_t childId, uint32_t message, uintptr_t parameter)
{
    SendMessage(this, children.FindChild(childId), message, parameter);
}
