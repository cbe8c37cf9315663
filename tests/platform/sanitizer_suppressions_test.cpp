// The thread sanitizer's suppressions: a race in our own code reached through an SDL callback is still
// reported, though SDL's frames lie below it on the stack. Only the thread-sanitizer build can tell.
#include <gtest/gtest.h>
#include <SDL.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

// Written by the audio callback on SDL's thread and by the test's thread, with nothing ordering the two.
int g_unguarded = 0;

void RacingCallback(void*, Uint8* stream, int length)
{
    g_unguarded = g_unguarded + 1;
    SDL_memset(stream, 0, static_cast<size_t>(length));
}

// Opens the dummy device with the racing callback and writes the same word until the sanitizer stops the
// process; exits 0 when nothing was reported.
void RaceThroughTheAudioCallback()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        std::exit(2);
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 512;
    wanted.callback = RacingCallback;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0)
        std::exit(3);
    SDL_PauseAudioDevice(device, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        g_unguarded = g_unguarded + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    SDL_CloseAudioDevice(device);
    std::exit(0);
}

TEST(SanitizerSuppressions, ARaceInOurCallbackOnAnSDLThreadIsReported)
{
    if (!kThreadSanitizer)
        GTEST_SKIP() << "only the thread-sanitizer build watches for races";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto stopped = [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; };
    EXPECT_EXIT(RaceThroughTheAudioCallback(), stopped, "ThreadSanitizer: data race");
}

} // namespace
