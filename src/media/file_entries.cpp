// The browser's rows: the common row, folders, drive places, pictures, plug-in files and songs.
#include "media/file_entries.h"

#include <strings.h>
#include <unistd.h>

#include "audio/sound_driver.h"
#include "core/global_scope.h"
#include "core/screen_scale.h"
#include "core/text_formats.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gfx/sprite_manager.h"
#include "gfx/text_fit.h"
#include "media/file_info_list.h"
#include "media/file_manager.h"
#include "media/profile_info_box.h"
#include "media/song_component_list.h"
#include "platform/text/code_page.h"
#include "song/load_save.h"
#include "song/song_data.h"
#include "ui/interface_dialog.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"
#include "ui/interface_sprite.h"

namespace {

// Draws the rows of the file browser and carries out what a double click on them does. A row's
// drawing also does its work: RenderItem paints, lets the kind add its own texts, then UpdateMouse
// sets the tool tip and may call Activate. Folders and drives change the list's history and ask
// for a refresh, while a picture goes to the profile box that wants one. A song is loaded in
// steps, one chunk for each drawing of its row, with the sound driver paused until EndLoad. The
// base Activate is the closing step that confirms and picks the tab.
constexpr float kNameOffsetX = 18.0f;
constexpr uint32_t kSongQuestionFlags = 0x1600; // yes and no with the question icon

// Without an interface root the message is dropped silently.
void ShowFileMessage(int title, int text, uint32_t flags)
{
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(GetText(title), GetText(text), flags, nullptr, nullptr, false);
}

} // namespace

// Before there is a sprite manager every pointer is null and the next call tries again, so callers
// check each sprite before use. The returned object is static and is refilled in place when the
// manager changes.
const FileRowSprites& GetFileRowSprites()
{
    static FileRowSprites sprites;
    static const SpriteManager* lookedUpIn = nullptr;
    // Looked up once a sprite manager: the sprites live as long as it does.
    const SpriteManager* manager = GetGlobalScope().spriteManager;
    if (manager && manager != lookedUpIn) {
        lookedUpIn = manager;
        sprites.song = FindInterfaceSprite("FileSongBox");
        sprites.wave = FindInterfaceSprite("FileWaveBox");
        sprites.clip = FindInterfaceSprite("FileClipBox");
        sprites.folder = FindInterfaceSprite("FileFolderBox");
        sprites.drive = FindInterfaceSprite("DriveFolderBox");
        sprites.cd = FindInterfaceSprite("CDFolderBox");
        sprites.bitmap = FindInterfaceSprite("FileBitmapBox");
        sprites.preset = FindInterfaceSprite("FilePresetBox");
        sprites.selected = FindInterfaceSprite("FileSelected");
    }
    return sprites;
}

