// The interface's managers of the global scope.
#include "ui/interface_managers.h"

#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/preferences.h"
#include "core/sound_fx_manager.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_menu.h"

void CreateInterfaceManagers(GlobalScope& scope)
{
    // A second call replaces what the first made.
    delete scope.popupMenuHolder;
    scope.popupMenuHolder = new cPopupMenuHolder;
    delete scope.interfaceRoot;
    scope.interfaceRoot = new cInterfaceGlobal;
    BindInterfaceRoot(scope.interfaceRoot);
    delete scope.interfaceSounds; // a second call replaces what the first made
    scope.interfaceSounds = new SoundFXManager;
    if (const Preferences::cPrefVal* volume = GetPrefVal(SETTING_SFX_VOLUME))
        scope.interfaceSounds->SetVolume(static_cast<float>(volume->value) * 0.01f);
}

void ReleaseInterfaceManagers(GlobalScope& scope)
{
    BindInterfaceRoot(nullptr);
    delete scope.interfaceRoot;
    scope.interfaceRoot = nullptr;
    delete scope.popupMenuHolder;
    scope.popupMenuHolder = nullptr;
    delete scope.interfaceSounds;
    scope.interfaceSounds = nullptr;
}
