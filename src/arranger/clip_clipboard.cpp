// ClipClipboard and the clip edits that carry a set of cells: paste, cut and delete.
#include "arranger/clip_clipboard.h"

#include "arranger/track_selection.h"
#include "core/global_scope.h"
#include "core/undo_manager.h"
#include "song/song_data.h"

namespace {

bool InGrid(int32_t track, int32_t bar)
{
    return track >= 0 && track < kSongTracks && bar >= 0 && bar < kSongBars;
}

// The parts an entry carries: those its flags name; a placed span's copies carry no flags and stand for their
// clip.
uint32_t PartsOf(const SongCell& cell)
{
    return cell.selectionFlags != 0 ? cell.selectionFlags : CELL_SEL_CLIP;
}

uint32_t ResetMaskOf(uint32_t parts)
{
    uint32_t mask = CELL_RESET_SELECTION;
    if (parts & CELL_SEL_CLIP)
        mask |= CELL_RESET_CLIP;
    if (parts & CELL_SEL_VOLUME)
        mask |= CELL_RESET_VOLUME;
    if (parts & CELL_SEL_PAN)
        mask |= CELL_RESET_PAN;
    return mask;
}

UndoManager* History()
{
    return GetGlobalScope().undoManager;
}

} // namespace

// [SECTION] The clipboard ---------------------------------------------------------------------------------

namespace {

// Calls write(entry, target cell) for every entry of the set whose cell lies inside the grid.
template <class Write> void ForEachTarget(const ClipClipboard& set, int32_t track, int32_t bar, Write write)
{
    SongData& song = GetSongData();
    for (const ClipClipboardEntry& entry : set.entries) {
        const int32_t t = track + entry.trackOffset;
        const int32_t b = bar + entry.barOffset;
        if (InGrid(t, b))
            write(entry, *song.GetCell(t, b));
    }
    song.SetModified(true);
}

} // namespace

void ClipClipboard::Copy(int32_t originTrack, int32_t originBar, const TrackSelection& selection)
{
    entries.clear();
    for (const SelectedCell& selected : selection.GetCells())
        entries.push_back(ClipClipboardEntry{selected.bar - originBar, selected.track - originTrack, *selected.cell});
    cutFlag = 0;
}

void ClipClipboard::Cut(int32_t originTrack, int32_t originBar, TrackSelection& selection)
{
    Copy(originTrack, originBar, selection);
    if (UndoManager* undo = History())
        undo->AddAction(new cCutAction(selection), false);
    selection.DeleteCells();
    cutFlag = 1;
}

bool ClipClipboard::Fits(int32_t track, int32_t bar) const
{
    const SongData& song = GetSongData();
    for (const ClipClipboardEntry& entry : entries) {
        const int32_t t = track + entry.trackOffset;
        const int32_t b = bar + entry.barOffset;
        if (!InGrid(t, b) || !song.IsSpanFreeForCell(t, b, entry.cell))
            return false;
    }
    return true;
}

void ClipClipboard::Paste(int32_t track, int32_t bar, bool merge) const
{
    ForEachTarget(*this, track, bar, [merge](const ClipClipboardEntry& entry, SongCell& target) {
        if (merge)
            target.CopySelectedFrom(entry.cell);
        else
            target = entry.cell;
    });
}

void ClipClipboard::ClearSelectionFlags()
{
    for (ClipClipboardEntry& entry : entries)
        entry.cell.selectionFlags = 0;
}

uint32_t ClipClipboard::GetSize() const
{
    return 24 + 164 * static_cast<uint32_t>(entries.capacity());
}

// [SECTION] The actions -----------------------------------------------------------------------------------

cClipAction::cClipAction(const TrackSelection& selection)
{
    const std::vector<SelectedCell>& cells = selection.GetCells();
    if (!cells.empty()) {
        originTrack = cells.front().track;
        originBar = cells.front().bar;
    }
    clipboard.Copy(originTrack, originBar, selection);
}

cClipAction::cClipAction(int32_t track, int32_t bar, const ClipClipboard& set)
    : originTrack(track), originBar(bar), clipboard(set)
{
}

void cClipAction::WriteSet() const
{
    ForEachTarget(clipboard, originTrack, originBar, [](const ClipClipboardEntry& entry, SongCell& target) {
        SongCell parts = entry.cell;
        parts.selectionFlags = PartsOf(entry.cell);
        target.CopySelectedFrom(parts);
        target.ClearSelection();
    });
}

