// Writes the short samples that ship in "Samples\" for the sample player: a kick, a snare, a hat, a bass note and
// a chord, synthesised, 16-bit at 44,100 Hz. Usage: make_samples <program folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/wave_obj.h"

namespace {

constexpr double kRate = 44100.0;
constexpr double kTwoPi = 6.283185307179586;

// The same noise on every build, so the shipped files do not change from one build to the next.
class Noise
{
public:
    double Next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }

private:
    uint32_t state_ = 0x2545F491u;
};

size_t Frames(double seconds)
{
    return static_cast<size_t>(seconds * kRate);
}

// A short fade at the end keeps every sample free of a final click.
double Release(size_t i, size_t frames)
{
    const double left = static_cast<double>(frames - i) / kRate;
    return left < 0.005 ? left / 0.005 : 1.0;
}

std::vector<float> Kick()
{
    const size_t frames = Frames(0.45);
    std::vector<float> out(frames);
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = i / kRate;
        phase += kTwoPi * (45.0 + 110.0 * std::exp(-t * 30.0)) / kRate;
        out[i] = static_cast<float>(26000.0 * std::exp(-t * 7.0) * std::sin(phase) * Release(i, frames));
    }
    return out;
}

std::vector<float> Snare()
{
    const size_t frames = Frames(0.25);
    std::vector<float> out(frames);
    Noise noise;
    for (size_t i = 0; i < frames; ++i) {
        const double t = i / kRate;
        const double body = std::sin(kTwoPi * 190.0 * t) * std::exp(-t * 25.0);
        const double rattle = noise.Next() * std::exp(-t * 14.0);
        out[i] = static_cast<float>(16000.0 * (0.6 * body + 0.8 * rattle) * Release(i, frames));
    }
    return out;
}

std::vector<float> Hat()
{
    const size_t frames = Frames(0.08);
    std::vector<float> out(frames);
    Noise noise;
    double last = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = i / kRate;
        // The difference of successive noise values keeps the highs.
        const double value = noise.Next();
        const double high = value - last;
        last = value;
        out[i] = static_cast<float>(9000.0 * high * std::exp(-t * 45.0) * Release(i, frames));
    }
    return out;
}

std::vector<float> Bass()
{
    const size_t frames = Frames(0.9);
    std::vector<float> out(frames);
    const double hz = 55.0;
    double filtered = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = i / kRate;
        const double saw = 2.0 * (t * hz - std::floor(t * hz + 0.5));
        // A one-pole low pass that closes as the note decays.
        const double cutoff = 0.02 + 0.15 * std::exp(-t * 6.0);
        filtered += cutoff * (saw - filtered);
        const double attack = t < 0.004 ? t / 0.004 : 1.0;
        out[i] = static_cast<float>(22000.0 * filtered * attack * std::exp(-t * 1.5) * Release(i, frames));
    }
    return out;
}

// Interleaved stereo: the three notes lean left, centre and right.
std::vector<float> Chord()
{
    const size_t frames = Frames(1.6);
    std::vector<float> out(frames * 2);
    const double notes[3] = {261.63, 329.63, 392.0};
    const double pans[3] = {0.3, 0.5, 0.7};
    for (size_t i = 0; i < frames; ++i) {
        const double t = i / kRate;
        const double envelope = (t < 0.02 ? t / 0.02 : 1.0) * std::exp(-t * 1.2) * Release(i, frames);
        double left = 0.0;
        double right = 0.0;
        for (int n = 0; n < 3; ++n) {
            const double tone = std::sin(kTwoPi * notes[n] * t) + 0.3 * std::sin(kTwoPi * 2.0 * notes[n] * t);
            left += tone * (1.0 - pans[n]);
            right += tone * pans[n];
        }
        out[2 * i] = static_cast<float>(7000.0 * envelope * left);
        out[2 * i + 1] = static_cast<float>(7000.0 * envelope * right);
    }
    return out;
}

struct Sample
{
    const char* file;
    std::vector<float> values;
    bool mono;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples <program folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Samples";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "make_samples: cannot make %s\n", folder.c_str());
        return 1;
    }

    const Sample samples[] = {
        {"Kick.wav", Kick(), true}, {"Snare.wav", Snare(), true}, {"Hat.wav", Hat(), true},
        {"Bass.wav", Bass(), true}, {"Chord.wav", Chord(), false},
    };
    for (const Sample& sample : samples) {
        cWaveObj wave;
        const uint32_t frames = static_cast<uint32_t>(sample.values.size() / (sample.mono ? 1 : 2));
        wave.SetSamples(frames, sample.values.data(), sample.mono);
        wave.markers.Reset(wave.GetFrames());
        const std::string path = (folder / sample.file).string();
        if (wave.Save(path.c_str()) != S_OK) {
            std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
