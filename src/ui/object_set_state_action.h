// cObjectSetStateAction: the undo record of an interface object's state change.
#pragma once
#include <cstdint>

#include "core/undo_action.h"
#include "interface_object.h"

// A recorded state change: Redo sets the new state again and Undo the old one, both notifying but never
// recording again.
class cObjectSetStateAction : public cUndoAction
{
public:
    cObjectSetStateAction(cInterfaceObject* target, int32_t stateAfter, int32_t stateBefore, uint32_t stateMode);
    void Redo() override;
    void Undo() override;
    const char* GetName() override;

    cInterfaceObject* object;
    int32_t newState;
    int32_t oldState;
    uint32_t mode; // always 0
};
