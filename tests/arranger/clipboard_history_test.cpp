// Clip edits made with the mouse in every select mode (rubber bands, copies, moves, deletes over clips and
// curves), each history walked back to its start and forward to its end with the grid compared byte for byte.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <random>
#include <vector>

#include "arranger/clip_clipboard.h"
#include "arranger/track_selection.h"
#include "arranger_fixture.h"
#include "common/case_name.h"
#include "core/global_scope.h"
#include "core/undo_manager.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

namespace {

// The grid's cells without their selection flags, which say what is picked now rather than what the song holds.
std::vector<SongCell> GridCells()
{
    std::vector<SongCell> cells;
    for (int track = 0; track < kSongTracks; ++track)
        for (int bar = 0; bar < kSongBars; ++bar) {
            cells.push_back(*GetSongData().GetCell(track, bar));
            cells.back().selectionFlags = 0;
        }
    return cells;
}

int CountDifferentCells(const std::vector<SongCell>& a, const std::vector<SongCell>& b)
{
    int different = 0;
    for (size_t k = 0; k < a.size() && k < b.size(); ++k)
        different += std::memcmp(&a[k], &b[k], sizeof(SongCell)) != 0 ? 1 : 0;
    return different;
}

struct SelectModeCase
{
    const char* name;
    bool clips;
    bool volume;
    bool pan;
};

void PrintTo(const SelectModeCase& c, std::ostream* out)
{
    *out << c.name;
}


class ClipHistory : public ArrangerTest, public ::testing::WithParamInterface<SelectModeCase>
{
protected:
    // Cells to play in: what the view shows at 1024x768 without scrolling.
    static constexpr int kTracks = 10;
    static constexpr int kBars = 10;

    void SetModes(const SelectModeCase& modes)
    {
        arranger_->SetClipSelectMode(modes.clips);
        arranger_->SetVolSelectMode(modes.volume);
        arranger_->SetPanSelectMode(modes.pan);
    }
    // Clips of one to three bars and curves of their own in most cells, none of it in the history.
    void FillGrid(std::mt19937& random)
    {
        std::uniform_int_distribution<int> track(0, kTracks - 1), bar(0, kBars - 1), bars(1, 3);
        for (int k = 0; k < 12; ++k) {
            const int t = track(random), b = bar(random), n = bars(random);
            bool free = b + n <= kBars;
            for (int k = 0; free && k < n; ++k)
                free = ClipAt(t, b + k) == nullptr;
            if (free)
                PlaceClip(t, b, n);
        }
        std::uniform_real_distribution<float> level(0.0f, 1.0f), side(-1.0f, 1.0f);
        for (int t = 0; t < kTracks; ++t)
            for (int b = 0; b < kBars; ++b) {
                SongCell* cell = GetSongData().GetCell(t, b);
                for (int i = 0; i < kCurvePointsPerBar; ++i) {
                    cell->SetVolumePoint(i, level(random));
                    cell->SetPanPoint(i, side(random));
                }
            }
    }
    // A band drawn from the lower strip of one cell, so that it starts even over a clip.
    void Band(int track0, int bar0, int track1, int bar1)
    {
        auto strip = [this](int track) {
            return static_cast<int>(CellY(track) + arranger_->GetCellHeight() * 0.5f);
        };
        Play({{InputStep::MOVE, static_cast<int>(CellX(bar0)), strip(track0)},
              {InputStep::PRESS_LEFT},
              {InputStep::MOVE, static_cast<int>(CellX(bar1)), strip(track1)},
              {InputStep::MOVE, static_cast<int>(CellX(bar1)) + 1, strip(track1)},
              {InputStep::RELEASE_LEFT}});
    }
    // One random edit: a band and then a copy, a move or a delete of what it picked.
    void RandomEdit(std::mt19937& random)
    {
        std::uniform_int_distribution<int> track(0, kTracks - 1), bar(0, kBars - 1), kind(0, 2), size(0, 2);
        const int t = track(random), b = bar(random);
        Band(t, b, std::min(kTracks - 1, t + size(random)), std::min(kBars - 1, b + size(random)));
        const std::vector<SelectedCell>& picked = arranger_->GetSelection().GetCells();
        const int what = kind(random);
        const int toTrack = track(random), toBar = bar(random);
        if (picked.empty())
            return;
        if (what == 2) {
            arranger_->DeleteSelection();
            return;
        }
        const SelectedCell grab = picked.front();
        HoldKey(SDL_SCANCODE_LCTRL, what == 1);
        DragCell(grab.track, grab.bar, toTrack, toBar);
        HoldKey(SDL_SCANCODE_LCTRL, false);
    }
};

} // namespace

