// The history list on the wave panel: its drop-down lists the palette's samples, a chosen one loads into the panel,
// Save puts sample A into the palette under the typed name (refused beyond 8 bars), an older sample of that name
// is released once, and the name check is case-sensitive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "audio/sound_driver.h"
#include "common/test_environment.h"
#include "common/widget_fixture.h"
#include "core/global_scope.h"
#include "core/language_table_fixture.h"
#include "core/temp_folder.h"
#include "song/sample_palette.h"
#include "studio/ss_list_control.h"
#include "studio/wave_draw.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/interface_text.h"

namespace {

// Drives the history list between a sample palette and a wave panel, without a user. AddEntry
// fills the palette, Row gives the drop-down's entry for a sample, Load copies that sample into
// the panel, and Save puts the panel's sample back into the palette and answers with a dialog,
// whose text the tests read from the interface root. The temporary folder, palette and root are
// put into the global scope for the length of a test, and the former ones are restored afterwards.
class HistoryListTest : public WidgetTest
{
protected:
    HistoryListTest()
    {
        windowWidth_ = 1024;
        windowHeight_ = 320;
    }
    void SetUp() override
    {
        WidgetTest::SetUp();
        // A failed ASSERT in the base's SetUp ends that function alone, so this one has to look
        // for the failure itself.
        if (HasFatalFailure())
            return;
        GlobalScope& scope = Scope();
        setenv("TMP", TestFolder().c_str(), 1);
        texts_ = std::make_unique<ScopedLanguageTable>(ReadWholeFile(PULSEMILL_SOURCE_DIR "/data/Language/Language.csv"));
        temp_ = std::make_unique<TempFolder>("PulsemillHistory");
        palette_ = std::make_unique<Palette<cSamplePaletteEntry>>();
        root_ = std::make_unique<cInterfaceGlobal>();
        // Read before the three assignments below overwrite the pointers. The values fill Saved by
        // position, so their order must match its members.
        saved_ = {scope.tempFolder, scope.samplePalette, scope.interfaceRoot};
        scope.tempFolder = temp_.get();
        scope.samplePalette = palette_.get();
        scope.interfaceRoot = root_.get();
        panel_ = std::make_unique<cWaveDraw>(nullptr, 800.0f, 160.0f);
        list_ = std::make_unique<cSSListControl>(nullptr, panel_.get());
        tempo_ = GetSoundDriver().GetBPM();
        GetSoundDriver().SetBPM(120.0f);
    }
    void TearDown() override
    {
        GetSoundDriver().SetBPM(tempo_);
        // The list was built on the panel's pointer, so it goes first. The palette is cleared
        // while the scope still points to this test's folder and palette, and those objects are
        // destroyed once the old pointers are back.
        list_.reset();
        panel_.reset();
        palette_->Clear();
        GlobalScope& scope = Scope();
        scope.tempFolder = saved_.temp;
        scope.samplePalette = saved_.palette;
        scope.interfaceRoot = saved_.root;
        root_.reset();
        palette_.reset();
        temp_.reset();
        texts_.reset();
        WidgetTest::TearDown();
    }
    // Every frame gets the same value, so a single sample read from the panel tells which entry
    // was loaded. The palette takes the new entry over; tests do not delete it.
    cSamplePaletteEntry* AddEntry(const char* name, uint32_t frames, float value)
    {
        auto* entry = new cSamplePaletteEntry;
        const std::vector<float> data(frames, value);
        entry->SetSamples(frames, data.data(), true);
        entry->markers.Reset(frames);
        entry->SetName(name);
        palette_->AddSample(entry);
        return entry;
    }
    // Fills the rows anew on each call, so they follow what was added or saved since. An index
    // past the last row gives nullptr.
    cMenuEntry* Row(size_t index)
    {
        list_->dropDown->FillEntries();
        return list_->dropDown->GetEntry(index);
    }
    // An empty string stands for no open dialog, as GetDialog() is asked for its text just when
    // one is open.
    std::string DialogText() const { return root_->IsDialogOpen() ? root_->GetDialog()->text : std::string(); }
    void CloseDialog()
    {
        root_->HandleMessage(root_->GetDialog(), MSG_DIALOG_CLOSED, 0);
    }

