// The folder browser: the listing of a folder or of the drive places, its buttons and its drawing.
//
// Index:
//   [SECTION] Accepted extensions
//   [SECTION] Drive places
//   [SECTION] The browser
//   [SECTION] Listing
//   [SECTION] The CD screen's browser
#include "media/file_info_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/global_scope.h"
#include "core/screen_scale.h"
#include "core/script.h"
#include "core/sound_fx_manager.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "fx/plugin_manager.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gfx/text_fit.h"
#include "media/file_entries.h"
#include "media/file_palette_entries.h"
#include "platform/cdrom/cdrom.h"
#include "platform/text/code_page.h"
#include "ravo_plugin.h"
#include "song/load_save.h"
#include "ui/interface_button.h"
#include "ui/interface_fonts.h"
#include "ui/interface_sprite.h"
#include "ui/radio_button.h"

namespace {

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Accepted extensions
// ---------------------------------------------------------------------------------------------------------------

std::vector<std::string>& AcceptedExtensionList()
{
    // The three built-in kinds are there from the first use, so IsAcceptedExtension already
    // answers for them before BuildAcceptedExtensions has run. The accessors share this one list.
    static std::vector<std::string> extensions{"wav", "PM7", "scl"};
    return extensions;
}

// Folders of the program's own data, not shown inside the program folder.
constexpr const char* kSystemFolders[] = {"bin/",    "bitmaps/",     "djdecks/",      "DrumWaves/", "Language/",
                                          "Meshes/", "plugins/",     "Rom/",          "Scripts/",   "Sound Clips/",
                                          "SynthWaves/", "SystemSounds/", "vocalwaves/", "html help/"};
// SampleLoops stands apart from the table above because it is hidden only in part:
// HideSystemFolder keeps the folder itself and its User Samples branch visible.
constexpr const char* kSampleLoops = "SampleLoops/";
constexpr const char* kUserSamples = "User Samples/";

// A text shorter than the prefix fails, since its terminator differs from the prefix's next
// character. The table's names end in a slash, so "binary/" does not match "bin/".
bool BeginsWithNoCase(const std::string& text, const char* prefix)
{
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// The mount table's octal escapes ("\040" for a space) undone.
std::string UnescapeMountField(const std::string& field)
{
    std::string out;
    // For "My\040Disk" the backslash is at index 2, "040" read in base 8 is 32, a space, and i
    // moves on by 3 so that the loop's own step lands on "D". A backslash without three characters
    // after it, or without a digit next, is copied as it stands.
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() + 0 && std::isdigit(static_cast<unsigned char>(field[i + 1]))) {
            out.push_back(static_cast<char>(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8)));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

// Each mount: device and mount point.
std::vector<std::pair<std::string, std::string>> ReadMountTable(const std::string& mountTable)
{
    std::vector<std::pair<std::string, std::string>> mounts;
    std::ifstream in(mountTable);
    std::string line;
    // Only the first two words of a line are used and shorter lines are skipped. The fields are
    // unescaped after the split, because a space restored earlier would cut a name in two. A table
    // that cannot be opened gives no lines and so an empty result.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string device, point;
        if (words >> device >> point)
            mounts.emplace_back(UnescapeMountField(device), UnescapeMountField(point));
    }
    return mounts;
}

bool IsVolumeFolder(const std::string& point, const std::vector<std::string>& volumeFolders)
{
    // The size test keeps out a mount point equal to the volume folder itself. With "/media/" in
    // the list, "/media/disk" passes, while "/media" already fails the comparison because it lacks
    // the final slash.
    for (const std::string& under : volumeFolders)
        if (point.compare(0, under.size(), under) == 0 && point.size() > under.size())
            return true;
    return false;
}

// Seconds since 1970 when the file was made: the birth time where the file system keeps one, else the change time.
bool StatPath(const std::string& path, bool& isFolder, uint64_t& size, int64_t& created)
{
    struct statx info{};
    // No flag against following links is passed, so a link is described by its target: a link to a
    // folder counts as a folder, and a broken link makes the call fail.
    if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_SIZE | STATX_BTIME | STATX_CTIME,
              &info) != 0)
        return false;
    isFolder = S_ISDIR(info.stx_mode);
    size = info.stx_size;
    // The mask tells which fields were really filled in. Not every file system keeps a birth time,
    // so the bit has to be tested before stx_btime is used.
    created = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec;
    return true;
}

