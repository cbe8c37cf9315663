// CD-ROM drives: the list of drives, a disc's table of contents and raw CD-DA sectors, on libcdio and
// libcdio-paranoia.
//
// Only the device controls our code makes, with Windows' record layouts. Where it differs from them:
// - Drives are named by libcdio's device paths ("/dev/sr0"), in libcdio's order, not by letter. The CUE or TOC
//   images that PULSEMILL_CD_IMAGES names (separated by colons) follow as drives with their disc in, in that
//   order, so a user with images and the tests can treat them as discs.
// - The table of contents keeps Windows' 804-byte record: big-endian length, first and last track, then one
//   entry per track and the lead-out entry (track kLeadOutTrack) after the last, with MSF addresses that
//   include the 2-second lead-in.
// - Sectors are addressed by LBA (the MSF address less the lead-in). Reads go through libcdio-paranoia's
//   drive reader without its verification; image samples are taken as stored (little-endian), a drive's as
//   the reader finds its byte order.
// - A drive that opens with no disc in it reads no table of contents and no sectors; an image that does not
//   open, or a name that is no drive, does not open at all.
// - libcdio's own warnings go to the debug log.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kCDRawSectorBytes = 2352;
constexpr uint32_t kCDFramesPerSector = 588; // stereo 16-bit frames at 44,100 Hz
constexpr uint32_t kCDSectorsPerSecond = 75;
constexpr uint32_t kCDLeadInSectors = 150;
constexpr uint32_t kCDMaxTracks = 100;
constexpr uint8_t kLeadOutTrack = 0xAA;
// Control bit of a track entry: the track holds data, not audio.
constexpr uint8_t kTOCControlData = 0x04;

struct TRACK_DATA
{
    uint8_t Reserved;
    uint8_t ControlAdr; // control in the low four bits, address type in the high four
    uint8_t TrackNumber;
    uint8_t Reserved1;
    uint8_t Address[4]; // 0, minutes, seconds, frames
};
static_assert(sizeof(TRACK_DATA) == 8);

struct CDROM_TOC
{
    uint8_t Length[2]; // big-endian: the bytes that follow this field
    uint8_t FirstTrack;
    uint8_t LastTrack;
    TRACK_DATA TrackData[kCDMaxTracks];
};
static_assert(sizeof(CDROM_TOC) == 804);
static_assert(offsetof(CDROM_TOC, TrackData) == 4);

// An entry's address as an LBA.
inline int32_t TrackEntryLBA(const TRACK_DATA& entry)
{
    return (entry.Address[1] * 60 + entry.Address[2]) * static_cast<int32_t>(kCDSectorsPerSecond) +
           entry.Address[3] - static_cast<int32_t>(kCDLeadInSectors);
}

struct CdromDrive; // an open drive or image
using HCDROM = CdromDrive*;

// The drives in order: libcdio's devices, then PULSEMILL_CD_IMAGES.
std::vector<std::string> ListCDDrives();

// Null when there is no such drive or the image cannot be read.
HCDROM CdromOpen(const char* drive);
void CdromClose(HCDROM drive);
// False with no disc (the record is then zeroed).
bool CdromReadTOC(HCDROM drive, CDROM_TOC* toc);
// Raw CD-DA sectors from lba on, count x kCDRawSectorBytes bytes; false on a failed read.
bool CdromReadRaw(HCDROM drive, int32_t lba, uint32_t count, void* buffer);
