// The LZSS codec: exact packed bytes, round trips across window slides, damaged streams and I/O failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "common/case_name.h"
#include "common/test_environment.h"
#include "core/lzss.h"

namespace {

// Runs the codec over real files and compares it with a plain encoder and a plain decoder kept
// here as references. Packed data is a row of bits, highest first: a 1 with an 8-bit literal, or a
// 0 with an 8-bit ring position and a 7-bit length less 2. The ring has 256 places, the first 127
// preset to spaces, so writing starts at 127. Pack and Unpack carry most tests; those about stream
// position, reuse or failure open their files themselves, because who closes the target depends on
// the result of Compress.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

std::string Path(const char* name)
{
    return TestFolder() + name;
}

// Packs data through real files; Compress closes the target itself.
HRESULT Pack(const std::string& data, std::string* packed)
{
    WriteWholeFile(Path("plain.bin"), data);
    FILE* in = std::fopen(Path("plain.bin").c_str(), "rb");
    FILE* out = std::fopen(Path("packed.bin").c_str(), "wb");
    const HRESULT result = LZSSCodec().Compress(in, out);
    std::fclose(in);
    // Compress leaves the target open when it fails, so only then is it closed here; after a
    // success this would be a second close.
    if (FAILED(result))
        std::fclose(out);
    *packed = ReadWholeFile(Path("packed.bin"));
    return result;
}

std::string Pack(const std::string& data)
{
    std::string packed;
    EXPECT_EQ(Pack(data, &packed), S_OK);
    return packed;
}

HRESULT Unpack(const std::string& packed, std::string* plain)
{
    WriteWholeFile(Path("packed.bin"), packed);
    FILE* in = std::fopen(Path("packed.bin").c_str(), "rb");
    FILE* out = std::fopen(Path("unpacked.bin").c_str(), "wb");
    const HRESULT result = LZSSCodec().Decompress(in, out);
    std::fclose(in);
    // Unlike Compress, Decompress leaves the target to its caller. It has to be closed before the
    // file is read back, or buffered bytes could be absent.
    std::fclose(out);
    *plain = ReadWholeFile(Path("unpacked.bin"));
    return result;
}

std::string Unpack(const std::string& packed)
{
    std::string plain;
    EXPECT_EQ(Unpack(packed, &plain), S_OK);
    return plain;
}

// The encoder written plainly from the format: the whole history in one buffer behind 127 preset spaces,
// no window to slide. Our codec must choose exactly the same items.
std::string ReferencePack(const std::string& data)
{
    // With the spaces in front, an index into this buffer modulo 256 is the ring position of the
    // same byte.
    const std::string buffer = std::string(127, ' ') + data;
    std::vector<bool> bits;
    auto put = [&bits](unsigned value, int count) {
        for (int bit = count - 1; bit >= 0; --bit)
            bits.push_back((value >> bit) & 1);
    };
    for (size_t i = 127; i < buffer.size();) {
        // 129 is the longest copy, as 7 bits hold up to 127 and 2 is added. Near the end, the
        // bytes left limit it.
        const size_t max = std::min<size_t>(129, buffer.size() - i);
        size_t best = 0;
        size_t at = 0;
        for (size_t distance = 1; distance <= 127; ++distance) {
            size_t length = 0;
            // The match may run on into the bytes being packed. In "aaaa" the second item copies 3
            // bytes from a distance of 1, though only one has been written by then.
            while (length < max && buffer[i - distance + length] == buffer[i + length])
                ++length;
            // Distances grow from 1 and only a strictly longer match replaces the best, so the
            // nearest of equal matches wins.
            if (length > best) {
                best = length;
                at = i - distance;
            }
        }
        // A copy costs 16 bits and a literal 9. Two bytes are thus cheaper as a copy (16 against
        // 18), a single one is not.
        if (best >= 2) {
            put(0, 1);
            put(static_cast<unsigned>(at % 256), 8);
            put(static_cast<unsigned>(best - 2), 7);
        } else {
            put(1, 1);
            put(static_cast<unsigned char>(buffer[i]), 8);
            best = 1;
        }
        i += best;
    }
    // The bit count is rounded up to whole bytes, and the spare bits at the end stay 0, which the
    // decoder insists on.
    std::string packed((bits.size() + 7) / 8, '\0');
    for (size_t k = 0; k < bits.size(); ++k)
        if (bits[k])
            packed[k / 8] = static_cast<char>(packed[k / 8] | (0x80 >> (k % 8)));
    return packed;
}

// Random stretches, zero runs and repeats of earlier bytes (some overlapping, some out of reach).
std::string MixedData(size_t size, unsigned seed)
{
    // The same seed gives the same numbers on every platform, so a failing size can be run again.
    std::mt19937 random(seed);
    std::string data;
    while (data.size() < size) {
        switch (random() % 3) {
        case 0:
            for (unsigned n = 1 + random() % 40; n > 0; --n)
                data += static_cast<char>(random());
            break;
        case 1:
            data.append(1 + random() % 300, '\0');
            break;
        default:
            // With nothing written yet there is nothing to repeat, and the modulo below would
            // divide by zero.
            if (data.empty())
                break;
            // Up to 200 back, while the encoder looks only 127 back, so some repeats have to be
            // packed by other means.
            const size_t distance = 1 + random() % std::min<size_t>(data.size(), 200);
            for (size_t n = 2 + random() % 150; n > 0; --n)
                data += data[data.size() - distance];
        }
    }
    // The last stretch usually overshoots, so it is cut to the exact size.
    data.resize(size);
    return data;
}

// Gives bytes with few repeats, which pack mostly as literals and so come out about an eighth
// larger than they went in.
std::string RandomData(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (char& c : data)
        c = static_cast<char>(random());
    return data;
}

// ---------------------------------------------------------------------------------------------------
struct ExactCase
{
    const char* name;
    std::string plain;
    std::string packed;
};

// GoogleTest finds this by its name and argument type and prints the case's name instead of its
// raw bytes.
void PrintTo(const ExactCase& c, std::ostream* os)
{
    *os << c.name;
}

class LZSSExact : public ::testing::TestWithParam<ExactCase>
{
};

TEST_P(LZSSExact, PacksToTheExactBytes)
{
    EXPECT_EQ(Pack(GetParam().plain), GetParam().packed);
}

TEST_P(LZSSExact, UnpacksToTheInput)
{
    EXPECT_EQ(Unpack(GetParam().packed), GetParam().plain);
}

// For the 200 z: one literal, a copy of 129 from position 127, then a copy of the last 70. That
// one starts at buffer index 257 and reads from 256, which is ring position 0, hence the zero bits
// before its length of 68 (70 less 2).
INSTANTIATE_TEST_SUITE_P(
    Examples, LZSSExact,
    ::testing::Values(ExactCase{"ThreeLiterals", "abc", Bytes({0xB0, 0xD8, 0xAC, 0x60})},
                      ExactCase{"RepeatOfTheByteJustWritten", "aaaa", Bytes({0xB0, 0x9F, 0xC0, 0x80})},
                      ExactCase{"LeadingSpacesFromThePresetRing", "  x", Bytes({0x3F, 0x00, 0xBC, 0x00})},
                      ExactCase{"LongRunInTwoCopies", std::string(200, 'z'),
                                Bytes({0xBD, 0x1F, 0xFF, 0x80, 0x22, 0x00})},
                      ExactCase{"Empty", "", ""}),
    CaseName());

// ---------------------------------------------------------------------------------------------------
struct RoundTripCase
{
    size_t size;
    bool random;
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << (c.random ? "random " : "mixed ") << c.size;
}

class LZSSRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(LZSSRoundTrip, MatchesThePlainEncoderAndUnpacksToTheInput)
{
    const RoundTripCase& c = GetParam();
    const std::string plain = c.random ? RandomData(c.size, 7) : MixedData(c.size, static_cast<unsigned>(c.size));
    const std::string packed = Pack(plain);
    // Unpacking alone would not notice a poorer choice of items, since any valid stream gives the
    // input back.
    EXPECT_EQ(packed, ReferencePack(plain));
    EXPECT_EQ(Unpack(packed), plain);
}

// Around the first slide (385 bytes fit at first), the window's size and several slides later.
INSTANTIATE_TEST_SUITE_P(
    AcrossWindowSlides, LZSSRoundTrip,
    ::testing::Values(RoundTripCase{1, false}, RoundTripCase{255, false}, RoundTripCase{256, false},
                      RoundTripCase{257, false}, RoundTripCase{384, false}, RoundTripCase{385, false},
                      RoundTripCase{386, false}, RoundTripCase{511, false}, RoundTripCase{512, false},
                      RoundTripCase{513, false}, RoundTripCase{768, false}, RoundTripCase{1024, false},
                      RoundTripCase{1280, false}, RoundTripCase{1281, false}, RoundTripCase{65536, false},
                      RoundTripCase{385, true}, RoundTripCase{1024, true}, RoundTripCase{65537, true}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) {
        // Test names must be unique, and sizes 385 and 1024 occur in both kinds.
        return (info.param.random ? "Random" : "Mixed") + std::to_string(info.param.size);
    });

// ---------------------------------------------------------------------------------------------------
// The encoder searches many positions at once for the current pair of bytes; its choice of item must stay the
// plain search's.
struct SearchCase
{
    const char* name;
    std::string plain;
};

void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

class LZSSSearch : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(LZSSSearch, ChoosesTheSameItemsAsThePlainSearch)
{
    const std::string packed = Pack(GetParam().plain);
    // Compared inside EXPECT_TRUE so that a mismatch does not print both strings, which can be
    // tens of thousands of bytes long.
    EXPECT_TRUE(packed == ReferencePack(GetParam().plain)) << "the packed bytes differ";
    EXPECT_TRUE(Unpack(packed) == GetParam().plain);
}

// Processors with AVX2 take the wide search; the one every x86-64 has must choose the same items.
TEST_P(LZSSSearch, TheNarrowSearchChoosesTheSameItemsAsThePlainSearch)
{
    LZSSCodec::UseNarrowSearchOnly(true);
    const std::string packed = Pack(GetParam().plain);
    // The switch is static and holds for every codec, so it is put back before anything else runs.
    LZSSCodec::UseNarrowSearchOnly(false);
    EXPECT_TRUE(packed == ReferencePack(GetParam().plain)) << "the packed bytes differ";
}

std::vector<SearchCase> SearchCases()
{
    std::string text;
    for (int k = 0; text.size() < 5000; ++k)
        text += "the song grid holds clip " + std::to_string(k % 37) + " on track " + std::to_string(k % 99) + ". ";
    // Equal matches at several distances: the nearest must win, a farther one only when strictly longer.
    std::string ties;
    for (int k = 0; ties.size() < 4000; ++k)
        ties += std::string("abcab") + static_cast<char>('a' + k % 3) + "cabca" + static_cast<char>('0' + k % 7);
    // Copies of exactly 129 bytes and more, at every distance up to 127, across many slides.
    std::string longest;
    std::mt19937 random(3);
    while (longest.size() < 20000) {
        const size_t distance = 1 + random() % 127;
        if (longest.size() < distance) {
            longest += static_cast<char>(random());
            continue;
        }
        // The limit is drawn anew on each pass, so the run ends at the first draw that n has
        // reached. It is at least 129 bytes long in any case.
        for (size_t n = 0; n < 129 + random() % 140; ++n)
            longest += longest[longest.size() - distance];
        longest += static_cast<char>(random());
    }
    // Repeats exactly 127 and 128 bytes back, just inside and just outside the search.
    std::string edge;
    for (int k = 0; edge.size() < 6000; ++k) {
        const std::string block = RandomData(128, static_cast<unsigned>(k));
        // The first 127 bytes occur three times at a distance of 127, the farthest the search
        // goes. The final block repeats the one before it from 128 back, one too far.
        edge += block.substr(0, 127) + block.substr(0, 127) + block + block;
    }
    std::string pairs; // few distinct pairs: long chains to walk
    for (int k = 0; pairs.size() < 8000; ++k)
        pairs += static_cast<char>("ab"[(k * k + k / 3) % 2]);
    return {
        {"Runs", std::string(3000, 'r') + std::string(300, '\0') + std::string(1000, ' ') + std::string(2, 'x')},
        {"Text", text},
        {"RandomBytes", RandomData(10000, 9)},
        {"RandomBytesThroughSeveralOutputBuffers", RandomData(60000, 5)},
        {"NearestOfEqualMatches", ties},
        {"LongestCopies", longest},
        {"SearchEdge", edge},
        {"RingWrapAround", MixedData(70000, 12)},
        {"TwoLetterChains", pairs},
        {"SpacesAfterThePresetRing", std::string(126, ' ') + "x" + std::string(300, ' ')},
    };
}

INSTANTIATE_TEST_SUITE_P(Inputs, LZSSSearch, ::testing::ValuesIn(SearchCases()),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST(LZSS, LongRunsAcrossSlidesRoundTrip)
{
    // Each run is longer than several full copies, and each change of byte forces the search to
    // start over.
    const std::string plain = std::string(1000, 'z') + std::string(700, ' ') + std::string(513, '\0');
    const std::string packed = Pack(plain);
    EXPECT_EQ(packed, ReferencePack(plain));
    EXPECT_EQ(Unpack(packed), plain);
}

TEST(LZSS, PacksFromTheStreamsCurrentPosition)
{
    const std::string plain = MixedData(2000, 3);
    WriteWholeFile(Path("plain.bin"), plain);
    FILE* in = std::fopen(Path("plain.bin").c_str(), "rb");
    // The 264 bytes before this position must not appear in the packed data.
    ASSERT_EQ(std::fseek(in, 264, SEEK_SET), 0);
    FILE* out = std::fopen(Path("packed.bin").c_str(), "wb");
    EXPECT_EQ(LZSSCodec().Compress(in, out), S_OK);
    std::fclose(in);
    EXPECT_EQ(ReadWholeFile(Path("packed.bin")), ReferencePack(plain.substr(264)));
}

TEST(LZSS, OneCodecPacksAndUnpacksRepeatedly)
{
    // The short second input would pack or unpack differently if anything of the first 900 bytes
    // were left in the codec.
    LZSSCodec codec;
    for (const std::string& plain : {MixedData(900, 1), std::string("abc")}) {
        WriteWholeFile(Path("plain.bin"), plain);
        FILE* in = std::fopen(Path("plain.bin").c_str(), "rb");
        FILE* out = std::fopen(Path("packed.bin").c_str(), "wb");
        ASSERT_EQ(codec.Compress(in, out), S_OK);
        std::fclose(in);
        in = std::fopen(Path("packed.bin").c_str(), "rb");
        // The handle can be reused without a close, because the successful Compress has closed it.
        out = std::fopen(Path("unpacked.bin").c_str(), "wb");
        ASSERT_EQ(codec.Decompress(in, out), S_OK);
        std::fclose(in);
        std::fclose(out);
        EXPECT_EQ(ReadWholeFile(Path("unpacked.bin")), plain);
    }
}

TEST(LZSS, RingPositionsNotYetWrittenReadAsZeroOnEveryUse)
{
    // A copy of 10 bytes from ring position 250 as the first item: six positions nothing has written yet,
    // then the preset spaces at 0 to 3.
    const std::string reachesAhead = Bytes({0x7D, 0x08});
    // The bits are 0, 11111010 and 0001000: a copy from 250 with a stored length of 8, so 10
    // bytes.
    const std::string expected = std::string(6, '\0') + "    ";
    LZSSCodec codec;
    auto unpack = [&codec](const std::string& packed, HRESULT result) {
        WriteWholeFile(Path("packed.bin"), packed);
        FILE* in = std::fopen(Path("packed.bin").c_str(), "rb");
        FILE* out = std::fopen(Path("unpacked.bin").c_str(), "wb");
        EXPECT_EQ(codec.Decompress(in, out), result);
        std::fclose(in);
        std::fclose(out);
        return ReadWholeFile(Path("unpacked.bin"));
    };
    EXPECT_EQ(unpack(reachesAhead, S_OK), expected) << "a new codec";

    // Fills the codec's window with x, so that a ring not reset before unpacking would show x in
    // place of the zeros.
    WriteWholeFile(Path("plain.bin"), std::string(600, 'x'));
    FILE* in = std::fopen(Path("plain.bin").c_str(), "rb");
    FILE* out = std::fopen(Path("packed.bin").c_str(), "wb");
    ASSERT_EQ(codec.Compress(in, out), S_OK);
    std::fclose(in);
    EXPECT_EQ(unpack(reachesAhead, S_OK), expected) << "after packing";

    // The run of 200 z cut inside its last copy: 130 bytes of z fill the ring before the failure.
    EXPECT_EQ(unpack(Bytes({0xBD, 0x1F, 0xFF, 0x80, 0x22}), E_FAIL), std::string(130, 'z'));
    EXPECT_EQ(unpack(reachesAhead, S_OK), expected) << "after a failed unpack";
}

// Streams of items the packer never makes too (copies from anywhere in the ring, wrapping past its end, reaching
// the bytes they produce at every distance, runs across the output buffer's flushes), against the ring decoder
// written plainly.
struct ItemStream
{
    std::string packed;
    std::string plain;
};

// Builds a packed stream and its expected output side by side: each item goes into the bits and is
// played at once on a ring of its own. A literal comes up in about literalPercent of 100 items,
// and the rest are copies.
ItemStream RandomItems(size_t items, unsigned seed, unsigned literalPercent)
{
    std::mt19937 random(seed);
    std::vector<bool> bits;
    auto put = [&bits](unsigned value, int count) {
        for (int bit = count - 1; bit >= 0; --bit)
            bits.push_back((value >> bit) & 1);
    };
    uint8_t ring[256];
    std::memset(ring, ' ', 127);
    std::memset(ring + 127, 0, 129);
    unsigned write = 127;
    ItemStream stream;
    for (size_t n = 0; n < items; ++n) {
        if (random() % 100 < literalPercent) {
            const unsigned value = random() % 256;
            put(1, 1);
            put(value, 8);
            stream.plain += static_cast<char>(value);
            ring[write] = static_cast<uint8_t>(value);
            write = (write + 1) % 256;
            continue;
        }
        // Short distances often, so copies that repeat what they produce are common.
        const unsigned back = random() % 2 ? 1 + random() % 20 : 1 + random() % 256;
        // A distance of 256 gives the write position itself, the oldest byte in the ring.
        const unsigned position = (write + 256 - back) % 256;
        const unsigned count = random() % 128;
        put(0, 1);
        put(position, 8);
        put(count, 7);
        // Each byte is stored before the next is read, so a copy longer than its distance repeats
        // its own output. Fetching the whole stretch first would give other bytes.
        for (unsigned k = 0; k < count + 2; ++k) {
            const uint8_t value = ring[(position + k) % 256];
            stream.plain += static_cast<char>(value);
            ring[write] = value;
            write = (write + 1) % 256;
        }
    }
    stream.packed.assign((bits.size() + 7) / 8, '\0');
    for (size_t k = 0; k < bits.size(); ++k)
        if (bits[k])
            stream.packed[k / 8] = static_cast<char>(stream.packed[k / 8] | (0x80 >> (k % 8)));
    return stream;
}

TEST(LZSS, UnpacksEveryKindOfItemAsThePlainRingDecoder)
{
    // With no literals at all, the output can hold only the preset spaces and zeros.
    for (unsigned literalPercent : {0u, 10u, 50u, 95u}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            const ItemStream stream = RandomItems(3000 + 500 * seed, seed, literalPercent);
            ASSERT_EQ(Unpack(stream.packed), stream.plain) << literalPercent << "% literals, seed " << seed;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
struct DamagedCase
{
    const char* name;
    std::string packed;
    std::string decodedBefore;
};

void PrintTo(const DamagedCase& c, std::ostream* os)
{
    *os << c.name;
}

class LZSSDamaged : public ::testing::TestWithParam<DamagedCase>
{
};

TEST_P(LZSSDamaged, FailsAfterWritingWhatWasWhole)
{
    std::string plain;
    EXPECT_EQ(Unpack(GetParam().packed, &plain), E_FAIL);
    EXPECT_EQ(plain, GetParam().decodedBefore);
}

// The cut cases stop inside an item: three bytes hold two literals (18 bits) and 6 bits of a
// third, or one literal and 15 of a copy's 16 bits. In the last case all three literals are whole,
// in 27 bits, but one of the 5 spare bits is set, so the text is written and the result is still a
// failure.
INSTANTIATE_TEST_SUITE_P(
    Streams, LZSSDamaged,
    ::testing::Values(DamagedCase{"LiteralCut", Bytes({0xB0, 0xD8, 0xAC}), "ab"},
                      DamagedCase{"CopyCut", Bytes({0xBD, 0x1F, 0xFF}), "z"},
                      DamagedCase{"FirstItemCut", Bytes({0xB0}), ""},
                      DamagedCase{"PaddingNotZero", Bytes({0xB0, 0xD8, 0xAC, 0x61}), "abc"}),
    CaseName());

TEST(LZSS, EveryCutOfAStreamUnpacksToAPrefix)
{
    const std::string plain = MixedData(3000, 11);
    const std::string packed = Pack(plain);
    for (size_t cut = 0; cut < packed.size(); cut += 7) {
        std::string unpacked;
        // The result is left unchecked because a cut can be a valid stream: the one at 0 is empty
        // and unpacks to nothing with success.
        Unpack(packed.substr(0, cut), &unpacked);
        ASSERT_LE(unpacked.size(), plain.size());
        ASSERT_EQ(unpacked, plain.substr(0, unpacked.size())) << "cut at " << cut;
    }
}

// ---------------------------------------------------------------------------------------------------
class LZSSWriteFailure : public ::testing::TestWithParam<size_t>
{
};

// Small outputs fail only when the buffer is flushed at the end, large ones while items are written.
TEST_P(LZSSWriteFailure, PackingIntoAFullDeviceFailsAndLeavesTheStreamOpen)
{
    WriteWholeFile(Path("plain.bin"), RandomData(GetParam(), 5));
    FILE* in = std::fopen(Path("plain.bin").c_str(), "rb");
    // On Linux every write to this device fails for lack of space. The C library's own buffer can
    // hide that until it is flushed, so the codec has to notice a failed flush too.
    FILE* out = std::fopen("/dev/full", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(LZSSCodec().Compress(in, out), E_FAIL);
    std::fclose(in);
    // Closing here is right only because the failed Compress left the stream open.
    std::fclose(out);
}

TEST_P(LZSSWriteFailure, UnpackingIntoAFullDeviceFails)
{
    // Packing goes to an ordinary file and must succeed, so the failure below comes from unpacking
    // alone.
    WriteWholeFile(Path("packed.bin"), Pack(RandomData(GetParam(), 5)));
    FILE* in = std::fopen(Path("packed.bin").c_str(), "rb");
    FILE* out = std::fopen("/dev/full", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(LZSSCodec().Decompress(in, out), E_FAIL);
    std::fclose(in);
    std::fclose(out);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LZSSWriteFailure, ::testing::Values(3, 100000),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::to_string(info.param) + "Bytes"; });

TEST(LZSS, AnUnreadableInputFails)
{
    // A stream opened only for writing cannot be read from.
    for (auto run : {&LZSSCodec::Compress, &LZSSCodec::Decompress}) {
        // The file is empty as well, and an empty input packs with success, so the codec must tell
        // a read error from the end of the file.
        FILE* in = std::fopen(Path("writeonly.bin").c_str(), "wb");
        FILE* out = std::fopen(Path("target.bin").c_str(), "wb");
        LZSSCodec codec;
        EXPECT_EQ((codec.*run)(in, out), E_FAIL);
        std::fclose(in);
        std::fclose(out);
    }
}

TEST(LZSS, NullStreamsFailAndTouchNothing)
{
    FILE* out = std::fopen(Path("target.bin").c_str(), "wb");
    LZSSCodec codec;
    EXPECT_EQ(codec.Compress(nullptr, out), E_FAIL);
    EXPECT_EQ(codec.Decompress(nullptr, out), E_FAIL);
    // The valid stream now stands in the input's place, and it too must be left open and unmoved.
    EXPECT_EQ(codec.Compress(out, nullptr), E_FAIL);
    EXPECT_EQ(codec.Decompress(out, nullptr), E_FAIL);
    // Still open and empty.
    EXPECT_EQ(std::ftell(out), 0);
    std::fclose(out);
}

} // namespace
