// The token-file reader: pairs, escapes, long keys and values, the cursor and missing tokens.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "common/case_name.h"
#include "common/debug_log_text.h"
#include "common/test_environment.h"
#include "core/token_file.h"

namespace {

// Writes the text as a description file and reads it back.
TokenFile Read(const std::string& text)
{
    // Every call uses this one path, and the test of a missing required key expects it in the
    // alert.
    const std::string path = TestFolder() + "Bitmaps/test.dsc";
    WriteWholeFile(path, text);
    return TokenFile(path.c_str());
}

std::string Value(TokenFile& file, const char* key)
{
    // The second argument marks the key as optional, so a missing one raises no alert. A
    // successful lookup also moves the file's cursor.
    const TokenPair* pair = file.Find(key, true);
    return pair ? pair->value : "<none>";
}

TEST(TokenFile, ReadsPairsInFileOrderAndIgnoresOtherText)
{
    // Text outside brackets and quotes is skipped, including line breaks, so the value of HEIGHT
    // may stand two lines below its key.
    TokenFile file = Read("; sprites\n[WIDTH] = \"32\"\r\n[HEIGHT]\n\n  \"16\" [SPRITE]\"Knob\"");
    ASSERT_EQ(file.GetCount(), 3);
    EXPECT_EQ(file.GetPair(0).key, "WIDTH");
    EXPECT_EQ(file.GetPair(1).value, "16");
    EXPECT_EQ(file.GetPair(2).key, "SPRITE");
    EXPECT_EQ(file.GetPair(2).value, "Knob");
}

struct EscapeCase
{
    const char* name;
    const char* text;
    const char* key;
    const char* value;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the token text for a
// failed case instead of the raw bytes of the struct.
void PrintTo(const EscapeCase& c, std::ostream* os)
{
    *os << c.text;
}

class TokenFileEscapes : public ::testing::TestWithParam<EscapeCase>
{
};

TEST_P(TokenFileEscapes, KeepTheEscapedCharacterAndLoseTheBackslash)
{
    TokenFile file = Read(GetParam().text);
    // The checks below read pair 0, so an empty result has to end the test here.
    ASSERT_GE(file.GetCount(), 1);
    EXPECT_EQ(file.GetPair(0).key, GetParam().key);
    EXPECT_EQ(file.GetPair(0).value, GetParam().value);
}

// A backslash is consumed together with the character after it, so whether a quote closes the
// value depends on the pairs before it. In x\\\"y the first two give one backslash and the next
// two a quote, and the value goes on to y. In x\\\\" the four give two backslashes, the quote
// closes, and "y" is left over as other text.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenFileEscapes,
    ::testing::Values(EscapeCase{"QuoteInValue", R"([NAME] "say \"hi\"")", "NAME", R"(say "hi")"},
                      EscapeCase{"BracketsInKey", R"([A\]B\[C] "v")", "A]B[C", "v"},
                      EscapeCase{"BackslashBeforeDelimiter", R"([K] "C:\\")", "K", R"(C:\)"},
                      EscapeCase{"BackslashInside", R"([K] "a\\b\x")", "K", R"(a\bx)"},
                      EscapeCase{"DelimiterAtStart", R"([K] "v")", "K", "v"},
                      EscapeCase{"EscapedOpeningSkipped", R"(\[X] [K] "v")", "K", "v"},
                      EscapeCase{"EscapedBackslashThenEscapedQuote", R"([K] "x\\\"y")", "K", R"(x\"y)"},
                      EscapeCase{"TwoEscapedBackslashesThenTheQuote", R"([K] "x\\\\" "y")", "K", R"(x\\)"},
                      EscapeCase{"EscapedBackslashThenEscapedBracket", R"([A\\\]B] "v")", R"(A\]B)", "v"}),
    CaseName());

TEST(TokenFile, KeysAndValuesOfAnyLengthAreKeptWhole)
{
    const std::string key(300, 'K');
    // The escaped quote sits behind 5,000 characters, so the value must come back as 5000 + 1 +
    // 400 = 5,401 characters. Finding NEXT afterwards shows that reading went on at the right
    // place.
    const std::string value = std::string(5000, 'v') + "\\\"" + std::string(400, 'w');
    TokenFile file = Read("[" + key + "] \"" + value + "\" [NEXT] \"1\"");
    const TokenPair* pair = file.Find(key.c_str(), false);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->value, std::string(5000, 'v') + "\"" + std::string(400, 'w'));
    EXPECT_EQ(Value(file, "NEXT"), "1");
}

