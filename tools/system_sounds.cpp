// Writes the interface sounds that ship in "SYSTEMSOUNDS\": short synthesised clicks, chimes and sweeps,
// 16-bit mono at 44,100 Hz. Usage: system_sounds <program folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/wave_obj.h"

namespace {

constexpr double kRate = 44100.0;
constexpr double kTwoPi = 6.283185307179586;

// One tone: a sine sweeping from one pitch to another under an attack and an exponential decay.
struct Tone
{
    double start;    // seconds into the sound
    double length;   // seconds
    double fromHz;
    double toHz;
    double level;    // peak, on the 16-bit scale
    double decay;    // per second; 0 holds the level
    double attack;   // seconds of fade-in
    double harmonic; // share of the second harmonic, for a buzz
};

std::vector<float> Render(const std::vector<Tone>& tones, double length)
{
    std::vector<float> out(static_cast<size_t>(length * kRate), 0.0f);
    for (const Tone& tone : tones) {
        double phase = 0.0;
        const size_t first = static_cast<size_t>(tone.start * kRate);
        const size_t count = static_cast<size_t>(tone.length * kRate);
        for (size_t i = 0; i < count && first + i < out.size(); ++i) {
            const double t = i / kRate;
            const double hz = tone.fromHz + (tone.toHz - tone.fromHz) * (t / tone.length);
            phase += kTwoPi * hz / kRate;
            double envelope = std::exp(-tone.decay * t);
            if (tone.attack > 0.0 && t < tone.attack)
                envelope *= t / tone.attack;
            // A short release at the end keeps every sound free of a final click.
            const double left = tone.length - t;
            if (left < 0.004)
                envelope *= left / 0.004;
            const double wave = std::sin(phase) + tone.harmonic * std::sin(2.0 * phase);
            out[first + i] += static_cast<float>(tone.level * envelope * wave / (1.0 + tone.harmonic));
        }
    }
    return out;
}

struct Sound
{
    const char* file;
    std::vector<Tone> tones;
    double length;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: system_sounds <program folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "SYSTEMSOUNDS";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "system_sounds: cannot make %s\n", folder.c_str());
        return 1;
    }

    const std::vector<Sound> sounds = {
        {"click.wav", {{0.0, 0.018, 2600, 2200, 9000, 260, 0.0005, 0.0}}, 0.02},
        {"delete.wav", {{0.0, 0.14, 900, 180, 11000, 18, 0.002, 0.3}}, 0.15},
        {"message.wav", {{0.0, 0.3, 660, 660, 9000, 9, 0.003, 0.0}, {0.09, 0.35, 990, 990, 7000, 8, 0.003, 0.0}}, 0.45},
        {"no.wav", {{0.0, 0.08, 180, 170, 10000, 6, 0.003, 0.8}, {0.12, 0.1, 170, 150, 10000, 6, 0.003, 0.8}}, 0.23},
        {"slide-in.wav", {{0.0, 0.2, 300, 1200, 5000, 0, 0.12, 0.2}}, 0.21},
        {"slide-out.wav", {{0.0, 0.2, 1200, 300, 5000, 6, 0.01, 0.2}}, 0.21},
        {"yes.wav", {{0.0, 0.08, 880, 880, 9000, 20, 0.002, 0.0}, {0.07, 0.12, 1320, 1320, 9000, 16, 0.002, 0.0}}, 0.2},
    };
    for (const Sound& sound : sounds) {
        const std::vector<float> samples = Render(sound.tones, sound.length);
        cWaveObj wave;
        wave.SetSamples(static_cast<uint32_t>(samples.size()), samples.data(), true);
        wave.markers.Reset(wave.GetFrames());
        const std::string path = (folder / sound.file).string();
        if (wave.Save(path.c_str()) != S_OK) {
            std::fprintf(stderr, "system_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
