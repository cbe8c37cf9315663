// Small disc images for the CD tests: a BIN file of known samples and the CUE sheet that names its tracks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CdImageTrack
{
    uint32_t sectors;
    bool data = false;
};

// The sample value at index 0..1175 of the sector at lba (left at even indices, right at odd): never 0 and
// different from its neighbours, so a gap, a shift or a swapped channel shows.
int16_t CdImageSample(uint32_t lba, uint32_t index);

// Writes folder/name.bin and folder/name.cue with the tracks one after another from LBA 0; returns the CUE path.
std::string WriteCdImage(const std::string& folder, const std::string& name, const std::vector<CdImageTrack>& tracks);

// The image's samples from sector first on, count sectors, as the bytes a raw read gives.
std::string CdImageBytes(uint32_t first, uint32_t count);
