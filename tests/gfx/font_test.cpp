// Bitmap fonts on glyph sheets the test paints: cutting glyphs by their markers, damaged sheets, measuring,
// drawing with the flags, remapping, wrapping and the time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bitmap_files.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/tfunctor.h"
#include "gfx/font.h"
#include "common/gfx_fixture.h"
#include "gfx/sprite_manager.h"
#include "gfx/texture_manager.h"

namespace {

// Opaque ARGB colours: blue for markers, white for ink, magenta for the empty sheet. They differ
// in their low 24 bits, the part a 24-bit BMP keeps.
constexpr uint32_t kMarker = 0xFF0000FF;
constexpr uint32_t kInk = 0xFFFFFFFF;
constexpr uint32_t kClear = 0xFFFF00FF;

struct Glyph
{
    char character;
    int width;
};

// A glyph sheet as the font expects it: a border row and column, each glyph followed by a marker column and
// each row of glyphs by a marker row. Rows wrap at sheetWidth.
std::vector<uint32_t> PaintSheet(const std::vector<Glyph>& glyphs, int lineHeight, int sheetWidth, int sheetHeight,
                                 uint32_t marker = kMarker)
{
    // The whole sheet starts clear, and painting starts at x = 1, y = 1, so row 0 and column 0
    // stay clear as the border.
    std::vector<uint32_t> argb(static_cast<size_t>(sheetWidth) * sheetHeight, kClear);
    int x = 1;
    int y = 1;
    // A row at or past sheetHeight paints nothing. The "Short" font below depends on it: its
    // second row of glyphs would be closed by row 20 of a 16-row sheet, so that row of glyphs
    // stays without a marker row.
    auto markRow = [&](int row) {
        for (int i = 1; i < sheetWidth && row < sheetHeight; ++i)
            argb[static_cast<size_t>(row) * sheetWidth + i] = marker;
    };
    for (const Glyph& g : glyphs) {
        // The extra 1 reserves the marker column, so a glyph can be at most sheetWidth - 2 wide.
        // With the fixture's glyphs on 64 pixels, x is 59 after '2' and '5' needs 59 + 6 + 1 = 66,
        // so row 10 becomes a marker row and painting goes on at y = 11.
        if (x + g.width + 1 > sheetWidth) {
            markRow(y + lineHeight);
            x = 1;
            y += lineHeight + 1;
        }
        // A glyph that reaches below the sheet is painted as far as the last row, which keeps the
        // index inside the buffer.
        for (int row = y; row < y + lineHeight && row < sheetHeight; ++row) {
            for (int col = x; col < x + g.width; ++col)
                argb[static_cast<size_t>(row) * sheetWidth + col] = kInk;
            argb[static_cast<size_t>(row) * sheetWidth + x + g.width] = marker;
        }
        x += g.width + 1;
    }
    // Marker rows are otherwise painted only when a row wraps, so the last row of glyphs has to be
    // closed here.
    markRow(y + lineHeight);
    return argb;
}

// Keeps the order PaintSheet paints in. AddFont matches by position, the nth character of the list
// to the nth glyph on the sheet, so both must come from the same vector.
std::string CharactersOf(const std::vector<Glyph>& glyphs)
{
    std::string list;
    for (const Glyph& g : glyphs)
        list += g.character;
    return list;
}

// Collects what the glyph callback is told: each glyph and the closing positions.
class Positions : public TFunctor
{
public:
    struct Entry
    {
        float x;
        float y;
        char character; // 0 for a closing call
        int32_t line;
    };
    // Both entry points end in Call, so the record is the same whichever of them the font uses.
    uint32_t operator()(void* sender, void* data) override { return Call(sender, data); }
    uint32_t Call(void*, void* data) override
    {
        const auto* p = static_cast<const FontGlyphPosition*>(data);
        // The character is read through its pointer at once and stored by value, so an entry
        // doesn't depend on the caller's text afterwards.
        entries.push_back({p->x, p->y, *p->character, p->lineNumber});
        return 0;
    }
    std::vector<Entry> entries;
};

// Fonts are built the whole way: paint a sheet, write it as a BMP, load it as a texture, make a
// sprite of it and cut that into glyphs. What was drawn is then read back from recorder_ or from a
// glyph callback.
class FontTest : public GfxTest
{
protected:
    // a 5, b 6, c 7, '8' 6, space 3, x 4, high-byte letter 5; rows 9 pixels high.
    const std::vector<Glyph> glyphs_ = {{'a', 5}, {'b', 6}, {'c', 7}, {'8', 6}, {' ', 3}, {'x', 4},
                                        {'0', 6}, {'1', 6}, {'2', 6}, {'5', 6}, {'6', 6}, {':', 2},
                                        {'o', 5}, {'n', 5}, {'e', 5}, {'t', 5}, {'w', 5}, {'h', 5},
                                        {'r', 5}, {'9', 6}, {'\xC0', 5}};

