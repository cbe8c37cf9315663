// LoadSave: writing the song file, checking and unpacking it, reading its chunks, and the temporary files.
//
// Index
//   [SECTION] Helpers
//   [SECTION] Temporary files
//   [SECTION] Strings and profiles
//   [SECTION] Saving
//   [SECTION] Opening
//   [SECTION] Reading chunks
#include "song/load_save.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "audio/sound_clip_que.h"
#include "audio/sound_driver.h"
#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "core/lzss.h"
#include "core/modal_progress.h"
#include "core/text_ids.h"
#include "core/text_manager.h"
#include "core/undo_manager.h"
#include "fx/fx_bus.h"
#include "fx/fx_chain.h"
#include "fx/fx_chain_palette.h"
#include "fx/master_fx.h"
#include "fx/plugin_manager.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"
#include "platform/time/timer.h"
#include "song/palette.h"
#include "song/palette_lists.h"
#include "song/song_data.h"
#include "song/sound_clip.h"

namespace {

// [SECTION] Helpers -------------------------------------------------------------------------------------

constexpr const char* kAssertSource = "LoadSave";
constexpr int kAssertRiffResize = 708;

constexpr uint32_t kTrackBodySize = 12;
constexpr uint32_t kCurveBodySize = 12;
constexpr uint32_t kPositionRecordSize = 16; // a whole "CPOS" chunk
constexpr uint32_t kClipRecordRest = sizeof(SongClipRecord) - sizeof(ChunkHead);
constexpr uint32_t kClipSizeBias = 304;
// Old writers left this in the top byte of a clip's data size.
constexpr uint32_t kClipSizeStamp = 0xCC;
constexpr size_t kClipPathSize = sizeof(SongClipRecord::path);
constexpr uint32_t kCurvePoints = kSongBars * kCurvePointsPerBar;
// The flags of a missing-plug-in message.
constexpr uint32_t kMissingMessageFlags = 0x12000;
constexpr const char* kDemoFolderLower = "demo songs";
constexpr const char* kDemoFolderUpper = "DEMO SONGS";
constexpr const char* kDemoPresetName = "Lib";

struct TempFiles
{
    std::mutex lock;
    std::vector<std::string> paths;
    std::vector<std::string> cleaned; // folders whose stale files this run has removed
};

TempFiles& GetTempFiles()
{
    // Process-wide, like the files themselves: the mixdown worker makes them too.
    static TempFiles files;
    return files;
}

// Writes that remember the first failure, so a save checks once at the end of each step.
class CheckedWriter
{
public:
    explicit CheckedWriter(FILE* file) : file_(file) {}
    void Put(const void* data, size_t size)
    {
        ok_ = ok_ && std::fwrite(data, 1, size, file_) == size;
    }
    template <class T> void Put(const T& value) { Put(&value, sizeof(value)); }
    void Chunk(uint32_t id, uint32_t size)
    {
        const ChunkHead head{id, size};
        Put(head);
    }
    long Tell()
    {
        const long at = std::ftell(file_);
        ok_ = ok_ && at >= 0;
        return at;
    }
    void Seek(long at) { ok_ = ok_ && std::fseek(file_, at, SEEK_SET) == 0; }
    void Check(bool result) { ok_ = ok_ && result; }
    bool Ok() const { return ok_ && !std::ferror(file_); }
    FILE* File() const { return file_; }

private:
    FILE* file_;
    bool ok_ = true;
};

bool ReadAll(FILE* file, void* data, size_t size)
{
    return std::fread(data, 1, size, file) == size;
}

template <class T> bool ReadValue(FILE* file, T& value)
{
    return ReadAll(file, &value, sizeof(value));
}

std::string WithSeparator(const char* folder)
{
    std::string prefix = folder ? folder : "";
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/')
        prefix += '\\';
    return prefix;
}

char RandomLetter()
{
    return static_cast<char>('A' + std::rand() % 25);
}

void EnsureTempFolder()
{
    CreateFolders(LoadSave::kTempFolder, false);
}

// What the header gives the song in memory: tempo to the driver, gain to the scope and the voice mixer.
void ApplyHeader(const SongFileHeader& header)
{
    // Without a screen to show it (the tests, the mixdown tools) the song takes its header here as well.
    GetSoundDriver().SetBPM(header.tempo);
    GetGlobalScope().masterVolume = header.masterGain;
    if (SoundClipQue* voices = GetSoundClipQue())
        voices->SetMasterGain(header.masterGain);
    GetSongData().SetSwing(header.swing);
    // The bottom bar's sliders take the values through their notifying path, which reaches the root screen.
    if (SongLoadView* view = LoadSave::GetView())
        view->OnSongHeader(header.tempo, header.masterGain, header.swing);
}

#pragma pack(push, 1)
struct CurveRecord
{
    ChunkHead head; // "VPRF" or "PPRF", 12
    uint32_t track;
    uint32_t run;
    float value;
};
struct TrackRecord
{
    ChunkHead head; // "TRAK", 12
    uint32_t track;
    float volume;
    float pan;
};
struct PositionRecord
{
    ChunkHead head; // "CPOS", 8
    uint32_t track;
    uint32_t bar;
};
#pragma pack(pop)
static_assert(sizeof(CurveRecord) == 20);
static_assert(sizeof(TrackRecord) == 20);
static_assert(sizeof(PositionRecord) == 16);

constexpr uint32_t kChunksBetweenClockReads = 64;
// Files of many small records go through a larger buffer than stdio's own.
constexpr size_t kFileBufferSize = 1 << 16;

// Walks the 1,120 points of a track in order and writes one record a run of equal values, the track's records
// in one write.
void WriteCurveRuns(CheckedWriter& out, uint32_t id, int track, bool volume, std::vector<CurveRecord>& records)
{
    const SongData& song = GetSongData();
    records.clear();
    CurveRecord run{{id, kCurveBodySize}, static_cast<uint32_t>(track), 0, 0.0f};
    for (int bar = 0; bar < kSongBars; ++bar) {
        const SongCell* cell = song.GetCell(track, bar);
        const float* points = volume ? cell->volumePoints : cell->panPoints;
        for (int k = 0; k < kCurvePointsPerBar; ++k) {
            if (run.run > 0 && points[k] == run.value) {
                ++run.run;
                continue;
            }
            if (run.run > 0)
                records.push_back(run);
            run.value = points[k];
            run.run = 1;
        }
    }
    records.push_back(run);
    out.Put(records.data(), records.size() * sizeof(CurveRecord));
}

} // namespace

