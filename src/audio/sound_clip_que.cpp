// The voice mixer: starting and ending voices, and the mix of one block with the song's envelopes.
//
// Index:
//   [SECTION] Voices
//   [SECTION] The block
//   [SECTION] Envelopes
#include "audio/sound_clip_que.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "audio/mix_loops.h"
#include "audio/sound_driver.h"
#include "fx/fx_bus.h"
#include "fx/master_fx.h"
#include "fx/plugin_manager.h"
#include "platform/log/debug_log.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

namespace {

SoundClipQue* g_soundClipQue = nullptr;

constexpr uint32_t kTicksPerBar = 512;
constexpr uint32_t kTicksPerPoint = 32; // a curve point every sixteenth of a bar
constexpr int32_t kLastBar = kSongBars - 1;

float* NewBuffer(uint32_t bytes)
{
    const size_t floats = bytes / sizeof(float);
    return new float[std::max<size_t>(floats, 1)]();
}

} // namespace

SoundClipQue* GetSoundClipQue()
{
    return g_soundClipQue;
}

void BindSoundClipQue(SoundClipQue* mixer)
{
    g_soundClipQue = mixer;
}

SoundClipQue::SoundClipQue(uint32_t bufferBytes, SoundDriver& driver) : driver_(driver), bufferBytes_(bufferBytes)
{
    std::memset(static_cast<void*>(voices_), 0, sizeof(voices_));
    for (ClipVoice& voice : voices_) {
        voice.send = NewBuffer(bufferBytes);
        voice.dry = NewBuffer(bufferBytes);
    }
    output_ = NewBuffer(bufferBytes);
    drySum_ = NewBuffer(bufferBytes);
}

SoundClipQue::~SoundClipQue()
{
    for (ClipVoice& voice : voices_) {
        delete[] voice.send;
        delete[] voice.dry;
    }
    delete[] output_;
    delete[] drySum_;
    if (g_soundClipQue == this)
        g_soundClipQue = nullptr;
}

// [SECTION] Voices -------------------------------------------------------------------------------------------

HRESULT SoundClipQue::Play(SoundClip* clip, uint32_t flags, int32_t track, int32_t bar)
{
    if (!clip || !clip->riff)
        return E_FAIL;
    std::lock_guard<CriticalSection> hold(driver_.GetLock());
    if (flags & VOICE_EXCLUSIVE) {
        for (ClipVoice& voice : voices_) {
            if (voice.clip == clip)
                voice.exclusive = 0;
        }
    }
    ClipVoice* voice = std::find_if(std::begin(voices_), std::end(voices_), [](const ClipVoice& v) { return !v.clip; });
    if (voice == std::end(voices_))
        return E_FAIL;
    const uint32_t id = clip->riff->pluginId;
    PluginManager& plugins = GetPluginManager();
    const uint32_t instance = plugins.AllocateInstance(id);
    // Sharing an instance would mix two voices' states, and the first to end would free it under the other.
    if (instance == PluginManager::kNoInstance)
        return E_FAIL;

    const int32_t firstBar = std::clamp(bar, 0, kLastBar);
    voice->clip = clip;
    voice->flags = flags;
    voice->startFlags = flags;
    voice->pluginId = id;
    voice->instance = instance;
    voice->track = track;
    voice->currentPointBar = firstBar;
    voice->nextPointBar = firstBar;
    voice->currentPointTick = 0;
    voice->nextPointTick = kTicksPerPoint;
    voice->phase = 0.0f;
    voice->stepCounter = 0;
    voice->exclusive = (flags & VOICE_EXCLUSIVE) ? 1 : 0;
    plugins.SetInstanceUsed(id, instance, true);
    return S_OK;
}

void SoundClipQue::EndVoice(ClipVoice& voice)
{
    GetPluginManager().SetInstanceUsed(voice.pluginId, voice.instance, false);
    voice.clip = nullptr;
    voice.flags = 0;
    voice.exclusive = 0;
}

