// Object ids and the mouse focus: the exclusive right to the mouse while a widget is pressed or dragged.
#pragma once
#include <cstdint>

#include "platform/win32.h"

struct FocusManager
{
    uint32_t nextId = 1;
    uint32_t focusId = 0; // 0: nobody

    // The next process-wide object id; ids are never reused.
    uint32_t NewID() { return nextId++; }
    bool TakeFocus(uint32_t id);
    bool ReleaseFocus(uint32_t id);
    bool HasFocus(uint32_t id) const { return focusId == id; }
    LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
};
static_assert(sizeof(FocusManager) == 8);
