// The sample player: an instrument whose clip plays one WAV file from its start for the clip's length in bars.
//
// Index:
//   [SECTION] The player's state
//   [SECTION] Blocks and their samples
//   [SECTION] Rendering
//   [SECTION] Entry points
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/global_scope.h"
#include "gfx/sprite_manager.h"
#include "host_sprite.h"
#include "plugin_interface.h"
#include "platform/log/debug_log.h"
#include "ravo_plugin.h"
#include "sample_bank.h"
#include "sample_player_panel.h"
#include "sample_player_riff.h"

namespace {

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The player's state
// ---------------------------------------------------------------------------------------------------------------

constexpr uint32_t kRiffSize = sizeof(SamplePlayerRiff);
constexpr uint32_t kSampleRate = 44100;
constexpr int32_t kMinBPM = 40;
constexpr int32_t kMaxBPM = 600;
constexpr int32_t kDefaultBPM = 115;
constexpr uint32_t kClipColour = 0xFF3FA9F5;
constexpr const char* kDefaultClipPath = "Sound Clips\\Samples\\Sample.SCL";
constexpr const char* kClipName = "Sample";
constexpr uint64_t kCacheLine = 64;
constexpr uint64_t kPrefetchFrames = 256;

// The host's ticks fall at the tempo's true positions, so a bar is a minute's frames over the bars of a
// minute; n bars are counted as one length, so that a clip of n bars ends where bar n ends.
uint64_t ClipFrames(uint32_t bpm, uint64_t bars)
{
    return bars * kSampleRate * 60 * 4 / bpm;
}

uint32_t HeldTempo(int32_t bpm)
{
    return static_cast<uint32_t>(std::clamp(bpm, kMinBPM, kMaxBPM));
}

// What one instance is playing; one instance is one voice of the host.
struct InstanceState
{
    uint32_t position = 0; // frames played
    uint8_t sounding = 0;  // cleared when the voice has finished, so the instance's next voice starts afresh
};

struct SamplePlayer
{
    GlobalScope* scope = nullptr;
    IDirect3DDevice9* device = nullptr;
    HWND window = nullptr;
    PluginRecord* record = nullptr;
    std::atomic<uint32_t> tempo{HeldTempo(kDefaultBPM)};
    InstanceState instances[kInstrumentInstances];
    SampleBank bank;
    // The blocks that hold a sample, with the slot they hold; the mix never reads it.
    std::unordered_map<const SamplePlayerRiff*, uint32_t> holders;
};

SamplePlayer g_player;

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Blocks and their samples
// ---------------------------------------------------------------------------------------------------------------

SamplePlayerRiff* AsPlayerRiff(uintptr_t block)
{
    return reinterpret_cast<SamplePlayerRiff*>(block);
}

// Blocks whose size says they are shorter than the player's are never read or written past the header.
bool IsWholeBlock(const SamplePlayerRiff* riff)
{
    return riff && riff->header.size >= kRiffSize;
}

// A block lets go of the sample it held.
void LetGo(SamplePlayerRiff* riff)
{
    if (!riff)
        return;
    if (auto it = g_player.holders.find(riff); it != g_player.holders.end()) {
        g_player.bank.Release(it->second);
        g_player.holders.erase(it);
    }
    if (IsWholeBlock(riff)) {
        riff->sampleSlot = 0;
        riff->sampleSerial = 0;
    }
}

// The block's data stands as it is now: it takes the sample its path names (or a copy of source when the
// file is missing). Whatever slot the bytes carry was copied or read, not counted, so it is not trusted.
void TakeSample(SamplePlayerRiff* riff, const cWaveObj* source = nullptr)
{
    LetGo(riff);
    if (!IsWholeBlock(riff))
        return;
    riff->samplePath[sizeof(riff->samplePath) - 1] = '\0';
    if (!riff->samplePath[0])
        return;
    uint32_t serial = 0;
    const uint32_t slot = g_player.bank.Acquire(riff->samplePath, serial, source);
    riff->sampleSlot = slot;
    riff->sampleSerial = serial;
    if (slot)
        g_player.holders[riff] = slot;
}

} // namespace

void SetRiffSample(SamplePlayerRiff& riff, const char* path, const cWaveObj* source)
{
    if (!IsWholeBlock(&riff))
        return;
    std::snprintf(riff.samplePath, sizeof(riff.samplePath), "%s", path ? path : "");
    TakeSample(&riff, source);
}

const LoadedSample* GetRiffSample(const SamplePlayerRiff& riff)
{
    return IsWholeBlock(&riff) ? g_player.bank.Find(riff.sampleSlot, riff.sampleSerial) : nullptr;
}

