// cUndoAction: the base's own operations.
#include "core/undo_action.h"

cUndoAction::~cUndoAction() = default;

int32_t cUndoAction::GetSize()
{
    return size;
}

const char* cUndoAction::GetName()
{
    return "Unnamed Action";
}
