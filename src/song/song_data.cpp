// The song grid: cells, placing and finding clips, rooms, clearing and the extent cache.
//
// Index
//   [SECTION] Cells
//   [SECTION] Whole grid
//   [SECTION] Finding
//   [SECTION] Spans and rooms
//   [SECTION] Placing and clearing
//   [SECTION] Song file
#include "song/song_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <type_traits>

#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "core/global_scope.h"
#include "core/sound_fx_manager.h"
#include "core/tfunctor.h"
#include "gfx/sprite.h"
#include "gfx/sprite_batch.h"
#include "gfx/sprite_manager.h"
#include "platform/log/debug_log.h"
#include "platform/win32.h"
#include "song/sound_clip.h"

// MakeEmpty leans on this as well, since it clears the cells as raw bytes.
static_assert(std::is_trivially_copyable_v<SongCell>, "the clipboard and undo copy whole cells");
static_assert(std::is_standard_layout_v<SongCell>);

namespace {

// Assertions of the grid carry their own source name and line numbers.
constexpr const char* kAssertSource = "SongData";
constexpr int kAssertPlaceNullClip = 101;
constexpr int kAssertPlaceTrack = 102;
constexpr int kAssertPlaceBar = 103;
constexpr int kAssertCellTrack = 422;
constexpr int kAssertCellBar = 423;

// Accepts 0 to 98. Tested before any index into tracks, because SpanFits and PlaceClip may be
// handed tracks past either end.
bool TrackInGrid(int track)
{
    return track >= 0 && track < kSongTracks;
}

bool BarInGrid(int bar)
{
    return bar >= 0 && bar < kSongBars;
}

// After a point changes, flat is the common value of all points, or kCurveNotFlat.
void SetCurvePoint(float (&points)[kCurvePointsPerBar], float& flat, int i, float value)
{
    ASSERT(i >= 0 && i < kCurvePointsPerBar);
    // The range is tested again after the assertion, so the write below stays inside the array
    // whatever the assertion does. NaN and infinity leave both the point and flat as they were.
    if (i < 0 || i >= kCurvePointsPerBar || !std::isfinite(value))
        return;
    points[i] = value;
    flat = points[0];
    // The comparison is exact and covers all 16 points. Fifteen points at 0.7 and one at 0.5 give
    // kCurveNotFlat; setting that one back to 0.7 makes flat 0.7 again.
    for (int k = 1; k < kCurvePointsPerBar; ++k) {
        if (points[k] != points[0])
            flat = kCurveNotFlat;
    }
}

// Points and flat are written together, so flat needs no scan here. The value is not tested for
// being finite, so callers must pass one that is.
void FillCurve(float (&points)[kCurvePointsPerBar], float& flat, float value)
{
    std::fill(std::begin(points), std::end(points), value);
    flat = value;
}

} // namespace

// [SECTION] Cells ---------------------------------------------------------------------------------------

