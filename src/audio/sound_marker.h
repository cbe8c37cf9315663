// Sample markers: frame positions that slice a sample, kept as a RIFF "cue " chunk, with the sample's
// length in bars.
#pragma once
#include <cstddef>
#include <cstdint>

#include "audio/riff_file.h"

constexpr uint32_t kCueChunkId = MakeFourCC("cue ");
constexpr uint32_t kCueDataId = MakeFourCC("data");

#pragma pack(push, 1)
struct CuePoint
{
    uint32_t id;           // always 1
    uint32_t position;     // sample frame
    uint32_t chunkId;      // "data"
    uint32_t chunkStart;   // 0
    uint32_t blockStart;   // 0
    uint32_t sampleOffset; // equal to the position
};

struct CueChunk
{
    uint32_t id;    // "cue "
    uint32_t size;  // count x 24 + 4
    uint32_t count; // at most 64
    CuePoint points[64];
};
#pragma pack(pop)
static_assert(sizeof(CuePoint) == 24);
static_assert(offsetof(CuePoint, id) == 0);
static_assert(offsetof(CuePoint, position) == 4);
static_assert(offsetof(CuePoint, chunkId) == 8);
static_assert(offsetof(CuePoint, chunkStart) == 12);
static_assert(offsetof(CuePoint, blockStart) == 16);
static_assert(offsetof(CuePoint, sampleOffset) == 20);
static_assert(sizeof(CueChunk) == 1548);
static_assert(offsetof(CueChunk, id) == 0);
static_assert(offsetof(CueChunk, size) == 4);
static_assert(offsetof(CueChunk, count) == 8);
static_assert(offsetof(CueChunk, points) == 12);

class SoundMarker
{
public:
    static constexpr uint32_t kMaxPoints = 64;
    static constexpr uint32_t kBufferSize = sizeof(CueChunk);
    // A removed marker, and a marker that is not a frame.
    static constexpr uint32_t kNoPosition = 0xFFFFFFFFu;

    SoundMarker();

    // Two points: the first frame and the last (0 for an empty sample).
    void Reset(uint32_t length);
    void InitPoint(uint32_t index);
    // index at or past the count adds a marker (at most 64); position -1 removes one; the first and the
    // last marker stay where they are.
    void SetPoint(int32_t index, int32_t position);
    void Normalise();
    // Fits the markers to a sample of length frames: markers past its end are dropped, every other one
    // stays, and an end marker is added on the last frame when none is there. False when the table is
    // full and no end marker could be added.
    bool FitToLength(uint32_t length);
    void Rescale(uint32_t oldRate, uint32_t newRate);
    // The sample went from oldLength frames at oldRate to newLength frames at newRate: the markers scale
    // with the rate, the one on the old last frame stays on the last frame, and the set is fitted to the
    // new length (false as FitToLength).
    bool FollowResample(uint32_t oldRate, uint32_t newRate, uint32_t oldLength, uint32_t newLength);

    // The range [start, end] of the source's sample changed its length from oldLength to newLength.
    void CopyResized(const SoundMarker& source, int32_t newLength, int32_t oldLength, int32_t start, int32_t end);
    // The source's sample was cropped to (start, end), newLength frames.
    void CopyCropped(const SoundMarker& source, int32_t newLength, int32_t start, int32_t end);
    void CopyFrom(const SoundMarker& source);

    void SetBarsFromLength(float tempo, uint32_t samples);
    static double SamplesToBars(float tempo, uint32_t samples);

    // Finds the "cue " chunk of a WAVE file and parses it; false when the file has none. The search
    // starts in riff, the "RIFF" chunk of form "WAVE" that the format was read from, and runs on behind it.
    bool Read(RiffFile& file, const RiffChunk& riff);
    // Writes the "cue " chunk and, when the bar count is known, its "bar=" note at the current position.
    bool Write(RiffFile& file) const;
    // Parses a "cue " chunk (and a following "bar=" note) out of length bytes.
    bool Parse(const uint8_t* bytes, size_t length);

    uint32_t GetCount() const { return cue_.count; }
    uint32_t GetPosition(uint32_t index) const { return index < cue_.count ? cue_.points[index].position : kNoPosition; }
    uint32_t GetBars() const { return bars_; }
    void SetBars(uint32_t bars) { bars_ = bars; }
    float GetTempo() const { return tempo_; }
    const CueChunk& GetChunk() const { return cue_; }

private:
    void NormaliseTo(uint64_t length);
    void DropPointsFrom(uint64_t length);
    bool HasPoint(uint32_t position) const;
    void SortPoints();
    void EnsurePoint(uint32_t position);
    void AppendPoint(uint32_t position);

    uint32_t bars_ = 0;
    CueChunk cue_{};
    float tempo_ = 0.0f;
};
