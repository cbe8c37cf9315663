// The browser's test screen.
#include "file_screen_fixture.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "audio/sound_driver.h"
#include "audio/wave_obj.h"
#include "common/plugin_folder.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/undo_manager.h"
#include "fx/plugin_manager.h"
#include "media/file_entries.h"
#include "sampleplayer/sample_player_riff.h"
#include "song/palette.h"
#include "song/palette_lists.h"
#include "song/sample_palette.h"
#include "song/song_data.h"
#include "song/sound_clip.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_text.h"

namespace fs = std::filesystem;

// Stands in for the program's screen. Messages from the list are used up here, while those of
// other senders go on to the base class.
void FileTestScreen::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    if (sender != list) {
        cInterfaceObject::HandleMessage(sender, message, parameter);
        return;
    }
    if (message == MSG_ENTRY_SINGLE_CLICKED) {
        // A row is previewed when the message comes with the left button already up. While the
        // button is still held, the press may be the beginning of a drag, and nothing is played.
        if (!GetGlobalScope().inputState.GetLeftButton().down)
            if (auto* entry = dynamic_cast<cFileInfoListEntry*>(list->GetSelectedEntry()))
                entry->Preview();
    } else if (message == MSG_CLOSE_UTILITY) {
        ++closeRequests;
    }
}

// Prepares what the browser uses without building the file manager around it: texts, palettes, an
// empty song, the popup holder and the interface root. The list itself is made later by MakeList,
// so a test can first create its files.
void FileScreenTest::SetUp()
{
    WidgetTest::SetUp();
    if (HasFatalFailure())
        return;
    texts_ = std::make_unique<ScopedLanguageTable>(ReadWholeFile(PULSEMILL_SOURCE_DIR "/data/Language/Language.csv"));
    GlobalScope& scope = Scope();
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
}

// The list goes first, since it refers to the screen, the root and the texts that are taken down
// after it.
void FileScreenTest::TearDown()
{
    list_.reset();
    GlobalScope& scope = Scope();
    // Undo steps can refer to clips and cells, so they are dropped before the song and the
    // palettes are emptied.
    if (scope.undoManager)
        scope.undoManager->Clear();
    BindInterfaceRoot(nullptr);
    if (scope.interfaceRoot == root_)
        scope.interfaceRoot = nullptr;
    delete root_;
    root_ = nullptr;
    scope.popupMenuHolder = savedHolder_;
    holder_.reset();
    GetSongData().Init();
    ClearClipAndChainPalettes();
    if (scope.samplePalette)
        scope.samplePalette->Clear();
    // A test may have left the driver paused; the pause is lifted so that it does not reach the
    // next test.
    GetSoundDriver().SetPaused(false);
    GetSoundDriver().CloseOutput();
    texts_.reset();
    WidgetTest::TearDown();
}

// Replaces the list of an earlier call. The closing frame gives the rows their places, which the
// click helpers read.
void FileScreenTest::MakeList(const std::string& startPath, bool burner)
{
    Font* font = FontNamed("Goth_bold_plugin_comp");
    if (burner)
        list_ = std::make_unique<cFileInfoListMultiBurner>(&screen_, 666, 396, 3, font, 0xC00, startPath.c_str());
    else
        list_ = std::make_unique<cFileInfoListMulti>(&screen_, 666, 396, 3, font, 0xC00, startPath.c_str());
    // The screen compares senders with this pointer, so it has to be set before the refresh and
    // the first frame can send messages.
    screen_.list = list_.get();
    list_->Refresh();
    ScreenFrame();
}

// The order of drawing decides what lies on top: the list, then popup menus, then the root with
// its dialog. A frame drawn before MakeList simply has no list in it.
void FileScreenTest::ScreenFrame()
{
    root_->UpdatePulses();
    Frame([this] {
        holder_->Update();
        root_->BeginFrame();
        if (list_)
            list_->Render(kListX, kListY);
        holder_->Render();
        root_->Render(-1.0f, -1.0f);
    });
}

void FileScreenTest::Play(const std::vector<InputStep>& steps)
{
    PlaySteps(steps, [this](int frames) { ScreenFrames(frames); });
}

