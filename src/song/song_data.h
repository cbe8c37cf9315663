// The song in memory: 99 tracks by 70 bars of cells that place clips, with per-bar volume and pan curves
// and a mix header per track.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32.h"
#include "song/load_save.h"

class SoundClip;
class Sprite;
class SpriteBatch;
class TFunctor;

constexpr int kSongTracks = 99;
constexpr int kSongBars = 70;
constexpr int kCurvePointsPerBar = 16;

constexpr float kDefaultVolumePoint = 0.7f;   // bits 0x3F333333
constexpr float kCurveNotFlat = -2.0f;        // bits 0xC0000000
constexpr float kDefaultTrackVolume = 100.0f; // percent

// Selection flags of a cell (the arranger's selection).
constexpr uint32_t CELL_SEL_PAN = 0x1;
constexpr uint32_t CELL_SEL_VOLUME = 0x2;
constexpr uint32_t CELL_SEL_CLIP = 0x4;

// Masks of SongCell::Reset; not the same codes as the selection flags.
constexpr uint32_t CELL_RESET_CLIP = 0x1;
constexpr uint32_t CELL_RESET_VOLUME = 0x2;
constexpr uint32_t CELL_RESET_PAN = 0x4;
constexpr uint32_t CELL_RESET_SELECTION = 0x8;
constexpr uint32_t CELL_RESET_ALL = 0xF;

// The cell's size as the undo budget counts it: the record with a 32-bit clip pointer.
constexpr uint32_t kSongCellRecordSize = 156;

// One bar of one track. The clip is not owned: the clip palette counts its references.
struct SongCell
{
    SoundClip* clip;
    uint32_t selectionFlags;
    float volumePoints[kCurvePointsPerBar];
    float panPoints[kCurvePointsPerBar];
    float flatVolume; // the common value of all 16 points, or kCurveNotFlat
    float flatPan;
    uint32_t spare;     // always 0
    int32_t spanIndex;  // 1 for the first bar of the clip's span, up to spanLength; 0 when empty
    int32_t spanLength; // bars of the span; 0 when empty

    void Reset(uint32_t mask);
    void ClearSelection() { selectionFlags = 0; }
    // Takes the source's selection flags and the parts they name.
    void CopySelectedFrom(const SongCell& source);
    // A value that is not a finite number is refused and the point keeps its own: the mixer multiplies by it.
    void SetVolumePoint(int i, float value);
    void SetPanPoint(int i, float value);
    bool StartsSpan() const { return clip != nullptr && spanIndex == 1; }

    // Into the batch at (x, y), scaled on both axes: the background (the selected one while a curve is selected,
    // the empty one when asked), then the cell's piece of its clip's strip. pulseAlpha is the alpha byte of
    // the interface's pulse, in which selected parts are drawn.
    void Draw(SpriteBatch& batch, float x, float y, float scale, bool drawEmpty, uint32_t pulseAlpha) const;
};

// The pointer widens the record on 64-bit; everything after it keeps the 32-bit record's order and spacing.
static_assert(offsetof(SongCell, clip) == 0);
static_assert(offsetof(SongCell, selectionFlags) == sizeof(void*));
static_assert(offsetof(SongCell, volumePoints) == sizeof(void*) + 4);
static_assert(offsetof(SongCell, panPoints) == sizeof(void*) + 68);
static_assert(offsetof(SongCell, flatVolume) == sizeof(void*) + 132);
static_assert(offsetof(SongCell, flatPan) == sizeof(void*) + 136);
static_assert(offsetof(SongCell, spare) == sizeof(void*) + 140);
static_assert(offsetof(SongCell, spanIndex) == sizeof(void*) + 144);
static_assert(offsetof(SongCell, spanLength) == sizeof(void*) + 148);
static_assert(sizeof(SongCell) == sizeof(void*) + 152);
static_assert(sizeof(void*) != 4 || sizeof(SongCell) == kSongCellRecordSize);

// The mix settings of one track, kept after its 70 cells.
struct SongTrackHeader
{
    float volume; // percent
    float pan;    // the mixer subtracts it from the cell pan
    uint8_t mute; // 0 or 1
    uint8_t spare[3];
};
static_assert(offsetof(SongTrackHeader, volume) == 0);
static_assert(offsetof(SongTrackHeader, pan) == 4);
static_assert(offsetof(SongTrackHeader, mute) == 8);
static_assert(sizeof(SongTrackHeader) == 12);

struct SongTrack
{
    SongCell cells[kSongBars];
    SongTrackHeader header;
};

