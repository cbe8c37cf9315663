// The mixdown of a full-load song beside the demo song's: 16 tracks at 120 BPM over 30 bars, each playing a
// one-bar sample of four hits on the sample player through a chain of one feedback delay, and a master chain of
// four feedback delays. "x_realtime" is seconds of sound per second spent; the goal is 160 on one core.
// "x_cpu" is the same per second of the thread's own processor time, the steadier figure on a shared machine.
// With PULSEMILL_BENCH_KEEP naming a folder, the last mixdown of each song is copied there, so the WAVs of two
// builds can be compared.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound_driver.h"
#include "audio/wave_obj.h"
#include "bench_globals.h"
#include "bench_plugins.h"
#include "core/global_scope.h"
#include "feedbackdelay/feedback_delay_riff.h"
#include "fx/fx_chain.h"
#include "fx/master_fx.h"
#include "fx/plugin_manager.h"
#include "platform/files/paths.h"
#include "sampleplayer/sample_player_riff.h"
#include "song/load_save.h"
#include "song/palette.h"
#include "song/palette_lists.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

namespace {

namespace fs = std::filesystem;

constexpr float kTempo = 120.0f;
constexpr int kTracks = 16;
constexpr int kBars = 30;
// The master chain's delays are a second build of the delay: the chains' 16 clips take the first one's instances.
constexpr uint32_t kMasterId = 25;
constexpr uint32_t kMasterDelays[FXChain::kSlots] = {190, 310, 430, 560};

FXChainItem* Delay(uint32_t id, uint32_t ms, float feedback, float mix)
{
    auto* item = new FXChainItem(id);
    if (auto* riff = reinterpret_cast<FeedbackDelayRiff*>(item->HasRiff() ? item->GetRiff() : nullptr)) {
        riff->delayMs = ms;
        riff->feedback = feedback;
        riff->mix = mix;
    }
    return item;
}

bool LoadPlugins()
{
    static const bool loaded = [] {
        NeedGlobals();
        PluginManager& plugins = GetPluginManager();
        plugins.Init(nullptr, BenchPluginFolder().c_str());
        CreatePaletteLists(GetGlobalScope());
        GetSoundDriver().Init();
        GetSoundDriver().CloseOutput();
        return plugins.IsPluginLoaded(kSamplePlayerId) && plugins.IsPluginLoaded(kFeedbackDelayId) &&
               plugins.IsPluginLoaded(kMasterId);
    }();
    return loaded;
}

// One bar at 120 BPM of four hits on the beats, each a decaying tone of 0.2 to 2 s, overlaps summed.
void WriteHitSample(const std::string& path, int track)
{
    const size_t frames = 88200;
    std::vector<float> values(frames * 2, 0.0f);
    for (int hit = 0; hit < 4; ++hit) {
        const size_t start = static_cast<size_t>(hit) * frames / 4;
        const double seconds = 0.2 + 1.8 * static_cast<double>((track * 5 + hit * 3) % 10) / 9.0;
        const double pitch = 110.0 * (1.0 + 0.25 * static_cast<double>((track + hit) % 8));
        const size_t length = std::min(static_cast<size_t>(seconds * 44100.0), frames - start);
        for (size_t i = 0; i < length; ++i) {
            const double t = static_cast<double>(i) / 44100.0;
            const double value = 6000.0 * std::exp(-4.0 * t / seconds) * std::sin(2.0 * M_PI * pitch * t);
            values[2 * (start + i)] += static_cast<float>(value);
            values[2 * (start + i) + 1] += static_cast<float>(value * 0.8);
        }
    }
    cWaveObj wave;
    wave.SetSamples(static_cast<uint32_t>(frames), values.data(), false);
    wave.markers.Reset(wave.GetFrames());
    wave.Save(path.c_str());
}

// The song in memory; true when it was built.
bool MakeWorkloadSong()
{
    static const bool made = [] {
        if (!LoadPlugins())
            return false;
        const PluginRecord* record = GetPluginManager().GetPluginRecord(kSamplePlayerId);
        SongData& song = GetSongData();
        song.Init();
        for (int track = 0; track < kTracks; ++track) {
            const std::string sample = "Hits" + std::to_string(track) + ".wav";
            WriteHitSample(sample, track);
            auto* chain = new FXChain;
            chain->SetName("Echo " + std::to_string(track));
            chain->SetItem(0, Delay(kFeedbackDelayId, 120 + 23 * static_cast<uint32_t>(track), 0.4f, 0.3f), true);
            auto* clip = new SoundClip;
            clip->NewClip(static_cast<uint32_t>(record->riffSize), kSamplePlayerId, 1, 0, 0, record->clipInfo);
            auto* riff = reinterpret_cast<SamplePlayerRiff*>(clip->riff);
            std::snprintf(riff->samplePath, sizeof(riff->samplePath), "%s", sample.c_str());
            riff->gain = 0.5f;
            record->SetRiffDataPlugin(clip->riff);
            clip->SetPath(("Sound Clips\\Bench\\Hits " + std::to_string(track) + ".SCL").c_str());
            GetGlobalScope().clipPalette->Add(clip);
            clip->SetFXChain(chain);
            for (int bar = 0; bar < kBars; ++bar)
                song.PlaceClip(clip, track, bar, 1);
        }
        MasterFX& master = *GetMasterFX();
        for (int slot = 0; slot < FXChain::kSlots; ++slot)
            master.SetItem(slot, Delay(kMasterId, kMasterDelays[slot], 0.3f, 0.25f), true);
        GetSoundDriver().SetBPM(kTempo);
        return true;
    }();
    return made;
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void MixDown(benchmark::State& state, const char* path)
{
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    for (auto _ : state) {
        const double cpuBefore = ThreadCpuSeconds();
        if (GetSoundDriver().RenderSongToWav(path) != S_OK)
            state.SkipWithError("the mixdown failed");
        cpuSeconds += ThreadCpuSeconds() - cpuBefore;
        seconds = static_cast<double>(fs::file_size(path) - 44) / (44100.0 * 4.0);
    }
    if (const char* keep = std::getenv("PULSEMILL_BENCH_KEEP")) {
        std::error_code ec;
        fs::copy_file(path, fs::path(keep) / path, fs::copy_options::overwrite_existing, ec);
        if (ec)
            state.SkipWithError("the mixdown could not be kept");
    }
    state.counters["audio_s"] = seconds;
    state.counters["x_realtime"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (cpuSeconds > 0.0)
        state.counters["x_cpu"] = seconds * static_cast<double>(state.iterations()) / cpuSeconds;
}

void BM_MixdownWorkloadSong(benchmark::State& state)
{
    if (!MakeWorkloadSong()) {
        state.SkipWithError("the plug-ins did not load");
        return;
    }
    MixDown(state, "workload.wav");
}
BENCHMARK(BM_MixdownWorkloadSong)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MixdownDemoSong(benchmark::State& state)
{
    if (!LoadPlugins()) {
        state.SkipWithError("the plug-ins did not load");
        return;
    }
    const fs::path stage = fs::path(ExecutableFolder()) / "Pulsemill";
    std::error_code ec;
    for (const char* folder : {"Samples", "DEMO SONGS"})
        fs::copy(stage / folder, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (LoadSave::LoadSong("DEMO SONGS\\DEVEZURE.pm7", true) != S_OK) {
        state.SkipWithError("the demo song did not load");
        return;
    }
    MixDown(state, "demo.wav");
}
BENCHMARK(BM_MixdownDemoSong)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
