// Sample buffers: loading WAV data into floats with resampling to 44,100 Hz, saving it as 16-bit PCM,
// and the conversions between buffers.
//
// Index: [Load and save] [Resampling] [Buffers] [Conversions] [Queries]
#include "audio/wave_obj.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/modal_progress.h"
#include "platform/log/debug_log.h"
#include "platform/win32.h"

namespace {

// Keeps one buffer of floats together with its frame count and an ownership flag, and moves sound
// between that buffer and the reader and writer of the base class. A load opens the file, checks
// the format, converts the raw bytes to floats, interpolates them if the rate differs, and
// installs the result as its last act, so a load that fails or is cancelled leaves no samples.
// Setters from memory go through ReplaceSamples, which starts a new format record, while channel
// conversions go through AdoptConverted, which adjusts the existing one. The channel count lives
// only in the format record, so buffer and record must change together.
constexpr uint32_t kOne = 65536; // 1.0 in 16.16 fixed point

// Gives null instead of throwing when memory runs out, so callers must test the result. The values
// are uninitialised.
float* NewFloats(uint64_t count)
{
    // A buffer of no frames is still a buffer: it tells an empty sample from a missing one.
    return new (std::nothrow) float[std::max<uint64_t>(count, 1)];
}

} // namespace

// A buffer attached without ownership stays with its owner.
cWaveObj::~cWaveObj()
{
    FreeSamples();
}

// [SECTION] Load and save

HRESULT cWaveObj::Load(const char* path, WaveProgress progress)
{
    FreeSamples();
    progress_ = std::move(progress);
    HRESULT hr = Open(path, nullptr, kModeRead);
    if (SUCCEEDED(hr) && IsUnsupportedFormat()) {
        WriteDebugLog("The wave file %s is not 8- or 16-bit PCM in one or two channels\n", path);
        Close();
        hr = E_NOTIMPL;
    } else if (SUCCEEDED(hr)) {
        // The range is a signed 32-bit number, so a larger data size is capped rather than turning
        // negative.
        if (ModalProgressShown())
            ModalSetProgressRange(static_cast<int32_t>(std::min<uint32_t>(dataSize_, INT32_MAX)), 0, false);
        if (progress_)
            progress_(0, dataSize_);
        // The name changes only once the format is accepted; a file that is refused leaves the
        // previous name in place.
        name_ = path;
        hr = LoadSamples();
        // Closes the file but keeps the format record, because IsStereo and GetChannels read the
        // channel count from it.
        CloseFile();
    }
    // A load that gives no samples leaves no markers beyond them either.
    if (FAILED(hr))
        markers.Reset(0);
    // Drops the callback along with whatever it captured, so nothing calls it after this load.
    progress_ = nullptr;
    return hr;
}

