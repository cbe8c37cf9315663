// The sample player's riff block: the host's header, then the WAV file the clip plays and the player's
// parameters. Stored in song and clip files as it is in memory, so it is byte-exact and holds no pointer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "plugin_interface.h"

constexpr uint32_t kSamplePlayerId = 20;
constexpr const char* kSamplePlayerName = "Sample Player";

struct SamplePlayerRiff
{
    ClipRiffHeader header;
    // The WAV file, relative to the program folder (the program's working folder) or absolute; backslashes or
    // slashes.
    char samplePath[260];
    float gain;           // 1.0 plays the sample as recorded
    uint32_t startOffset; // frames of the sample skipped at its start
    // Which loaded sample the block plays, as slot + 1 (0: none) and that slot's serial. They mean something
    // only in the run that set them, and are set again whenever the block is loaded; files hold zeros.
    uint32_t sampleSlot;
    uint32_t sampleSerial;
};
static_assert(offsetof(SamplePlayerRiff, samplePath) == 164);
static_assert(offsetof(SamplePlayerRiff, gain) == 424);
static_assert(offsetof(SamplePlayerRiff, startOffset) == 428);
static_assert(offsetof(SamplePlayerRiff, sampleSlot) == 432);
static_assert(offsetof(SamplePlayerRiff, sampleSerial) == 436);
static_assert(sizeof(SamplePlayerRiff) == 440);