void SongCell::Draw(SpriteBatch& batch, float x, float y, float scale, bool drawEmpty, uint32_t pulseAlpha) const
{
    const SongData& song = GetSongData();
    // The low eight bits become the alpha byte of an ARGB colour: a pulseAlpha of 0x80 gives
    // 0x80000000, ready to be joined with a 24-bit colour.
    const uint32_t pulse = (pulseAlpha & 0xFFu) << 24;
    // A selected curve wins over the empty background, and is shown even when drawEmpty is false.
    if ((selectionFlags & (CELL_SEL_VOLUME | CELL_SEL_PAN)) != 0) {
        if (const Sprite* selected = song.GetSelectedCellSprite())
            batch.AddScaled(*selected, x, y, scale, scale, pulse | 0x00FFFFFFu);
    } else if (drawEmpty) {
        if (const Sprite* empty = song.GetEmptyCellSprite())
            batch.AddScaled(*empty, x, y, scale, scale, 0xFFFFFFFFu);
    }
    if (!clip)
        return;
    // A drag preview shows only the cells whose clip is part of what is dragged.
    if (!drawEmpty && selectionFlags != 0 && (selectionFlags & CELL_SEL_CLIP) == 0)
        return;
    // A selected clip keeps its own red, green and blue and takes the pulse as alpha: colour
    // 0xFF3366CC with pulse 0x80 draws as 0x803366CC.
    const uint32_t argb = (selectionFlags & CELL_SEL_CLIP) != 0 ? pulse | (clip->colour & 0x00FFFFFFu) : clip->colour;
    const Sprite* piece = nullptr;
    // The one-bar case comes first because its cell also has index 1 and would otherwise get the
    // opening piece. In a span of 4, index 1 draws firstCellSprite, 2 and 3 the middle and 4 the
    // right end.
    if (spanLength <= 1)
        piece = clip->oneBarSprite;
    else if (spanIndex <= 1)
        piece = clip->firstCellSprite;
    else if (spanIndex >= spanLength)
        piece = SoundClip::GetSharedSprites().right;
    else
        piece = SoundClip::GetSharedSprites().middle;
    if (piece)
        batch.AddScaled(*piece, x, y, scale, scale, argb);
}

// Works on this cell alone. Resetting the clip part neither touches the other bars of the span nor
// changes the clip's reference count.
void SongCell::Reset(uint32_t mask)
{
    if (mask & CELL_RESET_SELECTION)
        selectionFlags = 0;
    if (mask & CELL_RESET_CLIP) {
        clip = nullptr;
        spanIndex = 0;
        spanLength = 0;
    }
    if (mask & CELL_RESET_VOLUME)
        FillCurve(volumePoints, flatVolume, kDefaultVolumePoint);
    if (mask & CELL_RESET_PAN)
        FillCurve(panPoints, flatPan, 0.0f);
    // Cleared whatever the mask says, which keeps the field at 0 through every reset.
    spare = 0;
}

void SongCell::CopySelectedFrom(const SongCell& source)
{
    // The flags are replaced, not merged, so an unselected source clears the target's selection
    // and changes nothing else.
    selectionFlags = source.selectionFlags;
    // A selected but empty source leaves the target's clip in place, so copying never erases a
    // clip.
    if ((source.selectionFlags & CELL_SEL_CLIP) && source.clip) {
        clip = source.clip;
        spanIndex = source.spanIndex;
        spanLength = source.spanLength;
    }
    if (source.selectionFlags & CELL_SEL_VOLUME) {
        // The points are copied directly rather than through SetVolumePoint, so the flat value has
        // to travel with them to stay true.
        std::copy(std::begin(source.volumePoints), std::end(source.volumePoints), volumePoints);
        flatVolume = source.flatVolume;
    }
    if (source.selectionFlags & CELL_SEL_PAN) {
        std::copy(std::begin(source.panPoints), std::end(source.panPoints), panPoints);
        flatPan = source.flatPan;
    }
}

void SongCell::SetVolumePoint(int i, float value)
{
    SetCurvePoint(volumePoints, flatVolume, i, value);
}

void SongCell::SetPanPoint(int i, float value)
{
    SetCurvePoint(panPoints, flatPan, i, value);
}

// [SECTION] Whole grid ----------------------------------------------------------------------------------

// Built empty in the static construction sequence; Init runs later, once the sprites exist.
SongData::SongData()
{
    MakeEmpty();
}

HRESULT SongData::Init()
{
    MakeEmpty();
    // The cells' sprites are looked up once, on the first call; a missing one is reported there.
    SpriteManager* sprites = GetGlobalScope().spriteManager;
    // The test looks at the empty sprite alone. Once that is found, later calls keep both
    // pointers; while it is null, both are looked up again.
    if (sprites && !emptyCellSprite_) {
        emptyCellSprite_ = sprites->FindSprite("SoundClipEmpty", true);
        selectedCellSprite_ = sprites->FindSprite("SoundClipSelected", true);
    }
    return S_OK;
}

