// SDL events as window messages, and the queue of posted messages.
#include "platform/window/window_messages.h"

#include <SDL.h>

#include "platform/capture/capture.h"
#include "platform/text/code_page.h"
#include "platform/window/messages.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window.h"

namespace {

// Turns SDL events into window messages and hands them out through one queue, shared with the
// messages the program posts. PeekMessage empties this queue before it polls SDL, passes each
// polled event to TranslateEvent and queues whatever comes back. PutBackMessage returns a message
// to the front, and WaitForMessage sleeps until there may be something to fetch. The queue has no
// lock, so its users must stay on one thread.
std::deque<MSG>& Queue()
{
    static std::deque<MSG> queue;
    return queue;
}

WPARAM MouseKeyFlags()
{
    // Buttons and modifiers are read when the event is translated; they are not taken from the
    // event itself.
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    const SDL_Keymod mods = SDL_GetModState();
    WPARAM flags = 0;
    if (buttons & SDL_BUTTON_LMASK)
        flags |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        flags |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK)
        flags |= MK_MBUTTON;
    if (mods & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (mods & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

// Decodes UTF-8 text into code points; malformed bytes are skipped.
void DecodeUtf8(const char* text, std::vector<uint32_t>& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t cp = 0;
        int extra = 0;
        if (*p < 0x80) {
            cp = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            // The lead byte gives the top bits and each following byte six more: C3 A9 in hex
            // gives 3, then (3 << 6) | 0x29 = 0xE9.
            cp = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            extra = 3;
        } else {
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p) {
            // The closing zero byte fails this test too, so a sequence cut short never reads past
            // the end. The failing byte is not consumed and is tried again as a lead byte.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
        }
        if (ok)
            out.push_back(cp);
    }
}

// Keeps out events of other windows; a null handle matches no event.
bool ForWindow(Uint32 windowId, HWND window)
{
    SDL_Window* sdl = WindowFromHandle(window);
    return sdl && SDL_GetWindowID(sdl) == windowId;
}

} // namespace

// Appends the messages for one event to out without clearing it. An event may give none, one or
// several, and each carries the given window as its receiver.
void TranslateEvent(const SDL_Event& event, HWND window, std::vector<MSG>& out)
{
    auto emit = [&](UINT message, WPARAM wParam, LPARAM lParam) { out.push_back({window, message, wParam, lParam}); };

    switch (event.type) {
    case SDL_QUIT:
        // A request from the desktop (SIGTERM, SIGINT, logout) to end the program.
        emit(WM_QUERYENDSESSION, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        if (!ForWindow(event.window.windowID, window))
            break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            emit(WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            emit(WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED: {
            int w = 0, h = 0;
            // The event itself brings no size, so the window is asked; the width goes in the low
            // half and the height in the high half.
            SDL_GetWindowSize(WindowFromHandle(window), &w, &h);
            emit(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(w, h));
            break;
        }
        case SDL_WINDOWEVENT_RESTORED: {
            int w = 0, h = 0;
            SDL_GetWindowSize(WindowFromHandle(window), &w, &h);
            emit(WM_SIZE, SIZE_RESTORED, MAKELPARAM(w, h));
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_LOST:
            emit(WM_KILLFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            emit(WM_SETFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            emit(WM_PAINT, 0, 0);
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEMOTION:
        // Positions are relative to the window and can be negative while the mouse is captured;
        // handlers read them with the signed helpers.
        if (ForWindow(event.motion.windowID, window))
            emit(WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (!ForWindow(event.button.windowID, window))
            break;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        UINT message = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            break;
        case SDL_BUTTON_RIGHT:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            break;
        case SDL_BUTTON_MIDDLE:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            break;
        default:
            break;
        }
        // The window class has no double-click style, so a second click is a plain button down.
        if (message)
            emit(message, MouseKeyFlags(), MAKELPARAM(event.button.x, event.button.y));
        break;
    }
    case SDL_MOUSEWHEEL: {
        // A purely sideways scroll has y at 0 and gives no message.
        if (!ForWindow(event.wheel.windowID, window) || event.wheel.y == 0)
            break;
        // With a flipped (natural) wheel SDL reports the opposite sign; turning it back keeps
        // positive as away from the user.
        int y = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            y = -y;
        int mx = 0, my = 0;
        // Wheel messages carry desktop coordinates, as on Windows, unlike the other mouse messages
        // here.
        SDL_GetGlobalMouseState(&mx, &my);
        // One notch towards the user gives -120, stored in the high half as 0xFF88 above the key
        // flags.
        emit(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeyFlags()), y * WHEEL_DELTA), MAKELPARAM(mx, my));
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (!ForWindow(event.key.windowID, window))
            break;
        const uint32_t vk = VirtualKeyFromSDL(event.key.keysym.sym);
        // Keys without a virtual-key code send no key message; a character they type still arrives
        // as SDL_TEXTINPUT.
        if (!vk)
            break;
        const bool down = event.type == SDL_KEYDOWN;
        // Repeat count 1, the scan code, the previous-state bit on repeats and the transition bit on release.
        uint32_t bits = 1u | ((static_cast<uint32_t>(event.key.keysym.scancode) & 0xFFu) << 16);
        // The A key, scan code 4 in SDL, gives 0x00040001 when pressed, 0x40040001 on a repeat and
        // 0xC0040001 on release.
        if (!down)
            bits |= 0xC0000000u;
        else if (event.key.repeat)
            bits |= 0x40000000u;
        // The key message goes out before its WM_CHAR, the order Windows programs expect.
        emit(down ? WM_KEYDOWN : WM_KEYUP, vk, static_cast<LPARAM>(bits));
        // Keys that type control characters, as Windows' translation gives them.
        if (down && (vk == VK_RETURN || vk == VK_BACK || vk == VK_ESCAPE || vk == VK_TAB))
            emit(WM_CHAR, vk, static_cast<LPARAM>(bits));
        break;
    }
    case SDL_TEXTINPUT: {
        if (!ForWindow(event.text.windowID, window))
            break;
        std::vector<uint32_t> codePoints;
        DecodeUtf8(event.text.text, codePoints);
        for (uint32_t cp : codePoints) {
            const int byte = NarrowCodePoint(cp);
            // Control characters are left out here; Return, Backspace, Escape and Tab get their
            // WM_CHAR from the key branch.
            if (byte >= 0x20)
                emit(WM_CHAR, static_cast<WPARAM>(byte), 1);
        }
        break;
    }
    // SDL gives a device index for an added device but an instance id for a removed one, so the
    // flag passed on also tells how to read the number.
    case SDL_AUDIODEVICEADDED:
    case SDL_AUDIODEVICEREMOVED:
        // The capture card tells its owner itself, through its own notification message.
        if (event.adevice.iscapture)
            NoteCaptureDeviceEvent(event.type == SDL_AUDIODEVICEADDED, event.adevice.which);
        break;
    default:
        break;
    }
}

// Just queues the message and returns; it is handled when the loop fetches it.
void PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Queue().push_back({window, message, wParam, lParam});
}

void PostQuitMessage(int exitCode)
{
    // Placed at the back, so messages queued earlier are still fetched before the quit; wParam
    // carries the exit code.
    Queue().push_back({nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}

// Polls SDL only when the queue is empty, so all messages made from one event leave in order
// before the next event is looked at. An event that gives no message sends the loop round again;
// false means that both queues are empty. The window is the receiver for translated events and
// does not filter posted messages.
bool PeekMessage(MSG* message, HWND window)
{
    static std::vector<MSG> translated;
    for (;;) {
        if (!Queue().empty()) {
            *message = Queue().front();
            Queue().pop_front();
            return true;
        }
        SDL_Event event;
        if (!SDL_PollEvent(&event))
            return false;
        translated.clear();
        TranslateEvent(event, window, translated);
        for (const MSG& m : translated)
            Queue().push_back(m);
    }
}

void PutBackMessage(const MSG& message)
{
    // At the front it is the next message fetched, so several put back one after another come out
    // in reverse order.
    Queue().push_front(message);
}

bool WaitForMessage(uint32_t timeoutMs)
{
    // SDL knows nothing of this queue; without the check the wait could sleep while a message is
    // ready.
    if (!Queue().empty())
        return true;
    // A null event leaves the event in SDL's queue for PeekMessage to translate.
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs)) == 1;
}

void ClearMessageQueue()
{
    // Events still waiting in SDL's own queue stay there and are translated later.
    Queue().clear();
}
