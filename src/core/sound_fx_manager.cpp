// The request side of the interface sounds.
#include "core/sound_fx_manager.h"

#include "core/global_scope.h"
#include "core/tfunctor.h"

// Holds the veto functor and forwards sound requests to the global scope's manager, quietly
// dropping them while either is absent.
void SoundFXManager::SetVetoFunctor(TFunctor* functor)
{
    // Setting the same functor again must not delete it.
    if (functor != veto)
        delete veto;
    veto = functor;
}

void PlayInterfaceSound(uint32_t slot)
{
    if (GlobalScope* scope = GlobalScopeOrNull(); scope && scope->interfaceSounds)
        scope->interfaceSounds->Play(slot);
}

void EnableInterfaceSounds(bool on)
{
    if (GlobalScope* scope = GlobalScopeOrNull(); scope && scope->interfaceSounds)
        scope->interfaceSounds->Enable(on);
}
