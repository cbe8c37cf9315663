// The file manager fixture.
#include "file_manager_fixture.h"

#include <filesystem>

#include "arranger/track_grid.h"
#include "arranger/track_top_bar.h"
#include "audio/sound_driver.h"
#include "common/plugin_folder.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/text_manager.h"
#include "fx/plugin_manager.h"
#include "media/file_info_list.h"
#include "sampleplayer/sample_player_riff.h"
#include "song/palette.h"
#include "song/palette_lists.h"
#include "song/sample_palette.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "song/sound_clip.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_text.h"
#include "ui/load_save_list.h"

// Builds the surroundings of the file manager in the order in which they depend on each other:
// folders and texts, palettes and song, popup holder and interface root, then the grid, whose
// Build makes the file manager. The global objects that are replaced are kept so that TearDown can
// put them back. GoogleTest runs TearDown even when an assertion here has failed, so the members
// must stay null until they are really set.
void FileManagerTest::SetUp()
{
    WidgetTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for here before going on.
    if (HasFatalFailure())
        return;
    GlobalScope& scope = Scope();
    // The profile boxes read their mask and default pictures from the bitmap folder of the program folder, the
    // screens their layouts from its scripts.
    for (const char* folder : {"Bitmaps", "Scripts"})
        std::filesystem::create_directory_symlink(std::string(PULSEMILL_STAGE_DIR) + "/" + folder, TestFolder() + folder);
    WriteWholeFile(TestFolder() + "Language/Language.csv",
                   ReadWholeFile(std::string(PULSEMILL_STAGE_DIR) + "/Language/Language.csv"));
    // The constructor of the 1280 fixture sets the width before SetUp runs, and that is what leads
    // into this branch.
    if (windowWidth_ == 1280)
        UseHighResolution();
    savedTexts_ = scope.textManager;
    scope.textManager = new TextManager("English");
    CreatePaletteLists(scope);
    ASSERT_EQ(GetSongData().Init(), S_OK);
    scope.screenWidth = static_cast<float>(windowWidth_);
    scope.screenHeight = static_cast<float>(windowHeight_);
    holder_ = std::make_unique<cPopupMenuHolder>();
    savedHolder_ = scope.popupMenuHolder;
    scope.popupMenuHolder = holder_.get();
    root_ = new cInterfaceGlobal;
    scope.interfaceRoot = root_;
    BindInterfaceRoot(root_);
    grid_ = new TrackGrid;
    grid_->Build();
    // The grid owns the file manager. This pointer is borrowed and is no longer valid once
    // TearDown has deleted the grid.
    files_ = grid_->GetFileManager();
    ASSERT_NE(files_, nullptr);
    // The plugin folder is made with the sample player in it, because PlaceClip needs that
    // plugin's record to build a clip.
    const std::string plugins = MakePluginFolder("media-plugins", {ShippedPluginLibrary("sampleplayer.so")});
    ASSERT_EQ(GetPluginManager().Init(nullptr, plugins.c_str()), S_OK);
    ScreenFrames(2);
}

// Takes things down roughly in reverse. The transport stops first, so that nothing plays from the
// song while it is emptied, and the grid goes before the root it is drawn with.
void FileManagerTest::TearDown()
{
    GetSongTransport().Stop(true);
    delete grid_;
    grid_ = nullptr;
    GlobalScope& scope = Scope();
    BindInterfaceRoot(nullptr);
    // The global pointer is cleared just when it still points to this root, so a root set by
    // something else is left alone.
    if (scope.interfaceRoot == root_)
        scope.interfaceRoot = nullptr;
    delete root_;
    root_ = nullptr;
    scope.popupMenuHolder = savedHolder_;
    holder_.reset();
    // The member is set only after SetUp has swapped the text managers, so a SetUp that stopped
    // earlier does not lead to a wrong delete here.
    if (savedTexts_) {
        delete scope.textManager;
        scope.textManager = savedTexts_;
        savedTexts_ = nullptr;
    }
    // The song is reset before the palettes, since its cells refer to clips that the clip palette
    // holds.
    GetSongData().Init();
    ClearClipAndChainPalettes();
    if (scope.samplePalette)
        scope.samplePalette->Clear();
    GetSoundDriver().CloseOutput();
    WidgetTest::TearDown();
}

