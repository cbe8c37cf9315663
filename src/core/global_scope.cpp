// The global scope object: its construction, its managers and its destruction, in their fixed orders.
#include "core/global_scope.h"

#include <cstdio>
#include <cstring>

#include "core/app_settings.h"
#include "platform/log/debug_log.h"
#include "core/global_scope_settings.h"
#include "core/preferences.h"
#include "core/temp_folder.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "core/undo_manager.h"
#include "platform/window/display.h"
#include "platform/files/paths.h"

GlobalScope::GlobalScope()
{
    // The focus manager, the input state, the keyboard state and the tool tip start from their members.
    settings.clear();

    // The program folder is where the program lives, whatever folder it was started from.
    const std::string folder = ExecutableFolder();
    std::snprintf(programFolder, sizeof(programFolder), "%s", folder.c_str());

    // The one lexer that every script load goes through.
    lexer.Init(true);
    lexer.SetComments(true);
    lexer.SetPreprocess(true);

    int width = 0;
    int height = 0;
    GetDesktopSize(&width, &height);
    screenWidth = static_cast<float>(width);
    screenHeight = static_cast<float>(height);

    CreateSettings();
    const Preferences::cPrefString* language = GetPrefString(SETTING_LANGUAGE);
    ASSERT_AT(language != nullptr, "TextManager", 68);
    textManager = new TextManager(language ? language->value.c_str() : "English");
    LoadSongProfilePrefs();
    toolTip.RegisterResetCallback();
    transportCallback = nullptr;
}

GlobalScope::~GlobalScope()
{
    delete transportCallback;
    transportCallback = nullptr;
    // The interface root, the pop-up menu holder and the interface sounds.
    if (releaseInterfaceManagers)
        releaseInterfaceManagers(*this);
    delete appSettings;
    appSettings = nullptr;
    delete placeholder;
    placeholder = nullptr;
    // The one-shot player, an engine class, is deleted by the start-up sequence just before the scope.
    delete tempFolder;
    tempFolder = nullptr;
    // The two palette lists, engine classes, are freed by the start-up sequence just before the scope.
    // Still here when the device environment was never torn down (a failed start).
    ReleaseDeviceManagers();

    // Every changed setting reaches the registry in one save, in index order.
    Preferences::SaveSettings(settings);
    for (Preferences::cPrefBase* setting : settings)
        delete setting;
    settings.clear();
}

void GlobalScope::LoadAppSettings(const char* folder)
{
    ASSERT_AT(appSettings == nullptr, "GlobalScope", 217);
    delete appSettings;
    appSettings = new AppSettings(folder);
    if (Preferences::cPrefVal* bpm = GetPrefVal(SETTING_DEFAULT_BPM); bpm && bpm->value <= 0)
        bpm->value = appSettings->GetDefaultBPM();
    if (cTextTable* table = textManager ? textManager->FindTable(LANGUAGE_TABLE_ID) : nullptr)
        table->ApplyAppName(appSettings->GetAppName().c_str());
    resolution.BuildPaths();
}

void GlobalScope::CreateManagers()
{
    ASSERT_AT(batchRenderer == nullptr, "GlobalScope", 75);
    ASSERT_AT(textureManager == nullptr, "GlobalScope", 79);
    ASSERT_AT(fontManager == nullptr, "GlobalScope", 82);
    ASSERT_AT(spriteManager == nullptr, "GlobalScope", 89);
    // The batch renderer, the textures, the fonts and the sprites with every description of the bitmap folder.
    if (createGraphicsManagers)
        createGraphicsManagers(*this);
    ASSERT_AT(placeholder == nullptr, "GlobalScope", 93);
    delete placeholder; // a second call replaces what the first made
    placeholder = new uint8_t(0);
    // The pop-up menu holder, the interface root and the interface sounds at the setting's volume.
    if (createInterfaceManagers)
        createInterfaceManagers(*this);
    // The one-shot player is an engine class: the application makes it right after these managers.
    delete undoManager;
    undoManager = new UndoManager;
    // The sample and clip palette lists, engine classes, are made by the start-up sequence right after these.
    delete tempFolder;
    tempFolder = new TempFolder(appSettings ? appSettings->GetAppName() : std::string());
}

void GlobalScope::ReleaseDeviceManagers()
{
    // The texture manager, the batch renderer, the sprite manager and the font manager.
    if (releaseGraphicsManagers)
        releaseGraphicsManagers(*this);
    delete textManager;
    textManager = nullptr;
    delete undoManager;
    undoManager = nullptr;
}

KeyShortcutTable* GlobalScope::GetKeyShortcuts()
{
    return keyShortcuts;
}
