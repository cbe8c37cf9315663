// Runs SDL's audio on another driver for one test (the disk driver recording to a file, or one that does not
// exist), and on the dummy driver again after it.
#pragma once
#include <SDL.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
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

// Runs frames until the disk driver has written this many more bytes to the file, or the time is up: a device
// that was fed plays out what it was given (four buffers of 2,205 frames, 35,280 bytes, at the most).
inline bool RunFramesUntilRecorded(const std::string& path, uintmax_t moreBytes, const std::function<void()>& frame,
                                   std::chrono::seconds limit = std::chrono::seconds(10))
{
    std::error_code error;
    const uintmax_t from = std::filesystem::file_size(path, error);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::file_size(path, error) >= from + moreBytes && !error)
            return true;
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The bytes of the driver's four buffers.
constexpr uintmax_t kQueuedRecordingBytes = 4 * 2205 * 4;
