// A song of 64 sample-player voices at full load, for the sound benchmarks: 64 clips on tracks 0..63, each with
// a curve that moves over a long sample, and the loop that keeps every voice sounding while it is timed.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "audio/wave_obj.h"
#include "bench_globals.h"
#include "fx/plugin_manager.h"
#include "platform/files/paths.h"
#include "sampleplayer/sample_player_riff.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

inline constexpr double kBufferSeconds = 0.05;
inline constexpr int kVoices = SoundClipQue::kVoices;

// 64 clips of the sample player on tracks 0..63 of the song, each with a curve that moves, over a long sample.
class FullSong
{
public:
    // The plug-ins come from folder, the program folder's by default.
    explicit FullSong(const std::string& folder = ExecutableFolder() + "Pulsemill/plugins")
    {
        NeedGlobals();
        PluginManager& plugins = GetPluginManager();
        plugins.Init(nullptr, folder.c_str());
        const PluginRecord* record = plugins.GetPluginRecord(kSamplePlayerId);
        if (!record || !record->module) {
            std::fprintf(stderr, "voice_mixer: the sample player did not load\n");
            return;
        }
        std::vector<float> values(44100 * 20);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<float>((i * 97) % 20000) - 10000.0f;
        cWaveObj wave;
        wave.SetSamples(static_cast<uint32_t>(values.size()), values.data(), true);
        wave.markers.Reset(wave.GetFrames());
        wave.Save("Long.wav");

        GetSoundDriver().Init();
        GetSoundDriver().CloseOutput();
        SongData& song = GetSongData();
        song.Init();
        for (int track = 0; track < kVoices; ++track) {
            auto* clip = new SoundClip;
            clip->NewClip(static_cast<uint32_t>(record->riffSize), kSamplePlayerId, kSongBars, 0, 0, record->clipInfo);
            auto* riff = reinterpret_cast<SamplePlayerRiff*>(clip->riff);
            std::snprintf(riff->samplePath, sizeof(riff->samplePath), "Long.wav");
            riff->gain = 0.01f;
            record->SetRiffDataPlugin(clip->riff);
            song.PlaceClip(clip, track, 0);
            for (int k = 0; k < kCurvePointsPerBar; ++k) {
                song.GetCell(track, 0)->SetVolumePoint(k, 0.2f + 0.05f * static_cast<float>(k % 8));
                song.GetCell(track, 0)->SetPanPoint(k, -0.5f + 0.0625f * static_cast<float>(k));
            }
            song.GetTrackHeader(track)->pan = 0.1f * static_cast<float>(track % 5) - 0.2f;
            clips_.push_back(clip);
        }
    }
    ~FullSong()
    {
        if (SoundClipQue* voices = GetSoundClipQue())
            voices->StopAll(nullptr);
        for (SoundClip* clip : clips_) {
            clip->Unload();
            delete clip;
        }
        GetSongData().Init();
    }

    // Every voice sounding again from its start, as the grid starts them.
    void Start()
    {
        SoundClipQue& voices = *GetSoundClipQue();
        voices.StopAll(nullptr);
        for (int track = 0; track < kVoices && track < static_cast<int>(clips_.size()); ++track)
            voices.Play(clips_[track], VOICE_FLAGS_GRID_CLIP, track, 0);
    }
    // Runs the work once an iteration under the driver's lock, with every voice sounding; a voice that has
    // reached its sample's end starts again outside the timing.
    template <class Work> void Run(benchmark::State& state, Work work)
    {
        if (!Ready()) {
            state.SkipWithError("the sample player did not load");
            return;
        }
        Start();
        CriticalSection& lock = GetSoundDriver().GetLock();
        for (auto _ : state) {
            if (GetSoundClipQue()->CountActiveVoices() != kVoices) {
                state.PauseTiming();
                Start();
                state.ResumeTiming();
            }
            std::lock_guard<CriticalSection> hold(lock);
            work();
        }
        state.counters["rt"] = RealTimeShare(state, kBufferSeconds);
    }

    // One driver-sized block through the voice mixer a run, at the tempo of the benchmark's argument.
    void RunMixBlock(benchmark::State& state)
    {
        SoundDriver& driver = GetSoundDriver();
        driver.SetBPM(static_cast<float>(state.range(0)));
        SoundClipQue& voices = *GetSoundClipQue();
        const int32_t floats = static_cast<int32_t>(driver.GetMixBufferBytes() / sizeof(float));
        std::vector<float> block(static_cast<size_t>(floats));
        Run(state, [&]() {
            voices.Mix(block.data(), floats);
            benchmark::DoNotOptimize(block.data());
        });
    }
    const std::vector<SoundClip*>& GetClips() const { return clips_; }

private:
    bool Ready() const { return clips_.size() == kVoices; }

    std::vector<SoundClip*> clips_;
};

