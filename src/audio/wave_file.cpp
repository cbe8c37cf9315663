// WAVE files: opening, the format and data chunks, and closing with sizes and markers in place.
//
// Index: [Open and close] [Chunks] [Data] [Format queries]
#include "audio/wave_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/modal_progress.h"
#include "platform/log/debug_log.h"
#include "platform/win32.h"
#include "platform/files/paths.h"

namespace {

constexpr uint32_t kWaveFormType = MakeFourCC("WAVE");
constexpr uint32_t kFormatId = MakeFourCC("fmt ");
constexpr uint32_t kFactId = MakeFourCC("fact");
constexpr uint32_t kDataId = MakeFourCC("data");
constexpr uint32_t kProgressBlock = 0x2000;
// Rates that real files use; beyond them a file is damaged or hostile (1 Hz would resample a few
// kilobytes into a gigabyte).
constexpr uint32_t kLowestRate = 1000;
constexpr uint32_t kHighestRate = 768000;

uint32_t BytesPerFrame(const WAVEFORMATEX& format)
{
    return format.wBitsPerSample * format.nChannels / 8u;
}

} // namespace

// [SECTION] Open and close

WaveFile::~WaveFile()
{
    CloseFile();
}

bool WaveFile::OpenResource(const char* name)
{
    // Resources are files shipped in the program folder; only a relative name can be one.
    if (name[0] == '/' || name[0] == '\\')
        return false;
    const std::string folder = ExecutableFolder();
    if (folder.empty())
        return false;
    std::ifstream in(NativePath(folder + name), std::ios::binary);
    if (!in)
        return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    file_.OpenMemory(std::move(bytes));
    return true;
}

HRESULT WaveFile::Open(const char* path, const WAVEFORMATEX* format, uint32_t mode)
{
    CloseFile();
    dataSize_ = 0;
    dataRead_ = 0;

    if (mode == kModeRead) {
        format_.reset();
        formatExtra_.clear();
        if (!path)
            return E_INVALIDARG;
        if (!file_.OpenRead(NativePath(path))) {
            if (!OpenResource(path)) {
                WriteDebugLog("Cannot open the wave file %s\n", path);
                return E_FAIL;
            }
            fromMemory_ = true;
        }
        mode_ = kModeRead;
        HRESULT hr = ReadFormat();
        if (FAILED(hr)) {
            WriteDebugLog("The wave file %s has no usable format chunk\n", path);
            Close();
            return hr;
        }
        const bool found = markers.Read(file_, riffChunk_);
        hr = ResetFile();
        if (FAILED(hr)) {
            WriteDebugLog("The wave file %s has no data chunk\n", path);
            Close();
            return hr;
        }
        if (!IsUnsupportedFormat()) {
            if (!found)
                markers.Reset(GetFrameCount());
            else if (!markers.FitToLength(GetFrameCount()))
                WriteDebugLog("The wave file %s has %u markers, none on its last frame; no end marker is added\n",
                              path, markers.GetCount());
        }
        return S_OK;
    }

    if (mode != kModeWrite || !format)
        return E_INVALIDARG;
    if (path) {
        if (!file_.OpenWrite(NativePath(path))) {
            WriteDebugLog("Cannot create the wave file %s\n", path);
            return E_FAIL;
        }
    } else {
        file_.OpenMemoryWrite();
    }
    mode_ = kModeWrite;
    // Only now is the old format given up: a sample whose save could not even start keeps its channels.
    format_ = std::make_unique<WAVEFORMATEX>(*format);
    formatExtra_.clear();
    if (format->wFormatTag == WAVE_FORMAT_PCM)
        format_->cbSize = 0;
    HRESULT hr = WriteFormat(format_.get());
    if (SUCCEEDED(hr))
        hr = ResetFile();
    if (FAILED(hr)) {
        WriteDebugLog("Cannot write the wave file's header\n");
        file_.Close();
        mode_ = 0;
        return hr;
    }
    return S_OK;
}

