// The CD player's transport: opening the disc, streaming sectors into the driver's ring, steps, winding, positions.
#include "config/cd_player.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#include "audio/pcm_ring.h"
#include "audio/sound_driver.h"
#include "config/capture_manager.h"
#include "core/global_scope_settings.h"
#include "platform/log/debug_log.h"
#include "platform/time/timer.h"

namespace {

// Two seconds of audio may wait for the driver: a slow drive has that long before a gap.
constexpr uint32_t kRingFrames = 2 * 44100;
constexpr uint32_t kSectorsPerRead = 8;
constexpr int kReadTries = 10;
constexpr auto kRingFullWait = std::chrono::milliseconds(5);
constexpr float kSecondsPerFrame = 0.013333334f;

struct ErrorText
{
    uint32_t error;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {MCIERR_HARDWARE, "The CD drive reports an error: the disc cannot be read."},
    {MCIERR_INVALID_DEVICE_NAME, "The CD drive or disc image cannot be opened."},
    {MCIERR_DEVICE_NOT_READY, "The CD drive is not ready: there is no disc in it, or the disc cannot be read."},
    {MCIERR_OUTOFRANGE, "The position lies outside the disc."},
    {MCIERR_INVALID_FILE, "The disc cannot be played as audio: its first track is not an audio track."},
};

} // namespace

bool GetCDErrorText(uint32_t error, char* text, uint32_t size)
{
    if (!text || size == 0)
        return false;
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.error == error) {
            std::snprintf(text, size, "%s", entry.text);
            return true;
        }
    }
    // An unlisted number still gets a text, such as "CD error 300.", so ReportError can log it
    // without looking at the result.
    std::snprintf(text, size, "CD error %u.", error);
    return false;
}

cCDPlayer::cCDPlayer(HWND window) : window_(window), ring_(std::make_unique<PcmRing>(kRingFrames))
{
    // The sound starts with one read in hand, so the first blocks are whole.
    ring_->SetPrefill(kSectorsPerRead * kCDFramesPerSector);
}

cCDPlayer::~cCDPlayer()
{
    Close();
}

int32_t cCDPlayer::Open()
{
    // OpenDevice gives up while open_ is 0, so the flag is set first.
    open_ = 1;
    return OpenDevice();
}

int32_t cCDPlayer::OpenDevice()
{
    const int32_t drives = GetCDDriveCount();
    if (!open_ || drives == 0)
        return 0;
    Preferences::cPrefVal* drive = GetPrefVal(SETTING_CAPTURE_DRIVE);
    // A drive number past the last drive is pulled back in the setting itself: with 3 drives, 5
    // becomes 2.
    if (drive && drive->value >= drives)
        drive->value = drives - 1;
    trackCount_ = 0;
    // Close clears open_ as well, so it is set again for the reopening.
    if (device_) {
        Close();
        open_ = 1;
    }

    device_ = CdromOpen(GetCDDriveName(drive ? std::max(drive->value, 0) : 0));
    if (!device_) {
        ReportError(MCIERR_INVALID_DEVICE_NAME, true);
        return 0;
    }
    if (!CdromReadTOC(device_, &toc_)) {
        ReportError(MCIERR_DEVICE_NOT_READY, true);
        return 0;
    }
    // Only the first track decides here; a data track further on ends the stream through
    // GetAudioEnd.
    if (toc_.TrackData[0].ControlAdr & kTOCControlData) {
        ReportError(MCIERR_INVALID_FILE, true);
        return 0;
    }
    // The last track's number serves as the count, and NextTrack and SeekBy use it as the upper
    // bound for currentTrack_.
    trackCount_ = toc_.LastTrack;
    currentTrack_ = toc_.FirstTrack;
    minutes_ = seconds_ = frames_ = 0;
    if (!GetSoundDriver().AddOutboardSource(ring_.get()))
        WriteDebugLog("cCDPlayer: the sound driver mixes no more sources; the CD is not heard\n");
    return trackCount_;
}

void cCDPlayer::Close()
{
    if (playing_)
        Stop();
    // The worker reads from device_ and writes to the ring, so it is joined before the source is
    // removed and the device closed.
    StopStream();
    open_ = 0;
    winding_ = 0;
    if (device_) {
        GetSoundDriver().RemoveOutboardSource(ring_.get());
        CdromClose(device_);
        device_ = nullptr;
    }
}

bool cCDPlayer::GetTrackSpan(int32_t track, int32_t& start, int32_t& length) const
{
    if (toc_.LastTrack == 0 || track < toc_.FirstTrack || track > toc_.LastTrack)
        return false;
    const size_t entry = static_cast<size_t>(track - toc_.FirstTrack);
    start = TrackEntryLBA(toc_.TrackData[entry]);
    // The entry after the last track is the lead-out, so the last track gets its length in the
    // same way.
    length = std::max(TrackEntryLBA(toc_.TrackData[entry + 1]) - start, 0);
    return true;
}