std::vector<std::string> GetHeldSamplePaths()
{
    // One path a slot, as the first of its blocks names it, so a choice keeps the spelling a song stores.
    std::map<uint32_t, std::string> bySlot;
    for (const auto& [riff, slot] : g_player.holders)
        bySlot.emplace(slot, riff->samplePath);
    std::vector<std::string> paths;
    for (auto& [slot, path] : bySlot)
        paths.push_back(std::move(path));
    return paths;
}

namespace {

Sprite* HostSprite(const char* name)
{
    return FindHostSprite(g_player.scope, name);
}

int32_t SaveRiff(const SamplePlayerRiff* riff, FILE* file)
{
    if (!IsWholeBlock(riff) || !file)
        return -1;
    SamplePlayerRiff stored = *riff;
    // The block states the bytes written, whatever size it held: a reader takes as many as it states.
    stored.header.size = kRiffSize;
    stored.sampleSlot = 0;
    stored.sampleSerial = 0;
    return std::fwrite(&stored, sizeof(stored), 1, file) == 1 ? 0 : -1;
}

int32_t LoadClipRiff(SamplePlayerRiff* riff, FILE* file)
{
    if (!IsWholeBlock(riff) || !file)
        return -1;
    SamplePlayerRiff stored;
    if (std::fread(&stored, sizeof(stored), 1, file) != 1) {
        WriteDebugLog("Sample player: the clip file ends inside its data; the clip stays silent\n");
        LetGo(riff);
        return -1;
    }
    if (stored.header.pluginId != kSamplePlayerId || stored.header.size < kRiffSize) {
        WriteDebugLog("Sample player: the clip file's data is not the player's; the clip stays silent\n");
        LetGo(riff);
        return -1;
    }
    LetGo(riff);
    std::memcpy(riff, &stored, sizeof(stored));
    // What the block holds is the player's data, whatever more the file claimed for it.
    riff->header.size = kRiffSize;
    TakeSample(riff);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Rendering
// ---------------------------------------------------------------------------------------------------------------

int32_t Render(SamplePlayerRiff* riff, float* send, int32_t count)
{
    if (!riff || !send || count < 2)
        return 0;
    ClipRiffHeader& header = riff->header;
    if (header.instance >= kInstrumentInstances || !IsWholeBlock(riff)) {
        header.mode = RIFF_MODE_FINISHED;
        return 0;
    }
    InstanceState& state = g_player.instances[header.instance];
    // The first block of a voice starts the sample again; the bit is taken, so that renders the host repeats
    // within that block (its skip of leading silence) go on through the sample.
    if ((header.mode & RIFF_MODE_FIRST_BLOCK) || !state.sounding) {
        state.position = 0;
        state.sounding = 1;
        header.mode &= ~RIFF_MODE_FIRST_BLOCK;
    }

    const LoadedSample* sample = g_player.bank.Find(riff->sampleSlot, riff->sampleSerial);
    const uint64_t bars = std::max<uint32_t>(header.length, 1);
    const uint64_t clipFrames = ClipFrames(g_player.tempo.load(std::memory_order_relaxed), bars);
    uint64_t playable = 0;
    if (sample && riff->startOffset < sample->frames)
        playable = std::min<uint64_t>(clipFrames, sample->frames - riff->startOffset);

    const uint32_t frames = static_cast<uint32_t>(count / 2);
    const uint32_t left = state.position < playable ? static_cast<uint32_t>(playable - state.position) : 0;
    const int32_t n = static_cast<int32_t>(std::min(frames, left));
    if (n > 0) {
        const float gain = riff->gain * header.gain;
        const uint32_t channels = sample->channels;
        const float* __restrict from = sample->samples + size_t{riff->startOffset + state.position} * channels;
        float* __restrict to = send;
        if (channels == 2) {
            for (int32_t i = 0; i < n; ++i) {
                to[2 * i] += from[2 * i] * gain;
                to[2 * i + 1] += from[2 * i + 1] * gain;
            }
        } else {
            for (int32_t i = 0; i < n; ++i) {
                const float value = from[i] * gain;
                to[2 * i] += value;
                to[2 * i + 1] += value;
            }
        }
        state.position += static_cast<uint32_t>(n);
        // The next block reads on from here once the other voices and the effects have run: asked for now, the
        // start of it is at hand rather than a miss at every line (the processor streams the rest of a long one).
        const uint64_t next = std::min<uint64_t>({frames, kPrefetchFrames, playable - state.position}) * channels;
        const char* ahead = reinterpret_cast<const char*>(from + size_t{static_cast<uint32_t>(n)} * channels);
        for (uint64_t byte = 0; byte < next * sizeof(float); byte += kCacheLine)
            __builtin_prefetch(ahead + byte, 0, 2);
    }
    if (state.position >= playable) {
        state.sounding = 0;
        header.mode = RIFF_MODE_FINISHED;
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Entry points
// ---------------------------------------------------------------------------------------------------------------

uint32_t QueryPlugin(PluginQueryInfo* info)
{
    if (info)
        std::snprintf(info->name, sizeof(info->name), "%s", kSamplePlayerName);
    return PLUGIN_TYPE_INSTRUMENT | kSamplePlayerId;
}

int32_t SetGlobalScope(GlobalScope* scope)
{
    g_player.scope = scope;
    BindSamplePanel(scope);
    return 0;
}

int32_t RenderPlugin(ClipRiffHeader* riff, int32_t x, int32_t y, int32_t /*slot*/, int32_t /*reserved*/)
{
    RenderSamplePanel(AsPlayerRiff(reinterpret_cast<uintptr_t>(riff)), static_cast<float>(x), static_cast<float>(y));
    return 0;
}

int32_t SetModuleAddress(PluginRecord* record)
{
    g_player.record = record;
    return 0;
}

int32_t InitialisePlugin(IDirect3DDevice9* device, HWND mainWindow)
{
    g_player.device = device;
    g_player.window = mainWindow;
    return 0;
}

int32_t GetRiffDataSizePlugin()
{
    return static_cast<int32_t>(kRiffSize);
}

int32_t GetClipInfo(ClipInfo* info)
{
    if (!info)
        return 0;
    info->oneBarSprite = HostSprite("SampleClipOneBar");
    info->firstCellSprite = HostSprite("SampleClipFirst");
    info->colour = kClipColour;
    std::snprintf(info->defaultPath, sizeof(info->defaultPath), "%s", kDefaultClipPath);
    std::snprintf(info->clipName, sizeof(info->clipName), "%s", kClipName);
    return 0;
}

int32_t SendMessagePlugin(uint32_t message, uintptr_t wParam, intptr_t /*lParam*/)
{
    switch (message) {
    case PLUGIN_MSG_SET_TEMPO:
        g_player.tempo.store(HeldTempo(static_cast<int32_t>(wParam)), std::memory_order_relaxed);
        break;
    case PLUGIN_MSG_GET_OBJECT:
        if (wParam)
            *reinterpret_cast<cRavoPlugin**>(wParam) = GetSamplePanel();
        break;
    default:
        break;
    }
    return 0;
}

int32_t SendApplicationMessage(uint32_t code, uintptr_t a, intptr_t b)
{
    switch (code) {
    case APP_MSG_SET_TEMPO:
        g_player.tempo.store(HeldTempo(static_cast<int32_t>(a)), std::memory_order_relaxed);
        return 0;
    case APP_MSG_FREE_RIFF:
        ForgetSampleRiff(AsPlayerRiff(a));
        LetGo(AsPlayerRiff(a));
        return 0;
    case APP_MSG_LOAD_CLIP_RIFF:
        return LoadClipRiff(AsPlayerRiff(a), reinterpret_cast<FILE*>(b));
    case APP_MSG_SAVE_RIFF:
        return SaveRiff(AsPlayerRiff(a), reinterpret_cast<FILE*>(b));
    case APP_MSG_LOAD_SONG_RIFF:
        if (b < static_cast<intptr_t>(kRiffSize)) {
            WriteDebugLog("Sample player: a song holds %ld bytes of a clip's data, not %u; the clip stays silent\n",
                          static_cast<long>(b), kRiffSize);
            LetGo(AsPlayerRiff(a));
            return -1;
        }
        TakeSample(AsPlayerRiff(a));
        return 0;
    case APP_MSG_RIFF_COPIED:
        TakeSample(AsPlayerRiff(a));
        return 0;
    case APP_MSG_EDITOR_CLOSING:
        ForgetOpenClip();
        return 0;
    default:
        return 0;
    }
}

int32_t SetRiffDataPlugin(ClipRiffHeader* riff)
{
    TakeSample(reinterpret_cast<SamplePlayerRiff*>(riff));
    return 0;
}

int32_t ProcessSoundMixPlugin(ClipRiffHeader* riff, float* first, float* /*second*/, int32_t count)
{
    return Render(reinterpret_cast<SamplePlayerRiff*>(riff), first, count);
}

int32_t UpdateRiffPositionPlugin(ClipRiffHeader* /*riff*/, int32_t /*tick*/)
{
    return 0;
}
