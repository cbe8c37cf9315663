// The FX bus and the master chain at full load: 64 song-grid voices of the sample player feeding 16 chains of four
// feedback delays (four voices a chain), and a master chain of four more. One 50 ms block through the mixer,
// reported as "rt", the share of real time it takes; the live budget is under 0.03 of one core.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_plugins.h"
#include "feedbackdelay/feedback_delay_riff.h"
#include "full_song.h"
#include "fx/fx_bus.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
#include "fx/master_fx.h"

namespace {

constexpr int kChains = 16;
// One delay id per chain slot and one for the master chain: 16 instances of each, as the host hands them out.
constexpr uint32_t kSlotIds[FXChain::kSlots] = {kFeedbackDelayId, 22, 23, 24};
constexpr uint32_t kMasterId = 25;

FXChainItem* Delay(uint32_t id, uint32_t ms)
{
    auto* item = new FXChainItem(id);
    if (item->HasRiff()) {
        auto* riff = reinterpret_cast<FeedbackDelayRiff*>(item->GetRiff());
        riff->delayMs = ms;
        riff->feedback = 0.6f;
        riff->mix = 0.4f;
    }
    return item;
}

void BM_MixBlockThroughSixteenChainsAndTheMaster(benchmark::State& state)
{
    FullSong song(BenchPluginFolder());
    FXChainPalette& palette = *GetFXChainPalette();
    std::vector<FXChain*> chains;
    for (int c = 0; c < kChains; ++c) {
        auto* chain = new FXChain;
        for (int slot = 0; slot < FXChain::kSlots; ++slot)
            chain->SetItem(slot, Delay(kSlotIds[slot], 50 + 37 * static_cast<uint32_t>(c + slot)), true);
        palette.Add(chain);
        chains.push_back(chain);
    }
    for (size_t v = 0; v < song.GetClips().size(); ++v)
        song.GetClips()[v]->SetFXChain(chains[v % kChains]);
    MasterFX& master = *GetMasterFX();
    for (int slot = 0; slot < FXChain::kSlots; ++slot)
        master.SetItem(slot, Delay(kMasterId, 120 + 80 * static_cast<uint32_t>(slot)), true);

    song.RunMixBlock(state);
    state.counters["buses"] = static_cast<double>(GetFXBus()->CountActiveBuses());
    // Every delay of the chains and the master runs: none was left without an instance.
    uint64_t instances = 0;
    for (uint32_t id : {kSlotIds[0], kSlotIds[1], kSlotIds[2], kSlotIds[3], kMasterId})
        instances += static_cast<uint64_t>(__builtin_popcountll(GetPluginManager().GetPluginRecord(id)->instanceMap));
    state.counters["instances"] = static_cast<double>(instances);

    master.ClearItems();
    for (size_t v = 0; v < song.GetClips().size(); ++v)
        song.GetClips()[v]->SetFXChain(nullptr);
    palette.Clear();
}
BENCHMARK(BM_MixBlockThroughSixteenChainsAndTheMaster)->Arg(115);

} // namespace