std::string ExtensionOf(const std::string& name)
{
    // Only the last dot counts: "take.1.wav" gives "wav". A name without a dot and a name ending
    // in one both give an empty extension.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool ExtensionIs(const std::string& extension, const char* known)
{
    return strcasecmp(extension.c_str(), known) == 0;
}

} // namespace

void BuildAcceptedExtensions()
{
    std::vector<std::string>& extensions = AcceptedExtensionList();
    // The list is emptied first, so a second build replaces the plug-ins' entries instead of
    // adding them again.
    extensions.clear();
    PluginManager& plugins = GetPluginManager();
    const char* name = nullptr;
    uint32_t id = 0;
    uint32_t type = 0;
    int32_t riffSize = 0;
    // The walk ends at the first failing result. Only the id is used from what the enumeration
    // returns, to reach the plug-in object that knows its extension.
    for (HRESULT found = plugins.GetFirstPlugin(&name, &id, &type, &riffSize); SUCCEEDED(found);
         found = plugins.GetNextPlugin(&name, &id, &type, &riffSize)) {
        cRavoPlugin* plugin = plugins.GetPluginObject(id, 0);
        const char* extension = plugin ? plugin->GetFileExtension() : nullptr;
        // Null and empty extensions are left out. An empty one in the list would make
        // IsAcceptedExtension accept a name that ends in a dot.
        if (extension && *extension)
            extensions.emplace_back(extension);
    }
    // The built-in kinds go in again because the clear above removed them. A plug-in that
    // registers one of them leaves it in the list twice, which the first-match search does not
    // mind.
    for (const char* own : {"wav", "PM7", "scl"})
        extensions.emplace_back(own);
}

bool IsAcceptedExtension(const std::string& extension)
{
    for (const std::string& accepted : AcceptedExtensionList())
        if (strcasecmp(accepted.c_str(), extension.c_str()) == 0)
            return true;
    return false;
}