HRESULT SoundClipQue::StopAll(const SoundClip* except)
{
    std::lock_guard<CriticalSection> hold(driver_.GetLock());
    for (ClipVoice& voice : voices_) {
        if (voice.clip && voice.clip != except)
            EndVoice(voice);
    }
    return S_OK;
}

void SoundClipQue::StopVoicesOf(const SoundClip* clip)
{
    std::lock_guard<CriticalSection> hold(driver_.GetLock());
    for (ClipVoice& voice : voices_) {
        if (clip && voice.clip == clip)
            EndVoice(voice);
    }
}

HRESULT SoundClipQue::PlaySolo(SoundClip* clip)
{
    std::lock_guard<CriticalSection> hold(driver_.GetLock());
    if (clip)
        clip->ResetPositionCount();
    StopAll(nullptr);
    Play(clip, VOICE_FLAGS_SOLO, 0, 0);
    driver_.ResetClock();
    return S_OK;
}

uint32_t SoundClipQue::IsBusy(void* /*sender*/, void* data)
{
    if (data)
        *static_cast<uint32_t*>(data) = CountActiveVoices() > 0 ? 1 : 0;
    return 0;
}

int SoundClipQue::CountActiveVoices() const
{
    return static_cast<int>(
        std::count_if(std::begin(voices_), std::end(voices_), [](const ClipVoice& v) { return v.clip != nullptr; }));
}

HRESULT SoundClipQue::ClearBuffers(int32_t count)
{
    const size_t bytes = static_cast<size_t>(std::max(count, 0)) * sizeof(float);
    std::memset(output_, 0, bytes);
    std::memset(drySum_, 0, bytes);
    for (ClipVoice& voice : voices_) {
        if (!voice.clip)
            continue;
        std::memset(voice.send, 0, bytes);
        std::memset(voice.dry, 0, bytes);
    }
    return S_OK;
}

HRESULT SoundClipQue::UpdatePositions(uint32_t tick)
{
    for (ClipVoice& voice : voices_) {
        if (voice.clip)
            voice.clip->UpdatePosition(tick);
    }
    return S_OK;
}

// [SECTION] The block ----------------------------------------------------------------------------------------

bool SoundClipQue::SkipSilence(ClipVoice& voice, int32_t count)
{
    voice.flags &= ~VOICE_SKIP_SILENCE;
    const uint32_t frames = static_cast<uint32_t>(count / 2);
    uint32_t skipped = 0;
    for (int renders = 0; renders < kMaxSkipRenders; ++renders) {
        const size_t bytes = static_cast<size_t>(count) * sizeof(float);
        std::memset(voice.send, 0, bytes);
        std::memset(voice.dry, 0, bytes);
        voice.clip->Mix(voice.send, voice.dry, count, voice.startFlags, false);
        if (AnyNonZero(voice.send, count) || AnyNonZero(voice.dry, count))
            return true;
        skipped += frames;
        if (voice.clip->riff->mode == RIFF_MODE_FINISHED || skipped + frames > kMaxSkipFrames)
            break;
    }
    return false;
}

