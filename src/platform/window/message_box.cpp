// System message boxes on SDL.
#include "platform/window/message_box.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/window/window.h"

namespace {

// Turns Win32-style flags into an SDL message box and answers with the first button when none can
// be shown. ShowAlert reads this owner, which SetAlertOwner stores; it is atomic, so a load on one
// thread cannot race a store on another.
std::atomic<HWND> g_alertOwner{nullptr};

} // namespace

bool IsHeadless()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as unset.
    return !(x11 && *x11) && !(wayland && *wayland);
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT flags)
{
    // The low four bits pick the buttons and the next four the icon: 0x34 splits into MB_YESNO and
    // MB_ICONWARNING, and MB_TOPMOST falls outside both masks.
    const UINT buttons = flags & 0xF;
    const int first = buttons == MB_YESNO ? IDYES : IDOK;
    if (IsHeadless())
        return first;

    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    const UINT icon = flags & 0xF0;
    if (icon == MB_ICONSTOP)
        kind = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING)
        kind = SDL_MESSAGEBOX_WARNING;

    // The Win32 IDs serve as SDL's button ids, so the chosen id needs no mapping back.
    SDL_MessageBoxButtonData choices[2];
    int count = 1;
    if (buttons == MB_YESNO) {
        choices[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        choices[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
        count = 2;
    } else if (buttons == MB_OKCANCEL) {
        choices[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
        choices[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
        count = 2;
    } else {
        // The only button answers both Return and Escape.
        choices[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
    }
    SDL_MessageBoxData data{};
    data.flags = kind;
    data.window = WindowFromHandle(owner);
    data.title = caption ? caption : "";
    data.message = text ? text : "";
    data.numbuttons = count;
    data.buttons = choices;
    int chosen = first;
    if (SDL_ShowMessageBox(&data, &chosen) != 0)
        return first;
    return chosen;
}

void ShowAlert(const char* text)
{
    MessageBox(g_alertOwner.load(), text, "Alert", MB_OK | MB_ICONSTOP);
}

void SetAlertOwner(HWND window)
{
    g_alertOwner.store(window);
}
