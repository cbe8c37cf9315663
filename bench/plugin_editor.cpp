// One frame of the track screen at 1024x768 with the plug-in editor open, on Mesa: a clip of the sample player with
// its panel open, its chain of four feedback delays each drawing its panel in its FX slot, the chain list beside
// them. The CPU time of the root screen's frame, the interface root's and the pop-up menus' drawing with it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "arranger/track_arranger.h"
#include "arranger/track_grid.h"
#include "audio/sound_driver.h"
#include "bench_plugins.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "feedbackdelay/feedback_delay_riff.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
#include "fx/plugin_manager.h"
#include "ravo_plugin.h"
#include "sampleplayer/sample_player_riff.h"
#include "skin_screen.h"
#include "song/palette.h"
#include "song/palette_lists.h"
#include "song/song_data.h"
#include "song/sound_clip.h"
#include "ui/interface_global.h"
#include "ui/interface_menu.h"

namespace {

class EditorScreen
{
public:
    EditorScreen()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!TheScreen().Ready())
            return;
        PrepareSongScreen();
        GlobalScope& scope = GetGlobalScope();
        scope.popupMenuHolder = &holder_;
        root_ = new cInterfaceGlobal;
        scope.interfaceRoot = root_;
        BindInterfaceRoot(root_);
        grid_.Build();
        PluginManager& plugins = GetPluginManager();
        if (FAILED(plugins.Init(nullptr, BenchPluginFolder().c_str())) || !plugins.IsPluginLoaded(kSamplePlayerId) ||
            !plugins.IsPluginLoaded(kFeedbackDelayId))
            return;
        plugins.BuildEditor(&grid_);

        const PluginRecord* record = plugins.GetPluginRecord(kSamplePlayerId);
        auto* clip = new SoundClip;
        if (!clip->NewClip(static_cast<uint32_t>(record->riffSize), kSamplePlayerId, 1, 0, 0, record->clipInfo)) {
            delete clip;
            return;
        }
        auto* riff = reinterpret_cast<SamplePlayerRiff*>(clip->riff);
        // A sample that ships, so the panel lists it and shows its length.
        const std::string sample = ExecutableFolder() + "Pulsemill/Samples/Kick.wav";
        std::snprintf(riff->samplePath, sizeof(riff->samplePath), "%s", sample.c_str());
        riff->gain = 1.0f;
        record->SetRiffDataPlugin(clip->riff);
        clip->SetPath("Clips\\Bench.SCL");
        scope.clipPalette->Add(clip);
        FXChain* chain = GetFXChainPalette()->GetAt(0);
        for (int32_t slot = 0; slot < 4; ++slot) {
            chain->SetItem(slot, new FXChainItem(kFeedbackDelayId), true);
            chain->GetItemRiff(slot)->collapsed = 0; // every slot's panel open
        }
        clip->SetFXChain(chain);
        GetSongData().PlaceClip(clip, 0, 0, 1);

        // The panel stands open when the editor opens the clip.
        GetPrefVal(SETTING_PLUGIN_APPEARANCE)->value = 1;
        grid_.GetArranger()->SetCursor(0, 0);
        grid_.LightPluginButton();
        // The lower panel slides in over real time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            Frame(TheScreen().Device());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const cRavoPlugin* panel = plugins.GetOpenPluginObject();
        ready_ = plugins.GetOpenClip() == clip && panel && !panel->HasFlags(PANEL_COLLAPSED);
    }

    ~EditorScreen()
    {
        GlobalScope& scope = GetGlobalScope();
        grid_.UnlightPluginButton();
        GetPrefVal(SETTING_PLUGIN_APPEARANCE)->value = 0;
        BindInterfaceRoot(nullptr);
        scope.interfaceRoot = nullptr;
        scope.popupMenuHolder = nullptr;
        GetSongData().Init();
        ClearClipAndChainPalettes();
        GetSoundDriver().CloseOutput();
    }
    EditorScreen(const EditorScreen&) = delete;
    EditorScreen& operator=(const EditorScreen&) = delete;

    bool Ready() const { return ready_; }

    void Frame(IDirect3DDevice9* device)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF1A1C20, 1.0f, 0);
        device->BeginScene();
        holder_.Update();
        root_->BeginFrame();
        grid_.Render(0.0f, 0.0f);
        holder_.Render();
        root_->Render(-1.0f, -1.0f);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

private:
    cPopupMenuHolder holder_;
    cInterfaceGlobal* root_ = nullptr; // left to the run's end: the grid's widgets point into it
    TrackGrid grid_;
    bool ready_ = false;
};

void EditorFrame(benchmark::State& state)
{
    static EditorScreen screen;
    if (!screen.Ready()) {
        state.SkipWithError("no device, no skin or no plug-ins");
        return;
    }
    IDirect3DDevice9* device = TheScreen().Device();
    for (auto _ : state)
        screen.Frame(device);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(EditorFrame)->Unit(benchmark::kMillisecond);

} // namespace
