// LoadSave: the song file. Saving writes the chunk stream into a temporary file and packs it behind the header;
// loading checks the header, unpacks the stream into a temporary file and reads it chunk by chunk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/riff_file.h"
#include "platform/win32.h"

class SoundClip;

constexpr uint32_t kSongMagic = MakeFourCC("PLM7");
constexpr uint32_t kChunkBPMS = MakeFourCC("BPMS");
constexpr uint32_t kChunkTRAK = MakeFourCC("TRAK");
constexpr uint32_t kChunkCLIP = MakeFourCC("CLIP");
constexpr uint32_t kChunkCPHD = MakeFourCC("CPHD");
constexpr uint32_t kChunkCPOS = MakeFourCC("CPOS");
constexpr uint32_t kChunkVPRF = MakeFourCC("VPRF");
constexpr uint32_t kChunkPPRF = MakeFourCC("PPRF");
constexpr uint32_t kChunkMRFX = MakeFourCC("MRFX");
constexpr uint32_t kChunkUSPR = MakeFourCC("USPR");

#pragma pack(push, 1)
// The song header, stored uncompressed after the magic and again at the head of the chunk stream.
struct SongFileHeader
{
    uint32_t id;   // "BPMS"
    uint32_t size; // 256
    float masterGain;
    float tempo; // BPM
    uint32_t version;
    float swing;                // 0..0.99
    int32_t lengthCentiseconds; // end bar x seconds per bar x 100, truncated
    uint8_t reserved[236];
};

// A clip's record in the stream; the plug-in's riff data follows it.
struct SongClipRecord
{
    uint32_t id;   // "CLIP"
    uint32_t size; // riff size + 304; not read back
    uint32_t firstValue;
    uint32_t secondValue;
    uint32_t colour;
    char path[251];
    uint8_t reserved[33];
    int32_t chainIndex;   // in the FX-chain palette; -1: none
    uint32_t riffBytes;   // riff-data bytes written + 304
};
#pragma pack(pop)
static_assert(sizeof(SongFileHeader) == 264);
static_assert(offsetof(SongFileHeader, masterGain) == 8);
static_assert(offsetof(SongFileHeader, tempo) == 12);
static_assert(offsetof(SongFileHeader, version) == 16);
static_assert(offsetof(SongFileHeader, swing) == 20);
static_assert(offsetof(SongFileHeader, lengthCentiseconds) == 24);
static_assert(sizeof(SongClipRecord) == 312);
static_assert(offsetof(SongClipRecord, path) == 20);
static_assert(offsetof(SongClipRecord, chainIndex) == 304);
static_assert(offsetof(SongClipRecord, riffBytes) == 308);

// The magic and its u32 0, before the header.
constexpr uint32_t kSongPreambleSize = 8;
constexpr uint32_t kSongBodyOffset = kSongPreambleSize + sizeof(SongFileHeader); // 272

// What the screens show of a song as it loads. The song layer sits below them, so the track screen registers
// itself here (LoadSave::SetView) and the loader tells it what it reads.
class SongLoadView
{
public:
    virtual ~SongLoadView() = default;
    // The song in memory has been emptied and the header read: the mix and the transport's settings.
    virtual void OnSongHeader(float tempo, float masterGain, float swing) = 0;
    // A track's volume (percent) and pan.
    virtual void OnTrackMix(int track, float volume, float pan) = 0;
    // The song is complete; path is the file it came from.
    virtual void OnSongLoaded(const char* path) = 0;
};

// One profile box's record in the "USPR" chunk: a BMP file image (empty: no picture), a title and an info text.
struct SongProfileRecord
{
    std::vector<uint8_t> picture;
    std::string title;
    std::string info;
};

// Where the song's two profile records live: the file manager's boxes, a screen above the song layer, register
// here (LoadSave::SetProfileStore). Box 0 is the artist's, box 1 the song's.
class SongProfileStore
{
public:
    static constexpr int kBoxes = 2;
    virtual ~SongProfileStore() = default;
    virtual void GetProfile(int box, SongProfileRecord& out) = 0;
    virtual void SetProfile(int box, const SongProfileRecord& record) = 0;
};

class LoadSave
{
public:
    static constexpr uint32_t kVersion = 6;
    // An incremental load reads for at most this long a call.
    static constexpr uint32_t kSliceMs = 300;
    // What a song file may say: tempos outside are clamped, like the transport's own.
    static constexpr float kMinTempo = 40.0f;
    static constexpr float kMaxTempo = 600.0f;
    static constexpr float kMaxSwing = 0.99f;
    // Results of a load beside S_OK and E_FAIL: loaded, but some plug-ins were missing.
    static constexpr HRESULT kLoadedWithMissing = 1;
    // The folder of the program's temporary files, relative to the program folder.
    static constexpr const char* kTempFolder = "Bin\\";

    LoadSave();
    ~LoadSave();
    LoadSave(const LoadSave&) = delete;
    LoadSave& operator=(const LoadSave&) = delete;

