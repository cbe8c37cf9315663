// The CD screen by recorded input inside the root screen: tracks added from the browser by double click and by a
// drop, the pause arrows, removing and clearing from the list's menu, the times against the disc's room, what the
// browser offers, the write to the image drive read back sample for sample, refusals, and its picture.
#include <gtest/gtest.h>
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "arranger/track_grid.h"
#include "common/burn_tracks.h"
#include "common/reference_picture.h"
#include "common/test_environment.h"
#include "config/burn_list.h"
#include "config/burn_panel.h"
#include "config/cd_burner.h"
#include "config/config_options.h"
#include "config/config_page.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/input_state.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "media/file_entries.h"
#include "media/file_info_list.h"
#include "platform/burn/burn.h"
#include "song/sample_palette.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_menu.h"
#include "config_screen_fixture.h"

namespace fs = std::filesystem;

namespace {

// Sample frames per second of CD audio; track lengths below are written as multiples of it.
constexpr uint32_t kRate = 44100;

// Runs the CD screen in the full root screen. A test usually calls WriteTracks, then OpenCDScreen,
// and works the screen with the input helpers; the order matters, as the browser lists the folder
// when the screen opens. The helpers assert inside themselves, which ends the helper but not the
// test, so tests check the list afterwards.
class CDScreenInput : public ConfigScreenTest
{
protected:
    // The environment variable is set only around the base class's SetUp: what is built there sees
    // the image drive, and later tests in the same process do not inherit it.
    void SetUp() override
    {
        cue_ = TestFolder() + "disc.cue";
        if (withImageDrive_)
            setenv("PULSEMILL_BURN_IMAGE", cue_.c_str(), 1);
        // The indicator's picture where the screen reads it, below the program's bitmap folder.
        for (const char* screen : {"1024x768", "1280x960"}) {
            // Copied for both window sizes, as the high resolution tests share this SetUp.
            const std::string indicator = std::string("Bitmaps/") + screen + "/filemanager/cd_indicator.bmp";
            WriteWholeFile(TestFolder() + indicator, ReadWholeFile(std::string(PULSEMILL_STAGE_DIR) + "/" + indicator));
        }
        ConfigScreenTest::SetUp();
        unsetenv("PULSEMILL_BURN_IMAGE");
        // A fatal failure in the base SetUp returns from that function only; without this check
        // the next line could use a grid that was never made.
        if (HasFatalFailure())
            return;
        burner_ = grid_->GetCDBurner();
        ASSERT_NE(burner_, nullptr);
    }

    // Short CD tracks of known samples in the folder "cd", and WAV files that are no CD audio beside them.
    void WriteTracks()
    {
        // The odd frame counts go with the whole seconds the screen shows: one.wav is a little
        // over 5 seconds and is listed as 6, two.wav is one frame over 4 seconds and is listed as
        // 5, and three.wav is listed as 7. With the 2-second pause they take 8, 7 and 9 seconds of
        // the disc, the numbers used in the tests below.
        WavSpec one;
        one.frames = 5 * kRate + 100;
        WavSpec two;
        two.frames = 4 * kRate + 1;
        WavSpec three;
        three.frames = 6 * kRate;
        // Kept in the order one, two, three, to compare with the loaded sample and with the tracks
        // in the written image.
        frames_ = {one.frames, two.frames, three.frames};
        WriteWav("cd/one.wav", one, 0);
        WriteWav("cd/two.wav", two, 1);
        WriteWav("cd/three.wav", three, 2);
        // One channel, half the rate and a broken header: three ways for a .wav file not to be CD
        // audio.
        WavSpec mono;
        mono.channels = 1;
        WriteWav("cd/mono.wav", mono, 3);
        WavSpec lowRate;
        lowRate.rate = 22050;
        WriteWav("cd/lowrate.wav", lowRate, 4);
        WriteWholeFile(TestFolder() + "cd/damaged.wav", "RIFF this is no WAV");
    }

