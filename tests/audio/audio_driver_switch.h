// Runs SDL's audio on another driver for one test (the disk driver recording to a file, or one that does not
// exist), and on the dummy driver again after it.
#pragma once
#include <SDL.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/test_environment.h"

class AudioDriverSwitch
{
public:
    explicit AudioDriverSwitch(const char* driver, const std::string& diskFile = "") { Restart(driver, diskFile); }
    ~AudioDriverSwitch() { Restart("dummy", ""); }
    AudioDriverSwitch(const AudioDriverSwitch&) = delete;
    AudioDriverSwitch& operator=(const AudioDriverSwitch&) = delete;

private:
    // The stand-in starts SDL's audio again on its next call, on the driver named now.
    static void Restart(const char* driver, const std::string& diskFile)
    {
        while (SDL_WasInit(SDL_INIT_AUDIO))
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (diskFile.empty())
            unsetenv("SDL_DISKAUDIOFILE");
        else
            setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
    }
};

// What the disk driver recorded, interleaved 16-bit stereo, without the silence it played before the first
// buffer came.
inline std::vector<int16_t> ReadRecording(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path);
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    size_t first = 0;
    while (first + 1 < out.size() && out[first] == 0 && out[first + 1] == 0)
        first += 2;
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(first));
    return out;
}
