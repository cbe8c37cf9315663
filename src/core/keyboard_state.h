// The keys that Windows reported in this frame, read by widgets and the shortcut matcher.
#pragma once
#include <cstdint>

#include "platform/win32.h"

struct KeyboardState
{
    uint32_t arrowKey = 0;   // virtual key 37 to 40 pressed this frame
    uint32_t deleteKey = 0;  // 46 when Delete was pressed this frame
    uint8_t character = 0;   // the last WM_CHAR of this frame
    uint32_t lastKeyDown = 0;
    uint32_t lastKeyUp = 0;
    uint8_t live = 1;        // readers see keys only while set
    uint32_t keyHeld = 0;

    LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Whether the message must wait for the next frame: the frame keeps one key down, one key up and one
    // character, and the one it would replace has not been read yet.
    bool WaitsForFrame(UINT message) const;
    void Clear();
    bool IsDownArrow() const;
};
static_assert(sizeof(KeyboardState) == 28);
