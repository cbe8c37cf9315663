// The configuration screen: its pages and their options, the device lists of this machine, tab switching,
// Confirm, Defaults and the question when leaving with unapplied changes.
//
// Index:
//   [SECTION] Construction
//   [SECTION] The frame and the hand-over with the root screen
//   [SECTION] Confirm, Defaults and leaving
//   [SECTION] Change functors
#include "config/config_screen.h"

#include <string>

#include "arranger/track_grid.h"
#include "audio/sound_driver.h"
#include "config/audio_capture.h"
#include "config/capture_manager.h"
#include "config/cd_burner.h"
#include "config/command_button.h"
#include "config/config_options.h"
#include "config/config_page.h"
#include "config/config_shortcuts.h"
#include "core/app_settings.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/input_state.h"
#include "core/preferences.h"
#include "core/sound_fx_manager.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "fx/plugin_manager.h"
#include "media/file_manager.h"
#include "platform/log/debug_log.h"
#include "studio/sample_studio.h"
#include "ui/interface_button.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"
#include "ui/interface_sprite.h"

namespace {

// Where the tool screen is drawn: below the top bar's buttons, so the shade ends at the screen's foot.
constexpr float kScreenTop = 73.0f;
// Used twice, for the page's background sprite, which ScaleAll scales, and for the page itself,
// which Render scales by hand; sharing the number keeps the two together.
constexpr float kPageX = 318.0f;
// Buttons that never switch pages.
constexpr int32_t kNoPageChildId = -2;
constexpr uint32_t kRestartNoticeFlags = 0x12000;   // one confirm button
constexpr uint32_t kDefaultsQuestionFlags = 0x1600; // Yes and No
constexpr uint32_t kLeaveQuestionFlags = 0x21000;   // confirm and Cancel
constexpr int kCloseTip = 36;

// The page-0 labels and items.
enum : int {
    TEXT_BPM_UNIT = 27,
    TEXT_SOUND_CARD = 90,
    TEXT_REWIND_SONG = 104,
    TEXT_REWIND_PATTERN = 105,
    TEXT_CAPTURE_DRIVE = 231,
    TEXT_CAPTURE_STEREO = 232,
    TEXT_CAPTURE_CD = 233,
    TEXT_CAPTURE_LINE_IN = 234,
    TEXT_CAPTURE_MIC = 235,
    TEXT_TAB_TIPS = 281,
    TEXT_BURN_DRIVE = 289,
    TEXT_DEFAULT_TEMPO = 294,
    TEXT_AUTO_ARCHIVE = 295,
    TEXT_RESOLUTION = 296,
    TEXT_COLOUR_DEPTH = 300,
    TEXT_TOOL_TIPS = 303,
    TEXT_TOOL_TIPS_OFF = 304,
    TEXT_TOOL_TIPS_SHORT = 305,
    TEXT_TOOL_TIPS_DETAILED = 306,
    TEXT_PLUGIN_APPEARANCE = 307,
    TEXT_PLUGIN_APPEARANCE_OWN = 308,
    TEXT_PLUGIN_APPEARANCE_STANDARD = 416,
    TEXT_DEFAULT_ZOOM = 309,
    TEXT_ZOOM_UNIT = 310,
    TEXT_MAIN_MENU_AT_START = 311,
    TEXT_SFX_VOLUME = 312,
    TEXT_BACKDROP = 314,
    TEXT_PLAY_POSITION = 381,
    TEXT_CAPTURE_CARD = 404,
    TEXT_VOLUME_UNIT = 427,
};
// The position in the list is the stored value: text 297 stands for 0, 298 for 1, 299 for 2.
// Changing the order would change what a saved setting means.
constexpr int kResolutionItems[] = {297, 298, 299};
constexpr int kColourDepthItems[] = {301, 302};

// The shortcut rows in the order they are listed, with their labels.
struct ShortcutRow
{
    int label;
    size_t setting;
};
constexpr ShortcutRow kShortcutRows[] = {
    {5, ACTION_PLAY},
    {7, ACTION_STOP},
    {8, ACTION_FAST_FORWARD},
    {4, ACTION_REWIND},
    {178, ACTION_SONG_START},
    {179, ACTION_SONG_END},
    {287, ACTION_DELETE},
    {212, ACTION_CLONE_CLIP},
    {270, ACTION_NEW_CLIP},
    {269, ACTION_EDIT_CLIP},
    {288, ACTION_PLAY_CLIP},
    // Left is listed above right, as a user reads the pair.
    {134, ACTION_MOVE_NOTES_LEFT},
    {133, ACTION_MOVE_NOTES_RIGHT},
    {135, ACTION_MOVE_NOTES_UP},
    {136, ACTION_MOVE_NOTES_DOWN},
    {218, ACTION_MOVE_NOTES_UP_OCTAVE},
    {219, ACTION_MOVE_NOTES_DOWN_OCTAVE},
    {34, ACTION_UNDO},
    {35, ACTION_REDO},
    {16, ACTION_FILE_MANAGER},
    {17, ACTION_CD_BURNER},
    {182, ACTION_SAMPLE_STUDIO},
    {14, ACTION_CONFIGURATION},
    {15, ACTION_MAIN_MENU},
};
// Stops the build when a shortcut is added without a row. It compares counts only, so it cannot
// tell which settings the rows name.
static_assert(sizeof(kShortcutRows) / sizeof(kShortcutRows[0]) == KEY_SHORTCUT_COUNT);

using Functor = TSpecificFunctor<cConfigScreen>;

Preferences::cPrefVal& Setting(size_t index)
{
    Preferences::cPrefVal* setting = GetPrefVal(index);
    ASSERT(setting != nullptr);
    return *setting;
}

// Off is item 0 and On item 1, so the stored value reads as a plain yes or no. No change functor
// is set, which leaves the place free for a caller to fill.
cConfigList* OnOffList(int label, size_t setting)
{
    auto* list = new cConfigList(GetText(label), &Setting(setting), nullptr);
    list->AddItem(GetText(TEXT_OFF));
    list->AddItem(GetText(TEXT_ON));
    return list;
}

// A stored index beyond the list is brought to its last entry.
void LowerToCount(size_t setting, int32_t count)
{
    // Three entries and a stored 5 give 2. The setting itself is written, with no functor and no
    // unapplied change to show for it. Callers make sure that count is above 0, as 0 would store
    // -1.
    Preferences::cPrefVal& stored = Setting(setting);
    if (stored.value >= count)
        stored.value = count - 1;
}

TrackGrid* RootOf(cInterfaceObject* screen)
{
    return dynamic_cast<TrackGrid*>(screen->parent);
}

// An empty list stands for a missing name, a device that does not open and one whose inputs cannot
// be listed. The names are copied into strings before the probe is released, and the release is
// reached on each of those paths.
std::vector<std::string> CaptureInputsOf(const char* deviceName)
{
    std::vector<std::string> names;
    CaptureDeviceProbe probe;
    if (deviceName && *deviceName && probe.Open(deviceName) && probe.ListInputs())
        for (int32_t i = 0; i < probe.GetInputCount(); ++i)
            names.emplace_back(probe.GetInputName(i));
    probe.Release();
    return names;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Construction
// ---------------------------------------------------------------------------------------------------------------

cConfigScreen::cConfigScreen(cInterfaceObject* parentObject) : cRavoUtility(parentObject)
{
    const cResolution& resolution = GetGlobalScope().resolution;
    utilityWord = static_cast<uint32_t>(resolution.ScaledY(kScreenTop));

    // The shade goes from clear at its top to three-quarters black at its foot. With the screen
    // drawn at 73, it starts at 73 + 494 = 567 and ends at 567 + 201 = 768. It must stay the first
    // child, because the end of the constructor looks it up at index 0.
    children.AddChild(new cInterfaceUntexturedRect(0, 0, 0x00000000, 1024, 0, 0x00000000, 0, 201, 0xC0000000, 1024,
                                                   201, 0xC0000000),
                      0, 494, -1, this, CHILD_OWNED);
    const int tabTexts[CONFIG_PAGE_COUNT] = {TEXT_CONFIG_DEVICES, TEXT_CONFIG_DISPLAY, TEXT_CONFIG_SHORTCUTS,
                                             TEXT_CONFIG_INTERFACE};
    for (int32_t i = 0; i < CONFIG_PAGE_COUNT; ++i) {
        // The child id is the page's index, which HandleMessage takes as the page to show. The
        // tabs stand at 36, 91, 146 and 201, and their tips must be consecutive texts from 281 to
        // 284.
        tabs_[i] = new cConfigButton(this, GetText(tabTexts[i]), GetText(TEXT_TAB_TIPS + i));
        children.AddChild(tabs_[i], 55, 36.0f + 55.0f * static_cast<float>(i), i, this, CHILD_OWNED);
    }

    Font* buttonFont = GetInterfaceRoot() ? GetInterfaceRoot()->GetFont(IFONT_GOTH_12PT) : nullptr;
    const struct
    {
        int tip;
        int caption;
        const char* icon;
        float iconX;
        float atX;
        float atY;
        uint32_t (cConfigScreen::*listener)(void*, void*);
    } commands[] = {
        {TEXT_CONFIG_DEFAULTS_TIP, TEXT_CONFIG_DEFAULTS, "ConfigDefaultIcon", 33, 77, 257,
         &cConfigScreen::OnDefaultsButton},
        {TEXT_CONFIG_CONFIRM_TIP, TEXT_CONFIG_CONFIRM, "ConfigConfirmIcon", 31, 119, 299,
         &cConfigScreen::OnConfirmButton},
    };
    for (const auto& command : commands) {
        const CommandButtonLook look = {GetText(command.tip), GetText(command.caption), command.icon, command.iconX, 9,
                                        -28, -4, 0};
        children.AddChild(MakeCommandButton(this, look, buttonFont, new Functor(this, command.listener)), command.atX,
                          command.atY, kNoPageChildId, this, CHILD_OWNED);
    }
    children.AddChild(new cInterfaceSprite(FindInterfaceSprite("ConfigMain")), kPageX, 0, -1, this, CHILD_OWNED);

    // One empty slot for each page, which the four Build calls fill by index. Every slot has to be
    // filled: the loop below, ApplyAll and AnyChanged use the pages without a null check.
    pages.resize(CONFIG_PAGE_COUNT, nullptr);
    BuildDevicesPage();
    BuildDisplayPage();
    BuildShortcutsPage();
    BuildInterfacePage();
    for (cConfigPage* page : pages)
        page->parent = this;

    const ButtonDescriptor close = {"FileManagerClose", "FileManagerCloseSelect", "FileManagerCloseOver",
                                    "FileManagerCloseColl", GetText(kCloseTip), 0, BUTTON_MOMENTARY};
    auto* closeButton = new cInterfaceButton(this, &close);
    closeButton->SetListener(new Functor(this, &cConfigScreen::OnCloseButton), 0);
    // Kept apart from the children, because Render draws this list after the page and the button
    // has to lie on top.
    buttons.AddChild(closeButton, 963, 0, -1, this, CHILD_OWNED);

    children.AddChild(new cInterfaceSprite(FindInterfaceSprite("ConfigLogo")), 47, 523, -1, this, CHILD_OWNED);
    children.AddChild(new cInterfaceSprite(FindInterfaceSprite("ConfigLogoText")), 125, 598, -1, this, CHILD_OWNED);
    // Turns the design positions into screen positions, so it comes after the last child has been
    // added and runs once. The pages are not in either list and scale themselves.
    children.ScaleAll();
    buttons.ScaleAll();
    goToFunctor = new Functor(this, &cConfigScreen::GoToRequestedScreen);
    closeFunctor = new Functor(this, &cConfigScreen::OnCloseButton);
    // The shade spans the screen at either size.
    if (auto* shade = dynamic_cast<cInterfaceUntexturedRect*>(children.GetChildAt(0))) {
        shade->x1 = shade->x3 = resolution.ScaledX(1024);
        shade->y2 = shade->y3 = resolution.ScaledY(201);
    }
}

cConfigScreen::~cConfigScreen()
{
    delete goToFunctor;
    delete closeFunctor;
    // The pages are in no child list, so they are deleted here. Their options hold functors bound
    // to this screen and go with them.
    for (cConfigPage* page : pages)
        delete page;
    pages.clear();
    buttons.Destroy();
}

// The order of the AddOption calls is the order on the page; the ids passed with them do not sort
// anything. Lists are filled before they are added, as AddOption measures them once.
void cConfigScreen::BuildDevicesPage()
{
    auto* page = new cConfigPage(GetText(TEXT_CONFIG_DEVICES));
    pages[CONFIG_PAGE_DEVICES] = page;

    auto* soundCard = new cConfigList(GetText(TEXT_SOUND_CARD), &Setting(SETTING_SOUND_CARD),
                                      new Functor(this, &cConfigScreen::OnSoundCardChanged));
    for (const std::string& name : GetSoundDriver().GetDeviceNames())
        soundCard->AddItem(name.c_str());
    page->AddOption(soundCard, 0);

    // Without a capture card the setting is kept as it is and the list says that there is none.
    const int32_t cards = GetCaptureDeviceCount();
    captureCard_ = new cConfigList(GetText(TEXT_CAPTURE_CARD), &Setting(SETTING_CAPTURE_CARD),
                                   new Functor(this, &cConfigScreen::OnCaptureCardChanged));
    if (cards > 0) {
        LowerToCount(SETTING_CAPTURE_CARD, cards);
        // The list copied the setting when it was made, before it was lowered, so the copy is
        // brought into line here. Without this a lowered index would look like an unapplied
        // change.
        captureCard_->workingValue = Setting(SETTING_CAPTURE_CARD).value;
        // Two functors serve this list: the item listener runs at the click and renews the input
        // lists, the change functor runs at Apply and switches the device.
        captureCard_->SetItemListener(new Functor(this, &cConfigScreen::OnCaptureDeviceSelected));
        for (int32_t i = 0; i < cards; ++i)
            captureCard_->AddItem(GetCaptureDeviceName(i));
    } else {
        captureCard_->AddItem(GetText(TEXT_CONFIG_NO_CAPTURE_CARD));
        // Disabled, the list shows no selector bar, and its only row is a note. Defaults can still
        // alter the working value, which OnCaptureCardChanged then ignores.
        captureCard_->SetFlags(OBJ_DISABLED, true);
    }
    page->AddOption(captureCard_, 1);

    EnumerateCDDrives();
    if (const int32_t drives = GetCDDriveCount(); drives > 0) {
        LowerToCount(SETTING_CAPTURE_DRIVE, drives);
        auto* drive = new cConfigList(GetText(TEXT_CAPTURE_DRIVE), &Setting(SETTING_CAPTURE_DRIVE), nullptr);
        for (int32_t i = 0; i < drives; ++i)
            drive->AddItem(GetCDDriveName(i));
        page->AddOption(drive, 2);
    }
    // The CD screen's writers; item k of the list names its table's drive k. A stored choice beyond them is
    // lowered to the last writer (not the last drive: a drive that cannot write has no item).
    TrackGrid* root = RootOf(this);
    // The writers are asked for once, here, so the root's burner has to exist before this screen
    // is built or the option is left out.
    cCDBurner* burner = root ? root->GetCDBurner() : nullptr;
    std::vector<std::string> writers;
    if (burner && burner->ListBurnDrives(&writers) > 0) {
        LowerToCount(SETTING_BURN_DRIVE, static_cast<int32_t>(writers.size()));
        auto* drive = new cConfigList(GetText(TEXT_BURN_DRIVE), &Setting(SETTING_BURN_DRIVE), nullptr);
        for (const std::string& name : writers)
            drive->AddItem(name.c_str());
        page->AddOption(drive, 7);
    }

    page->AddOption(OnOffList(TEXT_REWIND_SONG, SETTING_AUTO_REWIND_SONG), -1);
    page->AddOption(OnOffList(TEXT_REWIND_PATTERN, SETTING_AUTO_REWIND_PATTERN), -1);
    page->AddOption(OnOffList(TEXT_PLAY_POSITION, SETTING_TRACK_PLAYBACK_POSITION), -1);
    page->AddOption(new cConfigSlider(GetText(TEXT_DEFAULT_TEMPO), GetText(TEXT_BPM_UNIT),
                                      &Setting(SETTING_DEFAULT_BPM), nullptr),
                    8);
    auto* archive = OnOffList(TEXT_AUTO_ARCHIVE, SETTING_AUTO_ARCHIVE);
    // OnOffList left the functor null, so nothing is lost by assigning it, and the option deletes
    // this one in its destructor.
    archive->changeFunctor = new Functor(this, &cConfigScreen::OnAutoArchiveChanged);
    page->AddOption(archive, 9);

    // The card whose inputs the four lists show, or -1 without a card. Open compares it with the
    // stored card to see whether the lists are out of date.
    inputsCard_ = cards > 0 ? Setting(SETTING_CAPTURE_CARD).value : -1;
    const std::vector<std::string> inputs =
        cards > 0 ? CaptureInputsOf(GetCaptureDeviceName(inputsCard_)) : std::vector<std::string>();
    const struct
    {
        int label;
        size_t setting;
        uint32_t (cConfigScreen::*changed)(void*, void*);
    } sources[4] = {
        {TEXT_CAPTURE_STEREO, SETTING_CAPTURE_STEREO, &cConfigScreen::OnCaptureStereoInputChanged},
        {TEXT_CAPTURE_CD, SETTING_CAPTURE_CD, &cConfigScreen::OnCaptureCDInputChanged},
        {TEXT_CAPTURE_LINE_IN, SETTING_CAPTURE_LINE_IN, &cConfigScreen::OnCaptureLineInputChanged},
        {TEXT_CAPTURE_MIC, SETTING_CAPTURE_MIC, &cConfigScreen::OnCaptureMicInputChanged},
    };
    // The inputs come after the capture card on the page, and ApplyAll follows that order, so a
    // new card is selected before the input choices reach it. Their ids run from 3 to 6.
    for (int32_t i = 0; i < 4; ++i) {
        captureInputs[i] =
            new cConfigList(GetText(sources[i].label), &Setting(sources[i].setting), new Functor(this, sources[i].changed));
        FillCaptureInputItems(captureInputs[i], inputs);
        page->AddOption(captureInputs[i], 3 + i);
    }
}

// "Auto" takes item 0, so the device's input k, counted from 0, is item k + 1: with the inputs Mic
// and Line, a value of 2 means Line. The capture object gets this shifted number as it is.
void cConfigScreen::FillCaptureInputItems(cConfigList* list, const std::vector<std::string>& inputs)
{
    list->AddItem("Auto");
    for (const std::string& name : inputs)
        list->AddItem(name.c_str());
}

// Neither list has a change functor: applying stores the number and returns the setting's notice
// flag, and nothing on this screen switches the display.
void cConfigScreen::BuildDisplayPage()
{
    auto* page = new cConfigPage(GetText(TEXT_CONFIG_DISPLAY));
    pages[CONFIG_PAGE_DISPLAY] = page;
    auto* resolution = new cConfigList(GetText(TEXT_RESOLUTION), &Setting(SETTING_RESOLUTION), nullptr);
    for (const int item : kResolutionItems)
        resolution->AddItem(GetText(item));
    page->AddOption(resolution, 0);
    auto* depth = new cConfigList(GetText(TEXT_COLOUR_DEPTH), &Setting(SETTING_BPP), nullptr);
    for (const int item : kColourDepthItems)
        depth->AddItem(GetText(item));
    page->AddOption(depth, 1);
}

void cConfigScreen::BuildShortcutsPage()
{
    auto* page = new cShortcutPage(GetText(TEXT_CONFIG_SHORTCUTS));
    pages[CONFIG_PAGE_SHORTCUTS] = page;
    page->SetHeader(new cKeyConfigHeader(GetText(TEXT_CONFIG_ACTION_COLUMN), GetText(TEXT_CONFIG_KEY_COLUMN)));
    for (const ShortcutRow& row : kShortcutRows) {
        // GetPrefVal returns the base type, so the cast tells whether the entry is a key shortcut.
        // One that is not is logged and passed over, and the rest of the rows still appear.
        auto* shortcut = dynamic_cast<Preferences::cKeyShortcut*>(GetPrefVal(row.setting));
        if (!shortcut) {
            WriteDebugLog("No key shortcut at setting %zu\n", row.setting);
            continue;
        }
        page->AddOption(new cConfigShortcut(GetText(row.label), shortcut), -1);
    }
}

void cConfigScreen::BuildInterfacePage()
{
    auto* page = new cConfigPage(GetText(TEXT_CONFIG_INTERFACE));
    pages[CONFIG_PAGE_INTERFACE] = page;
    auto* tips = new cConfigList(GetText(TEXT_TOOL_TIPS), &Setting(SETTING_TOOL_TIPS),
                                 new Functor(this, &cConfigScreen::OnToolTipsChanged));
    // The item's position becomes the tool tip mode unchanged: 0 for off, 1 for short, 2 for
    // detailed.
    for (const int item : {TEXT_TOOL_TIPS_OFF, TEXT_TOOL_TIPS_SHORT, TEXT_TOOL_TIPS_DETAILED})
        tips->AddItem(GetText(item));
    page->AddOption(tips, 0);
    auto* appearance = new cConfigList(GetText(TEXT_PLUGIN_APPEARANCE), &Setting(SETTING_PLUGIN_APPEARANCE),
                                       new Functor(this, &cConfigScreen::OnPluginAppearanceChanged));
    // The first choice has a word of its own: the tool tips' "short" reads wrongly for a panel's look.
    for (const int item : {TEXT_PLUGIN_APPEARANCE_STANDARD, TEXT_PLUGIN_APPEARANCE_OWN})
        appearance->AddItem(GetText(item));
    page->AddOption(appearance, 1);
    page->AddOption(new cConfigSlider(GetText(TEXT_DEFAULT_ZOOM), GetText(TEXT_ZOOM_UNIT),
                                      &Setting(SETTING_DEFAULT_ZOOM), nullptr),
                    2);
    page->AddOption(OnOffList(TEXT_MAIN_MENU_AT_START, SETTING_MAIN_MENU_ON_START), 3);
    page->AddOption(new cConfigSlider(GetText(TEXT_SFX_VOLUME), GetText(TEXT_VOLUME_UNIT),
                                      &Setting(SETTING_SFX_VOLUME),
                                      new Functor(this, &cConfigScreen::OnSfxVolumeChanged)),
                    4);
    page->AddOption(OnOffList(TEXT_BACKDROP, SETTING_SHOW_BACKDROP), 5);
}

cConfigPage* cConfigScreen::GetPage(int32_t index) const
{
    return index >= 0 && index < CONFIG_PAGE_COUNT ? pages[static_cast<size_t>(index)] : nullptr;
}

cShortcutPage* cConfigScreen::GetShortcutPage() const
{
    return dynamic_cast<cShortcutPage*>(GetPage(CONFIG_PAGE_SHORTCUTS));
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The frame and the hand-over with the root screen
// ---------------------------------------------------------------------------------------------------------------

void cConfigScreen::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    for (int32_t i = 0; i < CONFIG_PAGE_COUNT; ++i)
        tabs_[i]->current = i == currentPage;
    cRavoUtility::Render(atX, atY);
    if (cConfigPage* page = GetPage(currentPage))
        page->Render(atX + GetGlobalScope().resolution.ScaledX(kPageX), atY);
    buttons.RenderAll(atX, atY + titleOffsetY);
}

void cConfigScreen::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    (void)sender;
    if (message != MSG_VALUE_CHANGED)
        return;
    const auto* change = reinterpret_cast<const ControlValueMessage*>(parameter);
    // Among this screen's own children only the tabs have ids from 0 up to the page count; the
    // others use -1 or -2 and are dropped here.
    if (!change || change->id == kNoPageChildId || change->id < 0 || change->id >= CONFIG_PAGE_COUNT)
        return;
    currentPage = change->id;
    if (GetGlobalScope().inputState.GetLeftButton().JustPressed())
        PlayInterfaceSound(SFX_CLICK);
}

void cConfigScreen::Open()
{
    cRavoUtility::Open();
    for (cConfigPage* page : pages)
        page->RevertAll();
    // A card clicked on the last visit and left unconfirmed: its forced "Auto" goes, and so do its inputs.
    for (cConfigList* list : captureInputs)
        list->forceApply = 0;
    // If card 0 is stored and card 1 was clicked and abandoned, inputsCard_ is 1 and the lists are
    // refilled for card 0. The stored input choices, just reverted, then match the rows again.
    const int32_t stored = Setting(SETTING_CAPTURE_CARD).value;
    if (inputsCard_ != stored && GetCaptureDeviceCount() > 0)
        RefillCaptureInputs(stored);
}

// Changes rows and heights, not the number of options. That matters because a click on a card is
// handled inside the list's Render, while the page is still going through its children. A card
// outside the device list leaves only "Auto".
void cConfigScreen::RefillCaptureInputs(int32_t card)
{
    inputsCard_ = card;
    const std::vector<std::string> inputs =
        card >= 0 && card < GetCaptureDeviceCount() ? CaptureInputsOf(GetCaptureDeviceName(card))
                                                    : std::vector<std::string>();
    for (cConfigList* list : captureInputs) {
        list->ClearItems();
        FillCaptureInputItems(list, inputs);
    }
    cConfigPage* page = GetPage(CONFIG_PAGE_DEVICES);
    page->UpdateExtent();
    page->Relayout();
}

bool cConfigScreen::Close(int32_t nextScreenId)
{
    if (cShortcutPage* shortcuts = GetShortcutPage())
        shortcuts->EndCapture();
    if (!AnyChanged())
        return cRavoUtility::Close(nextScreenId);
    // Remembered for GoToRequestedScreen, which runs only if the user confirms. Returning false
    // says that the screen has not closed, and Cancel has no functor, so the edits stay as they
    // are.
    requestedScreen = nextScreenId;
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(GetText(TEXT_CONFIRM_TITLE), GetText(TEXT_CONFIG_LEAVE_QUESTION), kLeaveQuestionFlags,
                          new Functor(this, &cConfigScreen::GoToRequestedScreen), nullptr, false);
    return false;
}

// Used once the user has agreed to leave, which is why SetScreen gets true here and false in
// OnCloseButton. The unapplied edits stay in the options until Open reverts them.
uint32_t cConfigScreen::GoToRequestedScreen(void*, void*)
{
    TrackGrid* root = RootOf(this);
    ASSERT_AT(root != nullptr, "ConfigScreen", 394);
    if (!root)
        return 0;
    root->SetScreen(requestedScreen, true);
    // The main menu is the application's: the root screen shows it through the hook the application gave it.
    if (requestedScreen == SCREEN_MAIN_MENU)
        root->ShowMainMenu();
    return 0;
}

// Serves the close button, the restart notice's confirm and the end of a plain Confirm. After
// Confirm the edits have been applied, so there is nothing left to ask about.
uint32_t cConfigScreen::OnCloseButton(void*, void*)
{
    if (cShortcutPage* shortcuts = GetShortcutPage())
        shortcuts->EndCapture();
    TrackGrid* root = RootOf(this);
    ASSERT_AT(root != nullptr, "ConfigScreen", 361);
    if (root)
        root->SetScreen(SCREEN_TRACK, false);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Confirm, Defaults and leaving
// ---------------------------------------------------------------------------------------------------------------

uint8_t cConfigScreen::ApplyAll()
{
    // Cleared first, so the flags tell of this apply and not of an earlier one. SaveSettings comes
    // after the loop because the lists and sliders write their settings only in Apply.
    noticeFlag = 0;
    for (cConfigPage* page : pages)
        noticeFlag |= page->ApplyAll();
    // What was applied is kept even if the program does not end normally; one write for all of it.
    Preferences::SaveSettings(GetGlobalScope().settings);
    return noticeFlag;
}

// Lists and sliders change only their working copies here; the settings follow at Confirm, and
// leaving without it brings the stored values back at the next Open.
void cConfigScreen::SetDefaultsAll()
{
    for (cConfigPage* page : pages)
        page->SetDefaultsAll();
}

bool cConfigScreen::AnyChanged() const
{
    for (const cConfigPage* page : pages)
        if (page->AnyChanged())
            return true;
    return false;
}

// Takes over confirm: it goes to the message, or is deleted when there is no root to show one.
void cConfigScreen::ShowRestartNotice(TFunctor* confirm)
{
    const GlobalScope& scope = GetGlobalScope();
    const std::string text = std::string(GetText(TEXT_CONFIG_RESTART)) + " " +
                             (scope.appSettings ? scope.appSettings->GetAppName() : std::string());
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(GetText(TEXT_CONFIG_RESTART_TITLE), text.c_str(), kRestartNoticeFlags, confirm, nullptr,
                          false);
    else
        delete confirm;
}

uint32_t cConfigScreen::OnConfirmButton(void*, void*)
{
    if (ApplyAll())
        ShowRestartNotice(new Functor(this, &cConfigScreen::OnCloseButton));
    else
        OnCloseButton(nullptr, nullptr);
    return 0;
}

uint32_t cConfigScreen::OnDefaultsButton(void*, void*)
{
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(GetText(TEXT_CONFIRM_TITLE), GetText(TEXT_CONFIG_DEFAULTS_QUESTION), kDefaultsQuestionFlags,
                          new Functor(this, &cConfigScreen::OnDefaultsConfirmed), nullptr, false);
    return 0;
}

uint32_t cConfigScreen::OnDefaultsConfirmed(void*, void*)
{
    SetDefaultsAll();
    return 0;
}

// The sample studio's capture graph, which the capture settings switch; null without the studio.
AudioCapture* cConfigScreen::StudioCapture() const
{
    const auto* grid = dynamic_cast<const TrackGrid*>(parent);
    const cSampleStudio* studio = grid ? grid->GetSampleStudio() : nullptr;
    const CaptureManager* manager = studio ? studio->GetCaptureManager() : nullptr;
    return manager ? manager->GetCapture() : nullptr;
}

// Runs at the click, not at Confirm. An input number only has meaning for the card it was chosen
// on, so the four lists go back to "Auto", and their force flag makes the next Apply send that
// choice even where 0 was stored already.
uint32_t cConfigScreen::OnCaptureDeviceSelected(void*, void* data)
{
    for (cConfigList* list : captureInputs)
        list->ResetToFirst();
    if (AudioCapture* capture = StudioCapture())
        for (int32_t source = CAPTURE_SOURCE_STEREO_MIX; source < CAPTURE_SOURCE_COUNT; ++source)
            capture->SetInputChoice(source, 0);
    // The data is the list's working value, as the setting still holds the former card until
    // Apply.
    RefillCaptureInputs(data ? *static_cast<const int32_t*>(data) : 0);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Change functors
// ---------------------------------------------------------------------------------------------------------------

namespace {

// Copies the number at once: in NotifyChange the pointer leads to a parameter that is gone when
// the call returns. A null pointer counts as 0.
int32_t ValueOf(void* data)
{
    return data ? *static_cast<const int32_t*>(data) : 0;
}

} // namespace

uint32_t cConfigScreen::OnSoundCardChanged(void*, void* data)
{
    // A device that does not open is the driver's to report; the setting keeps the choice.
    GetSoundDriver().SelectOutputDevice(ValueOf(data));
    return 0;
}

uint32_t cConfigScreen::OnCaptureCardChanged(void*, void* data)
{
    const int32_t card = ValueOf(data);
    AudioCapture* capture = StudioCapture();
    // An index outside the list (no card at all) switches nothing: the studio keeps what it has.
    if (capture && card >= 0 && card < GetCaptureDeviceCount())
        capture->SelectDevice(GetCaptureDeviceName(card));
    return 0;
}

uint32_t cConfigScreen::OnAutoArchiveChanged(void*, void* data)
{
    if (cFileManager* files = GetFileManager())
        files->SetAutoArchive(ValueOf(data) != 0);
    return 0;
}

uint32_t cConfigScreen::OnToolTipsChanged(void*, void* data)
{
    GetGlobalScope().toolTip.mode = static_cast<uint32_t>(ValueOf(data));
    return 0;
}

uint32_t cConfigScreen::OnPluginAppearanceChanged(void*, void* data)
{
    // The items count from 0 and the message from -1: the first item is sent as -1 and the second
    // as 0. The step through intptr_t keeps the sign when the number is widened.
    const auto appearance = static_cast<uintptr_t>(static_cast<intptr_t>(ValueOf(data) - 1));
    PluginManager& plugins = GetPluginManager();
    plugins.SendApplicationMessageToOpen(PLUGIN_MSG_SET_APPEARANCE, appearance, 0);
    plugins.BroadcastMessage(PLUGIN_MSG_SET_APPEARANCE, appearance, 0);
    return 0;
}

uint32_t cConfigScreen::OnSfxVolumeChanged(void*, void* data)
{
    // The slider holds percent and SetVolume takes a fraction, so 75 becomes 0.75. Without a sound
    // manager only the setting changes.
    if (SoundFXManager* sounds = GetGlobalScope().interfaceSounds)
        sounds->SetVolume(static_cast<float>(ValueOf(data)) * 0.01f);
    return 0;
}

void cConfigScreen::OnCaptureInputChanged(int32_t source, int32_t value)
{
    if (AudioCapture* capture = StudioCapture()) {
        // The choice goes in before UpdateSource, so that the source is updated with the new
        // input. Without a studio the number is only saved as a setting.
        capture->SetInputChoice(source, value);
        capture->UpdateSource(source);
    }
}

// One handler for each source, because the functor passes just a sender and a value and so cannot
// say which source it belongs to.
uint32_t cConfigScreen::OnCaptureStereoInputChanged(void*, void* data)
{
    OnCaptureInputChanged(CAPTURE_SOURCE_STEREO_MIX, ValueOf(data));
    return 0;
}

uint32_t cConfigScreen::OnCaptureCDInputChanged(void*, void* data)
{
    OnCaptureInputChanged(CAPTURE_SOURCE_CD, ValueOf(data));
    return 0;
}

uint32_t cConfigScreen::OnCaptureLineInputChanged(void*, void* data)
{
    OnCaptureInputChanged(CAPTURE_SOURCE_LINE_IN, ValueOf(data));
    return 0;
}

uint32_t cConfigScreen::OnCaptureMicInputChanged(void*, void* data)
{
    OnCaptureInputChanged(CAPTURE_SOURCE_MICROPHONE, ValueOf(data));
    return 0;
}