// Needs a file opened for reading, with its format already read. Work happens in local buffers
// that free themselves on each early return.
HRESULT cWaveObj::LoadSamples()
{
    FreeSamples();
    // Besides refusing the format, this guards the division below: a supported format has one or
    // two bytes per value and one or two channels, so the divisor is 1 to 4.
    if (IsUnsupportedFormat())
        return E_NOTIMPL;
    const WAVEFORMATEX format = *format_;
    const uint32_t channels = format.nChannels;
    const uint32_t bytesPerValue = format.wBitsPerSample / 8u;
    // Rounds down, so a partial last frame is dropped: 1,003 bytes of 16-bit stereo give 250
    // frames, 500 values and a read of 1,000 bytes.
    const uint32_t frames = dataSize_ / (bytesPerValue * channels);
    const uint64_t values = uint64_t{frames} * channels;
    if (values > kMaxSampleValues) {
        WriteDebugLog("The wave data of %u bytes is too long to load\n", dataSize_);
        return E_OUTOFMEMORY;
    }

    const uint32_t bytes = static_cast<uint32_t>(values * bytesPerValue);
    std::unique_ptr<uint8_t[]> raw(new (std::nothrow) uint8_t[std::max<uint32_t>(bytes, 1)]);
    std::unique_ptr<float[]> floats(NewFloats(values));
    if (!raw || !floats)
        return E_OUTOFMEMORY;
    uint32_t got = 0;
    HRESULT hr = Read(raw.get(), bytes, &got);
    if (FAILED(hr))
        return hr;

    // Conversion takes the progress from 1/3 (1/6 for 8-bit data, which also widens) to 5/6.
    const double from = bytesPerValue == 1 ? 1.0 / 6.0 : 1.0 / 3.0;
    // Progress counts in bytes of file data, so each value is worth a share of them. For 1,200,000
    // bytes of 16-bit data there are 600,000 values worth 1.0 each, and the count runs from
    // 400,000 up to about 1,000,000.
    const double per = values ? (5.0 / 6.0 - from) * dataSize_ / static_cast<double>(values) : 0.0;
    float* out = floats.get();
    for (uint32_t i = 0; i < values; ++i) {
        if (bytesPerValue == 1) {
            // 8-bit WAV data is unsigned with silence at 128. Byte 0 becomes -32,768, 128 becomes
            // 0 and 255 becomes 32,512.
            out[i] = static_cast<float>((raw[i] - 128) * 256);
        } else {
            int16_t value;
            // Copying the two bytes avoids reading an int16_t through a byte pointer.
            std::memcpy(&value, raw.get() + size_t{i} * 2, sizeof(value));
            out[i] = value;
        }
        if (!ReportProgress(i, per, from))
            return E_FAIL;
    }
    // The raw bytes are no longer needed; freeing them now lowers the peak before Resample
    // allocates its own buffer.
    raw.reset();

    uint32_t outFrames = frames;
    if (format.nSamplesPerSec != kRate) {
        float* resampled = nullptr;
        if (!Resample(floats.get(), frames, channels, format.nSamplesPerSec, resampled, outFrames))
            return E_FAIL;
        floats.reset(resampled);
        // Marker positions count frames, so they must move with the resampling, before they are
        // fitted to the new length below.
        markers.FollowResample(format.nSamplesPerSec, kRate, frames, outFrames);
    }
    samples_ = floats.release();
    frames_ = outFrames;
    ownsSamples_ = 1;
    markers.FitToLength(frames_);
    return S_OK;
}

HRESULT cWaveObj::Save(const char* path)
{
    // An empty wave may be saved and gives a file without samples; only a frame count with no
    // buffer behind it is refused.
    if (!samples_ && frames_ != 0)
        return E_FAIL;
    const uint16_t channels = static_cast<uint16_t>(GetChannels());
    const uint16_t blockAlign = static_cast<uint16_t>(2 * channels);
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, channels, kRate, blockAlign * kRate, blockAlign, 16, 0};
    std::vector<int16_t> pcm;
    // Converts before the file is opened, so the header and the data use the same channel count
    // and the file is not open meanwhile.
    const uint32_t bytes = ToPCM16(pcm);
    HRESULT hr = Open(path, &format, kModeWrite);
    if (FAILED(hr))
        return hr;
    uint32_t written = 0;
    if (bytes > 0)
        hr = Write(bytes, pcm.data(), &written);
    // Runs even after a failed write, so the file does not stay open. The write error takes
    // precedence, but a failing close also fails the save.
    const HRESULT closed = Close();
    return FAILED(hr) ? hr : closed;
}

// [SECTION] Resampling

