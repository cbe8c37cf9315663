// The end of a run: the settings and shortcuts written back to the registry file, with and without changes.
#include <benchmark/benchmark.h>

#include "bench_globals.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/key_shortcuts.h"

namespace {

// One iteration is one end of the program: the 28 settings and 24 shortcuts of a run destroyed and written.
void BM_ExitWritesSettings(benchmark::State& state)
{
    NeedGlobals();
    const bool changed = state.range(0) != 0;
    int32_t zoom = 100;
    for (auto _ : state) {
        state.PauseTiming();
        ConstructStaticGlobals();
        KeyShortcutTable shortcuts;
        CreateKeyShortcuts(shortcuts);
        if (changed) {
            zoom = zoom == 100 ? 150 : 100;
            GetPrefVal(SETTING_DEFAULT_ZOOM)->value = zoom;
        }
        state.ResumeTiming();
        DestroyStaticGlobals();
    }
    ConstructStaticGlobals();
}
BENCHMARK(BM_ExitWritesSettings)->ArgName("changed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
