// The sample operations on 60 s of stereo, and the time stretch beside SoundTouch's own command-line
// stretcher (soundstretch) on the same WAV file, each in real time per call.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audio/sample_ops.h"
#include "audio/wave_file.h"

// Sample() generates two one-minute stereo samples on first use, keeps both as floats and writes
// the first to a WAV file in a temporary folder. BM_SampleOp times one operation per iteration
// through RunOnSample, which needs only the floats. BM_TimeStretch needs the file too: each
// iteration spawns soundstretch on it, then stretches the same audio in memory and reports only
// that second time as its own.
extern char** environ;

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrames = 60 * kRate;
constexpr uint32_t kSecondFrames = 10 * kRate;

// Something like music: a few drifting partials and a little noise on each side, so that the stretcher's
// search works as it does on real sound.
std::vector<int16_t> MusicLikePcm(uint32_t frames, unsigned seed)
{
    // The seed is fixed, so each run measures the same samples; seeds 1 and 2 share the partials
    // and differ only in the noise.
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 600.0);
    std::vector<int16_t> pcm(size_t{frames} * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double drift = 1.0 + 0.02 * std::sin(2.0 * M_PI * 0.3 * t);
        const double left = 6000.0 * std::sin(2.0 * M_PI * 220.0 * drift * t) +
                            3000.0 * std::sin(2.0 * M_PI * 330.0 * t) + 2000.0 * std::sin(2.0 * M_PI * 1250.0 * t);
        const double right = 5000.0 * std::sin(2.0 * M_PI * 277.0 * drift * t) +
                             3000.0 * std::sin(2.0 * M_PI * 440.0 * t) + 1500.0 * std::sin(2.0 * M_PI * 2100.0 * t);
        // The left partials add up to at most 6000 + 3000 + 2000 = 11000 and the right ones to
        // 9500, so with noise of deviation 600 the sum stays far inside the 16-bit range and the
        // cast needs no clamp.
        pcm[size_t{i} * 2] = static_cast<int16_t>(left + noise(random));
        pcm[size_t{i} * 2 + 1] = static_cast<int16_t>(right + noise(random));
    }
    return pcm;
}

// The values keep their 16-bit scale: 6000 becomes 6000.0f, not a fraction of 1.
std::vector<float> ToFloats(const std::vector<int16_t>& pcm)
{
    return std::vector<float>(pcm.begin(), pcm.end());
}

// The sample as a WAV file for the command-line stretcher, and as the floats the editor holds.
class BenchSample
{
public:
    BenchSample()
    {
        const std::vector<int16_t> pcm = MusicLikePcm(kFrames, 1);
        floats_ = ToFloats(pcm);
        second_ = ToFloats(MusicLikePcm(kFrames, 2));
        char folder[] = "/tmp/pulsemill-bench-XXXXXX";
        // The floats are already filled here, so without a folder the in-memory operations still
        // run; ok_ stays false and BM_TimeStretch skips itself.
        if (!mkdtemp(folder))
            return;
        folder_ = folder;
        // Two channels of 16 bits make 4 bytes a frame, hence 44100 * 4 = 176400 bytes a second.
        const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
        WaveFile file;
        uint32_t written = 0;
        const uint32_t bytes = static_cast<uint32_t>(pcm.size() * sizeof(int16_t));
        ok_ = file.Open(Input().c_str(), &format, WaveFile::kModeWrite) == S_OK &&
              file.Write(bytes, pcm.data(), &written) == S_OK && file.Close() == S_OK;
    }
    // rmdir removes only an empty folder, so both files go first.
    ~BenchSample()
    {
        std::remove(Input().c_str());
        std::remove(Output().c_str());
        rmdir(folder_.c_str());
    }

    std::string Input() const { return folder_ + "/in.wav"; }
    std::string Output() const { return folder_ + "/out.wav"; }
    bool Ok() const { return ok_; }
    const std::vector<float>& Floats() const { return floats_; }
    const std::vector<float>& Second() const { return second_; }

private:
    std::string folder_;
    std::vector<float> floats_;
    std::vector<float> second_;
    bool ok_ = false;
};

const BenchSample& Sample()
{
    static const BenchSample sample;
    return sample;
}

