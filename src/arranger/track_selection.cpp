// TrackSelection: the picked cells and the selection flags they carry.
#include "arranger/track_selection.h"

#include <algorithm>

#include "arranger/clip_clipboard.h"
#include "arranger/track_arranger.h"
#include "audio/sound_clip_que.h"
#include "core/global_scope.h"
#include "song/palette.h"
#include "platform/log/debug_log.h"
#include "core/undo_manager.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

namespace {

constexpr const char* kAssertSource = ".\\TrackScreen\\TrackSelection";

// Tracks and bars count from 0, so kSongTracks and kSongBars themselves are already outside.
// Callers test this before GetCell, so a position off the grid becomes a null cell and not a
// lookup.
bool InGrid(int32_t track, int32_t bar)
{
    return track >= 0 && track < kSongTracks && bar >= 0 && bar < kSongBars;
}

} // namespace

// The bits combine: with the clip and volume modes both on, a picked cell carries CELL_SEL_CLIP
// and CELL_SEL_VOLUME together. With no owner the result is 0.
uint32_t TrackSelection::ModeFlags() const
{
    uint32_t flags = 0;
    if (owner_ && owner_->IsClipSelectMode())
        flags |= CELL_SEL_CLIP;
    // Each curve button selects the curve its face and its tool tip name.
    if (owner_ && owner_->IsPanSelectMode())
        flags |= CELL_SEL_PAN;
    if (owner_ && owner_->IsVolSelectMode())
        flags |= CELL_SEL_VOLUME;
    return flags;
}

void TrackSelection::AddCell(int32_t track, int32_t bar)
{
    SongCell* cell = InGrid(track, bar) ? GetSongData().GetCell(track, bar) : nullptr;
    if (!cell) {
        AssertFailure(kAssertSource, 44);
        return;
    }
    // A band covers every cell of a clip inside it, and each of them selects the whole span: a cell is listed
    // once, or letting go of it would leave a copy behind that a delete or a drag still takes.
    const bool listed = cell->selectionFlags != 0 &&
                        std::any_of(cells_.begin(), cells_.end(),
                                    [cell](const SelectedCell& entry) { return entry.cell == cell; });
    // The flags are replaced and not merged, so picking a listed cell again after a mode change
    // leaves just the parts the present modes select.
    cell->selectionFlags = ModeFlags();
    if (!listed)
        cells_.push_back(SelectedCell{bar, track, cell});
}

void TrackSelection::SelectClipAt(int32_t track, int32_t bar)
{
    const SongCell* cell = InGrid(track, bar) ? GetSongData().GetCell(track, bar) : nullptr;
    if (!cell) {
        AssertFailure(kAssertSource, 283);
        return;
    }
    const bool clipMode = owner_ && owner_->IsClipSelectMode();
    if (clipMode && cell->clip) {
        // spanIndex counts from 1 within the clip. Bar 10 with spanIndex 3 and spanLength 4 gives
        // first = 10 - 3 + 1 = 8, so bars 8 to 11 are picked whichever of them was hit.
        const int32_t first = bar - cell->spanIndex + 1;
        for (int32_t k = 0; k < cell->spanLength; ++k)
            if (InGrid(track, first + k))
                AddCell(track, first + k);
        return;
    }
    // Clip mode also gets here when the cell is empty, so with a curve mode on as well the cell is
    // still picked for its curve.
    if (owner_ && (owner_->IsPanSelectMode() || owner_->IsVolSelectMode()))
        AddCell(track, bar);
}

// The flags are cleared through the entry's cell pointer before the entry is erased, as the
// iterator is invalid afterwards. A cell that is not listed is left alone, which lets
// DeselectClipAt pass a whole span without checking it.
void TrackSelection::RemoveCell(int32_t track, int32_t bar)
{
    auto it = std::find_if(cells_.begin(), cells_.end(),
                           [&](const SelectedCell& entry) { return entry.track == track && entry.bar == bar; });
    if (it == cells_.end())
        return;
    it->cell->selectionFlags = 0;
    cells_.erase(it);
}

// The span is found as in SelectClipAt, but the select modes are not asked: where a clip lies its
// whole span is let go, even if the cells were picked for their curves.
void TrackSelection::DeselectClipAt(int32_t track, int32_t bar)
{
    const SongCell* cell = InGrid(track, bar) ? GetSongData().GetCell(track, bar) : nullptr;
    if (cell && cell->clip) {
        const int32_t first = bar - cell->spanIndex + 1;
        for (int32_t k = 0; k < cell->spanLength; ++k)
            RemoveCell(track, first + k);
        return;
    }
    RemoveCell(track, bar);
}

void TrackSelection::SelectRect(int32_t track0, int32_t bar0, int32_t track1, int32_t bar1)
{
    // The -1 has to be replaced before the corners are sorted. Track 5 with -1 gives 5 to 5; left
    // in, -1 would be taken as the lower corner, clamped to 0, and tracks 0 to 5 would be picked.
    if (track1 == -1)
        track1 = track0;
    if (bar1 == -1)
        bar1 = bar0;
    // A band partly off the grid is cut to it. One wholly outside ends up with its start above its
    // end, as tracks -3 to -2 give 0 to -2, and the loops do not run.
    const int32_t t0 = std::max(0, std::min(track0, track1));
    const int32_t t1 = std::min(kSongTracks - 1, std::max(track0, track1));
    const int32_t b0 = std::max(0, std::min(bar0, bar1));
    const int32_t b1 = std::min(kSongBars - 1, std::max(bar0, bar1));
    for (int32_t track = t0; track <= t1; ++track)
        for (int32_t bar = b0; bar <= b1; ++bar)
            SelectClipAt(track, bar);
}

