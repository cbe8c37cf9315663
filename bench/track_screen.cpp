// One frame of the track screen at 1024x768 with every cell of the grid holding a clip, on Mesa: the CPU time of
// the root screen's frame (the sound driver's pump, the times, the arranger's header, grid and buttons), and how
// many draw calls a frame makes, counted by the recording device in front of the real one. The grid's cells go
// in batches, one a texture, so the draw calls do not grow with the cells in view.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "arranger/track_arranger.h"
#include "arranger/track_grid.h"
#include "audio/sound_driver.h"
#include "common/recording_device.h"
#include "core/global_scope.h"
#include "gfx/batch_renderer.h"
#include "gfx/sprite_batch.h"
#include "skin_screen.h"
#include "song/palette.h"
#include "song/palette_lists.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

namespace {

constexpr uint32_t kColours[] = {0xFF3F7FBF, 0xFF8E5FBF, 0xFF3FA87F, 0xFFBF7F3F, 0xFFBF3F5F};

// The root screen over a grid full of clips of one to four bars, built once.
class FullTrackScreen
{
public:
    FullTrackScreen()
    {
        if (!TheScreen().Ready())
            return;
        GlobalScope& scope = GetGlobalScope();
        CreatePaletteLists(scope);
        GetSongData().Init();
        grid_.Build();
        for (int track = 0; track < kSongTracks; ++track) {
            for (int bar = 0; bar < kSongBars;) {
                const int bars = std::min(1 + (track + bar) % 4, kSongBars - bar);
                auto* clip = new SoundClip;
                clip->length = bars;
                clip->colour = kColours[(track * 7 + bar) % 5];
                clip->oneBarSprite = scope.spriteManager->FindSprite("SampleClipOneBar", false);
                clip->firstCellSprite = scope.spriteManager->FindSprite("SampleClipFirst", false);
                clip->SetPath("Clips\\Bench.clp");
                scope.clipPalette->Add(clip);
                GetSongData().PlaceClip(clip, track, bar, bars);
                bar += bars;
            }
        }
        ready_ = grid_.GetArranger() != nullptr;
    }

    ~FullTrackScreen()
    {
        GetSongData().Init();
        ClearClipAndChainPalettes();
        GetSoundDriver().CloseOutput();
    }
    FullTrackScreen(const FullTrackScreen&) = delete;
    FullTrackScreen& operator=(const FullTrackScreen&) = delete;

    bool Ready() const { return ready_; }
    TrackGrid& Grid() { return grid_; }

    void Frame(IDirect3DDevice9* device)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF1A1C20, 1.0f, 0);
        device->BeginScene();
        grid_.Render(0.0f, 0.0f);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

private:
    TrackGrid grid_;
    bool ready_ = false;
};

FullTrackScreen& TheTrackScreen()
{
    static FullTrackScreen screen;
    return screen;
}

void TrackScreenFrame(benchmark::State& state)
{
    FullTrackScreen& screen = TheTrackScreen();
    if (!screen.Ready()) {
        state.SkipWithError("no device, no skin or no arranger");
        return;
    }
    IDirect3DDevice9* device = TheScreen().Device();
    for (auto _ : state)
        screen.Frame(device);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(TrackScreenFrame)->Unit(benchmark::kMillisecond);

// The same frame with the recording device in front: draw calls a frame, and how many of them drew the grid.
void TrackScreenDrawCalls(benchmark::State& state)
{
    FullTrackScreen& screen = TheTrackScreen();
    if (!screen.Ready()) {
        state.SkipWithError("no device, no skin or no arranger");
        return;
    }
    GlobalScope& scope = GetGlobalScope();
    IDirect3DDevice9* inner = TheScreen().Device();
    auto* recorder = new RecordingDevice(inner);
    scope.device = recorder;
    scope.batchRenderer->device = recorder;
    scope.batchRenderer->RestoreStates();
    size_t draws = 0;
    size_t batched = 0;
    for (auto _ : state) {
        recorder->ClearRecord();
        screen.Frame(recorder);
        draws = recorder->Draws().size();
        batched = 0;
        for (const RecordedDraw& draw : recorder->Draws())
            batched += draw.indexed ? 1 : 0;
    }
    scope.batchRenderer->device = inner;
    scope.device = inner;
    scope.batchRenderer->RestoreStates();
    recorder->Release();
    const cTrackArranger* arranger = screen.Grid().GetArranger();
    state.counters["draw calls"] = static_cast<double>(draws);
    state.counters["batched draws"] = static_cast<double>(batched);
    state.counters["cells in view"] =
        static_cast<double>((arranger->GetVisibleBars() + 2) * (arranger->GetGridRect()[3] / arranger->GetCellHeight() + 2));
}
BENCHMARK(TrackScreenDrawCalls)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
