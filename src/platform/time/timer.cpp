// Millisecond clock and sleep on std::chrono.
#include "platform/time/timer.h"

#include <chrono>
#include <thread>

DWORD timeGetTime()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

void Sleep(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