HRESULT SoundClipQue::Mix(float* out, int32_t count)
{
    if (count <= 0)
        return S_OK;
    if (static_cast<uint64_t>(count) * sizeof(float) > bufferBytes_) {
        // Under the driver's lock, and on the mixdown worker too: logged, never shown in a box.
        WriteDebugLog("NrSamples Exceeds buffer size\n");
        return E_FAIL;
    }
    // Each voice's buffers are cleared just before its render rather than all at once here, so that they are
    // still in the cache while the voice is mixed.
    const size_t bytes = static_cast<size_t>(count) * sizeof(float);
    std::memset(output_, 0, bytes);
    // The dry sum starts with the first dry buffer that sounds, and stays out of the output when none does.
    bool drySounded = false;
    // Without a bus (a program part that never initialised it) the sends go straight into the output.
    FXBus* bus = GetFXBus();
    if (bus && !bus->IsReady())
        bus = nullptr;
    if (bus)
        bus->BeginBlock(count);
    SongData& song = GetSongData();

    for (ClipVoice& voice : voices_) {
        if (!voice.clip)
            continue;
        const SongTrackHeader* header = song.GetTrackHeader(voice.track);
        float muteGain = header && header->mute ? 0.0f : 1.0f;
        if (voice.startFlags & VOICE_EXCLUSIVE)
            muteGain = 1.0f;
        ClipRiffHeader* riff = voice.clip->riff;
        if (!riff)
            continue;
        riff->mode = voice.flags & kRiffModeMask;
        voice.flags &= ~(VOICE_FIRST_BLOCK | VOICE_EXCLUSIVE);
        // Several voices of one clip share its riff block: each sets its own instance before its render.
        riff->instance = voice.instance;

        bool sendOn = true;
        if (voice.flags & VOICE_SKIP_SILENCE) {
            sendOn = SkipSilence(voice, count);
            // The skip renders with the send off; the block that sounded at last is sent now.
            if (sendOn && bus)
                voice.clip->QueueSend(voice.send, voice.dry, voice.startFlags);
        } else {
            std::memset(voice.send, 0, bytes);
            // Most instruments leave the dry buffer alone: one still as clearing left it is not cleared again.
            if (voice.dryZeroFloats < count)
                std::memset(voice.dry, 0, bytes);
            voice.clip->Mix(voice.send, voice.dry, count, voice.startFlags, true);
        }

        // A dry buffer left silent stays so under any gain and adds nothing.
        const bool dryZeroed = AllBitsZero(voice.dry, count);
        const bool dry = !dryZeroed && AnyNonZero(voice.dry, count);
        voice.dryZeroFloats = dryZeroed ? count : 0;
        if (voice.flags == VOICE_GRID) {
            ApplyEnvelopes(voice, count, muteGain, dry);
        } else {
            const float gain = masterGain_ * muteGain;
            ScaleFloats(voice.send, count, gain);
            if (dry)
                ScaleFloats(voice.dry, count, gain);
        }
        if (dry && drySounded)
            AddFloats(drySum_, voice.dry, count);
        else if (dry)
            std::memcpy(drySum_, voice.dry, bytes);
        drySounded = drySounded || dry;
        // SoundClip::Mix queued the send on the bus, which reads it after the voices, scaled as it is now.
        if (sendOn && !bus)
            AddFloats(output_, voice.send, count);

        if (riff->mode == RIFF_MODE_FINISHED)
            EndVoice(voice);
    }

    if (bus)
        bus->Mix(output_);
    if (drySounded)
        AddFloats(output_, drySum_, count);
    if (MasterFX* master = GetMasterFX())
        master->Process(out, output_, count);
    else
        std::memcpy(out, output_, static_cast<size_t>(count) * sizeof(float));

    // The editor reads the riff's instance between blocks: it is the exclusive voice's.
    for (ClipVoice& voice : voices_) {
        if (voice.clip && voice.exclusive && voice.clip->riff)
            voice.clip->riff->instance = voice.instance;
    }
    return S_OK;
}

// [SECTION] Envelopes ----------------------------------------------------------------------------------------

