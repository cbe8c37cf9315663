// The sample studio on the root screen, driven as a user drives it: opened from the bottom bar, a palette sample
// loaded from the history list, edited with the command buttons, undone and redone, saved under a new name;
// played through its bottom bar; its pictures at both screen sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "studio/studio_screen_fixture.h"

#include <chrono>
#include <string>
#include <thread>

#include "audio/sample_ops.h"
#include "common/delay_items.h"
#include "common/plugin_folder.h"
#include "core/temp_folder.h"
#include "feedbackdelay/feedback_delay_riff.h"
#include "fx/panels/fx_chain_list.h"
#include "fx/panels/fx_slot.h"
#include "fx/plugin_manager.h"
#include "arranger/track_bottom_bar.h"
#include "arranger/track_top_bar.h"
#include "audio/sound_driver.h"
#include "common/reference_picture.h"
#include "core/global_scope.h"
#include "core/undo_manager.h"
#include "song/sample_palette.h"
#include "song/song_data.h"
#include "studio/sample_studio.h"
#include "studio/ss_list_control.h"
#include "studio/track_sample_bottom_bar.h"
#include "studio/wave_draw.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_scroll_bar.h"
#include "ui/interface_text.h"
#include "ui/load_save_list.h"

namespace {

// Runs the studio through its own buttons, lists and drags inside the full arranger screen. The
// usual path puts a tone in the palette, opens the studio and loads row 0 of the history list,
// which gives the panel its own copy; commands are then pressed and the frame count, the unsaved
// flag and the dialogs checked. Slides and jobs take time, so the loops that wait for them are
// bounded and followed by a check. A picture suite repeats the setup at two window sizes, and a
// last fixture adds a delay plugin and a temporary folder for processing through the studio's
// chain.
TEST_F(StudioScreenTest, OpenLoadSelectFadeCropUndoRedoAndSaveUnderANewName)
{
    // An instrument that logs what it is told hears of the saved sample.
    const std::string folder = MakePluginFolder("studio-spies", {TestPluginLibrary("spy_alpha.so")});
    ASSERT_EQ(GetPluginManager().Init(nullptr, folder.c_str()), S_OK);
    GetPluginManager().BuildEditor(grid_);
    Samples().AddSample(Tone("Samples\\Tone.wav"));
    OpenStudio();
    EXPECT_EQ(grid_->GetCurrentBottomBar(), Studio().GetBottomBar()) << "the studio's own bottom bar";

    LoadFromHistory(0);
    ASSERT_EQ(Panel().GetFrameCount(), kToneFrames);
    EXPECT_FALSE(Studio().HasUnsavedChanges());
    EXPECT_EQ(Studio().GetHorizontalScrollBar()->total, static_cast<float>(kToneFrames)) << "the bars follow the load";

    // A quarter to three quarters of 44100 frames is 11025 to 33075. The mouse lands on whole
    // pixels, so each end may be off by 882 frames, a fiftieth of the sample.
    SelectAcross(0.25f, 0.75f);
    const int32_t first = Panel().GetSelectionStart();
    const int32_t last = Panel().GetSelectionEnd();
    ASSERT_LT(first, last);
    EXPECT_NEAR(first, kToneFrames / 4, kToneFrames / 50);
    EXPECT_NEAR(last, kToneFrames * 3 / 4, kToneFrames / 50);

    Press(kStudioFadeIn);
    EXPECT_TRUE(Studio().HasUnsavedChanges());
    // The pointer is taken after the fade and read before the next command edits the samples.
    // Element 0 is the left channel of the first selected frame, where the unfaded tone could be
    // anywhere up to 20000.
    const float* faded = Panel().GetCurrent()->GetFramePointer(first);
    EXPECT_NEAR(faded[0], 0.0f, 1.0f) << "the fade starts from silence";

    Press(kStudioCrop);
    const uint32_t cropped = Panel().GetFrameCount();
    EXPECT_EQ(cropped, static_cast<uint32_t>(last - first));

    ClickOn(grid_->GetTopBar()->GetUndoButton());
    GridFrames(1);
    EXPECT_EQ(Panel().GetFrameCount(), kToneFrames) << "Undo brings the cropped frames back";
    ClickOn(grid_->GetTopBar()->GetRedoButton());
    GridFrames(1);
    EXPECT_EQ(Panel().GetFrameCount(), cropped);

    cSSListControl* list = Studio().GetHistoryList();
    list->nameField->editField->SetText("Tone Cut");
    // The log position is taken before the click, so a message logged earlier, while the plugins
    // were loaded or the studio opened, cannot pass for the one sent by this save.
    const size_t mark = DebugLogSize();
    ClickOn(list->saveButton);
    GridFrames(2);
    const std::vector<std::string> told = DebugLogLinesSince(mark, "Spy Alpha: SendMessagePlugin B6350000");
    EXPECT_FALSE(told.empty()) << "the instrument is told that the samples changed";
    // The palette finds the sample by the bare typed name, while its full name has gained the
    // folder and the extension.
    cSamplePaletteEntry* saved = Samples().FindSample("Tone Cut");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetFrames(), cropped);
    EXPECT_EQ(saved->GetFullName(), "Samples\\Tone Cut.wav") << "beside the sample it came from";
    EXPECT_NE(Samples().FindSample("Tone"), nullptr) << "the original stays";
    EXPECT_FALSE(Studio().HasUnsavedChanges());
    CloseDialog();
}

