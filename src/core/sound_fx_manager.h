// SoundFXManager: the seven interface sounds (clicks, refusals, messages, slides), taken at most one request a
// frame and played once a frame through the one-shot player, the last one stopping the one before.
//
// Sounds are requested from every layer, and plug-ins run their own copy of Play on the host's manager, so the
// request side is here with the first two fields in their order. Loading the sounds and playing them need the
// audio classes above this layer: the constructor, the destructor and Update are defined in
// ui/sound_fx_playback.cpp.
#pragma once
#include <cstdint>

class cWaveObj;
class TFunctor;

// Sound slots.
constexpr uint32_t SFX_NONE = 0;
constexpr uint32_t SFX_CLICK = 1;     // clicks of widgets and menus
constexpr uint32_t SFX_DELETE = 2;
constexpr uint32_t SFX_MESSAGE = 3;   // a modal message shows
constexpr uint32_t SFX_NO = 4;        // a refused action
constexpr uint32_t SFX_SLIDE_IN = 5;  // panels sliding in
constexpr uint32_t SFX_SLIDE_OUT = 6; // panels sliding out
constexpr uint32_t SFX_YES = 7;       // a double click
constexpr uint32_t kSoundFXSlots = 8;

class SoundFXManager
{
public:
    // Loads the sounds of "SYSTEMSOUNDS\"; a file that cannot be read leaves its slot silent.
    SoundFXManager();
    // Stops the sound it started and frees the sounds and the veto.
    ~SoundFXManager();
    SoundFXManager(const SoundFXManager&) = delete;
    SoundFXManager& operator=(const SoundFXManager&) = delete;

    // While enabled, this frame's request; a later one in the same frame replaces it.
    void Play(uint32_t slot)
    {
        if (enabled)
            pending = slot;
    }
    // Once a frame: the request, unless vetoed, stops the last interface sound and starts its own.
    void Update();
    // Enabling also drops a request made before.
    void Enable(bool on)
    {
        enabled = on ? 1 : 0;
        if (on)
            pending = SFX_NONE;
    }
    // Asked before each sound as Call(0, pointer to an answer word set to 0); a non-zero answer drops it. Owned.
    void SetVetoFunctor(TFunctor* functor);
    void SetVolume(float newVolume) { volume = newVolume; }

    uint8_t enabled = 0;
    uint32_t pending = SFX_NONE;
    int32_t voice = -1; // the one-shot voice last started
    float volume = 1.0f;
    cWaveObj* sounds[kSoundFXSlots] = {}; // owned; slot 0 stays empty
    TFunctor* veto = nullptr;

private:
    // Stops the voice while it still plays the samples started on it: a voice that ended may be playing
    // somebody else's sound by now.
    void StopOwnSound();
    const void* playing_ = nullptr;
};

// The global scope's manager plays slot, when there is one.
void PlayInterfaceSound(uint32_t slot);
// The global scope's manager is switched on or off, when there is one.
void EnableInterfaceSounds(bool on);
