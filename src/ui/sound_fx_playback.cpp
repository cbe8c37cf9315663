// The interface sounds loaded from "SYSTEMSOUNDS\" and played through the one-shot player.
#include <atomic>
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
    : endFunctor_(new TSpecificFunctor<SoundFXManager>(this, &SoundFXManager::OnSoundEnded))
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
    const int32_t playing = std::atomic_ref<int32_t>(voice).load();
    if (cDrySoundPlayer* player = Player(); player && playing >= 0)
        player->Stop(playing);
    for (cWaveObj*& sound : sounds) {
        delete sound;
        sound = nullptr;
    }
    delete veto;
    veto = nullptr;
    delete endFunctor_;
    endFunctor_ = nullptr;
}

uint32_t SoundFXManager::OnSoundEnded(void*, void* data)
{
    // Called from the mix, which may run while Update starts the next sound.
    int32_t ended = static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
    std::atomic_ref<int32_t>(voice).compare_exchange_strong(ended, -1);
    return 0;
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
        std::atomic_ref<int32_t> current(voice);
        if (const int32_t previous = current.exchange(-1); previous >= 0)
            player->Stop(previous);
        current.store(player->PlayWave(sounds[pending], volume, 1.0f, endFunctor_));
    }
    pending = SFX_NONE;
}
