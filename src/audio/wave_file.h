// RIFF WAVE files: the format chunk, the data chunk and the marker chunk, read from a file or from a
// shipped resource, and written to a file or to memory.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/riff_file.h"
#include "audio/sound_marker.h"
#include "audio/wave_format.h"
#include "platform/win32.h"

// Told the progress of a long load and its total; returns false to cancel the load.
using WaveProgress = std::function<bool(uint32_t current, uint32_t total)>;

class WaveFile
{
public:
    static constexpr uint32_t kModeRead = 1;
    static constexpr uint32_t kModeWrite = 2;

    WaveFile() = default;
    virtual ~WaveFile();
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    // Reading: path is a file, or else the name of a resource that ships beside the program. Writing: the
    // format is required; without a path the file is written to memory (GetMemoryImage).
    HRESULT Open(const char* path, const WAVEFORMATEX* format, uint32_t mode);
    HRESULT ReadFormat();
    HRESULT WriteFormat(const WAVEFORMATEX* format);
    // Reading: back to the start of the sample data. Writing: starts the data chunk.
    HRESULT ResetFile();
    HRESULT Read(void* buffer, uint32_t size, uint32_t* read);
    HRESULT Write(uint32_t size, const void* data, uint32_t* written);
    // Writing: patches the chunk sizes and appends the markers. Reading: also frees the format.
    HRESULT Close();

    uint32_t GetFrameCount() const;
    // No format, not PCM, PCM that the sample buffers cannot hold (8 and 16 bits, one or two channels),
    // a rate outside 1,000..768,000 Hz, or a block align or byte rate that disagrees with the rest.
    bool IsUnsupportedFormat() const;
    int32_t GetDurationSeconds() const;
    // Tells progress truncate(data size x b + i x a) every 8,192 steps, to the callback and to a progress
    // dialog that shows; false when either cancels the load.
    bool ReportProgress(uint32_t i, double a, double b)
    {
        return (i & 0x1FFF) != 0x1FFF || TellProgress(i, a, b);
    }

    void SetProgressCallback(WaveProgress progress) { progress_ = std::move(progress); }
    const WAVEFORMATEX* GetFormat() const { return format_.get(); }
    const std::vector<uint8_t>& GetFormatExtra() const { return formatExtra_; }
    uint32_t GetDataSize() const { return dataSize_; }
    bool IsFromMemory() const { return fromMemory_; }
    const std::vector<uint8_t>& GetMemoryImage() const { return file_.Memory(); }

    SoundMarker markers;

protected:
    // Closes the file (and drops a resource copy) but keeps the format.
    HRESULT CloseFile();

    std::unique_ptr<WAVEFORMATEX> format_;
    std::vector<uint8_t> formatExtra_;
    uint32_t dataSize_ = 0;
    WaveProgress progress_;

private:
    bool TellProgress(uint32_t i, double a, double b);
    bool OpenResource(const char* name);

    RiffFile file_;
    RiffChunk riffChunk_;
    RiffChunk dataChunk_;
    RiffChunk factChunk_;
    uint32_t dataRead_ = 0;
    uint32_t mode_ = 0;
    bool fromMemory_ = false;
};