TEST_F(StudioScreenTest, LeavingWithUnsavedEditsAsksAndNoKeepsTheStudio)
{
    Samples().AddSample(Tone("Samples\\Tone.wav"));
    OpenStudio();
    LoadFromHistory(0);
    Press(kStudioReverse);
    ASSERT_TRUE(Studio().HasUnsavedChanges());

    ClickOn(Studio().GetBottomBar()->GetButton(BAR_SAMPLE_STUDIO));
    GridFrames(2);
    EXPECT_TRUE(DialogOpen()) << "the discard question";
    CancelTheDialog();
    // Forty frames leave time for a slide that should not have started to show itself; read at
    // once, the panel mode could still be the old one.
    GridFrames(40);
    EXPECT_EQ(grid_->GetPanelMode(), PANEL_SAMPLE_STUDIO) << "No keeps the studio open";
    EXPECT_TRUE(Studio().HasUnsavedChanges());

    Press(kStudioClose);
    EXPECT_TRUE(DialogOpen());
    // The answer is handed straight to the handler instead of clicking Yes. The dialog can
    // therefore still be up after the slide, which is why CloseDialog follows before the final
    // checks.
    Studio().OnDiscardAnswer(nullptr, nullptr);
    for (int i = 0; i < 80 && grid_->IsAnimating(); ++i)
        GridFrames(1);
    CloseDialog();
    EXPECT_EQ(grid_->GetPanelMode(), PANEL_NONE) << "Yes closes it";
    EXPECT_EQ(grid_->GetCurrentBottomBar(), static_cast<cTrackBottomBar*>(grid_->GetArrangerBottomBar()));
}

TEST_F(StudioScreenTest, CommandsWaitForASampleAndTheSwapButtonForAStereoOne)
{
    OpenStudio();
    Press(kStudioReverse);
    EXPECT_FALSE(Studio().HasUnsavedChanges()) << "nothing loaded, nothing done";

    Samples().AddSample(Tone("Samples\\Tone.wav"));
    LoadFromHistory(0);
    cInterfaceObject* swap = Command(kStudioSwapChannels);
    EXPECT_FALSE(swap->HasFlags(OBJ_DISABLED));
    Press(kStudioMonoStereo);
    EXPECT_TRUE(Panel().GetCurrent()->IsMono());
    EXPECT_TRUE(swap->HasFlags(OBJ_DISABLED)) << "a mono sample has no channels to swap";

    Press(kStudioSwitchAB);
    EXPECT_TRUE(Panel().aIsCurrent) << "without a sample B there is nothing to switch to";
    Press(kStudioCopyToB);
    Press(kStudioSwitchAB);
    EXPECT_FALSE(Panel().aIsCurrent);
    Press(kStudioSwitchAB);
    EXPECT_TRUE(Panel().aIsCurrent);
}