// The root is drawn after the grid, so an open dialog lies over the screen it belongs to.
void FileManagerTest::ScreenFrame()
{
    root_->UpdatePulses();
    Frame([this] {
        holder_->Update();
        root_->BeginFrame();
        grid_->Render(0.0f, 0.0f);
        root_->Render(-1.0f, -1.0f);
    });
}

// An empty folder name leaves the browser where it is.
void FileManagerTest::OpenScreen(const std::string& folder)
{
    ASSERT_TRUE(grid_->ToggleScreen(SCREEN_FILE_MANAGER));
    ASSERT_EQ(grid_->GetCurrentToolScreen(), files_);
    if (!folder.empty()) {
        // From the drive list a whole path is one step.
        FilePathHistory& history = files_->GetFileList()->GetHistory();
        while (!history.IsDriveList())
            history.Up();
        ASSERT_TRUE(history.Enter(folder));
        // Entering through the history changes just the path; the rows follow when the requested
        // refresh is carried out in the frames below.
        files_->GetFileList()->RequestRefresh();
    }
    ScreenFrames(2);
}

void FileManagerTest::Command(int32_t command)
{
    ClickOn(files_->GetCommandButton(command));
}

bool FileManagerTest::DialogOpen() const
{
    return root_->IsDialogOpen();
}

// Without a dialog the text is empty, so a comparison in a test fails with a message and no null
// pointer is followed.
std::string FileManagerTest::DialogText() const
{
    return root_->GetDialog() ? root_->GetDialog()->GetMessageText() : "";
}

// Confirming takes the button in place 0, refusing the one in place count - 1: with three buttons
// that is 0 or 2. With a single button both answers press the same one.
void FileManagerTest::AnswerDialog(bool confirm)
{
    ASSERT_TRUE(DialogOpen());
    cInterfaceDialog* dialog = root_->GetDialog();
    const int32_t count = dialog->GetButtonCount();
    ASSERT_GT(count, 0);
    ClickOn(dialog->GetShownButton(confirm ? 0 : count - 1));
    // The answer may open a further dialog, such as the report after the overwrite question. The
    // two frames let it appear before the test reads its text.
    ScreenFrames(2);
}

// The clip is set up in full before it is shared: its data block first, then its name, then the
// palette and the cell. The result is null if the sample player is not loaded.
SoundClip* FileManagerTest::PlaceClip(const char* name, int track, int bar)
{
    auto* clip = new SoundClip;
    const PluginRecord* record = GetPluginManager().GetPluginRecord(kSamplePlayerId);
    if (!record || !clip->NewClip(static_cast<uint32_t>(record->riffSize), kSamplePlayerId, 1, 0, 0, record->clipInfo)) {
        ADD_FAILURE() << "no sample player clip";
        clip->Release();
        return nullptr;
    }
    auto* riff = reinterpret_cast<SamplePlayerRiff*>(clip->riff);
    // The path names a sample that the fixture does not create, as the tests need the clip and not
    // its sound.
    std::snprintf(riff->samplePath, sizeof(riff->samplePath), "%s", "Samples\\none.wav");
    riff->gain = 1.0f;
    // The plugin receives the block after the path and the gain are filled in, so it sees the
    // final values.
    record->SetRiffDataPlugin(clip->riff);
    // The clip takes its name from its path: "Bass.scl" makes a clip called "Bass".
    clip->SetPath((std::string(name) + ".scl").c_str());
    GetGlobalScope().clipPalette->Add(clip);
    // PlaceClip returns the track it used, so another value means that the clip did not land where
    // the test wanted it.
    EXPECT_EQ(GetSongData().PlaceClip(clip, track, bar), track);
    return clip;
}

void FileManagerTest::SetSongName(const char* name)
{
    grid_->GetTopBar()->SetSongName(name);
}
