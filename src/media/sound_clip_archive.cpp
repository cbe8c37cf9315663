// cSoundClipArchive: the clip archive panel, its scan thread and its optimise worker.
//
// [SECTION] Rows and the drag carrier
// [SECTION] Construction
// [SECTION] Drawing and messages
// [SECTION] The folder view and its scan
// [SECTION] The palette view
#include "media/sound_clip_archive.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "arranger/track_arranger.h"
#include "arranger/track_grid.h"
#include "audio/sound_clip_que.h"
#include "core/app_settings.h"
#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "core/input_state.h"
#include "core/modal_progress.h"
#include "core/screen_scale.h"
#include "core/script.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "core/undo_manager.h"
#include "fx/plugin_manager.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "media/file_manager.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"
#include "song/palette.h"
#include "song/song_data.h"
#include "song/song_transport.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"
#include "ui/interface_sprite.h"
#include "ui/interface_text.h"
#include "ui/radio_button.h"

namespace {

constexpr uint32_t kQuestionFlags = 0x21000;  // OK and cancel with the question icon
constexpr uint32_t kRenameFlags = 0xa2000;    // OK and cancel with a text entry
constexpr uint32_t kProgressFlags = 0x4a000;  // progress with one cancel button
constexpr uint32_t kDoneFlags = 0x1a000;      // one OK button
constexpr uint32_t kErrorFlags = 0x14000;
// Opaque black doubles as "no colour set", so a folder given exactly this value in the script is
// treated as if it had none.
constexpr uint32_t kNoColour = 0xFF000000;
constexpr int32_t kMaxClipName = 20;
constexpr float kSlideTarget = 381.0f;
constexpr float kViewSpacingY = 26.0f;
// Polled by the scan thread while it waits for a request.
constexpr auto kScanPoll = std::chrono::milliseconds(250);
// The mouse this far from where an audition began stops it.
constexpr float kAuditionMove = 2.0f;

// This may be null, so each caller tests the result before using it.
Palette<SoundClip>* ClipPalette()
{
    return GetGlobalScope().clipPalette;
}

void StopAllVoices()
{
    if (SoundClipQue* voices = GetSoundClipQue())
        voices->StopAll(nullptr);
}

bool EndsWithClipExtension(const std::string& name)
{
    // The name must be longer than the extension itself: a file called just ".SCL" is refused, and
    // the scan can cut four characters off and still have a name left. Case is ignored, so
    // "kick.scl" passes.
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".SCL") == 0;
}

// A missing text becomes an empty string, so the result can go to snprintf and the interface
// without a test.
const char* PlainText(int id)
{
    const char* text = GetText(id);
    return text ? text : "";
}

} // namespace

// Fills the list of folder colours from the script. The list is emptied first, so a script that is
// missing or does not load leaves it empty and GetFolderColour answers kNoColour for each folder.
void ReadClipProps(std::vector<ClipFolderColour>& out)
{
    out.clear();
    GlobalScope& scope = GetGlobalScope();
    const std::string folder = scope.appSettings ? scope.appSettings->GetFolder() : std::string();
    const std::string path = folder + "Scripts\\ClipProps.script";
    if (!FileExists(path))
        return;
    Script script;
    if (!scope.lexer.LoadScript(path, script, false, scope.resolution.GetName()))
        return;
    script.SetReportMissing(false);
    if (!script.EnterNode("ClipDir"))
        return;
    do {
        const char* name = script.GetBlockValue();
        // The colour is reset for each block, so a block without one cannot inherit its
        // predecessor's. Such a block is left out, as is one without a name.
        uint32_t colour = kNoColour;
        if (name && script.GetColour("Colour", colour))
            out.push_back({name, colour});
    } while (script.NextBlock());
    script.LeaveNode();
}

