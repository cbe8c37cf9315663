// Font and FontManager: cutting glyphs from their sheet, measuring, drawing, wrapping and the font list.
//
// Index:
//   [SECTION] Glyphs
//   [SECTION] Measuring
//   [SECTION] Drawing
//   [SECTION] Font manager
#include "gfx/font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/global_scope.h"
#include "core/tfunctor.h"
#include "gfx/sprite.h"
#include "gfx/texture_manager.h"
#include "platform/log/debug_log.h"

namespace {

constexpr float kDefaultLineGap = 2.0f;
constexpr uint32_t kShadowColour = 0xFF000000;
constexpr char kFixedWidthGlyph = '8';
// DrawTextWrapped drops this character at a break. GetTextWidth and DrawText give it no special
// treatment: there it is measured or drawn like any character that has a glyph.
constexpr char kForcedBreak = '^';

// Null gives an empty string rather than null, so the constructor can index the character list
// without a check. The caller owns the array and frees it with delete[], as ~Font does.
char* CopyOf(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    char* copy = new char[length + 1];
    if (length)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Glyphs
// ---------------------------------------------------------------------------------------------------------------

Font::Font(Sprite* sheet, const char* characterList, float glyphSpacing, float yOffsetValue)
    : lineGap(kDefaultLineGap), glyphs{}, name{}, spacing(glyphSpacing), lineHeight(0.0f), glyphCount(0),
      lineNumber(0), characters(CopyOf(characterList)), glyphCallback(nullptr), widestWord(0.0f),
      widestLine(0.0f), yOffset(yOffsetValue), measureOnly(0)
{
    // Without a sheet the font stays empty: no glyphs, no name and a line height of 0. Text drawn
    // with it advances by nothing.
    if (!sheet)
        return;
    std::snprintf(name, sizeof(name), "%s", sheet->name);
    float rects[kFontGlyphs][4] = {};
    BuildGlyphs(sheet, rects, characters, FONT_MARKER_COLOUR);
    // Only the characters that were cut get a glyph; a sheet shorter than the list leaves the rest without.
    for (int32_t i = 0; i < glyphCount && characters[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(characters[i]);
        delete glyphs[c]; // a character listed twice keeps its last glyph
        glyphs[c] = MakeGlyph(name, characters[i], *sheet, rects[c]);
    }
}

// A glyph borrowed through ApplyRemap is a Sprite of its own, not a second pointer to the same
// one, so deleting every entry of the table frees each glyph once.
Font::~Font()
{
    for (Sprite*& glyph : glyphs) {
        delete glyph;
        glyph = nullptr;
    }
    delete[] characters;
}

// The glyph shares the sheet's texture slot and differs from the sheet in its rectangle. rect must
// point at four consecutive floats in the order left, top, right, bottom, in texture coordinates.
// The caller owns the result.
Sprite* Font::MakeGlyph(const char* sheetName, char c, const Sprite& sheet, const float* rect)
{
    auto* glyph = new Sprite{};
    // Glyph names only tell glyphs apart in reports; a long sheet name is cut to fit.
    std::snprintf(glyph->name, sizeof(glyph->name), "%s_%c", sheetName, c);
    glyph->texture = sheet.texture;
    glyph->left = rect[0];
    glyph->top = rect[1];
    glyph->right = rect[2];
    glyph->bottom = rect[3];
    return glyph;
}

// Works in two passes over the locked texture: the first finds the height of a glyph row from the
// first marker below the border, the second walks along the rows and closes a glyph at each marker
// column. rects is indexed by character code, not by position in the list, and entries of
// characters that were not cut are left as they came. Once the lock succeeds, every way out has to
// unlock the texture.
void Font::BuildGlyphs(Sprite* sheet, float (*rects)[4], const char* characterList, uint32_t marker)
{
    glyphCount = 0;
    TextureSlot* slot = sheet ? sheet->texture : nullptr;
    if (!slot || !slot->texture || !characterList || slot->width <= 0 || slot->height <= 0)
        return;
    D3DLOCKED_RECT locked{};
    if (FAILED(slot->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return;

    // Every scan stays within the sheet and the texture: a sheet without its markers ends the cutting, and one
    // that does not start inside its texture cuts nothing.
    const int sheetLeft = sheet->GetTextureX();
    const int sheetTop = sheet->GetTextureY();
    if (sheetLeft < 0 || sheetTop < 0 || sheetLeft >= slot->width || sheetTop >= slot->height) {
        WriteDebugLog("Font %s: its sheet lies outside its texture\n", sheet->name);
        slot->texture->UnlockRect(0);
        return;
    }
    // Right and bottom are exclusive. The sum is made in 64 bits so that a large sheet size cannot
    // overflow before it is cut to the texture.
    const int sheetRight = static_cast<int>(std::min<int64_t>(int64_t{sheetLeft} + sheet->GetWidth(), slot->width));
    const int sheetBottom = static_cast<int>(std::min<int64_t>(int64_t{sheetTop} + sheet->GetHeight(), slot->height));
    auto isMarker = [&](int x, int y) {
        // The top byte, alpha, is masked off on both sides, so a marker pixel counts whatever its
        // alpha is.
        return (slot->GetLockedPixel(x, y, locked) & 0x00FFFFFF) == (marker & 0x00FFFFFF);
    };

    // Looks down the first glyph column, starting just below the border. A marker at i = 17 means
    // glyph pixels in rows 1 to 16, hence a height of 16. The first glyph must therefore have no
    // marker-coloured pixel in its leftmost column, or the rows come out too short.
    int rowHeight = -1;
    for (int i = 1; sheetTop + i < sheetBottom; ++i) {
        if (isMarker(sheetLeft + 1, sheetTop + i)) {
            rowHeight = i - 1;
            break;
        }
    }
    if (rowHeight < 0) {
        WriteDebugLog("Font %s: its sheet has no marker row\n", sheet->name);
        slot->texture->UnlockRect(0);
        return;
    }
    lineHeight = static_cast<float>(rowHeight);

    const float texWidth = static_cast<float>(slot->width);
    const float texHeight = static_cast<float>(slot->height);
    int x = sheetLeft + 1;
    int y = sheetTop + 1;
    int32_t index = 0;
    while (characterList[index]) {
        // A row has to fit whole, but the marker row below it may be missing at the bottom of the
        // sheet.
        if (y + rowHeight > sheetBottom) {
            WriteDebugLog("Font %s: the sheet ends before character %d of its list\n", sheet->name, index);
            break;
        }
        const int glyphLeft = x;
        // Only the top pixel row of the glyphs is searched for the marker column. With the sheet
        // at x = 0 and a marker at x = 9, the first glyph spans 1 to 9 exclusive, 8 pixels wide,
        // and the next starts at 10.
        while (x < sheetRight && !isMarker(x, y))
            ++x;
        if (x < sheetRight) {
            float* rect = rects[static_cast<unsigned char>(characterList[index])];
            rect[0] = static_cast<float>(glyphLeft) / texWidth;
            rect[1] = static_cast<float>(y) / texHeight;
            rect[2] = static_cast<float>(x) / texWidth;
            rect[3] = static_cast<float>(y + rowHeight) / texHeight;
            ++x;
            ++index;
        } else {
            // The glyph is cut again from the start of the next row.
            x = sheetLeft + 1;
            // Steps over the glyph row and its marker row: with a height of 16, y goes from 1 to
            // 18. index stays as it is, so the same character is tried again there.
            y += rowHeight + 1;
        }
    }
    // Characters are cut in list order without gaps, so this count is also the length of the part
    // of the list that has rectangles. The constructor relies on that.
    glyphCount = index;
    slot->texture->UnlockRect(0);
}

void Font::ApplyRemap(const char* pairs)
{
    if (!pairs)
        return;
    // An odd character at the end of the list is ignored. Pairs are handled in order, so a glyph
    // borrowed by one pair can be lent on by a later one.
    for (const char* p = pairs; p[0] && p[1]; p += 2) {
        const unsigned char a = static_cast<unsigned char>(p[0]);
        const unsigned char b = static_cast<unsigned char>(p[1]);
        // Skips a pair when both characters have a glyph or neither has, so an existing glyph is
        // not replaced and nothing leaks.
        if ((glyphs[a] == nullptr) == (glyphs[b] == nullptr))
            continue;
        const unsigned char from = glyphs[a] ? a : b;
        const unsigned char to = glyphs[a] ? b : a;
        const Sprite& source = *glyphs[from];
        // MakeGlyph reads four floats from the address of left, so left, top, right and bottom
        // must stay adjacent and in this order in Sprite.
        glyphs[to] = MakeGlyph("REMAP", static_cast<char>(from), source, &source.left);
    }
}

bool Font::HasGlyph(char c) const
{
    return Glyph(c) != nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Measuring
// ---------------------------------------------------------------------------------------------------------------

float Font::GlyphWidth(char c, uint32_t flags) const
{
    // Without an '8' fixed-width digits have no width of their own.
    const Sprite* glyph = (flags & FONT_FIXED_WIDTH) || c == '\0' ? Glyph(kFixedWidthGlyph) : Glyph(c);
    return glyph ? static_cast<float>(glyph->GetWidth()) : 0.0f;
}

float Font::GetCharWidth(uint32_t flags, char c) const
{
    return GlyphWidth(c, flags) + spacing;
}

// Spacing counts between glyphs but not after the last: three glyphs of 8 with a spacing of 1 give
// 26. DrawSpan returns 27 for the same text, because its result is the advance to where the next
// text would start.
float Font::SpanWidth(const char* begin, const char* end, uint32_t flags) const
{
    float width = 0.0f;
    bool any = false;
    for (const char* p = begin; p < end; ++p) {
        if (!Glyph(*p)) {
            ReportMissingGlyph(*p);
            continue;
        }
        width += GlyphWidth(*p, flags) + spacing;
        any = true;
    }
    return any ? width - spacing : 0.0f;
}

void Font::ReportMissingGlyph(char c) const
{
    // One bit for each character code: code 65 is bit 1 of byte 8. The bit is set before logging,
    // and the array is mutable so that the const measuring methods can record it.
    const auto code = static_cast<unsigned char>(c);
    const auto bit = static_cast<uint8_t>(1u << (code % 8));
    if (missingReported_[code / 8] & bit)
        return;
    missingReported_[code / 8] |= bit;
    ASSERT_AT(false, "FontManager", 180);
    WriteDebugLog("Font %s has no glyph for character %d\n", name, static_cast<int>(code));
}

float Font::GetTextWidth(const char* text, uint32_t flags) const
{
    if (!text || !*text)
        return 0.0f;
    return SpanWidth(text, text + std::strlen(text), flags);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Drawing
// ---------------------------------------------------------------------------------------------------------------

float Font::DrawText(float x, float y, const char* text, uint32_t argb, uint32_t flags)
{
    if (!text)
        return 0.0f;
    return DrawSpan(x, y, text, text + std::strlen(text), argb, flags);
}

// Draws one line from begin up to but not including end. The shadow pass comes before the
// alignment and keeps the alignment flags, so it aligns itself from the unaligned x; run after the
// alignment, it would be shifted twice.
float Font::DrawSpan(float x, float y, const char* begin, const char* end, uint32_t argb, uint32_t flags)
{
    x = std::floor(x);
    y = std::floor(y);
    if (flags & FONT_ADD_Y_OFFSET)
        y += yOffset;
    // The shadow is drawn at the offset y already, so it does not add the offset again.
    if (flags & FONT_SHADOW)
        DrawSpan(x + 1.0f, y + 1.0f, begin, end, kShadowColour, flags & ~(FONT_SHADOW | FONT_ADD_Y_OFFSET));
    // Alignment measures the text as drawn without fixed-width digits.
    if (flags & FONT_CENTRE)
        x -= std::trunc(SpanWidth(begin, end, 0) * 0.5f);
    else if (flags & FONT_RIGHT)
        x -= SpanWidth(begin, end, 0);
    if (flags & FONT_CENTRE_Y)
        y -= std::floor(lineHeight * 0.5f);

    // Glyphs are placed in screen pixels; the scaler's state is put back as it was.
    cResolution& resolution = GetGlobalScope().resolution;
    const bool wasScaling = resolution.IsScaling();
    resolution.SetScaling(false);

    const float startX = x;
    float pieceStart = x;
    for (const char* p = begin; p < end; ++p) {
        const Sprite* glyph = Glyph(*p);
        if (!glyph)
            continue;
        // A callback takes the place of drawing, and measureOnly suppresses it. In both cases x
        // and the widest values still move on as if the glyph had been drawn.
        if (glyphCallback) {
            FontGlyphPosition position{x, y, p, lineNumber};
            glyphCallback->Call(nullptr, &position);
        } else if (!measureOnly) {
            glyph->Draw(x, y, argb);
        }
        x += GlyphWidth(*p, flags) + spacing;
        if (*p == ' ') {
            // A word's width includes the space that ends it and the spacing after each glyph.
            widestWord = std::max(widestWord, x - pieceStart);
            pieceStart = x;
        }
    }
    if (glyphCallback && !(flags & FONT_NO_CLOSING_CALL)) {
        FontGlyphPosition position{x, y, end, lineNumber};
        glyphCallback->Call(nullptr, &position);
    }
    // The last word has no space after it, so it is counted here. Both maxima only grow from call
    // to call, so a caller who wants the values of one text clears them first.
    widestWord = std::max(widestWord, x - pieceStart);
    widestLine = std::max(widestLine, x - startX);
    resolution.SetScaling(wasScaling);
    return x - startX;
}

int32_t Font::DrawTextWrapped(float x, float y, float width, const char* text, uint32_t argb, uint32_t flags,
                              int32_t linesToSkip, int32_t lastLine)
{
    if (!text)
        return 0;
    // Characters without a glyph count as nothing, as DrawSpan skips them; otherwise lines would
    // break earlier than their drawn width requires.
    auto advance = [&](char c) { return Glyph(c) ? GlyphWidth(c, flags) + spacing : 0.0f; };
    const float lineAdvance = lineHeight + lineGap;
    lineNumber = 0;
    int32_t lines = 0;
    float lineY = y;
    float lastWidth = 0.0f;
    float lastY = y;
    const char* lineStart = text;
    const char* scan = text;
    const char* lastSpace = nullptr;
    float running = 0.0f;
    for (;;) {
        const char c = *scan;
        const char* breakAt = scan;
        if (c != '\0' && c != kForcedBreak) {
            // The step includes the spacing after the glyph, so the last glyph of a line needs
            // room for it too: with glyphs of 8, a spacing of 1 and a width of 26, the third glyph
            // would reach 27 and goes to the next line.
            const float step = advance(c);
            // A line always takes at least one character, so a word wider than the box still moves on.
            if (running + step <= width || scan == lineStart) {
                running += step;
                if (c == ' ')
                    lastSpace = scan;
                ++scan;
                continue;
            }
            // A space that does not fit ends the line itself; otherwise the line ends at its last space.
            if (c != ' ' && lastSpace)
                breakAt = lastSpace;
        }

        // With a callback every line is laid out, including those outside the range to draw, so it
        // learns the position of the whole text.
        if (glyphCallback || (lines >= linesToSkip && lines <= lastLine)) {
            // A line broken at a space gets the closing call, which reports the position of the
            // dropped space. For other lines it is held back, and the end of the text is reported
            // after the loop.
            const uint32_t lineFlags = flags | (*breakAt == ' ' ? 0 : FONT_NO_CLOSING_CALL);
            lastWidth = DrawSpan(x, lineY, lineStart, breakAt, argb, lineFlags);
            lastY = lineY;
        }
        // Skipped lines take up height as well: with a line height of 16 and a gap of 2, the third
        // line is at y + 36 whether or not the first two are drawn.
        lineY += lineAdvance;
        ++lines;
        ++lineNumber;
        // Tested after the line is counted, so an empty text is one line, and a '^' at the very
        // end adds an empty one.
        if (*breakAt == '\0')
            break;

        // A space or '^' at the break is dropped; the word carried over counts on the new line.
        lineStart = *breakAt == ' ' || *breakAt == kForcedBreak ? breakAt + 1 : breakAt;
        // Needed when the break is at scan itself, on a space or '^'; scan would otherwise lie
        // before the new line.
        if (scan < lineStart)
            scan = lineStart;
        // With an advance of 9 and a width of 36, "ab cd" stops at 'd' and breaks at the space.
        // The new line starts at 'c', which was already scanned, so running starts at 9 and
        // scanning goes on at 'd'.
        running = 0.0f;
        for (const char* p = lineStart; p < scan; ++p)
            running += advance(*p);
        // The old space now lies before lineStart. Kept, it would be chosen as the break again and
        // the loop would make no progress.
        lastSpace = nullptr;
    }

    if (glyphCallback) {
        // The callback learns where the text ends.
        const char* end = text + std::strlen(text);
        lineNumber = lines - 1;
        // The range is empty, so nothing is drawn and just the closing call is made, with
        // character at the terminator.
        DrawSpan(x + lastWidth, lastY, end, end, argb, flags & ~FONT_NO_CLOSING_CALL);
    }
    // DrawText passes lineNumber to the callback too and does not set it, so it has to be 0
    // outside a wrapped draw.
    lineNumber = 0;
    return lines;
}

float Font::DrawTime(float x, float y, float seconds, uint32_t argb)
{
    // Whole seconds, so that 59.6 seconds never shows as ":60".
    const double whole = std::floor(seconds < 0.0f ? 0.0 : static_cast<double>(seconds));
    // Minutes are not carried into hours: 125.7 seconds gives "02:05" and 3661 gives "61:01".
    const double minutes = std::floor(whole / 60.0);
    const double rest = whole - minutes * 60.0;
    char minuteText[32];
    char secondText[8];
    std::snprintf(minuteText, sizeof(minuteText), "%02.0f", minutes);
    std::snprintf(secondText, sizeof(secondText), "%02.0f", rest);
    // Each piece starts where the one before ended, spacing included. The colon keeps its own
    // width, while the digits take the width of '8' so the time does not shift as it counts.
    float width = DrawText(x, y, minuteText, argb, FONT_FIXED_WIDTH);
    width += DrawText(x + width, y, ":", argb, 0);
    width += DrawText(x + width, y, secondText, argb, FONT_FIXED_WIDTH);
    return width;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Font manager
// ---------------------------------------------------------------------------------------------------------------

FontManager::~FontManager()
{
    // Pointers handed out by AddFont and FindFont end with the manager.
    for (Font* font : fonts)
        delete font;
    fonts.clear();
}

Font* FontManager::AddFont(Sprite* sheet, const char* characterList, float glyphSpacing, float yOffset)
{
    // The font is added even when no glyph could be cut from its sheet, so the result is not null
    // and the list keeps its order of creation.
    Font* font = new Font(sheet, characterList, glyphSpacing, yOffset);
    fonts.push_back(font);
    return font;
}

// The name is that of the sheet the font was made from, compared with case. Font names are cut to
// 63 characters, so a longer name finds nothing.
Font* FontManager::FindFont(const char* fontName)
{
    if (fontName)
        for (Font* font : fonts)
            if (std::strcmp(font->name, fontName) == 0)
                return font;
    AlertBox("Could not find font %s\n", fontName ? fontName : "");
    return nullptr;
}
