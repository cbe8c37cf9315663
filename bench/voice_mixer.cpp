// The voice mixer at full load: 64 song-grid voices of the sample player, each with its cell's envelopes, the
// track's volume and pan and the master gain. One 50 ms block through the mixer alone, and the driver's whole
// buffer at 600 BPM (the shortest tick pieces). Each reports "rt", the share of real time it takes; the live
// budget of the 50 ms block is under 0.01 of one core.
#include <benchmark/benchmark.h>

#include <vector>

#include "full_song.h"

namespace {

void BM_MixBlockOf64Voices(benchmark::State& state)
{
    FullSong song;
    song.RunMixBlock(state);
}
BENCHMARK(BM_MixBlockOf64Voices)->Arg(115);

void BM_FillBufferWith64Voices(benchmark::State& state)
{
    FullSong song;
    SoundDriver& driver = GetSoundDriver();
    driver.SetBPM(static_cast<float>(state.range(0)));
    GetPluginManager().BroadcastMessage(PLUGIN_MSG_SET_TEMPO, static_cast<uintptr_t>(state.range(0)), 0);
    song.Run(state, [&]() {
        driver.FillBuffer();
        benchmark::DoNotOptimize(driver.GetOutputBuffer());
    });
}
BENCHMARK(BM_FillBufferWith64Voices)->Arg(600);

} // namespace
