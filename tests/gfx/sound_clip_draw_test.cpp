// A clip's strip on the generated skin: one bar draws the one-bar sprite, longer clips the first cell, a middle
// piece a bar between and the right end, each a cell further right, all in the clip's colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/case_names.h"
#include "common/plugin_folder.h"
#include "core/global_scope.h"
#include "fx/plugin_manager.h"
#include "sampleplayer/sample_player_riff.h"
#include "common/gfx_fixture.h"
#include "gfx/sprite_manager.h"
#include "song/sound_clip.h"

namespace {

// The red, green and blue bytes all differ, so a swapped channel would show in the vertex colour
// check.
constexpr uint32_t kClipColour = 0xFF3366CC;

struct StripCase
{
    const char* name;
    int32_t length;
    // Passed to Draw as its last argument. When set, the pieces are expected in plain white and
    // not in kClipColour.
    bool white;
    // Sprite names in the order they are drawn, from left to right. An empty list means that
    // nothing may be drawn.
    std::vector<std::string> pieces;
};
PRINT_CASE_NAME(StripCase)

class ClipStrips : public GfxTest
{
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        Sprites().LoadFolder((std::string(PULSEMILL_STAGE_DIR) + "/Bitmaps/1024x768").c_str(), true);
        // The draws are counted exactly, so the record has to be empty before a clip is drawn.
        recorder_->ClearRecord();
    }
    static SpriteManager& Sprites() { return *GetGlobalScope().spriteManager; }
    static const Sprite* Find(const std::string& name) { return Sprites().FindSprite(name.c_str(), false); }
};

class ClipStripPieces : public ClipStrips, public ::testing::WithParamInterface<StripCase>
{
};

TEST_P(ClipStripPieces, AreDrawnACellApartInTheClipsColour)
{
    const StripCase& c = GetParam();
    SoundClip clip;
    clip.length = c.length;
    clip.colour = kClipColour;
    clip.oneBarSprite = Sprites().FindSprite("SampleClipOneBar", false);
    clip.firstCellSprite = Sprites().FindSprite("SampleClipFirst", false);
    ASSERT_NE(clip.oneBarSprite, nullptr);
    EXPECT_EQ(clip.GetSpriteHeight(), clip.oneBarSprite->GetHeight());

    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    clip.Draw(100.0f, 50.0f, 1.0f, c.white);
    device_->EndScene();

    const std::vector<RecordedDraw>& draws = recorder_->Draws();
    ASSERT_EQ(draws.size(), c.pieces.size());
    // Every piece is one first cell further right, whatever its own width: with ThreeBars the
    // right end stands at 100 + 2 * step.
    const float step = static_cast<float>(clip.firstCellSprite->GetWidth());
    for (size_t i = 0; i < draws.size(); ++i) {
        const Sprite* piece = Find(c.pieces[i]);
        ASSERT_NE(piece, nullptr) << c.pieces[i];
        ASSERT_EQ(draws[i].vertices.size(), 4u);
        const RecordedVertex& corner = draws[i].vertices[0];
        // The half pixel is the Direct3D 9 offset that lines texels up with pixel centres, so a
        // clip drawn at x 100 has its first corner at 99.5.
        EXPECT_FLOAT_EQ(corner.x, 100.0f + step * static_cast<float>(i) - 0.5f) << c.pieces[i];
        EXPECT_FLOAT_EQ(corner.u, piece->left) << c.pieces[i];
        EXPECT_FLOAT_EQ(corner.v, piece->top) << c.pieces[i];
        EXPECT_EQ(corner.colour, c.white ? 0xFFFFFFFFu : kClipColour) << c.pieces[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    SoundClip, ClipStripPieces,
    ::testing::Values(StripCase{"OneBar", 1, false, {"SampleClipOneBar"}},
                      StripCase{"TwoBars", 2, false, {"SampleClipFirst", "SoundClipRight"}},
                      StripCase{"ThreeBars", 3, false, {"SampleClipFirst", "SoundClipMiddle", "SoundClipRight"}},
                      StripCase{"Highlighted", 2, true, {"SampleClipFirst", "SoundClipRight"}},
                      StripCase{"NoLength", 0, false, {}}),
    CaseName<StripCase>);

TEST_F(ClipStrips, TheSamplePlayersClipsTakeTheirSpritesFromTheHost)
{
    const std::string folder = MakePluginFolder("draw-plugins", {ShippedPluginLibrary("sampleplayer.so")});
    PluginManager& plugins = GetPluginManager();
    ASSERT_EQ(plugins.Init(nullptr, folder.c_str()), S_OK);
    const PluginRecord* record = plugins.GetPluginRecord(kSamplePlayerId);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->clipInfo.oneBarSprite, Find("SampleClipOneBar"));
    EXPECT_EQ(record->clipInfo.firstCellSprite, Find("SampleClipFirst"));
    // The two comparisons above would also hold if both sides were null, so one pointer is checked
    // on its own.
    EXPECT_NE(record->clipInfo.oneBarSprite, nullptr);
    // The host's records stay where they are, so a clip keeps what it took.
    SoundClip clip;
    ASSERT_NE(clip.NewClip(static_cast<uint32_t>(record->riffSize), kSamplePlayerId, 1, 0, 0, record->clipInfo), nullptr);
    EXPECT_EQ(clip.oneBarSprite, Find("SampleClipOneBar"));
    // This comes after the last use of record, which was obtained under the first Init.
    plugins.Init(nullptr, MakePluginFolder("draw-none", {}).c_str());
}

} // namespace
