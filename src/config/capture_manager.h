// The capture manager: the sample studio's recording front end over the capture graph and the CD player. It
// switches the source, starts and stops recordings, drives the CD while the CD is the source and notes the CD
// positions where a recording from it started and stopped. Also the CD drive list.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "config/audio_capture.h"
#include "platform/win32.h"

class cCDPlayer;

// The CD drives, listed at the first call and kept; the index is the value of "Audio Capture Drive".
void EnumerateCDDrives();
int32_t GetCDDriveCount();
// Asserts an index inside the list; empty outside it.
const char* GetCDDriveName(int32_t index);

class CaptureManager
{
public:
    // The card named (see ChooseCaptureDevice), the studio's data callback and itself as owner.
    CaptureManager(HWND notifyWindow, const std::string& deviceName, CaptureDataCallback callback, void* owner);
    ~CaptureManager();
    CaptureManager(const CaptureManager&) = delete;
    CaptureManager& operator=(const CaptureManager&) = delete;

    // The card that "Audio Capture Card" names: the first when the setting lies beyond the list (the setting
    // is brought back to it), empty when there is no card at all.
    static std::string ChooseCaptureDevice();

    // The input choices of sources 1 to 4 from their settings.
    void CopyInputChoices();
    // True when a new source was switched on; the lit source again switches capture off.
    bool SetSource(int32_t source);
    void ToggleRecording();
    void Stop();
    void ToggleCDPlay();
    void CDPreviousTrack();
    void CDNextTrack();
    void CDWindForward(bool on);
    void CDWindBackward(bool on);
    bool IsCDPlaying() const;
    bool IsCDWinding() const;

    AudioCapture* GetCapture() const { return capture_.get(); }
    cCDPlayer* GetCDPlayer() const { return cdPlayer_.get(); }
    // Packed track (low byte), minutes, seconds, frames; 0 until a recording from the CD set them.
    uint32_t GetCDStart() const { return cdStart_; }
    uint32_t GetCDStop() const { return cdStop_; }
    bool IsCDSource() const;

private:

    std::unique_ptr<AudioCapture> capture_;
    std::unique_ptr<cCDPlayer> cdPlayer_;
    uint32_t cdStart_ = 0;
    uint32_t cdStop_ = 0;
};
