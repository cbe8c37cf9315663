// A plug-in library that the tests load to prove the plug-in build: it carries its own copies of the undo
// manager, the debug log, the script reader and the interface object, links with no undefined symbol, and
// exports its entry points only.
#include <string>

#include "core/global_scope.h"
#include "core/lexer.h"
#include "core/script.h"
#include "core/undo_action.h"
#include "core/undo_manager.h"
#include "interface_object.h"
#include "platform/log/debug_log.h"

namespace {

class cCountAction : public cUndoAction
{
public:
    explicit cCountAction(int* counter) : counter_(counter) { size = 16; }
    void Redo() override { ++*counter_; }
    void Undo() override { --*counter_; }

private:
    int* counter_;
};

} // namespace

// Records one edit, undoes it and redoes it; reads "value" from the script; logs what it saw.
// Answers the counter after the round trip times 1000 plus the script's value, or -1.
extern "C" __attribute__((visibility("default"))) int TestPluginRun(const char* scriptPath)
{
    int counter = 1;
    UndoManager undo;
    undo.AddAction(new cCountAction(&counter), false);
    undo.Undo();
    undo.Redo();

    Lexer lexer;
    lexer.Init(true);
    Script script;
    lexer.LoadScript(scriptPath, script, true);
    int value = -1;
    if (!script.GetInt("value", value))
        return -1;
    WriteDebugLog("Test plug-in: counter %d, value %d\n", counter, value);
    return counter * 1000 + value;
}

// Runs its own copies of the interface object on an object of the host, as a plug-in panel does: with the host's
// scope bound, it makes an object of its own (its id from the host's focus manager), sets the host object's state
// undoably (recorded in the host's undo manager, with the click asked of the host's interface sounds and the
// parent told) and sends it MSG_SET_DISABLED. Answers its own object's id.
extern "C" __attribute__((visibility("default"))) int32_t TestPluginWidgets(GlobalScope* host,
                                                                           cInterfaceObject* hostObject)
{
    BindGlobalScope(host);
    int32_t id = 0;
    {
        cInterfaceObject own(nullptr);
        id = own.objectId;
        hostObject->SetState(2, STATE_UNDOABLE);
        SendMessage(&own, hostObject, MSG_SET_DISABLED, 1);
    }
    return id;
}
