// The interface sounds loaded from "SYSTEMSOUNDS\" and played through the one-shot player.
#include <memory>

#include "audio/dry_sound_player.h"
#include "audio/wave_obj.h"
#include "core/global_scope.h"
#include "core/sound_fx_manager.h"
#include "core/tfunctor.h"
#include "platform/log/debug_log.h"

namespace {

// The file of every slot, relative to the program folder; slot 0 is no sound.
constexpr const char* kSoundFiles[kSoundFXSlots] = {
    nullptr,
    "SYSTEMSOUNDS\\click.wav",
    "SYSTEMSOUNDS\\delete.wav",
    "SYSTEMSOUNDS\\message.wav",
    "SYSTEMSOUNDS\\no.wav",
    "SYSTEMSOUNDS\\slide-in.wav",
    "SYSTEMSOUNDS\\slide-out.wav",
    "SYSTEMSOUNDS\\yes.wav",
};

cDrySoundPlayer* Player()
{
    GlobalScope* scope = GlobalScopeOrNull();
    return scope ? scope->drySoundPlayer : nullptr;
}

} // namespace

SoundFXManager::SoundFXManager()
{
    for (uint32_t slot = 0; slot < kSoundFXSlots; ++slot) {
        ASSERT_AT(sounds[slot] == nullptr, "SoundFXManager", 45);
        if (!kSoundFiles[slot])
            continue;
        auto wave = std::make_unique<cWaveObj>();
        // A slot whose file cannot be read stays empty, so it is never played.
        if (FAILED(wave->Load(kSoundFiles[slot])) || wave->GetFrames() == 0) {
            WriteDebugLog("Interface sound %u: could not load %s\n", slot, kSoundFiles[slot]);
            continue;
        }
        sounds[slot] = wave.release();
    }
}

SoundFXManager::~SoundFXManager()
{
    // The player must not go on reading a sound that is freed here.
    StopOwnSound();
    for (cWaveObj*& sound : sounds) {
        delete sound;
        sound = nullptr;
    }
    delete veto;
    veto = nullptr;
}

void SoundFXManager::StopOwnSound()
{
    cDrySoundPlayer* player = Player();
    if (player && player->IsPlayingData(voice, playing_))
        player->Stop(voice);
    voice = -1;
    playing_ = nullptr;
}

void SoundFXManager::Update()
{
    if (!enabled || pending >= kSoundFXSlots || !sounds[pending]) {
        pending = SFX_NONE;
        return;
    }
    if (veto) {
        uint32_t busy = 0;
        veto->Call(nullptr, &busy);
        if (busy) {
            pending = SFX_NONE;
            return;
        }
    }
    if (cDrySoundPlayer* player = Player()) {
        StopOwnSound();
        voice = player->PlayWave(sounds[pending], volume, 1.0f, nullptr);
        if (voice >= 0)
            playing_ = sounds[pending]->GetSamples();
    }
    pending = SFX_NONE;
}