int32_t cCDPlayer::FindTrack(int32_t lba) const
{
    int32_t found = toc_.FirstTrack;
    // Keeps the last track that starts at or before the LBA; an LBA before the first track yields
    // the first one. With tracks at 0, 15000 and 30000, LBA 20000 gives the second.
    for (int32_t track = toc_.FirstTrack; track <= toc_.LastTrack; ++track) {
        if (TrackEntryLBA(toc_.TrackData[track - toc_.FirstTrack]) <= lba)
            found = track;
    }
    return found;
}

int32_t cCDPlayer::GetAudioEnd(int32_t lba) const
{
    // Audio runs on across track borders, so the search begins after the track holding the LBA.
    // With tracks 1 to 3 audio and 4 data, playing from track 2 ends where 4 starts.
    for (int32_t track = FindTrack(lba) + 1; track <= toc_.LastTrack; ++track) {
        const TRACK_DATA& entry = toc_.TrackData[track - toc_.FirstTrack];
        if (entry.ControlAdr & kTOCControlData)
            return TrackEntryLBA(entry);
    }
    return TrackEntryLBA(toc_.TrackData[toc_.LastTrack - toc_.FirstTrack + 1]);
}

bool cCDPlayer::GetPlayedLBA(int32_t& lba) const
{
    if (!playing_ || !device_)
        return false;
    // At 588 frames to a sector, 5880 frames heard after a start at LBA 1000 put the position at
    // 1010.
    lba = streamStart_ + static_cast<int32_t>(ring_->GetPlayedFrames() / kCDFramesPerSector);
    return true;
}

void cCDPlayer::StopStream()
{
    if (streamer_.joinable()) {
        // The worker looks at the flag only between reads or waits, so the join may last through a
        // read and its retries. The flag is lowered again afterwards, or the next stream would end
        // at once.
        stopStream_.store(true, std::memory_order_release);
        streamer_.join();
        stopStream_.store(false, std::memory_order_release);
    }
    // The pump reads the ring under the driver's lock.
    std::lock_guard<CriticalSection> hold(GetSoundDriver().GetLock());
    ring_->Reset();
}

// Runs on the streamer_ thread. It leaves the position members alone, since the calling side uses
// them, and reports a failure by log only: ReportError could reach Close, which would join this
// thread from within itself.
void cCDPlayer::StreamSectors(int32_t from, int32_t to)
{
    std::vector<int16_t> buffer(static_cast<size_t>(kSectorsPerRead) * kCDRawSectorBytes / sizeof(int16_t));
    for (int32_t lba = from; lba < to && !stopStream_.load(std::memory_order_acquire);) {
        // The last read takes just what is left: 20 sectors are read as 8, 8 and 4.
        const uint32_t count = std::min<uint32_t>(kSectorsPerRead, static_cast<uint32_t>(to - lba));
        if (ring_->GetFreeFrames() < count * kCDFramesPerSector) {
            std::this_thread::sleep_for(kRingFullWait);
            continue;
        }
        bool read = false;
        for (int tries = 0; tries < kReadTries && !read; ++tries)
            read = CdromReadRaw(device_, lba, count, buffer.data());
        if (!read) {
            // The rest of the disc stays silent; the position stops where the sound did.
            WriteDebugLog("cCDPlayer: sectors from %d could not be read\n", lba);
            return;
        }
        ring_->Write(buffer.data(), count * kCDFramesPerSector);
        lba += static_cast<int32_t>(count);
    }
}

void cCDPlayer::Play()
{
    if (!device_)
        return;
    int32_t start = 0;
    int32_t length = 0;
    if (!GetTrackSpan(currentTrack_, start, length)) {
        ReportError(MCIERR_OUTOFRANGE, true);
        return;
    }
    // The stored position is turned into sectors: 1 minute, 2 seconds and 10 frames lie 62 * 75 +
    // 10 = 4660 sectors into the track.
    const int32_t end = GetAudioEnd(start);
    // A position at the end of the audio plays nothing: it stays there until it is moved.
    const int32_t lba = std::min(start + (minutes_ * 60 + seconds_) * static_cast<int32_t>(kCDSectorsPerSecond) + frames_, end);
    // The old worker has to be gone first: assigning to a std::thread that is still joinable
    // terminates the program, and streamStart_ must belong to the emptied ring.
    StopStream();
    streamStart_ = lba;
    streamer_ = std::thread(&cCDPlayer::StreamSectors, this, lba, end);
    playing_ = 1;
}

void cCDPlayer::Stop()
{
    if (device_) {
        StopStream();
        minutes_ = seconds_ = frames_ = 0;
    }
    playing_ = 0;
}

void cCDPlayer::PreviousTrack()
{
    // While playing, the stored position is only as fresh as the last refresh, so the decision
    // below needs the heard one.
    if (playing_)
        RefreshPosition();
    if (currentTrack_ > toc_.FirstTrack && seconds_ == 0)
        --currentTrack_;
    minutes_ = seconds_ = frames_ = 0;
    if (playing_)
        Play();
}

void cCDPlayer::NextTrack()
{
    // On the last track there is no step; that track starts over.
    if (currentTrack_ < trackCount_)
        ++currentTrack_;
    minutes_ = seconds_ = frames_ = 0;
    if (playing_)
        Play();
}

