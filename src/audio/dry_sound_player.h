// The one-shot player: eight voices of raw samples (interface sounds, file previews) added to the output after
// the song and its effects, as the sound driver's second mix hook.
#pragma once
#include <atomic>
#include <cstdint>

class TFunctor;
class cWaveObj;
struct SoundMixBlock;

struct DryVoice
{
    std::atomic<const void*> data{nullptr}; // null: a free voice
    uint32_t length = 0;                    // sample values (frames x channels)
    uint32_t step = 0;                      // rate x 256
    uint64_t position = 0;                  // read position in values, 24.8 fixed point
    float volume = 0.0f;
    uint8_t mono = 0;
    uint8_t floatData = 0; // f32 values, else i16
    std::atomic<uint8_t> stopRequest{0};
    std::atomic<uint8_t> busy{0};
    TFunctor* endFunctor = nullptr; // not owned
};

class cDrySoundPlayer
{
public:
    static constexpr int32_t kVoiceCount = 8;

    cDrySoundPlayer();
    ~cDrySoundPlayer();
    cDrySoundPlayer(const cDrySoundPlayer&) = delete;
    cDrySoundPlayer& operator=(const cDrySoundPlayer&) = delete;

    // The lowest free voice takes the sound; -1 when all eight play, or for no data or a rate that cannot
    // advance. The end functor, when given, is called with (0, voice index) as the voice ends.
    int32_t Play(const void* data, uint32_t length, float volume, float rate, bool mono, bool isFloat,
                 TFunctor* endFunctor);
    int32_t PlayWave(const cWaveObj* wave, float volume, float rate, TFunctor* endFunctor);
    // The voice ends at the next mix; waits while a mix is working on it.
    void Stop(int32_t voice);
    bool IsPlaying(int32_t voice) const;
    // Whether the voice still plays these very samples, and not another sound that took it since.
    bool IsPlayingData(int32_t voice, const void* data) const;

    // The driver's mix hook: data is the SoundMixBlock to add into.
    uint32_t OnMix(void* sender, void* data);
    void Mix(const SoundMixBlock& block);
    TFunctor* GetMixFunctor() const { return mixFunctor_; }

private:
    TFunctor* mixFunctor_ = nullptr;
    DryVoice voices_[kVoiceCount];
};