HRESULT WaveFile::CloseFile()
{
    HRESULT hr = S_OK;
    if (mode_ == kModeWrite && file_.IsOpen()) {
        bool ok = file_.Ascend(dataChunk_) && file_.Ascend(riffChunk_);
        const uint64_t riffEnd = file_.Tell();
        // The fact chunk gets the real frame count.
        const uint32_t frameBytes = format_ ? format_->nBlockAlign : 0;
        const uint32_t frames = frameBytes ? dataSize_ / frameBytes : 0;
        ok = ok && file_.Seek(factChunk_.dataOffset) && file_.Write(&frames, sizeof(frames));
        // The marker chunk follows the RIFF chunk.
        ok = ok && file_.Seek(riffEnd) && markers.Write(file_);
        ok = file_.Close() && ok;
        if (!ok) {
            WriteDebugLog("Cannot finish the wave file\n");
            hr = E_FAIL;
        }
    }
    file_.Close();
    fromMemory_ = false;
    mode_ = 0;
    return hr;
}

HRESULT WaveFile::Close()
{
    const bool reading = mode_ == kModeRead;
    const HRESULT hr = CloseFile();
    if (reading) {
        format_.reset();
        formatExtra_.clear();
    }
    return hr;
}

// [SECTION] Chunks

HRESULT WaveFile::ReadFormat()
{
    if (!file_.IsOpen())
        return CO_E_NOTINITIALIZED;
    riffChunk_ = RiffChunk{};
    riffChunk_.formType = kWaveFormType;
    if (!file_.Seek(0) || !file_.Descend(riffChunk_, nullptr, RiffFind::Riff))
        return E_FAIL;

    RiffChunk chunk{};
    chunk.id = kFormatId;
    if (!file_.Descend(chunk, &riffChunk_, RiffFind::Chunk))
        return E_FAIL;
    const uint32_t available = file_.AvailableBytes(chunk);
    if (available < kPcmFormatBytes)
        return E_FAIL;

    WAVEFORMATEX format{};
    if (file_.Read(&format, kPcmFormatBytes) != kPcmFormatBytes)
        return E_FAIL;
    // Sizes that would be divided by, and a channel count of nothing, make the file unreadable.
    if (format.nChannels == 0 || format.nSamplesPerSec == 0 || format.nBlockAlign == 0)
        return E_FAIL;

    std::vector<uint8_t> extra;
    if (format.wFormatTag != WAVE_FORMAT_PCM && available >= sizeof(WAVEFORMATEX)) {
        uint16_t extraSize = 0;
        if (file_.Read(&extraSize, sizeof(extraSize)) != sizeof(extraSize))
            return E_FAIL;
        // The extra-size word is only as good as the bytes that follow it.
        extraSize = static_cast<uint16_t>(std::min<uint32_t>(extraSize, available - sizeof(WAVEFORMATEX)));
        extra.resize(extraSize);
        if (file_.Read(extra.data(), extraSize) != extraSize)
            return E_FAIL;
        format.cbSize = extraSize;
    }
    if (!file_.Ascend(chunk))
        return E_FAIL;
    format_ = std::make_unique<WAVEFORMATEX>(format);
    formatExtra_ = std::move(extra);
    return S_OK;
}

HRESULT WaveFile::WriteFormat(const WAVEFORMATEX* format)
{
    if (!format)
        return E_INVALIDARG;
    if (!file_.IsOpen())
        return CO_E_NOTINITIALIZED;
    riffChunk_ = RiffChunk{kRiffId, 0, kWaveFormType};
    if (!file_.Seek(0) || !file_.CreateChunk(riffChunk_))
        return E_FAIL;

    RiffChunk chunk{kFormatId};
    const bool pcm = format->wFormatTag == WAVE_FORMAT_PCM;
    bool ok = file_.CreateChunk(chunk) && file_.Write(format, pcm ? kPcmFormatBytes : sizeof(WAVEFORMATEX));
    if (!pcm) {
        std::vector<uint8_t> extra(format->cbSize, 0);
        std::copy_n(formatExtra_.begin(), std::min(extra.size(), formatExtra_.size()), extra.begin());
        ok = ok && file_.Write(extra.data(), extra.size());
    }
    ok = ok && file_.Ascend(chunk);

    factChunk_ = RiffChunk{kFactId};
    const uint32_t unknown = 0xFFFFFFFFu;
    ok = ok && file_.CreateChunk(factChunk_) && file_.Write(&unknown, sizeof(unknown)) && file_.Ascend(factChunk_);
    return ok ? S_OK : E_FAIL;
}