void SongData::MakeEmpty()
{
    // Must come before the defaults below, which it would otherwise wipe. It also zeroes the spare
    // bytes of the track headers, which no later step sets.
    std::memset(static_cast<void*>(tracks), 0, sizeof(tracks));
    for (SongTrack& track : tracks) {
        track.header.volume = kDefaultTrackVolume;
        track.header.pan = 0.0f;
        track.header.mute = 0;
    }
    ResetAllCells();
    lastUsedBar = 0;
    endBar = 0;
    extentDirty = 1;
    // Written directly because a fresh song counts as unmodified; the stale extent is already
    // marked on the line above.
    modified = 0;
    swing_ = 0.0f;
}

void SongData::ClearAll()
{
    // The cells drop their clip pointers before the listeners run. Cells do not own clips, so any
    // pointer left here could outlive the clip it names.
    ResetAllCells();
    extentDirty = 1;
    // The clears free clips and samples that sounding voices read, here or on the mixdown.
    std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
    // Voices stop before the first listener is called, and the lock stays held until the last one
    // returns.
    if (SoundClipQue* voices = GetSoundClipQue())
        voices->StopAll(nullptr);
    // The clip archive's ClearClipPalette, the file manager's ResetProfileBoxes and the sample studio's
    // ClearSamplePalette are listeners.
    for (TFunctor* listener : clearListeners_)
        listener->Call(this, nullptr);
}

// Null and repeated pointers are ignored, so a listener runs once per clear however often it
// registers. It must be removed before it is destroyed, as the list keeps a bare pointer.
void SongData::AddClearListener(TFunctor* listener)
{
    if (listener && std::find(clearListeners_.begin(), clearListeners_.end(), listener) == clearListeners_.end())
        clearListeners_.push_back(listener);
}

void SongData::RemoveClearListener(TFunctor* listener)
{
    clearListeners_.erase(std::remove(clearListeners_.begin(), clearListeners_.end(), listener),
                          clearListeners_.end());
}

void SongData::ResetAllCells()
{
    for (SongTrack& track : tracks) {
        for (SongCell& cell : track.cells)
            cell.Reset(CELL_RESET_ALL);
    }
}

void SongData::SetModified(bool flag)
{
    modified = flag ? 1 : 0;
    // Set for either value of flag, so placing and removing clips need this one call to record the
    // change and make the next extent query rescan.
    extentDirty = 1;
}

// [SECTION] Finding -------------------------------------------------------------------------------------

const SongCell* SongData::GetCell(int track, int bar) const
{
    // Both axes are tested before anything is reported, so a position wrong in track and bar
    // raises both assertions.
    const bool trackInGrid = TrackInGrid(track);
    const bool barInGrid = BarInGrid(bar);
    if (!trackInGrid)
        AssertFailure(kAssertSource, kAssertCellTrack);
    if (!barInGrid)
        AssertFailure(kAssertSource, kAssertCellBar);
    if (!trackInGrid || !barInGrid)
        return nullptr;
    return &tracks[track].cells[bar];
}

SongCell* SongData::GetCell(int track, int bar)
{
    // Shares the checks of the const overload. Casting const away is valid because this overload
    // runs on a song that is not const.
    return const_cast<SongCell*>(static_cast<const SongData*>(this)->GetCell(track, bar));
}

SongTrackHeader* SongData::GetTrackHeader(int track)
{
    return TrackInGrid(track) ? &tracks[track].header : nullptr;
}

// Unlike GetCell it raises no assertion, so it suits probing positions that may lie outside the
// grid.
SoundClip* SongData::GetClipAt(int track, int bar, int32_t* spanIndex) const
{
    const bool inGrid = TrackInGrid(track) && BarInGrid(bar);
    const SongCell* cell = inGrid ? &tracks[track].cells[bar] : nullptr;
    if (spanIndex)
        *spanIndex = cell ? cell->spanIndex : 0;
    return cell ? cell->clip : nullptr;
}