// The comparison is exact, including case, and the first matching entry wins when a folder is
// listed twice.
uint32_t GetFolderColour(const std::vector<ClipFolderColour>& colours, const std::string& folder)
{
    for (const ClipFolderColour& entry : colours)
        if (entry.folder == folder)
            return entry.colour;
    return kNoColour;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Rows and the drag carrier
// ---------------------------------------------------------------------------------------------------------------

cSoundClipArchiveEntry::cSoundClipArchiveEntry(cInterfaceList* list, const char* name, Sprite* sprite,
                                               const std::string& filePath, SoundClip* paletteClip)
    : cListEntry(list, name, sprite, nullptr, LIST_DATA_BORROWED), path(filePath), clip(paletteClip)
{
}

// Plays the row's clip on release and not on press, because a press may also be the start of a
// drag. The press arms the row, and a release over an armed row loads and plays it.
void cSoundClipArchiveEntry::RenderItem(float atX, float atY, bool selected, bool contextRow)
{
    cListEntry::RenderItem(atX, atY, selected, contextRow);
    // The row's parent is the list and the list's parent is the panel, which owns the preview
    // clip. In a list placed anywhere else the row draws but does not react.
    auto* panel = parent ? dynamic_cast<cSoundClipArchive*>(parent->parent) : nullptr;
    if (!panel || !IsMouseOver())
        return;
    InputState& input = GetGlobalScope().inputState;
    MouseButton& left = input.GetLeftButton();
    if (left.JustPressed())
        armed = 1;
    if (left.NotJustReleased() || !armed)
        return;
    armed = 0;
    // The song stops before the clip is loaded, so that the audition is heard alone.
    if (cTrackArranger* arranger = GetTrackArranger())
        arranger->StopPlayback(true);
    SoundClip* played = panel->LoadPreviewClip(this, false);
    if (!played)
        return;
    if (SoundClipQue* voices = GetSoundClipQue())
        voices->PlaySolo(played);
    // StopAuditionOnMove compares the mouse with this mark to end the audition. It is set only
    // once the clip has loaded, as there is nothing to stop otherwise.
    input.MarkPosition();
}

// The clip is borrowed, either from the palette or as the panel's preview clip, so whoever removes
// a clip must clear it here too. The path is copied, because the row may be gone before the drag
// ends.
void cClipDragAndDrop::Setup(SoundClip* dragged, cSoundClipArchiveEntry* fromRow, float atZoom)
{
    clip = dragged;
    row = fromRow;
    zoom = atZoom;
    path = fromRow ? fromRow->path : std::string();
}

void cClipDragAndDrop::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    if (clip)
        clip->Draw(atX, atY, zoom, false);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Construction
// ---------------------------------------------------------------------------------------------------------------

cSoundClipArchive::cSoundClipArchive(TrackGrid* trackScreen) : cRavoUtility(trackScreen), trackScreen_(trackScreen)
{
    previewClip_.referenceCount = 1; // the panel's own, never the palette's
    titleSprite = FindInterfaceSprite("SoundClipArchive");
    backgroundSprite = FindInterfaceSprite("pluginbackdrop");
    utilityWord = static_cast<uint32_t>(kSlideTarget);

    // The two views one above the other, each with its name beside it, and the palette view's commands beside
    // them in two rows, where their captions have room.
    viewGroup_ = new cInterfaceRadioButton(this, 2, 1, 0.0f, kViewSpacingY, static_cast<float>(view_), 0);
    viewGroup_->SetButtonSprites(nullptr);
    viewGroup_->SetValueListener(new TSpecificFunctor<cSoundClipArchive>(this, &cSoundClipArchive::OnViewChosen));
    children.AddChild(viewGroup_, 50.0f, 17.0f, kViewGroupId, this, CHILD_OWNED);
    const int captions[3] = {TEXT_ARCHIVE_RENAME, TEXT_ARCHIVE_DELETE, TEXT_ARCHIVE_OPTIMISE};
    for (int i = 0; i < 3; ++i) {
        const ButtonDescriptor face = {"ArchiveButton", nullptr, "ArchiveButtonOver", "ArchiveButton",
                                       PlainText(captions[i]), 0, BUTTON_MOMENTARY | OBJ_CLICK_SOUND};
        buttons_[i] = new cInterfaceButtonCaption(this, &face, PlainText(captions[i]), nullptr, nullptr,
                                                  FindInterfaceFont("Goth_12pt"));
        buttons_[i]->SetCaptionOffset(-4.0f, -4.0f);
        // Two buttons to a row: i = 0 stands at (140, 17), 1 at (202, 17) and 2 at (140, 43). i /
        // 2 is an integer division on purpose, since it gives the row. The child ids count up from
        // kNameButtonId in the order of the captions, and HandleMessage tells the buttons apart by
        // them.
        children.AddChild(buttons_[i], 140.0f + 62.0f * static_cast<float>(i % 2), 17.0f + kViewSpacingY * (i / 2),
                          kNameButtonId + i, this, CHILD_OWNED);
    }
    // The commands work on palette clips, so they stay off until RebuildPaletteList has found
    // some.
    EnableButtons(false);
    folderList_ = new cInterfaceListSingle(this, 182.0f, 85.0f, FindInterfaceFont("Digi_12pt"), 0x200);
    children.AddChild(folderList_, 50.0f, 73.0f, -1, this, CHILD_OWNED);
    clipList_ = new cInterfaceListMulti(this, 714.0f, 146.0f, 3, FindInterfaceFont("Digi_12pt"), 0x200);
    children.AddChild(clipList_, 262.0f, 16.0f, -1, this, CHILD_OWNED);
    const ButtonDescriptor close = {"PluginCloseOff", "PluginCloseOn", "PluginCloseOver", "MainPluginCloseColl",
                                    PlainText(TEXT_CLOSE_TIP), 0, BUTTON_MOMENTARY};
    auto* closeButton = new cInterfaceButton(this, &close);
    closeButton->SetListener(new TSpecificFunctor<cSoundClipArchive>(this, &cSoundClipArchive::OnCloseButton), 0);
    children.AddChild(closeButton, 976.0f, -24.0f, -1, this, CHILD_OWNED);
    // The layout file is read while the positions are still unscaled, and ScaleAll then scales
    // them all together. Swapping the two would mix scaled and unscaled values.
    children.LoadLayoutFile("SoundClipArchive");
    children.ScaleAll();
    titleOffsetY = ScaledY(24.0f);
    if (GetGlobalScope().resolution.IsScaling())
        titleOffsetX = 14.0f;

    ReadClipProps(folderColours_);
    // The pointer is kept because the destructor needs the same one to unregister the listener and
    // delete it.
    songCleared_ = new TSpecificFunctor<cSoundClipArchive>(this, &cSoundClipArchive::OnSongCleared);
    GetSongData().AddClearListener(songCleared_);
    // The thread starts only after the lists exist, and it waits until RequestRescan gives it a
    // folder. It works on the state guarded by lock_ and touches no interface object.
    scanThread_ = std::thread([this] { ScanThreadProc(); });
    ListFolders();
    RequestRescan();
}

// The listener goes first so that a cleared song can no longer call into the panel. Both threads
// are joined before anything they use is destroyed: a std::thread destroyed while joinable would
// end the program.
cSoundClipArchive::~cSoundClipArchive()
{
    GetSongData().RemoveClearListener(songCleared_);
    delete songCleared_;
    {
        // stop_ is set under the lock so that the scan thread cannot miss it between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = 1;
        rescanRequest_ = 2;
    }
    wake_.notify_all();
    if (scanThread_.joinable())
        scanThread_.join();
    if (optimiseThread_.joinable())
        optimiseThread_.join();
    carrier_.clip = nullptr;
    // Voices may still be reading the preview clip's data, so they are silenced before it is
    // unloaded. When the current clip is a palette clip they play on, since the panel does not own
    // it.
    if (currentClip_ == &previewClip_)
        StopAllVoices();
    previewClip_.Unload();
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Drawing and messages
// ---------------------------------------------------------------------------------------------------------------

void cSoundClipArchive::Render(float atX, float atY)
{
    x = atX;
    y = atY;
    // The main thread collects the scan's finds here, once a frame, so rows appear while the scan
    // is still running.
    TakeScanResults();
    // Rows of clips that left the palette must not be drawn or pressed.
    if (Palette<SoundClip>* clips = ClipPalette(); clips && view_ == ARCHIVE_VIEW_PALETTE && clips->TakeChanged())
        RebuildPaletteList();
    cRavoUtility::Render(atX, atY);
    // The two views' names beside their buttons.
    if (Font* font = FindInterfaceFont("Goth_12pt"); font && viewGroup_) {
        const float labelX = viewGroup_->x + ScaledX(28.0f);
        const float labelY = viewGroup_->y + ScaledY(4.0f);
        font->DrawText(labelX, labelY, PlainText(TEXT_ARCHIVE_FOLDERS), kWhiteColour, 0);
        font->DrawText(labelX, labelY + ScaledY(kViewSpacingY), PlainText(TEXT_ARCHIVE_SONG), kWhiteColour, 0);
    }
    StopAuditionOnMove();
    // exchange reads and clears the flag in one step, so one finished optimise run leads to one
    // removal. It comes after the drawing, when no row of this panel is being drawn any more.
    if (removalPending_.exchange(0))
        DropUnusedClips();
}

void cSoundClipArchive::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    // A momentary button reports its change twice, going on and going off. Acting only on
    // BUTTON_ON gives one command per press.
    if (message == MSG_STATE_CHANGED && sender && sender->state == BUTTON_ON) {
        if (sender->childId == kNameButtonId && view_ == ARCHIVE_VIEW_PALETTE) {
            AskRename();
        } else if (sender->childId == kDeleteButtonId) {
            cSoundClipArchiveEntry* row = dynamic_cast<cSoundClipArchiveEntry*>(clipList_->GetSelectedEntry());
            // Only rows of the palette view carry a clip, so this test also keeps a file row in
            // the folder view from being deleted.
            if (row && row->clip) {
                // The question names the clip and says how many placements would go with it.
                // snprintf cuts a text that is too long for the buffer.
                char question[512];
                std::snprintf(question, sizeof(question), "%s%s%s %s %u %s", PlainText(TEXT_ARCHIVE_DELETE_Q1),
                              row->GetText(), PlainText(TEXT_ARCHIVE_DELETE_Q2), PlainText(TEXT_ARCHIVE_DELETE_Q3),
                              GetSongData().CountClipPlacements(row->clip), PlainText(TEXT_ARCHIVE_DELETE_Q4));
                if (cInterfaceGlobal* root = GetInterfaceRoot())
                    root->ShowMessage(PlainText(TEXT_CONFIRM_TITLE), question, kQuestionFlags,
                                      new TSpecificFunctor<cSoundClipArchive>(this, &cSoundClipArchive::OnDeleteConfirmed),
                                      nullptr, false);
            }
        } else if (sender->childId == kOptimiseButtonId) {
            if (cInterfaceGlobal* root = GetInterfaceRoot())
                root->ShowMessage(PlainText(TEXT_CONFIRM_TITLE), PlainText(TEXT_ARCHIVE_OPTIMISE_Q), kQuestionFlags,
                                  new TSpecificFunctor<cSoundClipArchive>(this, &cSoundClipArchive::StartOptimise),
                                  nullptr, false);
        }
    } else if (message == MSG_SELECTION_CHANGED && sender == folderList_) {
        // A selection in the folder list means a new folder to scan only while the folders are
        // shown.
        if (view_ == ARCHIVE_VIEW_FOLDERS)
            RequestRescan();
        else
            RebuildPaletteList();
    } else if (message == MSG_ENTRY_CLICKED && sender == clipList_) {
        auto* row = dynamic_cast<cSoundClipArchiveEntry*>(clipList_->GetSelectedEntry());
        // The header is enough for a drag, which only has to draw the clip. Loading the whole file
        // is left to the audition.
        if (SoundClip* clip = row ? LoadPreviewClip(row, true) : nullptr) {
            const float zoom = trackScreen_ ? trackScreen_->GetZoom() : 1.0f;
            carrier_.Setup(clip, row, zoom);
            // Shifts the drag box for clips taller than 24 pixels and never goes below 0. At zoom
            // 1 a sprite 40 high gives 40 - 24 + 7 = 23, while one 10 high gives -7 and so 0.
            const float boxOffset = std::max(0.0f, static_cast<float>(clip->GetSpriteHeight()) - 24.0f + 7.0f * zoom);
            GetGlobalScope().inputState.BeginDrag(&carrier_, DRAG_SOUND_CLIP, 0, true, 24.0f, 0.0f, boxOffset);
        }
    }
    // The base class sees each message, including those already handled above.
    cInterfaceObject::HandleMessage(sender, message, parameter);
}

uint32_t cSoundClipArchive::OnViewChosen(void*, void*)
{
    SetView(viewGroup_ && viewGroup_->value != 0.0f ? ARCHIVE_VIEW_PALETTE : ARCHIVE_VIEW_FOLDERS);
    return 0;
}

uint32_t cSoundClipArchive::OnCloseButton(void*, void*)
{
    if (trackScreen_)
        trackScreen_->UnlightArchiveButton();
    return 0;
}

// Choosing the view already shown does nothing, which also ends the round trip when the button
// group reports a value that was set from here.
void cSoundClipArchive::SetView(int32_t newView)
{
    if (newView == view_)
        return;
    // The folder list's state is saved before view_ changes, because RefreshView empties that list
    // for the palette view. It is put back when the folders return.
    if (view_ == ARCHIVE_VIEW_FOLDERS)
        folderList_->GetViewState(&savedFolderView_);
    view_ = newView;
    if (viewGroup_ && static_cast<int32_t>(viewGroup_->value) != view_) {
        viewGroup_->value = static_cast<float>(view_);
        viewGroup_->UpdateButtonStates();
    }
    if (view_ == ARCHIVE_VIEW_PALETTE) {
        std::lock_guard<std::mutex> hold(lock_);
        // 2 means "stop, and start nothing new". A running scan sees that the value is no longer 0
        // and breaks off; the waiting thread wakes only for 1.
        rescanRequest_ = 2;
    }
    RefreshView();
    if (view_ == ARCHIVE_VIEW_FOLDERS) {
        folderList_->SetViewState(savedFolderView_);
        // RefreshView has already asked for a scan, but before the saved selection was back. This
        // second request names the restored folder and outdates the first.
        RequestRescan();
    }
}

void cSoundClipArchive::RefreshView()
{
    if (view_ == ARCHIVE_VIEW_PALETTE) {
        folderList_->Clear(true);
        RebuildPaletteList();
    } else {
        ListFolders();
        RequestRescan();
    }
}

void cSoundClipArchive::EnableButtons(bool on)
{
    for (cInterfaceButtonCaption* button : buttons_)
        if (button)
            button->SetDisabled(!on);
}

cSoundClipArchiveEntry* cSoundClipArchive::GetRow(int32_t index) const
{
    return dynamic_cast<cSoundClipArchiveEntry*>(clipList_->EntryAt(index));
}

// Supplies the clip behind a row. Palette rows hand out their own clip; file rows all share
// previewClip_, so each load replaces the one before and a returned pointer is good only until the
// next call. A file that cannot be read gives a message and null.
SoundClip* cSoundClipArchive::LoadPreviewClip(cSoundClipArchiveEntry* row, bool headerOnly)
{
    if (!row)
        return nullptr;
    if (view_ == ARCHIVE_VIEW_PALETTE || row->clip) {
        currentClip_ = row->clip;
        return row->clip;
    }
    bool loaded = false;
    if (headerOnly) {
        loaded = previewClip_.ReadHeader(row->path.c_str());
        const auto* folder = dynamic_cast<const cListEntry*>(folderList_->GetSelectedEntry());
        // A folder without a colour of its own leaves the clip the colour its instrument gives it, which shows
        // on the grid; black would not.
        const uint32_t colour = GetFolderColour(folderColours_, folder ? folder->GetText() : "");
        if (colour != kNoColour)
            previewClip_.colour = colour;
    } else {
        // The voices stop before Unload, since they may be playing the very data that is about to
        // go.
        StopAllVoices();
        previewClip_.Unload();
        loaded = SUCCEEDED(previewClip_.Load(row->path.c_str(), true));
    }
    if (!loaded) {
        if (cInterfaceGlobal* root = GetInterfaceRoot())
            root->ShowMessage(PlainText(TEXT_ERROR_TITLE), previewClip_.errorText ? previewClip_.errorText : "",
                              kErrorFlags, nullptr, nullptr, false);
        return nullptr;
    }
    currentClip_ = &previewClip_;
    return &previewClip_;
}

// Ends an audition once the mouse has moved away from the mark. Clearing the mark first makes it
// run once for each audition.
void cSoundClipArchive::StopAuditionOnMove()
{
    InputState& input = GetGlobalScope().inputState;
    if (!input.MovedFromMark())
        return;
    input.ClearMark();
    StopAllVoices();
    // During a drag the carrier still draws the preview clip, so its data stays until a later load
    // or the destructor.
    if (currentClip_ == &previewClip_ && !input.IsDragging())
        previewClip_.Unload();
    GetSongTransport().Stop(true);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The folder view and its scan
// ---------------------------------------------------------------------------------------------------------------

std::string cSoundClipArchive::ClipFolderPath(const std::string& folder)
{
    const std::string base = NativePath(std::string(GetGlobalScope().programFolder) + kSoundClipsFolder);
    return folder.empty() ? base : base + "/" + folder;
}

void cSoundClipArchive::ListFolders()
{
    folderList_->Clear(true);
    std::vector<std::string> names;
    // A folder that cannot be opened leaves the list empty without a message.
    if (DIR* folder = opendir(ClipFolderPath("").c_str())) {
        while (const dirent* item = readdir(folder)) {
            const std::string name = item->d_name;
            struct stat info{};
            // stat follows symbolic links, so a link to a folder is listed like a folder.
            if (name == "." || name == ".." || stat((ClipFolderPath("") + "/" + name).c_str(), &info) != 0 ||
                !S_ISDIR(info.st_mode))
                continue;
            names.push_back(name);
        }
        closedir(folder);
    }
    // readdir returns names in no particular order, so they are sorted here, ignoring case.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    for (const std::string& name : names)
        folderList_->AddTextEntry(name.c_str(), nullptr, nullptr, LIST_DATA_BORROWED);
}

// Drops the rows and the finds of the previous folder and hands the selected one to the scan
// thread. It may be called as often as needed: a newer request outdates the one being worked on.
void cSoundClipArchive::RequestRescan()
{
    if (view_ != ARCHIVE_VIEW_FOLDERS)
        return;
    EnableButtons(false);
    clipList_->Clear(true);
    const auto* row = dynamic_cast<const cListEntry*>(folderList_->GetSelectedEntry());
    {
        // The folder is named to the thread under the lock: it never reads the list itself.
        std::lock_guard<std::mutex> hold(lock_);
        scanFolder_ = row ? row->GetText() : "";
        found_.clear();
        // The new number marks a running scan as outdated. A scan begun as 4 finds 5 here at its
        // next file and adds nothing more, even if the same folder was asked for again.
        ++scanGeneration_;
        // With no folder selected there is nothing to scan. The 0 also withdraws a request the
        // thread has not yet picked up.
        rescanRequest_ = scanFolder_.empty() ? 0 : 1;
    }
    wake_.notify_all();
}

void cSoundClipArchive::ScanThreadProc()
{
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        // The wait returns on a request, on stop or after the poll time. A plain timeout falls
        // through to the test below and waits again.
        wake_.wait_for(hold, kScanPoll, [this] { return stop_ || rescanRequest_ == 1; });
        if (stop_)
            return;
        if (rescanRequest_ != 1)
            continue;
        // The request is taken and the folder and number are copied while the lock is held, so the
        // three belong together. A request arriving later sets the value to 1 again and is noticed
        // in the loop below.
        rescanRequest_ = 0;
        scanning_ = 1;
        const std::string folder = ClipFolderPath(scanFolder_);
        const uint32_t generation = scanGeneration_;
        // The disk work runs without the lock, or the main thread would stall in TakeScanResults
        // until the whole folder had been read.
        hold.unlock();
        std::vector<std::string> files;
        if (DIR* listing = opendir(folder.c_str())) {
            while (const dirent* item = readdir(listing)) {
                const std::string name = item->d_name;
                // Only entries known to be folders are refused. File systems that report no type
                // give DT_UNKNOWN, and those names still pass.
                if (item->d_type != DT_DIR && EndsWithClipExtension(name))
                    files.push_back(name);
            }
            closedir(listing);
        }
        std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
            return strcasecmp(a.c_str(), b.c_str()) < 0;
        });
        SoundClip header;
        for (const std::string& name : files) {
            const std::string path = folder + "/" + name;
            const bool read = header.ReadHeader(path.c_str());
            hold.lock();
            // The test and the push happen under one lock, so no find of an old folder can slip in
            // after RequestRescan has emptied found_.
            const bool current = !stop_ && rescanRequest_ == 0 && generation == scanGeneration_;
            // The row's name is the file name without its four character extension: "Kick.SCL"
            // becomes "Kick". A file whose header cannot be read is skipped silently.
            if (read && current)
                found_.push_back({name.substr(0, name.size() - 4), path, header.pluginId});
            hold.unlock();
            if (!current)
                break;
        }
        header.Unload();
        hold.lock();
        scanning_ = 0;
    }
}

