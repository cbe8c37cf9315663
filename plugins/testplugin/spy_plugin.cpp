// A test instrument that writes every call it receives to the debug log ("Spy <name>: <call>"), so the tests can
// read the order in which the host drives its plug-ins. Built several times with its own id and name.
#include <cstdio>

#include "plugin_interface.h"
#include "platform/log/debug_log.h"
#include "ravo_plugin.h"

#ifndef SPY_ID
// Applies only if the build has not already defined the macro; the same holds for the name and the
// riff size below.
#define SPY_ID 30
#endif
#ifndef SPY_NAME
#define SPY_NAME "Spy"
#endif
#ifndef SPY_RIFF_SIZE
#define SPY_RIFF_SIZE 200
#endif

namespace {

void Record(const char* call)
{
    // With the default name, Record("GetClipInfo") logs "Spy Spy: GetClipInfo".
    WriteDebugLog("Spy %s: %s\n", SPY_NAME, call);
}

// A panel that only answers its name.
class cSpyPanel : public cRavoPlugin
{
public:
    void Render(float, float) override {}
    const char* GetName() override { return SPY_NAME; }
    void SpareSetter(uint32_t) override {}
    const char* GetFileExtension() override { return ""; }
    void SetLinkedObject(void*) override {}
    void DrawTitle(float, float) override {}
    void SpareHook() override {}
    int32_t SpareQueryA(uintptr_t, uintptr_t) override { return 0; }
    int32_t SpareQueryB(uintptr_t, uintptr_t) override { return 0; }
    void SetClip(SoundClip*) override {}
    void SetRiff(ClipRiffHeader*) override {}
    void OnHostStop() override {}
};

// Lives in the library's static storage, so whoever receives its address through SendMessagePlugin
// must not delete it.
cSpyPanel g_panel;

} // namespace

uint32_t QueryPlugin(PluginQueryInfo* info)
{
    Record("QueryPlugin");
    std::snprintf(info->name, sizeof(info->name), "%s", SPY_NAME);
    // Type and id share one word, so the id has to stay clear of the type's bits.
    return PLUGIN_TYPE_INSTRUMENT | SPY_ID;
}

int32_t SetGlobalScope(GlobalScope* scope)
{
    // The scope is only tested for null, neither kept nor read.
    Record(scope ? "SetGlobalScope" : "SetGlobalScope without a scope");
    return 0;
}

int32_t SetModuleAddress(PluginRecord* record)
{
    // A null record and one with a foreign id both log "with another record".
    Record(record && record->id == SPY_ID ? "SetModuleAddress" : "SetModuleAddress with another record");
    return 0;
}

int32_t InitialisePlugin(IDirect3DDevice9*, HWND)
{
    Record("InitialisePlugin");
    return 0;
}

int32_t GetRiffDataSizePlugin()
{
    Record("GetRiffDataSizePlugin");
    return SPY_RIFF_SIZE;
}

int32_t GetClipInfo(ClipInfo* info)
{
    Record("GetClipInfo");
    info->colour = 0xFF102030;
    // With the default name the path becomes Sound Clips\Spies\Spy.SCL; snprintf cuts it to the
    // size of the field.
    std::snprintf(info->defaultPath, sizeof(info->defaultPath), "Sound Clips\\Spies\\%s.SCL", SPY_NAME);
    std::snprintf(info->clipName, sizeof(info->clipName), "%s clip", SPY_NAME);
    return 0;
}

int32_t SendMessagePlugin(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    char line[96];
    std::snprintf(line, sizeof(line), "SendMessagePlugin %08X %lu %ld", message, static_cast<unsigned long>(wParam),
                  static_cast<long>(lParam));
    // For this message wParam is the address of the caller's cRavoPlugin pointer, which receives
    // the panel. The line is then rewritten without that address, which can differ between runs.
    if (message == PLUGIN_MSG_GET_OBJECT) {
        *reinterpret_cast<cRavoPlugin**>(wParam) = &g_panel;
        std::snprintf(line, sizeof(line), "SendMessagePlugin GET_OBJECT slot %ld", static_cast<long>(lParam));
    }
    Record(line);
    return 0;
}

int32_t SendApplicationMessage(uint32_t code, uintptr_t a, intptr_t b)
{
    char line[96];
    // Only a tempo message logs its two arguments; any other code is logged alone.
    if (code == APP_MSG_SET_TEMPO)
        std::snprintf(line, sizeof(line), "SendApplicationMessage %u %lu %ld", code, static_cast<unsigned long>(a),
                      static_cast<long>(b));
    else
        std::snprintf(line, sizeof(line), "SendApplicationMessage %u", code);
    Record(line);
    return 0;
}

int32_t ProcessSoundMixPlugin(ClipRiffHeader* riff, float* first, float*, int32_t count)
{
    char line[96];
    // Instance 0 in the log can also mean that no riff was passed.
    std::snprintf(line, sizeof(line), "ProcessSoundMixPlugin instance %u count %d", riff ? riff->instance : 0u,
                  count);
    Record(line);
    // Marks just the first sample of the first buffer; the other samples and the second buffer
    // stay as the caller left them.
    if (first && count > 0)
        first[0] = 1.0f;
    return 0;
}

int32_t UpdateRiffPositionPlugin(ClipRiffHeader*, int32_t tick)
{
    char line[64];
    // The longest line, for tick -2147483648, takes 25 + 11 characters plus the terminator, 37 of
    // the 64.
    std::snprintf(line, sizeof(line), "UpdateRiffPositionPlugin %d", tick);
    Record(line);
    return 0;
}