bool cWaveObj::Resample(const float* in, uint32_t frames, uint32_t channels, uint32_t rate, float*& out,
                        uint32_t& outFrames)
{
    // Cleared first, so a false return hands the caller no buffer.
    out = nullptr;
    outFrames = 0;
    const float ratio = static_cast<float>(rate) * 2.2675737e-5f;
    // The step is how far the input advances per output frame. At 22,050 Hz it is 32,768, half a
    // frame, so 100 frames become 200; at 88,200 Hz it is 131,072 and 100 frames become 50. The
    // minimum of 1 keeps the division below defined.
    const uint64_t step = std::max<uint64_t>(static_cast<uint64_t>(ratio * 65536.0f), 1);
    const double count = static_cast<double>(kOne) / static_cast<double>(step) * frames;
    // Checked as a double, before the cast to 32 bits, so an oversized count cannot overflow.
    if (count * channels > static_cast<double>(kMaxSampleValues)) {
        WriteDebugLog("A wave resampled from %u Hz would be too long\n", rate);
        return false;
    }
    const uint32_t total = static_cast<uint32_t>(count);
    std::unique_ptr<float[]> result(NewFloats(uint64_t{total} * channels));
    if (!result)
        return false;
    // Outputs that the loops below do not reach stay silent.
    std::fill_n(result.get(), std::max<uint64_t>(uint64_t{total} * channels, 1), 0.0f);

    // The first outputs rise from an implied silence before the first frame up to it.
    uint32_t k = 0;
    uint64_t position = 0;
    // At 22,050 Hz the weights are 0, 0.5 and 1, so the third output equals the first input frame.
    // The whole output therefore lags the input by one input frame.
    for (; frames > 0 && k < total && position <= kOne; ++k, position += step) {
        const float weight = static_cast<float>(position) / static_cast<float>(kOne);
        for (uint32_t c = 0; c < channels; ++c)
            result[size_t{k} * channels + c] = weight * in[c];
        if (!ReportProgress(k, 1.0 / 6.0, 5.0 / 6.0))
            return false;
    }

    // Carries the position over, now measured from the first frame. In the 22,050 Hz case it is
    // 98,304 - 65,536 = 32,768, halfway between frames 0 and 1.
    uint64_t fraction = position > kOne ? position - kOne : 0;
    uint64_t j = 0;
    for (; k < total; ++k, fraction += step) {
        if (fraction > kOne) {
            // Subtracting 1 keeps the fraction in 1..65,536 instead of wrapping to 0. A fraction
            // of 98,304 skips one frame and leaves 32,768, while exactly 65,536 skips none and
            // takes the next frame at full weight.
            const uint64_t skip = (fraction - 1) / kOne;
            j += skip;
            fraction -= skip * kOne;
        }
        // Nothing lies beyond the last frame to interpolate towards; the tail stays silent.
        if (j + 1 >= frames)
            break;
        const float next = static_cast<float>(fraction);
        const float here = static_cast<float>(kOne - fraction);
        const float* a = in + j * channels;
        const float* b = a + channels;
        for (uint32_t c = 0; c < channels; ++c)
            result[size_t{k} * channels + c] = (here * a[c] + next * b[c]) / static_cast<float>(kOne);
        if (!ReportProgress(k, 1.0 / 6.0, 5.0 / 6.0))
            return false;
    }
    // The caller now owns the buffer and must free it with delete[].
    out = result.release();
    outFrames = total;
    return true;
}

// [SECTION] Buffers

void cWaveObj::FreeSamples()
{
    if (ownsSamples_)
        delete[] samples_;
    samples_ = nullptr;
    frames_ = 0;
    // An empty wave counts as owning, so the next buffer starts from the default.
    ownsSamples_ = 1;
}

// The old buffer is freed first, so floats must not be the owned buffer already held. A null
// pointer gives an empty wave whatever the frame count. Name and markers stay as they were.
void cWaveObj::ReplaceSamples(uint32_t frames, float* floats, uint32_t channels, bool owns)
{
    FreeSamples();
    samples_ = floats;
    frames_ = floats ? frames : 0;
    ownsSamples_ = owns ? 1 : 0;
    format_ = std::make_unique<WAVEFORMATEX>();
    format_->nChannels = static_cast<uint16_t>(channels);
    formatExtra_.clear();
}

void cWaveObj::SetFromPCM16(uint32_t bytes, const void* data, bool mono)
{
    const uint32_t channels = mono ? 1 : 2;
    // A partial last frame is dropped: 10 bytes of stereo give 2 frames. Null data gives an empty
    // buffer, not a missing one.
    const uint32_t frames = data ? bytes / (2 * channels) : 0;
    const uint64_t values = uint64_t{frames} * channels;
    float* floats = values <= kMaxSampleValues ? NewFloats(values) : nullptr;
    if (floats) {
        const uint8_t* in = static_cast<const uint8_t*>(data);
        for (uint64_t i = 0; i < values; ++i) {
            int16_t value;
            std::memcpy(&value, in + i * 2, sizeof(value));
            floats[i] = value;
        }
    }
    ReplaceSamples(frames, floats, channels, true);
}

// The copy is made before the old buffer is freed, so floats may point into this wave's own
// samples. Null input, too many values or a failed allocation leaves the wave empty.
void cWaveObj::SetSamples(uint32_t frames, const float* floats, bool mono)
{
    const uint32_t channels = mono ? 1 : 2;
    const uint64_t values = uint64_t{frames} * channels;
    float* copy = floats && values <= kMaxSampleValues ? NewFloats(values) : nullptr;
    if (copy)
        std::copy_n(floats, values, copy);
    ReplaceSamples(frames, copy, channels, true);
}

