// Song files and the mixdown: saving and loading a full song (every one of the 99 x 70 cells placed, every
// envelope point set, 64 clips, 16 chains), the LZSS packing and unpacking of that song's body beside zlib's
// gzip at level 1 and its inflate on the same bytes (the mixdowns are in song_mixdown.cpp).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound_driver.h"
#include "audio/wave_obj.h"
#include "bench_globals.h"
#include "core/global_scope.h"
#include "core/lzss.h"
#include "feedbackdelay/feedback_delay_riff.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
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

// Times saving, loading, packing and unpacking against one song that is built once and shared.
// LoadPlugins, MakeFullSong and FullSongBody each keep their result in a function static, so the
// first benchmark that needs a step pays for it outside its timed loop, and a failure is
// remembered rather than retried. The order matters: the plug-ins come before the song, and the
// song file must be written before its body is read back from disk. The codec benchmarks then work
// on that body in memory through Pack, Unpack, Gzip and Gunzip.
constexpr const char* kFullSong = "full.pm7";
constexpr int kClips = 64;
constexpr int kChains = 16;

// An item without a riff is returned as it is, with none of the settings applied.
FXChainItem* Delay(uint32_t ms)
{
    auto* item = new FXChainItem(kFeedbackDelayId);
    if (auto* riff = reinterpret_cast<FeedbackDelayRiff*>(item->HasRiff() ? item->GetRiff() : nullptr)) {
        riff->delayMs = ms;
        riff->feedback = 0.3f;
        riff->mix = 0.4f;
    }
    return item;
}

// The plug-ins of the program folder, loaded once for the whole run.
bool LoadPlugins()
{
    static const bool loaded = [] {
        NeedGlobals();
        PluginManager& plugins = GetPluginManager();
        const std::string folder = ExecutableFolder() + "Pulsemill/plugins";
        plugins.Init(nullptr, folder.c_str());
        CreatePaletteLists(GetGlobalScope());
        GetSoundDriver().Init();
        // Nothing here plays sound, so the output is closed as soon as the driver is initialised.
        GetSoundDriver().CloseOutput();
        // Both are needed: the clips are made from the sample player and the chains from the
        // feedback delay.
        return plugins.IsPluginLoaded(kSamplePlayerId) && plugins.IsPluginLoaded(kFeedbackDelayId);
    }();
    return loaded;
}

// Builds the full song in memory and writes it once; false when the plug-ins are missing.
bool MakeFullSong()
{
    static const bool made = [] {
        if (!LoadPlugins())
            return false;
        std::vector<float> values(4410);
        // A sawtooth-like ramp between -1000 and 999: i = 54 gives 998, and i = 55 wraps to 35 and
        // gives -965.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<float>((i * 37) % 2000) - 1000.0f;
        cWaveObj wave;
        wave.SetSamples(static_cast<uint32_t>(values.size()), values.data(), true);
        // The markers take their range from the frame count, so this has to follow SetSamples.
        wave.markers.Reset(wave.GetFrames());
        wave.Save("Short.wav");

        std::vector<FXChain*> chains;
        for (int k = 0; k < kChains; ++k) {
            auto* chain = new FXChain;
            chain->SetName("Chain " + std::to_string(k));
            // The delay times set the chains apart: chain 3 gets 80 ms in slot 0 and 303 ms in
            // slot 2.
            chain->SetItem(0, Delay(50 + 10 * static_cast<uint32_t>(k)), true);
            chain->SetItem(2, Delay(300 + static_cast<uint32_t>(k)), true);
            chains.push_back(chain);
        }
        const PluginRecord* record = GetPluginManager().GetPluginRecord(kSamplePlayerId);
        std::vector<SoundClip*> clips;
        for (int k = 0; k < kClips; ++k) {
            auto* clip = new SoundClip;
            clip->NewClip(static_cast<uint32_t>(record->riffSize), kSamplePlayerId, 1, 0, 0, record->clipInfo);
            auto* riff = reinterpret_cast<SamplePlayerRiff*>(clip->riff);
            // The relative name is the file saved above, so both depend on the same working
            // directory.
            std::snprintf(riff->samplePath, sizeof(riff->samplePath), "Short.wav");
            // Gains run from 0.01 to 0.64; the k + 1 keeps the first clip from having a gain of
            // zero.
            riff->gain = 0.01f * static_cast<float>(k + 1);
            // The plug-in is given the riff only after the path and gain are filled in.
            record->SetRiffDataPlugin(clip->riff);
            clip->SetPath(("Sound Clips\\Bench\\Clip " + std::to_string(k) + ".SCL").c_str());
            GetGlobalScope().clipPalette->Add(clip);
            // Clips share chains in turn: clips 1, 17, 33 and 49 all use chain 1.
            clip->SetFXChain(chains[static_cast<size_t>(k % kChains)]);
            clips.push_back(clip);
        }
        SongData& song = GetSongData();
        song.Init();
        for (int track = 0; track < kSongTracks; ++track) {
            for (int bar = 0; bar < kSongBars; ++bar) {
                // Clips are dealt out in order along the bars and wrap after 64, so the 6,930
                // cells use each clip 108 or 109 times. Each placement is one bar long, so
                // neighbours do not overlap.
                song.PlaceClip(clips[static_cast<size_t>((track * kSongBars + bar) % kClips)], track, bar, 1);
                SongCell* cell = song.GetCell(track, bar);
                for (int k = 0; k < kCurvePointsPerBar; ++k) {
                    // Both curves rise point by point, so the values within a cell differ: point 5
                    // has volume 0.5 and pan -0.3.
                    cell->SetVolumePoint(k, 0.3f + 0.04f * static_cast<float>(k));
                    cell->SetPanPoint(k, -0.8f + 0.1f * static_cast<float>(k));
                }
            }
        }
        GetMasterFX()->SetItem(0, Delay(120), true);
        return SUCCEEDED(song.SaveSong(kFullSong));
    }();
    return made;
}

