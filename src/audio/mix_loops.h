// The mix's float loops over buffers that never overlap, compiled to run on vectors.
#pragma once
#include <cstdint>

// into[i] += values[i] for count floats.
void AddFloats(float* __restrict into, const float* __restrict values, int32_t count);
// values[i] *= gain for count floats.
void ScaleFloats(float* __restrict values, int32_t count, float gain);
// Interleaved stereo: values[2j] *= left, values[2j + 1] *= right, for count floats.
void ScaleFloatPairs(float* __restrict values, int32_t count, float left, float right);
// True when some of count floats is not zero (either sign).
bool AnyNonZero(const float* values, int32_t count);
// True when every bit of count floats is zero, as clearing leaves them.
bool AllBitsZero(const float* values, int32_t count);
