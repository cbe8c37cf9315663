// The burning engine: its drives, the job's tracks, the checks before a write, the writer thread and the event
// queue; and the WAV chunk walk that finds a track's samples.
#include "platform/burn/burn.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace
{

// Turns a list of WAV paths into a checked layout and runs one write at a time on a worker thread.
// Write opens each listed file through OpenBurnAudio, adds up the sectors and hands the layout to
// the chosen drive, which reports back through Post and its helpers. Those events wait in a queue
// under lock_ until Poll takes them, while the atomics writing_ and abort_ carry state between the
// threads. The track list has no lock, so it must be changed only from the thread that calls
// Write.
uint32_t ReadLE32(const unsigned char* bytes)
{
    // The top byte is widened first: promoted to a signed int, a byte of 0x80 or more would not
    // fit after a shift by 24.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint16_t ReadLE16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

constexpr uint16_t kWavFormatPCM = 1;
constexpr uint16_t kWavFormatExtensible = 0xFFFE;
constexpr uint32_t kCDRate = 44100;
constexpr uint32_t kCDFrameBytes = 4;

} // namespace

bool OpenBurnAudio(const std::string& path, BurnAudioSource* source, std::string* message)
{
    auto refuse = [&](const char* why) {
        *message = path + ": " + why;
        return false;
    };
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return refuse("the file cannot be opened");
    file.seekg(0, std::ios::end);
    const uint64_t size = static_cast<uint64_t>(file.tellg());
    file.seekg(0);
    unsigned char riff[12];
    if (size < sizeof riff || !file.read(reinterpret_cast<char*>(riff), sizeof riff) ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return refuse("not a WAV file");

    bool haveFormat = false;
    uint64_t position = sizeof riff;
    // Each turn handles one chunk. Its 8-byte header must lie inside the file, which also keeps
    // the subtraction for room from wrapping below zero.
    while (position + 8 <= size)
    {
        unsigned char header[8];
        file.seekg(static_cast<std::streamoff>(position));
        if (!file.read(reinterpret_cast<char*>(header), sizeof header))
            return refuse("the file cannot be read");
        const uint64_t chunkBytes = ReadLE32(header + 4);
        const uint64_t body = position + 8;
        const uint64_t room = size - body;
        if (std::memcmp(header, "fmt ", 4) == 0)
        {
            unsigned char format[16];
            if (chunkBytes < sizeof format || room < sizeof format ||
                !file.read(reinterpret_cast<char*>(format), sizeof format))
                return refuse("the WAV format chunk is damaged");
            const uint16_t tag = ReadLE16(format);
            // Within the chunk the channel count sits at offset 2, the sample rate at 4 and the
            // bits per sample at 14.
            if ((tag != kWavFormatPCM && tag != kWavFormatExtensible) || ReadLE16(format + 2) != 2 ||
                ReadLE32(format + 4) != kCDRate || ReadLE16(format + 14) != 16)
                return refuse("not CD audio (44,100 Hz, 16-bit, stereo PCM)");
            haveFormat = true;
        }
        else if (std::memcmp(header, "data", 4) == 0)
        {
            if (!haveFormat)
                return refuse("the WAV has no format before its sound");
            // A writer that stopped early leaves a size larger than the file: take what is really there.
            const uint64_t bytes = std::min(chunkBytes, room) / kCDFrameBytes * kCDFrameBytes;
            // The limit is 4 x 44,100 x 4 = 705,600 bytes, exactly 300 sectors. The source is
            // filled only after this test, so a refusal leaves it untouched.
            if (bytes < uint64_t(kBurnMinTrackSeconds) * kCDRate * kCDFrameBytes)
                return refuse("shorter than 4 seconds, the shortest track of an audio CD");
            source->path = path;
            source->dataOffset = body;
            source->dataBytes = bytes;
            return true;
        }
        // An odd chunk is followed by a pad byte its size does not count: 25 bytes with the body
        // at 44 put the next header at 70. The sum is 64-bit, so a huge chunk size ends the loop
        // instead of wrapping round.
        position = body + chunkBytes + (chunkBytes & 1);
    }
    return refuse(haveFormat ? "the WAV holds no sound" : "the WAV has no format chunk");
}

// Rounds up: 705,600 bytes take 300 sectors and 705,604 bytes take 301.
uint64_t BurnTrackSectors(const BurnAudioSource& source)
{
    return (source.dataBytes + kBurnSectorBytes - 1) / kBurnSectorBytes;
}

BurnEngine::BurnEngine()
{
    AddLibburnDrives(drives_);
    if (const char* image = std::getenv("PULSEMILL_BURN_IMAGE"); image && *image)
        drives_.push_back(MakeImageBurnDrive(image));
}

BurnEngine::~BurnEngine()
{
    Abort();
    Wait();
}

BurnDrive* BurnEngine::Drive(int index) const
{
    return index >= 0 && index < DriveCount() ? drives_[static_cast<size_t>(index)].get() : nullptr;
}

// The number only picks a slot to replace. One past the end is appended whatever its value, so
// number 5 on an empty list becomes track 1; numbers below 1 are ignored.
void BurnEngine::AddTrack(const std::string& path, int trackNumber, int pauseSeconds)
{
    if (trackNumber < 1)
        return;
    const size_t index = static_cast<size_t>(trackNumber - 1);
    if (index < tracks_.size())
        tracks_[index] = {path, pauseSeconds};
    else
        tracks_.push_back({path, pauseSeconds});
}

void BurnEngine::ClearTracks()
{
    tracks_.clear();
}

bool BurnEngine::Write(int driveIndex, std::string* message)
{
    if (writing_)
    {
        *message = "A write is already running.";
        return false;
    }
    BurnDrive* drive = Drive(driveIndex);
    if (!drive || !drive->CanWrite())
    {
        *message = "There is no writing drive to burn with.";
        return false;
    }
    if (tracks_.empty())
    {
        *message = "There are no tracks to write.";
        return false;
    }
    std::vector<BurnTrackLayout> layout;
    uint64_t sectors = 0;
    for (const Track& track : tracks_)
    {
        BurnTrackLayout entry;
        if (!OpenBurnAudio(track.path, &entry.source, message))
            return false;
        entry.pauseSeconds = std::max(0, track.pauseSeconds);
        sectors += BurnTrackSectors(entry.source) + uint64_t(entry.pauseSeconds) * kBurnSectorsPerSecond;
        layout.push_back(std::move(entry));
    }
    // Asking a real drive grabs it and may load the disc, so this comes after the checks that need
    // only the files.
    const int capacity = drive->CapacitySeconds();
    if (capacity < 0)
    {
        *message = "There is no blank disc in " + drive->Name() + ".";
        return false;
    }
    // An 80-minute disc gives 4,800 x 75 = 360,000 sectors. Pauses count in full, the first
    // track's included.
    if (sectors > uint64_t(capacity) * kBurnSectorsPerSecond)
    {
        *message = "The tracks do not fit on the disc.";
        return false;
    }
    // A write that has ended still leaves a joinable thread, and assigning over one would
    // terminate the program.
    if (writer_.joinable())
        writer_.join();
    // Both flags are set before the thread starts: a leftover abort would cancel the new write at
    // once, and Writing must be true as soon as this returns.
    abort_ = false;
    writing_ = true;
    // The thread owns its copy of the layout, so changing the track list during a write does not
    // affect it. It borrows the drive and the engine, which is why the destructor waits.
    writer_ = std::thread([this, drive, layout = std::move(layout)] {
        const bool ok = drive->WriteTracks(layout, *this);
        // An abort that comes too late to stop the drive, so that it still returns true, is
        // reported as a success.
        if (!ok && abort_)
            PostError(kBurnErrorWrite, 0, "The write was cancelled; nothing was finished.");
        BurnEvent finished;
        finished.status = kBurnStatusFinished;
        finished.succeeded = ok;
        Post(finished);
        // Cleared after the finished event is queued, so whoever sees Writing turn false can still
        // poll that event.
        writing_ = false;
    });
    return true;
}

// Only raises a flag, which the drive has to look at during its write. With no write running it
// has no effect, because Write clears it.
void BurnEngine::Abort()
{
    abort_ = true;
}

void BurnEngine::Wait()
{
    if (writer_.joinable())
        writer_.join();
}

std::vector<BurnEvent> BurnEngine::Poll()
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<BurnEvent> taken;
    // Swapping holds the lock only briefly and leaves the queue empty, so each event is handed out
    // once.
    taken.swap(events_);
    return taken;
}

void BurnEngine::Post(const BurnEvent& event)
{
    std::lock_guard<std::mutex> guard(lock_);
    events_.push_back(event);
}

void BurnEngine::PostStatus(int status, int track, int progress)
{
    BurnEvent event;
    event.status = status;
    event.track = track;
    event.progress = progress;
    Post(event);
}

void BurnEngine::PostError(int kind, int number, const std::string& text1, const std::string& text2,
                           const std::string& text3)
{
    BurnEvent event;
    event.kind = kBurnEventError;
    event.errorKind = kind;
    event.number = number;
    event.text1 = text1;
    event.text2 = text2;
    event.text3 = text3;
    Post(event);
}
