// The capture manager: sources, recordings with the key shortcuts off, the CD transport and its positions.
#include "config/capture_manager.h"

#include <vector>

#include "config/cd_player.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/key_shortcuts.h"
#include "platform/cdrom/cdrom.h"
#include "platform/log/debug_log.h"
#include "platform/window/message_box.h"

namespace {

// Joins the audio capture and the CD player into one set of controls, and keeps one list of CD
// drives for the whole program. Both parts are made in the constructor and live as long as the
// manager. SetSource decides which input is recorded and opens the CD player only while the CD is
// that input; the CD's play, track and wind controls do nothing under another source. Starting a
// recording or the CD turns the key shortcuts off in the global table, and stopping turns them on.
// The drive list is empty until EnumerateCDDrives has run, which the constructor sees to.
std::vector<std::string>& CDDriveList()
{
    static std::vector<std::string> drives;
    return drives;
}

// Keys must not start song actions while a recording or the CD runs.
void SetShortcutsEnabled(bool enabled)
{
    if (KeyShortcutTable* table = GetGlobalScope().GetKeyShortcuts())
        table->enabled = enabled ? 1 : 0;
}

} // namespace

// Fills the list only while it is empty. When no drive was found, the next call therefore searches
// again.
void EnumerateCDDrives()
{
    if (CDDriveList().empty())
        CDDriveList() = ListCDDrives();
}

int32_t GetCDDriveCount()
{
    return static_cast<int32_t>(CDDriveList().size());
}

// The index is tested again after the asserts, so a bad one still gives an empty string where an
// assert does not stop the program. The pointer is into the kept list, which is not changed once
// it holds a drive.
const char* GetCDDriveName(int32_t index)
{
    ASSERT_AT(index >= 0, "CaptureManager", 276);
    ASSERT_AT(index < GetCDDriveCount(), "CaptureManager", 277);
    return index >= 0 && index < GetCDDriveCount() ? CDDriveList()[static_cast<size_t>(index)].c_str() : "";
}

std::string CaptureManager::ChooseCaptureDevice()
{
    const int32_t count = GetCaptureDeviceCount();
    if (count == 0) {
        WriteDebugLog("CaptureManager: no audio capture device\n");
        return "";
    }
    Preferences::cPrefVal* card = GetPrefVal(SETTING_CAPTURE_CARD);
    if (!card)
        return GetCaptureDeviceName(0);
    // This writes to the preference itself, not to a copy: with two cards a stored 2 or -1 becomes
    // 0.
    if (card->value < 0 || card->value >= count)
        card->value = 0;
    return GetCaptureDeviceName(card->value);
}

CaptureManager::CaptureManager(HWND notifyWindow, const std::string& deviceName, CaptureDataCallback callback,
                               void* owner)
{
    EnumerateCDDrives();
    capture_ = std::make_unique<AudioCapture>(notifyWindow);
    // Writes into the capture object, so that must exist first.
    CopyInputChoices();
    cdPlayer_ = std::make_unique<cCDPlayer>(notifyWindow);
    // Failure does not end construction: the capture object is released inside but kept, so the
    // other methods can still call it without a null test.
    if (FAILED(capture_->SelectDevice(deviceName))) {
        capture_->StopAndRelease();
        WriteDebugLog("Failed to init COM system\n");
        const char* text = "No audio capture device could be opened: nothing can be recorded.";
        WriteDebugLog("%s\n", text);
        MessageBox(notifyWindow, text, "Audio Capture System", MB_ICONWARNING);
    }
    capture_->SetDataCallback(callback, owner);
    cdStart_ = 0;
    cdStop_ = 0;
}

CaptureManager::~CaptureManager()
{
    // The CD goes first: its sound reaches the output that the capture records.
    cdPlayer_.reset();
    capture_.reset();
}

void CaptureManager::CopyInputChoices()
{
    const SettingId settings[] = {SETTING_CAPTURE_STEREO, SETTING_CAPTURE_CD, SETTING_CAPTURE_LINE_IN,
                                  SETTING_CAPTURE_MIC};
    for (int32_t source = CAPTURE_SOURCE_STEREO_MIX; source < CAPTURE_SOURCE_COUNT; ++source) {
        // The array follows the source numbers from the stereo mix on, shifted by one: source 1
        // reads settings[0]. A new source needs its setting at the same place here. A setting that
        // is not found counts as 0.
        const Preferences::cPrefVal* setting = GetPrefVal(settings[source - 1]);
        capture_->SetInputChoice(source, setting ? setting->value : 0);
    }
}

bool CaptureManager::IsCDSource() const
{
    return capture_->GetCurrentSource() == CAPTURE_SOURCE_CD;
}

// Works as a toggle. From the CD to another source, the player is closed, the new source selected
// and true returned; asking for the CD while it is current closes the player, selects no source
// and returns false.
bool CaptureManager::SetSource(int32_t source)
{
    const int32_t current = capture_->GetCurrentSource();
    if (source != current) {
        if (current == CAPTURE_SOURCE_CD)
            cdPlayer_->Close();
        if (source == CAPTURE_SOURCE_CD)
            cdPlayer_->Open();
        capture_->SelectSource(source, true);
        return true;
    }
    // No source was asked for and none is on, so there is nothing to switch.
    if (current == CAPTURE_SOURCE_NONE)
        return false;
    if (current == CAPTURE_SOURCE_CD)
        cdPlayer_->Close();
    capture_->SelectSource(CAPTURE_SOURCE_NONE, true);
    return false;
}

void CaptureManager::ToggleRecording()
{
    // Read once before anything changes, so that the CD position and the start or stop below
    // follow the same answer.
    const bool recording = capture_->IsRecording();
    // The position is taken before the capture starts or stops, so the time that call takes is not
    // counted in it. Each new recording from the CD overwrites the last start.
    if (IsCDSource()) {
        if (recording)
            cdStop_ = cdPlayer_->GetRawPosition();
        else
            cdStart_ = cdPlayer_->GetRawPosition();
    }
    if (!recording) {
        SetShortcutsEnabled(false);
        capture_->StartRecording();
    } else {
        SetShortcutsEnabled(true);
        capture_->StopRecording();
    }
}

// Stops both parts whatever the source is, unlike the CD controls below.
void CaptureManager::Stop()
{
    SetShortcutsEnabled(true);
    capture_->StopRecording();
    cdPlayer_->Stop();
}

void CaptureManager::ToggleCDPlay()
{
    if (!IsCDSource())
        return;
    if (!cdPlayer_->IsPlaying()) {
        SetShortcutsEnabled(false);
        cdPlayer_->Play();
    } else {
        SetShortcutsEnabled(true);
        cdPlayer_->Stop();
    }
}

void CaptureManager::CDPreviousTrack()
{
    if (IsCDSource())
        cdPlayer_->PreviousTrack();
}

void CaptureManager::CDNextTrack()
{
    if (IsCDSource())
        cdPlayer_->NextTrack();
}

void CaptureManager::CDWindForward(bool on)
{
    // The second argument is the direction, 1 here and -1 in CDWindBackward.
    if (IsCDSource())
        cdPlayer_->Wind(on, 1);
}

void CaptureManager::CDWindBackward(bool on)
{
    if (IsCDSource())
        cdPlayer_->Wind(on, -1);
}

bool CaptureManager::IsCDPlaying() const
{
    return IsCDSource() && cdPlayer_->IsPlaying();
}

bool CaptureManager::IsCDWinding() const
{
    return IsCDSource() && cdPlayer_->IsWinding();
}
