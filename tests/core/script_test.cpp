// The script language: tokens, preprocessing, trees and lookups, from small scripts on disk.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "common/case_name.h"
#include "common/debug_log_text.h"
#include "common/test_environment.h"
#include "core/lexer.h"
#include "core/script.h"

namespace {


// "Name=value{children};" for every node of a level, children nested.
std::string Dump(const ScriptNode* node)
{
    std::string text;
    // Siblings are walked in a loop and only children recurse, so the call depth equals the
    // nesting of the script. That suits the small cases here but not a tree nested thousands deep.
    // A node with both a value and a block shows the value first, as in "Menu=String:
    // File{Item=Integer: 1;};".
    for (; node; node = node->next) {
        text += node->GetName();
        if (node->value)
            text += "=" + node->value->ToString();
        if (node->child)
            text += "{" + Dump(node->child) + "}";
        text += ";";
    }
    return text;
}

// Shows the tokens kept in the script, whether or not they made sense as a tree. Every description
// ends in a bar, the last one too.
std::string Types(const Script& script)
{
    std::string text;
    for (const Token& token : script.GetTokens())
        text += token.ToString() + "|";
    return text;
}

// A lexer set up as the program's, but with macros of its own.
struct ProgramLexer : Lexer
{
    // Line ends are dropped unless asked for. A #define needs them to know where its macro stops,
    // so the cases with #define that should work pass true.
    explicit ProgramLexer(bool keepLineEnds = false)
    {
        Init(true);
        SetComments(true);
        SetPreprocess(true);
        SetKeepLineEnds(keepLineEnds);
    }
};

void LoadText(Lexer& lexer, const std::string& text, Script& script, const char* name = "Scripts\\case.script")
{
    std::string native = name;
    // Scripts are named with backslashes, but the file is written under the test folder with
    // forward slashes. The lexer still gets the name as it was passed, which is why the log lines
    // expected below contain "Scripts\\case.script". Loads that share the default name overwrite
    // one another's file.
    for (char& c : native)
        if (c == '\\')
            c = '/';
    WriteWholeFile(TestFolder() + native, text);
    lexer.LoadScript(name, script, true);
}

// ---------------------------------------------------------------------------------------------------
// Scripts against their trees and their log lines
// ---------------------------------------------------------------------------------------------------

struct TreeCase
{
    const char* name;
    const char* text;
    const char* tree;
    const char* logged;  // a line the load writes, or null for a clean load
    // The default lets most rows of the table leave this field out.
    bool keepLineEnds = false;
};

void PrintTo(const TreeCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScriptTree : public ::testing::TestWithParam<TreeCase>
{
};

// The log mark is taken before the load, so only messages of this load count. A case with an
// expected message passes if the message occurs anywhere among them, while a clean case must write
// nothing at all.
TEST_P(ScriptTree, BuildsTheTree)
{
    const TreeCase& c = GetParam();
    ProgramLexer lexer(c.keepLineEnds);
    Script script;
    const DebugLogMark log;
    LoadText(lexer, c.text, script);
    EXPECT_EQ(Dump(script.GetRoot()), c.tree);
    if (c.logged)
        EXPECT_NE(log.Since().find(c.logged), std::string::npos) << log.Since();
    else
        EXPECT_EQ(log.Since(), "");
}

// A faulty statement costs its rest up to the semicolon, and reading goes on behind it. A vector
// always takes the seven tokens after its keyword, whatever they are: for "vector(1, 2); B = 3;"
// these are ( 1 , 2 ) ; B, so B is lost and C is the next node. A string left open at its line end
// vanishes, so A takes the next token, B, as its value. Integers in decimal are clamped,
// 99999999999 to 2147483647, but hexadecimal ones keep their 32 bits, so 0xffffffff reads as -1.
const TreeCase kTreeCases[] = {
    {"Numbers", "A = 12;\nB = -12;\nC = 1.5;\nD = .5;\nE = 0x1F;\nF = 1.2.3;\nG = 0xffffffff;\n",
     "A=Integer: 12;B=Integer: -12;C=Real: 1.5;D=Real: 0.5;E=Integer: 31;F=Real: 1.2;G=Integer: -1;", nullptr},
    {"HugeIntegerIsClamped", "A = 99999999999;\n", "A=Integer: 2147483647;", nullptr},
    {"HexPrefixAloneIsAName", "A = 0x;\n", "A=Variable: 0x;", nullptr},
    {"NegativeDotIsAnOperator", "\nLevel = -.5;\n", "Level=Operator: -;",
     "Script syntax error at token: Operator: - at line 1 in file Scripts\\case.script\n"},
    {"Strings", "Name = \"Hello, world\";\nQuote = \"a\\\"b\";\nEmpty = \"\";\nCode = \"x = 1; // no\";\n",
     "Name=String: Hello, world;Quote=String: a\\\"b;Empty=String: ;Code=String: x = 1; // no;", nullptr},
    {"StringOpenAtLineEndIsDropped", "A = \"open\nB = 2;\n", "A=Variable: B;",
     "Script syntax error at token: Operator: = at line 1"},
    {"Booleans", "On = true;\nOff = false;\n", "On=Boolean: true;Off=Boolean: false;", nullptr},
    {"Vectors", "Colour = vector(255, 0, 128);\nPos = vector(-1.5, .25, 3);\n",
     "Colour=Vector: (255.000000, 0.000000, 128.000000);Pos=Vector: (-1.500000, 0.250000, 3.000000);", nullptr},
    {"VectorWithTooFewValuesTakesSevenTokens", "A = vector(1, 2);\nB = 3;\nC = 4;\n",
     "A=Vector: (1.000000, 2.000000, 0.000000);C=Integer: 4;", "Missing closing paren in vector definition.\n"},
    {"TrailingVectorCutShort", "A = 1;\nColour = vector(1, 2\n",
     "A=Integer: 1;Colour=Vector: (1.000000, 2.000000, 0.000000);", "Missing comma in vector definition.\n"},
    {"TrailingVectorKeywordAlone", "A = vector\n", "A=Vector: (0.000000, 0.000000, 0.000000);",
     "Missing opening paren in vector definition.\n"},
    {"LineComments", "A = 1; // B = 2;\n// C = 3;\nD = 4;\n", "A=Integer: 1;D=Integer: 4;", nullptr},
    {"BlockComments", "A = 1; /* B = 2;\nC = 3;\nD */ E = 5;\n", "A=Integer: 1;E=Integer: 5;", nullptr},
    {"QuotedCommentEndInsideBlockCommentIsHidden", "/* a \"*/\" b */ C = 1;\n", "C=Integer: 1;", nullptr},
    {"QuoteLeftOpenInsideBlockCommentHidesItsEnd", "/* it\"s */\nA = 1;\n*/ B = 2;\n", "B=Integer: 2;", nullptr},
    {"LineCommentInsideBlockCommentHidesItsEnd", "/* x // */ still hidden\n*/ F = 6;\n", "F=Integer: 6;", nullptr},
    {"NestedBlocks", "Panel { Button { X = 1; } Button { X = 2; } }\nAfter = 3;\n",
     "Panel{Button{X=Integer: 1;};Button{X=Integer: 2;};};After=Integer: 3;", nullptr},
    {"ValueAndBlock", "Menu = \"File\" { Item = 1; }\n", "Menu=String: File{Item=Integer: 1;};", nullptr},
    {"NameOnly", "Flag;\nNext = 1;\n", "Flag;Next=Integer: 1;", nullptr},
    {"MissingEquals", "\nA 5;\nB = 2;\n", "A;B=Integer: 2;", "Script syntax error at token: Integer: 5 at line 1"},
    {"MissingSemicolon", "\nA = 1 B = 2;\n", "A=Integer: 1;", "Script syntax error at token: Variable: B at line 1"},
    {"StrayClosingBraceIsIgnored", "A = 1;\nB { C = 2; }\n}\nD = 3;\n",
     "A=Integer: 1;B{C=Integer: 2;};D=Integer: 3;", "Script: ignoring \"}\" outside any block: Operator: } at line 2"},
    {"UnclosedBlockKeepsItsNodes", "A { B = 1;\n", "A{B=Integer: 1;};", nullptr},
    {"LastLineWithoutLineFeedIsLost", "A = 1;\nB = 2;", "A=Integer: 1;", nullptr},
    {"SlashNIsALineEndThatGoes", "X = a/net;\n", "X=Variable: a;", "Script syntax error at token: Variable: et"},
    {"CarriageReturnsAreBlanks", "A = 1;\r\nB = 2;\r\n", "A=Integer: 1;B=Integer: 2;", nullptr},
    {"GuidConstant",
     "DEFINE_GUID(PluginId, 0x12345678, 0x9abc, 0xdef0, 1, 2, 3, 4, 5, 6, 7, 0xff);\nId = PluginId;\n",
     "Id=Guid: {12345678-9abc-def0-0102-0304050607ff};", nullptr},
    {"GuidCutShortDefinesNothing", "A = 1;\nDEFINE_GUID(G, 1, 2\n", "A=Integer: 1;",
     "Missing comma in GUID definition.\n"},
    {"GuidWithAFaultyName", "DEFINE_GUID(\"G\", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);\nG = 1;\n", "G=Integer: 1;",
     "Invalid GUID name in GUID definition.\n"},
    {"DefineStaysWithoutLineEnds", "#define W 5\nA = W;\n", "#=Variable: W;",
     "Script syntax error at token: Keyword: define"},
    {"NoMacroIsExpandedAfterADefine",
     "DEFINE_GUID(G, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);\nBefore = G;\n#define X 1\nAfter = G;\n",
     "Before=Guid: {00000001-0002-0003-0405-060708090a0b};#=Variable: G;", "Script syntax error at token: Keyword: define"},
    {"DefineWithLineEnds", "#define W 5\nA = W;\n", "A=Integer: 5;", nullptr, true},
    {"MacroWithArguments", "#define PAIR(a, b) a = b\nPAIR(X, 7);\n", "X=Integer: 7;", nullptr, true},
    {"MacroCarriedOverALineEnd", "#define L \\\n 9\nC = L;\n", "C=Integer: 9;", nullptr, true},
    {"MacroArgumentListNeverClosed", "#define M(a b\nM = 1;\n", "M=Integer: 1;", "Syntax error in header macro.\n",
     true},
    {"EmptyFile", "", "", "Found empty script file - returning success\n"},
};

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptTree, ::testing::ValuesIn(kTreeCases),
                         CaseName());

// ---------------------------------------------------------------------------------------------------
// Tokens
// ---------------------------------------------------------------------------------------------------

TEST(ScriptTokens, DescribeEveryKind)
{
    ProgramLexer lexer(true);
    Script script;
    // With preprocessing off, the word include reaches the token list as a plain keyword instead
    // of being acted on. It must be switched off before the load, as the constructor of
    // ProgramLexer turned it on.
    lexer.SetPreprocess(false);
    LoadText(lexer, "include vector -> \"text\" 7 1.25 true name\n", script);
    EXPECT_EQ(Types(script), "Keyword: include|Keyword: vector|Operator: ->|String: text|Integer: 7|Real: 1.25|"
                             "Boolean: true|Variable: name|Operator: <newline>|");
}

// The copy has to own its three numbers: the source is overwritten with a token of another kind,
// and a copy sharing storage with it would change or dangle.
TEST(ScriptTokens, CopiesAreDeep)
{
    Token vector = Token::MakeVector(1, 2, 3, 4, 0);
    Token copy = vector;
    vector = Token::MakeText(TOKEN_STRING, "x", 1, 0, 0);
    EXPECT_EQ(copy.ToString(), "Vector: (1.000000, 2.000000, 3.000000)");
    // The line, the fourth argument of MakeVector, travels with the copy.
    EXPECT_EQ(copy.GetLine(), 4u);
    Token moved = std::move(vector);
    EXPECT_EQ(moved.ToString(), "String: x");
}

// Asking a token for the wrong kind of value writes an assertion to the log and carries on. The
// caller gets an empty text or a vector of zeros, never null, so it can use the result without a
// check.
TEST(ScriptTokens, WrongGetterAssertsAndGivesANeutralValue)
{
    const DebugLogMark log;
    const Token number = Token::MakeInteger(3, 0, 0);
    EXPECT_STREQ(number.GetText(), "");
    EXPECT_EQ(number.GetVector()[2], 0.0f);
    EXPECT_NE(log.Since().find("Assertion Failure in token.h Line "), std::string::npos);
}

// Macros belong to the lexer and not to the script, so a GUID defined while loading the first
// script is known when the same lexer loads the second.
TEST(ScriptTokens, GuidMacrosStayDefinedForLaterScripts)
{
    ProgramLexer lexer;
    Script first;
    LoadText(lexer, "DEFINE_GUID(Shared, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);\n", first, "Scripts\\first.script");
    Script second;
    LoadText(lexer, "\nId = Shared;\n", second, "Scripts\\second.script");
    // The first three values fill the groups of eight, four and four digits; the other eight are
    // one byte each, so 4 and 5 join into 0405.
    EXPECT_EQ(Dump(second.GetRoot()), "Id=Guid: {00000001-0002-0003-0405-060708090a0b};");
    // The constant keeps where it was defined.
    const Token* value = second.GetRoot()->value;
    EXPECT_EQ(second.DescribeToken(*value), value->ToString());
    // The second script lists the first one's file as well, because GetFile of the borrowed token
    // is an index into this list. The assertion on the size comes first, so that the indexing
    // below stays inside it.
    ASSERT_EQ(second.GetFileNames().size(), 2u);
    EXPECT_EQ(second.GetFileNames()[value->GetFile()], "Scripts\\first.script");
}

// ---------------------------------------------------------------------------------------------------
// Lookups and blocks
// ---------------------------------------------------------------------------------------------------

class ScriptLookup : public ::testing::Test
{
protected:
    // May be called more than once in a test: the lexer and the script are reused, and each load
    // replaces the tree.
    void Load(const std::string& text) { LoadText(lexer, text, script); }
    ProgramLexer lexer;
    Script script;
};

TEST_F(ScriptLookup, TypedGetters)
{
    Load("Int = 10;\nReal = 10.0;\nText = \"hi\";\nFlag = true;\nName = Arial;\nColour = vector(255, 128.9, 0);\n"
         "Negative = vector(-1, 256, 511.5);\n");
    int i = -1;
    float f = -1;
    std::string s = "untouched";
    bool b = false;
    uint32_t c = 0;
    EXPECT_TRUE(script.GetInt("Int", i));
    EXPECT_EQ(i, 10);
    // An integer can be read as a float, but a real is not read as an integer, even when it is
    // whole like 10.0.
    EXPECT_TRUE(script.GetFloat("Int", f));
    EXPECT_EQ(f, 10.0f);
    // Reset to a value the script does not hold, to show that a getter that fails leaves its
    // output untouched.
    i = -1;
    EXPECT_FALSE(script.GetInt("Real", i));
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(script.GetFloat("Real", f));
    EXPECT_TRUE(script.GetString("Text", s));
    EXPECT_EQ(s, "hi");
    // Arial without quotes is a variable token, not a string, so the getter refuses it and s keeps
    // the text read before.
    EXPECT_FALSE(script.GetString("Name", s));
    EXPECT_EQ(s, "hi");
    EXPECT_TRUE(script.GetBool("Flag", b));
    EXPECT_TRUE(b);
    // Int stands before Flag in the script and is still found after it: a lookup does not move the
    // cursor.
    EXPECT_FALSE(script.GetBool("Int", b));
    // The result is packed as alpha, red, green, blue with alpha at 0xFF. Fractions are cut off,
    // so 128.9 becomes 128, or 0x80.
    EXPECT_TRUE(script.GetColour("Colour", c));
    EXPECT_EQ(c, 0xFFFF8000u);
    // Components outside 0 to 255 are not clamped; only their low eight bits stay. -1 gives 0xFF,
    // 256 gives 0x00, and 511.5 is cut to 511, which leaves 0xFF.
    EXPECT_TRUE(script.GetColour("Negative", c));
    EXPECT_EQ(c, 0xFFFF00FFu);
    EXPECT_FALSE(script.GetColour("Text", c));
    EXPECT_EQ(script.FindNode("Name")->GetValueKind(), SCRIPT_VALUE_VARIABLE);
    EXPECT_EQ(script.FindNode("Colour")->GetValueKind(), SCRIPT_VALUE_VECTOR);
}

TEST_F(ScriptLookup, RealsBeyondTheFloatRangeBecomeInfinities)
{
    // One followed by 400 zeros is beyond the range of a double too, not just of a float. The ".0"
    // makes it a real; without it the number would be an integer and be clamped.
    const std::string huge = "1" + std::string(400, '0') + ".0";
    Load("Big = " + huge + ";\nSmall = -" + huge + ";\nInVector = vector(" + huge + ", 1, 2);\n");
    float f = 0;
    EXPECT_TRUE(script.GetFloat("Big", f));
    EXPECT_TRUE(std::isinf(f) && f > 0);
    EXPECT_TRUE(script.GetFloat("Small", f));
    EXPECT_TRUE(std::isinf(f) && f < 0);
    const ScriptNode* node = script.FindNode("InVector");
    // A failed lookup gives null, so the node is tested before its value is read, and the
    // assertions below stop the test before GetVector is called on the wrong kind of token.
    const Token* vector = node ? node->value : nullptr;
    ASSERT_NE(vector, nullptr);
    ASSERT_EQ(vector->GetType(), TOKEN_VECTOR);
    EXPECT_TRUE(std::isinf(vector->GetVector()[0]));
}

TEST_F(ScriptLookup, FailedLookupsAreLoggedWhenReportingIsOn)
{
    Load("A = 1;\n");
    // Marked after the load, so the log holds only what the lookup writes.
    DebugLogMark log;
    int value = 7;
    EXPECT_FALSE(script.GetInt("Missing", value));
    EXPECT_EQ(value, 7);
    EXPECT_NE(log.Since().find("Could not find node Missing\nin script Scripts\\case.script.\n"), std::string::npos);

    // This switch silences the message only; the lookup still fails in the same way. A second mark
    // is needed because the first one still covers the message about the same name.
    script.SetReportMissing(false);
    const DebugLogMark quiet;
    EXPECT_EQ(script.FindNode("Missing"), nullptr);
    EXPECT_EQ(quiet.Since(), "");
}

// Neither another case nor a mere beginning of the name is a match.
TEST_F(ScriptLookup, NamesMatchExactly)
{
    Load("Width = 1;\n");
    script.SetReportMissing(false);
    EXPECT_EQ(script.FindNode("width"), nullptr);
    EXPECT_EQ(script.FindNode("Widt"), nullptr);
    EXPECT_NE(script.FindNode("Width"), nullptr);
}

// NextBlock moves from one block to the next sibling of the same name, so a list of equal blocks
// is read with one EnterNode and repeated NextBlock calls, each putting the lookups at the start
// of the new block.
TEST_F(ScriptLookup, BlocksOfOneNameInARow)
{
    Load("Button = \"Play\" { X = 1; }\nButton = \"Stop\" { X = 2; }\nButton { X = 3; }\nEnd = 0;\n");
    int x = 0;
    ASSERT_TRUE(script.EnterNode("Button"));
    EXPECT_STREQ(script.GetBlockValue(), "Play");
    EXPECT_TRUE(script.GetInt("X", x));
    EXPECT_EQ(x, 1);
    ASSERT_TRUE(script.NextBlock());
    EXPECT_STREQ(script.GetBlockValue(), "Stop");
    EXPECT_TRUE(script.GetInt("X", x));
    EXPECT_EQ(x, 2);
    ASSERT_TRUE(script.NextBlock());
    // A block without a value gives null, which differs from a block whose value is an empty text.
    EXPECT_EQ(script.GetBlockValue(), nullptr);
    EXPECT_TRUE(script.GetInt("X", x));
    EXPECT_EQ(x, 3);
    // End has another name, so the run is over. The failed step does not leave the third block,
    // and LeaveNode still works once.
    EXPECT_FALSE(script.NextBlock());
    EXPECT_TRUE(script.LeaveNode());
    // At the top level there is nothing to leave, and the call reports that instead of moving.
    EXPECT_FALSE(script.LeaveNode());
    EXPECT_TRUE(script.GetInt("End", x));
    EXPECT_EQ(x, 0);
}

// A level is searched from the cursor forward and neither its parents nor its children are looked
// into. Inside Panel, Top is therefore out of reach, and Deep is hidden until Inner is entered.
TEST_F(ScriptLookup, LookupsSeeOnlyTheCursorOnward)
{
    Load("Top = 1;\nPanel { First = 1; Inner { Deep = 1; } Last = 2; }\nChildless;\n");
    script.SetReportMissing(false);
    ASSERT_TRUE(script.EnterNode("Panel"));
    EXPECT_EQ(script.FindNode("Top"), nullptr);
    EXPECT_EQ(script.FindNode("Deep"), nullptr);
    ASSERT_TRUE(script.EnterNode("Inner"));
    ASSERT_TRUE(script.LeaveNode());
    // Leaving Inner puts the cursor on Inner itself, so First lies behind it and Last ahead of it.
    EXPECT_EQ(script.FindNode("First"), nullptr);
    EXPECT_NE(script.FindNode("Last"), nullptr);
    // Goes back to the first child of the block being read, which makes First visible again.
    EXPECT_TRUE(script.RewindBlock());
    EXPECT_NE(script.FindNode("First"), nullptr);

    ASSERT_TRUE(script.LeaveNode());
    EXPECT_EQ(script.FindNode("Top"), nullptr);
    // The top level has no block to rewind: the cursor stays on Panel.
    EXPECT_FALSE(script.RewindBlock());
    EXPECT_EQ(script.FindNode("Top"), nullptr);
    EXPECT_NE(script.FindNode("Panel"), nullptr);
    // A node that exists but has no children cannot be entered, just like one that does not exist.
    EXPECT_FALSE(script.EnterNode("Childless"));
    EXPECT_FALSE(script.EnterNode("Nowhere"));
}

// A file that cannot be found counts as an empty one: the load succeeds and the queries on the
// script fail quietly or return null. A caller cannot tell the two apart from the return value.
TEST_F(ScriptLookup, MissingFileLoadsAsAnEmptyScript)
{
    const DebugLogMark log;
    EXPECT_TRUE(lexer.LoadScript("Scripts\\no such.script", script, true));
    EXPECT_EQ(script.GetRoot(), nullptr);
    EXPECT_TRUE(script.GetTokens().empty());
    int value = 5;
    EXPECT_FALSE(script.GetInt("Anything", value));
    EXPECT_FALSE(script.EnterNode("Block"));
    EXPECT_FALSE(script.LeaveNode());
    EXPECT_FALSE(script.NextBlock());
    EXPECT_EQ(script.GetBlockValue(), nullptr);
    EXPECT_EQ(value, 5);
    EXPECT_NE(log.Since().find("Found empty script file - returning success\n"), std::string::npos);
    // The load never gave the script a name, so the message shows the placeholder.
    EXPECT_NE(log.Since().find("Could not find node Anything\nin script <Unopened>.\n"), std::string::npos);
}

TEST_F(ScriptLookup, ReloadingReplacesTheTree)
{
    Load("A = 1;\n");
    Load("B = 2;\n");
    EXPECT_EQ(Dump(script.GetRoot()), "B=Integer: 2;");
    // The file list starts over with the tree; two loads leave one entry, not two.
    EXPECT_EQ(script.GetFileNames().size(), 1u);
}

// The text opens 200000 blocks without closing them and then puts 200000 siblings into the
// innermost one. The tree is thus very deep and very long at once, and code that used one stack
// frame for each level or sibling would run out of stack, in building it as well as in freeing it.
TEST_F(ScriptLookup, DeepAndLongTreesAreFreedWithoutRecursion)
{
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "A {\n";
    for (int i = 0; i < 200000; ++i)
        text += "B = 1;\n";
    // Dump must not be used on this tree, as it recurses once per level.
    Load(text);
    ASSERT_NE(script.GetRoot(), nullptr);
    script.Clear();
    EXPECT_EQ(script.GetRoot(), nullptr);
}

} // namespace