namespace {

// A channel's share of the volume, held to 0..1; written with plain selections so the loop has no branch.
inline float Share(float share)
{
    share = share < 0.0f ? 0.0f : share;
    return share > 1.0f ? 1.0f : share;
}

// One point of a voice's envelope moves on a tick; true when it wrapped into the next bar.
bool StepPoint(uint32_t& tick, int32_t& bar)
{
    if (++tick < kTicksPerBar)
        return false;
    tick = 0;
    bar = std::min(bar + 1, kLastBar);
    return true;
}

// A voice's gains across one block: volume and balance move linearly from the current point to the next.
struct EnvelopeRamp
{
    float inverse;
    float gainScale;
    float trackPan;
    float volumeFrom;
    float volumeStep;
    float panFrom;
    float panStep;
    float phase;
};

// The gains of frame j of the block.
inline void RampGains(const EnvelopeRamp& ramp, int32_t j, float& leftGain, float& rightGain)
{
    const float t = (ramp.phase + static_cast<float>(j)) * ramp.inverse;
    const float volume = (ramp.volumeFrom + ramp.volumeStep * t) * ramp.gainScale;
    const float balance = ramp.panFrom + ramp.panStep * t - ramp.trackPan;
    // A positive balance lowers the right channel, a negative one the left; past +-1 one side is silent.
    leftGain = volume * Share(1.0f + balance);
    rightGain = volume * Share(1.0f - balance);
}

#if defined(__x86_64__)
// Eight frames at a time where the processor has AVX2, each step as RampGains takes it (the compiler's own
// vectors of that loop spend twice the instructions on the clamps): max(0, x) and min(1, x) select exactly as
// Share does. The frames done, a multiple of eight.
template <bool kDry>
__attribute__((target("avx2"))) int32_t ApplyRampEightFrames(const EnvelopeRamp& ramp, float* __restrict send,
                                                             float* __restrict dry, int32_t frames)
{
    const __m256 phase = _mm256_set1_ps(ramp.phase);
    const __m256 inverse = _mm256_set1_ps(ramp.inverse);
    const __m256 gainScale = _mm256_set1_ps(ramp.gainScale);
    const __m256 trackPan = _mm256_set1_ps(ramp.trackPan);
    const __m256 volumeFrom = _mm256_set1_ps(ramp.volumeFrom);
    const __m256 volumeStep = _mm256_set1_ps(ramp.volumeStep);
    const __m256 panFrom = _mm256_set1_ps(ramp.panFrom);
    const __m256 panStep = _mm256_set1_ps(ramp.panStep);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256i eight = _mm256_set1_epi32(8);
    __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int32_t j = 0;
    for (; j + 8 <= frames; j += 8) {
        const __m256 t = _mm256_mul_ps(_mm256_add_ps(phase, _mm256_cvtepi32_ps(index)), inverse);
        const __m256 volume = _mm256_mul_ps(_mm256_add_ps(volumeFrom, _mm256_mul_ps(volumeStep, t)), gainScale);
        const __m256 balance = _mm256_sub_ps(_mm256_add_ps(panFrom, _mm256_mul_ps(panStep, t)), trackPan);
        const __m256 left =
            _mm256_mul_ps(volume, _mm256_min_ps(one, _mm256_max_ps(zero, _mm256_add_ps(one, balance))));
        const __m256 right =
            _mm256_mul_ps(volume, _mm256_min_ps(one, _mm256_max_ps(zero, _mm256_sub_ps(one, balance))));
        // Unpacking pairs frames within each half: frames 0, 1, 4, 5 and 2, 3, 6, 7, put back in order.
        const __m256 low = _mm256_unpacklo_ps(left, right);
        const __m256 high = _mm256_unpackhi_ps(left, right);
        const __m256 first = _mm256_permute2f128_ps(low, high, 0x20);
        const __m256 second = _mm256_permute2f128_ps(low, high, 0x31);
        float* s = send + 2 * j;
        _mm256_storeu_ps(s, _mm256_mul_ps(_mm256_loadu_ps(s), first));
        _mm256_storeu_ps(s + 8, _mm256_mul_ps(_mm256_loadu_ps(s + 8), second));
        if constexpr (kDry) {
            float* d = dry + 2 * j;
            _mm256_storeu_ps(d, _mm256_mul_ps(_mm256_loadu_ps(d), first));
            _mm256_storeu_ps(d + 8, _mm256_mul_ps(_mm256_loadu_ps(d + 8), second));
        }
        index = _mm256_add_epi32(index, eight);
    }
    return j;
}

bool HasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
#endif

// The send buffer, and the dry one with kDry, frame by frame (the frames AVX2 does not take run on the
// compiler's own vectors).
template <bool kDry> void ApplyRamp(const EnvelopeRamp& ramp, float* __restrict send, float* __restrict dry, int32_t frames)
{
    int32_t j = 0;
#if defined(__x86_64__)
    if (HasAvx2())
        j = ApplyRampEightFrames<kDry>(ramp, send, dry, frames);
#endif
    for (; j < frames; ++j) {
        float leftGain;
        float rightGain;
        RampGains(ramp, j, leftGain, rightGain);
        send[2 * j] *= leftGain;
        send[2 * j + 1] *= rightGain;
        if constexpr (kDry) {
            dry[2 * j] *= leftGain;
            dry[2 * j + 1] *= rightGain;
        }
    }
}

} // namespace

