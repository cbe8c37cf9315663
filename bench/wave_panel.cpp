// The wave panel on a 10-minute stereo sample at 1024 x 768 on Mesa: drawing the whole waveform into the panel's
// texture (the frame the panel is marked dirty in, presented so that the rasteriser has run), and one undoable
// edit of it - a fade-in of a 30-second selection committed as an undo step - each in real time per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/global_scope.h"
#include "core/undo_manager.h"
#include "skin_screen.h"
#include "studio/wave_draw.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrames = 10 * 60 * kRate;
constexpr float kPanelWidth = 874.0f;
constexpr float kPanelHeight = 165.0f;

std::unique_ptr<cWaveObj> TenMinutesOfStereo()
{
    std::vector<float> data(size_t{kFrames} * 2);
    for (uint32_t i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        data[size_t{i} * 2] = static_cast<float>(12000.0 * std::sin(2.0 * M_PI * 220.0 * t) * std::sin(0.3 * t));
        data[size_t{i} * 2 + 1] = static_cast<float>(9000.0 * std::sin(2.0 * M_PI * 330.0 * t));
    }
    auto wave = std::make_unique<cWaveObj>();
    wave->SetSamples(kFrames, data.data(), false);
    wave->markers.Reset(kFrames);
    return wave;
}

// The panel with the sample loaded, made once for both benchmarks.
cWaveDraw* Panel()
{
    static std::unique_ptr<cWaveDraw> panel = [] {
        GlobalScope& scope = GetGlobalScope();
        if (!scope.undoManager)
            scope.undoManager = new UndoManager;
        auto made = std::make_unique<cWaveDraw>(nullptr, kPanelWidth, kPanelHeight);
        made->SetWave(TenMinutesOfStereo().get());
        return made;
    }();
    return panel.get();
}

void DrawTenMinutesIntoTheTexture(benchmark::State& state)
{
    if (!TheScreen().Ready()) {
        state.SkipWithError("no device or no skin");
        return;
    }
    cWaveDraw* panel = Panel();
    Frames(state, [panel] {
        panel->MarkDirty(1);
        panel->Render(75.0f, 81.0f);
    });
}
BENCHMARK(DrawTenMinutesIntoTheTexture)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the frame costs around the drawing into the texture: the panel shown from its texture as it stands.
void ShowTenMinutesFromTheTexture(benchmark::State& state)
{
    cWaveDraw* panel = Panel();
    Frames(state, [panel] { panel->Render(75.0f, 81.0f); });
}
BENCHMARK(ShowTenMinutesFromTheTexture)->Unit(benchmark::kMillisecond)->UseRealTime();

void UndoableFadeOfTenMinutes(benchmark::State& state)
{
    if (!TheScreen().Ready()) {
        state.SkipWithError("no device or no skin");
        return;
    }
    cWaveDraw* panel = Panel();
    UndoManager& undo = *GetGlobalScope().undoManager;
    for (auto _ : state) {
        panel->GetCurrent()->SetSelectionStart(60 * kRate);
        panel->GetCurrent()->SetSelectionEnd(90 * kRate);
        panel->FadeIn();
        state.PauseTiming();
        undo.Undo();
        state.ResumeTiming();
    }
    state.counters["history bytes"] = static_cast<double>(undo.totalSize);
}
BENCHMARK(UndoableFadeOfTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
