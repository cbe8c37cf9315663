// The feedback delay: an effect that repeats its input after the delay time, each echo the feedback share of
// the one before, mixed with the input by the mix share.
//
// Index:
//   [SECTION] State
//   [SECTION] Processing
//   [SECTION] Entry points
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "feedback_delay_panel.h"
#include "feedback_delay_riff.h"
#include "plugin_interface.h"
#include "ravo_plugin.h"

namespace {

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] State
// ---------------------------------------------------------------------------------------------------------------

constexpr uint32_t kSampleRate = 44100;
constexpr uint32_t kLineFrames = kSampleRate * kMaxDelayMs / 1000 + 1;
constexpr uint32_t kDefaultDelayMs = 250;
constexpr float kDefaultFeedback = 0.5f;
constexpr float kDefaultMix = 0.5f;
constexpr float kMaxFeedback = 0.95f;
// Below this (about -90 dB of 16-bit full scale) the tail is inaudible once converted.
constexpr float kSilence = 1.0f;

// One instance's delay line, allocated once with the library so that processing allocates nothing.
struct Instance
{
    float line[2 * kLineFrames];
    uint32_t write = 0;    // frame written next
    uint32_t tailLeft = 0; // frames of audible tail still in the line
    bool lineClear = true; // the line holds only zeros (it starts so, in static storage)
};

Instance g_instances[kEffectInstances];

uint32_t DelayFrames(const FeedbackDelayRiff& riff)
{
    const uint32_t ms = std::clamp<uint32_t>(riff.delayMs, 1, kMaxDelayMs);
    return std::max<uint32_t>(1, kSampleRate * ms / 1000);
}

bool Silent(const float* samples, int32_t count)
{
    // A stretch at a time, so that a loud block is told after its first stretch while the loop over one
    // stretch, which has no early exit, runs on vectors.
    constexpr int32_t kStretch = 64;
    for (int32_t start = 0; start < count; start += kStretch) {
        const int32_t end = count - start < kStretch ? count : start + kStretch;
        int loud = 0;
        for (int32_t i = start; i < end; ++i)
            loud |= std::fabs(samples[i]) >= kSilence;
        if (loud)
            return false;
    }
    return true;
}

// One stretch of the line: the echo read at from, the input plus the fed-back echo written at to, and the
// block's samples io become the mix of input and echo; whether anything loud went into the line. A flag rather
// than the loudest value keeps the loop on vectors.
inline __attribute__((always_inline)) int RunStretch(const float* __restrict from, float* __restrict to,
                                                     float* __restrict io, uint32_t count, float feedback,
                                                     float dry, float mix)
{
    int loud = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const float in = io[k];
        const float echo = from[k];
        const float next = in + echo * feedback;
        to[k] = next;
        loud |= std::fabs(next) >= kSilence;
        io[k] = in * dry + echo * mix;
    }
    return loud;
}

#if defined(__x86_64__)
// The same loop on the wider vectors of AVX2 (the same operations, so the same results), where the processor
// has them.
__attribute__((target("avx2"))) int RunStretchAvx2(const float* __restrict from, float* __restrict to,
                                                    float* __restrict io, uint32_t count, float feedback,
                                                    float dry, float mix)
{
    return RunStretch(from, to, io, count, feedback, dry, mix);
}
#endif

int RunStretchHere(const float* __restrict from, float* __restrict to, float* __restrict io, uint32_t count,
                   float feedback, float dry, float mix)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return RunStretchAvx2(from, to, io, count, feedback, dry, mix);
#endif
    return RunStretch(from, to, io, count, feedback, dry, mix);
}

// Asks for the line's frames first..first + frames - 1 (within the line, and no more than a tick's piece at a
// slow tempo) to be brought near the core. The next block reads and writes where this one ended, but by then
// the chain's other effects and voices have run: asked for now, short stretches are at hand instead of a miss
// at every line. Longer blocks are streamed by the processor's own prefetching once they start.
void PrefetchLine(const float* line, uint32_t first, uint32_t frames, bool forWriting)
{
    constexpr uint32_t kLineBytes = 64;
    constexpr uint32_t kMostFrames = 256;
    const uint32_t last = std::min(first + (frames < kMostFrames ? frames : kMostFrames), kLineFrames);
    const char* from = reinterpret_cast<const char*>(line + 2 * first);
    const char* to = reinterpret_cast<const char*>(line + 2 * last);
    for (const char* at = from; at < to; at += kLineBytes) {
        if (forWriting)
            __builtin_prefetch(at, 1, 2);
        else
            __builtin_prefetch(at, 0, 2);
    }
}

// A setting held to its range; one that is not a number (a damaged file) takes the default, which clamping
// alone would pass on to every sample of the line.
float Setting(float value, float low, float high, float fallback)
{
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

} // namespace

void SetDefaults(FeedbackDelayRiff& riff)
{
    riff.delayMs = kDefaultDelayMs;
    riff.feedback = kDefaultFeedback;
    riff.mix = kDefaultMix;
}

