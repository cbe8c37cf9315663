// Sample markers: normalising, editing and carrying them through edits, and the "cue " chunk on disk.
//
// Index: [Points] [Edits] [Bars] [Chunk I/O]
#include "audio/sound_marker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/byte_pattern.h"
#include "core/sound_fx_manager.h"
#include "platform/log/debug_log.h"

namespace {

// Assertions of the marker set carry their own source name and line numbers.
constexpr const char* kAssertSource = "SoundMarker";
constexpr int kAssertParseNoCue = 128;
constexpr int kAssertResizeEmptyRange = 240;
constexpr int kAssertSetNegativeIndex = 314;

constexpr uint32_t kWaveFormType = MakeFourCC("WAVE");
constexpr uint32_t kInfoFormType = MakeFourCC("INFO");
constexpr uint32_t kCommentId = MakeFourCC("ICMT");
constexpr uint32_t kCueHeadBytes = offsetof(CueChunk, points);
// Room read past a full cue chunk so that the bar note behind it is found as well.
constexpr size_t kNoteRoom = 32;

uint32_t CueSize(uint32_t count)
{
    return count * sizeof(CuePoint) + 4;
}

} // namespace

// [SECTION] Points

SoundMarker::SoundMarker()
{
    Reset(0);
}

void SoundMarker::Reset(uint32_t length)
{
    cue_ = CueChunk{};
    cue_.id = kCueChunkId;
    cue_.size = CueSize(2);
    cue_.count = 2;
    InitPoint(0);
    InitPoint(1);
    cue_.points[1].position = cue_.points[1].sampleOffset = length > 0 ? length - 1 : 0;
}

void SoundMarker::InitPoint(uint32_t index)
{
    if (index >= kMaxPoints)
        return;
    cue_.points[index] = CuePoint{1, 0, kCueDataId, 0, 0, 0};
}

void SoundMarker::AppendPoint(uint32_t position)
{
    InitPoint(cue_.count);
    cue_.points[cue_.count].position = position;
    ++cue_.count;
}

void SoundMarker::SetPoint(int32_t index, int32_t position)
{
    if (index < 0) {
        AssertFailure(kAssertSource, kAssertSetNegativeIndex);
        return;
    }
    const uint32_t i = static_cast<uint32_t>(index);
    if (i >= cue_.count) {
        if (cue_.count >= kMaxPoints) {
            PlayInterfaceSound(SFX_NO);
            return;
        }
        // New markers go in before the end marker, which stays last.
        const uint32_t last = cue_.count - 1;
        cue_.points[cue_.count] = cue_.points[last];
        InitPoint(last);
        cue_.points[last].position = static_cast<uint32_t>(position);
        ++cue_.count;
    } else if (i != 0 && i != cue_.count - 1) {
        cue_.points[i].position = static_cast<uint32_t>(position);
    }
    Normalise();
}

void SoundMarker::Normalise()
{
    cue_.count = std::min(cue_.count, kMaxPoints);
    if (cue_.count == 0) {
        NormaliseTo(1);
        return;
    }
    uint64_t length = uint64_t{cue_.points[cue_.count - 1].position} + 1;
    if (cue_.points[cue_.count - 1].position == kNoPosition) {
        // A removed end marker gives no length; the furthest marker left stands in for it.
        length = 1;
        for (uint32_t i = 0; i < cue_.count; ++i)
            if (cue_.points[i].position != kNoPosition)
                length = std::max<uint64_t>(length, uint64_t{cue_.points[i].position} + 1);
    }
    NormaliseTo(length);
}

bool SoundMarker::FitToLength(uint32_t length)
{
    if (length == 0 || cue_.count == 0) {
        Reset(length);
        return true;
    }
    // Another program's last cue point may lie before the end: it stays a marker of its own, and the
    // end gets one too. Points on one frame count once (a set made for an empty sample holds 0 twice).
    cue_.count = std::min(cue_.count, kMaxPoints);
    DropPointsFrom(length);
    SortPoints();
    const auto samePosition = [](const CuePoint& a, const CuePoint& b) { return a.position == b.position; };
    cue_.count = static_cast<uint32_t>(std::unique(cue_.points, cue_.points + cue_.count, samePosition) - cue_.points);
    bool ended = HasPoint(length - 1);
    if (!ended && cue_.count < kMaxPoints) {
        AppendPoint(length - 1);
        ended = true;
    }
    // A one-frame sample still has a first and a last marker, both on frame 0.
    if (cue_.count < 2) {
        Reset(length);
        return true;
    }
    Normalise();
    return ended;
}

