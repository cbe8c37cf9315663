// Runs SDL's audio on another driver for one test (the disk driver recording to a file, or one that does not
// exist), and on the dummy driver again after it.
#pragma once
#include <SDL.h>
#include <stdlib.h>

#include <string>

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
