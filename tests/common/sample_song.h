// A song on the sample player: the player (and the feedback delay) loaded into the host, the sound driver open on SDL's dummy device at
// 600 BPM, clips of the player in the clip palette, and the driver's buffers rendered and collected.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class SoundClip;

class SampleSongTest : public ::testing::Test
{
protected:
    static constexpr uint32_t kBPM = 600;
    static constexpr uint32_t kSamplesPerTick = 34; // at 600 BPM, the whole frames of a tick of 34.453125
    static constexpr uint32_t kBufferFrames = 2205;
    static constexpr float kImpulse = 10000.0f;

    void SetUp() override;
    void TearDown() override;

    // A clip of the player naming the sample, in the clip palette.
    SoundClip* MakeClip(const char* samplePath, int32_t bars = 1, float gain = 1.0f);
    // Writes "Samples\\Impulse.wav": kImpulse at frame at, silence around it, length frames.
    static void WriteImpulse(const char* programPath, uint32_t at = 0, uint32_t length = 8);

    // Renders whole driver buffers, under the driver's lock as the pump does, until there are frames frames,
    // and answers the first frames of them, both channels interleaved.
    std::vector<int16_t> RenderPCM(uint32_t frames);
    // The same, the left channel only.
    std::vector<float> RenderFrames(uint32_t frames);
    // The frame at which the driver's clock starts bar `bars` after the clock was reset: a bar lasts a
    // minute's frames over the bars of a minute, to the frame below.
    static uint64_t FramesToBar(int bars, uint32_t bpm = kBPM);
    // The frames (of one channel) that are not silent.
    static std::vector<uint32_t> Onsets(const std::vector<int16_t>& pcm, int channel = 0);
};
