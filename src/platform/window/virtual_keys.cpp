// SDL keys to Windows virtual-key codes.
#include "platform/window/virtual_keys.h"

#include <SDL.h>

// Maps SDL key codes to Windows virtual-key codes and tells whether such a code is held. Letters,
// digits, function keys and keypad 1 to 9 lie in unbroken runs and are computed by offset; the
// others are looked up in the table. IsVirtualKeyDown maps the held keys through the same
// function, so its answers and the key messages agree on the codes.
uint32_t VirtualKeyFromSDL(int32_t key)
{
    // SDL names a letter key by its lower-case character, Windows by the capital: SDLK_c becomes
    // 0x43.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<uint32_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<uint32_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<uint32_t>(key - SDLK_F1);
    // SDL's codes for F13 to F24 do not follow on from F12, so they need their own run; F13
    // becomes 0x70 + 12 = 0x7C.
    if (key >= SDLK_F13 && key <= SDLK_F24)
        return VK_F1 + 12 + static_cast<uint32_t>(key - SDLK_F13);
    // SDL numbers keypad 0 after keypad 9, so it is left to the table.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<uint32_t>(key - SDLK_KP_1);

    struct Pair {
        int32_t sdl;
        uint32_t vk;
    };
    static const Pair table[] = {
        {SDLK_BACKSPACE, VK_BACK},   {SDLK_TAB, VK_TAB},         {SDLK_CLEAR, VK_CLEAR},
        {SDLK_RETURN, VK_RETURN},    {SDLK_KP_ENTER, VK_RETURN}, {SDLK_PAUSE, VK_PAUSE},
        {SDLK_CAPSLOCK, VK_CAPITAL}, {SDLK_ESCAPE, VK_ESCAPE},   {SDLK_SPACE, VK_SPACE},
        {SDLK_PAGEUP, VK_PRIOR},     {SDLK_PAGEDOWN, VK_NEXT},   {SDLK_END, VK_END},
        {SDLK_HOME, VK_HOME},        {SDLK_LEFT, VK_LEFT},       {SDLK_UP, VK_UP},
        {SDLK_RIGHT, VK_RIGHT},      {SDLK_DOWN, VK_DOWN},       {SDLK_SELECT, VK_SELECT},
        {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE},
        {SDLK_HELP, VK_HELP},        {SDLK_LGUI, VK_LWIN},       {SDLK_RGUI, VK_RWIN},
        {SDLK_APPLICATION, VK_APPS}, {SDLK_KP_0, VK_NUMPAD0},    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
        {SDLK_KP_PLUS, VK_ADD},      {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_PERIOD, VK_DECIMAL},
        {SDLK_KP_DIVIDE, VK_DIVIDE}, {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL},
        // Windows reports the generic modifier codes in key messages.
        {SDLK_LSHIFT, VK_SHIFT},     {SDLK_RSHIFT, VK_SHIFT},    {SDLK_LCTRL, VK_CONTROL},
        {SDLK_RCTRL, VK_CONTROL},    {SDLK_LALT, VK_MENU},       {SDLK_RALT, VK_MENU},
        {SDLK_SEMICOLON, VK_OEM_1},  {SDLK_EQUALS, VK_OEM_PLUS}, {SDLK_PLUS, VK_OEM_PLUS},
        {SDLK_COMMA, VK_OEM_COMMA},  {SDLK_LESS, VK_OEM_COMMA},  {SDLK_MINUS, VK_OEM_MINUS},
        {SDLK_UNDERSCORE, VK_OEM_MINUS}, {SDLK_PERIOD, VK_OEM_PERIOD}, {SDLK_GREATER, VK_OEM_PERIOD},
        {SDLK_SLASH, VK_OEM_2},      {SDLK_QUESTION, VK_OEM_2},  {SDLK_BACKQUOTE, VK_OEM_3},
        {SDLK_LEFTBRACKET, VK_OEM_4}, {SDLK_BACKSLASH, VK_OEM_5}, {SDLK_RIGHTBRACKET, VK_OEM_6},
        {SDLK_QUOTE, VK_OEM_7},      {SDLK_QUOTEDBL, VK_OEM_7},
    };
    for (const Pair& pair : table)
        if (pair.sdl == key)
            return pair.vk;
    return 0;
}

bool IsVirtualKeyDown(uint32_t virtualKey)
{
    int count = 0;
    // The array belongs to SDL and changes as events are pumped; it must not be freed.
    const Uint8* keys = SDL_GetKeyboardState(&count);
    if (!keys)
        return false;
    // Several keys can share one code, so the held keys are mapped forward instead of the code
    // backward. Either Shift key thus answers for VK_SHIFT.
    for (int scancode = 0; scancode < count; ++scancode)
        if (keys[scancode] &&
            VirtualKeyFromSDL(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode))) == virtualKey)
            return true;
    return false;
}