const std::vector<std::string>& GetAcceptedExtensions()
{
    // This is the live list and not a copy, so pointers and iterators into it do not outlast the
    // next BuildAcceptedExtensions.
    return AcceptedExtensionList();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Drive places
// ---------------------------------------------------------------------------------------------------------------

const std::vector<std::string>& DefaultVolumeFolders()
{
    // The final slashes matter to IsVolumeFolder, which compares plain prefixes: with "/mnt/" a
    // mount at "/mnt2/disk" is not taken for a volume.
    static const std::vector<std::string> folders{"/media/", "/run/media/", "/mnt/"};
    return folders;
}

std::vector<DrivePlace> ListDrivePlaces(const std::string& mountTable, const std::vector<std::string>& volumeFolders)
{
    std::vector<DrivePlace> places{{"/", false}};
    const char* home = std::getenv("HOME");
    // A HOME that is unset or not absolute is skipped, and so is one that is the root, which
    // already stands first in the list.
    if (home && home[0] == '/' && std::string(home) != "/")
        places.push_back({home, false});
    for (const auto& [device, point] : ReadMountTable(mountTable)) {
        // The check runs over everything gathered so far, so a home folder that is itself a mount,
        // or a point mounted twice, appears once.
        const bool listed = std::any_of(places.begin(), places.end(), [&](const DrivePlace& p) { return p.path == point; });
        if (IsVolumeFolder(point, volumeFolders) && !listed)
            places.push_back({point, false});
    }
    // These paths name devices and not folders, and the flag carries that difference on to the row
    // that RefreshDrives makes.
    for (const std::string& drive : ListCDDrives())
        places.push_back({drive, true});
    return places;
}

std::string FindMountPoint(const std::string& mountTable, const std::string& device)
{
    // The first matching line wins when a device is mounted in several places. The names are
    // compared as exact text, so another path to the same device does not match.
    for (const auto& [mounted, point] : ReadMountTable(mountTable))
        if (mounted == device)
            return point;
    return {};
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The browser
// ---------------------------------------------------------------------------------------------------------------

cFileInfoListMulti::cFileInfoListMulti(cInterfaceObject* parentObject, float listWidth, float listHeight,
                                       int32_t columnCount, Font* rowFont, uint32_t listFlags, const char* startPath)
    : cInterfaceListMulti(parentObject, listWidth, listHeight, columnCount, rowFont, listFlags), history_(startPath)
{
    const FileRowSprites& sprites = GetFileRowSprites();
    textColour = kWhiteColour;
    selectedTextColour = 0xFFFFC040;
    // Rows and columns grow to hold the selection sprite plus a margin of 2 scaled units. Without
    // the sprite the base list's own sizes stay.
    if (sprites.selected) {
        SetRowHeight(static_cast<float>(sprites.selected->GetHeight()) + ScaledY(2.0f));
        columnWidth = std::max(columnWidth, static_cast<float>(sprites.selected->GetWidth()) + ScaledX(2.0f));
    }
    // The cast drops a row that would fit only in part: a height of 396 with rows of 20 gives 19.8
    // and so 19. At least one row is kept even when the list is lower than a row. It has to follow
    // SetRowHeight, which settles the divisor.
    visibleRows = std::max(1, static_cast<int32_t>(height / rowHeight));
    pathFont_ = FindInterfaceFont("Goth_bold_plugin");

    children_.AddChild(new cInterfaceSprite(FindInterfaceSprite("FileManagerMain1")), 20, 21, -1, this, CHILD_OWNED);
    const ButtonDescriptor backDescriptor{"FileBack", nullptr, "FileBackOver", "FileColl", GetText(TEXT_BACK_TIP), 0,
                                          BUTTON_MOMENTARY | BUTTON_HAS_OVER};
    const ButtonDescriptor forwardDescriptor{"FileForward", nullptr, "FileForwardOver", "FileColl",
                                             GetText(TEXT_FORWARD_TIP), 0, BUTTON_MOMENTARY | BUTTON_HAS_OVER};
    const ButtonDescriptor upDescriptor{"FileUp", nullptr, "FileUpOver", "FileColl", GetText(TEXT_UP_TIP), 0,
                                        BUTTON_MOMENTARY | BUTTON_HAS_OVER};
    const ButtonDescriptor closeDescriptor{"FileManagerClose", "FileManagerCloseSelect", "FileManagerCloseOver",
                                           "FileManagerCloseColl", GetText(TEXT_CLOSE_TIP), 0, BUTTON_MOMENTARY};
    back_ = new cInterfaceButton(this, &backDescriptor);
    forward_ = new cInterfaceButton(this, &forwardDescriptor);
    up_ = new cInterfaceButton(this, &upDescriptor);
    close_ = new cInterfaceButton(this, &closeDescriptor);
    // The four buttons report through functors, whereas the sort group below has no listener and
    // reports through HandleMessage.
    back_->SetListener(new TSpecificFunctor<cFileInfoListMulti>(this, &cFileInfoListMulti::OnBackButton), 0);
    forward_->SetListener(new TSpecificFunctor<cFileInfoListMulti>(this, &cFileInfoListMulti::OnForwardButton), 0);
    up_->SetListener(new TSpecificFunctor<cFileInfoListMulti>(this, &cFileInfoListMulti::OnUpButton), 0);
    close_->SetListener(new TSpecificFunctor<cFileInfoListMulti>(this, &cFileInfoListMulti::OnCloseButton), 0);
    children_.AddChild(back_, 0, 0, -1, this, CHILD_OWNED);
    children_.AddChild(forward_, 51, 0, -1, this, CHILD_OWNED);
    children_.AddChild(up_, 102, 0, -1, this, CHILD_OWNED);
    children_.AddChild(close_, 699, 21, -1, this, CHILD_OWNED);
    // The order of the two descriptors is the meaning of the group's value: 0 sorts by name and 1
    // by time, as OnSortButton reads it.
    sort_ = new cInterfaceRadioButton(this, 2, 1, 0, 34, 0, 0);
    const ButtonDescriptor sortDescriptors[2] = {
        {"FileAlphaSortOff", "FileAlphaSortOn", nullptr, "FileSortColl", GetText(TEXT_SORT_BY_NAME_TIP), 0, 0},
        {"FileTimeSortOff", "FileTimeSortOn", nullptr, "FileSortColl", GetText(TEXT_SORT_BY_TIME_TIP), 0, 0}};
    sort_->SetButtonSprites(sortDescriptors);
    children_.AddChild(sort_, 735, 391, -1, this, CHILD_OWNED);
    // The positions given to AddChild are in unscaled layout units, so the scaling comes after the
    // last child. The values below pass through ScaledX and ScaledY themselves.
    children_.ScaleAll();

    // The scroll bar under the columns; a layout of the resolution's own may move it.
    const float barX = ScaledX(9.0f);
    const float barY = ScaledY(8.0f);
    SetScrollBarPlacement(barX, barY, width + ScaledX(6.0f));
    // The columns are not in children_, so their place inside the browser is kept here and added
    // by Render.
    listOffsetX_ = ScaledX(53.0f) + 2.0f;
    listOffsetY_ = ScaledY(61.0f);
}

cFileInfoListMulti::~cFileInfoListMulti()
{
    // The rows (and any load they still run) go before the widgets they draw beside.
    Clear(true);
}

void cFileInfoListMulti::Render(float atX, float atY)
{
    if (relist_) {
        // The request is cleared before the rebuild, so one made while Refresh runs is kept for
        // the next drawing. Doing this ahead of all drawing means the frame shows the new rows.
        relist_ = 0;
        Refresh();
    }
    children_.RenderAll(atX, atY);
    if (pathFont_) {
        std::string shown;
        // The path is converted for the font and fitted to 400 scaled units, and only the text
        // drawn is shortened; the history keeps the full path.
        FitPathToWidth(NarrowUtf8(GetCurrentPath()), shown, pathFont_, ScaledX(400.0f));
        pathFont_->DrawText(atX + ScaledX(88.0f) + 5.0f, atY + ScaledY(37.0f), shown.c_str(), kWhiteColour,
                            FONT_CENTRE_Y);
    }
    cInterfaceListMulti::Render(atX + listOffsetX_, atY + listOffsetY_);
}

void cFileInfoListMulti::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    // The second test matters while sort_ is still null: a message without a sender would
    // otherwise match it.
    if (sender == sort_ && sort_ && message == MSG_VALUE_CHANGED) {
        OnSortButton();
        return;
    }
    cInterfaceListMulti::HandleMessage(sender, message, parameter);
}

uint32_t cFileInfoListMulti::OnBackButton(void*, void*)
{
    // The history moves first and Refresh then lists whatever path it now holds. When there is no
    // step to take, only the refusal sound plays and the rows stay. Forward and Up work the same
    // way.
    if (!history_.Back())
        PlayInterfaceSound(SFX_NO);
    else
        Refresh();
    return 0;
}

uint32_t cFileInfoListMulti::OnForwardButton(void*, void*)
{
    if (!history_.Forward())
        PlayInterfaceSound(SFX_NO);
    else
        Refresh();
    return 0;
}

uint32_t cFileInfoListMulti::OnUpButton(void*, void*)
{
    if (!history_.Up())
        PlayInterfaceSound(SFX_NO);
    else
        Refresh();
    return 0;
}

uint32_t cFileInfoListMulti::OnCloseButton(void*, void*)
{
    // The browser does not close anything itself. The parent receives the message with the browser
    // as sender, and cFileManager::HandleMessage answers it by switching to the track screen.
    SendMessage(this, parent, MSG_CLOSE_UTILITY, 0);
    return 0;
}

void cFileInfoListMulti::OnSortButton()
{
    // The flag changes before Sort, so that IsTimeSorted already gives the new choice while the
    // rows are ordered. The rows are those already loaded; the folder is not read again.
    timeSort_ = sort_ && static_cast<int32_t>(sort_->value) > 0 ? 1 : 0;
    Sort();
}

bool cFileInfoListMulti::HideSystemFolder(const std::string& path)
{
    std::string program = GetGlobalScope().programFolder;
    if (program.empty())
        return false;
    if (program.back() != '/')
        program += '/';
    // A relative path is taken as lying inside the program folder. Both sides then end in a slash,
    // so a neighbour such as "/opt/app2" is not mistaken for something inside "/opt/app", and the
    // program folder itself still compares as equal.
    std::string full = path.empty() || path[0] != '/' ? program + path : path;
    if (full.back() != '/')
        full += '/';
    if (full.size() < program.size() || strncasecmp(full.c_str(), program.c_str(), program.size()) != 0)
        return false;
    // What remains is relative to the program folder, such as "Rom/" or "Rom/kits/", so folders
    // below a hidden one are hidden too. For the program folder itself it is empty and matches
    // nothing.
    const std::string rest = full.substr(program.size());
    for (const char* folder : kSystemFolders)
        if (BeginsWithNoCase(rest, folder))
            return true;
    if (BeginsWithNoCase(rest, kSampleLoops)) {
        // "SampleLoops/" leaves nothing below and is shown, "SampleLoops/User Samples/" is shown,
        // and "SampleLoops/Drums/" is hidden.
        const std::string below = rest.substr(std::strlen(kSampleLoops));
        return !below.empty() && !BeginsWithNoCase(below, kUserSamples);
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Listing
// ---------------------------------------------------------------------------------------------------------------

void cFileInfoListMulti::Refresh()
{
    // The old rows go first, so a pointer to an entry taken before this call must not be used
    // after it. Code running inside a row's own call uses RequestRefresh instead.
    Clear(true);
    if (history_.IsDriveList())
        RefreshDrives();
    else
        RefreshFolder();
    Sort();
    // The selection is reset last, because the rows behind the old index have been replaced and
    // reordered.
    SetSelection(-1, 0x1);
}

void cFileInfoListMulti::RefreshDrives()
{
    // AddEntry is virtual, so the CD screen's browser filters these rows, and those of
    // RefreshFolder, through its own override.
    for (const DrivePlace& place : ListDrivePlaces(mountTable, volumeFolders))
        AddEntry(new cDriveListEntry(this, place.path, place.cd));
}

void cFileInfoListMulti::RefreshFolder()
{
    const std::string& folder = GetCurrentPath();
    DIR* listing = opendir(folder.c_str());
    // A folder that cannot be read lists nothing.
    if (!listing)
        return;
    while (const dirent* item = readdir(listing)) {
        const std::string name = item->d_name;
        // The leading dot covers "." and ".." as well as hidden files.
        if (name.empty() || name[0] == '.')
            continue;
        const std::string path = JoinNativePath(folder, name);
        bool isFolder = false;
        uint64_t size = 0;
        int64_t created = 0;
        // A link that leads nowhere, or round in a loop, is no file to show.
        if (!StatPath(path, isFolder, size, created))
            continue;
        // The new entry is handed over to AddEntry, which may delete it, as the CD screen's
        // browser does; it is not touched afterwards.
        if (cFileInfoListEntry* entry = MakeEntry(path, isFolder, size, created))
            AddEntry(entry);
    }
    closedir(listing);
}

cFileInfoListEntry* cFileInfoListMulti::MakeEntry(const std::string& path, bool isFolder, uint64_t size,
                                                  int64_t created)
{
    const FileRowSprites& sprites = GetFileRowSprites();
    if (isFolder)
        return HideSystemFolder(path) ? nullptr : new cFolderListEntry(this, path, sprites.folder, size, created);
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole path is taken
    // as the name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.find('.') == std::string::npos)
        return nullptr;
    // The built-in kinds first, so a plug-in registering one of them changes nothing.
    const std::string extension = ExtensionOf(name);
    if (ExtensionIs(extension, "wav"))
        return new cWavListEntry(this, path, size, created);
    if (ExtensionIs(extension, "scl"))
        return new cClipListEntry(this, path, sprites.clip, size, created);
    // The callback is tested before it is called, since calling an empty std::function throws. Its
    // answer counts only at the moment of listing, so the file manager lists again whenever an
    // edit mode or the visible box changes.
    if (ExtensionIs(extension, "bmp") || ExtensionIs(extension, "jpg") || ExtensionIs(extension, "jpeg"))
        return picturesWanted && picturesWanted() ? new cBmpListEntry(this, path, sprites.bitmap, size, created)
                                                  : nullptr;
    if (ExtensionIs(extension, "PM7")) {
        // The length comes from the header in whole seconds, so 18350 hundredths become 183. A
        // song whose header cannot be read is still listed, with a length of 0.
        SongFileHeader header{};
        const int32_t seconds = LoadSave::ReadSongHeader(path.c_str(), &header) ? header.lengthCentiseconds / 100 : 0;
        return new cSongListEntry(this, path, size, created, seconds);
    }
    if (IsAcceptedExtension(extension))
        return new cMiscFileListEntry(this, path, sprites.preset, 0, 0);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The CD screen's browser
// ---------------------------------------------------------------------------------------------------------------

void cFileInfoListMultiBurner::AddEntry(cInterfaceEntry* entry)
{
    // The override owns every row it is given: it passes the row on or deletes it. An entry that
    // is not a file row counts as FILE_KIND_OTHER and is dropped.
    auto* file = dynamic_cast<cFileInfoListEntry*>(entry);
    const int32_t kind = file ? file->GetFileKind() : FILE_KIND_OTHER;
    if (kind == FILE_KIND_FOLDER || kind == FILE_KIND_DRIVE || dynamic_cast<cWavListBurnEntry*>(entry)) {
        cInterfaceListMulti::AddEntry(entry);
        return;
    }
    // The CD row is built from the WAV row, so the original may be deleted only afterwards. The
    // copy goes straight to the base list and does not pass through this filter again.
    auto* wav = dynamic_cast<cWavListEntry*>(entry);
    if (wav && wav->IsCDAudioFormat())
        cInterfaceListMulti::AddEntry(new cWavListBurnEntry(this, *wav));
    delete entry;
}
