// The configuration screen by recorded input: its pages, Confirm saving once, the question when leaving, key
// capture on the shortcut page, the key names, and pictures of the four pages.
#include <gtest/gtest.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "arranger/track_grid.h"
#include "audio/sound_driver.h"
#include "common/debug_log_text.h"
#include "common/file_write_counter.h"
#include "common/reference_picture.h"
#include "common/test_environment.h"
#include "config/audio_capture.h"
#include "config/capture_manager.h"
#include "config/config_options.h"
#include "config/config_page.h"
#include "config/config_shortcuts.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "platform/registry/registry.h"
#include "platform/window/virtual_keys.h"
#include "studio/sample_studio.h"
#include "ui/interface_button.h"
#include "config_screen_fixture.h"

namespace {

// Reads the file afresh at each call, so a test sees what is on disk at that moment and not what
// the settings hold in memory.
std::string RegistryText()
{
    return ReadWholeFile(RegistryFilePath());
}

class ConfigScreenInput : public ConfigScreenTest
{
protected:
    cConfigPage* Page(int32_t index) const { return screen_->GetPage(index); }
    // The option of the current page with that setting.
    template <class Option> Option* OptionFor(int32_t page, size_t setting) const
    {
        // The page is taken by index and need not be the one in view, so a test can edit a hidden
        // page. An option matches when it has the requested kind and points at the very setting
        // GetPrefVal returns; otherwise the answer is null.
        cConfigPage* shown = Page(page);
        for (size_t i = 0; i < shown->GetOptionCount(); ++i)
            if (auto* option = dynamic_cast<Option*>(shown->GetOption(i)); option && option->setting == GetPrefVal(setting))
                return option;
        return nullptr;
    }
    cConfigButton* Tab(int32_t page) const { return screen_->GetTab(page); }
    // Counts only the captioned buttons among the screen's children, in the order of their
    // records. For index 1 the first one raises seen from 0 to 1 and the second is returned.
    // Defaults and Confirm rely on that order.
    cInterfaceObject* CommandButton(int index) const
    {
        int seen = 0;
        for (const ChildRecord& record : screen_->children.records)
            if (dynamic_cast<cInterfaceButtonCaption*>(record.object) && seen++ == index)
                return record.object;
        return nullptr;
    }
    cInterfaceObject* Confirm() const { return CommandButton(1); }
    cInterfaceObject* Defaults() const { return CommandButton(0); }
    void ShowPage(int32_t page)
    {
        ClickOn(Tab(page));
        ASSERT_EQ(screen_->GetCurrentPage(), page);
    }
    // Rows start 26 pixels below the list's top and are 15 high, and the 7 aims at the middle:
    // item 1 is clicked at y + 48. The list's page must be the one shown, at the 1024x768 layout.
    void ClickItem(const cConfigList* list, int item)
    {
        ClickAt(static_cast<int>(list->x) + 60, static_cast<int>(list->y) + 26 + item * 15 + 7);
    }
};

TEST_F(ConfigScreenInput, TheTopBarsButtonOpensItAndEachTabShowsItsPage)
{
    OpenScreen();
    EXPECT_EQ(grid_->GetScreenId(), SCREEN_CONFIGURATION);
    EXPECT_EQ(screen_->GetCurrentPage(), CONFIG_PAGE_DEVICES);
    // The devices page comes last because it is already up when the screen opens. In this order
    // each click has to change the page.
    for (int32_t page : {CONFIG_PAGE_DISPLAY, CONFIG_PAGE_SHORTCUTS, CONFIG_PAGE_INTERFACE, CONFIG_PAGE_DEVICES}) {
        SCOPED_TRACE(page);
        ShowPage(page);
        EXPECT_GT(Page(page)->GetOptionCount(), 0u);
    }
    EXPECT_EQ(Page(CONFIG_PAGE_SHORTCUTS)->GetOptionCount(), KEY_SHORTCUT_COUNT);
    // A second request for the same screen brings the track screen back.
    grid_->ToggleScreen(SCREEN_CONFIGURATION);
    EXPECT_EQ(grid_->GetScreenId(), SCREEN_TRACK);
}

TEST_F(ConfigScreenInput, ConfirmAppliesAtOnceAndWritesTheFileOnce)
{
    OpenScreen();
    ShowPage(CONFIG_PAGE_INTERFACE);
    auto* tips = OptionFor<cConfigList>(CONFIG_PAGE_INTERFACE, SETTING_TOOL_TIPS);
    ASSERT_NE(tips, nullptr);
    ClickItem(tips, 1);
    EXPECT_EQ(tips->workingValue, 1);
    EXPECT_EQ(GetPrefVal(SETTING_TOOL_TIPS)->value, 2) << "nothing applies before Confirm";
    auto* tempo = OptionFor<cConfigSlider>(CONFIG_PAGE_DEVICES, SETTING_DEFAULT_BPM);
    ASSERT_NE(tempo, nullptr);
    // The tempo slider is on the devices page while the interface page is shown, so Confirm has to
    // apply edits from pages out of view too.
    tempo->SetValue(128.0f, 0);

    // Starts counting after the edits are made, so the single write expected below belongs to
    // Confirm, although two settings changed.
    FileWriteCounter writes(RegistryFilePath());
    const auto start = std::chrono::steady_clock::now();
    ClickOn(Confirm());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("Confirm to the settings on disk: %.1f ms (three frames included)\n", ms);
    EXPECT_EQ(writes.Count(), 1);
    EXPECT_EQ(GetPrefVal(SETTING_TOOL_TIPS)->value, 1);
    EXPECT_EQ(Scope().toolTip.mode, 1u) << "the tool tips follow at once";
    EXPECT_EQ(GetPrefVal(SETTING_DEFAULT_BPM)->value, 128);
    const std::string file = RegistryText();
    EXPECT_NE(file.find("\"Tool Tips\"=dword:00000001"), std::string::npos);
    // The file holds values as eight hexadecimal digits: 128 is 80.
    EXPECT_NE(file.find("\"Default BPM Setting\"=dword:00000080"), std::string::npos);

    // Tool tips take full effect at the next start: the notice, and confirming it goes to the track screen.
    ASSERT_TRUE(DialogOpen());
    AnswerDialog(true);
    EXPECT_EQ(grid_->GetScreenId(), SCREEN_TRACK);
}

TEST_F(ConfigScreenInput, ConfirmWithOnlyAShortcutChangedClosesWithoutANotice)
{
    OpenScreen();
    ShowPage(CONFIG_PAGE_SHORTCUTS);
    auto* play = OptionFor<cConfigShortcut>(CONFIG_PAGE_SHORTCUTS, ACTION_PLAY);
    ASSERT_NE(play, nullptr);
    ClickOn(play);
    ASSERT_TRUE(play->armed);
    KeyDown(SDLK_q);
    // The application matches the frame's keys before the screen draws: the armed row keeps them from the actions.
    EXPECT_EQ(shortcuts_.MatchKeyDown('Q'), -1);
    // The row picks the key up during a frame, and with that stops waiting and turns the shortcut
    // dispatch back on.
    ScreenFrames(1);
    EXPECT_EQ(play->workingKey, 'Q');
    EXPECT_FALSE(play->armed);
    EXPECT_EQ(shortcuts_.enabled, 1);
    ClickOn(Confirm());
    // A shortcut takes effect without a restart, so Confirm goes straight to the track screen,
    // where changed tool tips would raise the notice first.
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(grid_->GetScreenId(), SCREEN_TRACK);
    EXPECT_EQ(shortcuts_.MatchKeyDown('Q'), ACTION_PLAY) << "the new key works on the track screen";
    // The letter's code is stored: 'Q' is 81, which is 51 in hexadecimal.
    EXPECT_NE(RegistryText().find("\"Shortcut.Play\"=dword:00000051"), std::string::npos);
}

TEST_F(ConfigScreenInput, LeavingWithUnappliedChangesAsksAndTheNextVisitShowsTheStoredValues)
{
    OpenScreen();
    auto* rewind = OptionFor<cConfigList>(CONFIG_PAGE_DEVICES, SETTING_AUTO_REWIND_SONG);
    ASSERT_NE(rewind, nullptr);
    // The stored value is 1, so choosing item 0 makes an unapplied change for the question to be
    // about.
    ClickItem(rewind, 0);
    ASSERT_EQ(rewind->workingValue, 0);

    // Cancel stays with the edit kept.
    EXPECT_FALSE(grid_->ToggleScreen(SCREEN_CONFIGURATION));
    ASSERT_TRUE(DialogOpen());
    AnswerDialog(false);
    EXPECT_EQ(grid_->GetScreenId(), SCREEN_CONFIGURATION);
    EXPECT_EQ(rewind->workingValue, 0);

    // Counts from before the second request to leave, so a write made by confirming the question
    // would show up.
    FileWriteCounter writes(RegistryFilePath());
    grid_->ToggleScreen(SCREEN_CONFIGURATION);
    AnswerDialog(true);
    EXPECT_EQ(grid_->GetScreenId(), SCREEN_TRACK);
    EXPECT_EQ(GetPrefVal(SETTING_AUTO_REWIND_SONG)->value, 1) << "leaving applies nothing";
    EXPECT_EQ(writes.Count(), 0);
    OpenScreen();
    // The same option object serves both visits, so this proves that the abandoned 0 was dropped
    // and the stored value taken again.
    EXPECT_EQ(rewind->workingValue, 1);
}

TEST_F(ConfigScreenInput, DefaultsAsksFirstAndThenShowsEveryDefault)
{
    // Both values are moved off their defaults before the screen opens. Otherwise the checks for
    // 100 and 'Z' would pass even if the button did nothing.
    GetPrefVal(SETTING_DEFAULT_ZOOM)->value = 150;
    GetPrefVal(ACTION_UNDO)->value = 'K';
    OpenScreen();
    ClickOn(Defaults());
    AnswerDialog(true);
    EXPECT_EQ(static_cast<int32_t>(OptionFor<cConfigSlider>(CONFIG_PAGE_INTERFACE, SETTING_DEFAULT_ZOOM)->value), 100);
    EXPECT_EQ(OptionFor<cConfigShortcut>(CONFIG_PAGE_SHORTCUTS, ACTION_UNDO)->workingKey, 'Z');
    EXPECT_EQ(GetPrefVal(SETTING_DEFAULT_ZOOM)->value, 150) << "nothing applies before Confirm";
}

TEST_F(ConfigScreenInput, AKeyTakenFromAnotherRowLeavesItUnassignedAndEscapeKeepsWaiting)
{
    OpenScreen();
    ShowPage(CONFIG_PAGE_SHORTCUTS);
    auto* stop = OptionFor<cConfigShortcut>(CONFIG_PAGE_SHORTCUTS, ACTION_STOP);
    auto* play = OptionFor<cConfigShortcut>(CONFIG_PAGE_SHORTCUTS, ACTION_PLAY);
    ClickOn(stop);
    ASSERT_TRUE(stop->armed);
    EXPECT_EQ(shortcuts_.enabled, 0);
    // Escape is neither assigned nor taken as a way out: the row stays armed and the next key goes
    // to it.
    KeyDown(SDLK_ESCAPE);
    ScreenFrames(1);
    EXPECT_TRUE(stop->armed);
    KeyDown(SDLK_RETURN);
    ScreenFrames(1);
    EXPECT_EQ(stop->workingKey, VK_RETURN);
    // Play held Enter until now. A key belongs to one row at a time, so giving it to Stop sets
    // Play to -1, which is shown as an empty name.
    EXPECT_EQ(play->workingKey, -1);
    EXPECT_EQ(KeyDisplayName(play->workingKey), "");

    // A press elsewhere gives up waiting; leaving the screen while a row waits turns the dispatch back on.
    ClickOn(play);
    ASSERT_TRUE(play->armed);
    ClickAt(600, 700);
    EXPECT_FALSE(play->armed);
    ClickOn(play);
    ASSERT_EQ(shortcuts_.enabled, 0);
    // Stop and Play have unapplied keys, so this request can end in the question instead of a
    // change of screen. The dispatch must be on again either way.
    grid_->ToggleScreen(SCREEN_CONFIGURATION);
    EXPECT_EQ(shortcuts_.enabled, 1);
    ClickOn(Confirm()); // the dialog asked; its confirm button lies elsewhere
    if (DialogOpen())
        AnswerDialog(true);
}

TEST_F(ConfigScreenInput, TheSoundCardListHoldsTheOutputsAndAppliedOnesReopenTheOutput)
{
    OpenScreen();
    auto* card = OptionFor<cConfigList>(CONFIG_PAGE_DEVICES, SETTING_SOUND_CARD);
    ASSERT_NE(card, nullptr);
    const std::vector<std::string>& names = GetSoundDriver().GetDeviceNames();
    ASSERT_FALSE(names.empty());
    // Items stand in the driver's own order, which lets the chosen index serve directly as the
    // device number.
    EXPECT_EQ(card->items, names);

    // Applied again on purpose, the output is opened anew and the driver goes on feeding it.
    card->ResetToFirst();
    ClickOn(Confirm());
    EXPECT_EQ(GetSoundDriver().GetSelectedDevice(), 0);
    EXPECT_FALSE(DebugLogHas("SelectOutputDevice"));

    // A card this machine does not have leaves the output as it is; the setting keeps the choice.
    OpenScreen();
    // One past the last valid index: with two outputs this is 2, which no device has.
    card->workingValue = static_cast<int32_t>(names.size());
    ClickOn(Confirm());
    EXPECT_EQ(GetPrefVal(SETTING_SOUND_CARD)->value, static_cast<int32_t>(names.size()));
    EXPECT_EQ(GetSoundDriver().GetSelectedDevice(), 0);
    ScreenFrames(3);
}

TEST_F(ConfigScreenInput, ChoosingACaptureCardShowsItsInputsWithAutoChosenBeforeConfirm)
{
    // The outcome depends on the machine's hardware, so without a capture card the test is skipped
    // and does not fail.
    if (GetCaptureDeviceCount() == 0)
        GTEST_SKIP() << "no capture card on this machine";
    // Set before the screen opens and different from 0, so the later fall back to "Auto" can be
    // told from a value that was 0 all along.
    GetPrefVal(SETTING_CAPTURE_LINE_IN)->value = 1;
    OpenScreen();
    cConfigList* card = screen_->GetCaptureCardList();
    // Index 2 is the line input's list, as the value just stored for it shows up there.
    cConfigList* lineIn = screen_->GetCaptureInputList(2);
    EXPECT_EQ(lineIn->workingValue, 1);
    const size_t before = lineIn->GetItemCount();
    ClickItem(card, 0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        cConfigList* inputs = screen_->GetCaptureInputList(i);
        EXPECT_EQ(inputs->workingValue, 0);
        ASSERT_GE(inputs->GetItemCount(), 1u);
        EXPECT_EQ(inputs->GetItem(0), "Auto");
        // Choosing a card fills the lists again. An equal count shows that old items were cleared
        // first, since adding to them would make the list longer.
        EXPECT_EQ(inputs->GetItemCount(), before);
    }
    EXPECT_EQ(GetPrefVal(SETTING_CAPTURE_LINE_IN)->value, 1) << "nothing applies before Confirm";
    ClickOn(Confirm());
    EXPECT_EQ(GetPrefVal(SETTING_CAPTURE_LINE_IN)->value, 0);
}

TEST_F(ConfigScreenInput, AConfirmedCaptureInputReachesTheSampleStudiosCapture)
{
    if (GetCaptureDeviceCount() == 0)
        GTEST_SKIP() << "no capture card on this machine";
    OpenScreen();
    ASSERT_NE(grid_->GetSampleStudio(), nullptr);
    // Fetched before Confirm and read after it, so the choice has to reach this existing capture
    // object.
    AudioCapture* capture = grid_->GetSampleStudio()->GetCaptureManager()->GetCapture();
    cConfigList* lineIn = screen_->GetCaptureInputList(2);
    // Item 0 is "Auto", so a real input needs at least a second item.
    if (lineIn->GetItemCount() < 2)
        GTEST_SKIP() << "the card has no input to choose";
    lineIn->workingValue = 1;
    ClickOn(Confirm());
    EXPECT_EQ(capture->GetInputChoice(CAPTURE_SOURCE_LINE_IN), 1);
    ScreenFrames(3);
}

TEST_F(ConfigScreenInput, ACaptureCardLeftUnconfirmedForcesNothingOnTheNextVisit)
{
    if (GetCaptureDeviceCount() == 0)
        GTEST_SKIP() << "no capture card on this machine";
    OpenScreen();
    ClickItem(screen_->GetCaptureCardList(), 0);
    grid_->ToggleScreen(SCREEN_CONFIGURATION);
    // Choosing the card that is already stored may not count as a change, since a forced apply
    // does not show in IsChanged. The question therefore may or may not come.
    if (DialogOpen())
        AnswerDialog(true);
    OpenScreen();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(screen_->GetCaptureInputList(i)->forceApply, 0) << i;
}

TEST_F(ConfigScreenInput, AnOptionScrolledOutOfViewDoesNotReactToTheMouseAboveThePage)
{
    OpenScreen();
    cConfigPage* page = Page(CONFIG_PAGE_DEVICES);
    auto* rewind = OptionFor<cConfigList>(CONFIG_PAGE_DEVICES, SETTING_AUTO_REWIND_SONG);
    ASSERT_NE(rewind, nullptr);
    ASSERT_GT(page->scrollBar->UpperLimit(), 0.0f) << "the page scrolls";
    // Scrolled so far that the list's "Off" row lies above the page's top edge.
    const float visibleTop = page->y + 35.0f;
    // A frame is drawn first so that the list's y is its laid-out position before the distance is
    // worked out from it.
    ScreenFrames(1);
    // Puts the top of the first row 40 pixels above the visible edge. With the row at 435 and the
    // edge at 135 the scroll is 340, which moves the row to 95 and the click to 102.
    const float scroll = rewind->y + 26.0f - visibleTop + 40.0f;
    page->scrollBar->SetValue(scroll, VALUE_SILENT);
    ScreenFrames(1);
    const int rowY = static_cast<int>(rewind->y) + 26 + 7;
    // The scroll bar may stop short of the value asked for. The test would then click inside the
    // page and prove nothing, so it ends here.
    ASSERT_LT(rowY, static_cast<int>(visibleTop));
    ClickAt(static_cast<int>(rewind->x) + 60, rowY);
    // A click that got through would have chosen item 0.
    EXPECT_EQ(rewind->workingValue, 1) << "nothing outside the page's rectangle reaches its options";
}

TEST_F(ConfigScreenInput, TabsDoNothingWhileADialogIsOpen)
{
    OpenScreen();
    ClickOn(Defaults());
    ASSERT_TRUE(DialogOpen());
    // The click lands on the tab's place, but the open dialog keeps it from the screen beneath.
    ClickOn(Tab(CONFIG_PAGE_DISPLAY));
    EXPECT_EQ(screen_->GetCurrentPage(), CONFIG_PAGE_DEVICES);
    AnswerDialog(false);
    EXPECT_FALSE(DialogOpen());
}

// Needs no window or screen, so it runs without the fixture. Unassigned keys, -1 and 0, show as
// empty. Codes up to 234 show the table's text even where that is empty, as for 224, while 235 and
// above and other negative codes show their number.
TEST(KeyNames, EveryCodeOfTheTableIsNamedAndOthersByNumber)
{
    const struct
    {
        int32_t key;
        const char* shown;
    } cases[] = {
        {-1, ""},         {0, ""},          {8, "BACKSPACE"},  {13, "ENTER"},       {27, "ESCAPE"},
        {32, "SPACE"},    {40, "DOWN ARROW"}, {46, "DELETE"},  {48, "0"},           {57, "9"},
        {58, "M"},        {64, "M"},        {65, "A"},         {90, "Z"},           {91, "M"},
        {96, "NUM 0"},    {106, "*"},       {107, "NP +"},     {108, "SEPARATOR (?)"}, {109, "NP -"},
        {111, "/"},       {112, "F1"},      {135, "F24"},      {136, "c1"},         {145, "SCROLL LOCK"},
        {159, "v14"},     {163, "RIGHT CONTROL"}, {187, "+"},  {189, "-"},          {194, "14"},
        {219, "["},       {220, "\\"},      {223, "`"},        {224, ""},           {234, ""},
        {235, "235"},     {400, "400"},     {-7, "-7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyDisplayName(c.key), c.shown) << c.key;
    // Counts the entries that are not empty, which should come to 152. A name added or lost
    // anywhere in the table changes the sum, even for a code that the cases above do not try.
    int named = 0;
    for (const char* name : KeyNameTable)
        named += name[0] != '\0';
    EXPECT_EQ(named, 2 + 2 + 5 + 1 + 9 + 2 + 10 + 7 + 26 + 5 + 10 + 6 + 24 + 8 + 2 + 14 + 4 + 10 + 5);
}

TEST_F(ConfigScreenInput, ThePagesMatchTheirPictures)
{
    OpenScreen();
    // Indexed by page number, so the order has to follow the page constants. The name also picks
    // the reference picture, such as config_devices_1024x768.png.
    const char* names[] = {"devices", "display", "shortcuts", "interface"};
    for (int32_t page = 0; page < CONFIG_PAGE_COUNT; ++page) {
        SCOPED_TRACE(names[page]);
        ShowPage(page);
        // Moves the pointer off the tab just clicked, so no hover look gets into the picture.
        MoveTo(2, 760); // nothing under the mouse
        ScreenFrames(2);
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels = Pixels(&width, &height);
        if (page == CONFIG_PAGE_DEVICES) {
            // Below the two device lists the page holds what this machine has (the test discs come and go with
            // the CD tests of the same run): only the part above is compared.
            const cInterfaceObject* third = Page(page)->GetOptionWidget(2);
            // From this row down everything right of the page's left edge is set to 0 before
            // comparing. What lies left of the page is still compared over the full height.
            const int from = static_cast<int>(third->y);
            for (int row = from; row < height; ++row)
                for (int column = static_cast<int>(Page(page)->x); column < width; ++column)
                    pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] = 0;
        }
        ExpectMatchesReference(std::string(PULSEMILL_SOURCE_DIR) + "/tests/config/reference/config_" + names[page] +
                                   "_1024x768.png",
                               width, height, pixels);
    }
}

} // namespace

namespace {

class ConfigScreenHighResolution : public ConfigScreenTest
{
protected:
    // The base constructor has already set 1024x768. This body runs after it and still before
    // SetUp, which reads the size to choose the high resolution.
    ConfigScreenHighResolution()
    {
        windowWidth_ = 1280;
        windowHeight_ = 960;
    }
};

// At 1280x960 every page fits its ground: no option box runs past the page, and nothing is drawn past the
// screen's right edge.
TEST_F(ConfigScreenHighResolution, EveryPageFitsItsGround)
{
    OpenScreen();
    for (int32_t index = 0; index < CONFIG_PAGE_COUNT; ++index) {
        SCOPED_TRACE(index);
        cConfigPage* page = screen_->GetPage(index);
        ASSERT_TRUE(grid_->GetConfigScreen()->GetTab(index) != nullptr);
        ClickOn(screen_->GetTab(index));
        // Gives the newly shown page its layout before its widths and positions are read.
        ScreenFrames(2);
        for (size_t i = 0; i < page->GetOptionCount(); ++i) {
            const cConfigOption* option = page->GetOption(i);
            // The margin is 5 pixels of the 1024 layout, scaled by 1280 / 1024 = 1.25 to 6.25.
            // Each box must leave at least that much of the page's width free.
            EXPECT_LE(option->BoxWidth() + 5.0f * 1.25f, page->width) << i;
        }
        // The scroll bar's right end is checked against the window width.
        EXPECT_LE(page->x + page->scrollOffsetX + page->scrollBar->width, 1280.0f);
    }
}

} // namespace