HRESULT WaveFile::ResetFile()
{
    if (!file_.IsOpen())
        return CO_E_NOTINITIALIZED;
    dataRead_ = 0;
    if (mode_ == kModeRead) {
        dataChunk_ = RiffChunk{kDataId};
        if (!file_.Seek(riffChunk_.dataOffset + 4) || !file_.Descend(dataChunk_, &riffChunk_, RiffFind::Chunk))
            return E_FAIL;
        // A truncated file holds less than its data chunk claims; what lies behind the RIFF chunk is not
        // sample data.
        const uint64_t riffEnd = riffChunk_.dataOffset + riffChunk_.size;
        const uint64_t end = std::min({dataChunk_.dataOffset + dataChunk_.size, riffEnd, file_.Size()});
        dataSize_ = end > dataChunk_.dataOffset ? static_cast<uint32_t>(end - dataChunk_.dataOffset) : 0;
        return S_OK;
    }
    dataChunk_ = RiffChunk{kDataId};
    dataSize_ = 0;
    return file_.CreateChunk(dataChunk_) ? S_OK : E_FAIL;
}

// [SECTION] Data

HRESULT WaveFile::Read(void* buffer, uint32_t size, uint32_t* read)
{
    if (!file_.IsOpen())
        return CO_E_NOTINITIALIZED;
    if (!buffer || !read)
        return E_INVALIDARG;
    *read = 0;
    if (mode_ != kModeRead)
        return E_FAIL;
    const uint32_t wanted = std::min(size, dataSize_ - dataRead_);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    // Read in blocks so that progress can be told and a cancel heard between them.
    while (*read < wanted) {
        const uint32_t offset = dataRead_;
        const uint32_t block = std::min(wanted - *read, kProgressBlock - offset % kProgressBlock);
        const size_t got = file_.Read(out + *read, block);
        *read += static_cast<uint32_t>(got);
        dataRead_ += static_cast<uint32_t>(got);
        if (got != block)
            return E_FAIL;
        if (!ReportProgress(offset + block - 1, 1.0 / 6.0, 0.0))
            return E_FAIL;
    }
    return S_OK;
}

HRESULT WaveFile::Write(uint32_t size, const void* data, uint32_t* written)
{
    if (fromMemory_)
        return E_NOTIMPL;
    if (!file_.IsOpen())
        return CO_E_NOTINITIALIZED;
    if (!data || !written)
        return E_INVALIDARG;
    *written = 0;
    if (mode_ != kModeWrite || size > UINT32_MAX - dataSize_ || !file_.Write(data, size))
        return E_FAIL;
    *written = size;
    dataSize_ += size;
    return S_OK;
}

bool WaveFile::TellProgress(uint32_t i, double a, double b)
{
    const double value = std::trunc(dataSize_ * b + i * a);
    const uint32_t done = static_cast<uint32_t>(std::clamp(value, 0.0, 4294967295.0));
    bool goOn = true;
    // Only a progress dialog's own cancel stops a load: a flag left from an earlier job does not.
    if (ModalProgressShown()) {
        ModalSetProgress(static_cast<int32_t>(std::min<uint32_t>(done, INT32_MAX)), false);
        goOn = !ModalCancelRequested();
    }
    if (progress_ && !progress_(done, dataSize_))
        goOn = false;
    return goOn;
}

// [SECTION] Format queries

uint32_t WaveFile::GetFrameCount() const
{
    if (!format_)
        return 0;
    const uint32_t frameBytes = BytesPerFrame(*format_);
    return frameBytes ? dataSize_ / frameBytes : 0;
}

bool WaveFile::IsUnsupportedFormat() const
{
    if (!format_ || format_->wFormatTag != WAVE_FORMAT_PCM)
        return true;
    // 24- and 32-bit files are refused rather than misread.
    if (format_->wBitsPerSample != 8 && format_->wBitsPerSample != 16)
        return true;
    if (format_->nChannels != 1 && format_->nChannels != 2)
        return true;
    const WAVEFORMATEX& f = *format_;
    if (f.nSamplesPerSec < kLowestRate || f.nSamplesPerSec > kHighestRate || f.nBlockAlign != BytesPerFrame(f))
        return true;
    return f.nAvgBytesPerSec != uint64_t{f.nSamplesPerSec} * f.nBlockAlign;
}

int32_t WaveFile::GetDurationSeconds() const
{
    if (IsUnsupportedFormat())
        return -1;
    return static_cast<int32_t>(dataSize_ / BytesPerFrame(*format_) / format_->nSamplesPerSec + 1);
}