    // The screen shown, its browser in the folder "cd".
    void OpenCDScreen()
    {
        ASSERT_TRUE(grid_->ToggleScreen(SCREEN_CD));
        ASSERT_EQ(grid_->GetCurrentToolScreen(), burner_);
        FilePathHistory& history = Browser()->GetHistory();
        // Up does the work in the condition: it climbs until there is no folder above, so Enter
        // starts from the same place whatever folder the browser was in.
        while (history.Up()) {
        }
        ASSERT_TRUE(history.Enter(TestFolder() + "cd"));
        // The request is carried out by the frames that follow, so the rows can be relied on only
        // after them.
        Browser()->RequestRefresh();
        ScreenFrames(2);
    }

    cFileInfoListMultiBurner* Browser() const { return burner_->GetFileBrowser(); }
    cBurnList* List() const { return burner_->GetBurnList(); }

    // The names without their folders, in the browser's order. Rows that are not file entries are
    // passed over by the cast.
    std::vector<std::string> BrowserNames() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < Browser()->GetEntryCount(); ++i)
            if (auto* row = dynamic_cast<cFileInfoListEntry*>(Browser()->EntryAt(i)))
                names.push_back(fs::path(row->GetPath()).filename().string());
        return names;
    }

    // Finds the row by file name, or gives null. The row belongs to the browser, so it is looked
    // up again for each action and not kept across a refresh.
    const cInterfaceEntry* BrowserRow(const std::string& name) const
    {
        for (int32_t i = 0; i < Browser()->GetEntryCount(); ++i)
            if (auto* row = dynamic_cast<cFileInfoListEntry*>(Browser()->EntryAt(i)))
                if (fs::path(row->GetPath()).filename() == name)
                    return row;
        return nullptr;
    }

    void DoubleClickBrowserRow(const std::string& name)
    {
        const cInterfaceEntry* row = BrowserRow(name);
        ASSERT_NE(row, nullptr) << name;
        // A pause first, as a user's: a press where the last double click was would make a third click of it.
        Advance(500);
        // The middle of the row in window pixels, where the press is sure to hit it.
        const int atX = static_cast<int>(row->x + row->width / 2);
        const int atY = static_cast<int>(row->y + row->height / 2);
        PlaySteps({{InputStep::MOVE, atX, atY},
                   {InputStep::PRESS_LEFT},
                   {InputStep::RELEASE_LEFT},
                   {InputStep::PRESS_LEFT},
                   {InputStep::RELEASE_LEFT}},
                  [this](int frames) { ScreenFrames(frames); });
        ScreenFrames(2);
    }

    // Pressed on the browser's row, carried over the burn list and let go there.
    void DropBrowserRow(const std::string& name)
    {
        const cInterfaceEntry* row = BrowserRow(name);
        ASSERT_NE(row, nullptr) << name;
        Advance(500);
        const int atX = static_cast<int>(row->x + row->width / 2);
        const int atY = static_cast<int>(row->y + row->height / 2);
        const int listX = static_cast<int>(List()->x + List()->width / 2);
        // 20 pixels above the list's lower edge, so the drop lands near the bottom of the list and
        // not on its first rows.
        const int listY = static_cast<int>(List()->y + List()->height - 20);
        // The short move with the button held comes first, to turn the press into a drag; the path
        // then goes over the halfway point to the list. The two frames let the list answer before
        // the drop is judged.
        PlaySteps({{InputStep::MOVE, atX, atY},
                   {InputStep::PRESS_LEFT},
                   {InputStep::MOVE, atX + 20, atY + 5},
                   {InputStep::MOVE, (atX + listX) / 2, (atY + listY) / 2},
                   {InputStep::MOVE, listX, listY},
                   {InputStep::FRAMES, 2}},
                  [this](int frames) { ScreenFrames(frames); });
        // Read while the button is still down: it is the answer for the row hovering over the
        // list, and the release ends the drag.
        lastDropAllowed_ = GetGlobalScope().inputState.dropAllowed != 0;
        PlaySteps({{InputStep::RELEASE_LEFT}, {InputStep::FRAMES, 2}}, [this](int frames) { ScreenFrames(frames); });
    }

    // Time passes before each click, so that several clicks on one arrow count as separate clicks.
    void ClickButton(const cInterfaceObject* button, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            Advance(300);
            ClickOn(button);
        }
    }

    // The list's menu opened over the track and its row chosen.
    void ChooseFromMenu(int32_t track, size_t menuRow)
    {
        // Names the track and menu row in a failure, as several calls in one test fail at the same
        // line in here.
        SCOPED_TRACE("track " + std::to_string(track) + ", menu row " + std::to_string(menuRow));
        const cBurnListEntry* entry = List()->TrackAt(track);
        ASSERT_NE(entry, nullptr);
        // A point on the row clear of the pause arrows; the preview test clicks the same spot to
        // play a track.
        MoveTo(static_cast<int>(entry->x + 60), static_cast<int>(entry->y + 10));
        ScreenFrames(1);
        // Frames run between press and release and again after it, so the screen handles each
        // event before the menu is looked at.
        PressRight();
        ScreenFrames(1);
        ReleaseRight();
        ScreenFrames(2);
        ASSERT_EQ(holder_->menu, List()->GetMenu());
        // Menu row 0 removes the track under the mouse; row 1 clears the list after a question.
        const cMenuEntry* row = List()->GetMenu()->GetEntry(menuRow);
        ASSERT_NE(row, nullptr);
        ClickOn(row);
        ScreenFrames(2);
    }

    // Adds up lengths and pauses from the rows themselves, as a check on the running total the
    // burner keeps in used.
    int32_t SumOfTracks() const
    {
        int32_t sum = 0;
        for (int32_t i = 0; i < List()->GetEntryCount(); ++i)
            sum += List()->TrackAt(i)->length + List()->TrackAt(i)->pause;
        return sum;
    }

    // The screen with the three tracks listed against its stored picture. The path names the test's own folder,
    // which differs from run to run: its field is left out.
    void ExpectThreeTracksPicture(const std::string& reference)
    {
        WriteTracks();
        OpenCDScreen();
        for (const char* name : {"one.wav", "two.wav", "three.wav"})
            DoubleClickBrowserRow(name);
        ASSERT_EQ(List()->GetEntryCount(), 3);
        // The three tracks use 8 + 7 + 9 = 24 of 4800 seconds, which is 0.3 of a mark; the
        // indicator raises that to its least number, 4.
        EXPECT_EQ(burner_->GetPanel()->GetLitMarks(), 4);
        EXPECT_TRUE(burner_->GetPanel()->GetIndicatorImage().IsLoaded());
        // A row or button under the mouse could be drawn highlighted, so the mouse is parked in a
        // corner.
        MoveTo(2, windowHeight_ - 8); // nothing under the mouse
        ScreenFrames(2);
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels = Pixels(&width, &height);
        ASSERT_EQ(width, windowWidth_);
        const cResolution& resolution = GetGlobalScope().resolution;
        // The field is found from the back button's place plus scaled distances, so the same code
        // covers it at both resolutions. It is painted opaque black before the comparison.
        const int pathX = static_cast<int>(Browser()->GetBackButton()->x);
        const int pathY = static_cast<int>(Browser()->GetBackButton()->y);
        for (int y = pathY + static_cast<int>(resolution.ScaledY(27)); y < pathY + resolution.ScaledY(48); ++y)
            for (int x = pathX + static_cast<int>(resolution.ScaledX(90)); x < pathX + resolution.ScaledX(504); ++x)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = 0xFF000000;
        ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/config/reference/" + reference, width,
                               height, pixels);
    }

    // Frames until the write has ended and its message shows.
    void WaitForTheWrite()
    {
        // Waits for both the end of the write and the closing of its progress dialog. Each round
        // draws a frame and sleeps a millisecond; the limit of 3000 rounds makes a stuck write
        // fail at the assertion below instead of hanging the test.
        for (int i = 0; i < 3000 && (burner_->IsBurning() || root_->GetDialog()->IsProgressShown()); ++i) {
            ScreenFrames(1);
            SDL_Delay(1);
        }
        ASSERT_FALSE(burner_->IsBurning());
        ScreenFrames(2);
    }

    // Gives an empty string when there is no dialog, so failure messages can use it at any time.
    std::string DialogText() const { return root_->GetDialog() ? root_->GetDialog()->GetMessageText() : ""; }

    // Read in SetUp, so a derived fixture has to change it in its constructor; later it has no
    // effect.
    bool withImageDrive_ = true;
    std::string cue_;
    cCDBurner* burner_ = nullptr;
    std::vector<uint32_t> frames_;
    // The answer DropBrowserRow saw just before it let go of the button.
    bool lastDropAllowed_ = false;
};