// Runs the operation over the whole sample; second frames of the second sample take part.
void RunOnSample(SampleOperation op, int32_t parameter, uint32_t secondFrames)
{
    const BenchSample& sample = Sample();
    float* out = nullptr;
    uint32_t outFrames = 0;
    // Lengths are passed in frames, though the vectors hold two floats a frame. The result comes
    // back in out, which the caller must free with delete[]; that release is part of the time
    // measured.
    op(out, outFrames, 0, kFrames / 2, 0, kFrames, parameter, sample.Floats().data(), kFrames,
       sample.Second().data(), secondFrames);
    benchmark::DoNotOptimize(out);
    delete[] out;
}

void BM_SampleOp(benchmark::State& state, SampleOperation op, int32_t parameter, uint32_t secondFrames)
{
    // Builds the samples before the loop; otherwise the first timed iteration would include
    // generating them.
    Sample();
    for (auto _ : state)
        RunOnSample(op, parameter, secondFrames);
    // Counts the first sample only: 2,646,000 frames * 2 channels * 4 bytes = 21,168,000 bytes an
    // iteration, whatever secondFrames is.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrames * 2 * sizeof(float));
}

BENCHMARK_CAPTURE(BM_SampleOp, FadeIn, SampleOpFadeIn, 0, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SampleOp, FadeOut, SampleOpFadeOut, 0, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SampleOp, Invert, SampleOpInvert, 0, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SampleOp, Amplify, SampleOpAmplify, 150, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SampleOp, Normalise, SampleOpNormalise, 0, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SampleOp, RemoveDcOffset, SampleOpRemoveDcOffset, 0, 0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SampleOp, Reverse, SampleOpReverse, 0, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SampleOp, MixIn, SampleOpMixIn, 50, kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
// Nothing selected: 10 s of the second sample go in at the middle.
BENCHMARK_CAPTURE(BM_SampleOp, InsertTenSeconds, SampleOpInsert, 0, kSecondFrames)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SampleOp, SwapChannels, SampleOpSwapChannels, 0, 0)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------------------------------------------
// The stretch and the command-line tool take turns on the same sample, so that both see the same load of a
// shared machine; the benchmark's time is ours, the tool's beside it as counters.

bool RunSoundStretch(const BenchSample& sample, int32_t parameter)
{
    const std::string tempo = "-tempo=" + std::to_string(SampleStretchTempoChange(parameter));
    const std::string input = sample.Input();
    const std::string output = sample.Output();
    // argv points into the named strings above, so they must outlive the spawn; the null pointer
    // ends the list.
    char* argv[] = {const_cast<char*>("soundstretch"), const_cast<char*>(input.c_str()),
                    const_cast<char*>(output.c_str()), const_cast<char*>(tempo.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the tool's output to /dev/null, so that it does not mix with the benchmark's report.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "soundstretch", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Waits only if the spawn succeeded, which also reaps the child; a tool ended by a signal or
    // with a non-zero exit code counts as not run.
    return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <class Call> double Seconds(Call call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TimeStretch(benchmark::State& state)
{
    const BenchSample& sample = Sample();
    const int32_t parameter = static_cast<int32_t>(state.range(0));
    if (!sample.Ok()) {
        state.SkipWithError("no WAV file to stretch");
        return;
    }
    double ours = 0.0;
    double tool = 0.0;
    for (auto _ : state) {
        bool ran = false;
        // The tool's time includes starting the process and reading and writing the WAV files,
        // while ours covers memory only.
        tool += Seconds([&] { ran = RunSoundStretch(sample, parameter); });
        if (!ran) {
            state.SkipWithError("soundstretch did not run (scripts/setup installs it)");
            return;
        }
        const double seconds = Seconds([&] { RunOnSample(SampleOpTimeStretch, parameter, 0); });
        ours += seconds;
        // With UseManualTime this is the time reported, which keeps the tool's run out of it.
        state.SetIterationTime(seconds);
    }
    const double calls = static_cast<double>(state.iterations());
    state.counters["soundstretch_ms"] = tool / calls * 1000.0;
    // Below 1 our stretch is the faster: 2 s of ours against 2.5 s of the tool's gives 0.8.
    state.counters["x_soundstretch"] = ours / tool;
}

BENCHMARK(BM_TimeStretch)
    ->ArgName("parameter")
    ->Arg(50)
    ->Arg(80)
    ->Arg(150)
    ->Arg(200)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