TEST_F(StudioScreenTest, PlayRepeatsWhileLoopIsLitAndStopsAtTheEndWithoutIt)
{
    cSamplePaletteEntry* tone = Tone("Samples\\Tone.wav");
    Samples().AddSample(tone);
    OpenStudio();
    LoadFromHistory(0);
    SelectAcross(0.1f, 0.12f);
    cTrackSampleBottomBar* bar = Studio().GetBottomBar();

    // Loop has to be lit before Play, because a click on it is ignored once the sample is running.
    ClickOn(bar->GetButton(BAR_LOOP));
    ASSERT_TRUE(bar->IsLoopOn());
    ClickOn(bar->GetButton(SAMPLE_BAR_PLAY));
    EXPECT_TRUE(Studio().IsPlaying());
    EXPECT_TRUE(bar->GetButton(SAMPLE_BAR_PLAY)->HasFlags(BUTTON_STATUS_SHOWN));
    // The selection lasts about 20 ms; far longer than that it still plays.
    std::vector<float> block(GetSoundDriver().GetMixBufferBytes() / sizeof(float), 0.0f);
    SoundMixBlock mix{block.data(), static_cast<int32_t>(block.size())};
    // The test calls the mixer itself, so playback moves on without waiting for real time. The
    // buffer then holds the last of 20 blocks, long after a single pass would have ended.
    for (int i = 0; i < 20; ++i)
        Studio().MixPlayback(nullptr, &mix);
    EXPECT_TRUE(Studio().IsPlaying());
    bool sounds = false;
    for (float v : block)
        sounds = sounds || std::fabs(v) > 100.0f;
    EXPECT_TRUE(sounds) << "the studio's playback replaces the driver block";

    // This click has no effect, so Loop is still lit when playback stops. That is why the single
    // click after the stop turns it off.
    ClickOn(bar->GetButton(BAR_LOOP));
    EXPECT_TRUE(Studio().IsPlaying()) << "while the sample plays only Play reacts";
    EXPECT_FALSE(grid_->SetScreen(SCREEN_CONFIGURATION, false)) << "nor does another screen take over";
    EXPECT_EQ(grid_->GetScreenId(), SCREEN_TRACK);
    ClickOn(bar->GetButton(SAMPLE_BAR_PLAY));
    EXPECT_FALSE(Studio().IsPlaying());
    EXPECT_FALSE(bar->GetButton(SAMPLE_BAR_PLAY)->HasFlags(BUTTON_STATUS_SHOWN));

    ClickOn(bar->GetButton(BAR_LOOP));
    ASSERT_FALSE(bar->IsLoopOn());
    ClickOn(bar->GetButton(SAMPLE_BAR_PLAY));
    ASSERT_TRUE(Studio().IsPlaying());
    // The same 20 blocks now run past the end: the selection is about 882 frames, so 45 frames a
    // block are enough.
    for (int i = 0; i < 20; ++i)
        Studio().MixPlayback(nullptr, &mix);
    EXPECT_FALSE(Studio().IsPlaying()) << "without the loop it ends by itself";
    EXPECT_FALSE(bar->GetButton(SAMPLE_BAR_PLAY)->HasFlags(BUTTON_STATUS_SHOWN)) << "and the play button goes dark";
}

TEST_F(StudioScreenTest, TheStretchSliderAndButtonStretchTheSelectionThroughAJob)
{
    Samples().AddSample(Tone("Samples\\Tone.wav"));
    OpenStudio();
    LoadFromHistory(0);
    // The slider is a percentage of the old length, so 80 makes the sample shorter. No drag came
    // before, and the expected length is worked out from all 44100 frames.
    Studio().GetStretchSlider()->SetValue(80.0f, 0);
    Press(kStudioStretchCommand);
    // Each pass runs a frame and then sleeps, so the job gets real time as well as screen updates.
    // After 400 passes, at least two seconds, the loop gives up and the assertion reports the
    // unfinished job.
    for (int i = 0; i < 400 && Studio().GetJobState() != kJobIdle; ++i) {
        GridFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(Studio().GetJobState(), kJobIdle);
    EXPECT_EQ(Panel().GetFrameCount(), SampleStretchedFrames(kToneFrames, 80));
    EXPECT_LT(Panel().GetFrameCount(), kToneFrames);
    EXPECT_TRUE(Studio().HasUnsavedChanges());
    CloseDialog();
}

TEST_F(StudioScreenTest, EmptyingTheSongForALoadEmptiesTheSamplePaletteButNotThePanel)
{
    Samples().AddSample(Tone("Samples\\Tone.wav"));
    OpenStudio();
    LoadFromHistory(0);
    // Checked first, since the null check after the clearing would prove nothing if the list had
    // never pointed at a sample.
    ASSERT_NE(Studio().GetHistoryList()->currentEntry, nullptr);
    GetSongData().ClearAll();
    EXPECT_EQ(Samples().GetCount(), 0);
    EXPECT_EQ(Studio().GetHistoryList()->currentEntry, nullptr) << "the list no longer points at the sample";
    EXPECT_EQ(Panel().GetFrameCount(), kToneFrames) << "the panel keeps its own copy";
    GridFrames(2);
}

// The studio as a user sees it: a stereo sample with a selection, at both screen sizes.
class StudioPictures : public StudioScreenTest, public ::testing::WithParamInterface<int>
{
protected:
    // The size is set in the constructor so that it is in place before SetUp runs. The parameter
    // is the width and the height is three quarters of it: 1024 by 768, 1280 by 960.
    StudioPictures()
    {
        windowWidth_ = GetParam();
        windowHeight_ = GetParam() * 3 / 4;
    }
    void BeforeBuild() override
    {
        StudioScreenTest::BeforeBuild();
        if (GetParam() == 1280)
            UseHighResolution();
    }
};

TEST_P(StudioPictures, TheStudioWithAStereoSampleAndASelection)
{
    Samples().AddSample(Tone("Samples\\Tone.wav"));
    OpenStudio();
    LoadFromHistory(0);
    SelectAcross(0.3f, 0.6f);
    MoveTo(2, 2);
    GridFrames(3);
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = Pixels(&width, &height);
    ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/studio/reference/sample_studio_" +
                               std::to_string(GetParam()) + "x" + std::to_string(GetParam() * 3 / 4) + ".png",
                           width, height, pixels);
}

