// ClipClipboard: the cells being dragged on the arranger, whole song cells with their offsets from the grabbed
// cell, and the undoable clip edits that carry such a set. A move is a cut followed by a chained paste, so one
// undo or redo handles both halves; a copy is one paste.
#pragma once
#include <cstdint>
#include <vector>

#include "core/undo_action.h"
#include "song/song_data.h"

class TrackSelection;
class cTrackArranger;

struct ClipClipboardEntry
{
    int32_t barOffset;
    int32_t trackOffset;
    SongCell cell; // with the selection flags that name the parts the set carries
};

class ClipClipboard
{
public:
    explicit ClipClipboard(cTrackArranger* clipboardOwner = nullptr) : owner(clipboardOwner) {}

    void Copy(int32_t originTrack, int32_t originBar, const TrackSelection& selection);
    // Copy, a cut recorded, the selected parts cleared and the selection emptied.
    void Cut(int32_t originTrack, int32_t originBar, TrackSelection& selection);
    bool Fits(int32_t track, int32_t bar) const;
    // Entries outside the grid are skipped. With merge only the parts an entry's flags name are written.
    void Paste(int32_t track, int32_t bar, bool merge) const;
    void ClearSelectionFlags();
    uint32_t GetSize() const;
    bool IsEmpty() const { return entries.empty(); }

    std::vector<ClipClipboardEntry> entries;
    uint8_t cutFlag = 0;
    cTrackArranger* owner;
};

class cClipAction : public cUndoAction
{
public:
    // Over the selection: the origin is its first cell.
    explicit cClipAction(const TrackSelection& selection);
    cClipAction(int32_t track, int32_t bar, const ClipClipboard& set);
    const char* GetName() override { return "cClipAction"; }

    int32_t originTrack = 0;
    int32_t originBar = 0;
    ClipClipboard clipboard;

protected:
    // Writes the set's parts at the origin, unselected.
    void WriteSet() const;
    // The set's parts taken out of the cells at the origin.
    void ClearSet() const;
    // The stored cells written back whole.
    void RestoreCells() const;
    // Bytes of cells an action keeps besides its set.
    static int32_t CellBytes(size_t cells);
};

class cPasteAction : public cClipAction
{
public:
    cPasteAction(int32_t track, int32_t bar, const ClipClipboard& set);
    // The span just placed at (track, bar), at absolute positions.
    cPasteAction(int32_t track, int32_t bar);
    void Redo() override;
    // The target cells written back as they were before the paste, whatever parts it wrote.
    void Undo() override;
    const char* GetName() override { return "Paste Action"; }

    uint8_t chained = 0;

private:
    void KeepTargets();

    // The target cells as the paste found them, one per entry that lands inside the grid, in entry order.
    std::vector<SongCell> overwritten_;
};

class cCutAction : public cClipAction
{
public:
    explicit cCutAction(const TrackSelection& selection);
    void Redo() override;
    void Undo() override;
    const char* GetName() override { return "Cut Action"; }
};

class cDeleteAction : public cClipAction
{
public:
    explicit cDeleteAction(const TrackSelection& selection);
    void Redo() override;
    void Undo() override;
    const char* GetName() override { return "Delete Action"; }
};
