// A song cell drawn into a sprite batch: its background by its selection, the piece of its clip's strip by its
// place in the span, and the pulse's alpha on what is selected; a drag preview shows only the clips it carries.
#include <gtest/gtest.h>

#include <vector>

#include "arranger_fixture.h"
#include "common/recording_device.h"
#include "gfx/sprite_batch.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

namespace {

constexpr uint32_t kPulse = 0x80;
constexpr uint32_t kClipColour = 0xFF40A0E0;

struct CellCase
{
    const char* name;
    uint32_t flags;
    bool withClip;
    bool drawEmpty;
    std::vector<uint32_t> colours; // of the quads drawn, in order
};

class SongCellDraw : public ArrangerTest, public ::testing::WithParamInterface<CellCase>
{
};

} // namespace

TEST_P(SongCellDraw, DrawsItsPartsInTheirColours)
{
    const CellCase& c = GetParam();
    if (c.withClip)
        PlaceClip(0, 0, 1);
    SongCell cell = *GetSongData().GetCell(0, 0);
    cell.selectionFlags = c.flags;
    SpriteBatch batch;
    recorder_->ClearRecord();
    cell.Draw(batch, 10.0f, 10.0f, 1.0f, c.drawEmpty, kPulse);
    EXPECT_EQ(batch.GetQuadCount(), c.colours.size());
    batch.Flush();
    std::vector<uint32_t> colours;
    for (const RecordedDraw& draw : recorder_->Draws())
        for (size_t v = 0; v + 3 < draw.vertices.size(); v += 4)
            colours.push_back(draw.vertices[v].colour);
    EXPECT_EQ(colours, c.colours);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SongCellDraw,
    ::testing::Values(CellCase{"EmptyCell", 0, false, true, {0xFFFFFFFF}},
                      CellCase{"EmptyCellInAPreview", 0, false, false, {}},
                      CellCase{"Clip", 0, true, true, {0xFFFFFFFF, kClipColour}},
                      CellCase{"SelectedClipPulses", CELL_SEL_CLIP, true, true,
                               {0xFFFFFFFF, (kPulse << 24) | (kClipColour & 0xFFFFFF)}},
                      CellCase{"SelectedCurveGetsThePulsingBackground", CELL_SEL_VOLUME, true, true,
                               {(kPulse << 24) | 0xFFFFFF, kClipColour}},
                      CellCase{"APreviewOfCurvesShowsNoClip", CELL_SEL_PAN, true, false, {(kPulse << 24) | 0xFFFFFF}},
                      CellCase{"APreviewOfAClipShowsIt", CELL_SEL_CLIP, true, false,
                               {(kPulse << 24) | (kClipColour & 0xFFFFFF)}}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return info.param.name; });