bool SanitiseSongHeader(SongFileHeader& header)
{
    if (!std::isfinite(header.masterGain))
        return false;
    // A tempo of 0 (or none at all) would make the clock divide by zero.
    const float tempo = std::isfinite(header.tempo) ? header.tempo : LoadSave::kMinTempo;
    header.tempo = std::clamp(tempo, LoadSave::kMinTempo, LoadSave::kMaxTempo);
    const float swing = std::isfinite(header.swing) ? header.swing : 0.0f;
    header.swing = std::clamp(swing, 0.0f, LoadSave::kMaxSwing);
    return true;
}

LoadSave::LoadSave() = default;

LoadSave::~LoadSave()
{
    CloseFiles();
}

void LoadSave::Reset()
{
    CloseFiles();
    lastClip_ = nullptr;
    firstVolume_ = 1;
    firstPan_ = 1;
    curveTrack_ = -1;
    curveBar_ = 0;
    curvePoint_ = 0;
    loadResult_ = S_OK;
    unpackedSize_ = 0;
    errorText_.clear();
}

bool LoadSave::Fail(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    errorText_ = text;
    loadResult_ = E_FAIL;
    WriteDebugLog("LoadSave: %s (%s)\n", text, songPath_.c_str());
    return false;
}

// [SECTION] Temporary files -----------------------------------------------------------------------------

namespace {

constexpr size_t kTempLetters = 5;
constexpr const char* kTempExtension = ".tmp";

// The process that made a temporary file of ours, from its name "<five letters A..Y>-<process id>.tmp"; 0 for
// any other name.
long TempFileOwner(const std::string& name)
{
    const size_t ext = std::strlen(kTempExtension);
    if (name.size() < kTempLetters + 2 + ext || name[kTempLetters] != '-' ||
        name.compare(name.size() - ext, ext, kTempExtension) != 0)
        return 0;
    for (size_t k = 0; k < kTempLetters; ++k) {
        if (name[k] < 'A' || name[k] > 'Y')
            return 0;
    }
    const std::string digits = name.substr(kTempLetters + 1, name.size() - ext - kTempLetters - 1);
    if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stol(digits);
}

} // namespace

size_t LoadSave::RemoveStaleTempFiles(const char* folder)
{
    const std::string prefix = WithSeparator(folder);
    const std::string native = NativePath(prefix.empty() ? "." : prefix);
    size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long owner = TempFileOwner(name);
        // Another running copy of the program may be writing its own.
        if (owner == 0 || owner == CurrentProcessId() || IsProcessRunning(owner))
            continue;
        std::error_code gone;
        if (std::filesystem::remove(it->path(), gone)) {
            WriteDebugLog("LoadSave: removed %s, left by a run that ended before it could\n", name.c_str());
            ++removed;
        }
    }
    return removed;
}

FILE* LoadSave::CreateTempFile(const char* folder, std::string* path)
{
    const std::string prefix = WithSeparator(folder);
    {
        // The first file of a run in a folder clears what cut-off runs left there (song folders are known
        // only once a song is saved into them).
        TempFiles& files = GetTempFiles();
        std::unique_lock<std::mutex> hold(files.lock);
        if (std::find(files.cleaned.begin(), files.cleaned.end(), prefix) == files.cleaned.end()) {
            files.cleaned.push_back(prefix);
            hold.unlock();
            RemoveStaleTempFiles(prefix.c_str());
        }
    }
    // The process's id in the name tells a later run whether the file's maker still runs.
    const std::string owner = "-" + std::to_string(CurrentProcessId());
    char name[kTempLetters + 1] = {};
    auto draw = [&name]() {
        for (size_t k = 0; k < kTempLetters; ++k)
            name[k] = RandomLetter();
    };
    draw();
    // Made exclusively, so two writers never share a name; a taken name draws again from seed 0, 1, 2 ...
    for (unsigned seed = 0; seed < 4096; ++seed) {
        const std::string candidate = prefix + name + owner + kTempExtension;
        if (FILE* file = std::fopen(NativePath(candidate).c_str(), "w+bx")) {
            TempFiles& files = GetTempFiles();
            std::lock_guard<std::mutex> hold(files.lock);
            files.paths.push_back(candidate);
            if (path)
                *path = candidate;
            return file;
        }
        if (errno != EEXIST) {
            WriteDebugLog("LoadSave: no temporary file in %s: %s\n", prefix.c_str(), std::strerror(errno));
            return nullptr;
        }
        std::srand(seed);
        draw();
    }
    return nullptr;
}

