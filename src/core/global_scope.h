// The one global object: device, window, input records, every manager, the settings list and the
// program folder. Plug-ins read its members through this declaration, so the member order is fixed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/dx_resource_lists.h"
#include "core/focus_manager.h"
#include "core/frame_demand.h"
#include "core/input_state.h"
#include "core/keyboard_state.h"
#include "core/lexer.h"
#include "core/resolution.h"
#include "core/tool_tip.h"
#include "platform/win32.h"

struct IDirect3DDevice9;
class CMyD3DApplication;
class TextureManager;
class BatchRenderer;
class SpriteManager;
class FontManager;
class TextManager;
class AppSettings;
class cPopupMenuHolder;
class cInterfaceGlobal;
class SoundFXManager;
template <class T> class Palette;
class cSamplePaletteEntry;
class SoundClip;
class TempFolder;
class cDrySoundPlayer;
class PluginManager;
class UndoManager;
class TFunctor;
class KeyShortcutTable;
namespace Preferences {
class cPrefBase;
}

class GlobalScope
{
public:
    GlobalScope();
    ~GlobalScope();
    GlobalScope(const GlobalScope&) = delete;
    GlobalScope& operator=(const GlobalScope&) = delete;

    void LoadAppSettings(const char* folder);
    void CreateManagers();
    void ReleaseDeviceManagers();
    KeyShortcutTable* GetKeyShortcuts();

    void CreateSettings();
    void LoadSongProfilePrefs();

    IDirect3DDevice9* device = nullptr;
    HWND mainWindow = nullptr;
    FocusManager focusManager;
    uint32_t reserved0 = 0;
    float masterVolume = 0.0f;
    InputState inputState{focusManager}; // draws the first object id
    KeyboardState keyboardState;
    uint32_t textEntryFlag = 0;
    CMyD3DApplication* application = nullptr;
    cResolution resolution;
    cToolTipBodge toolTip;
    TextureManager* textureManager = nullptr;
    BatchRenderer* batchRenderer = nullptr;
    SpriteManager* spriteManager = nullptr;
    FontManager* fontManager = nullptr;
    TextManager* textManager = nullptr;
    uint8_t* placeholder = nullptr;
    AppSettings* appSettings = nullptr;
    cPopupMenuHolder* popupMenuHolder = nullptr;
    cInterfaceGlobal* interfaceRoot = nullptr;
    SoundFXManager* interfaceSounds = nullptr;
    Lexer lexer;
    Palette<cSamplePaletteEntry>* samplePalette = nullptr;
    Palette<SoundClip>* clipPalette = nullptr;
    TempFolder* tempFolder = nullptr;
    cDrySoundPlayer* drySoundPlayer = nullptr;
    PluginManager* pluginManager = nullptr;
    DXResourceLists dxResourceLists;
    UndoManager* undoManager = nullptr;
    TFunctor* transportCallback = nullptr;
    uintptr_t settingsReserved = 0;
    std::vector<Preferences::cPrefBase*> settings;  // owned; the index is the setting's identity
    char programFolder[516] = {};
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
    uint32_t clearColour = 0xFF000000;
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;

    // The host's own from here on: plug-ins never see past the screen size.
    KeyShortcutTable* keyShortcuts = nullptr; // the application object's table, registered by it
    // The graphics layer's device-bound managers (batch renderer, textures, fonts, sprites) sit above the
    // scope, so the start-up sequence registers how they are made and released at their places in the orders.
    void (*createGraphicsManagers)(GlobalScope& scope) = nullptr;
    void (*releaseGraphicsManagers)(GlobalScope& scope) = nullptr;
    // Shows a line of progress in the splash window; registered by the application object.
    void (*showSplashText)(const char* text) = nullptr;
    // The interface's managers (interface sounds; the pop-up menu holder and the interface root) sit above the
    // scope too: made at their place in CreateManagers and deleted at theirs in the destructor.
    void (*createInterfaceManagers)(GlobalScope& scope) = nullptr;
    void (*releaseInterfaceManagers)(GlobalScope& scope) = nullptr;
    // The framework's cursor and whether the main menu is the current screen; registered by the application.
    void (*changeCursor)(uint32_t cursorId) = nullptr;
    bool (*mainMenuShows)() = nullptr;
    // What the next frame has to draw: whatever changes on screen without input asks here while it is drawn.
    FrameDemand frameDemand;
};

// The one global scope, once the start-up sequence has bound it; calling it earlier ends the program.
GlobalScope& GetGlobalScope();
// The bound scope, or null: code that also runs in plug-ins, before the host hands its scope over, asks this.
GlobalScope* GlobalScopeOrNull();
// Binds (or with null, unbinds) the object that GetGlobalScope returns.
void BindGlobalScope(GlobalScope* scope);
// A long-lived global was asked for before the start-up sequence built it: says who asked, and ends.
[[noreturn]] void MissingGlobal(const char* accessor);
