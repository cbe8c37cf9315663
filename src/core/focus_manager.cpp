// Focus manager: who holds the mouse.
#include "core/focus_manager.h"

#include "platform/window/messages.h"

bool FocusManager::TakeFocus(uint32_t id)
{
    // The holder may ask again and still gets true; another id is refused until focusId is back at
    // 0.
    if (focusId != 0 && focusId != id)
        return false;
    focusId = id;
    return true;
}

bool FocusManager::ReleaseFocus(uint32_t id)
{
    if (focusId != id)
        return false;
    focusId = 0;
    return true;
}

LRESULT FocusManager::HandleWindowMessage(UINT message, WPARAM, LPARAM)
{
    // The holder is not told: its later ReleaseFocus then returns false.
    if (message == WM_KILLFOCUS)
        focusId = 0;
    return 0;
}