int32_t SongData::GetClipStartBar(int track, int bar) const
{
    int32_t spanIndex = 0;
    GetClipAt(track, bar, &spanIndex);
    // Bar 12 holding index 3 gives 12 - 3 + 1 = 10. An empty cell or a position outside the grid
    // has index 0 and yields bar + 1, so check for a clip first.
    return bar - spanIndex + 1;
}

bool SongData::IsEmpty() const
{
    for (const SongTrack& track : tracks) {
        for (const SongCell& cell : track.cells) {
            if (cell.clip)
                return false;
        }
    }
    return true;
}

int32_t SongData::GetFirstUsedBar() const
{
    // Bars form the outer loop, so the first hit on any track is the earliest bar. The answer 0
    // means either a clip at bar 0 or an empty grid; IsEmpty tells them apart.
    for (int bar = 0; bar < kSongBars; ++bar) {
        for (const SongTrack& track : tracks) {
            if (track.cells[bar].clip)
                return bar;
        }
    }
    return 0;
}

void SongData::RefreshExtent()
{
    if (!extentDirty)
        return;
    // The flag and both results are set before the scan, so a grid without clips ends as a valid
    // cache of 0 and 0.
    extentDirty = 0;
    lastUsedBar = 0;
    endBar = 0;
    for (int bar = kSongBars - 1; bar >= 0; --bar) {
        for (const SongTrack& track : tracks) {
            const SongCell& cell = track.cells[bar];
            if (cell.clip) {
                lastUsedBar = bar;
                // Adds the bars left in the span to the bar found: bar 9 with index 4 of 4 gives 9
                // + 4 - 4 + 1 = 10.
                endBar = bar + cell.spanLength - cell.spanIndex + 1;
                return;
            }
        }
    }
}

int32_t SongData::GetLastUsedBar()
{
    RefreshExtent();
    return lastUsedBar;
}

int32_t SongData::GetEndBar()
{
    RefreshExtent();
    return endBar;
}

uint32_t SongData::CountClipPlacements(const SoundClip* clip) const
{
    uint32_t count = 0;
    if (!clip)
        return count;
    for (const SongTrack& track : tracks) {
        for (const SongCell& cell : track.cells) {
            // Counting first bars makes a clip of four bars count once, not four times.
            if (cell.clip == clip && cell.StartsSpan())
                ++count;
        }
    }
    return count;
}

// [SECTION] Spans and rooms -----------------------------------------------------------------------------

// The one rule for every drop, move and placement: inside the grid, ending at bar 70 at the latest, and
// every cell empty. Wide arithmetic, because lengths and span indexes may come from song files.
bool SongData::SpanFits(int track, int64_t firstBar, int64_t length) const
{
    if (!TrackInGrid(track) || firstBar < 0 || firstBar >= kSongBars)
        return false;
    // From bar 66 a length of 4 ends at 70 and may fit, while 5 ends at 71 and is refused. A
    // length of 0 or less runs no loop and counts as fitting, so PlaceClip turns such lengths away
    // itself.
    const int64_t end = firstBar + length;
    if (end > kSongBars)
        return false;
    for (int64_t bar = firstBar; bar < end; ++bar) {
        if (tracks[track].cells[bar].clip)
            return false;
    }
    return true;
}

bool SongData::IsSpanFree(int track, int bar, const SoundClip* clip, int32_t clipLength) const
{
    // No clip means nothing to place, so even a position outside the grid is answered with true.
    if (!clip)
        return true;
    return SpanFits(track, bar, clipLength);
}

bool SongData::IsSpanFree(int track, int bar, const SoundClip* clip) const
{
    return IsSpanFree(track, bar, clip, clip ? clip->length : 0);
}

bool SongData::IsSpanFreeForCell(int track, int bar, const SongCell& cell) const
{
    if (!cell.clip || !(cell.selectionFlags & CELL_SEL_CLIP))
        return true;
    // Finds where the whole span would begin: a cell with index 3 moved to bar 12 starts it at bar
    // 10. A start before bar 0 is refused by SpanFits. Cells the clip still occupies in the grid
    // count as taken.
    const int64_t start = int64_t{bar} + 1 - cell.spanIndex;
    return SpanFits(track, start, cell.spanLength);
}