    struct Saved
    {
        TempFolder* temp;
        Palette<cSamplePaletteEntry>* palette;
        cInterfaceGlobal* root;
    } saved_{};
    std::unique_ptr<ScopedLanguageTable> texts_;
    std::unique_ptr<TempFolder> temp_;
    std::unique_ptr<Palette<cSamplePaletteEntry>> palette_;
    std::unique_ptr<cInterfaceGlobal> root_;
    std::unique_ptr<cWaveDraw> panel_;
    std::unique_ptr<cSSListControl> list_;
    float tempo_ = 0.0f;
};

TEST_F(HistoryListTest, TheDropDownListsThePaletteAndAChosenSampleLoads)
{
    AddEntry("Samples/Kick.wav", 1000, 100.0f);
    cSamplePaletteEntry* snare = AddEntry("Samples/Snare.wav", 2000, 200.0f);
    ASSERT_NE(Row(1), nullptr);
    EXPECT_EQ(Row(0)->text, "Kick");
    EXPECT_EQ(Row(1)->text, "Snare");
    EXPECT_EQ(Row(2), nullptr);
    // Marked as changed beforehand so that the 0 checked below can come only from Load.
    panel_->changed = 1;
    list_->Load(Row(1));
    ASSERT_EQ(panel_->GetFrameCount(), 2000u);
    EXPECT_EQ(panel_->GetCurrent()->GetSamples()[0], 200.0f);
    EXPECT_STREQ(list_->nameField->GetName(), "Snare");
    EXPECT_EQ(list_->currentEntry, snare);
    EXPECT_EQ(panel_->changed, 0);
    EXPECT_EQ(snare->inUse, 0) << "in use only while it is copied";
}

TEST_F(HistoryListTest, ASwappedOutSampleLoadsBackWhole)
{
    cSamplePaletteEntry* kick = AddEntry("Kick.wav", 5000, 300.0f);
    ASSERT_TRUE(kick->Swap(true));
    list_->Load(Row(0));
    ASSERT_EQ(panel_->GetFrameCount(), 5000u);
    // The last of the 5000 frames, so a sample that was read back in part would show.
    EXPECT_EQ(panel_->GetCurrent()->GetSamples()[4999], 300.0f);
    EXPECT_FALSE(kick->IsSwappedOut());
}

TEST_F(HistoryListTest, SaveNamesTheSampleBesideItsSourceAndReleasesTheOlderOne)
{
    cSamplePaletteEntry* source = AddEntry("Samples/Loop.wav", 1000, 1.0f);
    AddEntry("Samples/Result.wav", 10, 2.0f);
    list_->Load(Row(0));
    panel_->GetCurrent()->SetSelectionStart(0);
    panel_->GetCurrent()->SetSelectionEnd(500);
    panel_->Invert();
    list_->nameField->editField->SetText("Result");
    EXPECT_TRUE(list_->NameExists());
    // Differs from the older "Result" in case alone. NameExists() says no, yet Save still replaces
    // the older sample: two entries plus the saved one less the released one leave two.
    list_->nameField->editField->SetText("result");
    EXPECT_FALSE(list_->NameExists()) << "the question is asked only for the same letters in the same case";
    list_->Save(nullptr, nullptr);
    EXPECT_EQ(DialogText(), GetText(245));
    ASSERT_EQ(palette_->GetCount(), 2u) << "the older sample of that name went";
    cSamplePaletteEntry* saved = palette_->GetEntries().back();
    // Just "result" was typed; the folder and extension come from the loaded "Samples/Loop.wav".
    EXPECT_EQ(saved->GetFullName(), "Samples/result.wav");
    EXPECT_EQ(saved->GetSamples()[0], -1.0f);
    EXPECT_EQ(list_->currentEntry, saved);
    EXPECT_EQ(panel_->changed, 0);
    EXPECT_EQ(palette_->GetEntries().front(), source);
}

TEST_F(HistoryListTest, ASampleOfMoreThanEightBarsIsRefused)
{
    // At 120 beats a minute a bar is 2 seconds: 16 seconds are exactly 8 bars.
    AddEntry("Long.wav", 16 * 44100, 1.0f);
    list_->Load(Row(0));
    list_->nameField->editField->SetText("Exact");
    list_->Save(nullptr, nullptr);
    EXPECT_EQ(DialogText(), GetText(245));
    // Closed so that the text read after the second Save belongs to a new dialog.
    CloseDialog();
    // One frame beyond the 705600 that were just accepted, so the limit itself is still allowed.
    AddEntry("Longer.wav", 16 * 44100 + 1, 1.0f);
    // Row 2, because the accepted "Exact" was added to the palette as row 1.
    list_->Load(Row(2));
    list_->nameField->editField->SetText("TooLong");
    list_->Save(nullptr, nullptr);
    EXPECT_EQ(DialogText(), GetText(410));
    EXPECT_EQ(palette_->FindSample("TooLong"), nullptr);
}

} // namespace
