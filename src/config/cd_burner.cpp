// The CD screen: its parts, the browser's and the list's messages, clearing, the room on the disc, and the write
// with its progress, cancel and the engine's events.
//
// Index:
//   [SECTION] Construction
//   [SECTION] The frame and the hand-over with the root screen
//   [SECTION] The list and the disc
//   [SECTION] Writing
//   [SECTION] The engine's events
#include "config/cd_burner.h"

#include <algorithm>
#include <cstdio>

#include "arranger/track_grid.h"
#include "config/burn_list.h"
#include "config/burn_panel.h"
#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/input_state.h"
#include "core/preferences.h"
#include "core/sound_fx_manager.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/tfunctor.h"
#include "media/file_entries.h"
#include "media/file_info_list.h"
#include "platform/burn/burn.h"
#include "platform/log/debug_log.h"
#include "ui/interface_dialog.h"
#include "ui/interface_fonts.h"
#include "ui/interface_global.h"
#include "ui/interface_sprite.h"

namespace {

// Where the tool screen is drawn: below the top bar's buttons, as the other tool screens.
constexpr float kScreenTop = 73.0f;
constexpr int kClearQuestion = 93;
constexpr int kBurnedText = 356;
constexpr int kCDWriterTitle = 289;
constexpr uint32_t kQuestionFlags = 0x1600;       // Yes and No
constexpr uint32_t kBurnEndFlags = 0x14000;       // one confirm button
constexpr uint32_t kNoticeFlags = 0x12000;        // one confirm button, the information icon
constexpr uint32_t kBurnProgressFlags = 0x4a000;  // progress with one cancel button
// The progress dialog's range and the clamp in OnStatus both use this, so the two must change
// together.
constexpr int kProgressTotal = 100;
constexpr size_t kMaxDriveName = 255;

using Functor = TSpecificFunctor<cCDBurner>;

// Callers hand over new functors and never delete them. Without a root screen the message goes to
// the log and the functors are deleted unrun, so a question asked then counts as not confirmed.
void ShowScreenMessage(const char* title, const char* text, uint32_t flags, TFunctor* confirm = nullptr,
                       TFunctor* cancel = nullptr, bool force = false)
{
    if (cInterfaceGlobal* root = GetInterfaceRoot())
        root->ShowMessage(title, text, flags, confirm, cancel, force);
    else {
        WriteDebugLog("%s: %s\n", title ? title : "", text ? text : "");
        delete confirm;
        delete cancel;
    }
}

void PlaySound(uint32_t sound)
{
    if (SoundFXManager* sounds = GetGlobalScope().interfaceSounds)
        sounds->Play(sound);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Construction
// ---------------------------------------------------------------------------------------------------------------

cCDBurner::cCDBurner(cInterfaceObject* parentObject) : cRavoUtility(parentObject), comms_(this)
{
    const cResolution& resolution = GetGlobalScope().resolution;
    utilityWord = static_cast<uint32_t>(resolution.ScaledY(kScreenTop));
    // A shade from clear at the top to three quarters black at the bottom (alpha 0xC0 of 0xFF). It
    // must stay the first child added, because it is fetched below as child 0.
    children.AddChild(new cInterfaceUntexturedRect(0, 0, 0x00000000, 1024, 0, 0x00000000, 0, 205, 0xC0000000, 1024,
                                                   205, 0xC0000000),
                      0, 494, -1, this, CHILD_OWNED);
    // Comes before ListBurnDrives, which finds no drives without an engine.
    engine_ = std::make_unique<BurnEngine>();
    ListBurnDrives(nullptr);

    Font* font = FindInterfaceFont("Goth_bold_plugin_comp");
    fileBrowser_ = new cFileInfoListMultiBurner(this, 666, 396, 3, font, 0xC00);
    children.AddChild(fileBrowser_, 263, 15, -1, this, CHILD_OWNED);
    burnList_ = new cBurnList(this, 231, 400, font, LIST_TEXTURED_SCROLL_BAR);
    children.AddChild(burnList_, 51, 67, -1, this, CHILD_OWNED);
    panel_ = new cBurnPanel(this);
    children.AddChild(panel_, 75, 508, -1, this, CHILD_OWNED);
    children.ScaleAll();
    // The shade spans the screen at either size.
    if (auto* shade = dynamic_cast<cInterfaceUntexturedRect*>(children.GetChildAt(0))) {
        shade->x1 = shade->x3 = resolution.ScaledX(1024);
        shade->y2 = shade->y3 = resolution.ScaledY(205);
    }
}

cCDBurner::~cCDBurner()
{
    // A running write is cancelled and waited for before its screen goes.
    engine_.reset();
}

// Builds the table from a place in the list of writers to the engine's own drive number, leaving
// out drives that cannot write: if drive 0 only reads and drives 1 and 2 write, the table is {1,
// 2} and the count 2. The names, when asked for, are appended in the same order, so a place in
// them matches the table if the vector came in empty.
int32_t cCDBurner::ListBurnDrives(std::vector<std::string>* names)
{
    // Cleared first, so the method can be called again without keeping drives from the last time.
    std::fill(std::begin(burnDriveTable), std::end(burnDriveTable), 0);
    burnDriveCount = 0;
    currentDrive = nullptr;
    const int drives = engine_ ? engine_->DriveCount() : 0;
    for (int d = 0; d < drives && burnDriveCount < kBurnDriveTableSize; ++d) {
        BurnDrive* drive = engine_->Drive(d);
        if (!drive || !drive->CanWrite())
            continue;
        if (names)
            names->push_back(drive->Name().substr(0, kMaxDriveName));
        burnDriveTable[burnDriveCount++] = d;
        // Overwritten on each pass, so it ends as the last writer listed. The drive used for a
        // write comes from ChosenDriveIndex instead.
        currentDrive = drive;
    }
    return burnDriveCount;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The frame and the hand-over with the root screen
// ---------------------------------------------------------------------------------------------------------------

void cCDBurner::Render(float atX, float atY)
{
    // Measured once the screen is really shown: the main menu opens it behind itself while the mouse only passes
    // over its entry, and reading a writer's disc takes a while.
    if (capacityToRead_) {
        // Cleared before the reading, so the disc is measured once for each Open and not on each
        // frame.
        capacityToRead_ = 0;
        ReadCapacity();
    }
    cRavoUtility::Render(atX, atY);
    // The engine's events are taken here, once a frame, so the dialogs they open or update are
    // handled from the drawing code. A write that ends is noticed only while this screen is being
    // drawn.
    if (burning)
        TakeEngineEvents();
}

void cCDBurner::HandleMessage(cInterfaceObject* sender, uint32_t message, uintptr_t parameter)
{
    (void)parameter;
    if (message == MSG_CLOSE_UTILITY) {
        auto* root = dynamic_cast<TrackGrid*>(parent);
        ASSERT_AT(root != nullptr, "CDBurner", 275);
        if (root)
            root->SetScreen(SCREEN_TRACK, false);
        return;
    }
    // The second test keeps a null sender from matching a browser that has not been made yet.
    if (sender == fileBrowser_ && fileBrowser_) {
        if (message == MSG_ENTRY_DOUBLE_CLICKED) {
            auto* wav = dynamic_cast<cWavListEntry*>(fileBrowser_->GetSelectedEntry());
            // The cast drops entries of other kinds, and the extension is tested as well. AddTrack
            // decides whether the track fits, and a refusal is not reported here.
            if (wav && HasExtension(wav->GetPath(), "wav"))
                burnList_->AddTrack(wav);
        } else if (message == MSG_ENTRY_SINGLE_CLICKED && !GetGlobalScope().inputState.GetLeftButton().down) {
            auto* entry = dynamic_cast<cFileInfoListEntry*>(fileBrowser_->GetSelectedEntry());
            ASSERT_AT(entry != nullptr, "CDBurner", 304);
            if (entry)
                entry->Preview();
        }
    } else if (sender == burnList_ && burnList_ && message == MSG_ENTRY_CLICKED) {
        cBurnListEntry* track = burnList_->TrackAt(burnList_->selection);
        ASSERT_AT(track != nullptr, "CDBurner", 316);
        // A click on an arrow is meant for the pause, so it must not start the preview too.
        if (track && !track->IsOverArrow())
            track->Preview();
    }
}

void cCDBurner::Open()
{
    cRavoUtility::Open();
    if (fileBrowser_)
        fileBrowser_->Refresh();
    // Only a request; the next Render does the reading.
    capacityToRead_ = 1;
}

bool cCDBurner::Close(int32_t nextScreenId)
{
    // The write's events are taken while this screen is drawn, so it stays until the write has ended.
    if (burning) {
        PlaySound(SFX_NO);
        return false;
    }
    return cRavoUtility::Close(nextScreenId);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The list and the disc
// ---------------------------------------------------------------------------------------------------------------

uint32_t cCDBurner::ConfirmClearList(void*, void*)
{
    // Only the confirming answer has an action, so any other answer leaves the list as it is.
    ShowScreenMessage(GetText(TEXT_CONFIRM_TITLE), GetText(kClearQuestion), kQuestionFlags,
                      new Functor(this, &cCDBurner::ClearList));
    return 0;
}

// Empties the screen's list, the engine's tracks and the used time together, so that none of them
// still counts a removed track. The used time is set before UpdateIndicator, which reads it. The
// disc's capacity stays.
uint32_t cCDBurner::ClearList(void*, void*)
{
    if (burnList_)
        burnList_->Clear(true);
    if (engine_)
        engine_->ClearTracks();
    used = 0;
    UpdateIndicator();
    return 0;
}

int cCDBurner::ChosenDriveIndex() const
{
    // Returned early also because the clamp below needs an upper limit that is not under 0.
    if (burnDriveCount <= 0)
        return -1;
    const Preferences::cPrefVal* setting = GetPrefVal(SETTING_BURN_DRIVE);
    // The setting is a place in the list of writers, not a drive number. With the table {1, 2}, a
    // stored 5 is held to place 1 and gives drive 2; a missing setting gives the first writer.
    const int32_t item = std::clamp(setting ? setting->value : 0, 0, burnDriveCount - 1);
    return burnDriveTable[item];
}

void cCDBurner::ReadCapacity()
{
    BurnDrive* drive = engine_ ? engine_->Drive(ChosenDriveIndex()) : nullptr;
    // A missing drive and a disc that cannot be measured both come out negative and share the
    // fallback below; only the notice tells them apart.
    int seconds = drive ? drive->CapacitySeconds() : -1;
    std::string notice;
    if (seconds < 0) {
        // Without a disc to measure the times are those of the common disc, and the user is told so once.
        seconds = kBurnImageDiscSeconds;
        notice = drive ? std::string(GetText(TEXT_BURN_NO_DISC)) + " " + drive->Name()
                       : std::string(GetText(TEXT_BURN_NO_WRITER));
    }
    capacity = seconds;
    // Set for the fallback length too, so the indicator works without a disc. It must come before
    // UpdateIndicator, since the panel lights nothing without it.
    discReady = 1;
    // The same notice is not repeated on later openings. An empty one is stored as well, so after
    // a disc has been read, losing it again is reported anew.
    if (!notice.empty() && notice != capacityNotice_)
        ShowScreenMessage(GetText(kCDWriterTitle), notice.c_str(), kNoticeFlags);
    capacityNotice_ = notice;
    UpdateIndicator();
}

void cCDBurner::UpdateIndicator()
{
    // The test avoids dividing by zero before a capacity is known. Otherwise 2400 of 4800 seconds
    // gives 0.5, which the panel shows as 30 marks; a fraction above 1 is cut there.
    if (panel_)
        panel_->SetCDSpaceBar(capacity > 0 ? static_cast<float>(used) / static_cast<float>(capacity) : 0.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Writing
// ---------------------------------------------------------------------------------------------------------------

uint32_t cCDBurner::StartBurn(void*, void*)
{
    // A second press during a write is ignored, as it would clear the tracks that the engine is
    // working on.
    if (burning || !engine_ || !burnList_)
        return 0;
    // The job is the list as it stands: its order, and the pauses as the arrows left them.
    engine_->ClearTracks();
    for (int32_t i = 0; i < burnList_->GetEntryCount(); ++i)
        if (cBurnListEntry* track = burnList_->TrackAt(i))
            engine_->AddTrack(track->GetPath(), i + 1, track->pause);
    std::string refusal;
    // When the engine refuses, burning is still 0, so the screen can be closed and the write tried
    // again.
    if (!engine_->Write(ChosenDriveIndex(), &refusal)) {
        PlaySound(SFX_NO);
        ShowScreenMessage(GetText(TEXT_ERROR_TITLE), refusal.c_str(), kBurnEndFlags);
        return 0;
    }
    // From here on Render polls the engine and Close refuses. EndBurn clears it.
    burning = 1;
    abortEvent = false;
    // Errors gathered in an earlier write would otherwise be shown at the end of this one.
    comms_.ClearErrors();
    ShowScreenMessage(GetText(kCDWriterTitle), GetText(TEXT_BURN_WRITING), kBurnProgressFlags, nullptr,
                      new Functor(this, &cCDBurner::AbortBurn), true);
    // Must follow the message, since the range is set on the dialog that the root screen is
    // showing.
    if (cInterfaceGlobal* root = GetInterfaceRoot(); root && root->GetDialog())
        root->GetDialog()->SetProgressRange(kProgressTotal, 0, true);
    return 0;
}

// Asks the engine to stop but leaves burning set: the screen stays held until the finished status
// arrives and calls EndBurn.
uint32_t cCDBurner::AbortBurn(void*, void*)
{
    if (engine_)
        engine_->Abort();
    abortEvent = true;
    return 0;
}

void cCDBurner::TakeEngineEvents()
{
    if (!engine_)
        return;
    // Events are handled in the order the engine gives them. The finished status calls EndBurn at
    // once, so only errors handled before it appear in its message; the rest of the batch is still
    // dispatched.
    for (const BurnEvent& event : engine_->Poll())
        comms_.Dispatch(event);
}

void cCDBurner::EndBurn(bool succeeded)
{
    // The progress dialog goes before the result is shown.
    CloseFileProgress();
    burning = 0;
    if (succeeded) {
        ShowScreenMessage(GetText(TEXT_FILE_MANAGER_TITLE), GetText(kBurnedText), kBurnEndFlags);
        return;
    }
    // The general text comes first, then whatever OnError has gathered. If no error carried a
    // text, the general one stands alone.
    std::string text = GetText(TEXT_BURN_FAILED);
    if (!comms_.GetErrorText().empty())
        text += " " + comms_.GetErrorText();
    ShowScreenMessage(GetText(TEXT_ERROR_TITLE), text.c_str(), kBurnEndFlags);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The engine's events
// ---------------------------------------------------------------------------------------------------------------

void cCDBurnerComms::Dispatch(const BurnEvent& event)
{
    // An event of any other kind is dropped without a trace.
    switch (event.kind) {
    case kBurnEventStatus:
        OnStatus(event);
        break;
    case kBurnEventWarning:
        OnWarning(event);
        break;
    case kBurnEventError:
        OnError(event);
        break;
    }
}

uint32_t cCDBurnerComms::OnStatus(const BurnEvent& event)
{
    switch (event.status) {
    case kBurnStatusCaching:
        WriteDebugLog("Caching Image... Track#%02d\n", event.track);
        break;
    case kBurnStatusWriting:
    case kBurnStatusClosing:
        // Writing and closing the disc move the same bar. Progress is skipped when no dialog is
        // open, and a value outside 0 to 100 is held to the range set in StartBurn.
        if (cInterfaceGlobal* root = GetInterfaceRoot(); root && root->GetDialog())
            root->GetDialog()->SetProgress(std::clamp(event.progress, 0, kProgressTotal), false);
        break;
    case kBurnStatusFinished:
        // The write ends here for success, failure and cancel alike, as the flag in the event
        // tells.
        owner_->EndBurn(event.succeeded);
        break;
    default:
        break;
    }
    return 0;
}

// Warnings go to the log only and are not added to the text the user sees at the end.
uint32_t cCDBurnerComms::OnWarning(const BurnEvent& event)
{
    WriteDebugLog("File Warning(%d): %s\r%s\n", event.number, event.text1.c_str(), event.text2.c_str());
    return 0;
}

// Logs the error in the wording of its kind and keeps its text for EndBurn. It does not end the
// write; that waits for the finished status.
uint32_t cCDBurnerComms::OnError(const BurnEvent& event)
{
    const char* a = event.text1.c_str();
    const char* b = event.text2.c_str();
    // The kind decides what the texts mean: for the two file errors the second is the path, a
    // device error uses all three, and the last two cases log only the first.
    switch (event.errorKind) {
    case kBurnErrorDevice:
        WriteDebugLog("Device Error: (%d) %s\r%s - %s\n", event.number, a, b, event.text3.c_str());
        break;
    case kBurnErrorOutputFile:
        WriteDebugLog("Output File Error: (%d) %s\rPath: %s\n", event.number, a, b);
        break;
    case kBurnErrorSourceFile:
        WriteDebugLog("Source File Error: (%d) %s\rPath: %s\n", event.number, a, b);
        break;
    case kBurnErrorSystem:
        WriteDebugLog("System Error: (%d) - %s\n", event.number, a);
        break;
    default:
        WriteDebugLog("Write Error: (%d) - %s\n", event.number, a);
        break;
    }
    // What the user is told at the end: the first lines of each error.
    std::string said = event.text1;
    // The texts are joined with a space: "Write failed" and "disc full" are kept as "Write failed
    // disc full". The third text reaches only the log.
    if (!event.text2.empty())
        said += " " + event.text2;
    // An error without text adds nothing, so no stray spaces build up. Later errors follow the
    // earlier ones, parted by a space.
    if (!said.empty())
        errors_ += errors_.empty() ? said : " " + said;
    return 0;
}
