// The one-shot player's voices: starting, stopping and mixing them into the driver's blocks.
#include "audio/dry_sound_player.h"

#include <cmath>

#include "audio/sound_driver.h"
#include "audio/wave_obj.h"
#include "core/tfunctor.h"
#include "platform/log/debug_log.h"
#include "platform/time/timer.h"

namespace {

// Stop sleeps this long per round, so its hundredth round comes about one second after the wait
// began.
constexpr DWORD kStopWaitMs = 10;
constexpr int kStopWaitsBeforeAssert = 100;
// Rates whose step would overflow the 24.8 step.
constexpr float kMaxRate = 16777215.0f;

} // namespace

cDrySoundPlayer::cDrySoundPlayer()
{
    // The functor is bound to this object's address, so a copied player would share a functor that
    // still mixes the original's voices.
    mixFunctor_ = new TSpecificFunctor<cDrySoundPlayer>(this, &cDrySoundPlayer::OnMix);
}

cDrySoundPlayer::~cDrySoundPlayer()
{
    // Whoever took the pointer from GetMixFunctor must have let go of it by now.
    delete mixFunctor_;
}

// A non-null data pointer marks a voice as taken. Play fills the first voice whose pointer is
// null, and Mix clears the pointer again when the sound ends. The samples are not copied, so they
// must stay alive until then.
int32_t cDrySoundPlayer::Play(const void* data, uint32_t length, float volume, float rate, bool mono, bool isFloat,
                              TFunctor* endFunctor)
{
    // The negated range test refuses a NaN rate as well.
    if (!data || !(rate > 0.0f && rate <= kMaxRate))
        return -1;
    // Rate 1.0 gives step 256 and 0.5 gives 128; a rate below 1/256 truncates to 0 and would hold
    // the voice on its first sample for ever.
    const uint32_t step = static_cast<uint32_t>(rate * 256.0f);
    if (step == 0)
        return -1;
    for (int32_t i = 0; i < kVoiceCount; ++i) {
        DryVoice& voice = voices_[i];
        if (voice.data.load(std::memory_order_acquire))
            continue;
        voice.length = length;
        voice.step = step;
        voice.position = 0;
        voice.volume = volume;
        voice.mono = mono ? 1 : 0;
        voice.floatData = isFloat ? 1 : 0;
        voice.endFunctor = endFunctor;
        // A stop asked of the voice's earlier sound must not end this one.
        voice.stopRequest.store(0, std::memory_order_relaxed);
        // Stored last, with release, so that a mix which loads this pointer sees all the fields
        // written above.
        voice.data.store(data, std::memory_order_release);
        return i;
    }
    return -1;
}

int32_t cDrySoundPlayer::PlayWave(const cWaveObj* wave, float volume, float rate, TFunctor* endFunctor)
{
    if (!wave)
        return -1;
    // Play counts values, not frames: 100 stereo frames give a length of 200.
    const uint32_t length = wave->GetFrames() * wave->GetChannels();
    return Play(wave->GetSamples(), length, volume, rate, !wave->IsStereo(), true, endFunctor);
}

// Leaves the data pointer alone: Mix clears it when it meets the request, so with no mix at work
// on the voice this returns at once and IsPlaying stays true until the next mix.
void cDrySoundPlayer::Stop(int32_t voice)
{
    if (voice < 0 || voice >= kVoiceCount)
        return;
    DryVoice& v = voices_[voice];
    v.stopRequest.store(1, std::memory_order_release);
    for (int waits = 1; v.busy.load(std::memory_order_acquire); ++waits) {
        Sleep(kStopWaitMs);
        // The equality holds for one round only; if the call returns, the wait goes on.
        if (waits == kStopWaitsBeforeAssert)
            AssertFailure("DrySoundPlayer", 126);
    }
}

bool cDrySoundPlayer::IsPlaying(int32_t voice) const
{
    return voice >= 0 && voice < kVoiceCount && voices_[voice].data.load(std::memory_order_acquire) != nullptr;
}

bool cDrySoundPlayer::IsPlayingData(int32_t voice, const void* data) const
{
    // Without the null test, null data would match a free voice.
    return data && voice >= 0 && voice < kVoiceCount && voices_[voice].data.load(std::memory_order_acquire) == data;
}

uint32_t cDrySoundPlayer::OnMix(void*, void* data)
{
    if (data)
        Mix(*static_cast<const SoundMixBlock*>(data));
    return 0;
}

void cDrySoundPlayer::Mix(const SoundMixBlock& block)
{
    const int32_t frames = block.count / 2;
    for (int32_t index = 0; index < kVoiceCount; ++index) {
        DryVoice& voice = voices_[index];
        const void* data = voice.data.load(std::memory_order_acquire);
        if (!data)
            continue;
        voice.busy.store(1, std::memory_order_release);
        // Positions count values, so a stereo voice moves twice the step. At rate 1.5 the step is
        // 384 and the advance 768, which gives indices 0, 3, 6, masked below to 0, 2, 6.
        const uint64_t advance = voice.mono ? voice.step : 2ull * voice.step;
        const uint32_t lastOffset = voice.mono ? 0 : 1;
        const float* floats = static_cast<const float*>(data);
        const int16_t* shorts = static_cast<const int16_t*>(data);
        bool ended = false;
        for (int32_t f = 0; f < frames; ++f) {
            uint64_t i = voice.position >> 8;
            // A stereo read starts on a frame, whatever the rate, so it never reads past the last value.
            if (!voice.mono)
                i &= ~1ull;
            // Tested before each read, so an empty sound ends at once, and one that finishes
            // exactly with the block ends on the first frame of the next.
            if (i + lastOffset >= voice.length || voice.stopRequest.load(std::memory_order_acquire)) {
                ended = true;
                break;
            }
            // 16-bit values are cast without scaling, so float data needs the same range to sound
            // as loud.
            const float left = voice.floatData ? floats[i] : static_cast<float>(shorts[i]);
            const float right =
                voice.floatData ? floats[i + lastOffset] : static_cast<float>(shorts[i + lastOffset]);
            block.samples[2 * f] += left * voice.volume;
            block.samples[2 * f + 1] += right * voice.volume;
            voice.position += advance;
        }
        if (!ended) {
            voice.busy.store(0, std::memory_order_release);
            continue;
        }
        // Taken out before the data pointer is cleared, since from then on Play may fill this
        // voice with a new sound and functor.
        TFunctor* end = voice.endFunctor;
        voice.endFunctor = nullptr;
        voice.stopRequest.store(0, std::memory_order_relaxed);
        voice.data.store(nullptr, std::memory_order_release);
        // Not busy before the end functor runs: it may stop this voice, or start a sound on it.
        voice.busy.store(0, std::memory_order_release);
        if (end)
            end->Call(nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
    }
}
