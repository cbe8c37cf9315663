// The sound driver's mixdown: the whole song rendered through the same path as the device's buffers into a
// normalised 16-bit stereo WAV file.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "audio/riff_file.h"
#include "audio/sound_driver.h"
#include "core/file_helpers.h"
#include "core/modal_progress.h"
#include "fx/fx_bus.h"
#include "fx/master_fx.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"
#include "song/load_save.h"
#include "song/song_data.h"
#include "song/song_transport.h"

namespace {

#pragma pack(push, 1)
struct MixdownWavHeader
{
    uint32_t riff;     // "RIFF"
    uint32_t riffSize; // data bytes + 36
    uint32_t wave;     // "WAVE"
    uint32_t fmt;      // "fmt "
    uint32_t fmtSize;  // 16
    uint16_t format;   // 1: PCM
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t bytesPerSecond;
    uint16_t blockAlign;
    uint16_t bits;
    uint32_t data; // "data"
    uint32_t dataSize;
};
#pragma pack(pop)
static_assert(sizeof(MixdownWavHeader) == 44);
static_assert(offsetof(MixdownWavHeader, dataSize) == 40);

constexpr uint32_t kRiffSizeBias = 36;
constexpr double kBufferSeconds = 0.05;
// The file is written through a buffer of this size and normalised in pieces of this many samples: a buffer's
// worth at a time would cost the mix two calls into the system per buffer and four per piece.
constexpr size_t kFileBufferBytes = size_t{1} << 20;
constexpr size_t kNormalisePieceSamples = size_t{1} << 18;

// Peak of each channel, at least 1 (silence is written as it is), scaled to full scale.
bool Normalise(FILE* file, uint64_t samples, int32_t peak, std::vector<int16_t>& piece)
{
    const double gain = 32767.0 / std::max<int32_t>(peak, 1);
    for (uint64_t done = 0; done < samples;) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(piece.size(), samples - done));
        const long at = static_cast<long>(sizeof(MixdownWavHeader) + done * sizeof(int16_t));
        if (std::fseek(file, at, SEEK_SET) != 0 || std::fread(piece.data(), sizeof(int16_t), count, file) != count)
            return false;
        for (size_t k = 0; k < count; ++k)
            piece[k] = static_cast<int16_t>(static_cast<double>(piece[k]) * gain);
        if (std::fseek(file, at, SEEK_SET) != 0 || std::fwrite(piece.data(), sizeof(int16_t), count, file) != count)
            return false;
        done += count;
    }
    return true;
}

} // namespace

void SoundDriver::StartEffectsFromSilence()
{
    FXBus* bus = GetFXBus();
    MasterFX* master = GetMasterFX();
    const int32_t count = static_cast<int32_t>(mixSampleCount_);
    const uint32_t maxBlocks = static_cast<uint32_t>(kMaxTailSeconds / kBufferSeconds);
    // An effect says it is idle once nothing is left in it, and forgets what it held; one that never says so
    // is given as long as a song's tail.
    for (uint32_t block = 0; block < maxBlocks; ++block) {
        std::lock_guard<CriticalSection> hold(lock_);
        const bool busBusy = bus && bus->IsReady() && bus->HasChainBuses();
        const bool masterBusy = master && !master->IsIdle();
        if (!busBusy && !masterBusy)
            break;
        std::memset(mixBuffer_, 0, mixSampleCount_ * sizeof(float));
        if (busBusy) {
            bus->BeginBlock(count);
            bus->Mix(mixBuffer_);
        }
        if (master)
            master->Process(mixBuffer_, mixBuffer_, count);
    }
    std::memset(mixBuffer_, 0, mixSampleCount_ * sizeof(float));
    if (bus && bus->IsReady())
        bus->Reset();
}

