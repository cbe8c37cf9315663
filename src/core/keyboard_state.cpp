// Keyboard state: records key messages for the frame.
#include "core/keyboard_state.h"

#include "platform/window/messages.h"
#include "platform/window/virtual_keys.h"

// Collects the key messages that arrive between two frames, with 0 meaning that none came.
// WaitsForFrame tells the caller to hold back a message whose slot is still full, and Clear
// empties the slots so that the next one can be taken.
LRESULT KeyboardState::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM)
{
    const uint32_t key = static_cast<uint32_t>(wParam);
    switch (message) {
    case WM_KEYDOWN:
        if (key >= VK_LEFT && key <= VK_DOWN)
            arrowKey = key;
        if (key == VK_DELETE)
            deleteKey = key;
        lastKeyDown = key;
        keyHeld = 1;
        break;
    case WM_KEYUP:
        lastKeyUp = key;
        keyHeld = 0;
        break;
    case WM_CHAR:
        character = static_cast<uint8_t>(wParam & 0xFF);
        break;
    default:
        break;
    }
    return 0;
}

bool KeyboardState::WaitsForFrame(UINT message) const
{
    switch (message) {
    case WM_KEYDOWN:
        return lastKeyDown != 0;
    case WM_KEYUP:
        return lastKeyUp != 0;
    case WM_CHAR:
        return character != 0;
    default:
        return false;
    }
}

// Leaves keyHeld alone, since a key can stay down over many frames; only a key-up resets it.
void KeyboardState::Clear()
{
    arrowKey = 0;
    deleteKey = 0;
    character = 0;
    lastKeyDown = 0;
    lastKeyUp = 0;
}

bool KeyboardState::IsDownArrow() const
{
    return live && arrowKey == VK_DOWN;
}
