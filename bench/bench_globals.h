// What every sound benchmark needs: the long-lived globals in a folder and registry of their own, SDL's audio on
// the dummy driver, and the share of real time a benchmark spends.
#pragma once
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/static_globals.h"
#include "platform/log/debug_log.h"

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
    BenchGlobals(const BenchGlobals&) = delete;
    BenchGlobals& operator=(const BenchGlobals&) = delete;

private:
    std::string folder_;
};

inline void NeedGlobals()
{
    static BenchGlobals globals;
}

// Audio seconds produced per iteration, reported as the share of real time spent ("rt": 0.005 is half a
// percent of one core; printed with SI prefixes, u for millionths).
inline benchmark::Counter RealTimeShare(benchmark::State& state, double seconds)
{
    return benchmark::Counter(static_cast<double>(state.iterations()) * seconds,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