// The full song's body as the file packs it, unpacked once.
const std::string& FullSongBody()
{
    static const std::string body = [] {
        std::string file;
        if (FILE* in = std::fopen(kFullSong, "rb")) {
            // The packed body starts at this offset; what comes before it is not part of the LZSS
            // stream.
            std::fseek(in, kSongBodyOffset, SEEK_SET);
            char* buffer = nullptr;
            size_t size = 0;
            FILE* out = open_memstream(&buffer, &size);
            LZSSCodec().Decompress(in, out);
            // open_memstream brings buffer and size up to date only on a flush or close, so the
            // stream is closed before they are read. The buffer is then the caller's to free.
            std::fclose(out);
            std::fclose(in);
            file.assign(buffer, size);
            std::free(buffer);
        }
        return file;
    }();
    return body;
}

void BM_SaveFullSong(benchmark::State& state)
{
    if (!MakeFullSong()) {
        state.SkipWithError("the plug-ins did not load");
        return;
    }
    for (auto _ : state) {
        if (FAILED(GetSongData().SaveSong("saved.pm7")))
            state.SkipWithError("the save failed");
    }
    // Size on disk beside the unpacked body's length, which shows how much the packing saves.
    state.counters["bytes"] = static_cast<double>(fs::file_size("saved.pm7"));
    state.counters["body"] = static_cast<double>(FullSongBody().size());
}
BENCHMARK(BM_SaveFullSong)->Unit(benchmark::kMillisecond);

void BM_LoadFullSong(benchmark::State& state)
{
    if (!MakeFullSong()) {
        state.SkipWithError("the plug-ins did not load");
        return;
    }
    for (auto _ : state) {
        // Only S_OK passes here, while the save accepts any success code.
        if (LoadSave::LoadSong(kFullSong, true) != S_OK)
            state.SkipWithError("the load failed");
    }
    // Not a count of cells: the full grid's size if the song holds anything, otherwise 0.
    state.counters["placements"] = static_cast<double>(GetSongData().IsEmpty() ? 0 : kSongTracks * kSongBars);
}
BENCHMARK(BM_LoadFullSong)->Unit(benchmark::kMillisecond);

