// cFileManager: the file manager screen, its command table, Save, Export and Delete.
//
// [SECTION] The command table
// [SECTION] Construction
// [SECTION] The screen
// [SECTION] Commands
// [SECTION] Export
// [SECTION] Delete
// [SECTION] Profiles
#include "media/file_manager.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "arranger/track_arranger.h"
#include "arranger/track_grid.h"
#include "arranger/track_top_bar.h"
#include "audio/sound_driver.h"
#include "core/app_settings.h"
#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/input_state.h"
#include "core/modal_progress.h"
#include "core/preferences.h"
#include "core/screen_scale.h"
#include "core/script.h"
#include "core/sound_fx_manager.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "media/file_entries.h"
#include "media/file_info_list.h"
#include "media/file_manager_archive.h"
#include "media/profile_info_box.h"
#include "media/song_component_list.h"
#include "platform/files/trash.h"
#include "platform/log/debug_log.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "ui/interface_button.h"
#include "ui/interface_component.h"
#include "ui/interface_dialog.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"
#include "ui/interface_sprite.h"
#include "ui/interface_text.h"

namespace {

constexpr uint32_t kInfoFlags = 0x12000;
constexpr uint32_t kWarningFlags = 0x14000;
constexpr uint32_t kQuestionFlags = 0x2a00;  // confirm and cancel
constexpr uint32_t kYesNoFlags = 0x1600;
constexpr uint32_t kProgressFlags = 0x4a000; // progress with one cancel button
constexpr uint32_t kDoneFlags = 0x1a000;     // one OK button
constexpr float kScreenY = 73.0f;
// The rows end at the component list's ground, short of the browser beside it.
constexpr float kComponentListWidth = 196.0f;

// [SECTION] The command table

struct FileManagerCommandRow
{
    // The face sprites by name. The push buttons have no "on" sprite, while the two Edit toggles
    // need one to show their state.
    const char* off;
    const char* on;
    const char* over;
    const char* collision;
    uint32_t flags;
    // Caption and tool tip are text ids, which the constructor turns into words with GetText.
    int caption;
    int toolTip;
    const char* icon;
    // A pointer to a member function; the constructor binds it to the manager through a
    // TSpecificFunctor.
    uint32_t (cFileManager::*handler)(void*, void*);
    // Icon and caption offsets are handed to the button, while x and y further down place the
    // button itself within the bar, before scaling.
    float iconX, iconY;
    float captionX, captionY;
    float x, y;
    int font; // 1 the interface root's "Goth_12pt", else "Goth_bold_plugin_comp"
};

constexpr uint32_t kPushButton = 0x8008;
constexpr uint32_t kToggleButton = 0x808;

// The order of the rows has to follow the FM_ command numbers: the row index fills commands_,
// GetCommandButton looks up by it, and kFirstBoxCommand splits the table at the artist button. A
// new command needs its row at the matching place.
const FileManagerCommandRow kCommands[FM_COMMAND_COUNT] = {
    {"FileLargeButton", nullptr, "FileLargeButtonOver", "FileLargeButtonColl", kPushButton, TEXT_FM_OPEN,
     TEXT_FM_OPEN_TIP, "FileOpenIcon", &cFileManager::OnOpenButton, 30, 7, -30, -2, 45, 0, 0},
    {"FileLargeButton", nullptr, "FileLargeButtonOver", "FileLargeButtonColl", kPushButton, TEXT_FM_SAVE,
     TEXT_FM_SAVE_TIP, "FileSaveIcon", &cFileManager::OnSaveButton, 30, 7, -30, -2, 88, 42, 0},
    {"FileLargeButton", nullptr, "FileLargeButtonOver", "FileLargeButtonColl", kPushButton, TEXT_FM_EXPORT,
     TEXT_FM_EXPORT_TIP, "FileExportIcon", &cFileManager::OnExportButton, 25, 8, -30, -2, 130, 84, 0},
    {"FileLargeButton", nullptr, "FileLargeButtonOver", "FileLargeButtonColl", kPushButton, TEXT_FM_DELETE,
     TEXT_FM_DELETE_TIP, "FileDeleteIcon", &cFileManager::OnDeleteButton, 36, 8, -30, -2, 172, 126, 0},
    {"FileLargeButton2", nullptr, "FileLargeButton2Over", "FileLargeButton2Coll", kPushButton, TEXT_FM_ARTIST,
     TEXT_FM_ARTIST_TIP, "FileArtInfoIcon", &cFileManager::OnArtistInfoButton, 36, 5, -30, -2, 212, 0, 0},
    {"FileToggleOff", "FileToggleOn", "FileToggleOver", "FileToggleOn", kToggleButton, TEXT_FM_EDIT, TEXT_FM_EDIT_TIP,
     nullptr, &cFileManager::OnArtistEditToggle, 16, 5, -29, 1, 359, 5, 1},
    {"FileLargeButton2", nullptr, "FileLargeButton2Over", "FileLargeButton2Coll", kPushButton, TEXT_FM_SONG,
     TEXT_FM_SONG_TIP, "FileSongInfoIcon", &cFileManager::OnSongInfoButton, 29, 4, -30, -2, 255, 42, 0},
    {"FileToggleOff", "FileToggleOn", "FileToggleOver", "FileToggleOn", kToggleButton, TEXT_FM_EDIT, TEXT_FM_EDIT_TIP,
     nullptr, &cFileManager::OnSongEditToggle, 16, 5, -29, 1, 402, 47, 1},
};
// The rows that BottomButtonOffX moves: the boxes' buttons at the right.
constexpr int kFirstBoxCommand = FM_ARTIST_INFO;

// The title is a text id but the text is already in words. Both functors pass out of the caller's
// hands: the interface root receives them, or they are deleted here when there is no root. Callers
// therefore pass freshly made ones and never the members that the destructor deletes.
void ShowMessage(int title, const std::string& text, uint32_t flags, TFunctor* confirm = nullptr,
                 TFunctor* cancel = nullptr, bool force = false)
{
    if (cInterfaceGlobal* root = GetInterfaceRoot()) {
        root->ShowMessage(GetText(title), text.c_str(), flags, confirm, cancel, force);
    } else {
        delete confirm;
        delete cancel;
    }
}

// The pointer leads into the setting's own string, so it is good only until that setting changes.
// Use it at once or copy it. A setting that does not exist gives an empty text.
const char* SettingText(size_t index)
{
    const Preferences::cPrefString* setting = GetPrefString(index);
    return setting ? setting->value.c_str() : "";
}

bool IsWritableFolder(const std::string& folder)
{
    struct stat info{};
    // Creating a file in a folder needs both write and search permission on it, hence the two
    // access bits. The S_ISDIR test also turns away a path that has become something other than a
    // folder.
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace

cFileManager* GetFileManager()
{
    // The manager is reached through the arranger and its grid, and any of these may be absent, so
    // callers have to expect null.
    const cTrackArranger* arranger = GetTrackArranger();
    const TrackGrid* grid = arranger ? arranger->GetParentGrid() : nullptr;
    return grid ? grid->GetFileManager() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Construction
// ---------------------------------------------------------------------------------------------------------------

void cFileManager::ReadLayout(float& bottomButtonOffX)
{
    Script script;
    // Without the script or its Layout node the caller's value stays as it was, which is why the
    // constructor sets it to 0 beforehand.
    if (!OpenLayoutScript("FileManager", script) || !script.EnterNode("Layout"))
        return;
    // The key is optional, so its absence is not to be reported.
    script.SetReportMissing(false);
    script.GetFloat("BottomButtonOffX", bottomButtonOffX);
    script.LeaveNode();
}

cFileManager::cFileManager(cInterfaceObject* parentObject) : cRavoUtility(parentObject)
{
    float bottomButtonOffX = 0.0f;
    ReadLayout(bottomButtonOffX);
    // A shade that darkens towards the bottom, behind the bar and the boxes.
    const float shadeW = ScaledX(1024.0f);
    const float shadeH = ScaledY(201.0f);
    children.AddChild(new cInterfaceUntexturedRect(0.0f, 0.0f, 0x00000000, shadeW, 0.0f, 0x00000000, 0.0f, shadeH,
                                                   0xC0000000, shadeW, shadeH, 0xC0000000),
                      0.0f, 494.0f, -1, this, CHILD_OWNED);
    autoArchive_ = ReadAutoArchiveSetting() ? 1 : 0;

    auto* bar = new cInterfaceComponent(this);
    // One pass per table row makes the button, binds its handler and places it. The bar owns the
    // buttons through its child list, and commands_ only borrows them.
    for (int row = 0; row < FM_COMMAND_COUNT; ++row) {
        const FileManagerCommandRow& command = kCommands[row];
        const ButtonDescriptor face = {command.off, command.on, command.over, command.collision,
                                       GetText(command.toolTip), 0, command.flags};
        Font* font = FindInterfaceFont(command.font == 1 ? "Goth_12pt" : "Goth_bold_plugin_comp");
        auto* button = new cInterfaceButtonCaption(bar, &face, GetText(command.caption), command.icon, nullptr, font);
        button->SetListener(new TSpecificFunctor<cFileManager>(this, command.handler), 0);
        button->SetIconOffset(command.iconX, command.iconY);
        button->SetCaptionOffset(command.captionX, command.captionY);
        // A layout offset of 10 would move the artist button from 212 to 222, while Open stays at
        // 45.
        const float atX = command.x + (row >= kFirstBoxCommand ? bottomButtonOffX : 0.0f);
        bar->children.AddChild(button, atX, command.y, -1, bar, CHILD_OWNED);
        commands_[row] = button;
    }
    bar->children.AddChild(new cInterfaceSprite(FindInterfaceSprite("FileMainLogo")), 0.0f, 33.0f, -1, bar,
                           CHILD_OWNED);
    // The bar scales its own children here; its place on the screen is scaled with the manager's
    // other children at the end of the constructor.
    bar->children.ScaleAll();
    children.AddChild(bar, 33.0f, 498.0f, -1, this, CHILD_OWNED);

    componentList_ = new cSongComponentListSingle(this, kComponentListWidth, 379.0f, FindInterfaceFont("Goth_15pt"), 0x400);
    children.AddChild(componentList_, 21.0f, 31.0f, -1, this, CHILD_OWNED);
    fileList_ = new cFileInfoListMulti(this, 666.0f, 396.0f, 3, FindInterfaceFont("Goth_bold_plugin_comp"), 0xC00);
    // The browser asks this for each picture file it comes across, so the answer follows the boxes
    // as they are at that moment. Before the boxes exist GetPictureTarget gives null and no
    // pictures are listed.
    fileList_->picturesWanted = [this] { return GetPictureTarget() != nullptr; };
    children.AddChild(fileList_, 263.0f, 11.0f, -1, this, CHILD_OWNED);

    // Both boxes are placed at the same spot, so only one is meant to be visible at a time; the
    // two info buttons swap them.
    songBox_ = MakeProfileBox("Song", TEXT_FM_SONG, SETTING_SONG_NAME, SETTING_SONG_INFO);
    artistBox_ = MakeProfileBox("Artist", TEXT_FM_ARTIST, SETTING_ART_NAME, SETTING_ART_INFO);
    artistBox_->Show(true);

    // These functors belong to the manager and are deleted in its destructor. Dialogs get functors
    // of their own, because ShowMessage gives away those it receives.
    deleteCallback_ = new TSpecificFunctor<cFileManager>(this, &cFileManager::DeleteFile);
    saveCallback_ = new TSpecificFunctor<cFileManager>(this, &cFileManager::OnSaveButton);
    exportCallback_ = new TSpecificFunctor<cFileManager>(this, &cFileManager::StartExport);
    cancelCallback_ = new TSpecificFunctor<cFileManager>(this, &cFileManager::SetDialogCancelFlag);

    utilityWord = static_cast<uint32_t>(ScaledY(kScreenY));
    // The extensions have to be known before the first listing, or the files of plug-in kinds
    // would be missing from it.
    BuildAcceptedExtensions();
    fileList_->Refresh();
    componentList_->SelectTab(nullptr, -1);
    children.ScaleAll();
    CreateFolders(kAutoArchiveFolder, true);
    // From here on LoadSave can reach the profile boxes through GetProfile and SetProfile, so both
    // boxes are built before the manager registers. The destructor takes the registration back.
    LoadSave::SetProfileStore(this);
    songCleared_ = new TSpecificFunctor<cFileManager>(this, &cFileManager::OnSongCleared);
    // The pointer is kept because the destructor needs the same one to remove the listener before
    // deleting it.
    GetSongData().AddClearListener(songCleared_);
}

uint32_t cFileManager::OnSongCleared(void*, void*)
{
    ResetProfileBoxes();
    return 0;
}

cProfileInfoBox* cFileManager::MakeProfileBox(const char* boxName, int captionText, size_t titleSetting,
                                              size_t infoSetting)
{
    // Builds one box from its background, title field, picture and text pane. The starting texts
    // come from the two settings, and the box joins the manager's children, which own it; songBox_
    // and artistBox_ are borrowed pointers.
    auto* box = new cProfileInfoBox(boxName);
    box->parent = this;
    box->SetCaption(GetText(captionText));
    box->children.AddChild(new cInterfaceSprite(FindInterfaceSprite("FileManagerMain2_1")), 0.0f, 0.0f, -1, box,
                           CHILD_OWNED);
    // Both pieces are drawn at the resolution's scale, so the second stands where the first ends at either.
    box->children.AddChild(new cInterfaceSprite(FindInterfaceSprite("FileManagerMain2_2")), 512.0f, 0.0f, -1, box,
                           CHILD_OWNED);
    box->CreateTitleEdit(SettingText(titleSetting));
    box->SetPicture(nullptr);
    auto* pane = new cInterfaceTextPane(box, SettingText(infoSetting), FindInterfaceFont("Goth_15pt"), 360.0f, 119.0f,
                                        kWhiteColour, 0, PANE_TEXTURED_SCROLL_BAR | PANE_EDIT_FIELD);
    pane->textOffsetX = ScaledX(-358.0f);
    box->SetTextPane(pane);
    box->children.AddChild(pane, 532.0f, 33.0f, -1, box, CHILD_OWNED);
    // Edit mode is set once the title field and the pane are in place, so both start out locked.
    box->SetEditMode(false);
    box->children.ScaleAll();
    children.AddChild(box, 462.0f, 498.0f, -1, this, CHILD_OWNED);
    return box;
}

cFileManager::~cFileManager()
{
    // The worker uses this object, so it has to end before anything is torn down; destroying a
    // thread that is still joinable would also terminate the program. With an export running, this
    // waits until the mixdown returns.
    JoinExport();
    // The listener leaves the song's list before it is deleted, or a later clearing of the song
    // would call a dead functor.
    GetSongData().RemoveClearListener(songCleared_);
    delete songCleared_;
    // Only the manager's own registration is withdrawn; a store that has replaced it since stays
    // in place.
    if (LoadSave::GetProfileStore() == this)
        LoadSave::SetProfileStore(nullptr);
    // The texts are read out of the boxes here because the boxes go with the child list, after
    // this body has run.
    if (artistBox_)
        artistBox_->StoreTexts(SETTING_ART_INFO, SETTING_ART_NAME);
    if (songBox_)
        songBox_->StoreTexts(SETTING_SONG_INFO, SETTING_SONG_NAME);
    delete deleteCallback_;
    delete saveCallback_;
    delete exportCallback_;
    delete cancelCallback_;
}

cInterfaceButtonCaption* cFileManager::GetCommandButton(int32_t command) const
{
    // A number outside the table gives null instead of reading past the array.
    return command >= 0 && command < FM_COMMAND_COUNT ? commands_[command] : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The screen
// ---------------------------------------------------------------------------------------------------------------

void cFileManager::Render(float atX, float atY)
{
    // The worker only raises this flag, and the dialogs and lists are dealt with here, on the
    // drawing side. The exchange reads and clears it in one step, so each finished export is
    // handled once.
    if (exportEnded_.exchange(0))
        FinishExport();
    x = atX;
    y = atY;
    cRavoUtility::Render(atX, atY);
}

void cFileManager::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    (void)parameter;
    if (!fileList_ || sender != fileList_)
        return;
    if (message == MSG_ENTRY_SINGLE_CLICKED) {
        // A click reported while the left button is still held is passed over, so a preview starts
        // only with the button up.
        if (GetGlobalScope().inputState.GetLeftButton().down)
            return;
        if (auto* entry = dynamic_cast<cFileInfoListEntry*>(fileList_->GetSelectedEntry()))
            entry->Preview();
    } else if (message == MSG_CLOSE_UTILITY) {
        // The cast fails when the parent is not the track grid, and then the close request has no
        // effect.
        if (auto* root = dynamic_cast<TrackGrid*>(parent))
            root->SetScreen(SCREEN_TRACK, false);
    }
}

void cFileManager::Reselect()
{
    // Both lists are built anew, so entries fetched from the browser before this call are gone
    // after it.
    if (fileList_)
        fileList_->Refresh();
    if (componentList_)
        componentList_->SelectTab(nullptr, -1);
}

void cFileManager::Open()
{
    // Close emptied the browser, so its rows have to be read again here; this also picks up what
    // changed on disk in the meantime.
    Reselect();
    pendingNextScreen = -1;
}

bool cFileManager::Close(int32_t nextScreenId)
{
    // The preview stops and the browser's rows are cleared before the next screen takes over. The
    // result is always true, so this screen never refuses to close.
    if (componentList_)
        componentList_->StopPreview();
    if (fileList_)
        fileList_->Clear(true);
    pendingNextScreen = nextScreenId;
    return true;
}

void cFileManager::ActivateSelected()
{
    // With nothing selected the cast gives null and the call does nothing.
    if (auto* entry = fileList_ ? dynamic_cast<cFileInfoListEntry*>(fileList_->GetSelectedEntry()) : nullptr)
        entry->Activate();
}

cProfileInfoBox* cFileManager::GetPictureTarget() const
{
    if (!artistBox_ || !songBox_)
        return nullptr;
    // A box takes pictures only when it is both visible and in edit mode. The artist's box is
    // asked first, so it would win if both qualified.
    if (artistBox_->IsShown() && artistBox_->IsEditMode())
        return artistBox_;
    if (songBox_->IsShown() && songBox_->IsEditMode())
        return songBox_;
    return nullptr;
}

// The artist's details outlive a song and return to the stored settings, while the song's box
// falls back to the default texts of the current language.
void cFileManager::ResetProfileBoxes()
{
    if (artistBox_) {
        artistBox_->SetTitle(SettingText(SETTING_ART_NAME));
        artistBox_->SetInfo(SettingText(SETTING_ART_INFO));
        artistBox_->SetPicture(nullptr);
    }
    if (songBox_) {
        songBox_->SetInfo(GetText(TEXT_DEFAULT_SONG_INFO));
        songBox_->SetTitle(GetText(TEXT_DEFAULT_SONG_NAME));
        songBox_->ResetPicture();
    }
}

void cFileManager::RefreshSongTab()
{
    // The tab is rebuilt only when it is the one showing; any other tab is left as it stands.
    if (componentList_ && componentList_->GetCurrentTab() == COMPONENT_TAB_TUNE)
        componentList_->SelectTab(nullptr, -1);
}

void cFileManager::RefreshAfterSave()
{
    Reselect();
}

void cFileManager::SetupNameEdit(cInterfaceEditText* field) const
{
    if (!field)
        return;
    // The field takes the list's font and the width of the selected row's sprite, so that it
    // matches the row it covers. Whichever of the two is missing leaves the field's own value
    // alone.
    if (componentList_ && componentList_->font)
        field->font = componentList_->font;
    if (const Sprite* entry = FindInterfaceSprite("RightClickSelected"))
        field->wrap = static_cast<float>(entry->GetWidth());
}

void cFileManager::OnDeviceObjectsDeleted()
{
    for (cProfileInfoBox* box : {artistBox_, songBox_})
        if (box)
            box->ForgetDeviceObjects();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Commands
// ---------------------------------------------------------------------------------------------------------------

uint32_t cFileManager::OnOpenButton(void*, void*)
{
    ActivateSelected();
    return 0;
}

uint32_t cFileManager::OnSaveButton(void*, void*)
{
    // An empty path means the browser shows the drive list, where there is no folder to save into.
    // The same test guards the export in GetExportPath.
    if (!fileList_ || fileList_->GetCurrentPath().empty()) {
        ShowMessage(TEXT_FILE_MANAGER_TITLE, GetText(TEXT_SAVE_ON_DRIVES), kInfoFlags);
        return 0;
    }
    if (componentList_)
        componentList_->SaveTicked();
    return 0;
}

uint32_t cFileManager::OnExportButton(void* sender, void* data)
{
    // The functor is bound to StartExport, so the button and a direct call of the callback take
    // the same way in.
    return exportCallback_ ? exportCallback_->Call(sender, data) : 0;
}

uint32_t cFileManager::OnArtistInfoButton(void*, void*)
{
    // The boxes are swapped only when both exist, so one is never hidden without the other to take
    // its place.
    if (artistBox_ && songBox_) {
        artistBox_->Show(true);
        songBox_->Show(false);
    }
    // The listing depends on which box is visible, since a box in edit mode brings the picture
    // files into view; so it is read again after the swap.
    Reselect();
    return 0;
}

uint32_t cFileManager::OnSongInfoButton(void*, void*)
{
    if (artistBox_ && songBox_) {
        songBox_->Show(true);
        artistBox_->Show(false);
    }
    Reselect();
    return 0;
}

uint32_t cFileManager::OnArtistEditToggle(void*, void*)
{
    if (!artistBox_)
        return 0;
    // Leaving edit mode, the artist's texts become the defaults at once.
    if (artistBox_->IsEditMode()) {
        artistBox_->StoreTexts(SETTING_ART_INFO, SETTING_ART_NAME);
        SaveArtistPrefs();
    }
    // The toggle comes after the storing, because the test above needs the mode as it was before
    // the press. The listing that follows then shows or drops the picture files.
    artistBox_->SetEditMode(!artistBox_->IsEditMode());
    Reselect();
    return 0;
}

uint32_t cFileManager::OnSongEditToggle(void*, void*)
{
    // Unlike the artist's toggle, this one writes no settings: the song's texts go there when the
    // manager is destroyed.
    if (songBox_)
        songBox_->SetEditMode(!songBox_->IsEditMode());
    Reselect();
    return 0;
}

uint32_t cFileManager::SetDialogCancelFlag(void*, void*)
{
    // This only leaves a request with the open dialog and does not stop the worker. The export is
    // over when RenderSongToWav returns, and RunExport counts E_ABORT as cancelled.
    if (cInterfaceGlobal* root = GetInterfaceRoot(); root && root->GetDialog())
        root->GetDialog()->RequestCancel();
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Export
// ---------------------------------------------------------------------------------------------------------------

bool cFileManager::GetExportPath(std::string& out) const
{
    // The result is emptied first, so a caller that gets false never sees an old path.
    out.clear();
    if (!fileList_ || fileList_->GetCurrentPath().empty())
        return false;
    const std::string fallback = GetText(TEXT_DEFAULT_SONG_NAME);
    const cTrackArranger* arranger = GetTrackArranger();
    const TrackGrid* grid = arranger ? arranger->GetParentGrid() : nullptr;
    const cTrackTopBar* top = grid ? grid->GetTopBar() : nullptr;
    // The song's name may be missing at any step of this chain, or be empty; the default song name
    // then takes its place.
    const char* name = top ? top->GetSongName() : nullptr;
    std::string folder = fileList_->GetCurrentPath();
    // A plain name such as "Night" in "/music" gives "/music/Night.wav". The root already ends in
    // a slash and does not get a second one.
    if (folder.back() != '/')
        folder += '/';
    out = folder + MakePlainFileName(name && *name ? name : fallback, fallback) + ".wav";
    return true;
}

uint32_t cFileManager::StartExport(void*, void*)
{
    // One export at a time: a press during the mixdown is ignored. This also keeps exportPath_
    // from changing while the worker reads it.
    if (exportState_.load() == EXPORT_RUNNING)
        return 0;
    std::string path;
    // Success here also proves that fileList_ is set, which the lines below rely on.
    if (!GetExportPath(path)) {
        ShowMessage(TEXT_FILE_MANAGER_TITLE, GetText(TEXT_EXPORT_ON_DRIVES), kInfoFlags);
        return 0;
    }
    const std::string folder = fileList_->GetCurrentPath();
    if (!IsWritableFolder(folder)) {
        ShowMessage(TEXT_ERROR_TITLE, std::string(GetText(TEXT_FOLDER_NOT_WRITABLE)) + folder, kWarningFlags);
        return 0;
    }
    // The path is kept before the question is asked, since the confirmation arrives later in a
    // call that does not carry it. An answer of no leaves it unused until the next export replaces
    // it.
    exportPath_ = path;
    if (std::filesystem::exists(path)) {
        const std::string name = std::filesystem::path(path).filename().string();
        ShowMessage(TEXT_FILE_MANAGER_TITLE, std::string(GetText(TEXT_EXPORT_OVERWRITE)) + name, kQuestionFlags,
                    new TSpecificFunctor<cFileManager>(this, &cFileManager::OnExportOverwriteConfirmed));
        return 0;
    }
    StartExportWorker(path);
    return 0;
}

uint32_t cFileManager::OnExportOverwriteConfirmed(void*, void*)
{
    // The question's dialog closes after this call; the progress takes its place.
    StartExportWorker(exportPath_);
    return 0;
}

void cFileManager::StartExportWorker(const std::string& path)
{
    // A thread that has finished still counts as joinable until it is joined, and assigning a new
    // one over it would terminate the program.
    JoinExport();
    exportPath_ = path;
    // The live transport stops first: the mixdown drives it alone until it is done.
    if (cTrackArranger* arranger = GetTrackArranger(); arranger && GetSongTransport().IsPlaying())
        arranger->StopPlayback(true);
    // The interface sounds stay off for the whole mixdown; FinishExport turns them on again
    // whatever the outcome.
    EnableInterfaceSounds(false);
    ShowMessage(TEXT_FILE_MANAGER_TITLE, GetText(TEXT_EXPORTING), kProgressFlags, nullptr,
                new TSpecificFunctor<cFileManager>(this, &cFileManager::SetDialogCancelFlag), true);
    // The range is set after the dialog has been put up, since it applies to the progress shown
    // there.
    ModalSetProgressRange(100, 0, true);
    // Both values are set before the thread starts. Set afterwards, they could overwrite the
    // result of a worker that ended very quickly, and the end would never be noticed.
    exportState_.store(EXPORT_RUNNING);
    exportEnded_.store(0);
    exportThread_ = std::thread([this] { RunExport(); });
}

void cFileManager::RunExport()
{
    // This runs on the worker thread. Apart from the mixdown it touches only exportPath_ and the
    // two atomics, and leaves every dialog and list to FinishExport.
    const HRESULT result = GetSoundDriver().RenderSongToWav(exportPath_.c_str());
    ExportState ended = EXPORT_DONE;
    // E_ABORT is itself a failing code, so it has to be tested before FAILED, or a cancelled
    // export would be reported as an error.
    if (result == E_ABORT)
        ended = EXPORT_CANCELLED;
    else if (FAILED(result))
        ended = EXPORT_FAILED;
    // The outcome is stored before the flag that announces it, so once Render sees the flag,
    // FinishExport reads the final state.
    exportState_.store(ended);
    exportEnded_.store(1);
}

void cFileManager::JoinExport()
{
    // A thread that was never started or is already joined is not joinable, so this may be called
    // at any time and more than once.
    if (exportThread_.joinable())
        exportThread_.join();
}

void cFileManager::FinishExport()
{
    // The worker raises its flag as its last step, so this wait is short.
    JoinExport();
    EnableInterfaceSounds(true);
    switch (exportState_.load()) {
    case EXPORT_DONE:
        ShowMessage(TEXT_FILE_MANAGER_TITLE, GetText(TEXT_EXPORT_DONE), kDoneFlags, nullptr, nullptr, true);
        break;
    case EXPORT_FAILED:
        ShowMessage(TEXT_ERROR_TITLE, GetText(TEXT_EXPORT_FAILED), kWarningFlags, nullptr, nullptr, true);
        break;
    // A cancelled export has nothing to tell, so its progress dialog is simply closed. The other
    // two outcomes force their message up instead.
    default:
        CloseFileProgress();
        break;
    }
    // The new file, or what is left of a stopped one, shows up at the browser's next drawing; the
    // rows are not rebuilt from here.
    if (fileList_)
        fileList_->RequestRefresh();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Delete
// ---------------------------------------------------------------------------------------------------------------

uint32_t cFileManager::OnDeleteButton(void*, void*)
{
    auto* entry = fileList_ ? dynamic_cast<cFileInfoListEntry*>(fileList_->GetSelectedEntry()) : nullptr;
    if (!entry)
        return 0;
    const std::string& path = entry->GetPath();
    struct stat info{};
    // Only the program's own kinds of file, plain and writable: no folder, no drive, nothing protected.
    const bool plainFile = lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    const std::string name = std::filesystem::path(path).filename().string();
    // Removing a file changes its folder, so the folder's permissions are checked as well as the
    // file's own mark.
    const std::string parentFolder = std::filesystem::path(path).parent_path().string();
    // Read-only is the file's own mark, whoever runs the program: a file without its owner's write bit.
    const bool writable = plainFile && (info.st_mode & S_IWUSR) != 0 && !name.empty() && name[0] != '.' &&
                          access(parentFolder.c_str(), W_OK | X_OK) == 0;
    const std::string extension = std::filesystem::path(path).extension().string();
    // The extension from std::filesystem includes its dot, as in ".wav", so one character is cut
    // off before the lookup. A name that ends in a dot has the extension "." and is refused by the
    // size test.
    const bool accepted = extension.size() > 1 && IsAcceptedExtension(extension.substr(1));
    if (!writable || !accepted) {
        char text[1024];
        const AppSettings* settings = GetGlobalScope().appSettings;
        std::snprintf(text, sizeof(text), GetText(TEXT_CANNOT_DELETE), settings ? settings->GetAppName().c_str() : "");
        ShowMessage(TEXT_FILE_MANAGER_TITLE, text, kWarningFlags);
        return 0;
    }
    pendingDelete_ = entry;
    // The path is copied because the row may be rebuilt before the question is answered.
    // DeleteFile works from this text and not from the entry.
    pendingDeletePath_ = path;
    deleteQuestion_ = std::string(GetText(TEXT_DELETE_QUESTION)) + name + GetText(TEXT_DELETE_QUESTION_END);
    ShowMessage(TEXT_DELETE_TITLE, deleteQuestion_, kYesNoFlags,
                new TSpecificFunctor<cFileManager>(this, &cFileManager::DeleteFile));
    return 0;
}

uint32_t cFileManager::DeleteFile(void*, void*)
{
    // An empty path means that no deletion is waiting, so a stray call changes nothing.
    if (pendingDeletePath_.empty())
        return 0;
    const std::string path = pendingDeletePath_;
    // With auto-archive on, the copy is made first and the file moves only if that succeeded; with
    // it off, the file moves straight away. It goes to the trash and is not erased.
    FileManagerArchive archive(fileList_ ? fileList_->GetCurrentPath() : std::string(), IsAutoArchive());
    // A copy that cannot be made is shown, and the file stays where it is.
    if (!IsAutoArchive() || archive.BackupFile(path)) {
        std::string error;
        if (!MoveToTrash(path, &error)) {
            WriteDebugLog("Error deleting, %s, %s\n", path.c_str(), error.c_str());
            ShowMessage(TEXT_ERROR_TITLE,
                        std::string(GetText(TEXT_DELETE_FAILED)) + std::filesystem::path(path).filename().string(),
                        kWarningFlags);
        }
    }
    // The lists are read again whether or not the file moved, so they show what is really on disk.
    if (fileList_)
        fileList_->Refresh();
    if (componentList_)
        componentList_->SelectTab(nullptr, -1);
    pendingDelete_ = nullptr;
    // Clearing the path ends the request; another call needs a new question first.
    pendingDeletePath_.clear();
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Profiles
// ---------------------------------------------------------------------------------------------------------------

void cFileManager::GetProfile(int box, SongProfileRecord& out)
{
    // Box 0 is the artist and any other number the song. SetProfile uses the same mapping, and the
    // two have to agree or a loaded song would put its texts in the wrong box. Without the box the
    // record is left untouched.
    cProfileInfoBox* which = box == 0 ? artistBox_ : songBox_;
    if (which)
        which->GetRecord(out);
}

void cFileManager::SetProfile(int box, const SongProfileRecord& record)
{
    if (cProfileInfoBox* which = box == 0 ? artistBox_ : songBox_)
        which->ApplyRecord(record);
}