TEST_F(CDScreenInput, TheBrowserOffersOnlyCdAudioAndTheImageDriveGivesAnEightyMinuteDisc)
{
    WriteTracks();
    OpenCDScreen();
    // Sorted, because the test is about which files are offered and not about their order. The
    // mono, low rate and damaged files must be missing.
    std::vector<std::string> names = BrowserNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one.wav", "three.wav", "two.wav"}));
    // Capacity and used are in seconds: 80 minutes are 4800.
    EXPECT_EQ(burner_->capacity, 80 * 60);
    EXPECT_EQ(burner_->used, 0);
    EXPECT_TRUE(burner_->discReady);
    EXPECT_FALSE(DialogOpen()) << "the image drive's room is no guess: " << DialogText();
    EXPECT_EQ(burner_->GetPanel()->GetLitMarks(), 0);
}

TEST_F(CDScreenInput, TracksComeByDoubleClickAndByDropWithTheGapBeforeEach)
{
    WriteTracks();
    OpenCDScreen();
    DoubleClickBrowserRow("one.wav");
    ASSERT_EQ(List()->GetEntryCount(), 1);
    // Whole seconds as the browser counts them: the started second counts.
    EXPECT_EQ(List()->TrackAt(0)->length, 6);
    // A new track gets a pause of 2 seconds, the first one too, so one.wav takes 6 + 2 = 8.
    EXPECT_EQ(List()->TrackAt(0)->pause, 2);
    EXPECT_EQ(burner_->used, 8);
    DropBrowserRow("three.wav");
    EXPECT_TRUE(lastDropAllowed_);
    ASSERT_EQ(List()->GetEntryCount(), 2);
    // Searches within the path, as the entry holds the full path in the test's own folder.
    EXPECT_NE(List()->TrackAt(1)->GetPath().find("three.wav"), std::string::npos);
    EXPECT_EQ(burner_->used, 8 + 9);
    // The engine keeps its own tracks, which must stay in step with the rows of the list.
    EXPECT_EQ(burner_->GetEngine()->TrackCount(), 2);
    // A little of the disc is used, and the indicator shows at least its first marks.
    EXPECT_EQ(burner_->GetPanel()->GetLitMarks(), 4);
}