int32_t SongData::GetRoomAt(int track, int bar) const
{
    if (!TrackInGrid(track) || !BarInGrid(bar))
        return 0;
    int32_t room = 1;
    const SongCell* cells = tracks[track].cells;
    const SoundClip* own = cells[bar].clip;
    for (int next = bar + 1; next < kSongBars; ++next) {
        const SongCell& cell = cells[next];
        // The clip's own following bars count as room, but another placement of the same clip ends
        // it. With a clip on bars 4 to 6 and the next one at bar 10, the room at bar 4 is 6.
        if (cell.clip && (cell.clip != own || cell.spanIndex == 1))
            break;
        ++room;
    }
    return room;
}

int32_t SongData::GetMaxLengthForClipAt(int track, int bar) const
{
    if (!TrackInGrid(track) || !BarInGrid(bar))
        return 0;
    const SoundClip* clip = tracks[track].cells[bar].clip;
    if (!clip)
        return GetRoomAt(track, bar);
    // Starts at 99, above the 70 bars GetRoomAt can give at most, so the first placement found
    // replaces it. Placements with room 6 and 3 yield 3, since a longer clip must fit everywhere
    // it is placed.
    int32_t tightest = kSongTracks;
    for (int t = 0; t < kSongTracks; ++t) {
        for (int b = 0; b < kSongBars; ++b) {
            const SongCell& cell = tracks[t].cells[b];
            if (cell.clip == clip && cell.StartsSpan())
                tightest = std::min(tightest, GetRoomAt(t, b));
        }
    }
    return tightest;
}

// [SECTION] Placing and clearing ------------------------------------------------------------------------

void SongData::WriteSpan(int track, int bar, SoundClip* clip, int32_t length)
{
    // Checks nothing, so the caller must have passed the span through SpanFits. Length 3 at bar 10
    // writes indexes 1, 2 and 3 to bars 10 to 12; selection and curves stay.
    for (int32_t k = 1; k <= length; ++k) {
        SongCell& cell = tracks[track].cells[bar + k - 1];
        cell.clip = clip;
        cell.spanIndex = k;
        cell.spanLength = length;
    }
}

int SongData::PlaceClip(SoundClip* clip, int track, int bar)
{
    // A null clip goes on with length 0, and the overload below reports it.
    return PlaceClip(clip, track, bar, clip ? clip->GetLength() : 0);
}

int SongData::PlaceClip(SoundClip* clip, int track, int bar, int32_t clipLength)
{
    bool valid = true;
    if (!clip) {
        AssertFailure(kAssertSource, kAssertPlaceNullClip);
        valid = false;
    }
    if (!TrackInGrid(track)) {
        AssertFailure(kAssertSource, kAssertPlaceTrack);
        valid = false;
    }
    if (!BarInGrid(bar)) {
        AssertFailure(kAssertSource, kAssertPlaceBar);
        valid = false;
    }
    if (!valid)
        return -1;

    if (clipLength < 1) {
        SetModified(true);
        return -1;
    }

    // The requested track, then below and above at growing distance until both ends of the grid are passed.
    int found = -1;
    if (SpanFits(track, bar, clipLength))
        found = track;
    // From track 97 the search tries 98, 96, then 95, 94 and so on. Once one side has left the
    // grid, SpanFits refuses its tracks before indexing, and the other side continues alone.
    for (int distance = 1; found < 0 && (track + distance < kSongTracks || track - distance >= 0); ++distance) {
        if (SpanFits(track + distance, bar, clipLength))
            found = track + distance;
        else if (SpanFits(track - distance, bar, clipLength))
            found = track - distance;
    }
    if (found < 0) {
        // Nothing was written, so the song is not marked as modified.
        PlayInterfaceSound(SFX_NO);
        return -1;
    }

    WriteSpan(found, bar, clip, clipLength);
    SetModified(true);
    return found;
}