// Null if there is no such row. The pointer holds until the listing is rebuilt, so look the row up
// again after a refresh or a change of folder.
cFileInfoListEntry* FileScreenTest::Row(const std::string& name) const
{
    const int index = RowIndex(name);
    return index < 0 ? nullptr : dynamic_cast<cFileInfoListEntry*>(list_->EntryAt(index));
}

// Finds a row by its whole path, as needed for drives such as "/mnt/data", or by the end of its
// path.
int FileScreenTest::RowIndex(const std::string& name) const
{
    for (int i = 0; list_ && i < list_->GetEntryCount(); ++i) {
        const auto* entry = dynamic_cast<const cFileInfoListEntry*>(list_->EntryAt(i));
        const std::string& path = entry->GetPath();
        // The sign before the matching end must be a slash: "kick drum.wav" is found, but
        // "drum.wav" is not, because a space stands before it. The path must be longer than the
        // name, which keeps the index of that sign from going below zero.
        if (path == name || (path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                             path[path.size() - name.size() - 1] == '/'))
            return i;
    }
    return -1;
}

std::vector<std::string> FileScreenTest::RowNames() const
{
    std::vector<std::string> names;
    for (int i = 0; list_ && i < list_->GetEntryCount(); ++i) {
        const std::string& path = dynamic_cast<const cFileInfoListEntry*>(list_->EntryAt(i))->GetPath();
        // Without a slash the search gives npos, and adding 1 wraps to 0, so the whole path is
        // kept.
        names.push_back(path.substr(path.find_last_of('/') + 1));
    }
    return names;
}

void FileScreenTest::ClickRow(const std::string& name)
{
    const int index = RowIndex(name);
    ASSERT_GE(index, 0) << name;
    // Scrolled so that the row is in the columns shown.
    const int perColumn = std::max(1, list_->visibleRows);
    // The top row moves in whole columns. With 10 rows to a column and 3 columns shown from row 0,
    // rows 0 to 29 are visible; for row 37 the top becomes 30. At least one row per column is
    // assumed, so the division cannot be by zero.
    if (index < list_->topRow || index >= list_->topRow + perColumn * list_->columns) {
        list_->topRow = (index / perColumn) * perColumn;
        // The rows get their new places when they are drawn, so without this frame the click would
        // go to the old ones.
        ScreenFrame();
    }
    const cInterfaceEntry* row = list_->EntryAt(index);
    Play({{InputStep::MOVE, static_cast<int>(row->x + row->width / 2), static_cast<int>(row->y + row->height / 2)},
          {InputStep::PRESS_LEFT},
          {InputStep::RELEASE_LEFT}});
}

// The first click comes from ClickRow, which also scrolls and moves the mouse. The second press
// follows at the same place without a move, so both fall on the same row.
void FileScreenTest::DoubleClickRow(const std::string& name)
{
    // A pause first, as a user's: a press where the last double click was would make a third click of it.
    Advance(500);
    ClickRow(name);
    const cFileInfoListEntry* row = Row(name);
    // The first click must not have removed the row, or the second would land on something else.
    ASSERT_NE(row, nullptr);
    Play({{InputStep::PRESS_LEFT}, {InputStep::RELEASE_LEFT}});
}

// Clicks the middle of the object. It must have been drawn before, as its place comes from the
// last frame.
void FileScreenTest::ClickObject(const cInterfaceObject* object)
{
    ASSERT_NE(object, nullptr);
    Play({{InputStep::MOVE, static_cast<int>(object->x + object->width / 2),
           static_cast<int>(object->y + object->height / 2)},
          {InputStep::PRESS_LEFT},
          {InputStep::RELEASE_LEFT}});
}

bool FileScreenTest::DialogOpen() const
{
    return root_->IsDialogOpen();
}

std::string FileScreenTest::DialogText() const
{
    return root_->GetDialog() ? root_->GetDialog()->GetMessageText() : "";
}

// Needs an open dialog; places count the buttons shown, from 0.
void FileScreenTest::ClickDialogButton(int place)
{
    const cInterfaceButtonCaption* button = root_->GetDialog()->GetShownButton(place);
    ASSERT_NE(button, nullptr) << "no button in place " << place;
    // A click on the dialog is taken after the double-click time of the click that opened it.
    Advance(500);
    ClickObject(button);
}

// The text is put into the field directly, without key presses, so the handling of keys is not
// part of what these tests cover.
void FileScreenTest::TypeIntoDialog(const char* text)
{
    cInterfaceEditText* field = root_->GetDialog()->GetEntry();
    ASSERT_NE(field, nullptr);
    field->SetText(text);
}