TEST_F(CDScreenInput, PauseArrowsStepThePauseWithinTheRoomLeft)
{
    WriteTracks();
    OpenCDScreen();
    DoubleClickBrowserRow("two.wav");
    cBurnListEntry* track = List()->TrackAt(0);
    ASSERT_NE(track, nullptr);
    ClickButton(track->GetRightArrow());
    EXPECT_EQ(track->pause, 3);
    EXPECT_EQ(burner_->used, 5 + 3);
    // Five clicks from a pause of 3: the last two find it at 0 already and change nothing.
    ClickButton(track->GetLeftArrow(), 5);
    EXPECT_EQ(track->pause, 0) << "the pause stops at 0";
    EXPECT_EQ(burner_->used, 5);
    // A full disc takes no longer pause.
    burner_->capacity = burner_->used;
    ClickButton(track->GetRightArrow());
    EXPECT_EQ(track->pause, 0);
    EXPECT_EQ(burner_->used, 5);
    EXPECT_EQ(burner_->used, SumOfTracks());
}

TEST_F(CDScreenInput, AClickOnARowPreviewsItsTrackButNotAClickOnItsArrows)
{
    WriteTracks();
    OpenCDScreen();
    DoubleClickBrowserRow("one.wav");
    DoubleClickBrowserRow("two.wav");
    // Both pointers are taken after the second track was added, so adding a row cannot have made
    // them stale.
    cBurnListEntry* first = List()->TrackAt(0);
    cBurnListEntry* second = List()->TrackAt(1);
    ClickButton(second->GetRightArrow());
    // The sample is loaded when a row is played, so a null sample shows that the arrow's click did
    // not reach the row.
    EXPECT_EQ(second->GetLoadedSample(), nullptr) << "the arrow only steps the pause";
    Advance(300);
    ClickAt(static_cast<int>(first->x + 60), static_cast<int>(first->y + 10));
    ASSERT_NE(first->GetLoadedSample(), nullptr) << "the row plays its file";
    // The whole file is loaded: 5 * 44100 + 100 = 220600 frames.
    EXPECT_EQ(first->GetLoadedSample()->GetFrames(), frames_[0]);
}

