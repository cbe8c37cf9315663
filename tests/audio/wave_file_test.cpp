// WAV files and sample buffers: round trips through our writer and reader, damaged files, the result
// codes, conversions, and files exchanged with sox.
//
// Index: [Helpers] [Round trips] [Loading] [Damaged files] [Result codes] [Writing] [Buffers] [sox]
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "audio/wave_obj.h"
#include "common/case_name.h"
#include "common/test_environment.h"
#include "platform/log/debug_log.h"
#include "platform/win32.h"
#include "platform/files/paths.h"
#include "wav_bytes.h"

// POSIX leaves this declaration to the program. RunSox passes it on, so that sox runs with the
// environment of the test.
extern char** environ;

namespace {

using namespace wav_bytes;

// [SECTION] Helpers

constexpr float kLeft = 8192.0f;
// Both levels are multiples of 256, so 8-bit data holds them exactly: 8192 / 256 = 32 is stored as
// 160 and read back as (160 - 128) x 256 = 8192. Their signs and sizes differ, so swapped channels
// show.
constexpr float kRight = -16384.0f;

// The name is appended as it is, so TestFolder() has to end with a separator.
std::string PathOf(const std::string& name)
{
    return TestFolder() + name;
}

// The level of each channel as the file stores it: 8-bit data is unsigned around 128.
std::string ConstantData(uint16_t channels, uint16_t bits, uint32_t frames)
{
    std::string data;
    for (uint32_t f = 0; f < frames; ++f)
        for (uint16_t c = 0; c < channels; ++c) {
            // Channel 0 takes the left level, so a mono file holds kLeft alone.
            const int level = static_cast<int>(c == 0 ? kLeft : kRight);
            // In 8 bits the levels become the bytes 160 and 64. In 16 bits the cast keeps the
            // two's complement pattern: -16384 becomes 0xC000, stored low byte first.
            data += bits == 8 ? std::string(1, static_cast<char>(128 + level / 256)) : U16(static_cast<uint16_t>(level));
        }
    return data;
}

// Writes raw sample data through our own writer.
void WriteWithWaveFile(const std::string& path, uint16_t channels, uint32_t rate, uint16_t bits,
                       const std::string& data)
{
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
    WaveFile file;
    // An ASSERT in a helper returns from the helper alone. The calling test is marked as failed
    // but runs on, and then fails again at its own load.
    ASSERT_EQ(file.Open(path.c_str(), &format, WaveFile::kModeWrite), S_OK);
    uint32_t written = 0;
    // A case of zero frames makes no Write call at all, so the file comes from Open and Close
    // only.
    if (!data.empty()) {
        ASSERT_EQ(file.Write(static_cast<uint32_t>(data.size()), data.data(), &written), S_OK);
    }
    ASSERT_EQ(file.Close(), S_OK);
}

// Samples are interleaved: frame 3, channel 1 of a stereo wave is value 3 x 2 + 1 = 7. Nothing
// checks the range, so callers compare GetFrames first.
float Value(const cWaveObj& wave, uint32_t frame, uint32_t channel)
{
    return wave.GetSamples()[frame * wave.GetChannels() + channel];
}

// Copying the bytes avoids a misaligned read. The value comes out in the machine's byte order, so
// the RIFF sizes match on a little-endian machine only, and the caller makes sure that four bytes
// follow the offset.
uint32_t ReadU32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof(value));
    return value;
}

// [SECTION] Round trips

// Frames after resampling to 44,100 Hz, for the lengths 0, 1 and 1001.
const std::map<uint32_t, std::vector<uint32_t>> kResampledFrames = {
    {22050, {0, 2, 2002}},
    {44100, {0, 1, 1001}},
    {48000, {0, 0, 919}},
};
// The position of a length here is also its column in kResampledFrames, so the two change
// together. At 48,000 Hz, for example, 1001 frames give truncate(65,536 / 71,331 x 1001) = 919,
// and a single frame gives none.
const std::vector<uint32_t> kLengths = {0, 1, 1001};

using RoundTrip = std::tuple<uint16_t, uint16_t, uint32_t, size_t>; // channels, bits, rate, length index

// "Stereo16Bit44100Hz": the name of a table case of that format.
std::string FormatName(uint16_t channels, uint16_t bits, uint32_t rate)
{
    return std::string(channels == 2 ? "Stereo" : "Mono") + std::to_string(bits) + "Bit" + std::to_string(rate) + "Hz";
}

// googletest wants unique names of letters, digits and underscores. The length is added because
// format and rate alone repeat for each length: "Stereo16Bit48000Hz1001Frames".
std::string RoundTripName(const ::testing::TestParamInfo<RoundTrip>& info)
{
    const auto [channels, bits, rate, lengthIndex] = info.param;
    return FormatName(channels, bits, rate) + std::to_string(kLengths[lengthIndex]) + "Frames";
}

class WaveRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

