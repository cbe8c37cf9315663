// The track screen as the program draws it at both screen sizes, compared with stored pictures in
// tests/app/reference/ (PULSEMILL_UPDATE_REFERENCE set writes them instead): the demo song on the grid, a
// selected clip, the cursor, a marked range and the bar header over the demo song; once more with the 3D backdrop
// turning behind the grid, at the smallest zoom, with the quit question asked, and while the song plays (the
// play position and the meters).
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
#include "core/language_table_fixture.h"
#include "core/tfunctor.h"
#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "song/song_transport.h"
#include "platform/window/virtual_keys.h"
#include <SDL.h>
#include "gfx/sprite_manager.h"
#include "platform/d3d9/d3d9_gl.h"
#include "platform/time/timer.h"
#include "platform/window/messages.h"
#include "platform/window/window_messages.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

namespace {

// A clock that stands still, so the pulses and ramps show the same moment in every run; the test moves it once.
DWORD g_stillTime = 5000000;
// Milliseconds of turn the backdrop's picture shows (a sixth of a turn); the pulses start again after the jump.
constexpr DWORD kBackdropTurn = 420000;

DWORD StillClock()
{
    return g_stillTime;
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
    bool backdrop; // the backdrop's setting on, with its mesh in the program folder
    int zoom = 100;
    bool quitQuestion = false; // a close request with unsaved changes has asked the quit question
    bool playing = false;      // the demo song plays, held after a set number of mixed blocks
};

// Holds the sound driver once the song has been mixed for so many blocks, so that the play position and what
// the meters read are the same in every run, however fast the sound output takes the buffers.
class BlockHold
{
public:
    static constexpr uint32_t kBlocks = 44; // 2.2 seconds of the song

    uint32_t OnBlock(void*, void*)
    {
        if (++blocks_ >= kBlocks && !held_) {
            GetSoundDriver().SetPaused(true);
            held_ = true;
        }
        return 0;
    }
    bool Held() const { return held_; }

private:
    uint32_t blocks_ = 0;
    bool held_ = false;
};

class TrackScreenPicture : public ::testing::TestWithParam<PictureCase>
{
protected:
    void SetUp() override
    {
        g_stillTime = 5000000;
        SetTimeSource(StillClock);
    }
    void TearDown() override { SetTimeSource(nullptr); }
    // The program's folder as the program sees it (the skin, the plug-ins, their samples and the demo song), and
    // the settings that start it on the demo song at the case's size.
    static void MakeProgramFolder(const PictureCase& c)
    {
        WriteWholeFile(TestFolder() + "Scripts/AppSettings.script",
                       ReadWholeFile(std::string(PULSEMILL_STAGE_DIR) + "/Scripts/AppSettings.script"));
        for (const char* folder : {"Bitmaps", "plugins", "Samples", "DEMO SONGS"})
            std::filesystem::create_directory_symlink(std::string(PULSEMILL_STAGE_DIR) + "/" + folder,
                                                      TestFolder() + folder);
        if (c.backdrop)
            std::filesystem::create_directory_symlink(std::string(PULSEMILL_STAGE_DIR) + "/Meshes",
                                                      TestFolder() + "Meshes");
        GetPrefVal(SETTING_SHOW_BACKDROP)->value = c.backdrop ? 1 : 0;
        GetPrefVal(SETTING_RESOLUTION)->value = c.resolution;
        GetPrefVal(SETTING_BPP)->value = 1; // a 32-bit back buffer keeps every colour exact
        GetPrefVal(SETTING_LOAD_DEMO_SONG)->value = 1;
        GetPrefVal(SETTING_MAIN_MENU_ON_START)->value = 0;
        GetPrefVal(SETTING_DEFAULT_ZOOM)->value = c.zoom;
    }
};

} // namespace

