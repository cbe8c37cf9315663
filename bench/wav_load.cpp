// Loading a 10 MB WAV file of 48,000 Hz 16-bit stereo: reading, converting to floats and resampling to
// 44,100 Hz, in bytes of file per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/wave_obj.h"

namespace {

// Times cWaveObj loading one generated two-tone file, which File() creates on first use and keeps
// for later runs. Each iteration checks the result, so a failed load ends the run instead of
// reporting a speed.
constexpr uint32_t kDataBytes = 10 * 1024 * 1024;

// The file is written once, to a temporary path, and removed when the program ends.
class BenchWav
{
public:
    BenchWav()
    {
        // mkstemps fills in the X's in place, so this must be a writable array; the 4 is the
        // length of ".wav".
        char pattern[] = "/tmp/pulsemill-bench-XXXXXX.wav";
        const int fd = mkstemps(pattern, 4);
        if (fd < 0)
            return;
        close(fd);
        // Set before the writing starts, so the destructor also removes a file that was only
        // partly written.
        path_ = pattern;

        std::vector<int16_t> pcm(kDataBytes / sizeof(int16_t));
        // Samples are interleaved, so i / 2 is the frame: 440 Hz on the left, 660 Hz on the right.
        for (size_t i = 0; i < pcm.size(); i += 2) {
            const double t = static_cast<double>(i / 2) / 48000.0;
            pcm[i] = static_cast<int16_t>(20000.0 * std::sin(2.0 * M_PI * 440.0 * t));
            pcm[i + 1] = static_cast<int16_t>(20000.0 * std::sin(2.0 * M_PI * 660.0 * t));
        }
        // Four bytes a frame, two channels of two bytes, make 192,000 bytes a second.
        const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 48000, 48000 * 4, 4, 16, 0};
        WaveFile file;
        uint32_t written = 0;
        ok_ = file.Open(path_.c_str(), &format, WaveFile::kModeWrite) == S_OK &&
              file.Write(kDataBytes, pcm.data(), &written) == S_OK && file.Close() == S_OK;
    }
    ~BenchWav()
    {
        if (!path_.empty())
            std::remove(path_.c_str());
    }

    const std::string& Path() const { return path_; }
    bool Ok() const { return ok_; }

private:
    std::string path_;
    bool ok_ = false;
};

const BenchWav& File()
{
    static BenchWav file;
    return file;
}

void LoadWav48kStereo16(benchmark::State& state)
{
    const BenchWav& file = File();
    if (!file.Ok()) {
        state.SkipWithError("cannot write the benchmark's WAV file");
        return;
    }
    for (auto _ : state) {
        cWaveObj wave;
        if (wave.Load(file.Path().c_str()) != S_OK || wave.GetFrames() == 0) {
            state.SkipWithError("the WAV file did not load");
            return;
        }
        benchmark::DoNotOptimize(wave.GetSamples());
    }
    // Counts the sample data only, without the header.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDataBytes);
}

BENCHMARK(LoadWav48kStereo16)->Unit(benchmark::kMillisecond);

} // namespace