bool SoundMarker::FollowResample(uint32_t oldRate, uint32_t newRate, uint32_t oldLength, uint32_t newLength)
{
    // Rescaling keeps the points in place, so the end marker is found again by its index.
    int64_t end = -1;
    for (uint32_t i = 0; i < cue_.count && oldLength > 0; ++i)
        if (cue_.points[i].position == oldLength - 1)
            end = i;
    Rescale(oldRate, newRate);
    if (end >= 0 && newLength > 0)
        cue_.points[end].position = newLength - 1;
    return FitToLength(newLength);
}

bool SoundMarker::HasPoint(uint32_t position) const
{
    for (uint32_t i = 0; i < cue_.count; ++i)
        if (cue_.points[i].position == position)
            return true;
    return false;
}

void SoundMarker::EnsurePoint(uint32_t position)
{
    if (HasPoint(position))
        return;
    if (cue_.count < kMaxPoints) {
        AppendPoint(position);
        return;
    }
    // A full table gives up the marker nearest to the end that must be there.
    uint32_t nearest = 0;
    uint64_t best = UINT64_MAX;
    for (uint32_t i = 0; i < cue_.count; ++i) {
        const uint32_t p = cue_.points[i].position;
        const uint64_t distance = p > position ? p - position : position - p;
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    cue_.points[nearest].position = position;
}

void SoundMarker::SortPoints()
{
    std::sort(cue_.points, cue_.points + cue_.count,
              [](const CuePoint& a, const CuePoint& b) { return a.position < b.position; });
}

void SoundMarker::DropPointsFrom(uint64_t length)
{
    for (uint32_t i = 0; i < cue_.count;) {
        const uint32_t p = cue_.points[i].position;
        if (p == kNoPosition || p >= length) {
            cue_.points[i] = cue_.points[cue_.count - 1];
            --cue_.count;
        } else {
            ++i;
        }
    }
}

void SoundMarker::NormaliseTo(uint64_t length)
{
    cue_.count = std::min(cue_.count, kMaxPoints);
    DropPointsFrom(length);
    EnsurePoint(0);
    EnsurePoint(static_cast<uint32_t>(length - 1));
    SortPoints();
    for (uint32_t i = 0; i < cue_.count; ++i)
        cue_.points[i].sampleOffset = cue_.points[i].position;
    std::memset(cue_.points + cue_.count, 0, (kMaxPoints - cue_.count) * sizeof(CuePoint));
    cue_.id = kCueChunkId;
    cue_.size = CueSize(cue_.count);
}

void SoundMarker::Rescale(uint32_t oldRate, uint32_t newRate)
{
    if (oldRate == 0)
        return;
    for (uint32_t i = 0; i < cue_.count; ++i) {
        CuePoint& point = cue_.points[i];
        if (point.position == kNoPosition)
            continue;
        const uint64_t scaled = uint64_t{point.position} * newRate / oldRate;
        point.position = static_cast<uint32_t>(std::min<uint64_t>(scaled, kNoPosition - 1));
        point.sampleOffset = point.position;
    }
}

// [SECTION] Edits

void SoundMarker::CopyResized(const SoundMarker& source, int32_t newLength, int32_t oldLength, int32_t start,
                              int32_t end)
{
    if (start == end)
        AssertFailure(kAssertSource, kAssertResizeEmptyRange);
    CopyFrom(source);
    const int64_t e = std::max<int64_t>(int64_t{newLength} - oldLength + end, start);
    // An empty range has nothing to stretch: what sat at its start stays there.
    const double scale = end != start ? static_cast<double>(e - start) / static_cast<double>(int64_t{end} - start) : 0.0;
    for (uint32_t i = 0; i < cue_.count; ++i) {
        CuePoint& point = cue_.points[i];
        if (point.position == kNoPosition)
            continue;
        const int64_t p = point.position;
        int64_t moved = p;
        if (p >= start && p <= end)
            moved = start + static_cast<int64_t>((p - start) * scale);
        else if (p > end)
            moved = p + (e - end);
        point.position = moved < 0 || moved >= kNoPosition ? kNoPosition : static_cast<uint32_t>(moved);
    }
    if (cue_.count > 0)
        cue_.points[cue_.count - 1].position = newLength > 0 ? static_cast<uint32_t>(newLength - 1) : 0;
    Normalise();
}

void SoundMarker::CopyCropped(const SoundMarker& source, int32_t newLength, int32_t start, int32_t end)
{
    CopyFrom(source);
    // The cut ends become the new first and last markers; the markers strictly inside move with the cut.
    const uint32_t last = newLength > 0 ? static_cast<uint32_t>(newLength - 1) : 0;
    cue_.count = 0;
    AppendPoint(0);
    for (uint32_t i = 0; i < source.cue_.count && cue_.count < kMaxPoints - 1; ++i) {
        const int64_t p = source.cue_.points[i].position;
        if (source.cue_.points[i].position != kNoPosition && p > start && p < end)
            AppendPoint(static_cast<uint32_t>(p - start));
    }
    AppendPoint(last);
    Normalise();
}

void SoundMarker::CopyFrom(const SoundMarker& source)
{
    cue_ = source.cue_;
    bars_ = source.bars_;
    if (source.tempo_ != 0.0f)
        tempo_ = source.tempo_;
}

// [SECTION] Bars

double SoundMarker::SamplesToBars(float tempo, uint32_t samples)
{
    if (tempo == 0.0f)
        return 0.0;
    return samples * (1.0 / 44100.0) / (240.0 / tempo);
}

void SoundMarker::SetBarsFromLength(float tempo, uint32_t samples)
{
    if (samples != 0 && tempo != 0.0f) {
        const double bars = std::floor(SamplesToBars(tempo, samples) + 1.0);
        bars_ = static_cast<uint32_t>(std::clamp(bars, 1.0, 8.0));
    } else {
        bars_ = 0;
    }
    tempo_ = tempo;
}

// [SECTION] Chunk I/O

bool SoundMarker::Read(RiffFile& file, const RiffChunk& riff)
{
    if (riff.id != kRiffId || riff.formType != kWaveFormType)
        return false;
    const uint64_t fileSize = file.Size();

    // The walk runs on past the end of the RIFF chunk: the marker chunk is written behind it.
    uint64_t at = riff.dataOffset + 4;
    while (at + sizeof(RiffChunkHeader) <= fileSize) {
        RiffChunkHeader header{};
        if (!file.Seek(at) || file.Read(&header, sizeof(header)) != sizeof(header))
            return false;
        if (header.id == kCueChunkId) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(kBufferSize + kNoteRoom, fileSize - at));
            uint8_t bytes[kBufferSize + kNoteRoom] = {};
            if (!file.Seek(at) || file.Read(bytes, want) != want)
                return false;
            return Parse(bytes, want);
        }
        // An empty chunk is as legal as any other; only one that claims bytes past the end stops the walk.
        const uint64_t end = at + sizeof(header) + header.size;
        if (end > fileSize)
            return false;
        at = end + (header.size & 1u);
    }
    return false;
}