namespace {

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Processing
// ---------------------------------------------------------------------------------------------------------------

// On the FX bus: the bus buffer becomes input plus echoes (the bus itself is added to the output by the host).
// On the master chain: the same, with the input's share held to 1 - mix so the level stays.
int32_t Process(FeedbackDelayRiff* riff, float* buffer, int32_t count)
{
    if (!riff || !buffer || count <= 0 || riff->header.size < sizeof(FeedbackDelayRiff))
        return 0;
    if (riff->header.instance >= kEffectInstances) {
        riff->header.mode = RIFF_MODE_FINISHED;
        return 0;
    }
    // A block the host made zeroed has never been set: it takes the defaults.
    if (riff->delayMs == 0)
        SetDefaults(*riff);
    Instance& state = g_instances[riff->header.instance];
    const uint32_t delay = DelayFrames(*riff);
    const float feedback = Setting(riff->feedback, 0.0f, kMaxFeedback, kDefaultFeedback);
    const float mix = Setting(riff->mix, 0.0f, 1.0f, kDefaultMix);
    const float dry = 1.0f - mix;
    const bool inputSilent = Silent(buffer, count);
    const int32_t frames = count / 2;
    if (inputSilent && state.lineClear) {
        // No echo to add and nothing audible to keep: the line would only be cleared again, a large write for
        // every block of a silent chain.
        for (int32_t i = 0; i < 2 * frames; ++i)
            buffer[i] *= dry;
        riff->header.mode = RIFF_MODE_FINISHED;
        return 0;
    }
    state.lineClear = false;
    // Whether anything loud went into the line.
    int loud = 0;
    // In stretches that neither wrap the line nor read where the same stretch writes, so the loop runs on vectors.
    const uint32_t apart = std::min(delay, kLineFrames - delay);
    for (int32_t i = 0; i < frames;) {
        const uint32_t read = (state.write + kLineFrames - delay) % kLineFrames;
        const uint32_t stretch = std::min({static_cast<uint32_t>(frames - i), kLineFrames - state.write,
                                           kLineFrames - read, apart});
        const float* __restrict from = state.line + 2 * read;
        float* __restrict to = state.line + 2 * state.write;
        float* __restrict io = buffer + 2 * i;
        loud |= RunStretchHere(from, to, io, 2 * stretch, feedback, dry, mix);
        state.write = (state.write + stretch) % kLineFrames;
        i += static_cast<int32_t>(stretch);
    }
    PrefetchLine(state.line, (state.write + kLineFrames - delay) % kLineFrames, static_cast<uint32_t>(frames), false);
    PrefetchLine(state.line, state.write, static_cast<uint32_t>(frames), true);
    // The line holds audible sound for at most one delay after what was last written loudly into it.
    if (loud)
        state.tailLeft = delay + 1;
    else
        state.tailLeft = state.tailLeft > static_cast<uint32_t>(frames) ? state.tailLeft - frames : 0;
    if (inputSilent && state.tailLeft == 0) {
        // The line is cleared so that the instance's next chain starts from silence.
        std::memset(state.line, 0, sizeof(state.line));
        state.write = 0;
        state.lineClear = true;
        riff->header.mode = RIFF_MODE_FINISHED;
    } else {
        riff->header.mode = 0;
    }
    return 0;
}

FeedbackDelayRiff* AsDelayRiff(uintptr_t a)
{
    return reinterpret_cast<FeedbackDelayRiff*>(a);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Entry points
// ---------------------------------------------------------------------------------------------------------------

uint32_t QueryPlugin(PluginQueryInfo* info)
{
    if (info)
        std::snprintf(info->name, sizeof(info->name), "%s", kFeedbackDelayName);
    return PLUGIN_TYPE_EFFECT | kFeedbackDelayId;
}

int32_t GetRiffDataSizePlugin()
{
    return static_cast<int32_t>(sizeof(FeedbackDelayRiff));
}

int32_t SetDefaultValues(ClipRiffHeader* riff)
{
    if (riff && riff->size >= sizeof(FeedbackDelayRiff))
        SetDefaults(*reinterpret_cast<FeedbackDelayRiff*>(riff));
    return 0;
}

int32_t SetGlobalScope(GlobalScope* scope)
{
    BindDelayPanels(scope);
    return 0;
}

int32_t RenderPlugin(ClipRiffHeader* riff, int32_t x, int32_t y, int32_t slot, int32_t /*reserved*/)
{
    RenderDelayPanel(reinterpret_cast<FeedbackDelayRiff*>(riff), static_cast<float>(x), static_cast<float>(y), slot);
    return 0;
}

// The host's own handler has read every window message into the input state the panels read already.
int32_t SendMessagePlugin(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == PLUGIN_MSG_GET_OBJECT && wParam)
        *reinterpret_cast<cRavoPlugin**>(wParam) = GetDelayPanel(static_cast<int32_t>(lParam));
    return 0;
}

int32_t SendApplicationMessage(uint32_t code, uintptr_t a, intptr_t b)
{
    FeedbackDelayRiff* riff = AsDelayRiff(a);
    switch (code) {
    case APP_MSG_LOAD_SONG_RIFF:
        // A block shorter than the settings keeps its defaults rather than reading past what was stored.
        if (riff && b < static_cast<intptr_t>(sizeof(FeedbackDelayRiff)) && riff->header.size >= sizeof(*riff))
            SetDefaults(*riff);
        return 0;
    case APP_MSG_SAVE_RIFF:
        if (riff && b)
            return std::fwrite(riff, 1, riff->header.size, reinterpret_cast<FILE*>(b)) == riff->header.size ? 0 : -1;
        return -1;
    case APP_MSG_FREE_RIFF:
        ForgetDelayRiff(riff);
        return 0;
    default:
        // Nothing is attached to a block: copying it needs nothing of the delay.
        return 0;
    }
}

int32_t ProcessSoundMixPlugin(ClipRiffHeader* riff, float* first, float* /*second*/, int32_t count)
{
    return Process(reinterpret_cast<FeedbackDelayRiff*>(riff), first, count);
}