void LoadSave::DiscardTempFile(FILE* file, const std::string& path)
{
    if (file)
        std::fclose(file);
    if (path.empty())
        return;
    std::remove(NativePath(path).c_str());
    ForgetTempFile(path);
}

bool LoadSave::ReplaceWithTempFile(const std::string& tempPath, const char* target)
{
    const std::string from = NativePath(tempPath);
    const std::string to = NativePath(target ? target : "");
    // The new file's data reaches the disk before its name does, so a power cut leaves the old file or the
    // new one whole, never an empty one.
    if (!SyncToDisk(from)) {
        WriteDebugLog("LoadSave: cannot bring %s to the disk: %s\n", tempPath.c_str(), std::strerror(errno));
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        WriteDebugLog("LoadSave: cannot replace %s: %s\n", target ? target : "", std::strerror(errno));
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(to).parent_path();
    if (!SyncToDisk(folder.empty() ? std::string(".") : folder.string()))
        WriteDebugLog("LoadSave: the folder of %s did not reach the disk: %s\n", target, std::strerror(errno));
    return true;
}

void LoadSave::ForgetTempFile(const std::string& path)
{
    TempFiles& files = GetTempFiles();
    std::lock_guard<std::mutex> hold(files.lock);
    files.paths.erase(std::remove(files.paths.begin(), files.paths.end(), path), files.paths.end());
}

void LoadSave::DeleteTempFiles()
{
    TempFiles& files = GetTempFiles();
    std::lock_guard<std::mutex> hold(files.lock);
    for (const std::string& path : files.paths)
        std::remove(NativePath(path).c_str());
    files.paths.clear();
}

size_t LoadSave::CountTempFiles()
{
    TempFiles& files = GetTempFiles();
    std::lock_guard<std::mutex> hold(files.lock);
    return files.paths.size();
}

// [SECTION] Strings and profiles ------------------------------------------------------------------------

bool LoadSave::WriteString(FILE* file, const char* text)
{
    const size_t length = std::strlen(text ? text : "");
    const uint32_t n = static_cast<uint32_t>((length + 1 + 7) / 8 * 8);
    std::vector<char> bytes(n, '\0');
    std::memcpy(bytes.data(), text ? text : "", length);
    CheckedWriter out(file);
    out.Put(n);
    out.Put(bytes.data(), bytes.size());
    return out.Ok();
}

bool LoadSave::ReadString(FILE* file, std::string& text)
{
    text.clear();
    uint32_t n = 0;
    if (!ReadValue(file, n) || n > ::BytesLeft(file))
        return false;
    // No writer of ours stores a record of 0 bytes, but it holds the empty text all the same.
    if (n == 0)
        return true;
    std::vector<char> bytes(n);
    if (!ReadAll(file, bytes.data(), n))
        return false;
    text.assign(bytes.data(), strnlen(bytes.data(), n));
    return true;
}

bool LoadSave::WriteProfileRecord(FILE* file, const SongProfileRecord& record)
{
    CheckedWriter out(file);
    out.Put(static_cast<uint32_t>(record.picture.size()));
    if (!record.picture.empty())
        out.Put(record.picture.data(), record.picture.size());
    out.Check(WriteString(file, record.title.c_str()));
    out.Check(WriteString(file, record.info.c_str()));
    return out.Ok();
}

bool LoadSave::ReadProfileRecord(FILE* file, SongProfileRecord& record)
{
    record = SongProfileRecord{};
    uint32_t n = 0;
    if (!ReadValue(file, n) || n > ::BytesLeft(file))
        return false;
    record.picture.resize(n);
    if (n > 0 && !ReadAll(file, record.picture.data(), n))
        return false;
    return ReadString(file, record.title) && ReadString(file, record.info);
}

namespace {

SongProfileStore* g_profileStore = nullptr;

} // namespace

void LoadSave::SetProfileStore(SongProfileStore* store)
{
    g_profileStore = store;
}

SongProfileStore* LoadSave::GetProfileStore()
{
    return g_profileStore;
}

bool LoadSave::WriteUserProfile(FILE* file)
{
    CheckedWriter out(file);
    out.Chunk(kChunkUSPR, 0);
    // Without the boxes each record is empty: no picture, an empty title and an empty info text.
    SongProfileStore* store = GetProfileStore();
    for (int box = 0; box < SongProfileStore::kBoxes; ++box) {
        SongProfileRecord record;
        if (store)
            store->GetProfile(box, record);
        out.Check(WriteProfileRecord(file, record));
    }
    return out.Ok();
}

// [SECTION] Saving --------------------------------------------------------------------------------------

HRESULT LoadSave::SaveSong(const char* path)
{
    if (!path || !*path)
        return E_FAIL;
    songPath_ = path;
    EnsureTempFolder();
    std::string chunkPath;
    FILE* chunks = CreateTempFile(kTempFolder, &chunkPath);
    if (!chunks) {
        WriteDebugLog("LoadSave: no temporary file to save %s\n", path);
        return E_FAIL;
    }
    std::setvbuf(chunks, nullptr, _IOFBF, kFileBufferSize);
    CheckedWriter out(chunks);
    SongData& song = GetSongData();
    SoundDriver& driver = GetSoundDriver();

    SongFileHeader header{};
    header.id = kChunkBPMS;
    header.size = sizeof(header) - sizeof(ChunkHead);
    const SoundClipQue* voices = GetSoundClipQue();
    header.masterGain = voices ? voices->GetMasterGain() : 1.0f;
    header.tempo = driver.GetBPM();
    header.version = kVersion;
    header.swing = song.GetSwing();
    header.lengthCentiseconds = static_cast<int32_t>(song.GetEndBar() * driver.GetSecondsPerBar() * 100.0);
    out.Put(header);
    ModalSetProgress(10);

    for (int track = 0; track < kSongTracks; ++track) {
        const SongTrackHeader* mix = song.GetTrackHeader(track);
        out.Put(TrackRecord{{kChunkTRAK, kTrackBodySize}, static_cast<uint32_t>(track), mix->volume, mix->pan});
    }
    FXChainPalette* chains = GetFXChainPalette();
    if (chains)
        out.Check(SUCCEEDED(chains->Write(chunks)));
    else
        out.Chunk(kChunkFXPL, 0);
    ModalSetProgress(20);

    PluginManager& plugins = GetPluginManager();
    const Palette<SoundClip>* clips = GetGlobalScope().clipPalette;
    const uint32_t clipCount = clips ? clips->GetCount() : 0;
    uint32_t k = 0;
    static const std::list<SoundClip*> kNoClips;
    for (SoundClip* clip : clips ? clips->GetEntries() : kNoClips) {
        ModalSetProgress(static_cast<int32_t>(20 + k++ / clipCount));
        SongClipRecord record{};
        record.id = kChunkCLIP;
        record.size = clip->riffSize + kClipSizeBias;
        record.firstValue = clip->firstValue;
        record.secondValue = clip->secondValue;
        record.colour = clip->colour;
        std::memcpy(record.path, clip->path, strnlen(clip->path, kClipPathSize));
        record.chainIndex = clip->fxChain && chains ? chains->IndexOf(clip->fxChain) : -1;
        const long recordAt = out.Tell();
        out.Put(record);
        const long dataAt = out.Tell();
        plugins.SendApplicationMessage(clip->pluginId, APP_MSG_SAVE_RIFF, reinterpret_cast<uintptr_t>(clip->riff),
                                       reinterpret_cast<intptr_t>(chunks));
        long end = out.Tell();
        // A plug-in that writes no data of its own has its block stored as it stands, so the song still loads.
        if (out.Ok() && clip->riff && end - dataAt < static_cast<long>(kClipRiffHeaderSize)) {
            out.Seek(dataAt);
            out.Put(clip->riff, std::max(clip->riffSize, kClipRiffHeaderSize));
            end = out.Tell();
        }
        record.riffBytes = static_cast<uint32_t>(end - dataAt) + kClipSizeBias;
        out.Seek(recordAt);
        out.Put(record);
        out.Seek(end);

        const long headAt = out.Tell();
        uint32_t count = 0;
        out.Chunk(kChunkCPHD, 4);
        out.Put(count);
        for (int track = 0; track < kSongTracks; ++track) {
            for (int bar = 0; bar < kSongBars; ++bar) {
                const SongCell* cell = song.GetCell(track, bar);
                if (cell->clip != clip || cell->spanIndex != 1)
                    continue;
                out.Put(PositionRecord{{kChunkCPOS, 8}, static_cast<uint32_t>(track), static_cast<uint32_t>(bar)});
                ++count;
            }
        }
        const long positionsEnd = out.Tell();
        out.Seek(headAt);
        out.Chunk(kChunkCPHD, 4);
        out.Put(count);
        out.Seek(positionsEnd);
    }

    std::vector<CurveRecord> records;
    records.reserve(kCurvePoints);
    for (int track = 0; track < kSongTracks; ++track)
        WriteCurveRuns(out, kChunkVPRF, track, true, records);
    for (int track = 0; track < kSongTracks; ++track)
        WriteCurveRuns(out, kChunkPPRF, track, false, records);

    out.Chunk(kChunkMRFX, 0);
    if (MasterFX* master = GetMasterFX()) {
        out.Check(SUCCEEDED(master->Write(chunks)));
    } else {
        FXChain empty;
        out.Check(SUCCEEDED(empty.Write(chunks)));
    }
    out.Check(WriteUserProfile(chunks));
    out.Check(std::fflush(chunks) == 0);
    if (!out.Ok()) {
        WriteDebugLog("LoadSave: could not write the song's chunks for %s\n", path);
        DiscardTempFile(chunks, chunkPath);
        return E_FAIL;
    }

    // The packed song goes into a file beside the target and replaces it only once it is whole, so a failed
    // save never costs the old song.
    const std::string folder = SplitPath(path).drive + SplitPath(path).folder;
    std::string packedPath;
    FILE* packed = CreateTempFile(folder.c_str(), &packedPath);
    if (!packed) {
        WriteDebugLog("LoadSave: cannot write into the folder of %s\n", path);
        DiscardTempFile(chunks, chunkPath);
        return E_FAIL;
    }
    CheckedWriter target(packed);
    target.Put(kSongMagic);
    target.Put(uint32_t{0});
    target.Put(header);
    bool whole = target.Ok() && std::fseek(chunks, sizeof(SongFileHeader), SEEK_SET) == 0;
    LZSSCodec codec;
    if (whole)
        whole = SUCCEEDED(codec.Compress(chunks, packed));
    if (!codec.ClosedOutput())
        whole = std::fclose(packed) == 0 && whole;
    DiscardTempFile(chunks, chunkPath);
    whole = whole && ReplaceWithTempFile(packedPath, path);
    if (!whole) {
        WriteDebugLog("LoadSave: could not write %s; the old file stays\n", path);
        DiscardTempFile(nullptr, packedPath);
        return E_FAIL;
    }
    ForgetTempFile(packedPath);
    return S_OK;
}

// [SECTION] Opening -------------------------------------------------------------------------------------

bool LoadSave::ReadSongHeader(const char* path, SongFileHeader* out)
{
    if (!out)
        return false;
    std::memset(out, 0, sizeof(*out));
    FILE* file = path ? std::fopen(NativePath(path).c_str(), "rb") : nullptr;
    if (!file)
        return false;
    uint32_t preamble[2] = {};
    const bool read = ReadAll(file, preamble, sizeof(preamble)) && preamble[0] == kSongMagic &&
                      ReadAll(file, out, sizeof(*out));
    std::fclose(file);
    return read;
}

HRESULT LoadSave::Open(const char* path)
{
    Reset();
    songPath_ = path ? path : "";
    // Everything is checked, and the body unpacked, before the song in memory changes at all.
    songFile_ = path ? std::fopen(NativePath(path).c_str(), "rb") : nullptr;
    if (!songFile_) {
        Fail("the song file cannot be opened");
        return E_FAIL;
    }
    uint32_t preamble[2] = {};
    SongFileHeader header{};
    if (!ReadAll(songFile_, preamble, sizeof(preamble)) || preamble[0] != kSongMagic) {
        Fail("this is not a song file");
    } else if (!ReadAll(songFile_, &header, sizeof(header)) || header.id != kChunkBPMS) {
        Fail("the song file has no song header");
    } else if (header.version != kVersion) {
        Fail("the song file is of version %u, not %u", header.version, kVersion);
    } else if (!SanitiseSongHeader(header)) {
        Fail("the song file's master gain is not a number");
    }
    if (FAILED(loadResult_)) {
        CloseFiles();
        return E_FAIL;
    }

    EnsureTempFolder();
    tempFile_ = CreateTempFile(kTempFolder, &tempPath_);
    if (!tempFile_) {
        Fail("no temporary file to unpack the song into");
        CloseFiles();
        return E_FAIL;
    }
    std::setvbuf(tempFile_, nullptr, _IOFBF, kFileBufferSize);
    LZSSCodec codec;
    const HRESULT unpacked = codec.Decompress(songFile_, tempFile_);
    std::fclose(songFile_);
    songFile_ = nullptr;
    const int64_t size = GetStreamSize(tempFile_);
    if (FAILED(unpacked) || size < 0 || std::fseek(tempFile_, 0, SEEK_SET) != 0) {
        Fail("the song file's body is damaged");
        CloseFiles();
        return E_FAIL;
    }
    unpackedSize_ = static_cast<uint64_t>(size);
    position_ = 0;

    // The song model is emptied here (cells, track headers, voices, the clip and FX-chain palettes, the undo
    // history); the screens above hear of it through the song's clear listeners, as the arranger resets its view.
    // The history goes first: its actions hold counted references to clips and chains, which clearing a palette
    // deletes whatever their counts.
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->Clear();
    SongData& song = GetSongData();
    song.ClearAll();
    song.Init();
    ClearClipAndChainPalettes();
    ApplyHeader(header);
    GetPluginManager().ResetInstances();
    if (FXChainPalette* chains = GetFXChainPalette()) {
        chains->ClearMissing();
        chains->Clear();
    }
    if (FXBus* bus = GetFXBus())
        bus->ForgetReportedEffects();
    ModalSetProgressRange(static_cast<int32_t>(std::min<uint64_t>(unpackedSize_, INT32_MAX)), 0, true);
    return S_OK;
}

namespace {

SongLoadView* g_songLoadView = nullptr;

} // namespace

void LoadSave::SetView(SongLoadView* view)
{
    g_songLoadView = view;
}

SongLoadView* LoadSave::GetView()
{
    return g_songLoadView;
}

HRESULT LoadSave::LoadSong(const char* path, bool quiet)
{
    LoadSave loader;
    loader.SetQuiet(quiet);
    // Open empties the song only once the file has passed its checks.
    if (FAILED(loader.Open(path)))
        return E_FAIL;
    while (!loader.ReadNextChunk()) {
    }
    return loader.GetLoadResult();
}

void LoadSave::CloseFiles()
{
    missing_.clear();
    if (songFile_)
        std::fclose(songFile_);
    songFile_ = nullptr;
    // The unpacked song is of no use once its load has ended.
    if (tempFile_ || !tempPath_.empty())
        DiscardTempFile(tempFile_, tempPath_);
    tempFile_ = nullptr;
    tempPath_.clear();
}

// [SECTION] Reading chunks ------------------------------------------------------------------------------

// The reader keeps its own position: asking the stream for it on every small record costs more than the read.
uint64_t LoadSave::BytesLeft() const
{
    return tempFile_ && position_ <= unpackedSize_ ? unpackedSize_ - position_ : 0;
}

bool LoadSave::Read(void* data, size_t size)
{
    const size_t got = std::fread(data, 1, size, tempFile_);
    position_ += got;
    return got == size;
}

bool LoadSave::Back(uint64_t bytes)
{
    position_ -= std::min(bytes, position_);
    return std::fseek(tempFile_, static_cast<long>(position_), SEEK_SET) == 0;
}

void LoadSave::SyncPosition()
{
    const long at = std::ftell(tempFile_);
    position_ = at < 0 ? unpackedSize_ : static_cast<uint64_t>(at);
}

bool LoadSave::Skip(uint64_t bytes)
{
    if (bytes == 0)
        return true;
    if (bytes > BytesLeft())
        return Fail("a chunk runs past the end of the song");
    position_ += bytes;
    return std::fseek(tempFile_, static_cast<long>(bytes), SEEK_CUR) == 0;
}

bool LoadSave::ReadNextChunk()
{
    if (!tempFile_)
        return true;
    const DWORD start = timeGetTime();
    uint32_t chunks = 0;
    for (;;) {
        const uint64_t left = BytesLeft();
        if (left == 0) {
            Finish();
            return true;
        }
        ChunkHead head{};
        if (left < sizeof(head) || !Read(&head, sizeof(head)))
            Fail("the song ends inside a chunk's head");
        else
            ModalSetProgress(static_cast<int32_t>(std::min<uint64_t>(unpackedSize_ - BytesLeft(), INT32_MAX)));
        if (SUCCEEDED(loadResult_))
            ReadChunk(head.id, head.size);
        if (FAILED(loadResult_)) {
            missing_.clear();
            CloseFiles();
            return true;
        }
        // The clock is read now and then: a chunk takes far less than a millisecond.
        if (++chunks % kChunksBetweenClockReads == 0 && timeGetTime() - start >= kSliceMs)
            return false;
    }
}

void LoadSave::ReadChunk(uint32_t id, uint32_t size)
{
    SongData& song = GetSongData();
    switch (id) {
    case kChunkBPMS: {
        SongFileHeader header{};
        const uint32_t body = sizeof(header) - sizeof(ChunkHead);
        if (size < body || size > BytesLeft() ||
            !Read(reinterpret_cast<uint8_t*>(&header) + sizeof(ChunkHead), body)) {
            Fail("the song's header chunk is damaged");
            return;
        }
        if (header.version != kVersion) {
            Fail("the song's header chunk is of version %u, not %u", header.version, kVersion);
            return;
        }
        if (!SanitiseSongHeader(header)) {
            Fail("the song file's master gain is not a number");
            return;
        }
        ApplyHeader(header);
        Skip(size - body);
        return;
    }
    case kChunkTRAK: {
        TrackRecord record{};
        if (size < kTrackBodySize || size > BytesLeft() || !Read(&record.track, kTrackBodySize)) {
            Fail("a track chunk is damaged");
            return;
        }
        const uint32_t track = record.track;
        const float volume = record.volume;
        const float pan = record.pan;
        if (SongTrackHeader* mix = song.GetTrackHeader(static_cast<int>(std::min<uint32_t>(track, INT32_MAX)));
            mix && std::isfinite(volume) && std::isfinite(pan)) {
            mix->volume = volume;
            mix->pan = pan;
            // The row header's gauges are what the mixer reads from now on.
            if (SongLoadView* view = GetView())
                view->OnTrackMix(static_cast<int>(track), volume, pan);
        }
        Skip(size - kTrackBodySize);
        return;
    }
    case kChunkFXPL: {
        FXChainPalette* chains = GetFXChainPalette();
        Back(sizeof(ChunkHead));
        const bool read = chains && SUCCEEDED(chains->Read(tempFile_));
        SyncPosition();
        if (!read)
            Fail("the song's FX chains are damaged");
        return;
    }
    case kChunkCLIP:
        ReadClip(size);
        return;
    case kChunkCPHD:
        ReadPositions(size);
        return;
    case kChunkCPOS:
        WriteDebugLog("PROBLEM WITH SAVE FILE : CLIP POSITION WITHOUT HEADER\n");
        Skip(size);
        return;
    case kChunkMRFX: {
        if (!Skip(size))
            return;
        MasterFX* master = GetMasterFX();
        const HRESULT read = master ? master->Read(tempFile_) : E_FAIL;
        SyncPosition();
        if (FAILED(read)) {
            Fail("the song's master chain is damaged");
            return;
        }
        if (read == 1)
            missing_.insert(missing_.end(), master->GetMissing().begin(), master->GetMissing().end());
        return;
    }
    case kChunkVPRF:
    case kChunkPPRF:
        ReadCurve(size, id == kChunkVPRF);
        return;
    case kChunkUSPR:
        if (Skip(size))
            ReadProfiles();
        return;
    default:
        // A chunk of a later writer is stepped over whole.
        WriteDebugLog("LoadSave: skipping an unknown chunk of %u bytes\n", size);
        Skip(size);
        return;
    }
}

void LoadSave::ReadClip(uint32_t size)
{
    (void)size; // the record's size field is the riff size + 304, of no use to the reader
    SongClipRecord record{};
    if (BytesLeft() < kClipRecordRest ||
        !Read(reinterpret_cast<uint8_t*>(&record) + sizeof(ChunkHead), kClipRecordRest)) {
        Fail("a clip record is cut short");
        return;
    }
    if (record.riffBytes < kClipSizeBias) {
        Fail("a clip record gives no size for its data");
        return;
    }
    uint32_t n = record.riffBytes - kClipSizeBias;
    if ((n >> 24) == kClipSizeStamp)
        n &= 0xFFFFFF;
    if (n < kClipRiffHeaderSize || n > BytesLeft()) {
        Fail("a clip's data of %u bytes does not fit the song", n);
        return;
    }
    ClipRiffHeader header{};
    if (!Read(&header, sizeof(header)) || !Back(sizeof(header))) {
        Fail("a clip's data cannot be read");
        return;
    }

    PluginManager& plugins = GetPluginManager();
    if (!plugins.IsPluginLoaded(header.pluginId)) {
        Skip(n);
        lastClip_ = nullptr;
        missing_.push_back(plugins.GetMissingPluginText(true, header));
        return;
    }
    ClipInfo info{};
    plugins.FetchClipInfo(header.pluginId, info);
    auto* clip = new SoundClip;
    ClipRiffHeader* riff = clip->NewClip(n, header.pluginId, static_cast<int32_t>(header.length), record.firstValue,
                                         record.secondValue, info);
    if (!riff) {
        delete clip;
        loadResult_ = -1;
        errorText_ = "a clip could not be made";
        WriteDebugLog("LoadSave: %s (%s)\n", errorText_.c_str(), songPath_.c_str());
        return;
    }
    clip->colour = record.colour;
    const std::string path(record.path, strnlen(record.path, kClipPathSize));
    clip->SetPath(path.c_str());
    FXChainPalette* chains = GetFXChainPalette();
    clip->SetFXChain(chains && record.chainIndex >= 0 ? chains->GetAt(record.chainIndex) : nullptr);
    if (Palette<SoundClip>* clips = GetGlobalScope().clipPalette)
        clips->Add(clip);
    if (!Read(riff, n)) {
        Fail("a clip's data cannot be read");
        return;
    }
    if (songPath_.find(kDemoFolderLower) != std::string::npos ||
        songPath_.find(kDemoFolderUpper) != std::string::npos) {
        riff->collapsed = 0;
        riff->presetStored = 1;
        std::memset(riff->presetName, 0, sizeof(riff->presetName));
        std::memcpy(riff->presetName, kDemoPresetName, std::strlen(kDemoPresetName));
    }
    plugins.SendApplicationMessage(header.pluginId, APP_MSG_LOAD_SONG_RIFF, reinterpret_cast<uintptr_t>(riff), n);
    // The block may grow to what the plug-in's own data needs, never to a size only the file claims.
    const uint32_t room = std::max(n, static_cast<uint32_t>(std::max(plugins.GetRiffDataSize(header.pluginId), 0)));
    if (clip->riff->size > room || !clip->ResizeRiff(clip->riff->size)) {
        AssertFailure(kAssertSource, kAssertRiffResize);
        clip->riffSize = n;
        // A plug-in that writes the block by its stated size must not read past it.
        clip->riff->size = n;
    }
    lastClip_ = clip;
}

void LoadSave::ReadPositions(uint32_t size)
{
    uint32_t count = 0;
    if (size < sizeof(count) || size > BytesLeft() || !Read(&count, sizeof(count)) || !Skip(size - sizeof(count))) {
        Fail("a clip's position header is damaged");
        return;
    }
    SongData& song = GetSongData();
    // The records follow the header; the count cannot promise more of them than the song holds.
    const uint64_t fit = BytesLeft() / kPositionRecordSize;
    for (uint64_t k = 0; k < std::min<uint64_t>(count, fit); ++k) {
        uint32_t record[4] = {};
        if (!Read(record, sizeof(record))) {
            Fail("a clip position cannot be read");
            return;
        }
        if (record[0] != kChunkCPOS) {
            WriteDebugLog("Incorrect Number of Position Markers For header\n");
            // What follows is the next chunk.
            Back(sizeof(record));
            return;
        }
        const uint32_t track = record[2];
        const uint32_t bar = record[3];
        if (lastClip_ && track < kSongTracks && bar < kSongBars)
            song.PlaceClip(lastClip_, static_cast<int>(track), static_cast<int>(bar));
        if (record[1] > 8 && !Skip(record[1] - 8))
            return;
    }
}

void LoadSave::ReadCurve(uint32_t size, bool volume)
{
    CurveRecord record{};
    if (size < kCurveBodySize || size > BytesLeft() || !Read(&record.track, kCurveBodySize)) {
        Fail("an envelope record is damaged");
        return;
    }
    const uint32_t track = record.track;
    const uint32_t run = record.run;
    const float value = record.value;
    Skip(size - kCurveBodySize);
    uint8_t& first = volume ? firstVolume_ : firstPan_;
    if (first) {
        first = 0;
        curveTrack_ = -1;
    }
    const int32_t recordTrack = static_cast<int32_t>(std::min<uint32_t>(track, INT32_MAX));
    if (recordTrack != curveTrack_) {
        curveBar_ = 0;
        curvePoint_ = 0;
    }
    curveTrack_ = recordTrack;
    if (recordTrack >= kSongTracks)
        return;
    // The run still takes its place, so the records after it land where they were written.
    if (!std::isfinite(value))
        WriteDebugLog("LoadSave: an envelope run of %u points on track %u is not a number; its points keep "
                      "their values\n", run, track);
    SongData& song = GetSongData();
    for (uint32_t k = 0; k < run && curveBar_ < kSongBars; ++k) {
        SongCell* cell = song.GetCell(recordTrack, curveBar_);
        if (volume)
            cell->SetVolumePoint(curvePoint_, value);
        else
            cell->SetPanPoint(curvePoint_, value);
        if (++curvePoint_ == kCurvePointsPerBar) {
            curvePoint_ = 0;
            ++curveBar_;
        }
    }
}

void LoadSave::ReadProfiles()
{
    // The chunk carries no length, so each record is bounded by what is left of the song. A record that does
    // not fit is refused with the rest of the chunk; the song itself is whole by now and stays.
    SongProfileRecord records[SongProfileStore::kBoxes];
    int read = 0;
    while (read < SongProfileStore::kBoxes && ReadProfileRecord(tempFile_, records[read]))
        ++read;
    SyncPosition();
    if (read < SongProfileStore::kBoxes) {
        WriteDebugLog("LoadSave: the song's profile record %d is damaged and is left out\n", read);
        Skip(BytesLeft());
    }
    if (SongProfileStore* store = GetProfileStore()) {
        for (int box = 0; box < read; ++box)
            store->SetProfile(box, records[box]);
    }
}

void LoadSave::Finish()
{
    SongData& song = GetSongData();
    song.SetModified(false);
    if (UndoManager* undo = GetGlobalScope().undoManager)
        undo->Clear();
    GetPluginManager().RefillChainList();
    // The view unlights the loop button, names the song after its file and has the arranger draw it anew.
    if (SongLoadView* view = GetView())
        view->OnSongLoaded(songPath_.c_str());
    if (FXChainPalette* chains = GetFXChainPalette())
        missing_.insert(missing_.end(), chains->GetMissing().begin(), chains->GetMissing().end());
    // Each text once, where it occurred last.
    reportedMissing_.clear();
    for (size_t i = 0; i < missing_.size(); ++i) {
        if (std::find(missing_.begin() + static_cast<long>(i) + 1, missing_.end(), missing_[i]) == missing_.end())
            reportedMissing_.push_back(missing_[i]);
    }
    for (const std::string& text : reportedMissing_) {
        WriteDebugLog("LoadSave: missing plug-in %s\n", text.c_str());
        // The interface root's dialog queues one message a text.
        if (!quiet_) {
            const std::string message = std::string(GetText(TEXT_SONG_MISSING_PLUGIN)) + "^" + text;
            ModalShowMessage(GetText(TEXT_MISSING_PLUGINS_TITLE), message.c_str(), kMissingMessageFlags);
        }
    }
    if (!reportedMissing_.empty() && loadResult_ == S_OK)
        loadResult_ = kLoadedWithMissing;
    // Chains that will run without an effect are told of with the missing plug-ins.
    FXBus* bus = GetFXBus();
    if (FXChainPalette* chains = GetFXChainPalette(); bus && chains)
        bus->NoteInstanceShortfalls(GetMasterFX(), *chains);
    if (bus)
        bus->ReportLostEffects(quiet_);
    missing_.clear();
    CloseFiles();
}
