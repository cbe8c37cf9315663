// Font and FontManager: bitmap fonts whose glyphs are cut from a glyph sheet by marker pixels, drawn glyph by
// glyph through the batch renderer with alignment, a drop shadow, fixed-width digits and word wrapping. Plug-ins
// run their own copies of the width, draw and wrapped-draw operations on the host's fonts, so the fields and
// their order are fixed.
//
// Glyph sheet: a one-pixel border at its top and left; every row of glyphs is followed by one row of marker
// pixels (RGB 0x0000FF) and every glyph by one marker column; the glyphs follow the font's character list, row
// by row.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class Sprite;
class TFunctor;

// Draw flags of every text drawing.
constexpr uint32_t FONT_CENTRE = 0x1;          // centred on x
constexpr uint32_t FONT_RIGHT = 0x2;           // right-aligned on x
constexpr uint32_t FONT_FIXED_WIDTH = 0x4;     // every glyph advances by the width of '8'
constexpr uint32_t FONT_SHADOW = 0x8;          // drawn first in black one pixel right and down
constexpr uint32_t FONT_CENTRE_Y = 0x10;       // centred on y
constexpr uint32_t FONT_ADD_Y_OFFSET = 0x20;   // the font's y offset added to y
constexpr uint32_t FONT_NO_CLOSING_CALL = 0x40; // the glyph callback is not called once more at the end

constexpr uint32_t FONT_MARKER_COLOUR = 0x0000FF;
constexpr size_t kFontNameSize = 64;
constexpr int kFontGlyphs = 256;

// What the glyph callback receives (as its data) for every glyph, and once more at the end of the text.
struct FontGlyphPosition
{
    float x;
    float y;
    const char* character; // into the text drawn; its end for the closing call
    int32_t lineNumber;
};

class Font
{
public:
    Font(Sprite* sheet, const char* characterList, float glyphSpacing, float yOffsetValue);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // rects[c] = {left, top, right, bottom} of every character's glyph in texture coordinates.
    void BuildGlyphs(Sprite* sheet, float (*rects)[4], const char* characterList, uint32_t marker);
    // Pairs of characters; of a pair whose one character has a glyph, the other borrows it.
    void ApplyRemap(const char* pairs);
    bool HasGlyph(char c) const;
    float GetCharWidth(uint32_t flags, char c) const;
    float GetTextWidth(const char* text, uint32_t flags) const;
    // The width drawn.
    float DrawText(float x, float y, const char* text, uint32_t argb, uint32_t flags);
    // Breaks the text at spaces to fit width ('^' breaks a line); draws lines linesToSkip to lastLine. The
    // number of lines.
    int32_t DrawTextWrapped(float x, float y, float width, const char* text, uint32_t argb, uint32_t flags,
                            int32_t linesToSkip, int32_t lastLine);
    // minutes:seconds with fixed-width digits; the width drawn.
    float DrawTime(float x, float y, float seconds, uint32_t argb);

    float lineGap;
    Sprite* glyphs[kFontGlyphs]; // owned
    char name[kFontNameSize];
    float spacing;
    float lineHeight;
    int32_t glyphCount;
    int32_t lineNumber;
    char* characters; // owned
    TFunctor* glyphCallback;
    float widestWord;
    float widestLine;
    float yOffset;
    uint8_t measureOnly;

private:
    // Measuring a character without a glyph is logged once per font and character, not at every measurement.
    void ReportMissingGlyph(char c) const;
    mutable uint8_t missingReported_[kFontGlyphs / 8] = {};

    const Sprite* Glyph(char c) const { return glyphs[static_cast<unsigned char>(c)]; }
    // The advance of a glyph without its spacing; 0 for a character without a glyph.
    float GlyphWidth(char c, uint32_t flags) const;
    float SpanWidth(const char* begin, const char* end, uint32_t flags) const;
    float DrawSpan(float x, float y, const char* begin, const char* end, uint32_t argb, uint32_t flags);
    Sprite* MakeGlyph(const char* sheetName, char c, const Sprite& sheet, const float* rect);
};

class FontManager
{
public:
    FontManager() = default;
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    Font* AddFont(Sprite* sheet, const char* characterList, float glyphSpacing, float yOffset);
    // The first font of that name; null with an alert when there is none.
    Font* FindFont(const char* fontName);

    std::vector<Font*> fonts; // owned, in creation order
};
