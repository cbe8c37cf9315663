// The track screen's small undoable edits: the arranger's cursor, entering and leaving the plug-in editor, and
// the bar header's play range. Each is recorded after its creator made the edit, so Redo runs only on a redo.
#pragma once
#include <cstdint>

#include "core/undo_action.h"

class cTrackArranger;

class cCursorAction : public cUndoAction
{
public:
    // The old cell is the arranger's cursor now; the arranger becomes every cursor action's target.
    cCursorAction(int32_t newTrack, int32_t newBar, cTrackArranger* arranger);
    void Redo() override;
    void Undo() override;
    const char* GetName() override { return "Cursor Action"; }
    // An arranger that goes away is no action's target any more.
    static void ForgetArranger(const cTrackArranger* arranger);

    int32_t newTrack;
    int32_t newBar;
    int32_t oldTrack;
    int32_t oldBar;

private:
    static cTrackArranger* target_;
};

class cEnterPluginAction : public cUndoAction
{
public:
    cEnterPluginAction(int32_t track, int32_t bar, int32_t pluginId);
    void Redo() override;
    void Undo() override;
    const char* GetName() override { return "Enter Plugin Action"; }

    int32_t track;
    int32_t bar;
    int32_t pluginId;
};

class cClosePluginAction : public cUndoAction
{
public:
    explicit cClosePluginAction(int32_t pluginId);
    void Redo() override;
    void Undo() override;
    const char* GetName() override { return "Close Plugin Action"; }

    int32_t pluginId;
};

class cColumnHeaderAction : public cUndoAction
{
public:
    // Before the range changes: the old range and the loop button's lit state are taken from the arranger.
    cColumnHeaderAction(int32_t bar, bool collapse);
    void Redo() override;
    void Undo() override;
    const char* GetName() override { return "cColumnHeaderAction"; }

    int32_t bar;
    int32_t oldRangeEnd;
    int32_t oldRangeStart;
    uint8_t oldLoopLit;
    uint8_t collapse;
};