// A paste in a curve mode writes curves over the target cells' own; its undo must give those back, not the
// default curves, and every other edit must come back exactly too.
TEST_P(ClipHistory, UndoAllAndRedoAllGiveTheGridBackByteForByte)
{
    std::mt19937 random(20261219);
    FillGrid(random);
    SetModes(GetParam());
    GridFrames(2);
    History().Clear();
    const std::vector<SongCell> before = GridCells();

    for (int edit = 0; edit < 30; ++edit)
        RandomEdit(random);
    arranger_->GetSelection().Clear();
    const std::vector<SongCell> after = GridCells();
    ASSERT_GT(CountDifferentCells(before, after), 0) << "the edits changed the grid";

    while (History().position > 0)
        History().Undo();
    EXPECT_EQ(CountDifferentCells(before, GridCells()), 0) << "undo all";
    while (History().position < History().count)
        History().Redo();
    EXPECT_EQ(CountDifferentCells(after, GridCells()), 0) << "redo all";
}

INSTANTIATE_TEST_SUITE_P(SelectModes, ClipHistory,
                         ::testing::Values(SelectModeCase{"Clips", true, false, false},
                                           SelectModeCase{"VolumeCurves", false, true, false},
                                           SelectModeCase{"PanCurves", false, false, true},
                                           SelectModeCase{"ClipsAndVolume", true, true, false},
                                           SelectModeCase{"BothCurves", false, true, true},
                                           SelectModeCase{"Everything", true, true, true}),
                         CaseName());

// Copying curves onto a cell that held a clip and curves of its own: undo gives back all of it.
TEST_F(ArrangerTest, UndoOfAPasteOverCellsWithTheirOwnCurvesRestoresThem)
{
    SoundClip* target = PlaceClip(4, 5, 1);
    SongCell& source = *GetSongData().GetCell(1, 1);
    SongCell& cell = *GetSongData().GetCell(4, 5);
    for (int i = 0; i < kCurvePointsPerBar; ++i) {
        source.SetVolumePoint(i, 0.1f);
        cell.SetVolumePoint(i, 0.05f * static_cast<float>(i));
        cell.SetPanPoint(i, -0.5f);
    }
    const SongCell kept = cell;
    arranger_->SetClipSelectMode(false);
    arranger_->SetVolSelectMode(true);
    arranger_->SetPanSelectMode(true);
    GridFrames(1);
    arranger_->GetSelection().AddCell(1, 1);
    DragCell(1, 1, 4, 5);
    EXPECT_EQ(cell.volumePoints[7], 0.1f) << "the curves were pasted";
    EXPECT_EQ(cell.clip, target) << "a curve paste leaves the clip";

    History().Undo();
    SongCell restored = cell;
    restored.selectionFlags = kept.selectionFlags;
    EXPECT_EQ(std::memcmp(&restored, &kept, sizeof(SongCell)), 0);
    EXPECT_EQ(cell.selectionFlags, 0u) << "a restored cell does not pulse";
}

// A cut whose paste never came stands alone in the history; its redo must not run the edit after it as well.
TEST_F(ArrangerTest, RedoOfACutAloneRedoesOnlyTheCut)
{
    SoundClip* clip = PlaceClip(2, 2, 1);
    SoundClip* other = PlaceClip(6, 6, 1);
    History().Clear();
    arranger_->GetSelection().SelectClipAt(2, 2);
    ClipClipboard clipboard(arranger_);
    clipboard.Cut(2, 2, arranger_->GetSelection());
    EXPECT_EQ(ClipAt(2, 2), nullptr);
    arranger_->GetSelection().SelectClipAt(6, 6);
    History().AddAction(new cDeleteAction(arranger_->GetSelection()), false);
    arranger_->GetSelection().DeleteCells();

    History().Undo();
    History().Undo();
    EXPECT_EQ(ClipAt(2, 2), clip);
    EXPECT_EQ(ClipAt(6, 6), other);
    History().Redo();
    EXPECT_EQ(History().position, 1) << "one redo, one step";
    EXPECT_EQ(ClipAt(2, 2), nullptr);
    EXPECT_EQ(ClipAt(6, 6), other) << "the delete after the cut waits for its own redo";
    History().Redo();
    EXPECT_EQ(ClipAt(6, 6), nullptr);
}
