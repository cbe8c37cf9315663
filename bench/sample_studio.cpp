// The sample studio on the root screen at 1024 x 768 on Mesa, with a minute of stereo loaded: the process job's
// rendering of the whole minute through a studio chain of four feedback delays (their tails rung out), in real
// time a call; the CPU time of one frame of the screen with a selection shown; and the slowest frame while the
// process job runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "arranger/track_grid.h"
#include "audio/sound_driver.h"
#include "audio/wave_obj.h"
#include "bench_plugins.h"
#include "core/global_scope.h"
#include "core/temp_folder.h"
#include "core/undo_manager.h"
#include "feedbackdelay/feedback_delay_riff.h"
#include "fx/fx_chain.h"
#include "fx/plugin_manager.h"
#include "skin_screen.h"
#include "song/palette_lists.h"
#include "song/song_data.h"
#include "studio/sample_studio.h"
#include "studio/wave_draw.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrames = 60 * kRate;

std::vector<float> AMinuteOfStereo()
{
    std::vector<float> data(size_t{kFrames} * 2);
    for (uint32_t i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        data[size_t{i} * 2] = static_cast<float>(12000.0 * std::sin(2.0 * M_PI * 220.0 * t) * std::sin(0.3 * t));
        data[size_t{i} * 2 + 1] = static_cast<float>(9000.0 * std::sin(2.0 * M_PI * 330.0 * t));
    }
    return data;
}

// The root screen with the studio open on the minute, four delays on its chain, built once.
class StudioScreen
{
public:
    StudioScreen()
    {
        if (!TheScreen().Ready())
            return;
        GlobalScope& scope = GetGlobalScope();
        if (!scope.undoManager)
            scope.undoManager = new UndoManager;
        temp_ = std::make_unique<TempFolder>("PulsemillStudioBench");
        if (temp_->IsUsable())
            scope.tempFolder = temp_.get();
        CreatePaletteLists(scope);
        GetSongData().Init();
        grid_.Build();
        PluginManager& plugins = GetPluginManager();
        plugins.Init(nullptr, BenchPluginFolder().c_str());
        plugins.BuildEditor(&grid_);
        studio_ = grid_.GetSampleStudio();
        if (!studio_ || !plugins.IsPluginLoaded(kFeedbackDelayId))
            return;
        grid_.SetPanel(PANEL_SAMPLE_STUDIO, false);
        samples_ = AMinuteOfStereo();
        cWaveObj wave;
        wave.SetSamples(kFrames, samples_.data(), false);
        wave.markers.Reset(kFrames);
        cWaveDraw* panel = studio_->GetWavePanel();
        panel->SetWave(&wave);
        panel->GetCurrent()->SetSelectionStart(10 * kRate);
        panel->GetCurrent()->SetSelectionEnd(40 * kRate);
        studio_->UpdateScrollBars();
        for (int32_t slot = 0; slot < FXChain::kSlots; ++slot)
            studio_->GetStudioChain().SetItem(slot, new FXChainItem(kFeedbackDelayId), true);
        ready_ = true;
    }
    ~StudioScreen()
    {
        if (studio_)
            studio_->GetStudioChain().ClearItems();
        GlobalScope& scope = GetGlobalScope();
        if (scope.tempFolder == temp_.get())
            scope.tempFolder = nullptr;
        GetSongData().Init();
        ClearClipAndChainPalettes();
        GetSoundDriver().CloseOutput();
    }
    StudioScreen(const StudioScreen&) = delete;
    StudioScreen& operator=(const StudioScreen&) = delete;

    bool Ready() const { return ready_; }
    cSampleStudio& Studio() { return *studio_; }
    const std::vector<float>& Samples() const { return samples_; }

    TrackGrid& Grid() { return grid_; }

private:
    std::unique_ptr<TempFolder> temp_;
    TrackGrid grid_;
    cSampleStudio* studio_ = nullptr;
    std::vector<float> samples_;
    bool ready_ = false;
};

StudioScreen& TheStudio()
{
    static StudioScreen screen;
    return screen;
}

void ProcessAMinuteOfStereoThroughFourDelays(benchmark::State& state)
{
    StudioScreen& screen = TheStudio();
    if (!screen.Ready()) {
        state.SkipWithError("no device, no skin, no studio or no delay");
        return;
    }
    const std::vector<float>& samples = screen.Samples();
    uint32_t frames = 0;
    for (auto _ : state) {
        float* out = nullptr;
        uint32_t count = 0;
        screen.Studio().RenderThroughEffects(false, samples.data(), static_cast<uint32_t>(samples.size()), out, count);
        frames = count / 2;
        delete[] out;
    }
    state.counters["seconds out"] = static_cast<double>(frames) / kRate;
}
BENCHMARK(ProcessAMinuteOfStereoThroughFourDelays)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU time of the main thread for one frame of the root screen with the studio open.
void StudioScreenFrame(benchmark::State& state)
{
    StudioScreen& screen = TheStudio();
    if (!screen.Ready()) {
        state.SkipWithError("no device, no skin, no studio or no delay");
        return;
    }
    TrackGrid& grid = screen.Grid();
    Frames(state, [&grid] { grid.Render(0.0f, 0.0f); });
}
BENCHMARK(StudioScreenFrame)->Unit(benchmark::kMillisecond);

// Frames while the process job renders the minute on its worker: the slowest frame of the job, undone after.
void StudioFramesWhileProcessing(benchmark::State& state)
{
    StudioScreen& screen = TheStudio();
    if (!screen.Ready()) {
        state.SkipWithError("no device, no skin, no studio or no delay");
        return;
    }
    TrackGrid& grid = screen.Grid();
    cSampleStudio& studio = screen.Studio();
    UndoManager& undo = *GetGlobalScope().undoManager;
    double slowest = 0.0;
    double handOver = 0.0;
    int frames = 0;
    grid.Render(0.0f, 0.0f);
    Frames(state, [&] {
        studio.StartProcessThread();
        while (studio.GetJobState() != kJobIdle) {
            const bool running = studio.GetJobState() == kJobRunning;
            const auto start = std::chrono::steady_clock::now();
            grid.Render(0.0f, 0.0f);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            // The frame that takes the result over commits and draws the new sample: counted apart.
            if (running && studio.GetJobState() == kJobRunning)
                slowest = std::max(slowest, took.count());
            else
                handOver = std::max(handOver, took.count());
            ++frames;
        }
        undo.Undo();
        // The sample as it was is drawn again before the next job: that frame belongs to the undo.
        grid.Render(0.0f, 0.0f);
    });
    state.counters["slowest frame ms"] = slowest;
    state.counters["hand-over frame ms"] = handOver;
    state.counters["frames a job"] = static_cast<double>(frames) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(StudioFramesWhileProcessing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