HRESULT SoundDriver::RenderSongToWav(const char* path)
{
    if (!path || !*path || !mixBuffer_)
        return E_FAIL;
    // The device is no longer fed and the mix hooks are skipped, so no interface or preview sound reaches the file.
    SetPaused(true);
    struct Unpause
    {
        SoundDriver* driver;
        ~Unpause() { driver->SetPaused(false); }
    } unpause{this};

    // The file is written beside the target and put in place once whole, so a failure keeps an old mixdown.
    const PathParts parts = SplitPath(path);
    const std::string folder = parts.drive + parts.folder;
    std::string tempPath;
    // Outlives the file, which is closed before this function returns.
    std::vector<char> fileBuffer(kFileBufferBytes);
    FILE* file = LoadSave::CreateTempFile(folder.c_str(), &tempPath);
    if (!file) {
        WriteDebugLog("SoundDriver::RenderSongToWav: cannot write into the folder of %s\n", path);
        return E_FAIL;
    }
    std::setvbuf(file, fileBuffer.data(), _IOFBF, fileBuffer.size());
    MixdownWavHeader header{};
    header.riff = MakeFourCC("RIFF");
    header.riffSize = kRiffSizeBias;
    header.wave = MakeFourCC("WAVE");
    header.fmt = MakeFourCC("fmt ");
    header.fmtSize = 16;
    header.format = 1;
    header.channels = 2;
    header.sampleRate = kSampleRate;
    header.bytesPerSecond = kSampleRate * 4;
    header.blockAlign = 4;
    header.bits = 16;
    header.data = MakeFourCC("data");
    bool ok = std::fwrite(&header, sizeof(header), 1, file) == 1;

    SongTransport& transport = GetSongTransport();
    SongData& song = GetSongData();
    std::memset(outputBuffer_, 0, outputBufferBytes_);
    // A mixdown is the same whenever it runs: no effect goes on from the playback before it, and Play ends
    // the voices.
    StartEffectsFromSilence();
    transport.Play(0, SongTransport::kToTheEnd, false, -1, nullptr);
    // Counts as a change of the song, which also refreshes the extent.
    song.SetModified(true);
    const int32_t lastBar = song.GetLastUsedBar();
    const uint32_t maxTailBuffers = static_cast<uint32_t>(kMaxTailSeconds / kBufferSeconds);

    uint64_t samples = 0;
    int32_t peak = 0;
    uint32_t quietBuffers = 0;
    uint32_t tailBuffers = 0;
    bool cancelled = false;
    while (ok) {
        float left = 0.0f;
        float right = 0.0f;
        int32_t bar = 0;
        {
            std::lock_guard<CriticalSection> hold(lock_);
            // The song alone, whatever the monitor's mute: no outboard source, no output tap.
            RenderMixBuffer();
            ConvertMixToPCM16(mixBuffer_, outputBuffer_, mixSampleCount_, false, left, right);
            // The transport is the mixdown's while it runs; its position is read where the mix moved it.
            bar = transport.GetCurrentBar();
        }
        ok = std::fwrite(outputBuffer_, 1, outputBufferBytes_, file) == outputBufferBytes_;
        peak = std::max({peak, static_cast<int32_t>(left), static_cast<int32_t>(right)});
        samples += mixSampleCount_;

        if (bar > lastBar) {
            quietBuffers = left + right < 1.0f ? quietBuffers + 1 : 0;
            if (quietBuffers > kQuietBuffersToEnd || ++tailBuffers >= maxTailBuffers)
                break;
        }
        const int32_t progress = lastBar == 0 ? 100 : std::min<int32_t>(100, bar * 100 / lastBar);
        ModalSetProgress(progress);
        if (ModalCancelRequested()) {
            cancelled = true;
            break;
        }
    }
    transport.Stop(true);

    if (cancelled) {
        LoadSave::DiscardTempFile(file, tempPath);
        return E_ABORT;
    }
    const uint64_t dataBytes = samples * sizeof(int16_t);
    // A RIFF file cannot say more than 4 GiB.
    ok = ok && dataBytes + kRiffSizeBias <= UINT32_MAX;
    if (ok) {
        header.riffSize = static_cast<uint32_t>(dataBytes + kRiffSizeBias);
        header.dataSize = static_cast<uint32_t>(dataBytes);
        std::vector<int16_t> piece(kNormalisePieceSamples);
        ok = std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(&header, sizeof(header), 1, file) == 1 &&
             Normalise(file, samples, peak, piece) && std::fflush(file) == 0;
    }
    ok = std::fclose(file) == 0 && ok;
    ok = ok && LoadSave::ReplaceWithTempFile(tempPath, path);
    if (!ok) {
        WriteDebugLog("SoundDriver::RenderSongToWav: could not write %s\n", path);
        LoadSave::DiscardTempFile(nullptr, tempPath);
        return E_FAIL;
    }
    LoadSave::ForgetTempFile(tempPath);
    return S_OK;
}
