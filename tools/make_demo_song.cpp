// Writes the demo song "DEMO SONGS\DEVEZURE.pm7" with the program's own song writer: a minute at 120 BPM on the
// sample player and its shipped samples, three delay chains and a delay on the master chain.
// Usage: make_demo_song <program folder>, after the plug-ins and the samples are staged there; it works in a
// folder of its own below the working folder.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/static_globals.h"
#include "audio/sound_driver.h"
#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "feedbackdelay/feedback_delay_riff.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
#include "fx/master_fx.h"
#include "fx/plugin_manager.h"
#include "sampleplayer/sample_player_riff.h"
#include "song/load_save.h"
#include "song/palette.h"
#include "song/palette_lists.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

namespace {

constexpr const char* kSongPath = "DEMO SONGS\\DEVEZURE.pm7";
constexpr float kTempo = 120.0f; // a bar lasts two seconds
constexpr int kBars = 30;

FXChainItem* Delay(uint32_t ms, float feedback, float mix)
{
    auto* item = new FXChainItem(kFeedbackDelayId);
    if (auto* riff = reinterpret_cast<FeedbackDelayRiff*>(item->HasRiff() ? item->GetRiff() : nullptr)) {
        // The demo's delays show their settings at once.
        riff->header.collapsed = 0;
        riff->delayMs = ms;
        riff->feedback = feedback;
        riff->mix = mix;
    }
    return item;
}

FXChain* Chain(const char* name, FXChainItem* first, FXChainItem* second = nullptr)
{
    auto* chain = new FXChain;
    chain->SetName(name);
    chain->SetItem(0, first, true);
    if (second)
        chain->SetItem(1, second, true);
    return chain;
}

SoundClip* Clip(const char* sample, const char* name, float gain, FXChain* chain)
{
    PluginManager& plugins = GetPluginManager();
    const PluginRecord* record = plugins.GetPluginRecord(kSamplePlayerId);
    auto* clip = new SoundClip;
    if (!clip->NewClip(static_cast<uint32_t>(record->riffSize), kSamplePlayerId, 1, 0, 0, record->clipInfo)) {
        delete clip;
        return nullptr;
    }
    auto* riff = reinterpret_cast<SamplePlayerRiff*>(clip->riff);
    std::snprintf(riff->samplePath, sizeof(riff->samplePath), "Samples\\%s", sample);
    std::snprintf(riff->header.name, sizeof(riff->header.name), "%s", name);
    riff->gain = gain;
    record->SetRiffDataPlugin(clip->riff);
    clip->SetPath((std::string("Sound Clips\\Demo\\") + name + ".SCL").c_str());
    // Clips of the same sample share its colour on the grid.
    clip->colour = SampleClipColour(riff->samplePath);
    GetGlobalScope().clipPalette->Add(clip);
    clip->SetFXChain(chain);
    return clip;
}

void Place(SoundClip* clip, int track, int from, int to, int step = 1)
{
    for (int bar = from; bar < to; bar += step)
        GetSongData().PlaceClip(clip, track, bar, 1);
}

// Volume from..to across the bars, point by point.
void Ramp(int track, int firstBar, int bars, float from, float to)
{
    const int points = bars * kCurvePointsPerBar;
    for (int k = 0; k < points; ++k) {
        SongCell* cell = GetSongData().GetCell(track, firstBar + k / kCurvePointsPerBar);
        cell->SetVolumePoint(k % kCurvePointsPerBar, from + (to - from) * static_cast<float>(k) / (points - 1));
    }
}

bool WriteSong(const std::string& programFolder)
{
    PluginManager& plugins = GetPluginManager();
    const std::string pluginFolder = programFolder + "/plugins";
    if (FAILED(plugins.Init(nullptr, pluginFolder.c_str())) || !plugins.IsPluginLoaded(kSamplePlayerId) ||
        !plugins.IsPluginLoaded(kFeedbackDelayId)) {
        std::fprintf(stderr, "make_demo_song: the sample player and the feedback delay must be in plugins/\n");
        return false;
    }
    CreatePaletteLists(GetGlobalScope());
    GetSoundDriver().SetBPM(kTempo);
    SongData& song = GetSongData();
    song.Init();
    song.SetSwing(0.1f);

    // Echoes on the beat and on the eighths give the single hits of each bar their rhythm.
    FXChain* beat = Chain("Beat Echo", Delay(500, 0.45f, 0.5f));
    FXChain* eighths = Chain("Eighths", Delay(250, 0.65f, 0.6f));
    FXChain* wide = Chain("Wide Space", Delay(750, 0.4f, 0.45f), Delay(375, 0.3f, 0.3f));
    SoundClip* kick = Clip("Kick.wav", "Kick", 0.9f, beat);
    SoundClip* hat = Clip("Hat.wav", "Hat", 0.7f, eighths);
    SoundClip* snare = Clip("Snare.wav", "Snare", 0.6f, beat);
    SoundClip* bass = Clip("Bass.wav", "Bass", 0.8f, wide);
    SoundClip* chord = Clip("Chord.wav", "Chord", 0.7f, wide);
    SoundClip* dry = Clip("Kick.wav", "Dry Kick", 0.8f, nullptr);
    if (!kick || !hat || !snare || !bass || !chord || !dry)
        return false;

    Place(kick, 0, 0, kBars);
    Place(bass, 1, 4, kBars - 2);
    Place(hat, 2, 6, kBars - 4);
    Place(snare, 3, 8, kBars - 4, 2);
    Place(chord, 4, 10, kBars - 6, 2);
    Place(dry, 5, 12, 20);
    Ramp(0, 0, 4, 0.2f, 0.8f);
    Ramp(1, kBars - 6, 4, 0.7f, 0.1f);
    Ramp(0, kBars - 4, 4, 0.8f, 0.0f);
    for (int bar = 0; bar < kSongBars; ++bar) {
        for (int k = 0; k < kCurvePointsPerBar; ++k)
            song.GetCell(2, bar)->SetPanPoint(k, bar % 2 ? 0.4f : -0.4f);
    }
    song.GetTrackHeader(4)->volume = 80.0f;
    song.GetTrackHeader(2)->pan = 0.1f;

    MasterFX* master = GetMasterFX();
    master->SetName("Room");
    master->SetItem(0, Delay(375, 0.2f, 0.15f), true);

    const std::string songPath = programFolder + "/" + kSongPath;
    CreateFolders(songPath, false);
    bool saved = SUCCEEDED(song.SaveSong(songPath.c_str()));
    if (!saved)
        std::fprintf(stderr, "make_demo_song: could not write %s\n", songPath.c_str());
    // The song's clips also ship as the clip archive's first folder, written by the same clip writer.
    for (SoundClip* clip : {kick, hat, snare, bass, chord, dry}) {
        const std::string clipPath = programFolder + "/Sound Clips/Demo/" + clip->GetName() + ".SCL";
        CreateFolders(clipPath, false);
        if (FAILED(clip->Save(clipPath.c_str()))) {
            std::fprintf(stderr, "make_demo_song: could not write %s\n", clipPath.c_str());
            saved = false;
        }
    }

    master->ClearItems();
    song.Init();
    ClearClipAndChainPalettes();
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_song <program folder>\n");
        return 2;
    }
    std::error_code ec;
    const std::string programFolder = std::filesystem::absolute(argv[1], ec).string();
    // The run's settings, log and temporary files stay in a folder of its own, out of the program folder.
    const std::filesystem::path work = std::filesystem::current_path() / "make_demo_song.work";
    std::filesystem::create_directories(work, ec);
    setenv("PULSEMILL_REGISTRY", (work / "registry").c_str(), 1);
    if (!std::filesystem::is_directory(programFolder) || chdir(work.c_str()) != 0) {
        std::fprintf(stderr, "make_demo_song: no program folder %s\n", argv[1]);
        return 1;
    }
    ConstructStaticGlobals();
    const bool saved = WriteSong(programFolder);
    LoadSave::DeleteTempFiles();
    DestroyStaticGlobals();
    return saved ? 0 : 1;
}