TEST_F(CDScreenInput, TheListScrollsToEachNewTrack)
{
    WriteTracks();
    OpenCDScreen();
    const int32_t rows = List()->visibleRows;
    ASSERT_GT(rows, 3);
    // Runs one more time than there are visible rows, so the list overflows by exactly one. The
    // same file may be listed again and again.
    for (int32_t i = 0; i <= rows; ++i)
        DoubleClickBrowserRow("two.wav");
    ASSERT_EQ(List()->GetEntryCount(), rows + 1);
    EXPECT_EQ(List()->topRow, 1) << "the newest track is in view";
    EXPECT_EQ(burner_->used, (rows + 1) * (5 + 2));
    // Removing the last track keeps the view as far as it can: the list now fits.
    ChooseFromMenu(rows, 0);
    EXPECT_EQ(List()->GetEntryCount(), rows);
    EXPECT_EQ(List()->topRow, 0);
    EXPECT_EQ(burner_->used, rows * (5 + 2));
}

TEST_F(CDScreenInput, TheMenuRemovesATrackAndClearsTheListAfterAsking)
{
    WriteTracks();
    OpenCDScreen();
    for (const char* name : {"one.wav", "two.wav", "three.wav"})
        DoubleClickBrowserRow(name);
    ASSERT_EQ(List()->GetEntryCount(), 3);
    ChooseFromMenu(1, 0);
    ASSERT_EQ(List()->GetEntryCount(), 2);
    // The tracks behind the removed one move up, so three.wav is now at index 1.
    EXPECT_NE(List()->TrackAt(1)->GetPath().find("three.wav"), std::string::npos);
    EXPECT_EQ(burner_->used, SumOfTracks());
    EXPECT_EQ(burner_->used, 8 + 9);

    ChooseFromMenu(0, 1);
    ASSERT_TRUE(DialogOpen());
    // The question must be up before anything is removed; the list is checked after No and again
    // after Yes.
    EXPECT_EQ(DialogText(), GetText(93));
    AnswerDialog(false);
    EXPECT_EQ(List()->GetEntryCount(), 2) << "No keeps the list";
    ChooseFromMenu(0, 1);
    AnswerDialog(true);
    EXPECT_EQ(List()->GetEntryCount(), 0);
    EXPECT_EQ(burner_->used, 0);
    EXPECT_EQ(burner_->GetEngine()->TrackCount(), 0);
    EXPECT_EQ(burner_->GetPanel()->GetLitMarks(), 0);
}

TEST_F(CDScreenInput, ATrackThatDoesNotFitIsRefusedAndFitsAgainOnceRoomIsMade)
{
    WriteTracks();
    OpenCDScreen();
    DoubleClickBrowserRow("one.wav");
    // Room for the next track's gap and 5 seconds: "two.wav" fits, "three.wav" (7 seconds) does not.
    burner_->capacity = burner_->used + 2 + 5;
    DoubleClickBrowserRow("three.wav");
    EXPECT_EQ(List()->GetEntryCount(), 1);
    DropBrowserRow("three.wav");
    EXPECT_FALSE(lastDropAllowed_);
    EXPECT_EQ(List()->GetEntryCount(), 1);
    DoubleClickBrowserRow("two.wav");
    EXPECT_EQ(List()->GetEntryCount(), 2);
    EXPECT_EQ(burner_->used, burner_->capacity);
    // Remaining is the room less what is used; the list's sum is what is used.
    EXPECT_EQ(burner_->used, SumOfTracks());
    // The later track goes first, so that index 0 is still right for the second call. The list is
    // then empty and used is 0.
    ChooseFromMenu(1, 0);
    ChooseFromMenu(0, 0);
    // Again an exact fit, this time on an empty disc: 2 seconds of pause and 7 of music.
    burner_->capacity = 9;
    DoubleClickBrowserRow("three.wav");
    EXPECT_EQ(List()->GetEntryCount(), 1) << "gap and length exactly fill the disc";
    EXPECT_EQ(burner_->used, 9);
}

