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

// The colour a clip of the sample takes: one of a set the grid tells apart, chosen by the sample's file name
// (without its folder, whatever its case), so every clip that plays the same sound shows the same colour.
inline uint32_t SampleClipColour(const char* samplePath)
{
    // Twelve, so that the samples that ship all differ.
    static constexpr uint32_t kColours[] = {0xFF3FA9F5, 0xFFF5A623, 0xFF7ED321, 0xFFD0021B, 0xFFBD10E0, 0xFF50E3C2,
                                            0xFFF8E71C, 0xFFFF6F91, 0xFF9B9B9B, 0xFF4A90E2, 0xFF7B68EE, 0xFFE67E22};
    const char* name = samplePath ? samplePath : "";
    for (const char* p = name; *p; ++p) {
        if (*p == '\\' || *p == '/')
            name = p + 1;
    }
    uint32_t hash = 2166136261u;
    for (const char* p = name; *p; ++p) {
        const char c = *p >= 'A' && *p <= 'Z' ? static_cast<char>(*p - 'A' + 'a') : *p;
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return kColours[hash % (sizeof(kColours) / sizeof(kColours[0]))];
}
