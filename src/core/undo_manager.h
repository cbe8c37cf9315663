// UndoManager: the one linear history of undoable edits, kept under a memory budget.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class cUndoAction;
class TFunctor;

// The whole history stays below this many bytes of action memory (128 MiB).
constexpr int32_t UNDO_BUDGET = 134217728;

// Plug-ins record their edits through the global scope's manager with their own compiled copy of this
// class, so the members are public and in a fixed order.
class UndoManager
{
public:
    UndoManager();
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Takes ownership. Drops the redo tail, then the oldest actions while the budget would be reached;
    // an action that cannot fit even alone is deleted. While an action's Undo or Redo runs, or while the
    // manager is disabled, the incoming action is deleted and the history is left alone. Every caller
    // passes false for reserved.
    void AddAction(cUndoAction* action, bool reserved);
    // Nothing to undo or redo: the refusal sound.
    void Undo();
    void Redo();
    // Deletes the whole history and tells the listener.
    void Clear();

    uintptr_t actionsReserved = 0;       // the unused word in front of the vector
    std::vector<cUndoAction*> actions;   // oldest first; owned; slots from count on are empty
    int32_t position = 0;                // actions applied now; Undo reverts actions[position - 1]
    int32_t count = 0;                   // actions stored; position to count - 1 can be redone
    uint8_t busy = 0;                    // 1 while an action's Undo or Redo runs
    // Told after every change: Call(0, pointer to two bytes {can undo, can redo}). Owned.
    TFunctor* listener = nullptr;
    uint8_t enabled = 1;
    int32_t totalSize = 0;               // sum of the stored actions' sizes

private:
    void Replay(cUndoAction* action, void (cUndoAction::*step)());
    void TellListener();
    void DeleteAction(size_t index);
};

// The field order the plug-ins were built against.
static_assert(offsetof(UndoManager, actionsReserved) == 0);
static_assert(offsetof(UndoManager, actions) == sizeof(void*));
static_assert(sizeof(void*) != 4 || (offsetof(UndoManager, position) == 16 && offsetof(UndoManager, count) == 20 &&
                                     offsetof(UndoManager, busy) == 24 && offsetof(UndoManager, listener) == 28 &&
                                     offsetof(UndoManager, enabled) == 32 && offsetof(UndoManager, totalSize) == 36 &&
                                     sizeof(UndoManager) == 40));
static_assert(sizeof(void*) != 8 || (offsetof(UndoManager, position) == 32 && offsetof(UndoManager, count) == 36 &&
                                     offsetof(UndoManager, busy) == 40 && offsetof(UndoManager, listener) == 48 &&
                                     offsetof(UndoManager, enabled) == 56 && offsetof(UndoManager, totalSize) == 60 &&
                                     sizeof(UndoManager) == 64));