void cCDPlayer::Wind(bool on, int32_t step)
{
    if (!playing_)
        return;
    if (!on) {
        winding_ = 0;
        return;
    }
    // Calls repeated while winding must not touch lastWindTime_, or a call each frame would put
    // off the step in Update forever.
    if (winding_)
        return;
    winding_ = 1;
    windStep_ = step;
    lastWindTime_ = timeGetTime();
}

void cCDPlayer::Update()
{
    if (!winding_ || !playing_)
        return;
    const DWORD now = timeGetTime();
    // The unsigned difference stays right when timeGetTime wraps around. After a slow frame one
    // step is made, not one for each interval missed.
    if (now - lastWindTime_ < kWindStepMs)
        return;
    lastWindTime_ = now;
    RefreshPosition();
    SeekBy(windStep_);
}

void cCDPlayer::SeekBy(int32_t step)
{
    const int32_t t = minutes_ * 60 + seconds_ + step;
    frames_ = 0;
    if (t < 0) {
        // Before the track's start, winding enters the last second of the previous track, or of
        // the last track when on the first. At 0:01 a step of -3 gives t = -2; if the previous
        // track has 200 seconds, back is 199, so 3:19. The rest of the step is dropped.
        currentTrack_ = currentTrack_ > toc_.FirstTrack ? currentTrack_ - 1 : trackCount_;
        const int32_t back = std::max(GetTrackSeconds(currentTrack_) - 1, 0);
        minutes_ = static_cast<uint16_t>(back / 60);
        seconds_ = static_cast<uint16_t>(back % 60);
    } else if (t > GetTrackSeconds(currentTrack_)) {
        // Past the end the next track starts at 0:00, and after the last track the first.
        currentTrack_ = currentTrack_ < trackCount_ ? currentTrack_ + 1 : toc_.FirstTrack;
        minutes_ = seconds_ = 0;
    } else {
        minutes_ = static_cast<uint16_t>(t / 60);
        seconds_ = static_cast<uint16_t>(t % 60);
    }
    Play();
}

uint32_t cCDPlayer::GetRawPosition()
{
    if (!device_)
        return 0;
    int32_t lba = 0;
    if (!GetPlayedLBA(lba))
        return PackTMSF(static_cast<uint32_t>(currentTrack_), minutes_, seconds_, frames_);
    const int32_t track = FindTrack(lba);
    int32_t start = 0;
    int32_t length = 0;
    if (!GetTrackSpan(track, start, length)) {
        ReportError(MCIERR_OUTOFRANGE, true);
        return 0;
    }
    // The reverse of the sum in Play: 4660 sectors give 4660 / 4500 = 1 minute, 62 % 60 = 2
    // seconds and 10 frames.
    const uint32_t into = static_cast<uint32_t>(std::max(lba - start, 0));
    return PackTMSF(static_cast<uint32_t>(track), into / (60 * kCDSectorsPerSecond), (into / kCDSectorsPerSecond) % 60,
                    into % kCDSectorsPerSecond);
}

void cCDPlayer::RefreshPosition()
{
    const uint32_t position = GetRawPosition();
    // Zero means no position, as a real one carries a track number of at least 1 in its low byte.
    // The stored values then stay.
    if (position == 0)
        return;
    currentTrack_ = static_cast<int32_t>(position & 0xFF);
    minutes_ = static_cast<uint16_t>((position >> 8) & 0xFF);
    seconds_ = static_cast<uint16_t>((position >> 16) & 0xFF);
    frames_ = static_cast<uint16_t>((position >> 24) & 0xFF);
}

int32_t cCDPlayer::GetTrackSeconds(int32_t track)
{
    int32_t start = 0;
    int32_t length = 0;
    if (!GetTrackSpan(track, start, length)) {
        ReportError(MCIERR_OUTOFRANGE, false);
        return 0;
    }
    return length / static_cast<int32_t>(kCDSectorsPerSecond);
}

void cCDPlayer::GetStatus(float& position, int32_t& trackLength, int32_t& currentTrack, int32_t& trackCount)
{
    // The -1 values tell the caller that nothing plays; the track numbers are filled in either
    // way.
    position = -1.0f;
    trackLength = -1;
    if (playing_) {
        RefreshPosition();
        position = static_cast<float>(minutes_ * 60 + seconds_) + frames_ * kSecondsPerFrame;
        trackLength = GetTrackSeconds(currentTrack_);
    }
    currentTrack = currentTrack_;
    trackCount = trackCount_;
}

void cCDPlayer::GetPosition(uint32_t& minutes, uint32_t& seconds, uint32_t& frames) const
{
    minutes = minutes_;
    seconds = seconds_;
    frames = frames_;
}

uint32_t cCDPlayer::ReportError(uint32_t error, bool close)
{
    if (error == 0)
        return 0;
    char text[129];
    GetCDErrorText(error, text, sizeof(text));
    WriteDebugLog("%s\n", text);
    // Close stops the stream and drops the device, so callers that ask for it return right after.
    if (close)
        Close();
    return error;
}