    // An empty characters argument means the list is taken from the glyphs; pass one only to make
    // it disagree with the sheet. The 2.0f handed to AddFont is the spacing that the expected
    // widths in these tests count after a glyph.
    Font* MakeFont(const std::vector<Glyph>& glyphs, const std::string& name, int lineHeight = 9,
                   int sheetWidth = 64, int sheetHeight = 64, const std::string& characters = "")
    {
        const std::vector<uint32_t> sheet = PaintSheet(glyphs, lineHeight, sheetWidth, sheetHeight);
        EXPECT_TRUE(WriteBmp24(File(name + ".bmp"), sheetWidth, sheetHeight, sheet));
        TextureSlot* slot = GetGlobalScope().textureManager->LoadTexture(File(name + ".bmp").c_str(), 0, -1, -1,
                                                                          nullptr);
        EXPECT_NE(slot, nullptr);
        // The sprite's rectangle is in fractions of the texture. Dividing by the slot's size, not
        // the sheet's, keeps it on the painted area if the texture is larger than the sheet.
        const float rect[4] = {0, 0, static_cast<float>(sheetWidth) / slot->width,
                               static_cast<float>(sheetHeight) / slot->height};
        Sprite* sprite = GetGlobalScope().spriteManager->AddSprite(name.c_str(), slot, rect);
        const std::string list = characters.empty() ? CharactersOf(glyphs) : characters;
        return GetGlobalScope().fontManager->AddFont(sprite, list.c_str(), 2.0f, 0.0f);
    }

    Font* Standard() { return MakeFont(glyphs_, "Standard"); }

    // The text of each line drawn since the record was cleared, told apart by y; glyphs are known by where
    // they sit on the sheet.
    std::vector<std::string> DrawnLines(const Font& font) const
    {
        std::vector<std::string> lines;
        // Far from any y the tests draw at, so the first draw opens a line and lines.back() has
        // something to add to.
        float lastY = -1e9f;
        for (const RecordedDraw& draw : recorder_->Draws()) {
            const RecordedVertex& corner = draw.vertices.at(0);
            // Stays '?' when no glyph starts at the quad's texture corner, so a stray quad shows
            // up in the compared text. The match is on exact float equality and needs the vertex
            // to carry the glyph's own left and top unchanged.
            char character = '?';
            for (int c = 0; c < kFontGlyphs; ++c)
                if (font.glyphs[c] && font.glyphs[c]->left == corner.u && font.glyphs[c]->top == corner.v)
                    character = static_cast<char>(c);
            // Only a change of y opens a line, so draws have to arrive line by line. A shadow pass
            // has its own y and would show up as extra lines.
            if (corner.y != lastY)
                lines.emplace_back();
            lastY = corner.y;
            lines.back() += character;
        }
        return lines;
    }
};

TEST_F(FontTest, GlyphsAreCutBetweenTheirMarkers)
{
    Font* font = Standard();
    EXPECT_FLOAT_EQ(font->lineHeight, 9.0f);
    EXPECT_EQ(font->glyphCount, static_cast<int32_t>(glyphs_.size()));
    for (const Glyph& g : glyphs_) {
        ASSERT_TRUE(font->HasGlyph(g.character)) << g.character;
        // The cast matters for '\xC0': where char is signed it is -64, while its glyph sits at
        // index 192.
        EXPECT_EQ(font->glyphs[static_cast<unsigned char>(g.character)]->GetWidth(), g.width) << g.character;
        EXPECT_EQ(font->glyphs[static_cast<unsigned char>(g.character)]->GetHeight(), 9) << g.character;
    }
    EXPECT_STREQ(font->glyphs['a']->name, "Standard_a");
    EXPECT_FALSE(font->HasGlyph('q'));
    // The glyph pixels are the ink, not the markers beside them.
    EXPECT_EQ(font->glyphs['c']->GetPixelColour(6, 8), 0xFFFFFFu);
}

TEST_F(FontTest, DamagedSheetsEndTheCuttingInsteadOfRunningOffTheSheet)
{
    // No marker at all: no glyphs.
    std::vector<uint32_t> blank(16 * 16, kClear);
    ASSERT_TRUE(WriteBmp24(File("Blank.bmp"), 16, 16, blank));
    TextureSlot* slot = GetGlobalScope().textureManager->LoadTexture(File("Blank.bmp").c_str(), 0, -1, -1, nullptr);
    ASSERT_NE(slot, nullptr);
    const float whole[4] = {0, 0, 1, 1};
    Sprite* sheet = GetGlobalScope().spriteManager->AddSprite("Blank", slot, whole);
    // A sheet that can't be cut still gives a font, only one without glyphs, so the result is not
    // null here.
    Font* none = GetGlobalScope().fontManager->AddFont(sheet, "abc", 2.0f, 0.0f);
    EXPECT_EQ(none->glyphCount, 0);
    EXPECT_FALSE(none->HasGlyph('a'));
    EXPECT_EQ(LogLinesWith("Font Blank: its sheet has no marker row"), 1);

    // A character list longer than the sheet: the glyphs that fit, and no more.
    const std::vector<Glyph> five = {{'a', 5}, {'b', 5}, {'c', 5}, {'d', 5}, {'e', 5}};
    // On 16 pixels a and b fill the first row, as c would need 13 + 5 + 1 = 19. The second row
    // starts at y = 11 and its 9 pixels run off the sheet before any marker row, so c and d are
    // not cut though part of them is painted.
    Font* cut = MakeFont(five, "Short", 9, 16, 16, "abcdefghij");
    EXPECT_EQ(cut->glyphCount, 2);
    EXPECT_TRUE(cut->HasGlyph('b'));
    EXPECT_FALSE(cut->HasGlyph('c'));
    EXPECT_FALSE(cut->HasGlyph('j'));
}

TEST_F(FontTest, ASheetOutsideItsTextureCutsNothing)
{
    const std::vector<uint32_t> sheet = PaintSheet(glyphs_, 9, 64, 64);
    ASSERT_TRUE(WriteBmp24(File("Placed.bmp"), 64, 64, sheet));
    TextureSlot* slot = GetGlobalScope().textureManager->LoadTexture(File("Placed.bmp").c_str(), 0, -1, -1, nullptr);
    ASSERT_NE(slot, nullptr);
    // Two billion rows above the texture, and as far to its left.
    const float above[4] = {0.0f, -2.0e9f / 64.0f, 1.0f, 1.0f};
    // -2.0e9f / 64 is -31,250,000 texture widths, which on a 64-pixel texture is pixel
    // -2,000,000,000. That still fits a 32-bit int, so the position converts cleanly and only a
    // bounds check can turn it down.
    const float left[4] = {-2.0e9f / 64.0f, 0.0f, 1.0f, 1.0f};
    for (const float* rect : {above, left}) {
        Sprite* placed = GetGlobalScope().spriteManager->AddSprite("Placed", slot, rect);
        Font* font = GetGlobalScope().fontManager->AddFont(placed, CharactersOf(glyphs_).c_str(), 2.0f, 0.0f);
        EXPECT_EQ(font->glyphCount, 0);
        EXPECT_FALSE(font->HasGlyph('a'));
    }
    EXPECT_EQ(LogLinesWith("Font Placed: its sheet lies outside its texture"), 2);
}

TEST_F(FontTest, TextIsMeasuredGlyphByGlyphWithSpacing)
{
    Font* font = Standard();
    struct Case
    {
        const char* text;
        uint32_t flags;
        float width;
    };
    // Spacing counts between glyphs, not after the last: "abc" is 5 + 2 + 6 + 2 + 7 = 22 and "a c"
    // is 5 + 2 + 3 + 2 + 7 = 19. With FONT_FIXED_WIDTH a glyph takes a cell of 6 whatever its own
    // width, so "xx" is 6 + 2 + 6 = 14.
    const Case cases[] = {
        {"", 0, 0},          {"a", 0, 5},
        {"abc", 0, 22},      {"abc", FONT_FIXED_WIDTH, 22}, // 6 + 2 + 6 + 2 + 6
        {"a c", 0, 19},      {"xx", FONT_FIXED_WIDTH, 14},
        {"a\xC0", 0, 12},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(font->GetTextWidth(c.text, c.flags), c.width) << '"' << c.text << '"';
    // Unlike GetTextWidth, GetCharWidth includes the spacing after the glyph: 7 + 2 for c, 6 + 2
    // for a fixed cell. The null character has no glyph and gets the fixed cell too.
    EXPECT_FLOAT_EQ(font->GetCharWidth(0, 'c'), 9.0f);
    EXPECT_FLOAT_EQ(font->GetCharWidth(FONT_FIXED_WIDTH, 'x'), 8.0f);
    EXPECT_FLOAT_EQ(font->GetCharWidth(0, '\0'), 8.0f);

    // A character without a glyph adds nothing and is reported.
    EXPECT_FLOAT_EQ(font->GetTextWidth("aqa", 0), 12.0f);
    // "aqa" came to 5 + 2 + 5, so q adds neither width nor spacing. The log isn't cleared within
    // the test, so this count and those below are running totals.
    EXPECT_EQ(LogLinesWith("Assertion Failure in FontManager Line 180"), 1);

    // Once per character: a text measured every frame does not flood the log.
    for (int frame = 0; frame < 50; ++frame)
        font->GetTextWidth("aq", FONT_CENTRE);
    EXPECT_EQ(LogLinesWith("Assertion Failure in FontManager Line 180"), 1);
    EXPECT_EQ(LogLinesWith("has no glyph for character 113"), 1) << "the log names the character";
    // q has been reported already, so only ~ adds a line, and its second appearance adds none.
    font->GetTextWidth("q~q~", 0);
    EXPECT_EQ(LogLinesWith("Assertion Failure in FontManager Line 180"), 2) << "another character is logged once";
}

TEST_F(FontTest, DrawingPlacesGlyphsAsTheFlagsSay)
{
    Font* font = Standard();
    Positions positions;
    font->glyphCallback = &positions;
    struct Case
    {
        const char* name;
        float x, y;
        uint32_t flags;
        float firstX, firstY;
    };
    // "abc" measures 22, so centring moves it left by 11 and right alignment by 22. Centring on y
    // moves it up by 4, not 4.5, which keeps glyphs on whole pixels, just as 100.7 and 50.2 lose
    // their fractions.
    const Case cases[] = {
        {"left", 100.7f, 50.2f, 0, 100, 50},
        {"centred", 100, 50, FONT_CENTRE, 89, 50},
        {"right", 100, 50, FONT_RIGHT, 78, 50},
        {"centred on y", 100, 50, FONT_CENTRE_Y, 100, 46},
    };
    for (const Case& c : cases) {
        positions.entries.clear();
        const float width = font->DrawText(c.x, c.y, "abc", 0xFFFFFFFF, c.flags);
        ASSERT_EQ(positions.entries.size(), 4u) << c.name; // three glyphs and the closing call
        EXPECT_FLOAT_EQ(positions.entries[0].x, c.firstX) << c.name;
        EXPECT_FLOAT_EQ(positions.entries[0].y, c.firstY) << c.name;
        EXPECT_FLOAT_EQ(positions.entries[1].x, c.firstX + 7) << c.name;
        EXPECT_EQ(positions.entries[3].character, '\0') << c.name;
        // DrawText returns the distance advanced, 7 + 8 + 9 = 24. That includes the spacing after
        // the last glyph, which GetTextWidth leaves out of its 22.
        EXPECT_FLOAT_EQ(width, 24.0f) << c.name;
    }
    positions.entries.clear();
    font->DrawText(0, 0, "abc", 0xFFFFFFFF, FONT_NO_CLOSING_CALL);
    EXPECT_EQ(positions.entries.size(), 3u);
    // The font holds only a pointer to this local object, so it has to be cleared before the
    // object goes out of scope.
    font->glyphCallback = nullptr;
}

TEST_F(FontTest, AShadowIsDrawnFirstInBlackAndMeasuringDrawsNothing)
{
    Font* font = Standard();
    font->yOffset = 3;
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    font->DrawText(10, 20, "ab", 0xFF00FF00, FONT_SHADOW | FONT_ADD_Y_OFFSET);
    const std::vector<RecordedDraw>& draws = recorder_->Draws();
    // Two glyphs drawn twice: draws 0 and 1 are the shadow, 2 and 3 the text, which therefore
    // lands on top.
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].vertices[0].colour, 0xFF000000u);
    // Direct3D 9 has pixel centres at whole coordinates, so quads sit half a pixel up and left to
    // line texels up with pixels. The shadow is one pixel right and down: 10 + 1 - 0.5 = 10.5 and
    // 20 + 3 + 1 - 0.5 = 23.5.
    EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 10.5f);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 23.5f) << "the shadow sits one pixel below the offset text";
    EXPECT_EQ(draws[2].vertices[0].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(draws[2].vertices[0].y, 22.5f);

    recorder_->ClearRecord();
    font->measureOnly = 1;
    font->widestWord = 0;
    font->widestLine = 0;
    font->DrawText(0, 0, "ab c", 0xFFFFFFFF, 0);
    device_->EndScene();
    EXPECT_TRUE(recorder_->Draws().empty());
    // Both figures count spacing after each glyph: the line is 7 + 8 + 5 + 9 = 29. The widest word
    // is "ab" with the space that ends it, 7 + 8 + 5 = 20.
    EXPECT_FLOAT_EQ(font->widestLine, 29.0f);
    EXPECT_FLOAT_EQ(font->widestWord, 20.0f);
}

TEST_F(FontTest, ARemapLendsAGlyphOnlyWhereOneOfThePairHasNone)
{
    Font* font = MakeFont({{'A', 5}, {'B', 6}, {'b', 4}}, "Remap");
    // The list is read in pairs: Aa, Bb, then C without a partner. a borrows A's glyph under a new
    // name, Bb is left alone, and C has nothing to borrow from.
    font->ApplyRemap("AaBbC");
    ASSERT_TRUE(font->HasGlyph('a'));
    EXPECT_STREQ(font->glyphs['a']->name, "REMAP_A");
    EXPECT_EQ(font->glyphs['a']->GetWidth(), 5);
    EXPECT_EQ(font->glyphs['b']->GetWidth(), 4) << "both had a glyph: nothing changes";
    EXPECT_FALSE(font->HasGlyph('C'));
}

struct WrapCase
{
    const char* name;
    const char* text;
    float width;
    std::vector<std::string> lines;
};

// At width 60 "one two " takes 52 and the h of "three" would reach 66, so the line breaks at the
// last space. At 30 the o's carried over from "tt o" count on the new line, where four make 28 and
// a fifth 35. Seven t's are exactly 49 and still fit.
TEST_F(FontTest, WrappingBreaksAtSpacesCarriesTheWordAndAlwaysMovesOn)
{
    Font* font = Standard();
    // Widths with spacing: a 7, b 8, c 9, o/n/e/t/w/h/r 7, space 5.
    const WrapCase cases[] = {
        {"forced break", "one two^three", 500, {"one two", "three"}},
        {"at the last space", "one two three", 60, {"one two", "three"}},
        {"a word wider than the box", "abcabc", 20, {"ab", "ca", "bc"}},
        {"a box narrower than any glyph", "abc", 1, {"a", "b", "c"}},
        {"the carried piece of a word counts on its new line", "tt ooooo", 30, {"tt", "oooo", "o"}},
        {"a space that does not fit ends the line", "ttttttt one", 49, {"ttttttt", "one"}},
    };
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    for (const WrapCase& c : cases) {
        // DrawnLines reads everything recorded, so without this a case would also see the lines of
        // the one before.
        recorder_->ClearRecord();
        const int32_t lines = font->DrawTextWrapped(10, 20, c.width, c.text, 0xFFFFFFFF, 0, 0, 99999);
        EXPECT_EQ(lines, static_cast<int32_t>(c.lines.size())) << c.name;
        EXPECT_EQ(DrawnLines(*font), c.lines) << c.name;
        EXPECT_EQ(font->lineNumber, 0) << c.name;
    }
    device_->EndScene();

    // With a glyph callback the last call tells where the text ends, on the last line.
    Positions positions;
    font->glyphCallback = &positions;
    EXPECT_EQ(font->DrawTextWrapped(10, 20, 60, "one two three", 0xFFFFFFFF, 0, 0, 99999), 2);
    font->glyphCallback = nullptr;
    ASSERT_FALSE(positions.entries.empty());
    const Positions::Entry& end = positions.entries.back();
    EXPECT_EQ(end.character, '\0');
    EXPECT_EQ(end.line, 1);
    // One line down is 9 pixels of height and a gap of 2, so 20 + 11 = 31. Callback positions are
    // the plain ones, without the half pixel taken off the vertices.
    EXPECT_FLOAT_EQ(end.y, 31.0f);
    EXPECT_FLOAT_EQ(end.x, 10.0f + 35) << "after \"three\"";
}

TEST_F(FontTest, WrappedLinesAdvanceByTheLineHeightAndGapAndSkipAsAsked)
{
    Font* font = Standard();
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    // The last two arguments choose the lines to draw, counted from 0. The result still counts all
    // three, skipped ones included.
    EXPECT_EQ(font->DrawTextWrapped(0, 100, 500, "a^b^c", 0xFFFFFFFF, 0, 1, 1), 3);
    device_->EndScene();
    // Only "b" is drawn, on the second line: 100 + 9 + 2.
    ASSERT_EQ(recorder_->Draws().size(), 1u);
    EXPECT_FLOAT_EQ(recorder_->Draws()[0].vertices[0].y, 110.5f);
}

TEST_F(FontTest, TheTimeShowsWholeMinutesAndTwoDigitSeconds)
{
    Font* font = Standard();
    Positions positions;
    font->glyphCallback = &positions;
    // 3725 seconds. Minutes are not carried into hours, so they run past 59.
    const float width = font->DrawTime(0, 0, 62 * 60 + 5, 0xFFFFFFFF);
    std::string shown;
    // Closing calls carry a null character and would otherwise end up inside the string.
    for (const Positions::Entry& e : positions.entries)
        if (e.character)
            shown += e.character;
    EXPECT_EQ(shown, "62:05");
    // Two fixed-width pieces of "62" and "05" and a colon, each with its trailing spacing.
    EXPECT_FLOAT_EQ(width, 16 + 4 + 16);
    positions.entries.clear();
    // The fraction is dropped, not rounded: rounding 59.7 would show a full minute.
    font->DrawTime(0, 0, 59.7f, 0xFFFFFFFF);
    shown.clear();
    for (const Positions::Entry& e : positions.entries)
        if (e.character)
            shown += e.character;
    EXPECT_EQ(shown, "00:59");
    font->glyphCallback = nullptr;
}

TEST_F(FontTest, AMissingFontIsReported)
{
    // Only the registration under its name is needed here, so the returned font is ignored.
    Standard();
    EXPECT_NE(GetGlobalScope().fontManager->FindFont("Standard"), nullptr);
    EXPECT_EQ(GetGlobalScope().fontManager->FindFont("Absent"), nullptr);
    EXPECT_EQ(LogLinesWith("Could not find font Absent"), 1);
}

} // namespace
