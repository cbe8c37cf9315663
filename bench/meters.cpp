// The track screen's meters on Mesa at 1024x768: the CPU time of one frame of the level meter in each display mode
// (with the spectrum analysis of the driver's last buffer in modes 1 to 3) and of the load bar.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "arranger/cpu_meter.h"
#include "arranger/vu_meter.h"
#include "audio/sound_driver.h"
#include "core/global_scope_settings.h"
#include "skin_screen.h"

namespace {

void MetersFrame(benchmark::State& state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Screen& screen = TheScreen();
    if (!screen.Ready()) {
        state.SkipWithError("no device or no skin");
        return;
    }
    // The driver's buffers give the analysis its length.
    GetSoundDriver().Init();
    VUmeter meter(nullptr, 195.0f, 19.0f, 7.0f, 18.0f, "VUmeter");
    CPUmeter load(nullptr, 123.0f, 7.0f, 7.0f, "CPUmeter");
    VUmeter::SetDisplayMode(static_cast<int32_t>(state.range(0)));
    IDirect3DDevice9* device = screen.Device();
    device->BeginScene();
    for (auto _ : state) {
        meter.Render(304.0f, 32.0f);
        load.Render(332.0f, 68.0f);
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    VUmeter::SetDisplayMode(VU_MODE_PEAKS);
    state.counters["frames analysed"] = meter.GetFramesAnalysed();
    GetSoundDriver().CloseOutput();
}
BENCHMARK(MetersFrame)->Arg(VU_MODE_PEAKS)->Arg(VU_MODE_SPECTRUM)->Arg(VU_MODE_SPECTRUM_PEAKS)->Arg(VU_MODE_WAVEFORM)->Unit(benchmark::kMicrosecond);

} // namespace
