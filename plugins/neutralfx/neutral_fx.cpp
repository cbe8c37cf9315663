// The pass-through effect that ships with the program: an effect named "None" with no riff block, so the host
// loads and initialises it but never offers it in an FX slot, and whose processing leaves the sound untouched.
// Its panel class cAllPassPlugin stands on the plug-in base that every panel shares.
#include <cstdio>
#include <cstring>

#include "core/global_scope.h"
#include "plugin_interface.h"
#include "ravo_plugin.h"

namespace {

constexpr uint32_t kNeutralFxId = 4;

class cAllPassPlugin : public cRavoPlugin
{
public:
    // The side follows where the host draws it; the panel has no controls of its own.
    void Render(float atX, float atY) override
    {
        const GlobalScope* host = GlobalScopeOrNull();
        panelSide = host && atX >= host->screenWidth * 0.5f ? 1 : 0;
        cInterfaceObject::Render(atX, atY);
        if (openCloseButton)
            openCloseButton->state = HasFlags(PANEL_COLLAPSED) ? 2 : 1;
    }
    const char* GetName() override { return "ALL PASS"; }
    const char* GetFileExtension() override { return "nfx"; }
};

struct NeutralFx
{
    GlobalScope* scope = nullptr;
    IDirect3DDevice9* device = nullptr;
    HWND window = nullptr;
    PluginRecord* record = nullptr;
    uint32_t objectId = 0;
    cAllPassPlugin panel;
};

NeutralFx g_library;

} // namespace

uint32_t QueryPlugin(PluginQueryInfo* info)
{
    // The name and four zero bytes after it.
    if (info)
        std::memcpy(info->name, "None\0\0\0\0", 8);
    return PLUGIN_TYPE_EFFECT | kNeutralFxId;
}

int32_t SetGlobalScope(GlobalScope* scope)
{
    g_library.scope = scope;
    g_library.panel.scope = scope;
    BindGlobalScope(scope);
    return 0;
}

int32_t SetModuleAddress(PluginRecord* record)
{
    g_library.record = record;
    return 0;
}

int32_t InitialisePlugin(IDirect3DDevice9* device, HWND mainWindow)
{
    g_library.device = device;
    g_library.window = mainWindow;
    if (g_library.scope)
        g_library.objectId = g_library.scope->focusManager.NewID();
    return 0;
}

int32_t GetRiffDataSizePlugin()
{
    return -1;
}

// The host's own handler has already read every window message into the input state the panel reads, so
// nothing is handed on: a second pass would count a wheel turn's remainder twice.
int32_t SendMessagePlugin(uint32_t message, uintptr_t wParam, intptr_t /*lParam*/)
{
    if (message == PLUGIN_MSG_GET_OBJECT && wParam)
        *reinterpret_cast<cRavoPlugin**>(wParam) = &g_library.panel;
    return 0;
}

uint32_t GetFocusID(int32_t take)
{
    if (!g_library.scope)
        return 0;
    FocusManager& focus = g_library.scope->focusManager;
    if (take)
        focus.TakeFocus(g_library.objectId);
    else if (focus.HasFocus(g_library.objectId))
        focus.ReleaseFocus(g_library.objectId);
    return focus.focusId;
}

// The entry points that have nothing to do, each with its own signature.
int32_t RenderPlugin(ClipRiffHeader*, int32_t, int32_t, int32_t, int32_t)
{
    return 0;
}

int32_t ProcessSoundMixPlugin(ClipRiffHeader*, float*, float*, int32_t)
{
    return 0;
}

int32_t UpdateRiffPositionPlugin(ClipRiffHeader*, int32_t)
{
    return 0;
}

int32_t FrameMovePlugin()
{
    return 0;
}

int32_t RestoreDeviceObjectsPlugin()
{
    return 0;
}

int32_t InvalidateDeviceObjectsPlugin()
{
    return 0;
}

int32_t DeleteDeviceObjectsPlugin()
{
    return 0;
}

int32_t FinalCleanupPlugin()
{
    return 0;
}

int32_t SetRiffDataPlugin(ClipRiffHeader*)
{
    return 0;
}
