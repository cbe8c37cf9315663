// The queue time of the window message being handled.
#include "platform/window/message_time.h"

namespace {

// The loop and the handlers run on the main thread only.
DWORD g_time = 0;
bool g_known = false;

} // namespace

bool CurrentMessageTime(DWORD* time)
{
    if (g_known && time)
        *time = g_time;
    return g_known;
}

void BeginMessageTime(DWORD time)
{
    g_time = time;
    g_known = true;
}

void EndMessageTime()
{
    g_known = false;
}
