// TrackSelection: the song cells picked on the arranger, by click, Shift-click or rubber band. What a pick holds
// (clips, volume curves, pan curves) follows the arranger's select modes and is marked in each cell's selection
// flags, which the cells' drawing shows and the clipboard's merging paste reads. A cell may be listed twice.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/undo_action.h"

struct SongCell;
class ClipClipboard;
class SoundClip;
class cTrackArranger;

struct SelectedCell
{
    int32_t bar;
    int32_t track;
    SongCell* cell; // into the song grid, which never moves
};

class TrackSelection
{
public:
    explicit TrackSelection(cTrackArranger* owner) : owner_(owner) {}

    // In clip mode the whole span of the clip there; else, in a curve mode, this one cell; else nothing.
    void SelectClipAt(int32_t track, int32_t bar);
    void AddCell(int32_t track, int32_t bar);
    void RemoveCell(int32_t track, int32_t bar);
    void DeselectClipAt(int32_t track, int32_t bar);
    // -1 for the second corner means the first; the corners come in any order.
    void SelectRect(int32_t track0, int32_t bar0, int32_t track1, int32_t bar1);
    void SelectPasted(int32_t track, int32_t bar, const ClipClipboard& clipboard);
    void Clear();
    // The selected parts of every listed cell reset, the song marked modified, the list emptied.
    void DeleteCells();
    bool HasSingleClip() const;
    // The file name of the first listed clip; empty without one.
    std::string GetClipName() const;
    // Every selected clip played alone, one after the other, so the last one is heard.
    void PlayClips();
    // No clip of the clip palette has the name, in any case.
    static bool IsClipNameFree(const char* name);
    // The selected clip's cells given a copy of it under the name, undoably.
    void Clone(const char* name);
    bool IsEmpty() const { return cells_.empty(); }
    const std::vector<SelectedCell>& GetCells() const { return cells_; }
    // The selection flags the select modes give a cell now.
    uint32_t ModeFlags() const;

private:
    std::vector<SelectedCell> cells_;
    cTrackArranger* owner_;
};

// The path of a clip of that name beside the clip at path: folder and extension kept, the file name replaced.
std::string ClipPathWithName(const std::string& path, const char* name);

// The selected cells given a copy of their clip of their own. The copy belongs to the clip palette; each redo makes
// a fresh one.
class cCloneAction : public cUndoAction
{
public:
    cCloneAction(const TrackSelection& selection, const char* name);
    void Redo() override;
    // The copy goes, after any voice that still plays it has stopped, and the cells take the source back.
    void Undo() override;
    SoundClip* GetClone() const { return clone_; }

private:
    std::vector<SelectedCell> cells_;
    SoundClip* source_ = nullptr;
    SoundClip* clone_ = nullptr;
    std::string name_;
};
