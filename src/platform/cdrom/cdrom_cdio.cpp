// CD-ROM drives on libcdio: the drive list, the table of contents in Windows' record, raw reads through the
// paranoia library's drive reader.
#include "platform/cdrom/cdrom.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "platform/log/debug_log.h"

// Opens a drive or disc image through libcdio and reads its track list and raw audio sectors.
// CdromOpen makes the object that the reading functions take and CdromClose ends. The table of
// contents comes straight from the libcdio handle, while raw reads go through a paranoia reader
// that OpenReader sets up on first use. That reader borrows the handle, so it must be closed
// before the handle is destroyed.
struct CdromDrive
{
    CdIo_t* cdio = nullptr;
    cdrom_drive_t* reader = nullptr; // made at the first read
    // Once set, later raw reads fail at once; only opening the drive again gives a new try.
    bool readerFailed = false;
    bool image = false;
};

namespace {

void LogLibcdio(cdio_log_level_t level, const char message[])
{
    if (level >= CDIO_LOG_WARN)
        WriteDebugLog("libcdio: %s\n", message);
}

// Ignores case, so ".CUE" matches too. The length test keeps the pointer from going before the
// start of a short text.
bool EndsWith(const char* text, const char* ending)
{
    const size_t length = std::strlen(text);
    const size_t endingLength = std::strlen(ending);
    return length >= endingLength && strcasecmp(text + length - endingLength, ending) == 0;
}

// libcdio's LBA already counts the 150 lead-in sectors, so none are added: 4675 becomes 1:02:25,
// which TrackEntryLBA turns back into 4525. Negative values become 0.
void SetAddress(TRACK_DATA& entry, lba_t lba)
{
    const lba_t at = lba < 0 ? 0 : lba;
    entry.Address[0] = 0;
    entry.Address[1] = static_cast<uint8_t>(at / (60 * kCDSectorsPerSecond));
    entry.Address[2] = static_cast<uint8_t>((at / kCDSectorsPerSecond) % 60);
    entry.Address[3] = static_cast<uint8_t>(at % kCDSectorsPerSecond);
}

bool OpenReader(CdromDrive& drive)
{
    if (drive.reader)
        return true;
    if (drive.readerFailed)
        return false;
    drive.reader = cdio_cddap_identify_cdio(drive.cdio, CDDA_MESSAGE_FORGETIT, nullptr);
    if (drive.reader && cdio_cddap_open(drive.reader) != 0) {
        // Frees the reader but not the libcdio handle, which the drive still owns and needs for
        // its table of contents.
        cdio_cddap_close_no_free_cdio(drive.reader);
        drive.reader = nullptr;
    }
    if (!drive.reader) {
        drive.readerFailed = true;
        WriteDebugLog("CD: the drive holds no disc that can be read as audio\n");
        return false;
    }
    // An image stores its samples little-endian; guessing the order from the music is for drives.
    if (drive.image)
        drive.reader->bigendianp = 0;
    return true;
}

} // namespace

std::vector<std::string> ListCDDrives()
{
    std::vector<std::string> drives;
    if (char** devices = cdio_get_devices(DRIVER_DEVICE)) {
        for (char** device = devices; *device; ++device)
            drives.push_back(*device);
        // The paths were copied into strings above, so the list can go.
        cdio_free_device_list(devices);
    }
    if (const char* images = std::getenv("PULSEMILL_CD_IMAGES")) {
        const std::string list(images);
        // Empty pieces are skipped: "a.cue::b.toc" gives two drives. After the last piece start is
        // one past the size, which ends the loop.
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            if (end > start)
                drives.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    return drives;
}

HCDROM CdromOpen(const char* drive)
{
    if (!drive || !*drive)
        return nullptr;
    // Set before any open, so that warnings from opening reach the log as well.
    cdio_log_set_handler(LogLibcdio);
    CdromDrive opened;
    if (EndsWith(drive, ".cue")) {
        opened.cdio = cdio_open_cue(drive);
        opened.image = true;
    } else if (EndsWith(drive, ".toc")) {
        opened.cdio = cdio_open_cdrdao(drive);
        opened.image = true;
    } else {
        opened.cdio = cdio_open(drive, DRIVER_DEVICE);
    }
    if (!opened.cdio)
        return nullptr;
    // The copy takes over the handle; the local has no destructor that would close it.
    return new CdromDrive(opened);
}

void CdromClose(HCDROM drive)
{
    if (!drive)
        return;
    if (drive->reader)
        cdio_cddap_close_no_free_cdio(drive->reader);
    cdio_destroy(drive->cdio);
    delete drive;
}

// The record is cleared first, so each failure with a non-null toc leaves it all zero.
bool CdromReadTOC(HCDROM drive, CDROM_TOC* toc)
{
    if (!toc)
        return false;
    std::memset(toc, 0, sizeof(*toc));
    if (!drive)
        return false;
    const track_t first = cdio_get_first_track_num(drive->cdio);
    const track_t last = cdio_get_last_track_num(drive->cdio);
    if (first == CDIO_INVALID_TRACK || last == CDIO_INVALID_TRACK || first < 1 || last < first)
        return false;
    // Room for the lead-out entry after the last track.
    const uint32_t tracks = std::min<uint32_t>(last - first + 1, kCDMaxTracks - 1);
    // With 99 tracks from track 1, the entries and the lead-out fill all 100 places.
    toc->FirstTrack = first;
    toc->LastTrack = static_cast<uint8_t>(first + tracks - 1);
    for (uint32_t i = 0; i <= tracks; ++i) {
        TRACK_DATA& entry = toc->TrackData[i];
        const bool leadOut = i == tracks;
        const track_t track = leadOut ? static_cast<track_t>(CDIO_CDROM_LEADOUT_TRACK) : static_cast<track_t>(first + i);
        const lba_t lba = cdio_get_track_lba(drive->cdio, track);
        // One track without an address voids the whole record, so no caller sees a half-filled
        // table.
        if (lba == CDIO_INVALID_LBA) {
            std::memset(toc, 0, sizeof(*toc));
            return false;
        }
        const bool data = !leadOut && cdio_get_track_format(drive->cdio, track) != TRACK_FORMAT_AUDIO;
        // The high four bits hold address type 1: an audio track or the lead-out gives 0x10, a
        // data track 0x14.
        entry.ControlAdr = static_cast<uint8_t>(0x10 | (data ? kTOCControlData : 0));
        entry.TrackNumber = leadOut ? kLeadOutTrack : static_cast<uint8_t>(track);
        SetAddress(entry, lba);
    }
    // Counts the two track-number bytes and 8 for each entry, lead-out included: 10 tracks give 2
    // + 88 = 90.
    const uint32_t length = 2 + 8 * (tracks + 1);
    toc->Length[0] = static_cast<uint8_t>(length >> 8);
    toc->Length[1] = static_cast<uint8_t>(length & 0xFF);
    return true;
}

bool CdromReadRaw(HCDROM drive, int32_t lba, uint32_t count, void* buffer)
{
    // OpenReader comes last, so bad arguments never start the reader.
    if (!drive || !buffer || lba < 0 || count == 0 || !OpenReader(*drive))
        return false;
    const long read = cdio_cddap_read(drive->reader, buffer, lba, static_cast<long>(count));
    // A short read counts as failure, though part of the buffer may have been written by then.
    return read == static_cast<long>(count);
}