// The codec works on streams; memory streams over buffers made beforehand keep the disk and the allocator out of
// the measurement, as zlib's calls get their output buffer whole.
std::string RunCodec(HRESULT (LZSSCodec::*step)(FILE*, FILE*), const std::string& input, bool closesOutput,
                     size_t outputSize)
{
    // Static, so its memory is kept from one call to the next.
    static std::string buffer;
    buffer.resize(outputSize + 1);
    FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "rb");
    FILE* out = fmemopen(buffer.data(), buffer.size(), "wb");
    // Unbuffered, so each write lands in the buffer at once and no separate stdio buffer is
    // involved.
    std::setvbuf(out, nullptr, _IONBF, 0);
    LZSSCodec codec;
    const HRESULT result = (codec.*step)(in, out);
    long written = 0;
    // With closesOutput set, a successful step has already closed the stream, so the length comes
    // from the codec. Otherwise the stream is still open: ftell gives the length and it is closed
    // here.
    if (FAILED(result) || !closesOutput) {
        written = std::ftell(out);
        std::fclose(out);
    } else {
        written = static_cast<long>(codec.BytesWritten());
    }
    std::fclose(in);
    // ftell returns -1 on failure, which becomes an empty result.
    return buffer.substr(0, static_cast<size_t>(std::max(written, 0L)));
}

std::string Pack(const std::string& input)
{
    // Room for one extra bit per input byte plus 16 bytes: 8,000 bytes of input get 9,016.
    return RunCodec(&LZSSCodec::Compress, input, true, input.size() * 9 / 8 + 16);
}

std::string Unpack(const std::string& input, size_t size)
{
    return RunCodec(&LZSSCodec::Decompress, input, false, size);
}

std::string Gzip(const std::string& input, int level)
{
    z_stream stream{};
    // 15 is zlib's largest window, 32 KB, and adding 16 asks for a gzip wrapper; Gunzip has to use
    // the same setting.
    deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the stream's settings, so it is asked for after the init. With that
    // much room a single deflate call can finish.
    std::string out(deflateBound(&stream, static_cast<uLong>(input.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string Gunzip(const std::string& input, size_t size)
{
    z_stream stream{};
    inflateInit2(&stream, 15 + 16);
    // The caller must know the unpacked size, since the output does not grow.
    std::string out(size, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

// Speed is counted in unpacked bytes for packing and unpacking alike, so the figures compare
// directly. A ratio of 0.25 means packed to a quarter.
void Report(benchmark::State& state, size_t plain, size_t packed)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain));
    state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(plain);
}

void BM_PackBodyLZSS(benchmark::State& state)
{
    // The conditional yields a temporary copy of the body, which the reference keeps alive to the
    // end of the function.
    const std::string& body = MakeFullSong() ? FullSongBody() : std::string();
    size_t packed = 0;
    for (auto _ : state)
        packed = Pack(body).size();
    Report(state, body.size(), packed);
}
BENCHMARK(BM_PackBodyLZSS)->Unit(benchmark::kMillisecond);

void BM_PackBodyGzip1(benchmark::State& state)
{
    const std::string& body = MakeFullSong() ? FullSongBody() : std::string();
    size_t packed = 0;
    for (auto _ : state)
        packed = Gzip(body, 1).size();
    Report(state, body.size(), packed);
}
BENCHMARK(BM_PackBodyGzip1)->Unit(benchmark::kMillisecond);

void BM_UnpackBodyLZSS(benchmark::State& state)
{
    const std::string& body = MakeFullSong() ? FullSongBody() : std::string();
    const std::string packed = Pack(body);
    // The round trip is checked once before the loop, so the comparison is not timed.
    if (Unpack(packed, body.size()) != body)
        state.SkipWithError("the unpacked body differs");
    for (auto _ : state)
        benchmark::DoNotOptimize(Unpack(packed, body.size()).size());
    Report(state, body.size(), packed.size());
}
BENCHMARK(BM_UnpackBodyLZSS)->Unit(benchmark::kMillisecond);

void BM_UnpackBodyGzipD(benchmark::State& state)
{
    const std::string& body = MakeFullSong() ? FullSongBody() : std::string();
    // Level 1, so this unpacks the same stream that BM_PackBodyGzip1 produces.
    const std::string packed = Gzip(body, 1);
    if (Gunzip(packed, body.size()) != body)
        state.SkipWithError("the unpacked body differs");
    for (auto _ : state)
        benchmark::DoNotOptimize(Gunzip(packed, body.size()).size());
    Report(state, body.size(), packed.size());
}
BENCHMARK(BM_UnpackBodyGzipD)->Unit(benchmark::kMillisecond);

} // namespace
