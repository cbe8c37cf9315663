// The mix's float loops over buffers that never overlap, compiled to run on vectors.
#pragma once
#include <cstdint>

// into[i] += values[i] for count floats.
void AddFloats(float* __restrict into, const float* __restrict values, int32_t count);
// values[i] *= gain for count floats.
void ScaleFloats(float* __restrict values, int32_t count, float gain);
