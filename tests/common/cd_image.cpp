// Writing the test disc images.
#include "common/cd_image.h"

#include <cstdio>
#include <cstring>

#include "common/test_environment.h"

namespace {

// Makes disc images whose samples follow from sector and index alone, so a test can compute what
// it expects. WriteCdImage lays the tracks end to end; its running total gives each start and, at
// last, the BIN's length.
constexpr uint32_t kValuesPerSector = 1176;

} // namespace

int16_t CdImageSample(uint32_t lba, uint32_t index)
{
    // In 64 bits, as the product with 37 would pass 32 bits near sector 98,700.
    const uint64_t n = static_cast<uint64_t>(lba) * kValuesPerSector + index;
    const int32_t value = static_cast<int32_t>((n * 37) % 50000) - 25000;
    // The values beside a 0 are -37 and 37, so 1 still differs from both.
    return static_cast<int16_t>(value == 0 ? 1 : value);
}

std::string CdImageBytes(uint32_t first, uint32_t count)
{
    std::string bytes(static_cast<size_t>(count) * kValuesPerSector * 2, '\0');
    for (uint32_t s = 0; s < count; ++s) {
        for (uint32_t i = 0; i < kValuesPerSector; ++i) {
            const int16_t value = CdImageSample(first + s, i);
            std::memcpy(&bytes[(static_cast<size_t>(s) * kValuesPerSector + i) * 2], &value, 2);
        }
    }
    return bytes;
}

std::string WriteCdImage(const std::string& folder, const std::string& name, const std::vector<CdImageTrack>& tracks)
{
    uint32_t total = 0;
    std::string cue = "FILE \"" + name + ".bin\" BINARY\n";
    for (size_t t = 0; t < tracks.size(); ++t) {
        char line[128];
        // Minutes, seconds and frames, 75 to a second: sector 4650 is 01:02:00.
        std::snprintf(line, sizeof(line), "  TRACK %02zu %s\n    INDEX 01 %02u:%02u:%02u\n", t + 1,
                      tracks[t].data ? "MODE1/2352" : "AUDIO", total / (75 * 60), (total / 75) % 60, total % 75);
        cue += line;
        total += tracks[t].sectors;
    }
    WriteWholeFile(folder + name + ".bin", CdImageBytes(0, total));
    WriteWholeFile(folder + name + ".cue", cue);
    return folder + name + ".cue";
}