// Nothing is copied. Without ownership, the caller must keep the buffer alive for as long as the
// wave uses it.
void cWaveObj::AttachSamples(uint32_t frames, float* floats, bool mono, bool owns)
{
    ReplaceSamples(frames, floats, mono ? 1 : 2, owns);
}

// [SECTION] Conversions

void cWaveObj::AdoptConverted(float* floats, uint16_t channels)
{
    if (ownsSamples_)
        delete[] samples_;
    samples_ = floats;
    ownsSamples_ = 1;
    if (!format_)
        format_ = std::make_unique<WAVEFORMATEX>();
    // The format keeps the file's rate and bits; the channels, and with them the frame size, the byte
    // rate and the data size, follow the new buffer, so the record stays whole and the duration the same.
    WAVEFORMATEX& f = *format_;
    // Must be taken before the block align changes. With 1,000 bytes of 16-bit stereo it is 250
    // frames, and going to mono makes the data size 500. A record holding only a channel count has
    // a block align of 0, so the data size becomes 0.
    const uint32_t fileFrames = f.nBlockAlign ? dataSize_ / f.nBlockAlign : 0;
    f.nChannels = channels;
    f.nBlockAlign = static_cast<uint16_t>(channels * f.wBitsPerSample / 8u);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    dataSize_ = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{fileFrames} * f.nBlockAlign, UINT32_MAX));
}

uint32_t cWaveObj::ToPCM16(std::vector<int16_t>& out) const
{
    const size_t values = samples_ ? size_t{frames_} * GetChannels() : 0;
    out.resize(values);
    for (size_t i = 0; i < values; ++i) {
        const float value = samples_[i];
        // An effect may leave a NaN behind; it becomes silence rather than an undefined conversion.
        out[i] = value == value ? static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f)) : 0;
    }
    return static_cast<uint32_t>(values * sizeof(int16_t));
}

// Fails on an empty wave and succeeds unchanged on a mono one. If the allocation fails, the stereo
// samples remain intact.
bool cWaveObj::ConvertToMono()
{
    if (frames_ == 0 || !samples_)
        return false;
    if (!IsStereo())
        return true;
    float* mono = NewFloats(frames_);
    if (!mono)
        return false;
    for (uint32_t f = 0; f < frames_; ++f)
        mono[f] = std::clamp((samples_[2 * f] + samples_[2 * f + 1]) / 2.0f, -32757.0f, 32758.0f);
    AdoptConverted(mono, 1);
    return true;
}

bool cWaveObj::ConvertToStereo()
{
    if (frames_ == 0 || !samples_)
        return false;
    if (IsStereo())
        return true;
    float* stereo = NewFloats(uint64_t{frames_} * 2);
    if (!stereo)
        return false;
    for (uint32_t f = 0; f < frames_; ++f)
        stereo[2 * f] = stereo[2 * f + 1] = samples_[f];
    AdoptConverted(stereo, 2);
    return true;
}

void cWaveObj::CopyFrom(const cWaveObj& other)
{
    // Copying onto itself would replace the full format record with one that holds only the
    // channel count.
    if (&other == this)
        return;
    SetSamples(other.frames_, other.samples_, !other.IsStereo());
    markers.CopyFrom(other.markers);
}

// [SECTION] Queries

bool cWaveObj::IsStereo() const
{
    return format_ && format_->nChannels == 2;
}

std::string cWaveObj::GetName() const
{
    std::string name = name_;
    // The folder goes first, so a dot in it is not taken for the extension: "my.kit/kick" gives
    // "kick". Only the last dot counts, so "kick.v2.wav" gives "kick.v2".
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

// Counts the format and samples only when present, including samples attached without ownership.
// Text that name_ holds on the heap is not counted.
size_t cWaveObj::GetMemorySize() const
{
    size_t size = sizeof(cWaveObj);
    if (format_)
        size += sizeof(WAVEFORMATEX) + formatExtra_.size();
    if (samples_)
        size += size_t{frames_} * GetChannels() * sizeof(float);
    return size;
}

// Counts a format record even when there is none, so a wave without one reports more here than in
// GetMemorySize.
size_t cWaveObj::GetFullMemorySize() const
{
    return sizeof(cWaveObj) + sizeof(WAVEFORMATEX) + formatExtra_.size() +
           size_t{frames_} * GetChannels() * sizeof(float);
}
