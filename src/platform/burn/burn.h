// Audio CD writing: the drives, a job of WAV tracks, the write on a worker thread, abort, and the engine's
// status, warning and error events, taken on the main thread.
//
// Only what the CD screen and the configuration screen use. Where it differs from a COM burning engine:
// - Drives are libburn's writers, then, when PULSEMILL_BURN_IMAGE names a file, an image drive that writes a
//   BIN/CUE pair there (the name's extension replaced by ".cue" and ".bin") with room for an 80-minute disc.
//   libburn's own "stdio:" pseudo-drive refuses audio tracks ("audio track prohibited by non-CD"), so the image
//   drive is ours.
// - Events do not arrive through window messages: the writer queues them under a lock and the screen takes them
//   with Poll each frame.
// - Every track is checked before anything is written: a WAV that is not 44,100 Hz 16-bit stereo PCM, is
//   shorter than 4 seconds or cannot be read refuses the whole write with a message.
// - An aborted or failed write reports an error and a finished status that is not a success; the image drive
//   leaves no image behind then.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr int kBurnMinTrackSeconds = 4; // the shortest track the disc format allows
constexpr int kBurnImageDiscSeconds = 80 * 60;
constexpr int kBurnFirstTrackPregapSeconds = 2; // every disc has it before track 1
constexpr uint32_t kBurnSectorBytes = 2352;
constexpr uint32_t kBurnSectorsPerSecond = 75;
constexpr uint32_t kBurnBytesPerSecond = kBurnSectorBytes * kBurnSectorsPerSecond;

enum BurnEventKind : int
{
    kBurnEventStatus = 1,
    kBurnEventWarning = 2,
    kBurnEventError = 4,
};

// Status codes of a status event.
constexpr int kBurnStatusCaching = 1;  // a track is being opened (track set)
constexpr int kBurnStatusWriting = 2;  // progress 0..100
constexpr int kBurnStatusClosing = 3;  // the disc or image is being finished (progress 0..100)
constexpr int kBurnStatusFinished = 9; // the write ended; succeeded says how

// Kinds of an error event.
constexpr int kBurnErrorDevice = 1;
constexpr int kBurnErrorOutputFile = 2;
constexpr int kBurnErrorSourceFile = 3;
constexpr int kBurnErrorSystem = 5;
constexpr int kBurnErrorWrite = 6;

struct BurnEvent
{
    BurnEventKind kind = kBurnEventStatus;
    int status = 0;       // status events
    int track = 0;        // status events: the track, from 1
    int progress = 0;     // status events: percent
    bool succeeded = false; // finished status: everything was written
    int errorKind = 0;    // error events
    int number = 0;       // warning and error events
    std::string text1, text2, text3;
};

// A WAV file checked for CD audio: where its samples are.
struct BurnAudioSource
{
    std::string path;
    uint64_t dataOffset = 0;
    uint64_t dataBytes = 0; // whole stereo frames only
};

// Walks the RIFF chunks of path for "fmt " and "data"; false with a message when the file cannot be read, is not
// 44,100 Hz 16-bit stereo PCM, or holds less than kBurnMinTrackSeconds of sound.
bool OpenBurnAudio(const std::string& path, BurnAudioSource* source, std::string* message);

struct BurnTrackLayout
{
    BurnAudioSource source;
    int pauseSeconds = 0; // silence before the track
};

class BurnEngine;

class BurnDrive
{
  public:
    virtual ~BurnDrive() = default;
    virtual std::string Name() const = 0;
    virtual bool CanWrite() const = 0;
    // Seconds of audio the disc in the drive takes; -1 when there is no writable disc to read.
    virtual int CapacitySeconds() = 0;
    // On the writer thread: writes the tracks, posting status and errors through engine; true on success.
    virtual bool WriteTracks(const std::vector<BurnTrackLayout>& tracks, BurnEngine& engine) = 0;
};

class BurnEngine
{
  public:
    BurnEngine(); // finds the drives
    ~BurnEngine(); // aborts and waits for a running write
    BurnEngine(const BurnEngine&) = delete;
    BurnEngine& operator=(const BurnEngine&) = delete;

    int DriveCount() const { return static_cast<int>(drives_.size()); }
    BurnDrive* Drive(int index) const;

    // The job: track numbers from 1; adding a number that is listed replaces it.
    void AddTrack(const std::string& path, int trackNumber, int pauseSeconds);
    void ClearTracks();
    int TrackCount() const { return static_cast<int>(tracks_.size()); }

    // Checks every track and the room on the disc, then writes on a worker thread. False, with the reason, when
    // it refuses before anything is written.
    bool Write(int driveIndex, std::string* message);
    void Abort();
    bool Writing() const { return writing_; }
    // Waits for a running write to end (tests and shutdown).
    void Wait();

    // Main thread: the events since the last poll, in order.
    std::vector<BurnEvent> Poll();

    // Writer side.
    void Post(const BurnEvent& event);
    void PostStatus(int status, int track, int progress);
    void PostError(int kind, int number, const std::string& text1, const std::string& text2 = {},
                   const std::string& text3 = {});
    bool AbortRequested() const { return abort_; }

  private:
    struct Track
    {
        std::string path;
        int pauseSeconds;
    };
    std::vector<std::unique_ptr<BurnDrive>> drives_;
    std::vector<Track> tracks_;
    std::mutex lock_;
    std::vector<BurnEvent> events_;
    std::thread writer_;
    std::atomic<bool> writing_{false};
    std::atomic<bool> abort_{false};
};

// The drives of each back end, in the engine's order.
void AddLibburnDrives(std::vector<std::unique_ptr<BurnDrive>>& drives);
std::unique_ptr<BurnDrive> MakeImageBurnDrive(const std::string& path);

// Sectors a track takes on the disc (its sound padded to whole sectors).
uint64_t BurnTrackSectors(const BurnAudioSource& source);
