// Short WAV files that tests write for the sample player to play.
#pragma once
#include <string>
#include <vector>

// Writes the values (interleaved when stereo) as a 16-bit WAV file at the program path below the test folder
// ("Samples\\Ramp.wav"), making its folders.
void WriteTestSample(const std::string& programPath, const std::vector<float>& values, bool mono);
// 1, 2, 3 ... a sample whose every frame says where it is (counting again from 1 after 32,000, within 16 bits).
std::vector<float> RampValues(size_t count);
