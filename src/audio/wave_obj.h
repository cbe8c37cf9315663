// A sample in memory: float PCM at 44,100 Hz on the 16-bit scale (full scale about +-32,768), mono or
// interleaved stereo, loaded from and saved to WAV files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/wave_file.h"

class cWaveObj : public WaveFile
{
public:
    static constexpr uint32_t kRate = 44100;
    // Sample buffers are refused beyond this many floats (1 GiB).
    static constexpr uint64_t kMaxSampleValues = 0x10000000;

    cWaveObj() = default;
    ~cWaveObj() override;

    // Loads a WAV file: 8- and 16-bit PCM, mono or stereo, any rate (resampled to 44,100 Hz). Unsupported
    // formats read nothing and give E_NOTIMPL; a cancel gives E_FAIL. Either way frames stay 0.
    HRESULT Load(const char* path, WaveProgress progress = {});
    HRESULT LoadSamples();
    // Writes 16-bit PCM at 44,100 Hz with the markers.
    HRESULT Save(const char* path);

    // Each replaces the samples and the format record, which then holds only the channel count. Buffers
    // that the wave takes are allocated with new[].
    void SetFromPCM16(uint32_t bytes, const void* data, bool mono);
    void SetSamples(uint32_t frames, const float* floats, bool mono);
    void AttachSamples(uint32_t frames, float* floats, bool mono, bool owns);

    // Truncates toward zero and clamps to -32768..32767; returns the size in bytes.
    uint32_t ToPCM16(std::vector<int16_t>& out) const;
    bool ConvertToMono();
    bool ConvertToStereo();
    void CopyFrom(const cWaveObj& other);

    bool IsStereo() const;
    uint32_t GetChannels() const { return IsStereo() ? 2 : 1; }
    uint32_t GetFrames() const { return frames_; }
    float* GetSamples() { return samples_; }
    const float* GetSamples() const { return samples_; }
    // The name without folder and extension.
    std::string GetName() const;
    const std::string& GetFullName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    size_t GetMemorySize() const;
    size_t GetFullMemorySize() const;

protected:
    void FreeSamples();
    void ReplaceSamples(uint32_t frames, float* floats, uint32_t channels, bool owns);
    void AdoptConverted(float* floats, uint16_t channels);
    // Interpolates the values in to 44,100 Hz in 16.16 fixed point; false on a cancel or a refused size.
    bool Resample(const float* in, uint32_t frames, uint32_t channels, uint32_t rate, float*& out,
                  uint32_t& outFrames);

    uint8_t ownsSamples_ = 1;
    uint32_t frames_ = 0;
    float* samples_ = nullptr;
    std::string name_;
};
