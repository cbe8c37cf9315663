// The message queue: SDL events turned into Win32-shaped window messages, and messages posted by the
// program itself, drained by the application's loop.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/win32.h"

union SDL_Event;

struct MSG
{
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The Win32 messages an SDL event stands for (none, one or several), addressed to window; events of
// other windows are not translated. Text input becomes WM_CHAR bytes of the program's code page.
void TranslateEvent(const SDL_Event& event, HWND window, std::vector<MSG>& out);

// Queues a message for the loop; the loop takes posted messages before new SDL events.
void PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Takes the next waiting message without waiting: posted ones first, then translated SDL events.
bool PeekMessage(MSG* message, HWND window);

// Puts a message taken with PeekMessage back at the front, to be taken first again.
void PutBackMessage(const MSG& message);

// Waits at most timeoutMs for a message (posted, or an SDL event); whether one waits.
bool WaitForMessage(uint32_t timeoutMs);

// Forgets every posted message (a new application run starts with an empty queue).
void ClearMessageQueue();
