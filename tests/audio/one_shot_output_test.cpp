// A WAV file played by the one-shot player through the sound driver onto SDL's disk driver: the recorded
// output holds the file's samples at their level and length, with no gap or repeat between buffers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/dry_sound_player.h"
#include "audio/sound_driver.h"
#include "audio/wave_obj.h"
#include "audio_driver_switch.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/tfunctor.h"
#include "wav_bytes.h"

namespace {

using namespace wav_bytes;

// Half a second: the sound spans five device buffers and ends inside the sixth.
constexpr uint32_t kFrames = 22050 + 1000;

class EndCounter
{
public:
    uint32_t OnEnd(void*, void*)
    {
        ++count;
        return 0;
    }
    int count = 0;
};

// Never silent, and different in every frame, so a gap or a repeated buffer shows.
int16_t LeftAt(uint32_t frame)
{
    return static_cast<int16_t>(1 + (frame * 7) % 20000);
}

int16_t RightAt(uint32_t frame)
{
    return static_cast<int16_t>(-1 - static_cast<int32_t>((frame * 13) % 20000));
}

TEST(OneShotOutput, AWavFileComesOutOfTheDeviceAtItsLevelAndLength)
{
    std::vector<int16_t> pcm;
    for (uint32_t f = 0; f < kFrames; ++f) {
        pcm.push_back(LeftAt(f));
        pcm.push_back(RightAt(f));
    }
    const std::string wavPath = TestFolder() + "oneshot.wav";
    Format format;
    format.channels = 2;
    WriteWholeFile(wavPath, Wav(format, Pcm16(pcm)));
    cWaveObj wave;
    ASSERT_EQ(wave.Load(wavPath.c_str()), S_OK);
    ASSERT_EQ(wave.GetFrames(), kFrames);

    const std::string recording = TestFolder() + "output.raw";
    AudioDriverSwitch disk("disk", recording);
    GlobalScope& scope = GetGlobalScope();
    cDrySoundPlayer player;
    scope.drySoundPlayer = &player;
    EndCounter ends;
    TSpecificFunctor<EndCounter> onEnd(&ends, &EndCounter::OnEnd);
    {
        SoundDriver driver;
        ASSERT_EQ(driver.Init(), S_OK);
        ASSERT_EQ(player.PlayWave(&wave, 1.0f, 1.0f, &onEnd), 0);
        // Pumped as the frame would be, until the sound has ended and a few more buffers went out.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int pumpsAfterEnd = 0;
        while (pumpsAfterEnd < 60 && std::chrono::steady_clock::now() < limit) {
            driver.Pump();
            if (ends.count > 0)
                ++pumpsAfterEnd;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        driver.CloseOutput();
    }
    scope.drySoundPlayer = nullptr;
    EXPECT_EQ(ends.count, 1);

    const std::vector<int16_t> out = ReadRecording(recording);
    ASSERT_GE(out.size(), 2 * kFrames) << "the sound did not come out whole";
    for (uint32_t f = 0; f < kFrames; ++f) {
        ASSERT_EQ(out[2 * f], LeftAt(f)) << "left of frame " << f;
        ASSERT_EQ(out[2 * f + 1], RightAt(f)) << "right of frame " << f;
    }
    // After the sound the output goes on as silence.
    for (size_t i = 2 * kFrames; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << "value " << i;
    EXPECT_GT(out.size(), 2 * kFrames) << "the stream goes on after the sound";
}

} // namespace
