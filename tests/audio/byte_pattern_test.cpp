// Byte-pattern search: a match needs one more byte behind it, and short buffers are never over-read.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "audio/byte_pattern.h"
#include "common/case_name.h"

namespace {

// The bytes on the heap, exactly as long as given, so that any read past them is caught.
std::unique_ptr<uint8_t[]> Exact(const std::string& text)
{
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[text.size()]);
    std::memcpy(bytes.get(), text.data(), text.size());
    return bytes;
}

struct Search
{
    const char* name;
    std::string buffer;
    const char* pattern;
    long found; // offset of the match, -1 for none
};

void PrintTo(const Search& search, std::ostream* out)
{
    *out << search.name;
}

class BytePattern : public ::testing::TestWithParam<Search>
{
};

TEST_P(BytePattern, FindsTheFirstMatchWithAByteBehindIt)
{
    const Search& search = GetParam();
    const auto bytes = Exact(search.buffer);
    const uint8_t* at = FindBytePattern(bytes.get(), search.pattern, search.buffer.size());
    if (search.found < 0) {
        EXPECT_EQ(at, nullptr);
    } else {
        EXPECT_EQ(at, bytes.get() + search.found);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BytePattern,
                         ::testing::Values(Search{"TagAtTheVeryEnd", "xxxxbar=", "bar=", -1},
                                           Search{"TagWithOneByteBehind", "xxxxbar=4", "bar=", 4},
                                           Search{"TagAtTheStart", "cue abc", "cue ", 0},
                                           Search{"FirstOfTwo", "..bar=1bar=2", "bar=", 2},
                                           Search{"BufferAsLongAsThePattern", "bar=", "bar=", -1},
                                           Search{"BufferShorterThanThePattern", "ba", "bar=", -1},
                                           Search{"PartialMatches", "babar=bar", "bar=", 2},
                                           Search{"NoMatch", "cue of nothing", "bar=", -1}),
                         CaseName());

TEST(BytePatternNull, NullBuffersFindNothing)
{
    EXPECT_EQ(FindBytePattern(nullptr, "cue ", 100), nullptr);
    const uint8_t one = 'x';
    EXPECT_EQ(FindBytePattern(&one, nullptr, 1), nullptr);
}

} // namespace
