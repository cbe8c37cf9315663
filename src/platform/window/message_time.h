// The time of the window message being handled: when it was queued, which may be frames before the loop hands it
// on (a quick press waits for the next frame), so that times measured between messages stay true.
#pragma once
#include "platform/win32.h"

// Whether a message is being handled through the loop; its queue time in *time when so.
bool CurrentMessageTime(DWORD* time);

// Set by the loop around the handling of each message.
void BeginMessageTime(DWORD time);
void EndMessageTime();