TEST_F(CDScreenInput, WithoutRoomNothingIsAddedAndTheIndicatorStaysEmpty)
{
    EXPECT_EQ(burner_->capacity, 0) << "nothing is known before the screen shows";
    // Ten seconds used of a capacity of 0 has no sensible fraction; the indicator must show no
    // marks rather than a full disc.
    burner_->used = 10;
    burner_->UpdateIndicator();
    EXPECT_EQ(burner_->GetPanel()->GetLitMarks(), 0);
    burner_->used = 0;
    WriteTracks();
    OpenCDScreen();
    // Set after the screen has opened, because opening it gives the image drive's 80 minutes.
    burner_->capacity = 0;
    DoubleClickBrowserRow("two.wav");
    DropBrowserRow("two.wav");
    EXPECT_FALSE(lastDropAllowed_) << "the no-entry cursor";
    EXPECT_EQ(List()->GetEntryCount(), 0);
    EXPECT_EQ(burner_->used, 0);
    EXPECT_EQ(burner_->GetPanel()->GetLitMarks(), 0);
}

TEST_F(CDScreenInput, BurnWritesTheListToTheImageInOrderWithItsPauses)
{
    WriteTracks();
    OpenCDScreen();
    for (const char* name : {"one.wav", "two.wav", "three.wav"})
        DoubleClickBrowserRow(name);
    ASSERT_EQ(List()->GetEntryCount(), 3);
    // Each pause starts at 2 seconds: two clicks left make 0 and one click right makes 3. The
    // first track keeps its 2, which gives the 2, 0, 3 expected in the image.
    ClickButton(List()->TrackAt(1)->GetLeftArrow(), 2);
    ClickButton(List()->TrackAt(2)->GetRightArrow());
    ASSERT_EQ(List()->TrackAt(1)->pause, 0);
    ASSERT_EQ(List()->TrackAt(2)->pause, 3);

    ClickOn(burner_->GetPanel()->GetBurnButton());
    // The write goes on over many frames, so its message can be read only after this wait.
    WaitForTheWrite();
    ASSERT_TRUE(DialogOpen());
    EXPECT_EQ(DialogText(), GetText(356));
    AnswerDialog(true);
    ExpectImageHoldsTracks(cue_, frames_, {2, 0, 3});
}

TEST_F(CDScreenInput, WhileAWriteRunsTheScreenStaysAndCancelLeavesNoImage)
{
    WavSpec minute;
    // A full minute of audio, so the write is still running when the checks below look at it.
    minute.frames = 60 * kRate;
    WriteWav("cd/minute.wav", minute, 0);
    OpenCDScreen();
    DoubleClickBrowserRow("minute.wav");
    ASSERT_EQ(List()->GetEntryCount(), 1);
    // Called directly and not through the button, so no further frames pass between the start and
    // the checks.
    burner_->StartBurn(nullptr, nullptr);
    ASSERT_TRUE(burner_->IsBurning());
    ASSERT_TRUE(DialogOpen());
    EXPECT_TRUE(root_->GetDialog()->IsProgressShown());
    EXPECT_EQ(root_->GetDialog()->GetButtonCount(), 1) << "the progress has its cancel button";
    // Close answers false and the screen remains; the same call succeeds at the end of the test,
    // when no write is running.
    EXPECT_FALSE(burner_->Close(SCREEN_TRACK)) << "the screen stays while its write runs";
    // What the dialog's cancel button calls.
    burner_->AbortBurn(nullptr, nullptr);
    // The abort only sets a flag. The write ends a little later, when it notices the flag, so the
    // test has to wait before it looks at the message and the files.
    EXPECT_TRUE(burner_->IsAbortSet());
    WaitForTheWrite();
    ASSERT_TRUE(DialogOpen());
    EXPECT_NE(DialogText().find(GetText(TEXT_BURN_FAILED)), std::string::npos) << DialogText();
    EXPECT_NE(DialogText().find("cancelled"), std::string::npos) << DialogText();
    // The partly written image must be gone as well, not just reported as failed.
    EXPECT_FALSE(fs::exists(cue_));
    AnswerDialog(true);
    EXPECT_TRUE(burner_->Close(SCREEN_TRACK));
}

