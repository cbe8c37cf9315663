// The track screen as the program draws it at both screen sizes, compared with stored pictures in
// tests/app/reference/ (PULSEMILL_UPDATE_REFERENCE set writes them instead): a song of clips on the grid, a
// selected clip, the cursor, a marked range and the bar header.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/my_d3d_application.h"
#include "arranger/track_arranger.h"
#include "common/reference_picture.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "gfx/sprite_manager.h"
#include "platform/d3d9/d3d9_gl.h"
#include "platform/time/timer.h"
#include "platform/window/messages.h"
#include "platform/window/window_messages.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

namespace {

// A clock that stands still: the pulses and ramps show the same moment in every run.
DWORD StillClock()
{
    return 5000000;
}

class PictureApp : public CMyD3DApplication
{
public:
    using CD3DApplication::Render3DEnvironment;
    std::vector<uint32_t> lastFrame;
    int width = 0;
    int height = 0;

protected:
    HRESULT Render() override
    {
        const HRESULT hr = CMyD3DApplication::Render();
        ReadBackBufferPixels(m_pd3dDevice, lastFrame, width, height);
        return hr;
    }
};

struct PictureCase
{
    const char* name;
    int resolution; // the Resolution setting
    int width;
    int height;
};

class TrackScreenPicture : public ::testing::TestWithParam<PictureCase>
{
protected:
    void SetUp() override { SetTimeSource(StillClock); }
    void TearDown() override { SetTimeSource(nullptr); }
};

SoundClip* MakeClip(const char* path, uint32_t colour, int bars)
{
    SpriteManager* sprites = GetGlobalScope().spriteManager;
    auto* clip = new SoundClip;
    clip->length = bars;
    clip->colour = colour;
    clip->oneBarSprite = sprites->FindSprite("SampleClipOneBar", true);
    clip->firstCellSprite = sprites->FindSprite("SampleClipFirst", true);
    clip->SetPath(path);
    GetGlobalScope().clipPalette->Add(clip);
    return clip;
}

} // namespace

TEST_P(TrackScreenPicture, MatchesTheStoredPicture)
{
    const PictureCase& c = GetParam();
    WriteWholeFile(TestFolder() + "Scripts/AppSettings.script",
                   ReadWholeFile(std::string(PULSEMILL_STAGE_DIR) + "/Scripts/AppSettings.script"));
    // The skin the program draws with, from its working folder.
    std::filesystem::create_directory_symlink(std::string(PULSEMILL_STAGE_DIR) + "/Bitmaps", TestFolder() + "Bitmaps");
    GetPrefVal(SETTING_RESOLUTION)->value = c.resolution;
    GetPrefVal(SETTING_BPP)->value = 1; // a 32-bit back buffer keeps every colour exact
    PictureApp app;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    SongData& song = GetSongData();
    struct Placed
    {
        int track, bar, bars;
        uint32_t colour;
    };
    const Placed placed[] = {{0, 0, 4, 0xFF3F7FBF}, {1, 2, 2, 0xFF8E5FBF}, {2, 4, 6, 0xFF3FA87F},
                             {4, 1, 3, 0xFFBF7F3F}, {6, 8, 4, 0xFFBF3F5F}, {9, 0, 1, 0xFF7FBF3F}};
    for (const Placed& p : placed)
        ASSERT_EQ(song.PlaceClip(MakeClip("Clips\\Part.clp", p.colour, p.bars), p.track, p.bar, p.bars), p.track);
    cTrackArranger* arranger = GetTrackArranger();
    ASSERT_NE(arranger, nullptr);
    arranger->GetSelection().SelectClipAt(4, 2);
    arranger->SetCursor(6, 9);
    arranger->SetRangeEnds(3, 5);
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    ASSERT_EQ(app.width, c.width);
    ASSERT_EQ(app.height, c.height);
    ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/app/reference/track_screen_" + c.name + ".png",
                           app.width, app.height, app.lastFrame);
    arranger->GetSelection().Clear();
    // The program ends as it does on a close, releasing the song's clips.
    song.SetModified(false);
    PostMessage(app.GetWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TrackScreenPicture,
                         ::testing::Values(PictureCase{"1024x768", 0, 1024, 768}, PictureCase{"1280x960", 1, 1280, 960}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             return std::string("At") + (info.param.resolution ? "1280" : "1024");
                         });