void cClipAction::ClearSet() const
{
    ForEachTarget(clipboard, originTrack, originBar, [](const ClipClipboardEntry& entry, SongCell& target) {
        target.Reset(ResetMaskOf(PartsOf(entry.cell)));
    });
}

void cClipAction::RestoreCells() const
{
    ForEachTarget(clipboard, originTrack, originBar, [](const ClipClipboardEntry& entry, SongCell& target) {
        target = entry.cell;
        // The flags named what the edit concerned; no selection lists the cell now, so none may pulse.
        target.ClearSelection();
    });
}

int32_t cClipAction::CellBytes(size_t cells)
{
    return static_cast<int32_t>(cells * sizeof(SongCell));
}

// A paste over cells that hold clips or curves of their own overwrites some of what they hold; an undo that only
// took the set's parts out again would leave those cells with default curves and no clip.
void cPasteAction::KeepTargets()
{
    overwritten_.clear();
    for (const ClipClipboardEntry& entry : clipboard.entries) {
        const int32_t t = originTrack + entry.trackOffset;
        const int32_t b = originBar + entry.barOffset;
        if (InGrid(t, b))
            overwritten_.push_back(*GetSongData().GetCell(t, b));
    }
    for (SongCell& cell : overwritten_)
        cell.ClearSelection();
}

cPasteAction::cPasteAction(int32_t track, int32_t bar, const ClipClipboard& set) : cClipAction(track, bar, set)
{
    chained = set.cutFlag;
    KeepTargets();
    size = static_cast<int32_t>(clipboard.GetSize()) + 44 + CellBytes(overwritten_.size());
}

cPasteAction::cPasteAction(int32_t track, int32_t bar) : cClipAction(0, 0, ClipClipboard())
{
    const SongCell* first = InGrid(track, bar) ? GetSongData().GetCell(track, bar) : nullptr;
    for (int32_t k = 0; first && first->clip && k < first->spanLength && bar + k < kSongBars; ++k) {
        ClipClipboardEntry entry{bar + k, track, *GetSongData().GetCell(track, bar + k)};
        entry.cell.selectionFlags = 0;
        clipboard.entries.push_back(entry);
    }
    // The span is placed already: before it the cells held their curves and no clip.
    KeepTargets();
    for (SongCell& cell : overwritten_)
        cell.Reset(CELL_RESET_CLIP);
    size = static_cast<int32_t>(clipboard.GetSize()) + 44 + CellBytes(overwritten_.size());
}

void cPasteAction::Redo()
{
    WriteSet();
}

void cPasteAction::Undo()
{
    SongData& song = GetSongData();
    // Backwards, so that of two entries on one cell the one that saw it first has the last word.
    size_t k = overwritten_.size();
    for (auto entry = clipboard.entries.rbegin(); entry != clipboard.entries.rend(); ++entry) {
        const int32_t t = originTrack + entry->trackOffset;
        const int32_t b = originBar + entry->barOffset;
        if (InGrid(t, b) && k > 0)
            *song.GetCell(t, b) = overwritten_[--k];
    }
    song.SetModified(true);
    if (!chained)
        return;
    if (UndoManager* undo = History())
        undo->Undo();
}

cCutAction::cCutAction(const TrackSelection& selection) : cClipAction(selection)
{
    size = 164 * static_cast<int32_t>(clipboard.entries.capacity()) + 64;
}

void cCutAction::Redo()
{
    ClearSet();
    // Only the paste chained to this cut belongs to it: a cut whose drag never ended alone in the history has
    // no such neighbour, and redoing whatever follows would run an edit the user did not ask for.
    UndoManager* undo = History();
    if (!undo || undo->position >= undo->count)
        return;
    const auto* paste = dynamic_cast<const cPasteAction*>(undo->actions[static_cast<size_t>(undo->position)]);
    if (paste && paste->chained)
        undo->Redo();
}

void cCutAction::Undo()
{
    RestoreCells();
}

cDeleteAction::cDeleteAction(const TrackSelection& selection) : cClipAction(selection)
{
    size = static_cast<int32_t>(clipboard.GetSize()) + 40;
}

void cDeleteAction::Redo()
{
    ClearSet();
}

void cDeleteAction::Undo()
{
    RestoreCells();
}