void SongData::RemoveClip(int track, int bar)
{
    if (TrackInGrid(track) && BarInGrid(bar)) {
        SongCell* cells = tracks[track].cells;
        // Clip, index and length are read before the loop because its first pass zeroes the very
        // cell they come from.
        const SoundClip* clip = cells[bar].clip;
        const int64_t firstIndex = cells[bar].spanIndex;
        const int64_t length = cells[bar].spanLength;
        // Only cells that continue this span are emptied, so a wrong start or a broken span length cannot
        // take bars from a neighbouring clip.
        for (int64_t k = 0; clip && k < length && bar + k < kSongBars; ++k) {
            SongCell& cell = cells[bar + k];
            // Indexes must rise by one from the starting cell. For a span on bars 10 to 13,
            // starting at bar 10 expects 1, 2, 3, 4; starting at bar 11 would leave bar 10 in
            // place, so pass the first bar.
            if (cell.clip != clip || cell.spanIndex != firstIndex + k)
                break;
            cell.clip = nullptr;
            cell.spanIndex = 0;
            cell.spanLength = 0;
        }
    }
    SetModified(true);
}

void SongData::RemoveAllPlacements(const SoundClip* clip)
{
    if (!clip)
        return;
    for (int track = 0; track < kSongTracks; ++track) {
        for (int bar = 0; bar < kSongBars; ++bar) {
            const SongCell& cell = tracks[track].cells[bar];
            // Removing during the walk is fine: RemoveClip empties this bar and later ones of the
            // same track, and the loop then passes over them as empty.
            if (cell.clip == clip && cell.StartsSpan())
                RemoveClip(track, bar);
        }
    }
}

HRESULT SongData::ResetCells(int track1, int track2, int bar1, int bar2, uint32_t mask)
{
    // All four corners are checked before any cell is touched, so a failure leaves the grid
    // unchanged.
    if (!TrackInGrid(track1) || !TrackInGrid(track2) || !BarInGrid(bar1) || !BarInGrid(bar2))
        return E_FAIL;
    // Tracks 5 and 2 become 2 to 5. minmax returns references to its arguments, which works
    // because the parameters outlive the loops; passing temporaries here would leave them
    // dangling.
    const auto [firstTrack, lastTrack] = std::minmax(track1, track2);
    const auto [firstBar, lastBar] = std::minmax(bar1, bar2);
    for (int track = firstTrack; track <= lastTrack; ++track) {
        for (int bar = firstBar; bar <= lastBar; ++bar)
            tracks[track].cells[bar].Reset(mask);
    }
    // Not a modification by itself (the callers mark it), but the extent may have moved.
    extentDirty = 1;
    return S_OK;
}

// [SECTION] Song file -----------------------------------------------------------------------------------

HRESULT SongData::SaveSong(const char* path)
{
    return loader.SaveSong(path);
}

HRESULT SongData::OpenSong(const char* path)
{
    return loader.Open(path);
}

bool SongData::ReadNextSongChunk()
{
    return loader.ReadNextChunk();
}

void SongData::SetSwing(float swing)
{
    // The finite test has to come before the clamp, because NaN compares false with both limits
    // and would pass through. Infinity becomes 0, not the maximum, while 1.5 becomes kMaxSwing.
    swing_ = std::isfinite(swing) ? std::clamp(swing, 0.0f, LoadSave::kMaxSwing) : 0.0f;
}

namespace {

SongData* g_songData = nullptr;

} // namespace

SongData& GetSongData()
{
    // The result is a reference and cannot express a missing song, so BindSongData must have run
    // before the first call, including the one in SongCell::Draw.
    if (!g_songData)
        MissingGlobal("GetSongData");
    return *g_songData;
}

void BindSongData(SongData* song)
{
    // Stores the bare pointer without taking ownership, so the song must outlive its use through
    // GetSongData.
    g_songData = song;
}
