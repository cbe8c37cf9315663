// The interface's managers of the global scope.
#include "ui/interface_managers.h"

#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/preferences.h"
#include "core/sound_fx_manager.h"

void CreateInterfaceManagers(GlobalScope& scope)
{
    // TODO(wire): cPopupMenuHolder, then cInterfaceGlobal, each replacing one a second call would find
    delete scope.interfaceSounds; // a second call replaces what the first made
    scope.interfaceSounds = new SoundFXManager;
    if (const Preferences::cPrefVal* volume = GetPrefVal(SETTING_SFX_VOLUME))
        scope.interfaceSounds->SetVolume(static_cast<float>(volume->value) * 0.01f);
}

void ReleaseInterfaceManagers(GlobalScope& scope)
{
    // TODO(wire): delete cInterfaceGlobal (through its virtual destructor), then cPopupMenuHolder
    delete scope.interfaceSounds;
    scope.interfaceSounds = nullptr;
}