// Closes whichever dialog the root has at that moment. Call it before showing a result message, or
// that message could be the one closed.
void CloseFileProgress()
{
    cInterfaceGlobal* root = GetInterfaceRoot();
    if (root && root->GetDialog())
        SendMessage(root->GetDialog(), root, MSG_DIALOG_CLOSED, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The common row
// ---------------------------------------------------------------------------------------------------------------

cFileInfoListEntry::cFileInfoListEntry(cFileInfoListMulti* list, const std::string& path, Sprite* rowIcon,
                                       uint64_t size, int64_t created)
    : cListEntry(list, path.c_str(), rowIcon, nullptr, LIST_DATA_BORROWED), fileSize(size), creationTime(created)
{
    const FileRowSprites& sprites = GetFileRowSprites();
    // The width must be set before SetDisplayName, which fits the name into it.
    width = sprites.selected ? static_cast<float>(sprites.selected->GetWidth()) + ScaledX(2.0f) : 0.0f;
    height = GetHeight();
    SetDisplayName(path);
}

cFileInfoListEntry::~cFileInfoListEntry()
{
    // The input state may still hold this row as the object being dragged, and would otherwise
    // keep a pointer to a deleted row.
    GetGlobalScope().inputState.ForgetDragObject(this);
}

// Takes a full path, since FitTextToWidth keeps only the part after the last separator. If scaling
// changes nothing, a row 300 wide with a textRoom of 64 leaves 300 - 8 - 64 = 228 for the name.
void cFileInfoListEntry::SetDisplayName(const std::string& name, float textRoom)
{
    FitTextToWidth(NarrowUtf8(name), displayName, FindInterfaceFont("Goth_bold_plugin"),
                   width - ScaledX(8.0f) - ScaledX(textRoom));
}

float cFileInfoListEntry::GetHeight() const
{
    // Row size follows the highlight sprite plus a gap of 2 design pixels; without the sprite it
    // falls back to 1, so a row never has zero height.
    const Sprite* selected = GetFileRowSprites().selected;
    return selected ? static_cast<float>(selected->GetHeight()) + GetGlobalScope().resolution.ScaledY(2.0f) : 1.0f;
}

float cFileInfoListEntry::GetWidth() const
{
    const Sprite* selected = GetFileRowSprites().selected;
    return selected ? static_cast<float>(selected->GetWidth()) + ScaledX(2.0f) : 1.0f;
}

cFileInfoListMulti* cFileInfoListEntry::GetFileList() const
{
    // Null when the parent is not a file list; the callers test for it.
    return dynamic_cast<cFileInfoListMulti*>(parent);
}

void cFileInfoListEntry::RenderItem(float atX, float atY, bool selected, bool)
{
    // The position is kept because UpdateMouse builds the tool tip area from it later in this same
    // call.
    x = atX;
    y = atY;
    const cFileInfoListMulti* list = GetFileList();
    const uint32_t listColour = list ? list->textColour : kWhiteColour;
    // Stored for the kinds' own texts, which read it through EntryColour in RenderExtras, so it
    // must be set before that call.
    entryColour_ = selected && list ? list->selectedTextColour : listColour;
    if (icon)
        icon->Draw(atX, atY, HasFlags(OBJ_GREYED) ? kGreyColour : listColour);
    const Sprite* highlight = GetFileRowSprites().selected;
    // A selected row always has the highlight; a row merely under the mouse loses it while
    // something is being dragged.
    if (highlight && (selected || (IsMouseOver() && !GetGlobalScope().inputState.IsDragging())))
        highlight->Draw(atX, atY, kWhiteColour);
    if (Font* font = list ? list->font : nullptr)
        font->DrawText(atX + kNameOffsetX, atY + height - 3.0f - font->lineHeight - 3.0f, displayName.c_str(),
                       entryColour_, 0);
    RenderExtras(atX, atY);
    // Comes last, as a double click can run Activate from here, and nothing in this method touches
    // the row afterwards.
    UpdateMouse();
}

void cFileInfoListEntry::UpdateMouse()
{
    if (HasFlags(OBJ_DISABLED) || !IsMouseOver() || !IsMouseInHitShape())
        return;
    GlobalScope& scope = GetGlobalScope();
    // The edges are the last pixels inside the row, hence the minus 1: x 10 and width 100 give a
    // right edge of 109.
    const float area[4] = {x, y, x + width - 1.0f, y + height - 1.0f};
    scope.toolTip.SetText(NarrowUtf8(GetPath()).c_str(), area, static_cast<uint32_t>(objectId), 0, nullptr);
    MouseButton& left = scope.inputState.GetLeftButton();
    if (left.JustPressed() && left.IsDoubleClick()) {
        // Must be set before Activate, which reads it to skip the confirmation.
        quiet = 1;
        Activate();
    }
}

void cFileInfoListEntry::Activate()
{
    if (!quiet)
        ShowFileMessage(TEXT_FILE_MANAGER_TITLE, TEXT_ITEM_ADDED, kFileDoneFlags);
    // Quiet holds for one activation only, so the next one confirms again unless it is set anew.
    quiet = 0;
    // The component list shows the tab of what was opened.
    cFileInfoListMulti* list = GetFileList();
    auto* files = list ? dynamic_cast<cFileManager*>(list->parent) : nullptr;
    // Kinds 0 to 2 are also the tab numbers, so the kind can be passed directly; other kinds have
    // no tab and leave the choice alone.
    if (files && files->GetComponentList() && GetFileKind() >= FILE_KIND_SONG && GetFileKind() <= FILE_KIND_CLIP)
        files->GetComponentList()->SelectTab(nullptr, GetFileKind());
}

// The sorted array holds entry pointers, so a and b point to pointers. Rows that are not file rows
// go last, and folders come before everything else in both sort modes.
int cFileInfoListEntry::SortCompare(const void* a, const void* b)
{
    const auto* first = dynamic_cast<const cFileInfoListEntry*>(*static_cast<cInterfaceEntry* const*>(a));
    const auto* second = dynamic_cast<const cFileInfoListEntry*>(*static_cast<cInterfaceEntry* const*>(b));
    if (!first || !second)
        return first ? -1 : second ? 1 : 0;
    const bool firstFolder = dynamic_cast<const cFolderListEntry*>(first) != nullptr;
    const bool secondFolder = dynamic_cast<const cFolderListEntry*>(second) != nullptr;
    if (firstFolder != secondFolder)
        return firstFolder ? -1 : 1;
    const cFileInfoListMulti* list = first->GetFileList();
    if (list && list->IsTimeSorted()) {
        if (first->creationTime == second->creationTime)
            return 0;
        // Compared rather than subtracted, because a 64-bit difference may not fit the int result.
        // A row created at 200 goes before one created at 100.
        return first->creationTime > second->creationTime ? -1 : 1;
    }
    return strcasecmp(first->GetPath().c_str(), second->GetPath().c_str());
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Folders, drive places, pictures
// ---------------------------------------------------------------------------------------------------------------

void cFolderListEntry::Activate()
{
    cFileInfoListMulti* list = GetFileList();
    if (!list)
        return;
    const std::string& path = GetPath();
    // Enter gets only the last part of the path: "/home/music/Loops" gives "Loops". Without a
    // separator find_last_of returns npos, plus 1 is 0, and the whole text is used. The refresh is
    // asked for only when Enter accepts the folder.
    if (list->GetHistory().Enter(path.substr(path.find_last_of('/') + 1)))
        list->RequestRefresh();
}

// Size and creation time are 0 for every place, so under the time sort drive rows compare as
// equal.
cDriveListEntry::cDriveListEntry(cFileInfoListMulti* list, const std::string& place, bool isCD)
    : cFileInfoListEntry(list, place, isCD ? GetFileRowSprites().cd : GetFileRowSprites().drive, 0, 0),
      cdDrive(isCD ? 1 : 0)
{
    // The whole place, not only its last folder: "/" and "/media/usb" say where they are.
    std::string shown;
    // Replaces the short name the base constructor has set, and uses the width set there.
    FitPathToWidth(NarrowUtf8(place), shown, FindInterfaceFont("Goth_bold_plugin"), width - ScaledX(8.0f));
    displayName = shown;
}

void cDriveListEntry::Activate()
{
    cFileInfoListMulti* list = GetFileList();
    if (!list)
        return;
    // A drive without its disc mounted, or a place that cannot be read, is not entered.
    const std::string folder = cdDrive ? FindMountPoint(list->mountTable, GetPath()) : GetPath();
    if (folder.empty() || access(folder.c_str(), R_OK | X_OK) != 0)
        return;
    // The whole path is entered here, whereas a folder row passes only its name.
    if (list->GetHistory().Enter(folder))
        list->RequestRefresh();
}

void cBmpListEntry::Activate()
{
    cFileInfoListMulti* list = GetFileList();
    auto* files = list ? dynamic_cast<cFileManager*>(list->parent) : nullptr;
    // Without a box waiting for a picture a double click does nothing. The base Activate is not
    // called, so no confirmation appears.
    if (cProfileInfoBox* box = files ? files->GetPictureTarget() : nullptr)
        box->SetPicture(GetPath().c_str());
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Songs
// ---------------------------------------------------------------------------------------------------------------

cSongListEntry::cSongListEntry(cFileInfoListMulti* list, const std::string& path, uint64_t size, int64_t created,
                               int32_t lengthSeconds)
    : cFileInfoListEntry(list, path, GetFileRowSprites().song, size, created), songSeconds(lengthSeconds)
{
    // The base constructor fitted the name to the full row; it is fitted again to leave room for
    // the length at the right.
    SetDisplayName(path, kRowTextRoom);
}

cSongListEntry::~cSongListEntry()
{
    // A row that goes mid-load finishes the song first, so the driver does not stay paused on half a song.
    while (loading_ && !GetSongData().ReadNextSongChunk()) {
    }
    // Still set here only if the loop above has just finished the song. The result is not
    // reported, as the row is going away.
    if (loading_) {
        CloseFileProgress();
        EndLoad();
    }
}

void cSongListEntry::Activate()
{
    cInterfaceGlobal* root = GetInterfaceRoot();
    // LoadSong runs later, and only if the question is answered with yes. Without a root nobody
    // can be asked, so the song is loaded at once. The confirmation and tab change wait for
    // StepLoad.
    if (GetSongData().IsModified() && root) {
        root->ShowMessage(::GetText(TEXT_CONFIRM_TITLE), ::GetText(TEXT_DISCARD_SONG_QUESTION), kSongQuestionFlags,
                          new TSpecificFunctor<cSongListEntry>(this, &cSongListEntry::LoadSong), nullptr, false);
        return;
    }
    LoadSong(nullptr, nullptr);
}

// The two unused parameters give it the signature the functor calls. It only opens the song; the
// return value is 0 even when opening fails, and the user learns of that from the message.
uint32_t cSongListEntry::LoadSong(void*, void*)
{
    if (cInterfaceGlobal* root = GetInterfaceRoot()) {
        root->ShowMessage(::GetText(TEXT_FILE_MANAGER_TITLE), ::GetText(TEXT_LOADING_FILE), kFileProgressNoButtons,
                          nullptr, nullptr, true);
        if (cInterfaceDialog* dialog = root->GetDialog())
            dialog->SetProgress(0, false);
    }
    GetSoundDriver().SetPaused(true);
    // From here on StepLoad reads chunks, and the destructor knows it has a load to finish.
    loading_ = 1;
    if (FAILED(GetSongData().OpenSong(GetPath().c_str()))) {
        // Undoes the dialog, the flag and the pause before the error is shown, so no later drawing
        // tries to read from a song that did not open.
        CloseFileProgress();
        EndLoad();
        ShowFileMessage(TEXT_ERROR_TITLE, TEXT_CANNOT_OPEN_SONG, kFileErrorFlags);
    }
    return 0;
}

void cSongListEntry::StepLoad()
{
    // ReadNextSongChunk returns true once the song is complete; until then each call reads one
    // chunk and leaves. The flag is tested first, so idle rows never touch the loader.
    if (!loading_ || !GetSongData().ReadNextSongChunk())
        return;
    CloseFileProgress();
    const HRESULT result = GetSongData().GetLoader().GetLoadResult();
    EndLoad();
    if (result == S_OK) {
        // The double click that began the load set quiet; it is cleared so that a finished load
        // does show its confirmation.
        quiet = 0;
        // Named with its class on purpose: a plain Activate would call the song's own version and
        // start loading again.
        cFileInfoListEntry::Activate();
    } else if (result > 0) {
        // A positive result means the song is loaded but with a warning. The warning takes the
        // place of the confirmation, so quiet is set and only the tab changes. A negative result
        // shows the error and leaves the tab alone.
        ShowFileMessage(TEXT_ERROR_TITLE, TEXT_SONG_LOADED_WITH_WARNING, kFileErrorFlags);
        quiet = 1;
        cFileInfoListEntry::Activate();
    } else {
        ShowFileMessage(TEXT_ERROR_TITLE, TEXT_CANNOT_OPEN_SONG, kFileErrorFlags);
    }
}

// The counterpart of the pause in LoadSong. Every way out of a load must pass through here, or the
// driver stays paused.
void cSongListEntry::EndLoad()
{
    loading_ = 0;
    GetSoundDriver().SetPaused(false);
}

void cSongListEntry::RenderExtras(float atX, float atY)
{
    if (Font* small = FindInterfaceFont("Goth_15pt")) {
        std::string length;
        FormatTime(songSeconds, length, false);
        // With FONT_RIGHT the given x is the right end of the text: a row at 100 with a width of
        // 300 has its length end at 385.
        small->DrawText(atX + width - 15.0f, atY + 1.0f, length.c_str(), HasFlags(OBJ_GREYED) ? kGreyColour : kWhiteColour,
                        FONT_RIGHT);
    }
    // Kept outside the font test, so a load goes on even when the small font is missing.
    StepLoad();
}