TEST(TokenFile, FindGivesTheFirstPairAndFindNextTheFollowingOnes)
{
    TokenFile file = Read(R"([B] "0" [A] "1" [A] "2")");
    // Find searches from the front and puts the cursor on pair 1. FindNext continues behind the
    // cursor, reaches pair 2, and leaves it there when nothing more matches.
    EXPECT_EQ(file.Find("A", false)->value, "1");
    EXPECT_EQ(file.FindNext("A")->value, "2");
    EXPECT_EQ(file.FindNext("A"), nullptr);
    EXPECT_EQ(file.GetCursor(), 2);
    // The cursor stayed on the last A, so the B before it is not found again.
    EXPECT_EQ(file.FindNext("B"), nullptr);
}

TEST(TokenFile, AMissingOptionalKeyIsSilentAndResetsTheCursor)
{
    TokenFile file = Read(R"([A] "1" [A] "2")");
    file.Find("A", false);
    const DebugLogMark log;
    EXPECT_EQ(file.Find("DSCTYPE", true), nullptr);
    EXPECT_EQ(log.Since(), "");
    // Unlike a failed FindNext, a failed Find sets the cursor to -1, so the next FindNext starts
    // at pair 0 and gives "1" again.
    EXPECT_EQ(file.GetCursor(), -1);
    EXPECT_EQ(file.FindNext("A")->value, "1");
}

TEST(TokenFile, AMissingRequiredKeyRaisesAnAlert)
{
    TokenFile file = Read(R"([A] "1")");
    EXPECT_EQ(file.Find("WIDTH", false), nullptr);
    EXPECT_TRUE(DebugLogHas("Couldn't find token WIDTH in file " + TestFolder() + "Bitmaps/test.dsc"));
}

TEST(TokenFile, AMissingFileRaisesAnAlertAndHasNoPairs)
{
    const std::string path = TestFolder() + "Bitmaps/absent.dsc";
    TokenFile file(path.c_str());
    EXPECT_EQ(file.GetCount(), 0);
    EXPECT_EQ(file.Find("SPRITE", true), nullptr);
    EXPECT_TRUE(DebugLogHas("Could not open file " + path + "\n"));
}

TEST(TokenFile, AKeyWithoutAValueIsCountedButHoldsNothing)
{
    // The count includes a pair that was begun but has no value, and its key stays empty too. A
    // lookup of B therefore fails, and a loop up to GetCount must expect such an empty pair.
    TokenFile file = Read(R"([A] "1" [B] [C)");
    ASSERT_EQ(file.GetCount(), 2);
    EXPECT_EQ(file.GetPair(1).key, "");
    EXPECT_EQ(file.GetPair(1).value, "");
    EXPECT_EQ(file.Find("B", true), nullptr);
}

TEST(TokenFile, AnOpenValueAtTheEndIsNotStored)
{
    TokenFile file = Read(R"([A] "1" [B] "unfinished)");
    EXPECT_EQ(Value(file, "A"), "1");
    EXPECT_EQ(Value(file, "B"), "<none>");
    // An escaped backslash, then an escaped quote: the value is still open at the end.
    TokenFile escaped = Read(R"([A] "1" [B] "ab\\\")");
    EXPECT_EQ(Value(escaped, "B"), "<none>");
}

TEST(TokenFile, ProgramPathsAreMatchedIgnoringCase)
{
    WriteWholeFile(TestFolder() + "Bitmaps/Knobs.dsc", R"([WIDTH] "32")");
    // Both the folder and the file name differ in case from what was written, and the separator is
    // a backslash.
    TokenFile file((TestFolder() + "bitmaps\\KNOBS.DSC").c_str());
    EXPECT_EQ(Value(file, "WIDTH"), "32");
}

TEST(TokenPair, NumbersAreReadFromTheLeadingText)
{
    TokenFile file = Read(R"([N] "42px" [N] "abc" [F] "1.5" [F] "x" [N] "99999999999")");
    // Starts at -1 so that a result of 0 for "abc" shows that the number was really written.
    // Trailing text as in "42px" is ignored, and a number too large for an int is held at the
    // maximum.
    int number = -1;
    file.Find("N", false)->GetInt(&number);
    EXPECT_EQ(number, 42);
    file.FindNext("N")->GetInt(&number);
    EXPECT_EQ(number, 0);
    file.FindNext("N")->GetInt(&number);
    EXPECT_EQ(number, 2147483647);

    TokenFile floats = Read(R"([F] "1.5" [F] "x")");
    float real = -1.0f;
    // On a freshly read file the cursor stands before the first pair, so no Find is needed first.
    EXPECT_TRUE(floats.FindNextFloat("F", &real));
    EXPECT_FLOAT_EQ(real, 1.5f);
    // True means that a pair was found, not that its text is a number: "x" gives 0.
    EXPECT_TRUE(floats.FindNextFloat("F", &real));
    EXPECT_FLOAT_EQ(real, 0.0f);
    EXPECT_FALSE(floats.FindNextFloat("F", &real));

    const char* text = nullptr;
    floats.Find("F", false)->GetString(&text);
    EXPECT_STREQ(text, "1.5");
}

} // namespace
