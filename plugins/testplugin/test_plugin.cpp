// A plug-in library that the tests load to prove the plug-in build: it carries its own copies of the undo
// manager, the debug log and the script reader, links with no undefined symbol, and exports one entry point.
#include <string>

#include "core/lexer.h"
#include "core/script.h"
#include "core/undo_action.h"
#include "core/undo_manager.h"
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