bool SoundMarker::Parse(const uint8_t* bytes, size_t length)
{
    const uint8_t* at = FindBytePattern(bytes, "cue ", length);
    if (!at) {
        AssertFailure(kAssertSource, kAssertParseNoCue);
        return false;
    }
    const size_t available = static_cast<size_t>(bytes + length - at);

    CueChunk chunk{};
    std::memcpy(&chunk, at, std::min(available, sizeof(chunk)));
    // The count is only as good as the chunk's size and the bytes that are really there.
    const uint32_t bySize = chunk.size >= 4 ? (chunk.size - 4) / sizeof(CuePoint) : 0;
    const uint32_t byBytes =
        available >= kCueHeadBytes ? static_cast<uint32_t>((available - kCueHeadBytes) / sizeof(CuePoint)) : 0;
    chunk.count = std::min({chunk.count, kMaxPoints, bySize, byBytes});
    cue_ = chunk;
    // Other writers need not keep the points in order; the furthest one is the end marker.
    SortPoints();
    Normalise();

    // The bar note follows the points; cue points themselves are binary and are not searched.
    const size_t pointsEnd = kCueHeadBytes + size_t{chunk.count} * sizeof(CuePoint);
    if (available > pointsEnd) {
        const uint8_t* note = FindBytePattern(at + pointsEnd, "bar=", available - pointsEnd);
        if (note && note[4] >= '0' && note[4] <= '9')
            bars_ = std::min<uint32_t>(note[4] - '0', 8);
    }
    return true;
}

bool SoundMarker::Write(RiffFile& file) const
{
    const uint32_t count = std::min(cue_.count, kMaxPoints);
    CueChunk chunk = cue_;
    chunk.size = CueSize(count);
    if (!file.Write(&chunk, sizeof(RiffChunkHeader) + chunk.size))
        return false;
    if (bars_ < 1 || bars_ > 8)
        return true;
    // The bar count travels as a comment in an INFO list, which other readers skip or show.
    const char note[6] = {'b', 'a', 'r', '=', static_cast<char>('0' + bars_), '\0'};
    RiffChunk list{kListId, 0, kInfoFormType};
    RiffChunk comment{kCommentId};
    return file.CreateChunk(list) && file.CreateChunk(comment) && file.Write(note, sizeof(note)) &&
           file.Ascend(comment) && file.Ascend(list);
}