// A constant level goes out through WaveFile and comes back through cWaveObj. With a constant
// input, the expected value of a resampled frame is known without repeating the resampler's
// arithmetic here.
TEST_P(WaveRoundTrip, LoadsAtTheRightLengthAndLevel)
{
    const auto [channels, bits, rate, lengthIndex] = GetParam();
    const uint32_t frames = kLengths[lengthIndex];
    const std::string path = PathOf("round.wav");
    WriteWithWaveFile(path, channels, rate, bits, ConstantData(channels, bits, frames));

    cWaveObj wave;
    ASSERT_EQ(wave.Load(path.c_str()), S_OK);
    const uint32_t expected = kResampledFrames.at(rate)[lengthIndex];
    ASSERT_EQ(wave.GetFrames(), expected);
    // A file without frames still loads with a sample pointer that is not null, unlike the
    // cancelled and refused loads further down.
    ASSERT_NE(wave.GetSamples(), nullptr);
    EXPECT_EQ(wave.IsStereo(), channels == 2);
    // The format goes on describing the file, even where the samples have been resampled to 44,100
    // Hz.
    EXPECT_EQ(wave.GetFormat()->nSamplesPerSec, rate);
    EXPECT_EQ(wave.GetFormat()->wBitsPerSample, bits);

    for (uint32_t c = 0; c < channels; ++c) {
        const float level = c == 0 ? kLeft : kRight;
        for (uint32_t f = 0; f < expected; ++f) {
            const float v = Value(wave, f, c);
            // Resampling fades in from silence and never overshoots the level.
            EXPECT_LE(std::fabs(v), std::fabs(level)) << "frame " << f;
            // The product is negative only when the signs differ, so this allows zero and catches
            // a value from the other channel, whose sign is opposite.
            EXPECT_GE(v * level, 0.0f) << "frame " << f;
            // Only here is there no resampling and no fade-in, so each frame has to be exact.
            if (rate == 44100) {
                EXPECT_EQ(v, level) << "frame " << f;
            }
        }
        // The middle frame lies well past the fade-in. The limit leaves out the results of one and
        // two frames, which have no such middle.
        if (expected >= 4) {
            EXPECT_FLOAT_EQ(Value(wave, expected / 2, c), level);
        }
    }
    // A file without marker data gets two markers, at the first and last frame. With no frames
    // both are 0, as 0 - 1 would wrap around in unsigned arithmetic.
    ASSERT_EQ(wave.markers.GetCount(), 2u);
    EXPECT_EQ(wave.markers.GetPosition(0), 0u);
    EXPECT_EQ(wave.markers.GetPosition(1), expected > 0 ? expected - 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(ChannelsBitsRatesLengths, WaveRoundTrip,
                         ::testing::Combine(::testing::Values<uint16_t>(1, 2), ::testing::Values<uint16_t>(8, 16),
                                            ::testing::Values<uint32_t>(22050, 44100, 48000),
                                            ::testing::Values<size_t>(0, 1, 2)),
                         RoundTripName);

TEST(WaveObj, SaveAndLoadKeepTheSamplesTruncatedAndClamped)
{
    // Fractions are cut towards zero (1.7 to 1, -1.7 to -1, 12345.9 to 12345) and values outside
    // 16 bits stop at the limits (40000 to 32767).
    const std::vector<float> in = {1.7f, -1.7f, 40000.0f, -40000.0f, 32767.0f, -32768.0f, 0.4f, 12345.9f};
    cWaveObj wave;
    // The count is in frames and false means stereo, so the eight values make four frames.
    wave.SetSamples(4, in.data(), false);
    wave.markers.Reset(4);
    const std::string path = PathOf("saved.wav");
    ASSERT_EQ(wave.Save(path.c_str()), S_OK);

    cWaveObj loaded;
    ASSERT_EQ(loaded.Load(path.c_str()), S_OK);
    ASSERT_EQ(loaded.GetFrames(), 4u);
    ASSERT_TRUE(loaded.IsStereo());
    const std::vector<float> expected = {1, -1, 32767, -32768, 32767, -32768, 0, 12345};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(loaded.GetSamples()[i], expected[i]) << i;
    EXPECT_EQ(loaded.GetFullName(), path);
}

// [SECTION] Loading

TEST(WaveObj, HalfRateMonoStartsFromSilence)
{
    // The resampler blends from a silent value before the data towards the first input. Two
    // outputs per input give 0 and 500 on the way to 1000, then 1000 and 2000 on the way to 3000,
    // so the output runs one input behind.
    std::vector<int16_t> values(1000, 0);
    values[0] = 1000;
    values[1] = 3000;
    WriteWholeFile(PathOf("half.wav"), Wav(Format{1, 1, 22050, 16}, Pcm16(values)));
    cWaveObj wave;
    ASSERT_EQ(wave.Load(PathOf("half.wav").c_str()), S_OK);
    ASSERT_EQ(wave.GetFrames(), 2000u);
    EXPECT_EQ(wave.GetSamples()[0], 0.0f);
    EXPECT_EQ(wave.GetSamples()[1], 500.0f);
    EXPECT_EQ(wave.GetSamples()[2], 1000.0f);
    EXPECT_EQ(wave.GetSamples()[3], 2000.0f);
    EXPECT_EQ(wave.GetSamples()[4], 3000.0f);
}

TEST(WaveObj, FortyEightKiloHertzStepsInSixteenSixteenFixedPoint)
{
    // step = truncate(48,000 x 2.2675737e-5 x 65,536) = 71,331 (71,331.7 rounded would be 71,332); 10 frames give
    // truncate(65,536 / 71,331 x 10) = 9 outputs. On a ramp, output k >= 1 lies k x step - 1.0 inputs in.
    constexpr double kStep = 71331.0;
    std::vector<int16_t> values;
    for (int16_t i = 0; i < 10; ++i) {
        values.push_back(static_cast<int16_t>(100 * i));
        values.push_back(static_cast<int16_t>(-50 * i));
    }
    WriteWholeFile(PathOf("48k.wav"), Wav(Format{1, 2, 48000, 16}, Pcm16(values)));
    cWaveObj wave;
    ASSERT_EQ(wave.Load(PathOf("48k.wav").c_str()), S_OK);
    ASSERT_EQ(wave.GetFrames(), 9u);
    // Output 0 is the silence before the data. The formula below would put it at input -1 and
    // expect -100 on the left, so it is checked apart.
    EXPECT_EQ(Value(wave, 0, 0), 0.0f);
    EXPECT_EQ(Value(wave, 0, 1), 0.0f);
    for (uint32_t k = 1; k < 9; ++k) {
        // For k = 1 this is (71,331 - 65,536) / 65,536 = 0.0884 inputs, so the left channel is
        // 8.84 and the right -4.42. For k = 8 it is 7.71, still inside the ten inputs.
        const double inputs = (k * kStep - 65536.0) / 65536.0;
        EXPECT_FLOAT_EQ(Value(wave, k, 0), static_cast<float>(100.0 * inputs)) << k;
        EXPECT_FLOAT_EQ(Value(wave, k, 1), static_cast<float>(-50.0 * inputs)) << k;
    }
}

// Each step of a byte is worth 256: 0xFF gives 127 x 256 = 32512 and 0x00 gives -128 x 256 =
// -32768, so the positive side stops short of 32767.
TEST(WaveObj, EightBitCentresOn128)
{
    WriteWholeFile(PathOf("eight.wav"), Wav(Format{1, 1, 44100, 8}, std::string{'\x80', '\xFF', '\x00'}));
    cWaveObj wave;
    ASSERT_EQ(wave.Load(PathOf("eight.wav").c_str()), S_OK);
    ASSERT_EQ(wave.GetFrames(), 3u);
    EXPECT_EQ(wave.GetSamples()[0], 0.0f);
    EXPECT_EQ(wave.GetSamples()[1], 32512.0f);
    EXPECT_EQ(wave.GetSamples()[2], -32768.0f);
}

TEST(WaveObj, ResamplingEndsInsideTheData)
{
    // A buffer of exactly the file's frames lies under the resampler; the sanitizer catches any read past it.
    std::vector<int16_t> values(2 * 4099);
    // Even positions are the left channel, at 20000, and odd ones the right, at -20000.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int16_t>(i % 2 ? -20000 : 20000);
    // Two rates below 44,100 Hz and two above it, so that the last input is reached with steps
    // both shorter and longer than one frame.
    for (uint32_t rate : {8000u, 32000u, 48000u, 96000u}) {
        WriteWholeFile(PathOf("edge.wav"), Wav(Format{1, 2, rate, 16}, Pcm16(values)));
        cWaveObj wave;
        ASSERT_EQ(wave.Load(PathOf("edge.wav").c_str()), S_OK) << rate;
        ASSERT_GT(wave.GetFrames(), 0u);
        for (uint32_t f = 0; f < wave.GetFrames(); ++f) {
            EXPECT_LE(Value(wave, f, 0), 20000.0f);
            EXPECT_GE(Value(wave, f, 1), -20000.0f);
        }
        // The last marker counts in resampled frames, not in those of the file.
        EXPECT_EQ(wave.markers.GetPosition(wave.markers.GetCount() - 1), wave.GetFrames() - 1);
    }
}

TEST(WaveObj, ProgressIsToldAndACancelLeavesNoSamples)
{
    // 40,000 frames of four bytes are the 160,000 that the callback gets as its total: progress is
    // counted in bytes of sample data, not in frames.
    WriteWithWaveFile(PathOf("long.wav"), 2, 48000, 16, ConstantData(2, 16, 40000));
    uint32_t calls = 0;
    uint32_t last = 0;
    uint32_t total = 0;
    cWaveObj wave;
    ASSERT_EQ(wave.Load(PathOf("long.wav").c_str(), [&](uint32_t current, uint32_t all) {
        ++calls;
        EXPECT_GE(current, last);
        last = current;
        total = all;
        return true;
    }),
              S_OK);
    EXPECT_GT(calls, 10u);
    EXPECT_EQ(total, 160000u);
    EXPECT_GT(wave.GetFrames(), 0u);

    cWaveObj cancelled;
    // The callback agrees while nothing has been read and refuses at the first report beyond that,
    // so the load is stopped partway through the data.
    EXPECT_EQ(cancelled.Load(PathOf("long.wav").c_str(), [](uint32_t current, uint32_t) { return current == 0; }),
              E_FAIL);
    EXPECT_EQ(cancelled.GetFrames(), 0u);
    EXPECT_EQ(cancelled.GetSamples(), nullptr);
}

TEST(WaveObj, ARefusedResampleLeavesNoMarkersPastTheEmptySample)
{
    // 6.2 MB of 8-bit mono at 1,000 Hz would resample to more than the 268 million values a buffer holds.
    const uint32_t frames = 6200000;
    // The rate of 1,000 Hz passes the format check, so the load gets as far as the resampler:
    // 6,200,000 x 44.1 is about 273 million values. The markers fit the file's own length and
    // would point far outside an empty sample if they were kept.
    WriteWholeFile(PathOf("huge.wav"), Wav(Format{1, 1, 1000, 8}, std::string(frames, '\x80')) +
                                           Cue({0, 1000, frames - 1}));
    cWaveObj wave;
    EXPECT_EQ(wave.Load(PathOf("huge.wav").c_str()), E_FAIL);
    EXPECT_EQ(wave.GetFrames(), 0u);
    EXPECT_EQ(wave.GetSamples(), nullptr);
    // Three markers were in the file. What is left is the pair of an empty sample, both at 0.
    ASSERT_EQ(wave.markers.GetCount(), 2u);
    EXPECT_EQ(wave.markers.GetPosition(0), 0u);
    EXPECT_EQ(wave.markers.GetPosition(1), 0u);
}

TEST(WaveFile, DurationCountsWholeSecondsPlusOne)
{
    WriteWithWaveFile(PathOf("two.wav"), 1, 44100, 16, ConstantData(1, 16, 88200));
    WaveFile file;
    ASSERT_EQ(file.Open(PathOf("two.wav").c_str(), nullptr, WaveFile::kModeRead), S_OK);
    EXPECT_EQ(file.GetFrameCount(), 88200u);
    // 88,200 / 44,100 is 2 whole seconds, plus one. A closed file has no format left to work this
    // out from and gives -1.
    EXPECT_EQ(file.GetDurationSeconds(), 3);
    EXPECT_EQ(file.Close(), S_OK);
    EXPECT_EQ(file.GetFormat(), nullptr);
    EXPECT_EQ(file.GetDurationSeconds(), -1);
}

TEST(WaveFile, AResourceLoadsWhenNoFileHasItsName)
{
    // The executable's folder is shared by test processes that run at the same time, so the
    // process id keeps their files apart.
    const std::string name = "wave-resource-" + std::to_string(getpid()) + ".wav";
    const std::string shipped = ExecutableFolder() + name;
    WriteWholeFile(shipped, Wav(Format{1, 1, 44100, 16}, Pcm16({100, 200, 300})));
    ASSERT_FALSE(std::filesystem::exists(TestFolder() + name));

    cWaveObj wave;
    // The results are gathered first and checked after the file is removed, so a failed check
    // below cannot leave it in the executable's folder.
    const HRESULT loaded = wave.Load(name.c_str());
    WaveFile file;
    const HRESULT opened = file.Open(name.c_str(), nullptr, WaveFile::kModeRead);
    const bool fromMemory = file.IsFromMemory();
    uint32_t written = 0;
    const HRESULT write = file.Write(2, "ab", &written);
    file.Close();
    std::filesystem::remove(shipped);

    EXPECT_EQ(loaded, S_OK);
    ASSERT_EQ(wave.GetFrames(), 3u);
    EXPECT_EQ(wave.GetSamples()[2], 300.0f);
    EXPECT_EQ(opened, S_OK);
    EXPECT_TRUE(fromMemory);
    // An image opened from memory is for reading only, and a write to it is turned down with its
    // own code.
    EXPECT_EQ(write, E_NOTIMPL);
}

TEST(WaveFile, PadBytesOfOddChunksAreSkipped)
{
    // The three bytes of "junk" are followed by a pad byte that its size does not count. A reader
    // that went on from the size alone would look for the next chunk one byte early and miss
    // "data".
    const std::string chunks = Chunk("fmt ", FormatBody(Format{1, 1, 44100, 16})) + Chunk("junk", "abc") +
                               Chunk("data", Pcm16({7, 8}));
    WriteWholeFile(PathOf("padded.wav"), Riff(chunks));
    cWaveObj wave;
    ASSERT_EQ(wave.Load(PathOf("padded.wav").c_str()), S_OK);
    ASSERT_EQ(wave.GetFrames(), 2u);
    EXPECT_EQ(wave.GetSamples()[1], 8.0f);
}

// [SECTION] Damaged files

struct Damaged
{
    const char* name;
    std::string bytes;
    // What WaveFile::Open returns. It fails only where the chunks or the basic format fields
    // cannot be used.
    HRESULT open;
    // What cWaveObj::Load returns. E_NOTIMPL marks a file that opens but whose format is not
    // supported.
    HRESULT load;
    // The frames after loading, at 44,100 Hz. Zero goes with each load that fails.
    uint32_t frames;
};

// googletest finds this overload by the type's namespace and uses it in messages, which would
// otherwise dump the bytes of the whole file.
void PrintTo(const Damaged& damaged, std::ostream* out)
{
    *out << damaged.name;
}

// The cases fall into three groups: files that do not open, files that open but are refused by the
// loader, and files whose wrong sizes are cut down to the data that is really there.
std::vector<Damaged> DamagedFiles()
{
    const std::string good = Wav(Format{}, Pcm16({1, 2, 3, 4}));
    const std::string fmt = Chunk("fmt ", FormatBody(Format{}));
    // An 18-byte format chunk whose last field claims 65,535 more bytes, although the chunk ends
    // right there.
    const std::string nonPcmFmt = Chunk("fmt ", FormatBody(Format{3, 1, 44100, 32}) + U16(0xFFFF));
    // The chunk claims 2,000 bytes but only 500 values, or 1,000 bytes, follow. Those 500 frames
    // are what loads.
    std::string truncatedData = Riff(fmt + "data" + U32(2000) + Pcm16(std::vector<int16_t>(500, 9)));
    std::string dataIntoTrailer = Wav(Format{}, Pcm16({1, 2, 3, 4}));
    // The file ends with 8 data bytes, and the size field is the 4 bytes before them. The new size
    // of 108 reaches into the chunk appended next, outside the RIFF chunk, so a reader that
    // trusted it would play 50 frames of "x" after the real four.
    dataIntoTrailer.replace(dataIntoTrailer.size() - 8 - 4, 4, U32(8 + 100)); // the data size
    dataIntoTrailer += Chunk("junk", std::string(100, 'x'));
    // A block align is spelled out where the computed one would be a second error: no channels, or
    // 4 bits in one channel, would both give 0. The first case stops at 20 bytes, just after the
    // format chunk's header. At the lowest rate 10 frames become 441, and at the highest 100
    // frames become 5.
    return {
        {"TruncatedHeader", good.substr(0, 20), E_FAIL, E_FAIL, 0},
        {"NotWave", "RIFF" + U32(4) + "WAVX", E_FAIL, E_FAIL, 0},
        {"Empty", "", E_FAIL, E_FAIL, 0},
        {"ShortFormatChunk", Riff(Chunk("fmt ", FormatBody(Format{}).substr(0, 14)) + Chunk("data", "ab")), E_FAIL,
         E_FAIL, 0},
        {"FormatChunkPastTheEnd", Riff("fmt " + U32(16) + FormatBody(Format{}).substr(0, 10)), E_FAIL, E_FAIL, 0},
        {"NoDataChunk", Riff(fmt), E_FAIL, E_FAIL, 0},
        {"ZeroChannels", Wav(Format{1, 0, 44100, 16, 2}, "abcd"), E_FAIL, E_FAIL, 0},
        {"BlockAlignZero", Wav(Format{1, 1, 44100, 16, 0}, "abcd"), E_FAIL, E_FAIL, 0},
        {"SampleRateZero", Wav(Format{1, 1, 0, 16}, "abcd"), E_FAIL, E_FAIL, 0},
        {"ChunkSizePastTheEnd", Riff(fmt + "LIST" + U32(0x7FFFFFF0) + "INFO" + Chunk("data", "abcd")), E_FAIL,
         E_FAIL, 0},
        {"TruncatedData", truncatedData, S_OK, S_OK, 500},
        {"DataSizePastTheRiffChunk", dataIntoTrailer, S_OK, S_OK, 4},
        {"TwentyFourBit", Wav(Format{1, 1, 44100, 24}, std::string(9, '\0')), S_OK, E_NOTIMPL, 0},
        {"ThirtyTwoBit", Wav(Format{1, 2, 44100, 32}, std::string(16, '\0')), S_OK, E_NOTIMPL, 0},
        {"ThreeChannels", Wav(Format{1, 3, 44100, 16}, std::string(12, '\0')), S_OK, E_NOTIMPL, 0},
        {"BlockAlignMismatch", Wav(Format{1, 2, 44100, 16, 2}, std::string(16, '\0')), S_OK, E_NOTIMPL, 0},
        {"FourBit", Wav(Format{1, 1, 44100, 4, 1}, std::string(16, '\0')), S_OK, E_NOTIMPL, 0},
        {"FloatWithExtraSizePastTheChunk", Riff(nonPcmFmt + Chunk("data", std::string(8, '\0'))), S_OK, E_NOTIMPL,
         0},
        // 8 KB at 1 Hz would resample to 268 million frames; near 4 GHz to none at all.
        {"OneHertz", Wav(Format{1, 1, 1, 16}, std::string(8192, '\0')), S_OK, E_NOTIMPL, 0},
        {"BelowTheLowestRate", Wav(Format{1, 1, 999, 16}, std::string(20, '\0')), S_OK, E_NOTIMPL, 0},
        {"LowestRate", Wav(Format{1, 1, 1000, 16}, std::string(20, '\0')), S_OK, S_OK, 441},
        {"HighestRate", Wav(Format{1, 2, 768000, 16}, std::string(400, '\0')), S_OK, S_OK, 5},
        {"AboveTheHighestRate", Wav(Format{1, 2, 768001, 16}, std::string(400, '\0')), S_OK, E_NOTIMPL, 0},
        {"NearFourGigahertz", Wav(Format{1, 1, 0xFFFFFF00u, 16}, std::string(20, '\0')), S_OK, E_NOTIMPL, 0},
        {"BytesPerSecondDisagree", Wav(Format{1, 2, 44100, 16, -1, 44100 * 2}, std::string(16, '\0')), S_OK,
         E_NOTIMPL, 0},
    };
}

class DamagedWave : public ::testing::TestWithParam<Damaged>
{
};

// The same bytes go through both layers: WaveFile shows whether the file can be opened and
// described, cWaveObj whether its samples can be used.
TEST_P(DamagedWave, GivesItsErrorCode)
{
    const Damaged& damaged = GetParam();
    const std::string path = PathOf(std::string(damaged.name) + ".wav");
    WriteWholeFile(path, damaged.bytes);

    WaveFile file;
    EXPECT_EQ(file.Open(path.c_str(), nullptr, WaveFile::kModeRead), damaged.open);
    if (SUCCEEDED(damaged.open)) {
        ASSERT_NE(file.GetFormat(), nullptr);
        // No opened case has extra format bytes, not even the one that claims 65,535 of them.
        EXPECT_TRUE(file.GetFormatExtra().empty());
        // The format check on an open file has to foretell the loader's refusal exactly, in both
        // directions.
        EXPECT_EQ(file.IsUnsupportedFormat(), damaged.load == E_NOTIMPL);
        if (file.IsUnsupportedFormat()) {
            EXPECT_EQ(file.GetDurationSeconds(), -1);
        }
    }
    file.Close();

    cWaveObj wave;
    EXPECT_EQ(wave.Load(path.c_str()), damaged.load);
    EXPECT_EQ(wave.GetFrames(), damaged.frames);
    if (damaged.frames > 0) {
        // Truncated and oversized data chunks must place the end marker by the frames that were
        // loaded, not by the size that was claimed.
        EXPECT_EQ(wave.markers.GetPosition(wave.markers.GetCount() - 1), damaged.frames - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedWave, ::testing::ValuesIn(DamagedFiles()),
                         CaseName());

// [SECTION] Result codes

TEST(WaveFile, CallsWithoutAnOpenFileOrBuffersAreRefused)
{
    // One object takes all the calls in turn, so this also shows that a refused Open leaves it fit
    // for the next.
    WaveFile file;
    uint8_t buffer[4];
    uint32_t count = 0;
    EXPECT_EQ(file.Read(buffer, 4, &count), CO_E_NOTINITIALIZED);
    EXPECT_EQ(file.Write(4, buffer, &count), CO_E_NOTINITIALIZED);
    EXPECT_EQ(file.Open(nullptr, nullptr, WaveFile::kModeRead), E_INVALIDARG);
    // Writing needs a format. A missing path is no error in that mode, since it means writing to
    // memory.
    EXPECT_EQ(file.Open(PathOf("x.wav").c_str(), nullptr, WaveFile::kModeWrite), E_INVALIDARG);
    EXPECT_EQ(file.Open(PathOf("missing.wav").c_str(), nullptr, WaveFile::kModeRead), E_FAIL);
    // On Linux a folder can be opened for reading and fails only when it is read, so this is a
    // different case from the missing file.
    EXPECT_EQ(file.Open(TestFolder().c_str(), nullptr, WaveFile::kModeRead), E_FAIL);

    WriteWithWaveFile(PathOf("codes.wav"), 1, 44100, 16, Pcm16({1, 2}));
    ASSERT_EQ(file.Open(PathOf("codes.wav").c_str(), nullptr, WaveFile::kModeRead), S_OK);
    EXPECT_EQ(file.Read(nullptr, 4, &count), E_INVALIDARG);
    EXPECT_EQ(file.Read(buffer, 4, nullptr), E_INVALIDARG);
    EXPECT_EQ(file.Read(buffer, sizeof(buffer), &count), S_OK);
    EXPECT_EQ(count, 4u);
    // The end of the data is no error: the call succeeds with a count of 0, so a reading loop has
    // to stop on the count.
    EXPECT_EQ(file.Read(buffer, sizeof(buffer), &count), S_OK);
    EXPECT_EQ(count, 0u);
    file.Close();
}

// [SECTION] Writing

TEST(WaveFile, WrittenChunksCarryTheirSizes)
{
    WriteWithWaveFile(PathOf("layout.wav"), 2, 44100, 16, Pcm16({1, 2, 3, 4, 5, 6}));
    const std::string bytes = ReadWholeFile(PathOf("layout.wav"));
    // The checks below read up to byte 56, and substr throws when it starts past the end of the
    // string.
    ASSERT_GE(bytes.size(), 56u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(ReadU32(bytes, 16), 16u);
    // The chunks follow from their sizes: 12 bytes of RIFF header and 24 of format put "fact" at
    // 36, its 12 bytes put "data" at 48, and the samples start at 56.
    EXPECT_EQ(bytes.substr(36, 4), "fact");
    EXPECT_EQ(ReadU32(bytes, 44), 3u); // frames
    EXPECT_EQ(bytes.substr(48, 4), "data");
    EXPECT_EQ(ReadU32(bytes, 52), 12u);
    const uint32_t riffSize = ReadU32(bytes, 4);
    // The form type, the format, fact and data headers and 12 bytes of samples make 60, so the
    // next chunk begins at 68.
    EXPECT_EQ(riffSize, 4u + 24 + 12 + 8 + 12);
    // The marker chunk follows the RIFF chunk.
    EXPECT_EQ(bytes.substr(8 + riffSize, 4), "cue ");
}

TEST(WaveFile, AnOddDataChunkGetsItsPadByte)
{
    WriteWithWaveFile(PathOf("odd.wav"), 1, 44100, 8, std::string{'\x81', '\x82', '\x83'});
    const std::string bytes = ReadWholeFile(PathOf("odd.wav"));
    // The chunk's own size leaves the pad byte out, while the RIFF size below counts it: 4 + 24 +
    // 12 + 8 + 4.
    EXPECT_EQ(ReadU32(bytes, 52), 3u);
    // 56 bytes of headers, 3 of data and the pad make 60. The marker chunk adds its 8-byte header,
    // a 4-byte count and two points of 24 bytes.
    ASSERT_EQ(bytes.size(), 60u + 8 + 2 * 24 + 4);
    EXPECT_EQ(bytes[59], '\0');
    EXPECT_EQ(ReadU32(bytes, 4), 4u + 24 + 12 + 8 + 4);
    cWaveObj wave;
    ASSERT_EQ(wave.Load(PathOf("odd.wav").c_str()), S_OK);
    EXPECT_EQ(wave.GetFrames(), 3u);
    // The pad is not taken for a fourth frame, and the last byte, 0x83, is 3 above the centre: 3 x
    // 256 = 768.
    EXPECT_EQ(wave.GetSamples()[2], 768.0f);
}

TEST(WaveObj, SavingToAFullDiskFails)
{
    // This Linux device can be opened, but each write to it fails as on a full disk. Save
    // therefore has to report errors of writing, not just of creating the file.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const std::vector<float> in(2 * 44100, 100.0f);
    cWaveObj wave;
    wave.SetSamples(44100, in.data(), false);
    EXPECT_EQ(wave.Save("/dev/full"), E_FAIL);
}

TEST(WaveObj, ASaveThatCannotCreateItsFileKeepsTheSample)
{
    const std::vector<float> in = {1, 2, 3, 4, 5, 6, 7, 8};
    cWaveObj wave;
    wave.SetSamples(4, in.data(), false);
    EXPECT_EQ(wave.Save(PathOf("no-such-folder/kept.wav").c_str()), E_FAIL);
    ASSERT_TRUE(wave.IsStereo());
    ASSERT_EQ(wave.GetFrames(), 4u);
    EXPECT_EQ(Value(wave, 3, 1), 8.0f);
    // A second save of the same object shows that the failed one took away neither samples nor
    // format.
    ASSERT_EQ(wave.Save(PathOf("kept.wav").c_str()), S_OK);
    cWaveObj loaded;
    ASSERT_EQ(loaded.Load(PathOf("kept.wav").c_str()), S_OK);
    EXPECT_TRUE(loaded.IsStereo());
    EXPECT_EQ(loaded.GetFrames(), 4u);
}

TEST(WaveFile, WritingWithoutAPathFillsMemory)
{
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    WaveFile file;
    ASSERT_EQ(file.Open(nullptr, &format, WaveFile::kModeWrite), S_OK);
    uint32_t written = 0;
    ASSERT_EQ(file.Write(4, "\x01\x00\x02\x00", &written), S_OK);
    EXPECT_EQ(written, 4u);
    ASSERT_EQ(file.Close(), S_OK);
    // The image is read after Close and has the layout of a file on disk, here with 4 bytes of
    // data in a RIFF chunk of 52.
    const std::vector<uint8_t>& image = file.GetMemoryImage();
    ASSERT_GT(image.size(), 48u);
    const std::string bytes(image.begin(), image.end());
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(ReadU32(bytes, 4), 4u + 24 + 12 + 8 + 4);
}

// [SECTION] Buffers

TEST(WaveObj, ToPCM16ClampsAndTruncates)
{
    // The values lie around each limit and around zero. NaN has to be caught before the cast,
    // since converting it to an integer is undefined in C++; it comes out as 0.
    const std::vector<float> in = {32767.9f, 32768.0f, 1e9f, -32768.5f, -1e9f, -0.9f, NAN};
    cWaveObj wave;
    wave.SetSamples(static_cast<uint32_t>(in.size()), in.data(), true);
    std::vector<int16_t> out;
    // The result is a size in bytes, two for each value.
    EXPECT_EQ(wave.ToPCM16(out), in.size() * 2);
    EXPECT_EQ(out, (std::vector<int16_t>{32767, 32767, 32767, -32768, -32768, 0, 0}));
}

TEST(WaveObj, ConvertToMonoAveragesWithItsOwnClamp)
{
    const std::vector<float> in = {32767, 32767, -32768, -32768, 100, 300};
    cWaveObj wave;
    wave.SetSamples(3, in.data(), false);
    ASSERT_TRUE(wave.ConvertToMono());
    EXPECT_FALSE(wave.IsStereo());
    ASSERT_EQ(wave.GetFrames(), 3u);
    // The average of 32767 and 32767 is held at 32758, and the negative side at -32757. These
    // limits are narrower than those of ToPCM16, so full-scale sound changes slightly.
    EXPECT_EQ(wave.GetSamples()[0], 32758.0f);
    EXPECT_EQ(wave.GetSamples()[1], -32757.0f);
    EXPECT_EQ(wave.GetSamples()[2], 200.0f);
    // Converting a sample that is already mono succeeds. Only an empty one, as below, is refused.
    EXPECT_TRUE(wave.ConvertToMono());

    ASSERT_TRUE(wave.ConvertToStereo());
    ASSERT_TRUE(wave.IsStereo());
    EXPECT_EQ(Value(wave, 2, 0), 200.0f);
    EXPECT_EQ(Value(wave, 2, 1), 200.0f);

    cWaveObj empty;
    EXPECT_FALSE(empty.ConvertToMono());
    EXPECT_FALSE(empty.ConvertToStereo());
}

struct ConvertedFile
{
    const char* name;
    uint16_t channels;
    uint16_t bits;
    uint32_t rate;
    uint32_t frames;
    // Whole seconds plus one, at the file's rate: 30,000 / 22,050 gives 1, so 2 is expected.
    int32_t seconds;
};

void PrintTo(const ConvertedFile& file, std::ostream* out)
{
    *out << file.name;
}

class ConvertedWave : public ::testing::TestWithParam<ConvertedFile>
{
};

// A loaded sample keeps the file's rate and bits through conversions; the rest of its format follows
// the channels, so it stays a sample of the same duration that the format check accepts.
TEST_P(ConvertedWave, KeepsAWholeFormatAndItsDuration)
{
    const ConvertedFile& file = GetParam();
    const std::string path = PathOf(std::string(file.name) + ".wav");
    WriteWithWaveFile(path, file.channels, file.rate, file.bits, ConstantData(file.channels, file.bits, file.frames));
    cWaveObj wave;
    ASSERT_EQ(wave.Load(path.c_str()), S_OK);
    ASSERT_EQ(wave.GetDurationSeconds(), file.seconds);

    const auto check = [&](uint16_t channels, const char* step) {
        SCOPED_TRACE(step);
        const WAVEFORMATEX& format = *wave.GetFormat();
        EXPECT_EQ(format.nChannels, channels);
        EXPECT_EQ(format.nSamplesPerSec, file.rate);
        EXPECT_EQ(format.wBitsPerSample, file.bits);
        EXPECT_EQ(format.nBlockAlign, channels * file.bits / 8);
        EXPECT_EQ(format.nAvgBytesPerSec, file.rate * format.nBlockAlign);
        EXPECT_FALSE(wave.IsUnsupportedFormat());
        // This counts the file's frames at the file's rate. For the half-rate case it stays 30,000
        // although the resampled sample is twice as long, and that keeps the duration right.
        EXPECT_EQ(wave.GetFrameCount(), file.frames);
        EXPECT_EQ(wave.GetDurationSeconds(), file.seconds);
    };
    // The first conversion always changes the channel count and the second undoes it, so both
    // directions run in each case.
    const uint16_t other = file.channels == 1 ? 2 : 1;
    ASSERT_TRUE(other == 1 ? wave.ConvertToMono() : wave.ConvertToStereo());
    check(other, "converted");
    ASSERT_TRUE(other == 1 ? wave.ConvertToStereo() : wave.ConvertToMono());
    check(file.channels, "converted back");
}

INSTANTIATE_TEST_SUITE_P(Files, ConvertedWave,
                         ::testing::Values(ConvertedFile{"StereoSixteenBit", 2, 16, 44100, 88200, 3},
                                           ConvertedFile{"MonoEightBitHalfRate", 1, 8, 22050, 30000, 2}),
                         CaseName());

TEST(WaveObj, SetFromPCM16AndAttachReplaceTheSamples)
{
    const std::vector<int16_t> pcm = {-5, 5, 32767, -32768};
    cWaveObj wave;
    // The size is in bytes: 8 bytes are four values, or two stereo frames.
    wave.SetFromPCM16(8, pcm.data(), false);
    ASSERT_EQ(wave.GetFrames(), 2u);
    EXPECT_EQ(Value(wave, 1, 1), -32768.0f);
    EXPECT_EQ(wave.GetFormat()->nChannels, 2);
    // The channel count is set, but the format as a whole does not pass the format check, even
    // though the samples can be used.
    EXPECT_TRUE(wave.IsUnsupportedFormat());

    float* owned = new float[3]{1, 2, 3};
    // The last argument hands over ownership. The wave takes the pointer without copying, so the
    // array has to come from new[] and must not be deleted here.
    wave.AttachSamples(3, owned, true, true);
    EXPECT_EQ(wave.GetSamples(), owned);
    EXPECT_FALSE(wave.IsStereo());

    float borrowed[2] = {4, 5};
    wave.AttachSamples(1, borrowed, false, false);
    // This array is on the stack, so it is passed without ownership; the wave must not free it
    // when it is destroyed.
    EXPECT_EQ(wave.GetSamples(), borrowed);
}

TEST(WaveObj, CopyFromTakesSamplesAndMarkers)
{
    const std::vector<float> in(20, 3.0f);
    cWaveObj source;
    source.SetSamples(10, in.data(), false);
    source.markers.Reset(10);
    // The point is set at index 2 and read back at index 1, because frame 4 lies before the end
    // marker.
    source.markers.SetPoint(2, 4);
    cWaveObj copy;
    copy.CopyFrom(source);
    ASSERT_EQ(copy.GetFrames(), 10u);
    // The copy has a buffer of its own, so neither wave depends on how long the other lives.
    EXPECT_NE(copy.GetSamples(), source.GetSamples());
    EXPECT_TRUE(copy.IsStereo());
    ASSERT_EQ(copy.markers.GetCount(), 3u);
    EXPECT_EQ(copy.markers.GetPosition(1), 4u);
}

TEST(WaveObj, NamesDropFolderAndExtension)
{
    cWaveObj wave;
    wave.SetName("Samples\\Drums\\Kick.wav");
    EXPECT_EQ(wave.GetName(), "Kick");
    // Only the last dot starts the extension, and both kinds of slash end a folder.
    wave.SetName("/tmp/loops/snare.take1.wav");
    EXPECT_EQ(wave.GetName(), "snare.take1");
    wave.SetName("Capture 3");
    EXPECT_EQ(wave.GetName(), "Capture 3");
}

TEST(WaveObj, MemorySizeCountsFormatAndLoadedSamples)
{
    cWaveObj wave;
    EXPECT_EQ(wave.GetMemorySize(), sizeof(cWaveObj));
    const std::vector<float> in(200, 0.0f);
    wave.SetSamples(100, in.data(), false);
    // An empty wave is just its object. Samples add a format and 200 floats of 4 bytes.
    EXPECT_EQ(wave.GetMemorySize(), sizeof(cWaveObj) + sizeof(WAVEFORMATEX) + 800);
    EXPECT_EQ(wave.GetFullMemorySize(), wave.GetMemorySize());
}

// [SECTION] sox

bool SoxOnPath()
{
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    std::string folders = path;
    size_t start = 0;
    // Equality is let through so that the text after a final colon is looked at too. The loop
    // still ends, because start then moves one past the size.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/sox";
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Runs sox with fixed arguments (no shell) and returns what it wrote to its standard output.
bool RunSox(const std::vector<std::string>& args, std::string& out)
{
    std::vector<char*> argv;
    std::vector<std::string> all = {"sox"};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of "all", which must not change or go away before the
    // spawn.
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child, in this order: its output becomes the pipe, then it drops
    // the reading end it has no use for.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "sox", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its writing end before it reads. While that stays open the pipe
    // never reports its end, and the loop below would wait for ever.
    close(pipeFds[1]);
    out.clear();
    if (spawned == 0) {
        char buffer[4096];
        ssize_t got = 0;
        // The output is drained before waitpid. A child with more output than the pipe holds would
        // otherwise block on writing while the parent waited for it to exit.
        while ((got = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
            out.append(buffer, static_cast<size_t>(got));
    }
    close(pipeFds[0]);
    if (spawned != 0)
        return false;
    int status = 0;
    // A child that was killed by a signal counts as failed, as does a nonzero exit code.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string SoxInfo(const char* option, const std::string& path)
{
    std::string out;
    EXPECT_TRUE(RunSox({"--i", option, path}, out)) << option;
    // sox ends its answer with a line break, which would spoil the comparison with plain text.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

TEST(WaveSox, OurFilesReadBackInSox)
{
    if (!SoxOnPath())
        GTEST_SKIP() << "sox is not on PATH";
    std::vector<float> in(2 * 1001);
    // The values climb by 37 from -32768 and wrap around once, at i = 1772, so neighbouring values
    // and channels differ and a shift or swap cannot go unseen.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>((static_cast<int>(i) * 37 % 65536) - 32768);
    cWaveObj wave;
    wave.SetSamples(1001, in.data(), false);
    wave.markers.Reset(1001);
    wave.markers.SetPoint(2, 500);
    wave.markers.SetBars(2);
    const std::string path = PathOf("for-sox.wav");
    ASSERT_EQ(wave.Save(path.c_str()), S_OK);

    EXPECT_EQ(SoxInfo("-c", path), "2");
    EXPECT_EQ(SoxInfo("-r", path), "44100");
    EXPECT_EQ(SoxInfo("-b", path), "16");
    EXPECT_EQ(SoxInfo("-s", path), "1001");
    EXPECT_EQ(SoxInfo("-e", path), "Signed Integer PCM");

    std::string raw;
    ASSERT_TRUE(RunSox({path, "-t", "raw", "-"}, raw));
    // The input's whole values lie inside 16 bits, so the file holds them as they are.
    std::vector<int16_t> expected(in.begin(), in.end());
    ASSERT_EQ(raw.size(), expected.size() * 2);
    EXPECT_EQ(std::memcmp(raw.data(), expected.data(), raw.size()), 0);
}

using SoxCase = std::tuple<uint16_t, uint16_t, uint32_t>; // channels, bits, rate

std::string SoxCaseName(const ::testing::TestParamInfo<SoxCase>& info)
{
    const auto [channels, bits, rate] = info.param;
    return FormatName(channels, bits, rate);
}

class WaveFromSox : public ::testing::TestWithParam<SoxCase>
{
};

TEST_P(WaveFromSox, LoadsWithTheRightLengthAndLevels)
{
    if (!SoxOnPath())
        GTEST_SKIP() << "sox is not on PATH";
    const auto [channels, bits, rate] = GetParam();
    const uint32_t frames = 1001;
    const std::string raw = PathOf("levels.raw");
    const std::string path = PathOf("from-sox.wav");
    // The raw input is always 16-bit. sox itself converts it to the bits of the case and writes
    // the header.
    WriteWholeFile(raw, ConstantData(channels, 16, frames));
    std::string out;
    // -D turns dithering off. With it, a reduction to 8 bits would add noise, and the levels would
    // no longer be exact.
    ASSERT_TRUE(RunSox({"-D", "-t", "raw", "-r", std::to_string(rate), "-e", "signed-integer", "-b", "16", "-c",
                        std::to_string(channels), raw, "-b", std::to_string(bits), path},
                       out));

    cWaveObj wave;
    ASSERT_EQ(wave.Load(path.c_str()), S_OK);
    EXPECT_EQ(wave.GetFormat()->wBitsPerSample, bits);
    // Column 2 belongs to the length of 1001 frames.
    const uint32_t expected = kResampledFrames.at(rate)[2];
    ASSERT_EQ(wave.GetFrames(), expected);
    EXPECT_EQ(wave.IsStereo(), channels == 2);
    for (uint32_t c = 0; c < channels; ++c)
        EXPECT_FLOAT_EQ(Value(wave, expected / 2, c), c == 0 ? kLeft : kRight);
}

// 44,100 Hz is left out, so each of these files also goes through the resampler.
INSTANTIATE_TEST_SUITE_P(MonoStereoBitsRates, WaveFromSox,
                         ::testing::Combine(::testing::Values<uint16_t>(1, 2), ::testing::Values<uint16_t>(8, 16),
                                            ::testing::Values<uint32_t>(22050, 48000)),
                         SoxCaseName);

} // namespace
