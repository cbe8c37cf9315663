// The track screen's small undoable edits: cursor, plug-in editor, bar-header range.
#include "arranger/track_actions.h"

#include "arranger/track_arranger.h"
#include "arranger/track_grid.h"
#include "fx/plugin_manager.h"

// Records the track screen's small edits and plays them back through the arranger or its root
// screen. The cursor and range actions read the old state in their constructors, so they must be
// built before the edit is made. Cursor actions share the one target below; the others look the
// arranger up on each call, and both do nothing once it is gone.
cTrackArranger* cCursorAction::target_ = nullptr;

cCursorAction::cCursorAction(int32_t track, int32_t bar, cTrackArranger* arranger)
    : newTrack(track), newBar(bar), oldTrack(arranger ? arranger->GetCursorTrack() : 0),
      oldBar(arranger ? arranger->GetCursorBar() : 0)
{
    size = 24;
    target_ = arranger;
}

void cCursorAction::Redo()
{
    if (target_)
        target_->SetCursor(newTrack, newBar);
}

void cCursorAction::Undo()
{
    if (target_)
        target_->SetCursor(oldTrack, oldBar);
}

void cCursorAction::ForgetArranger(const cTrackArranger* arranger)
{
    // Compared first, so that a newer arranger that has already become the target stays.
    if (target_ == arranger)
        target_ = nullptr;
}

namespace {

TrackGrid* RootScreen()
{
    cTrackArranger* arranger = GetTrackArranger();
    return arranger ? arranger->GetParentGrid() : nullptr;
}

// Both plug-in buttons toggle the plug-in panel; with a pending id the editor records nothing new.
void PressPluginButton(int32_t pluginId, bool light)
{
    // The id goes in before the button call, so it is already set when the panel reacts.
    GetPluginManager().SetPendingPluginId(pluginId);
    if (TrackGrid* grid = RootScreen()) {
        if (light)
            grid->LightPluginButton();
        else
            grid->UnlightPluginButton();
    }
}

} // namespace

cEnterPluginAction::cEnterPluginAction(int32_t cellTrack, int32_t cellBar, int32_t id)
    : track(cellTrack), bar(cellBar), pluginId(id)
{
    size = 20;
}

void cEnterPluginAction::Redo()
{
    PressPluginButton(pluginId, true);
}

void cEnterPluginAction::Undo()
{
    PressPluginButton(pluginId, false);
}

cClosePluginAction::cClosePluginAction(int32_t id) : pluginId(id)
{
    size = 12;
}

void cClosePluginAction::Redo()
{
    PressPluginButton(pluginId, false);
}

void cClosePluginAction::Undo()
{
    PressPluginButton(pluginId, true);
}

cColumnHeaderAction::cColumnHeaderAction(int32_t headerBar, bool collapseRange)
    : bar(headerBar), oldRangeEnd(0), oldRangeStart(0), oldLoopLit(0), collapse(collapseRange ? 1 : 0)
{
    size = 24;
    if (const cTrackArranger* arranger = GetTrackArranger()) {
        oldRangeEnd = arranger->GetRangeEnd();
        oldRangeStart = arranger->GetRangeStart();
        oldLoopLit = arranger->IsLoopLit() ? 1 : 0;
    }
}

void cColumnHeaderAction::Redo()
{
    cTrackArranger* arranger = GetTrackArranger();
    if (!arranger)
        return;
    if (collapse) {
        arranger->SetLoopLit(false);
        arranger->SetRange(bar);
        return;
    }
    // Only one end moves: with a range of 4 to 8, bar 6 gives 4 to 6 and bar 2 gives 2 to 8. After
    // an undo the arranger holds the old range again, so the choice comes out as it did at the
    // click.
    if (bar >= arranger->GetRangeStart())
        arranger->SetRangeEnds(arranger->GetRangeStart(), bar);
    else
        arranger->SetRangeEnds(bar, arranger->GetRangeEnd());
    arranger->SetLoopLit(true);
}

void cColumnHeaderAction::Undo()
{
    cTrackArranger* arranger = GetTrackArranger();
    if (!arranger)
        return;
    arranger->SetLoopLit(oldLoopLit != 0);
    arranger->SetRangeEnds(oldRangeStart, oldRangeEnd);
}