    // Writes the song in memory to path: 0, or E_FAIL (the old file at path stays whole).
    HRESULT SaveSong(const char* path);
    // Checks and unpacks a song file, then empties the song for it: 0, or E_FAIL with the song in memory
    // untouched (GetErrorText says why).
    HRESULT Open(const char* path);
    // Reads chunks for up to kSliceMs; true when the song is complete or the load has failed, and the load
    // result then says which.
    bool ReadNextChunk();
    // 0 loaded, kLoadedWithMissing loaded with missing plug-ins, negative failed.
    HRESULT GetLoadResult() const { return loadResult_; }
    const std::string& GetErrorText() const { return errorText_; }
    // The distinct missing-plug-in texts the last finished load reported.
    const std::vector<std::string>& GetReportedMissing() const { return reportedMissing_; }
    // No message dialogs for missing plug-ins.
    void SetQuiet(bool quiet) { quiet_ = quiet ? 1 : 0; }
    // Empties the missing list, closes the song file and deletes the unpacked temporary file.
    void CloseFiles();

    // Clears the undo history and the song, then opens and reads the whole file on a loader of its own.
    static HRESULT LoadSong(const char* path, bool quiet);
    // The view every load tells, or null; not owned.
    static void SetView(SongLoadView* view);
    static SongLoadView* GetView();
    // The 264 bytes after the magic into out (zeros where the file has none): false when it cannot be read.
    static bool ReadSongHeader(const char* path, SongFileHeader* out);

    // u32 n = (length + 1) rounded up to a multiple of 8, then the text, its zero and zero padding to n.
    static bool WriteString(FILE* file, const char* text);
    // Takes n, bounded by the bytes left, and the text up to its first zero.
    static bool ReadString(FILE* file, std::string& text);
    // "USPR", u32 0, then the profile boxes' records.
    static bool WriteUserProfile(FILE* file);
    // u32 N, the N picture bytes, the title's and the info's string records.
    static bool WriteProfileRecord(FILE* file, const SongProfileRecord& record);
    // The same, each size bounded by the bytes left of the file: false for a record that does not fit.
    static bool ReadProfileRecord(FILE* file, SongProfileRecord& record);
    // The boxes every save writes and every load fills, or null; not owned.
    static void SetProfileStore(SongProfileStore* store);
    static SongProfileStore* GetProfileStore();

    // A new file "<five letters A..Y>-<process id>.tmp" in the folder, opened "w+b" and recorded for
    // DeleteTempFiles; null when none could be made. path, when given, receives its program path. The first
    // file of a run in a folder removes the stale ones there first.
    static FILE* CreateTempFile(const char* folder, std::string* path = nullptr);
    // Deletes the temporary files in the folder whose process no longer runs (a run cut off before it could
    // delete them); the number deleted.
    static size_t RemoveStaleTempFiles(const char* folder);
    // Puts the closed temporary file at target: its data on the disk first, then the rename, then the folder's
    // entry. False, with the temporary file still there, when it cannot.
    static bool ReplaceWithTempFile(const std::string& tempPath, const char* target);
    // Closes the file (when given) and deletes the recorded temporary file at path.
    static void DiscardTempFile(FILE* file, const std::string& path);
    // The file at path is no temporary file any more (it has become a song or a mixdown).
    static void ForgetTempFile(const std::string& path);
    // Deletes every recorded temporary file; at exit.
    static void DeleteTempFiles();
    static size_t CountTempFiles();

private:
    void Reset();
    bool Fail(const char* format, ...);
    void ReadChunk(uint32_t id, uint32_t size);
    void ReadClip(uint32_t size);
    void ReadPositions(uint32_t size);
    void ReadCurve(uint32_t size, bool volume);
    void ReadProfiles();
    void Finish();
    uint64_t BytesLeft() const;
    bool Read(void* data, size_t size);
    bool Skip(uint64_t bytes);
    bool Back(uint64_t bytes);
    // After a record that a reader of its own read from the stream.
    void SyncPosition();

    FILE* songFile_ = nullptr;
    FILE* tempFile_ = nullptr;
    std::string tempPath_;
    SoundClip* lastClip_ = nullptr;
    uint8_t firstVolume_ = 1;
    uint8_t firstPan_ = 1;
    int32_t curveTrack_ = -1;
    int32_t curveBar_ = 0;
    int32_t curvePoint_ = 0;
    std::vector<std::string> missing_;
    std::string songPath_;
    HRESULT loadResult_ = S_OK;
    uint8_t quiet_ = 0;
    uint64_t unpackedSize_ = 0;
    uint64_t position_ = 0;
    std::string errorText_;
    std::vector<std::string> reportedMissing_;
};

// The song header's fields as a load applies them: tempo held to 40..600 and swing to 0..0.99; false for a
// gain that is not a finite number.
bool SanitiseSongHeader(SongFileHeader& header);
