// The CD reader: a disc's table of contents and a stretch of its audio read digitally, sector by sector, for
// the sample studio's CD grab job (on the job's worker thread).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/cdrom/cdrom.h"
#include "platform/win32.h"

// Where a range read reports its progress and asks whether to stop; any of them may be empty.
struct CDReadProgress
{
    std::function<void(uint32_t sectors)> setRange;
    std::function<void(uint32_t sector)> setProgress;
    std::function<bool()> isCancelled;
};

class cCDReader
{
public:
    static constexpr int kReadTries = 10;

    // Opens the drive (a name of the CD drive list) and reads its table of contents; a drive that does not
    // open, or holds no disc, leaves the table empty.
    explicit cCDReader(const std::string& drive);
    ~cCDReader();
    cCDReader(const cCDReader&) = delete;
    cCDReader& operator=(const cCDReader&) = delete;

    HRESULT OpenDrive();
    HRESULT ReadTOC();
    // 0 when no table was read.
    int32_t GetLastTrack() const { return toc_.LastTrack; }
    int32_t GetFirstTrack() const { return toc_.FirstTrack; }
    const CDROM_TOC& GetTOC() const { return toc_; }

    // count raw sectors from lba into buffer, each tried up to kReadTries times; a count below 1 reads nothing.
    HRESULT ReadSectors(uint8_t* buffer, int32_t lba, int32_t count);
    // The audio from the start offset within the start track to the stop offset within the stop track (the
    // ends are swapped when the start lies after the stop; a stop past the disc's end is held at the end).
    // Null for a track the disc does not have, a start past the end, no memory or a sector that cannot be
    // read. A cancel ends the read after the current sector: bytes then counts the sectors read, which are all
    // the buffer holds, and WasCancelled says so until the next read.
    std::unique_ptr<uint8_t[]> ReadRange(int32_t startTrack, uint32_t startMinutes, uint32_t startSeconds,
                                         uint32_t startFrames, int32_t stopTrack, uint32_t stopMinutes,
                                         uint32_t stopSeconds, uint32_t stopFrames, uint32_t& bytes);
    void Close();
    // Whether the last range read ended early because it was cancelled.
    bool WasCancelled() const { return cancelled_; }

    void SetProgress(CDReadProgress progress) { progress_ = std::move(progress); }

private:
    // The table entry of the track, or null when the disc has no such track.
    const TRACK_DATA* FindTrack(int32_t track) const;
    int32_t GetLeadOutLBA() const;

    CDROM_TOC toc_{};
    HCDROM device_ = nullptr;
    std::string drive_;
    CDReadProgress progress_;
    bool cancelled_ = false;
};