// Writes a WAV file through the program's own wave class and creates missing folders on the way. A
// failed save ends just this helper, but the test is marked as failed.
void FileScreenTest::WriteWav(const std::string& nativePath, uint32_t frames, bool stereo)
{
    fs::create_directories(fs::path(nativePath).parent_path());
    // Stereo needs two values for each frame: 4410 frames take 8820 values.
    std::vector<float> values(static_cast<size_t>(frames) * (stereo ? 2 : 1));
    // The values climb in steps of 37 from -1000 and wrap before 1000: number 54 is 998, number 55
    // is -965. The file is thus never silent and is the same in every run.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>((i * 37) % 2000) - 1000.0f;
    cWaveObj wave;
    // The last argument means mono, the opposite of this helper's parameter.
    wave.SetSamples(frames, values.data(), !stereo);
    wave.markers.Reset(wave.GetFrames());
    ASSERT_EQ(wave.Save(nativePath.c_str()), S_OK) << nativePath;
}

// Has to run before WriteClipFile, which takes the size of the clip's data from the plugin's
// record.
void FileScreenTest::LoadSamplePlayer()
{
    const std::string folder = MakePluginFolder("media-plugins", {ShippedPluginLibrary("sampleplayer.so")});
    ASSERT_EQ(GetPluginManager().Init(nullptr, folder.c_str()), S_OK);
    ASSERT_TRUE(GetPluginManager().IsPluginLoaded(kSamplePlayerId));
}

void FileScreenTest::WriteClipFile(const std::string& nativePath)
{
    fs::create_directories(fs::path(nativePath).parent_path());
    SoundClip clip;
    const PluginRecord* record = GetPluginManager().GetPluginRecord(kSamplePlayerId);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(clip.NewClip(static_cast<uint32_t>(record->riffSize), kSamplePlayerId, 1, 0, 0, record->clipInfo),
              nullptr);
    auto* riff = reinterpret_cast<SamplePlayerRiff*>(clip.riff);
    std::snprintf(riff->samplePath, sizeof(riff->samplePath), "%s", "Samples\\none.wav");
    riff->gain = 1.0f;
    record->SetRiffDataPlugin(clip.riff);
    ASSERT_EQ(clip.Save(nativePath.c_str()), S_OK);
    clip.Unload();
}

// Saves the song as it stands at the moment of the call, so what a test has placed before goes
// into the file.
void FileScreenTest::WriteSongFile(const std::string& nativePath)
{
    fs::create_directories(fs::path(nativePath).parent_path());
    ASSERT_EQ(GetSongData().SaveSong(nativePath.c_str()), S_OK);
}

// Makes one entry for each rule of the browser and returns the folder without a slash at the end.
// It can run once in a test folder, because creating the links again would fail.
std::string FileScreenTest::MakeTree()
{
    const std::string tree = TestFolder() + "tree";
    fs::create_directories(tree + "/Nested/Deeper");
    fs::create_directories(tree + "/Folder With Spaces");
    fs::create_directories(tree + "/.hidden");
    WriteWav(tree + "/kick drum.wav", 4410);
    // A mono file with its extension in capitals: the normal browser must list it, the CD screen's
    // must not.
    WriteWav(tree + "/Snare.WAV", 44100, false);
    WriteWav(tree + "/Ünïcode Läüte.wav", 100);
    WriteWav(tree + "/" + std::string(180, 'L') + ".wav", 100);
    WriteWav(tree + "/Nested/inner.wav", 100);
    WriteWholeFile(tree + "/damaged.wav", "RIFF\x10\x00\x00\x00WAVEjunk");
    WriteSongFile(tree + "/Tune.pm7");
    // Two bytes are enough, since a picture is listed by its name and not by what is in it.
    WriteWholeFile(tree + "/picture.bmp", "BM");
    WriteWholeFile(tree + "/notes.txt", "text");
    WriteWholeFile(tree + "/README", "no dot");
    // This link leads back into the tree and can be entered again and again. The next one names
    // itself, so the system cannot resolve it at all.
    fs::create_directory_symlink(".", tree + "/loop");
    fs::create_symlink("selfloop", tree + "/selfloop");
    return tree;
}
