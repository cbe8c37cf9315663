// The WAVE format record as a "fmt " chunk stores it, and the format codes the WAV layer knows.
#pragma once
#include <cstdint>

#include "platform/waveout/wave_format_ex.h"

// A PCM "fmt " chunk holds the record without its extra-size word.
constexpr uint32_t kPcmFormatBytes = 16;
