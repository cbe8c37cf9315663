// The sound driver with no voices: one 50 ms buffer filled at 40, 115 and 600 BPM (the cost of the tick pieces),
// the 16-bit conversion with peaks, and the whole pump fed in real time to SDL's dummy device. Each reports
// "rt", the share of real time it takes (0.005 is half a percent of one core; printed with SI prefixes, u for
// millionths).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/static_globals.h"
#include "audio/sound_driver.h"
#include "platform/log/debug_log.h"

namespace {

constexpr double kBufferSeconds = 0.05;

// The globals the driver reaches, in a folder and registry of their own, and SDL's audio on the dummy driver.
class BenchGlobals
{
public:
    BenchGlobals()
    {
        char pattern[] = "/tmp/pulsemill-bench-XXXXXX";
        if (const char* made = mkdtemp(pattern)) {
            folder_ = made;
            if (chdir(made) != 0)
                folder_.clear();
        }
        setenv("PULSEMILL_REGISTRY", (folder_ + "/registry.txt").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        BeginDebugLog();
        ConstructStaticGlobals();
    }
    ~BenchGlobals()
    {
        DestroyStaticGlobals();
        std::error_code ec;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ec);
    }

private:
    std::string folder_;
};

void NeedGlobals()
{
    static BenchGlobals globals;
}

// Audio seconds produced per iteration, reported as the share of real time spent.
benchmark::Counter RealTimeShare(benchmark::State& state, double seconds)
{
    return benchmark::Counter(static_cast<double>(state.iterations()) * seconds,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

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
