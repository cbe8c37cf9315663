// The sound driver with no voices: one 50 ms buffer filled at 40, 115 and 600 BPM (the cost of the tick pieces),
// the 16-bit conversion with peaks, and the whole pump fed in real time to SDL's dummy device. Each reports
// "rt", the share of real time it takes (0.005 is half a percent of one core; printed with SI prefixes, u for
// millionths).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "audio/sound_driver.h"
#include "bench_globals.h"

namespace {

constexpr double kBufferSeconds = 0.05;

void BM_FillBuffer(benchmark::State& state)
{
    NeedGlobals();
    SoundDriver driver;
    driver.Init();
    driver.CloseOutput();
    driver.SetBPM(static_cast<float>(state.range(0)));
    for (auto _ : state) {
        driver.FillBuffer();
        benchmark::DoNotOptimize(driver.GetOutputBuffer());
    }
    state.counters["rt"] = RealTimeShare(state, kBufferSeconds);
}
BENCHMARK(BM_FillBuffer)->Arg(40)->Arg(115)->Arg(600);

void BM_ConvertWithPeaks(benchmark::State& state)
{
    std::vector<float> mix(4410);
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] = static_cast<float>((static_cast<int>(i) * 37) % 90000 - 45000);
    std::vector<int16_t> out(mix.size());
    float left = 0.0f;
    float right = 0.0f;
    for (auto _ : state) {
        ConvertMixToPCM16(mix.data(), out.data(), static_cast<uint32_t>(mix.size()), false, left, right);
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(left);
    }
    state.counters["rt"] = RealTimeShare(state, kBufferSeconds);
}
BENCHMARK(BM_ConvertWithPeaks);

// The pump as the frame runs it, every 10 ms for three seconds at 600 BPM; only the pump's own time counts.
void BM_PumpInRealTime(benchmark::State& state)
{
    NeedGlobals();
    SoundDriver driver;
    driver.Init();
    driver.SetBPM(600);
    constexpr auto kFrame = std::chrono::milliseconds(10);
    double pumpSeconds = 0.0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        driver.Pump();
        const auto end = std::chrono::steady_clock::now();
        const double spent = std::chrono::duration<double>(end - start).count();
        pumpSeconds += spent;
        state.SetIterationTime(spent);
        std::this_thread::sleep_until(start + kFrame);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    driver.CloseOutput();
    state.counters["rt"] = pumpSeconds / wall;
}
BENCHMARK(BM_PumpInRealTime)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace
