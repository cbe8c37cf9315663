// The CSV reader, the CSV text table, the text manager and the shipped language table.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "common/debug_log_text.h"
#include "common/test_environment.h"
#include "core/csv_file.h"
#include "core/text_manager.h"
#include "core/text_table.h"
#include "language_table_fixture.h"

#ifdef __SANITIZE_ADDRESS__
// Declared by hand with C linkage so the name matches the function in the sanitizer runtime.
// HeapBytesInUse calls it under the same condition.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Writes a table into the test folder and returns its program path.
std::string WriteTable(const std::string& name, const std::string& contents)
{
    // The file is written through a forward-slash path below the test folder, but callers get a
    // relative path with a backslash, so their tests also exercise the lookup of program paths.
    // Reusing a name replaces the earlier contents, which the loops below rely on.
    WriteWholeFile(TestFolder() + "tables/" + name, contents);
    return "tables\\" + name;
}

// ---------------------------------------------------------------------------------------------------
// CSV fields

TEST(CSVFile, ReadsEachFieldsTextAndKeepsTheNextRow)
{
    // Quotes group text and are dropped, a doubled quote yields one quote even in an unquoted
    // field, and text after a closing quote is still appended, so "a"b reads as ab. Surrounding
    // spaces are kept, and byte 0x85 becomes three dots.
    const struct { const char* field; const char* expected; } cases[] = {
        {"plain", "plain"},
        {" spaced ", " spaced "},
        {"\"quoted\"", "quoted"},
        {"\"a, b\"", "a, b"},
        {"\"Say \"\"hi\"\", then go\"", "Say \"hi\", then go"},
        {"\"\"", ""},
        {"\"unclosed", "unclosed"},
        {"\"unclosed \"\"x\"\"", "unclosed \"x\""},
        {"\"", ""},
        {"a\"\"b", "a\"b"},
        {"\"a\"b", "ab"},
        {"wait\x85", "wait..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // The tested field ends its line, so an unclosed quote meets the line break directly. The
        // row count of 3 and the cell "next" show that the quote does not swallow the following
        // line.
        const std::string path = WriteTable("field.csv", std::string("A,B\nbefore,") + c.field + "\nnext,row\n");
        cCSVFile file(path.c_str());
        ASSERT_EQ(file.GetRows(), 3);
        ASSERT_EQ(file.GetColumns(), 2);
        // GetCell takes the column first and the row second, and row 0 is the header line.
        EXPECT_STREQ(file.GetCell(0, 1), "before");
        EXPECT_STREQ(file.GetCell(1, 1), c.expected);
        EXPECT_STREQ(file.GetCell(0, 2), "next");
    }
}

// ---------------------------------------------------------------------------------------------------
// CSV shape

TEST(CSVFile, RowsFollowLinesAndColumnsTheFirstLine)
{
    // A final line break adds no row, so "A,B" and "A,B\n" both have one. The first line alone
    // sets the column count: the one-cell rows x and y still leave 2 columns, a comma inside
    // quotes does not split, and an empty first line gives 0 columns.
    const struct { const char* contents; int rows; int columns; } cases[] = {
        {"", 0, 0},
        {"\n", 1, 0},
        {"A,B", 1, 2},
        {"A,B\n", 1, 2},
        {"A,B\nx\ny", 3, 2},
        {"A,\"x,y\",C\n", 1, 3},
        {"A,B\r\nx,y\r\n", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents);
        const std::string path = WriteTable("shape.csv", c.contents);
        cCSVFile file(path.c_str());
        EXPECT_EQ(file.GetRows(), c.rows);
        EXPECT_EQ(file.GetColumns(), c.columns);
    }
}

TEST(CSVFile, CarriageReturnsOfLineEndsAreDropped)
{
    // The carriage return inside "lone\rcr" is not followed by a line feed, so it stays part of
    // the cell and starts no new row.
    const std::string path = WriteTable("crlf.csv", "A,B\r\nx,y\r\nlone\rcr,z\r\n");
    cCSVFile file(path.c_str());
    EXPECT_STREQ(file.GetCell(1, 1), "y");
    EXPECT_STREQ(file.GetCell(0, 2), "lone\rcr");
}

TEST(CSVFile, ShortRowsGetEmptyCellsAndLongRowsAreCut)
{
    // Row 1 has one value for three columns, so its missing cells read as empty. Row 2 has five,
    // of which 4 and 5 are dropped: column 3 is empty, and "last" still begins row 3 instead of
    // being shifted by the surplus.
    const std::string path = WriteTable("ragged.csv", "A,B,C\nx\n1,2,3,4,5\nlast,row,here\n");
    cCSVFile file(path.c_str());
    ASSERT_EQ(file.GetRows(), 4);
    EXPECT_STREQ(file.GetCell(0, 1), "x");
    EXPECT_STREQ(file.GetCell(2, 1), "");
    EXPECT_STREQ(file.GetCell(2, 2), "3");
    EXPECT_STREQ(file.GetCell(0, 3), "last");
    EXPECT_STREQ(file.GetCell(3, 2), "");
    EXPECT_STREQ(file.GetCell(0, -1), "");
}

// Bytes the heap holds in use now, by the address sanitizer's count or glibc's.
size_t HeapBytesInUse()
{
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    // Like the sanitizer's figure, this is a running total and not the cost of one object, so a
    // caller has to subtract a reading taken beforehand.
    return mallinfo2().uordblks;
#endif
}

TEST(CSVFile, CellsGrowWithTheFileNotWithColumnsTimesRows)
{
    // 6 KB: a header of 2,000 empty column names over 2,000 empty lines and one short row.
    const std::string path =
        WriteTable("wide.csv", std::string(1999, ',') + "\n" + std::string(2000, '\n') + "a,b\n");
    // Taken after the path string exists, so that only what the reader allocates enters the
    // difference.
    const size_t before = HeapBytesInUse();
    {
        cCSVFile file(path.c_str());
        // Read while the file object is alive and before the checks run, since those could
        // allocate memory of their own.
        const size_t held = HeapBytesInUse() - before;
        ASSERT_EQ(file.GetColumns(), 2000);
        ASSERT_EQ(file.GetRows(), 2002);
        EXPECT_STREQ(file.GetCell(1, 2001), "b");
        EXPECT_STREQ(file.GetCell(1999, 2001), "");
        EXPECT_STREQ(file.GetCell(1999, 1000), "");
        // A full grid would have 2,000 x 2,002 = 4,004,000 cells, which breaks the limit of
        // 1,048,576 bytes even at one byte per cell. Rows must therefore store just the cells they
        // have, and GetCell must supply the empty text for the others.
        EXPECT_LT(held, size_t{1} << 20) << "a cell for every column of every row";
    }
}

TEST(CSVFile, MissingFileHasNoRowsOrColumns)
{
    cCSVFile file("tables\\no such file.csv");
    EXPECT_EQ(file.GetRows(), 0);
    EXPECT_EQ(file.GetColumns(), 0);
    EXPECT_STREQ(file.GetCell(0, 0), "");
}

// ---------------------------------------------------------------------------------------------------
// CSV text table

const char kTable[] =
    "English,English Verbose,German,German Verbose,Id\n"
    "Play,Starts the song,Abspielen,Startet das Lied,0\n"
    "Stop,,Halt,,1\n"
    ",Orphan detail,,,2\n"
    "\"Welcome to %app%, %app%!\",,Willkommen bei %app%,,3\n"
    "Short\n";

// Each Load rewrites the same file and builds a new table, so a change of language or application
// name in one test does not carry over to another.
class TextTable : public ::testing::Test
{
protected:
    std::unique_ptr<cCSVTextTable> Load(const char* language)
    {
        const std::string path = WriteTable("texts.csv", kTable);
        return std::make_unique<cCSVTextTable>(path.c_str(), 7, language);
    }
};

TEST_F(TextTable, CountIsTheRowsAndIdIsKept)
{
    auto table = Load("English");
    // The count includes the header row, while ids start at the first row below it. Six rows
    // therefore mean ids 0 to 4.
    EXPECT_EQ(table->GetCount(), 6);
    EXPECT_EQ(table->GetTableId(), 7);
}

TEST_F(TextTable, DetailedTextsAreMergedWithALineBreak)
{
    auto table = Load("English");
    // Mode 2 asks for the detailed text and mode 1 for the short one. The "^" between the two
    // parts is the line break.
    EXPECT_STREQ(table->GetTextForToolTipMode(0, 2), "Play^Starts the song");
    EXPECT_STREQ(table->GetTextForToolTipMode(0, 1), "Play");
    EXPECT_STREQ(table->GetPlainText(0), "Play");
    // A detailed text without a short one is not merged.
    EXPECT_STREQ(table->GetTextForToolTipMode(2, 2), "Orphan detail");
}

TEST(TextTableColumns, ASecondColumnOfOneLanguageLeavesItsDetailedTextsAlone)
{
    const std::string path = WriteTable("twice.csv", "English,English,English Verbose\nPlay,Again,Starts the song\n");
    // The first matching header wins, so the plain text comes from column 0 and not from "Again"
    // in column 1. The detailed column is found by its own name, although it does not directly
    // follow column 0.
    cCSVTextTable table(path.c_str(), 8, "English");
    EXPECT_STREQ(table.GetTextForToolTipMode(0, 2), "Play^Starts the song");
    EXPECT_STREQ(table.GetPlainText(0), "Play");
}

TEST_F(TextTable, AnEmptyDetailedCellNeverWins)
{
    auto table = Load("English");
    // Row 1 has an empty detailed cell and row 4 has none at all. Both fall back to the short text
    // without a trailing "^".
    EXPECT_STREQ(table->GetTextForToolTipMode(1, 2), "Stop");
    EXPECT_STREQ(table->GetTextForToolTipMode(4, 2), "Short");
}

TEST_F(TextTable, ShortRowsGiveEmptyTexts)
{
    auto table = Load("German");
    // Row 4 ends after its English cell. The German lookup gives an empty text and does not fall
    // back to "Short" from column 0.
    EXPECT_STREQ(table->GetPlainText(4), "");
    EXPECT_STREQ(table->GetTextForToolTipMode(4, 2), "");
}

TEST_F(TextTable, LanguageChoosesColumnsIgnoringCaseAndUnknownOnesTakeColumnZero)
{
    // "Id" has no column named "Id Verbose", so both column numbers are 4 and the text is not
    // joined to itself as "0^0". An unknown, empty or null language takes column 0 for both, so
    // the detailed text is plain "Play" even though column 1 holds English details.
    const struct { const char* language; int languageColumn; int detailedColumn; const char* plain; const char* detailed; } cases[] = {
        {"English", 0, 1, "Play", "Play^Starts the song"},
        {"german", 2, 3, "Abspielen", "Abspielen^Startet das Lied"},
        {"Id", 4, 4, "0", "0"},
        {"Klingon", 0, 0, "Play", "Play"},
        {"", 0, 0, "Play", "Play"},
        {nullptr, 0, 0, "Play", "Play"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language ? c.language : "(null)");
        auto table = Load(c.language);
        EXPECT_EQ(table->GetLanguageColumn(), c.languageColumn);
        EXPECT_EQ(table->GetDetailedColumn(), c.detailedColumn);
        EXPECT_STREQ(table->GetPlainText(0), c.plain);
        EXPECT_STREQ(table->GetTextForToolTipMode(0, 2), c.detailed);
    }
}

TEST_F(TextTable, AppNameReplacesTheFirstMarkOfEveryText)
{
    auto table = Load("English");
    table->ApplyAppName("Pulsemill");
    EXPECT_STREQ(table->GetPlainText(3), "Welcome to Pulsemill, %app%!");
    // No second ApplyAppName follows the switch, so the name has to reach texts outside the
    // language selected when it was applied.
    table->SelectLanguage("German");
    EXPECT_STREQ(table->GetPlainText(3), "Willkommen bei Pulsemill");
}

TEST_F(TextTable, IdsOutsideTheTableUseTheFirstOrLastRowAndAreLogged)
{
    // Ids 0 to 4 are the data rows of the table.
    const struct { int id; const char* text; const char* logged; } cases[] = {
        {-3, "Play", "Assertion Failure in TextManager Line 76\n"},
        {-1, "Play", "Assertion Failure in TextManager Line 76\n"},
        {0, "Play", ""},
        {4, "Short", ""},
        {5, "Short", "Assertion Failure in TextManager Line 77\n"},
        {99, "Short", "Assertion Failure in TextManager Line 77\n"},
    };
    auto table = Load("English");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Marked after loading and afresh for each case, so Since returns what this one lookup
        // logged.
        const DebugLogMark log;
        EXPECT_STREQ(table->GetPlainText(c.id), c.text);
        EXPECT_EQ(log.Since(), c.logged);
    }
}

TEST(TextTableWithoutTexts, EveryLookupGivesAnEmptyText)
{
    // Four ways to have no data rows: no file, a file without lines, a header alone, and lines
    // without columns. Clamping an id to the first or last row has no row to land on here.
    const struct { const char* name; const char* contents; } cases[] = {
        {"missing.csv", nullptr},
        {"empty.csv", ""},
        {"header.csv", "English,English Verbose\n"},
        {"blank.csv", "\n\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Null contents mean that the file is not written, and just its path is passed on.
        const std::string path = c.contents ? WriteTable(c.name, c.contents) : std::string("tables\\") + c.name;
        cCSVTextTable table(path.c_str(), -1, "English");
        table.ApplyAppName("Pulsemill");
        for (int id : {-1, 0, 1, 418}) {
            // The result must be a real empty string and not null, so that it can be used as text
            // without a check.
            ASSERT_NE(table.GetText(id), nullptr);
            EXPECT_STREQ(table.GetText(id), "");
            EXPECT_STREQ(table.GetPlainText(id), "");
            EXPECT_STREQ(table.GetTextForToolTipMode(id, 2), "");
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Text manager

class FixedTable : public cTextTable
{
public:
    // Keeps the pointer without copying the text, so the text must outlive the table; the tests
    // pass string literals. In the initializer, the inner name is the parameter and the outer one
    // the member.
    FixedTable(int id, const char* text) : cTextTable(id), text(text) {}
    void ApplyAppName(const char*) override {}
    const char* GetText(int) const override { return text; }
    const char* GetPlainText(int) const override { return text; }

private:
    const char* text;
};

TEST(TextManager, KeepsOneTablePerId)
{
    WriteWholeFile(TestFolder() + "Language/Language.csv", "English\nfrom the file\n");
    TextManager manager("English");
    // Removing the file straight after construction shows that the manager has already read it,
    // and leaves the folder without a language table for the tests that expect none.
    std::remove((TestFolder() + "Language/Language.csv").c_str());
    EXPECT_EQ(manager.GetTableCount(), 1);
    EXPECT_EQ(manager.FindTableIndex(LANGUAGE_TABLE_ID), 0);

    EXPECT_EQ(manager.AddTable(std::make_unique<FixedTable>(5, "five")), 1);
    // An id that is already present returns the index of the existing table, and the newcomer is
    // discarded: the count stays at 2 and the text stays "five". The same protects the language
    // table at index 0.
    EXPECT_EQ(manager.AddTable(std::make_unique<FixedTable>(5, "another five")), 1);
    EXPECT_EQ(manager.AddTable(std::make_unique<FixedTable>(LANGUAGE_TABLE_ID, "clash")), 0);
    EXPECT_EQ(manager.GetTableCount(), 2);

    // The second argument is the table's index in the list, not its id: the table with id 5 is
    // reached as index 1. FindTable, in contrast, takes the id.
    EXPECT_STREQ(manager.GetText(0, 0), "from the file");
    EXPECT_STREQ(manager.GetPlainText(0, 1), "five");
    ASSERT_NE(manager.FindTable(5), nullptr);
    EXPECT_STREQ(manager.FindTable(5)->GetText(0), "five");
    EXPECT_EQ(manager.FindTable(6), nullptr);
    EXPECT_EQ(manager.FindTableIndex(6), -1);
}

TEST(TextManager, TableIndexOutsideTheListGivesAnEmptyText)
{
    TextManager manager("English");
    for (int index : {-1, 1, 100}) {
        EXPECT_STREQ(manager.GetText(0, index), "");
        EXPECT_STREQ(manager.GetPlainText(0, index), "");
    }
}

TEST(TextManager, GlobalLookupReadsTheLanguageTableOfTheWorkingFolder)
{
    EXPECT_STREQ(GetText(0), "");  // the test folder ships no language table
    {
        // The language is matched ignoring case and its column need not come first: "english"
        // selects column 2. The table lasts as long as this object, and the lookup after the block
        // is empty again.
        ScopedLanguageTable language("Id,French,English\n0,Bonjour,Hello\n1,,Bye\n", "english");
        EXPECT_STREQ(GetText(0), "Hello");
        EXPECT_STREQ(GetText(1, 0), "Bye");
        EXPECT_STREQ(GetText(0, 3), "");
    }
    EXPECT_STREQ(GetText(0), "");
}

// ---------------------------------------------------------------------------------------------------
// The shipped language table

TEST(ShippedLanguageTable, HasEveryTextTheCoreAndSongModelUse)
{
    cCSVTextTable table(PULSEMILL_SOURCE_DIR "/data/Language/Language.csv", LANGUAGE_TABLE_ID, "English");
    EXPECT_EQ(table.GetLanguageColumn(), 0);
    EXPECT_EQ(table.GetDetailedColumn(), 1);
    table.ApplyAppName("Pulsemill");
    // Since ApplyAppName replaces one mark per text, a listed text with two marks would fail the
    // search for "%app%" here.
    for (int id : {31, 32, 33, 65, 262, 263, 264, 401, 411, 412, 413, 414, 418}) {
        const std::string text = table.GetPlainText(id);
        EXPECT_FALSE(text.empty()) << "text " << id;
        EXPECT_EQ(text.find("%app%"), std::string::npos) << "text " << id;
    }
    EXPECT_NE(std::string(table.GetPlainText(401)).find("Pulsemill"), std::string::npos);
    // The leading space belongs to the text and has to survive reading.
    EXPECT_STREQ(table.GetPlainText(31), " KB");
}

} // namespace
