// Millisecond clock and sleep on std::chrono.
#include "platform/time/timer.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<TimeSource> g_source{nullptr};

DWORD RealTime()
{
    using namespace std::chrono;
    // Fixed by the first call to get here, so the count starts near 0 then, not at program start.
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

} // namespace

DWORD timeGetTime()
{
    // Loaded once, so a switch to null on another thread cannot fall between the test and the
    // call.
    const TimeSource source = g_source.load(std::memory_order_acquire);
    return source ? source() : RealTime();
}

// Waits in real time even while a set source drives timeGetTime.
void Sleep(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetTimeSource(TimeSource source)
{
    g_source.store(source, std::memory_order_release);
}
