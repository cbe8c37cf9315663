// The mix's float loops, in a file of their own so they take the vectorising options wherever they are called.
#include "audio/mix_loops.h"

void AddFloats(float* __restrict into, const float* __restrict values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        into[i] += values[i];
}

void ScaleFloats(float* __restrict values, int32_t count, float gain)
{
    for (int32_t i = 0; i < count; ++i)
        values[i] *= gain;
}