void SoundClipQue::StepEnvelopes()
{
    for (ClipVoice& voice : voices_) {
        if (!voice.clip)
            continue;
        if (StepPoint(voice.currentPointTick, voice.currentPointBar)) {
            voice.stepCounter = 0;
            voice.phase = 0.0f;
        }
        if (StepPoint(voice.nextPointTick, voice.nextPointBar))
            voice.stepCounter = 0;
        if (++voice.stepCounter >= kTicksPerPoint) {
            voice.stepCounter = 0;
            voice.phase = 0.0f;
        }
    }
}

void SoundClipQue::ApplyEnvelopes(ClipVoice& voice, int32_t count, float muteGain, bool dryToo)
{
    SongData& song = GetSongData();
    const SongTrackHeader* header = song.GetTrackHeader(voice.track);
    if (!header) {
        const float gain = masterGain_ * muteGain;
        ScaleFloats(voice.send, count, gain);
        if (dryToo)
            ScaleFloats(voice.dry, count, gain);
        return;
    }
    const float sixteenth = static_cast<float>(driver_.GetSamplesPerBar()) * 0.0625f;
    const float inverse = sixteenth > 0.0f ? 1.0f / sixteenth : 0.0f;
    // The track's volume in percent, the master gain and the mute, as one factor of every frame's volume.
    const float gainScale = header->volume * 0.01f * masterGain_ * muteGain;
    const float trackPan = header->pan;

    // The block lies within one tick, so its two points are those of the voice's current tick.
    const SongCell* cells = song.GetCell(voice.track, 0);
    const SongCell* current = cells + voice.currentPointBar;
    const SongCell* next = cells + voice.nextPointBar;
    const uint32_t kc = voice.currentPointTick / kTicksPerPoint;
    const uint32_t kn = voice.nextPointTick / kTicksPerPoint;
    const float volumeFrom = current->volumePoints[kc];
    const float volumeStep = next->volumePoints[kn] - volumeFrom;
    const float panFrom = current->panPoints[kc];
    const float panStep = next->panPoints[kn] - panFrom;

    const EnvelopeRamp ramp{inverse, gainScale, trackPan, volumeFrom, volumeStep, panFrom, panStep, voice.phase};
    const int32_t frames = count / 2;
    if (volumeStep == 0.0f && panStep == 0.0f) {
        // A flat stretch of the curves: every frame has the first frame's gains.
        float leftGain;
        float rightGain;
        RampGains(ramp, 0, leftGain, rightGain);
        ScaleFloatPairs(voice.send, count, leftGain, rightGain);
        if (dryToo)
            ScaleFloatPairs(voice.dry, count, leftGain, rightGain);
    } else if (dryToo) {
        ApplyRamp<true>(ramp, voice.send, voice.dry, frames);
    } else {
        ApplyRamp<false>(ramp, voice.send, voice.dry, frames);
    }
    voice.phase = voice.phase + static_cast<float>(frames);
}
