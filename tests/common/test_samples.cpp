// Test samples written through the program's own WAV writer.
#include "test_samples.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "audio/wave_obj.h"

void WriteTestSample(const std::string& programPath, const std::vector<float>& values, bool mono)
{
    // std::filesystem on POSIX systems treats a backslash as an ordinary character, so without
    // this no parent folder would be found or made.
    std::string native = programPath;
    for (char& c : native) {
        if (c == '\\')
            c = '/';
    }
    const std::filesystem::path where(native);
    if (where.has_parent_path())
        std::filesystem::create_directories(where.parent_path());
    cWaveObj wave;
    wave.SetSamples(static_cast<uint32_t>(values.size() / (mono ? 1 : 2)), values.data(), mono);
    // Follows SetSamples, since it takes the frame count the wave now holds: six stereo values
    // make three frames.
    wave.markers.Reset(wave.GetFrames());
    ASSERT_EQ(wave.Save(native.c_str()), S_OK) << programPath;
}

std::vector<float> RampValues(size_t count)
{
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = static_cast<float>(i % 32000 + 1);
    return values;
}
