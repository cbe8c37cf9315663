// WAV files of known samples for the burning tests, and the check that a written disc image holds them as a disc
// would: in order, each after its pause, sample for sample, read back through the CD drive stand-in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WavSpec
{
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    uint32_t frames = 4 * 44100;
    bool extraChunk = true; // a chunk between the format and the sound, so a fixed header offset would fail
};

// The known sample of a track at one index (left at even indices, right at odd): never 0, so silence shows.
int16_t TrackSample(int track, uint32_t index);
std::string WavBytes(const WavSpec& spec, int track);
// Written at name below the test folder; its full path.
std::string WriteWav(const std::string& name, const WavSpec& spec, int track);

// Every track t of the image holds TrackSample(t, ...) for frames[t] frames, padded with silence to its sector,
// and starts after pauses[t] seconds of silence (the first track's pause is the disc's own pregap).
void ExpectImageHoldsTracks(const std::string& cue, const std::vector<uint32_t>& frames, const std::vector<int>& pauses);