// A 3-second file is CD audio by its format, so the browser offers it and the list takes it; the
// length is checked when the burn starts. No write may begin, even though the first track on the
// list is long enough.
TEST_F(CDScreenInput, AWavTooShortForADiscIsRefusedBeforeAnythingIsWritten)
{
    WriteTracks();
    WavSpec shortTrack;
    shortTrack.frames = 3 * kRate;
    WriteWav("cd/short.wav", shortTrack, 5);
    OpenCDScreen();
    DoubleClickBrowserRow("one.wav");
    DoubleClickBrowserRow("short.wav");
    ASSERT_EQ(List()->GetEntryCount(), 2);
    ClickOn(burner_->GetPanel()->GetBurnButton());
    EXPECT_FALSE(burner_->IsBurning());
    ASSERT_TRUE(DialogOpen());
    EXPECT_NE(DialogText().find("shorter than 4 seconds"), std::string::npos) << DialogText();
    EXPECT_FALSE(fs::exists(cue_));
}

TEST_F(CDScreenInput, TheConfigurationScreenListsTheImageDriveAsTheBurnDrive)
{
    cConfigPage* devices = screen_->GetPage(CONFIG_PAGE_DEVICES);
    cConfigList* list = nullptr;
    // The option is found by the setting it points to, not by its place on the page, so reordering
    // the page does not break the test.
    for (size_t i = 0; i < devices->GetOptionCount(); ++i)
        if (auto* option = dynamic_cast<cConfigList*>(devices->GetOption(i));
            option && option->setting == GetPrefVal(SETTING_BURN_DRIVE))
            list = option;
    ASSERT_NE(list, nullptr);
    const BurnEngine* engine = burner_->GetEngine();
    ASSERT_EQ(static_cast<int32_t>(list->GetItemCount()), burner_->burnDriveCount);
    // The table turns a place in the option's list into a drive number of the engine. The setting
    // holds the place in the list, not the engine's number.
    const int32_t image = burner_->burnDriveTable[burner_->burnDriveCount - 1];
    EXPECT_EQ(image, engine->DriveCount() - 1) << "the image drive comes after the writers";
    EXPECT_EQ(list->GetItem(list->GetItemCount() - 1), engine->Drive(image)->Name());
    // The burner must have settled on the image drive as its current drive, the same object the
    // engine owns.
    EXPECT_EQ(burner_->currentDrive, engine->Drive(image));
    // The stored choice names a writer; one beyond them was brought back to the last.
    EXPECT_LT(GetPrefVal(SETTING_BURN_DRIVE)->value, burner_->burnDriveCount);
}

// The flag is cleared in the constructor, which runs before SetUp reads it, so the environment
// variable is never set for this fixture.
class CDScreenWithoutWriter : public CDScreenInput
{
protected:
    CDScreenWithoutWriter() { withImageDrive_ = false; }
};

TEST_F(CDScreenWithoutWriter, TheTimesAssumeAnEightyMinuteDiscAndSaySo)
{
    // A real writer would supply a capacity of its own and no message, so the test means something
    // only on a machine without one.
    if (burner_->GetEngine()->DriveCount() > 0)
        GTEST_SKIP() << "this machine has a CD writer";
    WriteTracks();
    OpenCDScreen();
    EXPECT_EQ(burner_->capacity, 80 * 60);
    ASSERT_TRUE(DialogOpen());
    EXPECT_EQ(DialogText(), GetText(TEXT_BURN_NO_WRITER));
    AnswerDialog(true);
    // Told once, not on every visit.
    ASSERT_TRUE(grid_->ToggleScreen(SCREEN_TRACK) || grid_->GetScreenId() == SCREEN_TRACK);
    ScreenFrames(1);
    ASSERT_TRUE(grid_->ToggleScreen(SCREEN_CD));
    ScreenFrames(1);
    EXPECT_FALSE(DialogOpen());
}

TEST_F(CDScreenInput, TheScreenWithThreeTracksMatchesItsPicture)
{
    ExpectThreeTracksPicture("cd_screen_1024x768.png");
}

// The same tests' setup in a larger window. The size is set in the constructor because SetUp needs
// it to create the window.
class CDScreenHighResolution : public CDScreenInput
{
protected:
    CDScreenHighResolution()
    {
        windowWidth_ = 1280;
        windowHeight_ = 960;
    }
};

// Besides the larger drawing, this covers the scaled distances used to blank the path field.
TEST_F(CDScreenHighResolution, TheScreenWithThreeTracksMatchesItsPicture)
{
    ExpectThreeTracksPicture("cd_screen_1280x960.png");
}

} // namespace
