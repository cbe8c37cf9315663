// UndoManager: adding, undoing, redoing and clearing the history.
#include "core/undo_manager.h"

#include <algorithm>

#include "platform/log/debug_log.h"
#include "core/delete_owned_pointers.h"
#include "core/sound_fx_manager.h"
#include "core/tfunctor.h"
#include "core/undo_action.h"

namespace {

// A negative size would make the total drift; no action holds less than nothing.
int64_t SizeOf(cUndoAction* action)
{
    return std::max<int32_t>(0, action->GetSize());
}

} // namespace

UndoManager::UndoManager()
{
    Clear();
}

UndoManager::~UndoManager()
{
    delete listener;
    listener = nullptr;
    DeleteOwnedPointers(actions);
}

void UndoManager::DeleteAction(size_t index)
{
    cUndoAction*& slot = actions[index];
    if (!slot)
        return;
    totalSize -= static_cast<int32_t>(SizeOf(slot));
    delete slot;
    slot = nullptr;
}

void UndoManager::AddAction(cUndoAction* action, bool reserved)
{
    if (!action)
        return;
    if (reserved)
        AssertFailure("UndoManager", 44);
    // An action made while another is being undone or redone describes that replay, not a new edit:
    // keeping it would cut off the very history being walked.
    if (!enabled || busy) {
        delete action;
        return;
    }

    const size_t at = static_cast<size_t>(position);
    if (actions.size() <= at)
        actions.resize(at + 1, nullptr);
    for (size_t k = at; k < actions.size(); ++k)
        DeleteAction(k);
    // The tail is gone even when the new action turns out too large to keep.
    count = position;

    const int64_t size = SizeOf(action);
    while (size + totalSize >= UNDO_BUDGET && position > 0) {
        DeleteAction(0);
        actions.erase(actions.begin());
        --count;
        --position;
    }
    if (size + totalSize < UNDO_BUDGET) {
        actions[static_cast<size_t>(position)] = action;
        totalSize += static_cast<int32_t>(size);
        ++position;
        count = position;
    } else {
        delete action;
    }
    TellListener();
}

void UndoManager::Undo()
{
    if (position <= 0) {
        PlayInterfaceSound(SFX_NO);
        return;
    }
    // The position moves first, so an action that undoes its neighbour too reaches the one before it.
    --position;
    Replay(actions[static_cast<size_t>(position)], &cUndoAction::Undo);
}

void UndoManager::Redo()
{
    if (position >= count) {
        PlayInterfaceSound(SFX_NO);
        return;
    }
    ++position;
    Replay(actions[static_cast<size_t>(position - 1)], &cUndoAction::Redo);
}

void UndoManager::Replay(cUndoAction* action, void (cUndoAction::*step)())
{
    // Saved and restored rather than cleared, so a nested replay leaves the outer one still busy.
    const uint8_t wasBusy = busy;
    busy = 1;
    if (action)
        (action->*step)();
    busy = wasBusy;
    TellListener();
}

void UndoManager::Clear()
{
    DeleteOwnedPointers(actions);
    std::vector<cUndoAction*>().swap(actions);
    position = 0;
    count = 0;
    busy = 0;
    totalSize = 0;
    TellListener();
}

void UndoManager::TellListener()
{
    if (!listener)
        return;
    uint8_t state[2] = {static_cast<uint8_t>(position != 0), static_cast<uint8_t>(position < count)};
    listener->Call(nullptr, state);
}