INSTANTIATE_TEST_SUITE_P(BothScreens, StudioPictures, ::testing::Values(1024, 1280));


// The studio's chain through the editor's slots: a delay put on it, and the sample processed through it comes
// back longer by the echo's tail, undoably.
class StudioChainTest : public StudioScreenTest
{
protected:
    void SetUp() override
    {
        StudioScreenTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it is tested here
        // before the plugin manager and the grid are used.
        if (HasFatalFailure())
            return;
        const std::string folder = MakePluginFolder("studio-plugins", {ShippedPluginLibrary("feedbackdelay.so")});
        ASSERT_EQ(GetPluginManager().Init(nullptr, folder.c_str()), S_OK);
        ASSERT_TRUE(GetPluginManager().IsPluginLoaded(kFeedbackDelayId));
        GetPluginManager().BuildEditor(grid_);
        // The process job streams through a temporary file of the program's temp folder.
        if (!Scope().tempFolder) {
            // The folder is made only when the program has none. temp_ owns it and the scope
            // borrows the plain pointer, so a null temp_ means that a folder in the scope belongs
            // to someone else.
            temp_ = std::make_unique<TempFolder>("PulsemillStudioChain");
            ASSERT_TRUE(temp_->IsUsable());
            Scope().tempFolder = temp_.get();
        }
    }
    void TearDown() override
    {
        // The delay leaves the chain while the studio is still up. The scope's pointer is cleared
        // only if it is this fixture's own, and before the folder behind it is destroyed.
        Studio().GetStudioChain().ClearItems();
        StudioScreenTest::TearDown();
        if (Scope().tempFolder == temp_.get())
            Scope().tempFolder = nullptr;
        temp_.reset();
    }

    std::unique_ptr<TempFolder> temp_;
};

TEST_F(StudioChainTest, ADelayOnTheStudioChainProcessesTheSampleWithItsTail)
{
    Samples().AddSample(Tone("Samples\\Tone.wav"));
    OpenStudio();
    cFXChainList* list = GetPluginManager().GetChainList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetMode(), FXLIST_SAMPLE_STUDIO);
    ASSERT_EQ(list->GetEntryCount(), 1) << "one fixed row";
    EXPECT_EQ(static_cast<const cFXChainListEntry*>(list->EntryAt(0))->GetChain(),
              static_cast<FXChain*>(&Studio().GetStudioChain()));
    for (int32_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(GetPluginManager().GetSlot(slot)->GetChain(), static_cast<FXChain*>(&Studio().GetStudioChain()))
            << "slot " << slot << " shows the studio's chain";

    LoadFromHistory(0);
    Studio().GetStudioChain().SetItem(0, MakeDelayItem(100, 0.3f, 0.5f), true);
    Press(kStudioProcessCommand);
    for (int i = 0; i < 500 && Studio().GetJobState() != kJobIdle; ++i) {
        GridFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(Studio().GetJobState(), kJobIdle);
    EXPECT_GT(Panel().GetFrameCount(), kToneFrames) << "the echo rings out past the sample's end";
    EXPECT_TRUE(Studio().HasUnsavedChanges());
    CloseDialog();
    // The whole job counts as one undo step: a single click brings back the 44100 frames.
    ClickOn(grid_->GetTopBar()->GetUndoButton());
    GridFrames(1);
    EXPECT_EQ(Panel().GetFrameCount(), kToneFrames);
}

} // namespace