TEST_P(TrackScreenPicture, MatchesTheStoredPicture)
{
    const PictureCase& c = GetParam();
    MakeProgramFolder(c);
    // The texts as a user reads them: the shipped language table, a copy of the test's own.
    ScopedLanguageTable texts(ReadWholeFile(std::string(PULSEMILL_STAGE_DIR) + "/Language/Language.csv"));
    PictureApp app;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    SongData& song = GetSongData();
    ASSERT_FALSE(song.IsEmpty()) << "the demo song is on the grid";
    cTrackArranger* arranger = GetTrackArranger();
    ASSERT_NE(arranger, nullptr);
    // A selected clip, the cursor and a marked range over the demo song.
    for (int track = 0; track < kSongTracks && arranger->GetSelection().IsEmpty(); ++track)
        for (int bar = 8; bar < 12 && arranger->GetSelection().IsEmpty(); ++bar)
            if (song.GetClipAt(track, bar))
                arranger->GetSelection().SelectClipAt(track, bar);
    arranger->SetCursor(6, 9);
    arranger->SetRangeEnds(3, 5);
    if (c.quitQuestion) {
        song.SetModified(true);
        EXPECT_EQ(app.MsgProc(app.GetWindow(), WM_CLOSE, 0, 0), 0);
    }
    BlockHold hold;
    TSpecificFunctor<BlockHold> holdHook(&hold, &BlockHold::OnBlock);
    if (c.playing) {
        ASSERT_EQ(app.Render3DEnvironment(), S_OK);
        // Enter plays the song from the cursor's bar; the count of mixed blocks starts with it.
        app.MsgProc(app.GetWindow(), WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_EQ(app.Render3DEnvironment(), S_OK);
        app.MsgProc(app.GetWindow(), WM_KEYUP, VK_RETURN, 0);
        ASSERT_TRUE(GetSongTransport().IsPlaying());
        GetSoundDriver().SetMixHook(&holdHook);
        for (int frame = 0; frame < 1000 && !hold.Held(); ++frame) {
            SDL_Delay(10);
            ASSERT_EQ(app.Render3DEnvironment(), S_OK);
        }
        ASSERT_TRUE(hold.Held()) << "the song was mixed";
        // The meters settle on the last block mixed.
        for (int frame = 0; frame < 30; ++frame)
            ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    }
    // The pulses start with the first frame; the picture shows them half way through their period, and the
    // backdrop a sixth of a turn on.
    ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    if (c.backdrop) {
        g_stillTime += kBackdropTurn;
        ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    }
    g_stillTime += 250;
    for (int frame = 0; frame < 2; ++frame)
        ASSERT_EQ(app.Render3DEnvironment(), S_OK);
    ASSERT_EQ(app.width, c.width);
    ASSERT_EQ(app.height, c.height);
    ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/app/reference/track_screen_" + c.name + ".png",
                           app.width, app.height, app.lastFrame);
    if (c.playing) {
        GetSoundDriver().SetMixHook(nullptr);
        GetSoundDriver().SetPaused(false);
        GetSongTransport().Stop(true);
    }
    arranger->GetSelection().Clear();
    // The program ends as it does on a close, releasing the song's clips.
    song.SetModified(false);
    PostMessage(app.GetWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TrackScreenPicture,
                         ::testing::Values(PictureCase{"1024x768", 0, 1024, 768, false},
                                           PictureCase{"1280x960", 1, 1280, 960, false},
                                           PictureCase{"backdrop_1024x768", 0, 1024, 768, true},
                                           PictureCase{"zoom50_1024x768", 0, 1024, 768, false, 50},
                                           PictureCase{"quit_question_1024x768", 0, 1024, 768, false, 100, true},
                                           PictureCase{"playing_1024x768", 0, 1024, 768, false, 100, false, true}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             return std::string("At") + (info.param.resolution ? "1280" : "1024") +
                                    (info.param.backdrop ? "WithBackdrop" : "") +
                                    (info.param.zoom != 100 ? "AtZoom" + std::to_string(info.param.zoom) : "") +
                                    (info.param.quitQuestion ? "AskingToQuit" : "") +
                                    (info.param.playing ? "Playing" : "");
                         });

// The plug-in editor as the program draws it at both screen sizes, open on the demo song's first clip: the
// sample player's panel standing open, the clip's chain in the slots, the chain list and the cell's mark.
class PluginEditorPicture : public TrackScreenPicture
{
};

TEST_P(PluginEditorPicture, MatchesTheStoredPicture)
{
    const PictureCase& c = GetParam();
    MakeProgramFolder(c);
    // The shipped texts: the chain list's rows and the bars' labels show them.
    ScopedLanguageTable texts(ReadWholeFile(std::string(PULSEMILL_STAGE_DIR) + "/Language/Language.csv"));
    GetPrefVal(SETTING_PLUGIN_APPEARANCE)->value = 1;
    PictureApp app;
    ASSERT_EQ(app.Create(nullptr, 109, 105), S_OK);
    cTrackArranger* arranger = GetTrackArranger();
    ASSERT_NE(arranger, nullptr);
    ASSERT_NE(GetSongData().GetClipAt(0, 0), nullptr);
    // The clip sounds when the editor opens it; silent, the level meter stays still whatever the device's pace.
    GetSoundClipQue()->SetMasterGain(0.0f);
    arranger->SetCursor(0, 0);
    arranger->GetParentGrid()->LightPluginButton();
    // The lower panel slides in over the clock's time.
    for (int frame = 0; frame < 12; ++frame) {
        ASSERT_EQ(app.Render3DEnvironment(), S_OK);
        g_stillTime += 250;
    }
    ASSERT_EQ(app.width, c.width);
    ASSERT_EQ(app.height, c.height);
    ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/app/reference/plugin_editor_" + c.name +
                               ".png",
                           app.width, app.height, app.lastFrame);
    GetSongData().SetModified(false);
    PostMessage(app.GetWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PluginEditorPicture,
                         ::testing::Values(PictureCase{"1024x768", 0, 1024, 768, false},
                                           PictureCase{"1280x960", 1, 1280, 960, false}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             return std::string("At") + (info.param.resolution ? "1280" : "1024");
                         });
