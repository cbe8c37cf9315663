// The CD player: plays an audio CD digitally through the sound driver while the CD is the capture source, with
// track steps and winding, and reports the position in TMSF form (track, minutes, seconds, frames of 1/75 s).
//
// Sectors are read on a worker thread into a ring that the sound driver adds to its output, so the CD is heard,
// and recorded through the stereo mix, as a CD drive's audio would be. The position is that of what has been
// heard. Failures write an error text to the debug log under the multimedia error numbers of the transport.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/cdrom/cdrom.h"
#include "platform/win32.h"

class PcmRing;

// Error numbers of the CD transport (the multimedia error base 256 plus their offsets).
constexpr uint32_t MCIERR_HARDWARE = 262;
constexpr uint32_t MCIERR_INVALID_DEVICE_NAME = 263;
constexpr uint32_t MCIERR_DEVICE_NOT_READY = 276;
constexpr uint32_t MCIERR_OUTOFRANGE = 282;
constexpr uint32_t MCIERR_INVALID_FILE = 296;
// Writes the error's text, at most size - 1 characters; false for a number that is no error.
bool GetCDErrorText(uint32_t error, char* text, uint32_t size);

// Packed play positions: track | minutes << 8 | seconds << 16 | frames << 24.
constexpr uint32_t PackTMSF(uint32_t track, uint32_t minutes, uint32_t seconds, uint32_t frames)
{
    return (track & 0xFF) | (minutes & 0xFF) << 8 | (seconds & 0xFF) << 16 | (frames & 0xFF) << 24;
}

class cCDPlayer
{
public:
    static constexpr uint32_t kWindStepMs = 101;

    explicit cCDPlayer(HWND window);
    ~cCDPlayer();
    cCDPlayer(const cCDPlayer&) = delete;
    cCDPlayer& operator=(const cCDPlayer&) = delete;

    // The track count, 0 on failure.
    int32_t Open();
    void Close();
    void Play();
    void Stop();
    void PreviousTrack();
    void NextTrack();
    void Wind(bool on, int32_t step);
    // Each frame: the winding steps.
    void Update();

    uint32_t GetRawPosition();
    void RefreshPosition();
    int32_t GetTrackSeconds(int32_t track);
    void GetStatus(float& position, int32_t& trackLength, int32_t& currentTrack, int32_t& trackCount);
    uint32_t ReportError(uint32_t error, bool close);

    bool IsOpen() const { return open_ != 0; }
    bool IsPlaying() const { return playing_ != 0; }
    bool IsWinding() const { return winding_ != 0; }
    bool HasDevice() const { return device_ != nullptr; }
    int32_t GetTrackCount() const { return trackCount_; }
    int32_t GetCurrentTrack() const { return currentTrack_; }
    void GetPosition(uint32_t& minutes, uint32_t& seconds, uint32_t& frames) const;

private:
    int32_t OpenDevice();
    void SeekBy(int32_t seconds);
    // The sectors of the track: its first LBA and its length; false for a track the disc does not have.
    bool GetTrackSpan(int32_t track, int32_t& start, int32_t& length) const;
    // The track holding the LBA (the last one for an LBA at or past the end).
    int32_t FindTrack(int32_t lba) const;
    // The play position as an LBA on the disc; false while nothing plays.
    bool GetPlayedLBA(int32_t& lba) const;
    // The first sector after the audio that starts at the LBA: the next data track or the disc's end.
    int32_t GetAudioEnd(int32_t lba) const;
    void StopStream();
    void StreamSectors(int32_t from, int32_t to);

    uint8_t open_ = 0;
    uint8_t playing_ = 0;
    int32_t trackCount_ = 0;
    int32_t currentTrack_ = 0;
    uint8_t winding_ = 0;
    int32_t windStep_ = 0;
    DWORD lastWindTime_ = 0;
    HWND window_ = nullptr;

    // In place of the shared device state: the open disc and the position within the current track.
    HCDROM device_ = nullptr;
    CDROM_TOC toc_{};
    uint16_t minutes_ = 0;
    uint16_t seconds_ = 0;
    uint16_t frames_ = 0;

    std::unique_ptr<PcmRing> ring_;
    std::thread streamer_;
    std::atomic<bool> stopStream_{false};
    int32_t streamStart_ = 0; // the LBA whose first frame the ring began with
};