// The offsets are relative to the paste position. AddCell is used and not SelectClipAt, so exactly
// the pasted cells are picked, without widening to spans; those that fall off the grid are
// skipped.
void TrackSelection::SelectPasted(int32_t track, int32_t bar, const ClipClipboard& clipboard)
{
    Clear();
    for (const ClipClipboardEntry& entry : clipboard.entries) {
        const int32_t t = track + entry.trackOffset;
        const int32_t b = bar + entry.barOffset;
        if (InGrid(t, b))
            AddCell(t, b);
    }
}

void TrackSelection::Clear()
{
    for (SelectedCell& entry : cells_)
        entry.cell->selectionFlags = 0;
    cells_.clear();
}

void TrackSelection::DeleteCells()
{
    // The selection bit is in the mask whatever the modes are, because the list is emptied below
    // without clearing the cells' flags here.
    uint32_t mask = CELL_RESET_SELECTION;
    if (owner_ && owner_->IsClipSelectMode())
        mask |= CELL_RESET_CLIP;
    if (owner_ && owner_->IsVolSelectMode())
        mask |= CELL_RESET_VOLUME;
    if (owner_ && owner_->IsPanSelectMode())
        mask |= CELL_RESET_PAN;
    SongData& song = GetSongData();
    for (const SelectedCell& entry : cells_)
        song.ResetCells(entry.track, entry.track, entry.bar, entry.bar, mask);
    song.SetModified(true);
    cells_.clear();
}

// Clips are compared by pointer, so one clip placed in several spots counts as single. Cells
// without a clip are passed over, and a selection holding no clip at all gives false.
bool TrackSelection::HasSingleClip() const
{
    const SoundClip* found = nullptr;
    for (const SelectedCell& entry : cells_) {
        if (!entry.cell->clip)
            continue;
        if (found && entry.cell->clip != found)
            return false;
        found = entry.cell->clip;
    }
    return found != nullptr;
}

std::string TrackSelection::GetClipName() const
{
    for (const SelectedCell& entry : cells_)
        if (entry.cell->clip)
            return entry.cell->clip->GetName();
    return std::string();
}

void TrackSelection::PlayClips()
{
    SoundClipQue* voices = GetSoundClipQue();
    if (!voices)
        return;
    for (const SelectedCell& entry : cells_)
        if (entry.cell->clip)
            voices->PlaySolo(entry.cell->clip);
}

bool TrackSelection::IsClipNameFree(const char* name)
{
    const Palette<SoundClip>* palette = GetGlobalScope().clipPalette;
    return !palette || !palette->FindByName(name);
}

// Redo makes the first copy, so the first run and a later redo share one path. The undo manager
// then takes the action over; without one it is deleted here, and the cells keep the copy.
void TrackSelection::Clone(const char* name)
{
    auto* action = new cCloneAction(*this, name);
    action->Redo();
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->AddAction(action, false);
    else
        delete action;
}

std::string ClipPathWithName(const std::string& path, const char* name)
{
    const size_t slash = path.find_last_of("\\/");
    const size_t folderEnd = slash == std::string::npos ? 0 : slash + 1;
    // The dot counts as an extension only behind the last slash. "Sounds\kick.wav" with "snare"
    // gives "Sounds\snare.wav", while "My.Songs\kick" has its dot at 2, before folderEnd 9, and
    // gives "My.Songs\snare".
    const size_t dot = path.find_last_of('.');
    const std::string extension = dot != std::string::npos && dot >= folderEnd ? path.substr(dot) : "";
    return path.substr(0, folderEnd) + (name ? name : "") + extension;
}

// [SECTION] Cloning ------------------------------------------------------------------------------------------

cCloneAction::cCloneAction(const TrackSelection& selection, const char* name)
    : cells_(selection.GetCells()), name_(name ? name : "")
{
    // The last listed clip becomes the source. Undo puts this one clip back into every cell that
    // holds one, so the selection should hold a single clip, as HasSingleClip tests.
    for (const SelectedCell& entry : cells_)
        if (entry.cell->clip)
            source_ = entry.cell->clip;
    size = static_cast<int32_t>((cells_.size() + 3) * 28);
}

void cCloneAction::Redo()
{
    clone_ = nullptr;
    if (!source_)
        return;
    Palette<SoundClip>* palette = GetGlobalScope().clipPalette;
    for (const SelectedCell& entry : cells_) {
        if (!entry.cell->clip)
            continue;
        // The copy is made at the first cell that still holds a clip and shared by the rest, so no
        // copy is made when none does. Cells picked just for a curve stay without a clip.
        if (!clone_) {
            clone_ = new SoundClip;
            clone_->CloneFrom(*source_, ClipPathWithName(source_->path, name_.c_str()).c_str());
            if (palette)
                palette->Add(clone_);
        }
        entry.cell->clip = clone_;
    }
    GetSongData().SetModified(true);
}

void cCloneAction::Undo()
{
    if (!clone_)
        return;
    // The cells let go of the copy before it is freed below, or the song would keep pointers to a
    // deleted clip.
    for (const SelectedCell& entry : cells_)
        if (entry.cell->clip)
            entry.cell->clip = source_;
    // A voice started by playing the selection may still read the copy's data.
    if (SoundClipQue* voices = GetSoundClipQue())
        voices->StopVoicesOf(clone_);
    Palette<SoundClip>* palette = GetGlobalScope().clipPalette;
    // Only one of the two branches may free the copy: the palette when it lists it, else a plain
    // delete. Clearing clone_ afterwards makes a second Undo return at once.
    if (palette && palette->IndexOf(clone_) >= 0)
        palette->Release(clone_);
    else
        delete clone_;
    clone_ = nullptr;
    GetSongData().SetModified(true);
}