void cSoundClipArchive::TakeScanResults()
{
    std::vector<FoundClip> taken;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The swap keeps the lock short: the rows are built afterwards, from a list that only this
        // thread sees.
        taken.swap(found_);
    }
    // The rows are text only: a clip's strip is taller than a row.
    for (const FoundClip& found : taken) {
        clipList_->AddEntry(new cSoundClipArchiveEntry(clipList_, found.name.c_str(), nullptr, found.path, nullptr));
    }
}

bool cSoundClipArchive::IsBusy()
{
    std::lock_guard<std::mutex> hold(lock_);
    // A withdrawn request, 2, does not count as work. optimising_ is atomic and needs no lock; the
    // other two values do.
    return scanning_ || rescanRequest_ == 1 || optimising_.load();
}

void cSoundClipArchive::WaitUntilIdle()
{
    // Gives up after 1000 rounds of 5 ms, about five seconds, so the panel may still be busy when
    // this returns.
    for (int i = 0; i < 1000 && IsBusy(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The palette view
// ---------------------------------------------------------------------------------------------------------------

void cSoundClipArchive::RebuildPaletteList()
{
    // The rows point at the clips, so they go before any clip is released below.
    clipList_->Clear(true);
    Palette<SoundClip>* clips = ClipPalette();
    if (clips) {
        // A clip without bars is no clip: it leaves the palette.
        for (bool again = true; again;) {
            again = false;
            for (SoundClip* clip : clips->GetEntries()) {
                if (clip->GetLength() == 0) {
                    // Release may change the entries being walked, so the loop stops here and
                    // starts again from the beginning. It ends with a pass that finds no clip of
                    // length 0.
                    clips->Release(clip);
                    again = true;
                    break;
                }
            }
        }
        for (SoundClip* clip : clips->GetEntries())
            clipList_->AddEntry(new cSoundClipArchiveEntry(clipList_, clip->GetName().c_str(), nullptr, "", clip));
    }
    EnableButtons(clipList_->GetEntryCount() > 0);
}

uint32_t cSoundClipArchive::OnSongCleared(void*, void*)
{
    ClearClipPalette();
    return 0;
}

// Lets go of each pointer to a palette clip before the palette destroys them: the undo history,
// the carrier, the current clip and the rows. The preview clip is the panel's own and stays as it
// is.
void cSoundClipArchive::ClearClipPalette()
{
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->Clear();
    if (carrier_.clip != &previewClip_)
        carrier_.clip = nullptr;
    if (currentClip_ != &previewClip_)
        currentClip_ = nullptr;
    if (view_ == ARCHIVE_VIEW_PALETTE)
        clipList_->Clear(true);
    Palette<SoundClip>* clips = ClipPalette();
    if (!clips)
        return;
    // The song has to have dropped its placements by now; a placement left behind would point at a
    // deleted clip.
    for (SoundClip* clip : clips->GetEntries())
        ASSERT_AT(GetSongData().CountClipPlacements(clip) == 0, "SoundClipArchive", 621);
    clips->Clear();
}

void cSoundClipArchive::RefreshPaletteList()
{
    if (view_ != ARCHIVE_VIEW_PALETTE)
        return;
    folderList_->Clear(true);
    RebuildPaletteList();
}

void cSoundClipArchive::AskRename()
{
    auto* row = dynamic_cast<cSoundClipArchiveEntry*>(clipList_->GetSelectedEntry());
    cInterfaceGlobal* root = GetInterfaceRoot();
    if (!row || !row->clip || !root || !root->GetDialog())
        return;
    // This has to be read before ShowMessage, which opens a dialog itself. If one was open
    // already, the new request waits in the queue and its text field is found there and not in the
    // dialog.
    const bool queued = root->IsDialogOpen();
    root->ShowMessage(PlainText(TEXT_NAME_TITLE), PlainText(TEXT_NAME_TAKEN), kRenameFlags,
                      new TSpecificFunctor<cSoundClipArchive>(this, &cSoundClipArchive::OnRenameConfirmed), nullptr,
                      false);
    cInterfaceDialog* dialog = root->GetDialog();
    DialogRequest* waiting = queued ? dialog->LastQueuedRequest() : nullptr;
    if (cInterfaceEditText* field = waiting ? waiting->entry : dialog->GetEntry()) {
        field->SetText(row->GetText());
        field->maxLength = kMaxClipName;
        field->flags |= EDIT_FILE_NAME;
        if (const cFileManager* files = GetFileManager())
            files->SetupNameEdit(field);
    }
    // Uses up the click that led here so that it does not also reach the dialog.
    GetGlobalScope().inputState.ConsumeClicks();
}

uint32_t cSoundClipArchive::OnRenameConfirmed(void*, void*)
{
    auto* row = dynamic_cast<cSoundClipArchiveEntry*>(clipList_->GetSelectedEntry());
    const cInterfaceGlobal* root = GetInterfaceRoot();
    const cInterfaceEditText* field = root && root->GetDialog() ? root->GetDialog()->GetEntry() : nullptr;
    if (!row || !row->clip || !field)
        return 0;
    const std::string name = field->GetText();
    Palette<SoundClip>* clips = ClipPalette();
    SoundClip* same = clips ? clips->FindByName(name.c_str()) : nullptr;
    // An empty name or one held by another clip brings the question back. Finding the clip itself
    // is fine, so confirming an unchanged name passes.
    if (name.empty() || (same && same != row->clip)) {
        AskRename();
        return 0;
    }
    // The clip keeps its folder and extension; only its name changes.
    std::string path = row->clip->path;
    const size_t slash = path.find_last_of("\\/");
    // A dot counts as the start of an extension only after the last slash. "Drums\Kick.SCL"
    // renamed to Snare gives "Drums\Snare.SCL"; in "My.Set\Kick" the dot belongs to the folder, so
    // ".SCL" is added.
    const size_t dot = path.find_last_of('.');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string extension = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                      ? std::string(".SCL")
                                      : path.substr(dot);
    row->clip->SetPath((folder + name + extension).c_str());
    row->SetText(name.c_str());
    return 0;
}

uint32_t cSoundClipArchive::OnDeleteConfirmed(void*, void*)
{
    auto* row = dynamic_cast<cSoundClipArchiveEntry*>(clipList_->GetSelectedEntry());
    if (!row || !row->clip)
        return 0;
    SoundClip* clip = row->clip;
    // The clip is released last. Before that the voices, the carrier, the current clip and the
    // song's placements let go of it, as each could otherwise use it afterwards. The rebuilt list
    // then drops its row.
    StopAllVoices();
    if (carrier_.clip == clip)
        carrier_.clip = nullptr;
    if (currentClip_ == clip)
        currentClip_ = nullptr;
    GetSongData().RemoveAllPlacements(clip);
    if (Palette<SoundClip>* clips = ClipPalette())
        clips->Release(clip);
    RebuildPaletteList();
    return 0;
}

uint32_t cSoundClipArchive::SetDialogCancelFlag(void*, void*)
{
    // Only asks for the cancel. The worker looks for it between two clips and ends by itself.
    if (cInterfaceGlobal* root = GetInterfaceRoot(); root && root->GetDialog())
        root->GetDialog()->RequestCancel();
    return 0;
}

uint32_t cSoundClipArchive::StartOptimise(void*, void*)
{
    Palette<SoundClip>* clips = ClipPalette();
    if (!clips || optimising_.load())
        return 0;
    // What changes the voices and the history happens here, on the main thread; the worker only looks.
    StopAllVoices();
    GetSongTransport().Stop(true);
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(PlainText(TEXT_FILE_MANAGER_TITLE), PlainText(TEXT_ARCHIVE_OPTIMISING), kProgressFlags,
                          nullptr, new TSpecificFunctor<cSoundClipArchive>(this, &cSoundClipArchive::SetDialogCancelFlag),
                          true);
    // The worker gets its own copy of the pointers, so it does not walk the palette's list while
    // the main thread may change it.
    std::vector<SoundClip*> all(clips->GetEntries().begin(), clips->GetEntries().end());
    ModalSetProgressRange(static_cast<int32_t>(all.size()), 0, true);
    // A finished thread stays joinable until it is joined, and assigning to a joinable std::thread
    // would end the program.
    if (optimiseThread_.joinable())
        optimiseThread_.join();
    // Set before the thread starts, so that a second call or IsBusy cannot slip in between.
    optimising_.store(1);
    optimiseThread_ = std::thread([this, all] { OptimiseThreadProc(all); });
    return 0;
}

// Looks for clips the song does not place and leaves their removal to the main thread. The list is
// handed over under the lock and only then is removalPending_ raised, so Render finds it complete.
void cSoundClipArchive::OptimiseThreadProc(std::vector<SoundClip*> clips)
{
    std::vector<SoundClip*> unused;
    bool cancelled = false;
    for (SoundClip* clip : clips) {
        ModalSetProgress(1, true);
        if (ModalCancelRequested()) {
            cancelled = true;
            break;
        }
        if (GetSongData().CountClipPlacements(clip) == 0)
            unused.push_back(clip);
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        // A cancelled run leaves an empty list, and so drops none of the clips it had already
        // found unused.
        clipsToDrop_ = cancelled ? std::vector<SoundClip*>() : unused;
    }
    if (cancelled) {
        if (cInterfaceGlobal* root = GetInterfaceRoot(); root && root->GetDialog())
            SendMessage(root->GetDialog(), root, MSG_DIALOG_CLOSED, 0);
    } else {
        removalPending_.store(1);
        char text[256];
        std::snprintf(text, sizeof(text), "%s %zu %s", PlainText(TEXT_ARCHIVE_DROPPED_1), unused.size(),
                      PlainText(TEXT_ARCHIVE_DROPPED_2));
        if (cInterfaceGlobal* root = GetInterfaceRoot())
            root->ShowMessage(PlainText(TEXT_FILE_MANAGER_TITLE), text, kDoneFlags, nullptr, nullptr, true);
    }
    optimising_.store(0);
}

void cSoundClipArchive::DropUnusedClips()
{
    // The worker raises the flag before it has quite finished, so this waits for it to end.
    if (optimiseThread_.joinable())
        optimiseThread_.join();
    std::vector<SoundClip*> drop;
    {
        std::lock_guard<std::mutex> hold(lock_);
        drop.swap(clipsToDrop_);
    }
    // The history may hold these clips: it goes before they do.
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->Clear();
    Palette<SoundClip>* clips = ClipPalette();
    for (SoundClip* clip : drop) {
        if (carrier_.clip == clip)
            carrier_.clip = nullptr;
        if (currentClip_ == clip)
            currentClip_ = nullptr;
        // Every count the palette holds for the clip goes; the grid no longer places it.
        while (clips && clips->IndexOf(clip) >= 0 && !clips->Release(clip)) {
        }
    }
    RebuildPaletteList();
}