class SongData
{
public:
    SongData();
    SongData(const SongData&) = delete;
    SongData& operator=(const SongData&) = delete;

    // The empty song; called once at start-up before the root screen is built.
    HRESULT Init();
    // Before a song is loaded: every cell reset (track headers keep their values), every voice stopped, then
    // the palettes emptied by the clear listeners.
    void ClearAll();
    // The palettes a song clear empties belong to higher layers (the clip archive empties the clip palette and
    // the undo history, the sample studio the sample palette, the file manager its profile boxes), which
    // register here. Called in order under the sound driver's lock, with the song as sender; not owned.
    void AddClearListener(TFunctor* listener);
    void RemoveClearListener(TFunctor* listener);

    // Null, after an assertion, for a position outside the grid.
    SongCell* GetCell(int track, int bar);
    const SongCell* GetCell(int track, int bar) const;
    // Null for a track outside the grid.
    SongTrackHeader* GetTrackHeader(int track);
    // Null (span index 0) for a position outside the grid; spanIndex may be null.
    SoundClip* GetClipAt(int track, int bar, int32_t* spanIndex = nullptr) const;
    int32_t GetClipStartBar(int track, int bar) const;

    bool IsEmpty() const;
    int32_t GetFirstUsedBar() const;
    // The last bar holding a clip cell, and the bar after the end of its span; 0 and 0 for an empty grid.
    int32_t GetLastUsedBar();
    int32_t GetEndBar();
    uint32_t CountClipPlacements(const SoundClip* clip) const;

    // A span fits when it lies inside the grid (bar + length <= 70, so it may end on bar 69) and every
    // cell of it is empty; drops, moves and placing all use this one rule.
    bool IsSpanFree(int track, int bar, const SoundClip* clip, int32_t clipLength) const;
    // The same for the length the clip keeps (SoundClip::length).
    bool IsSpanFree(int track, int bar, const SoundClip* clip) const;
    // Whether the span of a selected cell fits when that cell moves to (track, bar).
    bool IsSpanFreeForCell(int track, int bar, const SongCell& cell) const;
    // How far a clip may grow from (track, bar); 0 outside the grid.
    int32_t GetRoomAt(int track, int bar) const;
    // The tightest room over every placement of the cell's clip.
    int32_t GetMaxLengthForClipAt(int track, int bar) const;

    // Places the clip at (track, bar), or on the nearest track with room (below first, then above).
    // Returns the track used, or -1 when nothing was placed.
    int PlaceClip(SoundClip* clip, int track, int bar, int32_t clipLength);
    // The same for the length the clip's riff header states (SoundClip::GetLength).
    int PlaceClip(SoundClip* clip, int track, int bar);
    // Empties the span that starts at (track, bar).
    void RemoveClip(int track, int bar);
    void RemoveAllPlacements(const SoundClip* clip);
    // SongCell::Reset(mask) on the rectangle; the corners may come in either order.
    HRESULT ResetCells(int track1, int track2, int bar1, int bar2, uint32_t mask);

    bool IsModified() const { return modified != 0; }
    void SetModified(bool flag);

    HRESULT SaveSong(const char* path);
    HRESULT OpenSong(const char* path);
    // True when the load is complete or has failed; the loader then gives the result.
    bool ReadNextSongChunk();
    LoadSave& GetLoader() { return loader; }
    // The song's swing, 0..0.99, kept with the song (its file reads and writes it here); the root screen's slider
    // sets it and hands it to the instruments.
    float GetSwing() const { return swing_; }
    void SetSwing(float swing);
    // The sprites every cell draws with (SongCell::Draw), looked up by the first Init.
    const Sprite* GetEmptyCellSprite() const { return emptyCellSprite_; }
    const Sprite* GetSelectedCellSprite() const { return selectedCellSprite_; }

private:
    bool SpanFits(int track, int64_t firstBar, int64_t length) const;
    void WriteSpan(int track, int bar, SoundClip* clip, int32_t length);
    void MakeEmpty();
    void ResetAllCells();
    void RefreshExtent();

    uint8_t modified = 0;
    uint8_t extentDirty = 1;
    int32_t lastUsedBar = 0;
    int32_t endBar = 0;
    LoadSave loader;
    SongTrack tracks[kSongTracks];
    const Sprite* emptyCellSprite_ = nullptr;
    const Sprite* selectedCellSprite_ = nullptr;
    std::vector<TFunctor*> clearListeners_;
    float swing_ = 0.0f;
};

// The one song of the run, built with the other long-lived globals.
// The song of the static globals, once the start-up sequence has bound it.
SongData& GetSongData();
void BindSongData(SongData* song);
