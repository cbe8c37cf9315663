// Reading a disc's table of contents and a stretch of its audio, with retries, progress and cancel.
#include "config/cd_reader.h"

#include <cstdio>
#include <new>

#include "core/modal_progress.h"
#include "platform/log/debug_log.h"

cCDReader::cCDReader(const std::string& drive) : drive_(drive)
{
    // A drive that did not open simply yields an empty table.
    OpenDrive();
    ReadTOC();
}

cCDReader::~cCDReader()
{
    Close();
}

HRESULT cCDReader::OpenDrive()
{
    Close();
    device_ = CdromOpen(drive_.c_str());
    return device_ ? S_OK : E_FAIL;
}

HRESULT cCDReader::ReadTOC()
{
    if (!CdromReadTOC(device_, &toc_))
        return E_FAIL;
    for (int32_t track = toc_.FirstTrack; track <= toc_.LastTrack; ++track) {
        const TRACK_DATA* entry = FindTrack(track);
        std::printf("%i\t%i\n", track, entry ? TrackEntryLBA(*entry) : 0);
    }
    return S_OK;
}

const TRACK_DATA* cCDReader::FindTrack(int32_t track) const
{
    if (toc_.LastTrack == 0 || track < toc_.FirstTrack || track > toc_.LastTrack)
        return nullptr;
    return &toc_.TrackData[track - toc_.FirstTrack];
}

int32_t cCDReader::GetLeadOutLBA() const
{
    // The lead-out entry follows that of the last track: with tracks 1 to 12 it has index 12.
    return toc_.LastTrack == 0 ? 0 : TrackEntryLBA(toc_.TrackData[toc_.LastTrack - toc_.FirstTrack + 1]);
}

HRESULT cCDReader::ReadSectors(uint8_t* buffer, int32_t lba, int32_t count)
{
    // Sectors are read singly, so a retry repeats just the one that failed, and each has its own
    // kReadTries attempts.
    for (int32_t k = 0; k < count; ++k) {
        int tries = 0;
        while (!CdromReadRaw(device_, lba + k, 1, buffer + static_cast<size_t>(k) * kCDRawSectorBytes)) {
            if (++tries == kReadTries)
                return E_FAIL;
        }
        std::printf("Reading CD Sector %d\r", lba + k);
    }
    return S_OK;
}

std::unique_ptr<uint8_t[]> cCDReader::ReadRange(int32_t startTrack, uint32_t startMinutes, uint32_t startSeconds,
                                                uint32_t startFrames, int32_t stopTrack, uint32_t stopMinutes,
                                                uint32_t stopSeconds, uint32_t stopFrames, uint32_t& bytes)
{
    bytes = 0;
    cancelled_ = false;
    const TRACK_DATA* startEntry = FindTrack(startTrack);
    const TRACK_DATA* stopEntry = FindTrack(stopTrack);
    if (!startEntry || !stopEntry) {
        WriteDebugLog("cCDReader::ReadRange: the disc has tracks %d to %d, not %d and %d\n", toc_.FirstTrack,
                      toc_.LastTrack, startTrack, stopTrack);
        return nullptr;
    }
    // Each end is an offset from its own track; seconds past 59 simply add up.
    auto offsetLBA = [](const TRACK_DATA& entry, uint32_t minutes, uint32_t seconds, uint32_t frames) {
        // 1 minute, 75 seconds and 10 frames make 135 * 75 + 10 = 10135 sectors. The 64 bits keep
        // large arguments from overflowing before the range is checked.
        const int64_t offset = (static_cast<int64_t>(minutes) * 60 + seconds) * kCDSectorsPerSecond + frames;
        return TrackEntryLBA(entry) + offset;
    };
    int64_t start = offsetLBA(*startEntry, startMinutes, startSeconds, startFrames);
    int64_t stop = offsetLBA(*stopEntry, stopMinutes, stopSeconds, stopFrames);
    // Ends given in reverse order are accepted. The count below is unsigned, so a negative
    // difference would turn into a huge one.
    if (start > stop)
        std::swap(start, stop);
    const int64_t end = GetLeadOutLBA();
    // A start exactly at the end passes and gives a buffer with 0 bytes, not null.
    if (start > end) {
        WriteDebugLog("cCDReader::ReadRange: sector %lld lies past the disc's end at %lld\n",
                      static_cast<long long>(start), static_cast<long long>(end));
        return nullptr;
    }
    stop = std::min(stop, end);

    const uint32_t count = static_cast<uint32_t>(stop - start);
    const size_t size = static_cast<size_t>(count) * kCDRawSectorBytes;
    // The buffer can be large: 74 minutes are 333000 sectors, about 783 MB. Without nothrow a
    // failed allocation would throw instead of giving the null tested next.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
    if (!buffer)
        return nullptr;
    ModalSetProgressRange(static_cast<int32_t>(count), 0, true);
    if (progress_.setRange)
        progress_.setRange(count);
    uint32_t read = 0;
    for (uint32_t k = 0; k < count; ++k) {
        // One sector per call, so that progress moves and a cancel is noticed after each. A failed
        // sector discards the whole range, with bytes still 0.
        if (FAILED(ReadSectors(buffer.get() + static_cast<size_t>(k) * kCDRawSectorBytes,
                               static_cast<int32_t>(start + k), 1))) {
            WriteDebugLog("cCDReader::ReadRange: sector %lld could not be read\n", static_cast<long long>(start + k));
            return nullptr;
        }
        read = k + 1;
        ModalSetProgress(static_cast<int32_t>(k), false);
        if (progress_.setProgress)
            progress_.setProgress(k);
        if (ModalCancelRequested() || (progress_.isCancelled && progress_.isCancelled())) {
            // The sector just read counts, so a cancel on the last one leaves the range complete:
            // with count 100 and k 99, read is 100 and cancelled_ is false. An earlier cancel
            // still returns the part read, so a non-null buffer alone does not mean the full
            // range.
            cancelled_ = read < count;
            break;
        }
    }
    // Only what was read: the rest of the buffer was never written.
    bytes = static_cast<uint32_t>(static_cast<size_t>(read) * kCDRawSectorBytes);
    return buffer;
}

void cCDReader::Close()
{
    CdromClose(device_);
    // Cleared so that a later Close, from OpenDrive or the destructor, does not pass the same
    // handle again.
    device_ = nullptr;
}
