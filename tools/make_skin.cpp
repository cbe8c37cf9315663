// Draws the interface's skin: every sprite sheet and glyph sheet with its sprite description, for both screen
// sizes, from the list in data/Skin/skin.txt and the DejaVu fonts.
// Usage: make_skin <skin list> <font folder> <bitmap folder>
//
// Sheets are 32-bit BMPs of power-of-two sizes. Fully transparent pixels are opaque magenta, the colour key;
// anti-aliased edges keep their own alpha. Glyph sheets carry the markers the font cutter looks for.
//
// Index:
//   [SECTION] The skin list
//   [SECTION] Canvas and shapes
//   [SECTION] The look: sprites by kind and state
//   [SECTION] Sprite sheets
//   [SECTION] Glyph sheets
//   [SECTION] Files
#include <stb_image_write.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/code_page.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The skin list
// ---------------------------------------------------------------------------------------------------------------

struct SpriteSpec
{
    std::string name;
    std::string kind;
    int width = 0;
    int height = 0;
    std::string state;
    bool fixed = false; // the same size at both screen sizes
};

struct SheetSpec
{
    std::string name;
    std::vector<SpriteSpec> sprites;
};

struct FontSpec
{
    std::string name;
    std::string file;
    int pixels = 0;
    int widthPercent = 100;
};

struct Skin
{
    std::vector<SheetSpec> sheets;
    std::vector<FontSpec> fonts;
    std::vector<SpriteSpec> pictures; // single bitmaps, the name their path in the bitmap folder
};

bool Fail(const std::string& message)
{
    std::fprintf(stderr, "make_skin: %s\n", message.c_str());
    return false;
}

bool ReadSkin(const std::string& path, Skin* skin)
{
    std::ifstream in(path);
    if (!in)
        return Fail("cannot read " + path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb))
            continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (verb == "sheet") {
            SheetSpec sheet;
            if (!(words >> sheet.name))
                return Fail(where + "a sheet needs a name");
            skin->sheets.push_back(sheet);
        } else if (verb == "sprite") {
            SpriteSpec sprite;
            if (skin->sheets.empty())
                return Fail(where + "a sprite before any sheet");
            if (!(words >> sprite.name >> sprite.kind >> sprite.width >> sprite.height >> sprite.state) ||
                sprite.width <= 0 || sprite.height <= 0)
                return Fail(where + "a sprite needs a name, a kind, a size and a state");
            if (sprite.name.size() >= 31)
                return Fail(where + "sprite names have at most 30 characters");
            std::string option;
            if (words >> option) {
                if (option != "fixed")
                    return Fail(where + "unknown sprite option " + option);
                sprite.fixed = true;
            }
            skin->sheets.back().sprites.push_back(sprite);
        } else if (verb == "picture") {
            SpriteSpec picture;
            if (!(words >> picture.name >> picture.kind >> picture.width >> picture.height >> picture.state) ||
                picture.width <= 0 || picture.height <= 0)
                return Fail(where + "a picture needs a path, a kind, a size and a state");
            skin->pictures.push_back(picture);
        } else if (verb == "font") {
            FontSpec font;
            if (!(words >> font.name >> font.file >> font.pixels) || font.pixels <= 0)
                return Fail(where + "a font needs a name, a font file and a size");
            words >> font.widthPercent;
            skin->fonts.push_back(font);
        } else {
            return Fail(where + "unknown line " + verb);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Canvas and shapes
// ---------------------------------------------------------------------------------------------------------------

struct Colour
{
    float r, g, b, a;
};

constexpr Colour Rgb(uint32_t rgb, float a = 1.0f)
{
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, a};
}

Colour Mix(const Colour& a, const Colour& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Straight (not premultiplied) colour; pixels start fully transparent.
struct Canvas
{
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, Colour{0, 0, 0, 0}) {}

    Colour& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }

    void Over(int x, int y, const Colour& c)
    {
        if (x < 0 || y < 0 || x >= width || y >= height || c.a <= 0.0f)
            return;
        Colour& d = At(x, y);
        const float a = c.a + d.a * (1.0f - c.a);
        if (a <= 0.0f)
            return;
        d = {(c.r * c.a + d.r * d.a * (1.0f - c.a)) / a, (c.g * c.a + d.g * d.a * (1.0f - c.a)) / a,
             (c.b * c.a + d.b * d.a * (1.0f - c.a)) / a, a};
    }

    // Covers the shape with 4 x 4 samples a pixel, so every edge is anti-aliased. paint gives the colour at a
    // point; inside tells whether a point is in the shape.
    template <class Inside, class Paint> void Fill(Inside inside, Paint paint)
    {
        constexpr int kSamples = 4;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        if (inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples))
                            ++hits;
                if (hits == 0)
                    continue;
                Colour c = paint(x + 0.5f, y + 0.5f);
                c.a *= static_cast<float>(hits) / (kSamples * kSamples);
                Over(x, y, c);
            }
        }
    }

    // A collision mask: opaque white where the shape covers at least half a pixel, nothing elsewhere.
    template <class Inside> void Mask(Inside inside)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (inside(x + 0.5f, y + 0.5f))
                    At(x, y) = Colour{1, 1, 1, 1};
    }
};

struct Box
{
    float left, top, right, bottom, radius;

    bool Contains(float x, float y) const
    {
        if (x < left || x > right || y < top || y > bottom)
            return false;
        const float cx = std::clamp(x, left + radius, right - radius);
        const float cy = std::clamp(y, top + radius, bottom - radius);
        const float dx = x - cx;
        const float dy = y - cy;
        return dx * dx + dy * dy <= radius * radius;
    }
    Box Inset(float by) const
    {
        return {left + by, top + by, right - by, bottom - by, std::max(0.0f, radius - by)};
    }
};

struct Circle
{
    float cx, cy, r;
    bool Contains(float x, float y) const { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }
};

// A line with round ends, width across.
struct Capsule
{
    float x0, y0, x1, y1, halfWidth;
    bool Contains(float x, float y) const
    {
        const float dx = x1 - x0;
        const float dy = y1 - y0;
        const float length = dx * dx + dy * dy;
        const float t = length > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / length, 0.0f, 1.0f) : 0.0f;
        const float px = x0 + t * dx - x;
        const float py = y0 + t * dy - y;
        return px * px + py * py <= halfWidth * halfWidth;
    }
};

struct Triangle
{
    float x[3], y[3];
    bool Contains(float px, float py) const
    {
        auto side = [&](int a, int b) { return (x[b] - x[a]) * (py - y[a]) - (y[b] - y[a]) * (px - x[a]); };
        const float s0 = side(0, 1);
        const float s1 = side(1, 2);
        const float s2 = side(2, 0);
        return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    }
};

template <class Shape> auto InsideOf(const Shape& shape)
{
    return [shape](float x, float y) { return shape.Contains(x, y); };
}

auto Solid(const Colour& c)
{
    return [c](float, float) { return c; };
}

// Top to bottom between two colours over the rows top..bottom.
auto Vertical(const Colour& top, const Colour& bottom, float from, float to)
{
    return [=](float, float y) { return Mix(top, bottom, std::clamp((y - from) / std::max(1.0f, to - from), 0.0f, 1.0f)); };
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] The look: sprites by kind and state
// ---------------------------------------------------------------------------------------------------------------

// One palette for every sheet.
const Colour kShadow = Rgb(0x000000, 0.35f);
const Colour kFrame = Rgb(0x15171A);
const Colour kFaceTop = Rgb(0x474C55);
const Colour kFaceBottom = Rgb(0x30343A);
const Colour kOverEdge = Rgb(0x8C96A3);
const Colour kSheen = Rgb(0xFFFFFF, 0.10f);
const Colour kAccentTop = Rgb(0xF4B556);
const Colour kAccentBottom = Rgb(0xD08A26);
const Colour kAccentFrame = Rgb(0x5C3B0C);
const Colour kSymbol = Rgb(0xD4D8DE);
const Colour kSymbolOnAccent = Rgb(0x1C1E22);
const Colour kCloseTop = Rgb(0x8E3434);
const Colour kCloseBottom = Rgb(0x6A2424);
const Colour kCloseDownTop = Rgb(0xD65151);
const Colour kCloseDownBottom = Rgb(0xB03535);
const Colour kPanRed = Rgb(0xD9534F);
const Colour kPanBlue = Rgb(0x4A90D9);
const Colour kCellFill = Rgb(0x1F2226);
const Colour kCellLine = Rgb(0x2E3238);
const Colour kCellSheen = Rgb(0xFFFFFF, 0.03f);
const float kEmptyCellAlpha = 0.6f;

// A raised face: shadow, frame, gradient face, sheen on the upper half; lit faces take the accent, a face under
// the mouse a lighter frame.
void RaisedFace(Canvas& c, const Box& outer, const std::string& state)
{
    const bool on = state == "on";
    const float s = std::max(1.0f, (outer.bottom - outer.top) / 20.0f); // edges grow with the size
    const Box shadowBox{outer.left, outer.top + s, outer.right, outer.bottom, outer.radius};
    const Box frame{outer.left, outer.top, outer.right, outer.bottom - s, outer.radius};
    const Box face = frame.Inset(s);
    c.Fill(InsideOf(shadowBox), Solid(kShadow));
    c.Fill(InsideOf(frame), Solid(on ? kAccentFrame : state == "over" ? kOverEdge : kFrame));
    c.Fill(InsideOf(face), on ? Vertical(kAccentTop, kAccentBottom, face.top, face.bottom)
                              : Vertical(kFaceTop, kFaceBottom, face.top, face.bottom));
    const float middle = (face.top + face.bottom) * 0.5f;
    c.Fill([&](float x, float y) { return y < middle && face.Contains(x, y); }, Solid(kSheen));
}

void DrawButton(Canvas& c, const SpriteSpec& spec, float radius)
{
    const Box outer{0.5f, 0.5f, c.width - 0.5f, c.height - 0.5f, radius};
    if (spec.state == "coll")
        c.Mask(InsideOf(outer));
    else
        RaisedFace(c, outer, spec.state);
}

void DrawPlay(Canvas& c, const SpriteSpec& spec)
{
    const float r = std::min(c.width, c.height) * 0.5f - 0.5f;
    const float cx = c.width * 0.5f;
    const float cy = c.height * 0.5f;
    if (spec.state == "coll") {
        c.Mask(InsideOf(Circle{cx, cy, r}));
        return;
    }
    RaisedFace(c, Box{cx - r, cy - r, cx + r, cy + r, r}, spec.state);
    const float t = r * 0.42f;
    const Triangle play{{cx - t * 0.7f, cx - t * 0.7f, cx + t * 0.95f}, {cy - t - r * 0.05f, cy + t - r * 0.05f, cy - r * 0.05f}};
    c.Fill(InsideOf(play), Solid(spec.state == "on" ? kSymbolOnAccent : kSymbol));
}

void DrawClose(Canvas& c, const SpriteSpec& spec)
{
    const bool down = spec.state == "on";
    const float s = std::max(1.0f, c.height / 16.0f);
    const Box outer{0.5f, 0.5f, c.width - 0.5f, c.height - 0.5f, 3.0f * s};
    c.Fill(InsideOf(outer), Solid(kFrame));
    const Box face = outer.Inset(s);
    c.Fill(InsideOf(face), down ? Vertical(kCloseDownTop, kCloseDownBottom, face.top, face.bottom)
                                : Vertical(kCloseTop, kCloseBottom, face.top, face.bottom));
    const float m = c.width * 0.32f;
    const Colour cross = down ? Rgb(0xFFFFFF) : Rgb(0xF2D6D6);
    c.Fill(InsideOf(Capsule{m, m, c.width - m, c.height - m, 1.0f * s}), Solid(cross));
    c.Fill(InsideOf(Capsule{c.width - m, m, m, c.height - m, 1.0f * s}), Solid(cross));
}

void DrawDial(Canvas& c, const SpriteSpec& spec)
{
    const float cx = c.width * 0.5f;
    const float cy = c.height * 0.5f;
    const float outer = std::min(c.width, c.height) * 0.5f - 0.5f;
    const bool pan = spec.state == "redblue";
    float knob = outer;
    if (pan) {
        // The ring shows which way the pan turns: red to the left, blue to the right.
        const float ring = outer * 0.16f;
        c.Fill(InsideOf(Circle{cx, cy, outer}), [&](float x, float) { return x < cx ? kPanRed : kPanBlue; });
        c.Fill(InsideOf(Circle{cx, cy, outer - ring}), Solid(kFrame));
        knob = outer - ring - 1.0f;
    }
    c.Fill(InsideOf(Circle{cx, cy + 1.0f, knob}), Solid(kShadow));
    c.Fill(InsideOf(Circle{cx, cy, knob - 0.5f}), Solid(kFrame));
    const float face = knob - 1.5f;
    // Lit from the top left.
    c.Fill(InsideOf(Circle{cx, cy, face}), [&](float x, float y) {
        const float t = std::clamp(((x - cx) + (y - cy)) / (2.0f * face) * 0.5f + 0.5f, 0.0f, 1.0f);
        return Mix(Rgb(0x5A606A), Rgb(0x2A2D33), t);
    });
    c.Fill(InsideOf(Capsule{cx, cy - face * 0.2f, cx, cy - face * 0.82f, std::max(1.0f, face * 0.09f)}),
           Solid(pan ? Rgb(0xFFFFFF) : kAccentTop));
}

void DrawCell(Canvas& c, const SpriteSpec& spec)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    if (spec.state == "selected") {
        // Drawn in a pulsing white: the picture itself is white.
        c.Fill([&](float, float) { return true; }, Solid(Rgb(0xFFFFFF, 0.28f)));
        const Box inner{1, 1, w - 1, h - 1, 0};
        c.Fill([&](float x, float y) { return !inner.Contains(x, y); }, Solid(Rgb(0xFFFFFF, 0.85f)));
        return;
    }
    // The ground of an empty cell lets the backdrop show through; over the screen's own ground it looks the same.
    c.Fill([&](float, float) { return true; }, Solid(Rgb(0x1F2226, kEmptyCellAlpha)));
    c.Fill([&](float x, float y) { return x >= w - 1 || y >= h - 1; }, Solid(kCellLine));
    c.Fill([&](float x, float y) { return y < h * 0.5f && x < w - 1; }, Solid(kCellSheen));
}

// A piece of a clip's strip across the arranger cells, light so that the clip's colour tints it: one bar has
// both ends round, the first cell the left end, the last the right end, the cells between none. The lit
// pieces are a shade lighter.
void DrawClip(Canvas& c, const SpriteSpec& spec, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const float radius = 5.0f * scale;
    const float margin = 3.0f * scale;
    const bool one = spec.state.rfind("one", 0) == 0;
    const bool roundLeft = one || spec.state == "first";
    const bool roundRight = one || spec.state.rfind("right", 0) == 0;
    const bool lit = spec.state.size() > 3 && spec.state.compare(spec.state.size() - 3, 3, "lit") == 0;
    // An end that is not round runs past the cell, so the strip joins the next piece without a seam.
    const Box outer{roundLeft ? 1.0f : -radius - 2.0f, margin, roundRight ? w - 1.0f : w + radius + 2.0f,
                    h - margin, radius};
    const Box face = outer.Inset(std::max(1.0f, scale));
    c.Fill(InsideOf(outer), Solid(Rgb(0x9A9A9A)));
    c.Fill(InsideOf(face), lit ? Vertical(Rgb(0xFFFFFF), Rgb(0xF0F0F0), face.top, face.bottom)
                               : Vertical(Rgb(0xF2F2F2), Rgb(0xC8C8C8), face.top, face.bottom));
}

// A check box: a sunken box, with an amber tick when on. The on picture is also the collision mask, so nothing
// inside the box is black.
void DrawToggle(Canvas& c, const SpriteSpec& spec)
{
    const float s = std::max(1.0f, c.height / 16.0f);
    const Box outer{0.5f, 0.5f, c.width - 0.5f, c.height - 0.5f, 2.5f * s};
    if (spec.state == "coll") {
        c.Mask(InsideOf(outer));
        return;
    }
    c.Fill(InsideOf(outer), Solid(kFrame));
    const Box face = outer.Inset(s);
    c.Fill(InsideOf(face), Vertical(kFaceBottom, kFaceTop, face.top, face.bottom));
    if (spec.state != "on")
        return;
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const Box lit = face.Inset(s);
    c.Fill(InsideOf(lit), Vertical(kAccentTop, kAccentBottom, lit.top, lit.bottom));
    c.Fill(InsideOf(Capsule{w * 0.27f, h * 0.52f, w * 0.43f, h * 0.70f, 1.1f * s}), Solid(kSymbolOnAccent));
    c.Fill(InsideOf(Capsule{w * 0.43f, h * 0.70f, w * 0.74f, h * 0.30f, 1.1f * s}), Solid(kSymbolOnAccent));
}

// The lit LED drawn over a button: a small amber lamp with a glow in the top right corner, clear elsewhere.
void DrawLed(Canvas& c)
{
    const float r = std::max(2.0f, c.height * 0.14f);
    const float cx = c.width - r - c.width * 0.12f;
    const float cy = r + c.height * 0.12f;
    c.Fill(InsideOf(Circle{cx, cy, r * 1.9f}), [&](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (r * 1.9f);
        Colour glow = kAccentTop;
        glow.a = 0.45f * (1.0f - d);
        return glow;
    });
    c.Fill(InsideOf(Circle{cx, cy, r}), Solid(kAccentFrame));
    c.Fill(InsideOf(Circle{cx, cy, r - 0.8f}), Vertical(Rgb(0xFFE2A8), kAccentBottom, cy - r, cy + r));
}

// The highlight behind a chosen row: the accent, translucent, brighter at its top edge.
void DrawSelect(Canvas& c)
{
    const float h = static_cast<float>(c.height);
    Colour top = kAccentTop;
    top.a = 0.55f;
    Colour bottom = kAccentBottom;
    bottom.a = 0.35f;
    c.Fill([](float, float) { return true; }, Vertical(top, bottom, 0.0f, h));
    c.Fill([](float, float y) { return y < 1.0f; }, Solid(Rgb(0xFFE2A8, 0.7f)));
}

// The arranger's cursor: a light frame around the cell, drawn in the pulsing white.
void DrawCursorFrame(Canvas& c, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const float edge = 2.0f * scale;
    const Box outer{0.5f, 0.5f, w - 0.5f, h - 0.5f, 3.0f * scale};
    const Box inner = outer.Inset(edge);
    c.Fill([&](float x, float y) { return outer.Contains(x, y) && !inner.Contains(x, y); }, Solid(Rgb(0xFFFFFF)));
}

// The bar header over the grid: a flat tab split into a left cap, a middle that stretches and a right cap.
void DrawHeader(Canvas& c, const SpriteSpec& spec)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const bool left = spec.state == "left";
    const bool right = spec.state == "right";
    const float r = std::min(3.0f, w);
    const Box outer{left ? 0.5f : -r - 1.0f, 0.5f, right ? w - 0.5f : w + r + 1.0f, h + r, r};
    c.Fill(InsideOf(outer), Solid(kFrame));
    const Box face = outer.Inset(1.0f);
    // The bar numbers are drawn in white over the face: the face stays as dark as the buttons' so they read.
    c.Fill(InsideOf(face), Vertical(kFaceTop, kFaceBottom, 0.0f, h));
    c.Fill([&](float x, float y) { return y < 1.5f && face.Contains(x, y + 1.0f); }, Solid(Rgb(0xFFFFFF, 0.25f)));
}

// The shades above and below the grid that cover the cells scrolled under the header and the scroll bar.
void DrawMask(Canvas& c, const SpriteSpec& spec)
{
    const float h = static_cast<float>(c.height);
    const bool top = spec.state == "top";
    c.Fill([](float, float) { return true; }, Solid(Rgb(0x161A22)));
    c.Fill([&](float, float y) { return top ? y >= h - 1.0f : y < 1.0f; }, Solid(kCellLine));
}

// The play position: an amber line down the middle with a soft glow, clear elsewhere.
void DrawPlaybar(Canvas& c)
{
    const float w = static_cast<float>(c.width);
    const float cx = w * 0.5f;
    c.Fill([&](float x, float) { return std::fabs(x - cx) < 4.0f; }, [&](float x, float) {
        Colour glow = kAccentTop;
        glow.a = 0.28f * (1.0f - std::fabs(x - cx) / 4.0f);
        return glow;
    });
    c.Fill([&](float x, float) { return std::fabs(x - cx) <= 1.0f; }, Solid(Rgb(0xFFD38A)));
}

// The round handle at the points of an envelope line.
void DrawHandle(Canvas& c)
{
    const float r = std::min(c.width, c.height) * 0.5f - 0.5f;
    c.Fill(InsideOf(Circle{c.width * 0.5f, c.height * 0.5f, r}), Solid(kFrame));
    c.Fill(InsideOf(Circle{c.width * 0.5f, c.height * 0.5f, r - 1.0f}), Solid(kAccentTop));
}

// A slider's knob: a raised face with a grip line across its long side; coll is its mask.
void DrawKnob(Canvas& c, const SpriteSpec& spec, float scale)
{
    const Box outer{0.5f, 0.5f, c.width - 0.5f, c.height - 0.5f, 2.0f * scale};
    if (spec.state == "coll") {
        c.Mask(InsideOf(outer));
        return;
    }
    RaisedFace(c, outer, "off");
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const float grip = std::max(0.6f, 0.6f * scale);
    if (w >= h)
        c.Fill(InsideOf(Capsule{w * 0.2f, h * 0.45f, w * 0.8f, h * 0.45f, grip}), Solid(kAccentTop));
    else
        c.Fill(InsideOf(Capsule{w * 0.5f, h * 0.2f, w * 0.5f, h * 0.8f, grip}), Solid(kAccentTop));
}

// The thumb of an angled slider: a slanted amber block leaning left or right; it is its own collision shape,
// so nothing inside is black.
void DrawAngled(Canvas& c, const SpriteSpec& spec)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const float lean = w * 0.35f;
    const bool left = spec.state == "left";
    const float topLeft = left ? lean : 0.0f;
    const float bottomLeft = left ? 0.0f : lean;
    const Triangle a{{topLeft, topLeft + w - lean, bottomLeft}, {0.0f, 0.0f, h}};
    const Triangle b{{topLeft + w - lean, bottomLeft + w - lean, bottomLeft}, {0.0f, h, h}};
    auto inside = [&](float x, float y) { return a.Contains(x, y) || b.Contains(x, y); };
    c.Fill(inside, Vertical(kAccentTop, kAccentBottom, 0.0f, h));
}

// The outline of a piece of something cut into ends and a stretched middle: top, bottom and middle of a
// vertical run, left, right and hmiddle of a horizontal one. An end is rounded on its outer side only and runs
// past the cut on the other, so the pieces join without a seam.
Box PieceOutline(const std::string& state, float w, float h, float radius)
{
    const float past = radius + 2.0f;
    Box outer{0.5f, 0.5f, w - 0.5f, h - 0.5f, radius};
    if (state == "top")
        outer.bottom = h + past;
    else if (state == "bottom")
        outer.top = -past;
    else if (state == "left")
        outer.right = w + past;
    else if (state == "right")
        outer.left = -past;
    else if (state == "middle")
        outer = Box{0.5f, -past, w - 0.5f, h + past, radius};
    else
        outer = Box{-past, 0.5f, w + past, h - 0.5f, radius};
    return outer;
}

// A piece of a scroll bar's thumb or back, shaded across the bar.
void DrawBarPiece(Canvas& c, const SpriteSpec& spec, float scale, const Colour& edge, const Colour& from,
                  const Colour& to)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const Box outer = PieceOutline(spec.state, w, h, std::min(w, h) * 0.5f);
    const bool vertical = spec.state == "top" || spec.state == "bottom" || spec.state == "middle";
    c.Fill(InsideOf(outer), Solid(edge));
    const Box face = outer.Inset(std::max(1.0f, scale));
    if (vertical)
        c.Fill(InsideOf(face), [&](float x, float) { return Mix(from, to, std::clamp(x / w, 0.0f, 1.0f)); });
    else
        c.Fill(InsideOf(face), Vertical(from, to, 0.0f, h));
}

// A frame piece of a pop-up menu: the top with rounded upper corners, the middle with its sides, the bottom
// with rounded lower corners.
void DrawMenuPiece(Canvas& c, const SpriteSpec& spec, float scale)
{
    const float h = static_cast<float>(c.height);
    const Box outer = PieceOutline(spec.state, static_cast<float>(c.width), h, 4.0f * scale);
    c.Fill(InsideOf(outer), Solid(kOverEdge));
    c.Fill(InsideOf(outer.Inset(std::max(1.0f, scale))), Vertical(kFaceTop, kFaceBottom, outer.top, outer.bottom));
}

// The flat ground of a row shown in a list.
void DrawRowGround(Canvas& c)
{
    c.Fill([](float, float) { return true; }, Solid(kCellFill));
    c.Fill([&](float, float y) { return y >= c.height - 1.0f; }, Solid(kCellLine));
}

// A piece of the dialog's frame: the top with its title strip, a middle that only repeats the sides, and the
// bottom edge. Pieces join without a seam, one below the other.
void DrawPanel(Canvas& c, const SpriteSpec& spec, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const float s = std::max(1.0f, scale);
    const bool top = spec.state == "top";
    const bool bottom = spec.state == "bottom";
    const float titleBottom = 24.0f * scale;
    c.Fill([&](float, float) { return true; }, Solid(Rgb(0x24272C)));
    c.Fill([&](float x, float y) { return x < s || x >= w - s || (top && y < s) || (bottom && y >= h - s); },
           Solid(kOverEdge));
    if (top)
        c.Fill([&](float x, float y) { return y >= s && y < titleBottom && x >= s && x < w - s; },
               Vertical(kFaceTop, kFaceBottom, s, titleBottom));
}

// The dialog's icons on a round face: a question mark, an "i" or an exclamation mark.
void DrawIcon(Canvas& c, const SpriteSpec& spec)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const float r = std::min(w, h) * 0.5f - 0.5f;
    const Colour face = spec.state == "warning" ? kAccentTop : spec.state == "question" ? kPanBlue : Rgb(0x5CB85C);
    c.Fill(InsideOf(Circle{w * 0.5f, h * 0.5f, r}), Solid(face));
    const Colour ink = kSymbolOnAccent;
    const float t = std::max(1.0f, r * 0.16f);
    if (spec.state == "question") {
        c.Fill(InsideOf(Capsule{w * 0.38f, h * 0.32f, w * 0.62f, h * 0.32f, t}), Solid(ink));
        c.Fill(InsideOf(Capsule{w * 0.62f, h * 0.32f, w * 0.5f, h * 0.55f, t}), Solid(ink));
        c.Fill(InsideOf(Circle{w * 0.5f, h * 0.75f, t * 1.1f}), Solid(ink));
    } else {
        const bool info = spec.state == "info";
        c.Fill(InsideOf(Capsule{w * 0.5f, info ? h * 0.45f : h * 0.25f, w * 0.5f, info ? h * 0.75f : h * 0.58f, t}),
               Solid(ink));
        c.Fill(InsideOf(Circle{w * 0.5f, info ? h * 0.28f : h * 0.75f, t * 1.1f}), Solid(ink));
    }
}

// One segment of the CD display's turning disc: a light dot, white so that its alpha shows how bright it is.
void DrawDiscSegment(Canvas& c)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    c.Fill(InsideOf(Circle{w * 0.5f, h * 0.5f, std::min(w, h) * 0.5f - 0.5f}), Solid(Rgb(0xFFFFFF)));
}

// [SECTION] The sample studio's own pieces

// The studio's symbols: the zoom buttons' minus, restore and plus, the preview arrow, the input sources
// (headphones for what the program plays, a disc, a jack plug, a microphone) and Record's dot.
void DrawStudioSymbol(Canvas& c, const SpriteSpec& spec, const Colour& ink, float cx, float cy, float r, float t)
{
    auto starts = [&](const char* prefix) { return spec.name.rfind(prefix, 0) == 0; };
    auto line = [&](float x0, float y0, float x1, float y1) {
        c.Fill(InsideOf(Capsule{x0, y0, x1, y1, t}), Solid(ink));
    };
    auto ring = [&](float ox, float oy, float radius) {
        c.Fill([&](float x, float y) {
            const float d = std::hypot(x - ox, y - oy);
            return d <= radius && d >= radius - 2.0f * t;
        }, Solid(ink));
    };
    if (starts("Clipster_ZoomMinus")) {
        line(cx - r, cy, cx + r, cy);
    } else if (starts("Clipster_ZoomPlus")) {
        line(cx - r, cy, cx + r, cy);
        line(cx, cy - r, cx, cy + r);
    } else if (starts("Clipster_Zoom")) {
        // Restore: the whole view, a frame with its corners.
        line(cx - r, cy - r, cx + r, cy - r);
        line(cx - r, cy + r, cx + r, cy + r);
        line(cx - r, cy - r, cx - r, cy + r);
        line(cx + r, cy - r, cx + r, cy + r);
    } else if (starts("RightArrow")) {
        c.Fill(InsideOf(Triangle{{cx - r * 0.7f, cx - r * 0.7f, cx + r}, {cy - r, cy + r, cy}}), Solid(ink));
    } else if (starts("MainSampleEar")) {
        // Headphones: the band's upper arc and a cup at each end.
        c.Fill([&](float x, float y) {
            const float d = std::hypot(x - cx, y - (cy + r * 0.2f));
            return y <= cy + r * 0.2f && d <= r * 1.1f && d >= r * 1.1f - 2.0f * t;
        }, Solid(ink));
        c.Fill(InsideOf(Box{cx - r * 1.25f, cy, cx - r * 0.65f, cy + r, t}), Solid(ink));
        c.Fill(InsideOf(Box{cx + r * 0.65f, cy, cx + r * 1.25f, cy + r, t}), Solid(ink));
    } else if (starts("MainSampleCD")) {
        ring(cx, cy, r * 1.1f);
        c.Fill(InsideOf(Circle{cx, cy, t * 1.4f}), Solid(ink));
    } else if (starts("MainSampleLine")) {
        line(cx - r * 1.3f, cy, cx + r * 0.3f, cy);
        c.Fill(InsideOf(Box{cx + r * 0.2f, cy - r * 0.6f, cx + r * 1.3f, cy + r * 0.6f, t}), Solid(ink));
    } else if (starts("MainSampleMic")) {
        c.Fill(InsideOf(Capsule{cx, cy - r * 0.6f, cx, cy, r * 0.45f}), Solid(ink));
        line(cx, cy + r * 0.4f, cx, cy + r);
        line(cx - r * 0.5f, cy + r, cx + r * 0.5f, cy + r);
    } else if (starts("MainRec")) {
        const bool lit = spec.state == "on";
        c.Fill(InsideOf(Circle{cx, cy, r}), Solid(lit ? kSymbolOnAccent : kPanRed));
    }
}

// The studio's ground: the bar ground with the sunken wells of the wave group, the two edit groups and the
// process group, so every group reads as one.
void DrawStudioGround(Canvas& c, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    c.Fill([](float, float) { return true; }, Vertical(Rgb(0x2A2E35), Rgb(0x1A1D22), 0.0f, h));
    // Design boxes in the studio's coordinates; the ground itself starts 27 pixels down.
    const float wells[][4] = {{31, 29, 1000, 272}, {31, 288, 408, 382}, {578, 288, 1000, 382}, {31, 389, 1000, 458}};
    for (const auto& well : wells) {
        const Box outer{well[0] * scale, (well[1] - 27.0f) * scale, std::min(w - 1.0f, well[2] * scale),
                        std::min(h - 1.0f, (well[3] - 27.0f) * scale), 5.0f * scale};
        c.Fill(InsideOf(outer), Solid(kFrame));
        c.Fill(InsideOf(outer.Inset(std::max(1.0f, scale))), Vertical(Rgb(0x202328), Rgb(0x1B1E22), outer.top,
                                                                       outer.bottom));
    }
    // The grooves of the mix, stretch and amplify sliders, under their 28-pixel thumbs.
    for (const float left : {315.0f, 669.0f, 756.0f}) {
        const float cx = (left + 14.0f) * scale;
        c.Fill(InsideOf(Capsule{cx, (321.0f + 6.0f - 27.0f) * scale, cx, (357.0f - 6.0f - 27.0f) * scale,
                                1.5f * scale}),
               Solid(kFrame));
    }
}

// The track screen's buttons: a raised face with the symbol that the sprite's name stands for, dark on the lit
// face; coll is the face's mask.
void DrawSymbolButton(Canvas& c, const SpriteSpec& spec, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const Box outer{0.5f, 0.5f, w - 0.5f, h - 0.5f, 3.0f * scale};
    if (spec.state == "coll") {
        c.Mask(InsideOf(outer));
        return;
    }
    RaisedFace(c, outer, spec.state);
    const Colour ink = spec.state == "on" ? kSymbolOnAccent : kSymbol;
    const float cx = w * 0.5f;
    const float cy = h * 0.5f;
    const float r = std::min(w, h) * 0.28f;
    const float t = std::max(0.8f, r * 0.18f);
    auto starts = [&](const char* prefix) { return spec.name.rfind(prefix, 0) == 0; };
    auto triangle = [&](float tipX, float baseX) {
        c.Fill(InsideOf(Triangle{{baseX, baseX, tipX}, {cy - r, cy + r, cy}}), Solid(ink));
    };
    auto bar = [&](float bx) { c.Fill(InsideOf(Capsule{bx, cy - r, bx, cy + r, t}), Solid(ink)); };
    auto line = [&](float x0, float y0, float x1, float y1) {
        c.Fill(InsideOf(Capsule{x0, y0, x1, y1, t}), Solid(ink));
    };
    auto ring = [&](float radius) {
        c.Fill([&](float x, float y) {
            const float d = std::hypot(x - cx, y - cy);
            return d <= radius && d >= radius - 2.0f * t;
        }, Solid(ink));
    };
    if (starts("MainPlay")) {
        triangle(cx + r, cx - r * 0.8f);
    } else if (starts("MainStop")) {
        c.Fill(InsideOf(Box{cx - r * 0.8f, cy - r * 0.8f, cx + r * 0.8f, cy + r * 0.8f, t}), Solid(ink));
    } else if (starts("MainRewind")) {
        triangle(cx - r, cx);
        triangle(cx, cx + r);
    } else if (starts("MainFastForward")) {
        triangle(cx + r, cx);
        triangle(cx, cx - r);
    } else if (starts("MainStartTrack")) {
        bar(cx - r);
        triangle(cx - r * 0.6f, cx + r);
    } else if (starts("MainEndTrack")) {
        triangle(cx + r * 0.6f, cx - r);
        bar(cx + r);
    } else if (starts("MainLoop")) {
        ring(r);
    } else if (starts("MainVolEnv")) {
        c.Fill(InsideOf(Triangle{{cx - r * 1.4f, cx + r * 1.4f, cx + r * 1.4f}, {cy + r, cy + r, cy - r}}),
               Solid(ink));
    } else if (starts("MainPanEnv")) {
        line(cx - r * 1.4f, cy, cx + r * 1.4f, cy);
        triangle(cx - r * 1.4f, cx - r * 0.6f);
        triangle(cx + r * 1.4f, cx + r * 0.6f);
    } else if (starts("MainArchive")) {
        for (int i = -1; i <= 1; ++i)
            line(cx - r, cy + i * r * 0.7f, cx + r, cy + i * r * 0.7f);
    } else if (starts("MainSampleOff") || starts("MainSampleOn") || starts("MainSampleOver")) {
        for (int i = -2; i <= 2; ++i) {
            const float bx = cx + i * r * 0.45f;
            const float half = r * (i % 2 == 0 ? 1.0f : 0.5f);
            line(bx, cy - half, bx, cy + half);
        }
    } else if (starts("MainEffects")) {
        ring(r);
        c.Fill(InsideOf(Circle{cx, cy, t * 1.5f}), Solid(ink));
    } else if (starts("MainPlugIn")) {
        c.Fill(InsideOf(Box{cx - r * 0.7f, cy - r * 0.3f, cx + r * 0.7f, cy + r, t}), Solid(ink));
        line(cx - r * 0.35f, cy - r, cx - r * 0.35f, cy - r * 0.3f);
        line(cx + r * 0.35f, cy - r, cx + r * 0.35f, cy - r * 0.3f);
    } else if (starts("Undo") || starts("Redo")) {
        const bool undo = starts("Undo");
        line(cx - r, cy, cx + r, cy);
        triangle(undo ? cx - r * 1.2f : cx + r * 1.2f, undo ? cx - r * 0.2f : cx + r * 0.2f);
    } else if (starts("MainMini")) {
        line(cx - r, cy + r * 0.6f, cx + r, cy + r * 0.6f);
    } else if (starts("MainMenu")) {
        for (int i = -1; i <= 1; ++i)
            line(cx - r, cy + i * r * 0.7f, cx + r, cy + i * r * 0.7f);
    } else if (starts("MainHelp")) {
        ring(r);
        c.Fill(InsideOf(Circle{cx, cy + r * 0.35f, t * 1.2f}), Solid(ink));
        line(cx, cy - r * 0.45f, cx, cy);
    } else if (starts("MainFileMan")) {
        c.Fill(InsideOf(Box{cx - r, cy - r * 0.5f, cx + r, cy + r, t}), Solid(ink));
        c.Fill(InsideOf(Box{cx - r, cy - r * 0.8f, cx, cy, t}), Solid(ink));
    } else if (starts("MainCDBurn")) {
        ring(r);
        ring(r * 0.35f);
    } else if (starts("MainWebLink")) {
        ring(r);
        line(cx - r, cy, cx + r, cy);
        line(cx, cy - r, cx, cy + r);
    } else if (starts("MainConfig")) {
        ring(r * 0.75f);
        for (int i = 0; i < 4; ++i) {
            const float a = static_cast<float>(i) * 0.7853982f;
            line(cx - std::cos(a) * r, cy - std::sin(a) * r, cx + std::cos(a) * r, cy + std::sin(a) * r);
        }
        c.Fill(InsideOf(Circle{cx, cy, r * 0.45f}), Solid(spec.state == "on" ? kAccentTop : kFaceBottom));
    } else if (starts("PluginClose") || starts("SmallCompPluginClose")) {
        // The plug-in editor's close buttons: a cross.
        line(cx - r, cy - r, cx + r, cy + r);
        line(cx + r, cy - r, cx - r, cy + r);
    } else if (starts("SmallPluginSelect") || starts("SmallCompPluginSelect")) {
        // The plug-in editor's choosers: a triangle pointing down at the menu they open.
        c.Fill(InsideOf(Triangle{{cx - r, cx + r, cx}, {cy - r * 0.5f, cy - r * 0.5f, cy + r * 0.6f}}), Solid(ink));
    } else if (starts("PluginPreview")) {
        // The plug-in panels' preview: a play triangle; their open and collapse buttons: triangles down and up.
        triangle(cx + r, cx - r * 0.8f);
    } else if (starts("PluginPanelExpand")) {
        c.Fill(InsideOf(Triangle{{cx - r, cx + r, cx}, {cy - r * 0.5f, cy - r * 0.5f, cy + r * 0.6f}}), Solid(ink));
    } else if (starts("PluginPanelCollapse")) {
        c.Fill(InsideOf(Triangle{{cx - r, cx + r, cx}, {cy + r * 0.6f, cy + r * 0.6f, cy - r * 0.5f}}), Solid(ink));
    } else if (starts("ConfigArrowLeft") || starts("ConfigArrowRight") || starts("NumArrowLeft") ||
               starts("NumArrowRight")) {
        const bool left = starts("ConfigArrowLeft") || starts("NumArrowLeft");
        triangle(left ? cx - r * 1.2f : cx + r * 1.2f, left ? cx + r * 0.8f : cx - r * 0.8f);
    } else if (starts("TrackRowReset")) {
        // Only a few rows high (it fits the gap under the header at the smallest zoom): the cross takes them all.
        const float k = h * 0.36f;
        auto thin = [&](float x0, float y0, float x1, float y1) {
            c.Fill(InsideOf(Capsule{x0, y0, x1, y1, 0.55f}), Solid(ink));
        };
        thin(cx - k, cy - k, cx + k, cy + k);
        thin(cx + k, cy - k, cx - k, cy + k);
    } else if (starts("FileBack") || starts("FileForward")) {
        // The file browser's buttons: arrows, a list of lines for the name sort, a clock for the time sort.
        const float d = starts("FileBack") ? -1.0f : 1.0f;
        line(cx - d * r, cy, cx + d * r, cy);
        line(cx + d * r, cy, cx + d * r * 0.2f, cy - r * 0.8f);
        line(cx + d * r, cy, cx + d * r * 0.2f, cy + r * 0.8f);
    } else if (starts("FileUp")) {
        line(cx, cy + r, cx, cy - r);
        line(cx, cy - r, cx - r * 0.8f, cy - r * 0.2f);
        line(cx, cy - r, cx + r * 0.8f, cy - r * 0.2f);
    } else if (starts("FileAlphaSort")) {
        for (int i = 0; i < 3; ++i)
            line(cx - r, cy + (i - 1) * r * 0.8f, cx - r + r * (2.0f - 0.6f * i), cy + (i - 1) * r * 0.8f);
    } else if (starts("FileTimeSort")) {
        ring(r);
        line(cx, cy, cx, cy - r * 0.6f);
        line(cx, cy, cx + r * 0.45f, cy);
    } else {
        DrawStudioSymbol(c, spec, ink, cx, cy, r, t);
    }
}

// ---- The track screen's mends: slider tracks, the output mute, the dialog's buttons --------------------------

// The bottom bar's sliders draw only their thumbs, so the bar's ground carries the track each thumb runs along:
// a recessed slot as long as the slider's whole travel (thumb included), leaning as the thumb does, with a light
// mark at either end. Left ends and centre lines in design pixels of the bar, with the sliders' length; the
// ground lies 43 pixels below the bar's own top, where the sliders are placed from.
struct SliderTrack
{
    float left, centreY, length;
};
// The arranger's bar: tempo, swing, volume, zoom; the sample studio's bar: gain and pan.
constexpr SliderTrack kArrangerBarSliders[] = {{184, 63, 71}, {342, 63, 71}, {602, 63, 71}, {752, 63, 71}};
constexpr SliderTrack kSampleBarSliders[] = {{188, 63, 124}, {704, 63, 124}};
constexpr float kBottomBarGroundY = 43.0f;
constexpr float kAngledThumbWidth = 14.0f;

template <size_t N> void DrawSliderTracks(Canvas& c, float scale, const SliderTrack (&tracks)[N])
{
    const float halfHeight = 3.0f * scale;
    const float lean = kAngledThumbWidth * 0.35f * scale * (2.0f * halfHeight) / (16.0f * scale);
    for (const SliderTrack& track : tracks) {
        const float x0 = track.left * scale;
        const float x1 = (track.left + track.length) * scale;
        const float centre = (track.centreY - kBottomBarGroundY) * scale;
        const float top = centre - halfHeight;
        const float bottom = centre + halfHeight;
        // The slot: its upper edge shifted right by the lean, as the thumb's is.
        auto inSlot = [&](float x, float y) {
            if (y < top || y > bottom)
                return false;
            const float shift = lean * (bottom - y) / (bottom - top);
            return x >= x0 + shift && x <= x1 - lean + shift;
        };
        c.Fill(inSlot, Solid(Rgb(0x0C0E11)));
        // Its lower lip catches the light, so it reads as cut into the bar.
        c.Fill([&](float x, float y) { return inSlot(x, y) && y > bottom - std::max(1.0f, scale); },
               Solid(Rgb(0x5A6270)));
        for (const float end : {x0 + lean * 0.5f, x1 - lean * 0.5f})
            c.Fill(InsideOf(Capsule{end, top - 2.0f * scale, end, bottom + 2.0f * scale, std::max(0.6f, 0.6f * scale)}),
                   Solid(kOverEdge));
    }
}

// The output mute: a slim plate in the lower rows of its box, so the bar number above it stays readable; a
// speaker with its sound while the output plays (off), red with the speaker crossed out while it is muted (on).
void DrawMuteButton(Canvas& c, const SpriteSpec& spec, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const Box plate{0.5f, h * 0.5f, w - 0.5f, h - 0.5f, 3.0f * scale};
    if (spec.state == "coll") {
        c.Mask(InsideOf(plate));
        return;
    }
    const bool muted = spec.state == "on";
    const float s = std::max(1.0f, scale);
    c.Fill(InsideOf(plate), Solid(muted ? Rgb(0x3A1010) : spec.state == "over" ? kOverEdge : kFrame));
    const Box face = plate.Inset(s);
    c.Fill(InsideOf(face), muted ? Vertical(kCloseDownTop, kCloseDownBottom, face.top, face.bottom)
                                 : Vertical(kFaceTop, kFaceBottom, face.top, face.bottom));
    const Colour ink = muted ? Rgb(0xFFFFFF) : kSymbol;
    const float cy = (face.top + face.bottom) * 0.5f;
    const float r = (face.bottom - face.top) * 0.38f;
    const float cx = w * 0.4f;
    // The speaker: a small box and its cone.
    c.Fill(InsideOf(Box{cx - r * 1.3f, cy - r * 0.45f, cx - r * 0.5f, cy + r * 0.45f, 0}), Solid(ink));
    c.Fill(InsideOf(Triangle{{cx - r * 0.6f, cx + r * 0.3f, cx + r * 0.3f}, {cy, cy - r, cy + r}}), Solid(ink));
    const float t = std::max(0.5f, 0.5f * scale);
    if (muted) {
        c.Fill(InsideOf(Capsule{cx + r * 0.8f, cy - r * 0.7f, cx + r * 2.1f, cy + r * 0.7f, t}), Solid(ink));
        c.Fill(InsideOf(Capsule{cx + r * 0.8f, cy + r * 0.7f, cx + r * 2.1f, cy - r * 0.7f, t}), Solid(ink));
    } else {
        for (const float radius : {r * 1.0f, r * 1.8f})
            c.Fill([&](float x, float y) {
                const float d = std::hypot(x - (cx + r * 0.3f), y - cy);
                return x > cx + r * 0.5f && d <= radius && d >= radius - 2.0f * t;
            }, Solid(ink));
    }
}

// The dialog's three buttons: each sprite is the size the dialog places, the face inside it sized and placed so
// the three line up around their captions (the first caption ends near its right side, the second starts near
// its left side, the third is centred and sits higher): equal faces, the first two mirrored, the third centred
// below them on its caption. Boxes in design pixels of the 150 x 24 sprite.
void DrawDialogButton(Canvas& c, const SpriteSpec& spec, float scale)
{
    auto starts = [&](const char* prefix) { return spec.name.rfind(prefix, 0) == 0; };
    const bool third = starts("PopUpCancel2") || starts("PopUp_Cancel2");
    const bool first = starts("PopUpConfirm");
    const float left = first ? 40.0f : 19.0f;
    const float top = third ? 0.0f : 3.0f;
    const Box face{left * scale + 0.5f, top * scale + 0.5f, (left + 110.0f) * scale - 0.5f,
                   (top + 16.0f) * scale - 0.5f, 4.0f * scale};
    if (spec.state == "coll")
        c.Mask(InsideOf(face));
    else
        RaisedFace(c, face, spec.state);
}

// The ground of the top and bottom bars: a dark panel with a light edge on the side that meets the grid.
void DrawBarGround(Canvas& c, const SpriteSpec& spec)
{
    const float h = static_cast<float>(c.height);
    const bool top = spec.state == "top";
    c.Fill([](float, float) { return true; }, Vertical(Rgb(0x2A2E35), Rgb(0x1A1D22), 0.0f, h));
    c.Fill([&](float, float y) { return top ? y >= h - 1.0f : y < 1.0f; }, Solid(kOverEdge));
}

// A track's header in the column left of the grid: the top and bottom pieces and the middle that stretches.
void DrawRowHeadPiece(Canvas& c, const SpriteSpec& spec)
{
    const float h = static_cast<float>(c.height);
    const float w = static_cast<float>(c.width);
    c.Fill([](float, float) { return true; }, Solid(Rgb(0x2B2F36)));
    c.Fill([&](float x, float) { return x < 1.0f || x >= w - 1.0f; }, Solid(kFrame));
    if (spec.state == "top")
        c.Fill([](float, float y) { return y < 1.0f; }, Solid(kOverEdge));
    else if (spec.state == "bottom")
        c.Fill([&](float, float y) { return y >= h - 1.0f; }, Solid(kFrame));
}

// The header's gauges: the frame is only an outline, so the bars drawn under it show through.
void DrawGauge(Canvas& c, const SpriteSpec& spec)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    if (spec.state == "frame") {
        c.Fill([&](float x, float y) { return x < 1.0f || x >= w - 1.0f || y < 1.0f || y >= h - 1.0f; },
               Solid(kOverEdge));
        return;
    }
    if (spec.state == "line") {
        c.Fill([](float, float) { return true; }, Solid(Rgb(0xFFFFFF)));
        return;
    }
    const Colour top = spec.state == "blue" ? kPanBlue : spec.state == "red" ? kPanRed : kAccentTop;
    c.Fill([](float, float) { return true; }, Vertical(top, spec.state == "vol" ? kAccentBottom : top, 0.0f, h));
}

// The level meters' bars: the right end is what a quiet level shows, the left end full scale, in the accent
// running hot towards red. "column" is the same ramp upright, full scale at the top.
void DrawMeter(Canvas& c, const SpriteSpec& spec)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const Colour hot = Rgb(0xE8553D);
    const bool upright = spec.state == "column";
    c.Fill([](float, float) { return true; }, [=](float x, float y) {
        const float level = upright ? 1.0f - y / std::max(1.0f, h - 1.0f) : 1.0f - x / std::max(1.0f, w - 1.0f);
        return level < 0.6f ? Mix(kAccentBottom, kAccentTop, level / 0.6f) : Mix(kAccentTop, hot, (level - 0.6f) / 0.4f);
    });
}

// A selection handle of the wave panel: a pole on the edge that points at the selection's end and a flag off it,
// away from the selection; light grey, so that the panel's tint gives it its colour.
void DrawSelectHandle(Canvas& c, const SpriteSpec& spec)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const bool left = spec.state == "left";
    const float pole = std::max(1.5f, w * 0.18f);
    const float poleLeft = left ? w - pole : 0.0f;
    c.Fill([=](float x, float) { return x >= poleLeft && x <= poleLeft + pole; }, Solid(Rgb(0xF2F2F2)));
    const float tip = left ? 0.0f : w;
    const float base = left ? w - pole : pole;
    const Triangle flag{{base, base, tip}, {0.0f, h * 0.75f, h * 0.375f}};
    c.Fill([&](float x, float y) { return flag.Contains(x, y); }, Vertical(Rgb(0xF2F2F2), Rgb(0xB8BCC2), 0.0f, h));
}

// The file browser: the ground with its path field and list well, the rows' boxes with the kind's glyph at the
// left (drawn white, tinted by the list), the frame of the row under the mouse, and the browser's buttons.
void DrawFileGlyph(Canvas& c, const std::string& state, float left, float cy, float size, const Colour& ink)
{
    const float t = std::max(0.8f, size * 0.09f);
    const float r = size * 0.5f;
    const float cx = left + r;
    auto line = [&](float x0, float y0, float x1, float y1) { c.Fill(InsideOf(Capsule{x0, y0, x1, y1, t}), Solid(ink)); };
    auto outline = [&](const Box& b) {
        const Box inner = b.Inset(2.0f * t);
        c.Fill([&](float x, float y) { return b.Contains(x, y) && !inner.Contains(x, y); }, Solid(ink));
    };
    if (state == "folder" || state == "drive") {
        const Box body{cx - r, cy - r * 0.55f, cx + r, cy + r * 0.75f, t};
        c.Fill(InsideOf(body), Solid(ink));
        if (state == "folder")
            c.Fill(InsideOf(Box{cx - r, cy - r * 0.8f, cx - r * 0.1f, cy - r * 0.3f, t}), Solid(ink));
        else
            c.Fill(InsideOf(Circle{cx + r * 0.55f, cy + r * 0.35f, t * 1.3f}), Solid(kFrame));
    } else if (state == "cd") {
        c.Fill([&](float x, float y) { const float d = std::hypot(x - cx, y - cy); return d <= r && d >= r * 0.3f; },
               Solid(ink));
    } else if (state == "wave") {
        const float xs[6] = {cx - r, cx - r * 0.6f, cx - r * 0.2f, cx + r * 0.2f, cx + r * 0.6f, cx + r};
        const float ys[6] = {cy, cy - r * 0.8f, cy + r * 0.7f, cy - r * 0.5f, cy + r * 0.4f, cy};
        for (int i = 0; i < 5; ++i)
            line(xs[i], ys[i], xs[i + 1], ys[i + 1]);
    } else if (state == "song") {
        c.Fill(InsideOf(Circle{cx - r * 0.35f, cy + r * 0.55f, r * 0.38f}), Solid(ink));
        line(cx, cy + r * 0.55f, cx, cy - r * 0.85f);
        line(cx, cy - r * 0.85f, cx + r * 0.7f, cy - r * 0.45f);
    } else if (state == "clip") {
        outline(Box{cx - r, cy - r * 0.7f, cx + r, cy + r * 0.7f, t * 2.0f});
        for (int i = -1; i <= 1; ++i)
            line(cx + i * r * 0.45f, cy - r * 0.3f, cx + i * r * 0.45f, cy + r * 0.3f);
    } else if (state == "bitmap") {
        outline(Box{cx - r, cy - r * 0.75f, cx + r, cy + r * 0.75f, t});
        c.Fill(InsideOf(Triangle{{cx - r * 0.7f, cx - r * 0.1f, cx + r * 0.5f}, {cy + r * 0.5f, cy - r * 0.3f, cy + r * 0.5f}}),
               Solid(ink));
    } else {
        for (int i = -1; i <= 1; ++i)
            line(cx - r * 0.8f, cy + i * r * 0.55f, cx + r * 0.8f, cy + i * r * 0.55f);
    }
}

void DrawFileRow(Canvas& c, const SpriteSpec& spec, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const Box outer{0.5f, 0.5f, w - 0.5f, h - 0.5f, 3.0f * scale};
    c.Fill(InsideOf(outer), Solid(kCellLine));
    c.Fill(InsideOf(outer.Inset(std::max(1.0f, scale))), Vertical(Rgb(0x262A30), kCellFill, 0.0f, h));
    DrawFileGlyph(c, spec.state, 3.0f * scale, h * 0.5f, 12.0f * scale, Rgb(0xE6E8EB));
}

void DrawFileSelect(Canvas& c, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const Box outer{0.5f, 0.5f, w - 0.5f, h - 0.5f, 3.0f * scale};
    const Box inner = outer.Inset(1.5f * std::max(1.0f, scale));
    c.Fill([&](float x, float y) { return outer.Contains(x, y) && !inner.Contains(x, y); }, Solid(kAccentTop));
    c.Fill(InsideOf(inner), Solid(Rgb(0xF4B556, 0.10f)));
}

// The ground under the browser: a dark panel with the path field along its top and the well of the columns.
void DrawFilePanel(Canvas& c, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const Box outer{0.5f, 0.5f, w - 0.5f, h - 0.5f, 6.0f * scale};
    c.Fill(InsideOf(outer), Solid(kOverEdge));
    c.Fill(InsideOf(outer.Inset(std::max(1.0f, scale))), Vertical(Rgb(0x2A2E35), Rgb(0x1E2126), 0.0f, h));
    const Box path{68.0f * scale, 6.0f * scale, 484.0f * scale, 26.0f * scale, 3.0f * scale};
    c.Fill(InsideOf(path), Solid(kFrame));
    c.Fill(InsideOf(path.Inset(std::max(1.0f, scale))), Solid(Rgb(0x15171A)));
    const Box well{30.0f * scale, 34.0f * scale, 706.0f * scale, h - 8.0f * scale, 4.0f * scale};
    c.Fill(InsideOf(well), Solid(kFrame));
    c.Fill(InsideOf(well.Inset(std::max(1.0f, scale))), Solid(Rgb(0x181A1E)));
}

// [SECTION] The configuration screen's own pieces

// The bar behind a list's chosen item: the accent, opaque, so the dark text on it reads well.
void DrawConfigBar(Canvas& c)
{
    const float h = static_cast<float>(c.height);
    c.Fill([](float, float) { return true; }, Vertical(kAccentTop, kAccentBottom, 0.0f, h));
}

// Defaults and Confirm: a turning arrow and a tick, in the symbols' light ink on no face of their own.
void DrawConfigGlyph(Canvas& c, const SpriteSpec& spec)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const float cx = w * 0.5f;
    const float cy = h * 0.5f;
    const float r = std::min(w, h) * 0.38f;
    const float t = std::max(1.0f, r * 0.2f);
    if (spec.state == "clear") {
        // The CD screen's Clear: a cross.
        c.Fill(InsideOf(Capsule{cx - r * 0.8f, cy - r * 0.8f, cx + r * 0.8f, cy + r * 0.8f, t}), Solid(kSymbol));
        c.Fill(InsideOf(Capsule{cx + r * 0.8f, cy - r * 0.8f, cx - r * 0.8f, cy + r * 0.8f, t}), Solid(kSymbol));
        return;
    }
    if (spec.state == "burn") {
        // Burn: a disc with the accent at its hub.
        c.Fill([&](float x, float y) { const float d = std::hypot(x - cx, y - cy); return d <= r * 1.15f && d >= r * 0.35f; },
               Solid(kSymbol));
        c.Fill(InsideOf(Circle{cx, cy, r * 0.22f}), Solid(kAccentTop));
        return;
    }
    if (spec.state == "confirm") {
        c.Fill(InsideOf(Capsule{cx - r, cy, cx - r * 0.25f, cy + r * 0.75f, t}), Solid(kAccentTop));
        c.Fill(InsideOf(Capsule{cx - r * 0.25f, cy + r * 0.75f, cx + r, cy - r * 0.8f, t}), Solid(kAccentTop));
        return;
    }
    // Three quarters of a ring with an arrow head where it opens.
    c.Fill([&](float x, float y) {
        const float d = std::hypot(x - cx, y - cy);
        return d <= r && d >= r - 2.0f * t && !(x > cx && y < cy);
    }, Solid(kSymbol));
    c.Fill(InsideOf(Triangle{{cx - t, cx + r * 0.9f, cx - t}, {cy - r - 2.0f * t, cy - r + t, cy - r + 4.0f * t}}),
           Solid(kSymbol));
}

// The slider's ground: a dark inset box with the groove the thumb runs in, from the left arrow's side.
void DrawSliderBox(Canvas& c, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const Box outer{0.5f, 0.5f, w - 0.5f, h - 0.5f, 3.0f * scale};
    c.Fill(InsideOf(outer), Solid(kFrame));
    c.Fill(InsideOf(outer.Inset(std::max(1.0f, scale))), Solid(kCellFill));
    const float grooveY = 11.0f * scale;
    const float grooveLeft = 27.0f * scale;
    const float grooveRight = grooveLeft + 273.0f * scale;
    c.Fill(InsideOf(Capsule{grooveLeft, grooveY, grooveRight, grooveY, std::max(1.0f, 1.5f * scale)}),
           Solid(kOverEdge));
}

// The screen's emblem (a ring of level bars around the accent) and the wave under it.
void DrawConfigLogo(Canvas& c, const SpriteSpec& spec, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const float t = std::max(1.0f, 1.5f * scale);
    if (spec.state == "wave") {
        const int bars = std::max(1, static_cast<int>(w / (6.0f * scale)));
        for (int i = 0; i < bars; ++i) {
            const float bx = (static_cast<float>(i) + 0.5f) * w / static_cast<float>(bars);
            const float half = h * 0.45f * (0.25f + 0.75f * std::fabs(std::sin(static_cast<float>(i) * 0.55f)));
            c.Fill(InsideOf(Capsule{bx, h * 0.5f - half, bx, h * 0.5f + half, t}),
                   Solid(i % 5 == 2 ? kAccentTop : kSymbol));
        }
        return;
    }
    const float cx = w * 0.5f;
    const float cy = h * 0.5f;
    const float r = std::min(w, h) * 0.5f - 1.0f;
    if (spec.state == "disc") {
        // The CD screen's emblem: a disc with its grooves and the accent ring at its hub.
        c.Fill(InsideOf(Circle{cx, cy, r}), Solid(kOverEdge));
        c.Fill(InsideOf(Circle{cx, cy, r - t}), Vertical(kFaceTop, kFaceBottom, cy - r, cy + r));
        for (float groove = 0.5f; groove < 0.95f; groove += 0.12f)
            c.Fill([&](float x, float y) { const float d = std::hypot(x - cx, y - cy); return std::fabs(d - r * groove) < t * 0.4f; },
                   Solid(Rgb(0xFFFFFF, 0.18f)));
        c.Fill(InsideOf(Circle{cx, cy, r * 0.32f}), Vertical(kAccentTop, kAccentBottom, cy - r * 0.32f, cy + r * 0.32f));
        c.Fill(InsideOf(Circle{cx, cy, r * 0.12f}), Solid(kFrame));
        return;
    }
    c.Fill(InsideOf(Circle{cx, cy, r}), Solid(kOverEdge));
    c.Fill(InsideOf(Circle{cx, cy, r - t}), Vertical(kFaceTop, kFaceBottom, cy - r, cy + r));
    c.Fill(InsideOf(Circle{cx, cy, r * 0.35f}), Vertical(kAccentTop, kAccentBottom, cy - r * 0.35f, cy + r * 0.35f));
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * 0.5235988f;
        const float inner = r * 0.5f;
        const float outerR = r * (i % 3 == 0 ? 0.85f : 0.7f);
        c.Fill(InsideOf(Capsule{cx + std::cos(a) * inner, cy + std::sin(a) * inner, cx + std::cos(a) * outerR,
                                cy + std::sin(a) * outerR, t}),
               Solid(kSymbol));
    }
}

// The main menu's pieces: the side frames ("left", "right": a dark column with a lit inner edge) and the entry
// plates ("plate": a face with the accent stripe at its left end, where the label starts).
void DrawMainMenuPiece(Canvas& c, const SpriteSpec& spec, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    if (spec.state == "left" || spec.state == "right") {
        const bool left = spec.state == "left";
        c.Fill([](float, float) { return true; }, Vertical(Rgb(0x2A2E35), Rgb(0x1A1D22), 0.0f, h));
        c.Fill([&](float x, float) { return left ? x >= w - 2.0f * scale : x < 2.0f * scale; }, Solid(kAccentBottom));
        return;
    }
    const float r = 6.0f * scale;
    const Box outer{0.5f, 0.5f, w - 0.5f, h - 0.5f, r};
    c.Fill(InsideOf(outer), Solid(kFrame));
    const Box face = outer.Inset(1.0f);
    c.Fill(InsideOf(face), Vertical(kFaceTop, kFaceBottom, 0.0f, h));
    const float stripe = 30.0f * scale;
    c.Fill([&](float x, float y) { return face.Contains(x, y) && x >= stripe && x < stripe + 4.0f * scale; },
           Vertical(kAccentTop, kAccentBottom, 0.0f, h));
}


// [SECTION] The CD screen's own pieces

// A burn-list row: the track's box with a light plate at its right for the dark length, or the pause's box
// under it, a shade darker.
void DrawBurnRow(Canvas& c, const SpriteSpec& spec, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const Box outer{0.5f, 0.5f, w - 0.5f, h - 0.5f, 3.0f * scale};
    c.Fill(InsideOf(outer), Solid(kCellLine));
    if (spec.state == "space") {
        c.Fill(InsideOf(outer.Inset(std::max(1.0f, scale))), Solid(Rgb(0x1A1C20)));
        // The pause's sign at the left: two bars.
        for (const float bx : {9.0f, 14.0f})
            c.Fill(InsideOf(Capsule{bx * scale, h * 0.3f, bx * scale, h * 0.7f, 1.2f * scale}), Solid(kSymbol));
        return;
    }
    c.Fill(InsideOf(outer.Inset(std::max(1.0f, scale))), Vertical(Rgb(0x262A30), kCellFill, 0.0f, h));
    const Box plate{166.0f * scale, 3.0f * scale, w - 3.0f * scale, 19.0f * scale, 2.0f * scale};
    c.Fill(InsideOf(plate), Vertical(Rgb(0xE4E7EB), Rgb(0xC4C8CE), plate.top, plate.bottom));
    // A small disc where the number column starts.
    const float r = 7.0f * scale;
    const float cx = 4.0f * scale + r;
    const float cy = h * 0.5f;
    c.Fill([&](float x, float y) { const float d = std::hypot(x - cx, y - cy); return d <= r && d >= r * 0.3f; },
           Solid(Rgb(0xE6E8EB)));
}

// The panel's boxes, the two halves of one panel that meet without a seam (the Burn button reaches over it): the
// left one holds the times, the right one the sunken well of the indicator.
void DrawCDInfo(Canvas& c, const SpriteSpec& spec, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const float edge = std::max(1.0f, scale);
    const float r = 6.0f * scale;
    // Each half runs past its open side, so only its outer side is rounded and framed.
    const bool left = spec.state == "left";
    const Box outer{left ? 0.5f : -r - 2.0f, 0.5f, left ? w + r + 2.0f : w - 0.5f, h - 0.5f, r};
    c.Fill(InsideOf(outer), Solid(kOverEdge));
    c.Fill(InsideOf(outer.Inset(edge)), Vertical(Rgb(0x2A2E35), Rgb(0x1E2126), 0.0f, h));
    if (spec.state == "left") {
        const Box times{8.0f * scale, 8.0f * scale, w - 8.0f * scale, 58.0f * scale, 3.0f * scale};
        c.Fill(InsideOf(times), Solid(kFrame));
        c.Fill(InsideOf(times.Inset(edge)), Solid(Rgb(0x15171A)));
        return;
    }
    const Box well{41.0f * scale, 10.0f * scale, 349.0f * scale, 42.0f * scale, 3.0f * scale};
    c.Fill(InsideOf(well), Solid(kFrame));
    c.Fill(InsideOf(well.Inset(edge)), Solid(Rgb(0x15171A)));
}

// The indicator's empty marks: 60 slots across, each in its sixtieth of the width; the screen lights the drawn
// pixels of the first ones, so the gaps between them stay keyed.
void DrawCDMarks(Canvas& c, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    for (int k = 0; k < 60; ++k) {
        // Whole pixels, as the screen counts the bands, so a gap is never half lit.
        const float left = std::floor(w * static_cast<float>(k) / 60.0f);
        const float right = std::floor(w * static_cast<float>(k + 1) / 60.0f) - std::max(1.0f, std::round(scale));
        const Box slot{left, 2.0f * scale, right, h - 2.0f * scale, std::min(1.5f * scale, (right - left) * 0.4f)};
        c.Fill(InsideOf(slot), Vertical(Rgb(0x6A707A), Rgb(0x50555E), slot.top, slot.bottom));
    }
}

// [SECTION] The file manager's own pieces

// Grounds: "list" the component list's (a caption strip over the well of the rows and a strip for the count),
// "box" the left piece of a profile box (clear at its left end, where the bar's switches stand), "boxend" its
// right end.
void DrawFileManagerPanel(Canvas& c, const SpriteSpec& spec, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const float e = std::max(1.0f, scale);
    const float left = spec.state == "box" ? 56.0f * scale : 0.5f;
    const float right = spec.state == "box" ? w + 8.0f * scale : w - 0.5f;
    const float leftEdge = spec.state == "boxend" ? -8.0f * scale : left;
    const Box outer{leftEdge, 0.5f, right, h - 0.5f, 6.0f * scale};
    c.Fill(InsideOf(outer), Solid(kOverEdge));
    c.Fill(InsideOf(outer.Inset(e)), Vertical(Rgb(0x2A2E35), Rgb(0x1E2126), 0.0f, h));
    if (spec.state == "list") {
        const Box well{8.0f * scale, 24.0f * scale, w - 8.0f * scale, h - 30.0f * scale, 4.0f * scale};
        c.Fill(InsideOf(well), Solid(kFrame));
        c.Fill(InsideOf(well.Inset(e)), Solid(Rgb(0x181A1E)));
    } else if (spec.state == "box") {
        // The picture's frame and the title's field under it.
        const Box picture{(66.0f - 56.0f + 56.0f) * scale - 2.0f * e, 5.0f * scale, 153.0f * scale, 119.0f * scale,
                          3.0f * scale};
        c.Fill(InsideOf(picture), Solid(kFrame));
        const Box title{63.0f * scale, 124.0f * scale, 170.0f * scale, 142.0f * scale, 3.0f * scale};
        c.Fill(InsideOf(title), Solid(kFrame));
        c.Fill(InsideOf(title.Inset(e)), Solid(Rgb(0x15171A)));
        const Box text{172.0f * scale, 30.0f * scale, w + 8.0f * scale, 154.0f * scale, 3.0f * scale};
        c.Fill(InsideOf(text), Solid(kFrame));
        c.Fill(InsideOf(text.Inset(e)), Solid(Rgb(0x181A1E)));
    } else if (spec.state == "boxend") {
        const Box text{-8.0f * scale, 30.0f * scale, w - 6.0f * scale, 154.0f * scale, 3.0f * scale};
        c.Fill(InsideOf(text), Solid(kFrame));
        c.Fill(InsideOf(text.Inset(e)), Solid(Rgb(0x181A1E)));
    }
}

// The component list's tabs: a face with the glyph of the kind its name says (tune, sample, clip).
void DrawFileTab(Canvas& c, const SpriteSpec& spec, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const Box outer{0.5f, 0.5f, w - 0.5f, h - 0.5f, 4.0f * scale};
    if (spec.state == "coll") {
        c.Mask(InsideOf(outer));
        return;
    }
    RaisedFace(c, outer, spec.state);
    const Colour ink = spec.state == "on" ? kSymbolOnAccent : kSymbol;
    const bool sample = spec.name.find("Sample") != std::string::npos;
    const bool clip = spec.name.find("Clip") != std::string::npos;
    const float size = h * 0.55f;
    DrawFileGlyph(c, sample ? "wave" : clip ? "clip" : "song", (w - size) * 0.5f, h * 0.5f, size, ink);
}

// The command icons, light ink on no face of their own: open (a folder), save (a disc), export (a wave with an
// arrow), delete (a bin), the artist (head and shoulders) and the song (a note).
void DrawFileIcon(Canvas& c, const SpriteSpec& spec, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const float cx = w * 0.5f;
    const float cy = h * 0.5f;
    const float r = std::min(w, h) * 0.45f;
    const float t = std::max(1.0f, 1.4f * scale);
    const Colour ink = kSymbol;
    auto line = [&](float x0, float y0, float x1, float y1) { c.Fill(InsideOf(Capsule{x0, y0, x1, y1, t}), Solid(ink)); };
    const std::string& s = spec.state;
    if (s == "open") {
        DrawFileGlyph(c, "folder", cx - r, cy, 2.0f * r, ink);
    } else if (s == "save") {
        const Box body{cx - r, cy - r, cx + r, cy + r, t};
        c.Fill([&](float x, float y) { return body.Contains(x, y) && !body.Inset(2.0f * t).Contains(x, y); },
               Solid(ink));
        c.Fill(InsideOf(Box{cx - r * 0.5f, cy - r, cx + r * 0.5f, cy - r * 0.3f, 0.0f}), Solid(ink));
        c.Fill(InsideOf(Box{cx - r * 0.6f, cy + r * 0.2f, cx + r * 0.6f, cy + r * 0.75f, t}), Solid(ink));
    } else if (s == "export") {
        DrawFileGlyph(c, "wave", cx - r, cy + r * 0.2f, r * 1.3f, ink);
        line(cx + r * 0.2f, cy - r * 0.6f, cx + r, cy - r * 0.6f);
        line(cx + r * 0.65f, cy - r * 0.95f, cx + r, cy - r * 0.6f);
        line(cx + r * 0.65f, cy - r * 0.25f, cx + r, cy - r * 0.6f);
    } else if (s == "delete") {
        line(cx - r * 0.8f, cy - r * 0.7f, cx + r * 0.8f, cy - r * 0.7f);
        line(cx - r * 0.25f, cy - r * 0.95f, cx + r * 0.25f, cy - r * 0.95f);
        line(cx - r * 0.6f, cy - r * 0.5f, cx - r * 0.45f, cy + r);
        line(cx + r * 0.6f, cy - r * 0.5f, cx + r * 0.45f, cy + r);
        line(cx - r * 0.45f, cy + r, cx + r * 0.45f, cy + r);
        line(cx, cy - r * 0.3f, cx, cy + r * 0.7f);
    } else if (s == "artist") {
        c.Fill(InsideOf(Circle{cx, cy - r * 0.4f, r * 0.4f}), Solid(ink));
        c.Fill([&](float x, float y) { return y > cy + r * 0.1f && y < cy + r && std::hypot(x - cx, y - (cy + r)) < r * 0.85f; },
               Solid(ink));
    } else {
        DrawFileGlyph(c, "song", cx - r, cy, 2.0f * r, ink);
    }
}

// The profile pictures: "mask" the outline every picture is cut to (opaque inside a rounded frame), "artist"
// and "song" the default pictures (a figure, a note, on a ground of the accent's shades).
void DrawProfilePicture(Canvas& c, const SpriteSpec& spec, float scale)
{
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const Box outer{0.5f, 0.5f, w - 0.5f, h - 0.5f, 10.0f * scale};
    if (spec.state == "mask") {
        c.Mask(InsideOf(outer));
        return;
    }
    c.Fill([](float, float) { return true; }, Vertical(Rgb(0x3A404A), Rgb(0x1E2126), 0.0f, h));
    const float cx = w * 0.5f;
    const Colour ink = Rgb(0xF4B556);
    if (spec.state == "artist") {
        c.Fill(InsideOf(Circle{cx, h * 0.38f, w * 0.22f}), Solid(ink));
        c.Fill([&](float x, float y) { return y > h * 0.64f && std::hypot(x - cx, y - h * 1.02f) < w * 0.45f; },
               Solid(ink));
    } else {
        DrawFileGlyph(c, "song", cx - w * 0.3f, h * 0.5f, w * 0.6f, ink);
    }
}

bool DrawSprite(Canvas& c, const SpriteSpec& spec, float scale)
{
    if (spec.kind == "square")
        DrawButton(c, spec, 3.0f * scale);
    else if (spec.kind == "blank")
        DrawButton(c, spec, 4.0f * scale);
    else if (spec.kind == "play")
        DrawPlay(c, spec);
    else if (spec.kind == "close")
        DrawClose(c, spec);
    else if (spec.kind == "dial")
        DrawDial(c, spec);
    else if (spec.kind == "cell")
        DrawCell(c, spec);
    else if (spec.kind == "clip")
        DrawClip(c, spec, scale);
    else if (spec.kind == "toggle")
        DrawToggle(c, spec);
    else if (spec.kind == "led")
        DrawLed(c);
    else if (spec.kind == "select")
        DrawSelect(c);
    else if (spec.kind == "cursor")
        DrawCursorFrame(c, scale);
    else if (spec.kind == "header")
        DrawHeader(c, spec);
    else if (spec.kind == "mask")
        DrawMask(c, spec);
    else if (spec.kind == "playbar")
        DrawPlaybar(c);
    else if (spec.kind == "handle")
        DrawHandle(c);
    else if (spec.kind == "knob")
        DrawKnob(c, spec, scale);
    else if (spec.kind == "angled")
        DrawAngled(c, spec);
    else if (spec.kind == "thumbpart")
        DrawBarPiece(c, spec, scale, Rgb(0x9AA2AE), Rgb(0xF2F2F2), Rgb(0xC4C8CE));
    else if (spec.kind == "trackpart")
        DrawBarPiece(c, spec, scale, kFrame, kCellFill, kCellLine);
    else if (spec.kind == "menu")
        DrawMenuPiece(c, spec, scale);
    else if (spec.kind == "rowground")
        DrawRowGround(c);
    else if (spec.kind == "panel")
        DrawPanel(c, spec, scale);
    else if (spec.kind == "icon")
        DrawIcon(c, spec);
    else if (spec.kind == "disc")
        DrawDiscSegment(c);
    else if (spec.kind == "symbol")
        DrawSymbolButton(c, spec, scale);
    else if (spec.kind == "studioground")
        DrawStudioGround(c, scale);
    else if (spec.kind == "barground")
        DrawBarGround(c, spec);
    else if (spec.kind == "slidersbar") {
        DrawBarGround(c, spec);
        DrawSliderTracks(c, scale, kArrangerBarSliders);
    } else if (spec.kind == "samplesliders") {
        DrawBarGround(c, spec);
        DrawSliderTracks(c, scale, kSampleBarSliders);
    } else if (spec.kind == "mute")
        DrawMuteButton(c, spec, scale);
    else if (spec.kind == "dialogbutton")
        DrawDialogButton(c, spec, scale);
    else if (spec.kind == "rowhead")
        DrawRowHeadPiece(c, spec);
    else if (spec.kind == "gauge")
        DrawGauge(c, spec);
    else if (spec.kind == "meter")
        DrawMeter(c, spec);
    else if (spec.kind == "selecthandle")
        DrawSelectHandle(c, spec);
    else if (spec.kind == "filerow")
        DrawFileRow(c, spec, scale);
    else if (spec.kind == "fileselect")
        DrawFileSelect(c, scale);
    else if (spec.kind == "filepanel")
        DrawFilePanel(c, scale);
    else if (spec.kind == "configbar")
        DrawConfigBar(c);
    else if (spec.kind == "configglyph")
        DrawConfigGlyph(c, spec);
    else if (spec.kind == "sliderbox")
        DrawSliderBox(c, scale);
    else if (spec.kind == "logo")
        DrawConfigLogo(c, spec, scale);
    else if (spec.kind == "mainmenu")
        DrawMainMenuPiece(c, spec, scale);
    else if (spec.kind == "burnrow")
        DrawBurnRow(c, spec, scale);
    else if (spec.kind == "cdinfo")
        DrawCDInfo(c, spec, scale);
    else if (spec.kind == "cdmarks")
        DrawCDMarks(c, scale);
    else if (spec.kind == "fmpanel")
        DrawFileManagerPanel(c, spec, scale);
    else if (spec.kind == "filetab")
        DrawFileTab(c, spec, scale);
    else if (spec.kind == "fileicon")
        DrawFileIcon(c, spec, scale);
    else if (spec.kind == "profile")
        DrawProfilePicture(c, spec, scale);
    else
        return Fail("unknown kind " + spec.kind + " of sprite " + spec.name);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Files
// ---------------------------------------------------------------------------------------------------------------

constexpr uint8_t kKey[4] = {0xFF, 0x00, 0xFF, 0xFF}; // opaque magenta: transparent once loaded

int PowerOfTwo(int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Writes the canvas as a 32-bit BMP: what is fully transparent becomes the colour key.
bool WriteSheet(const fs::path& path, const Canvas& canvas)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(canvas.width) * canvas.height * 4);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        const Colour& c = canvas.pixels[i];
        const auto alpha = static_cast<uint8_t>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255.0f));
        uint8_t* p = &rgba[i * 4];
        if (alpha == 0) {
            std::copy(std::begin(kKey), std::end(kKey), p);
            continue;
        }
        p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
        p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
        p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
        p[3] = alpha;
        // A drawn pixel must never read as the key.
        if (p[0] == 0xFF && p[1] == 0 && p[2] == 0xFF && p[3] == 0xFF)
            p[1] = 1;
    }
    if (!stbi_write_bmp(path.string().c_str(), canvas.width, canvas.height, 4, rgba.data()))
        return Fail("cannot write " + path.string());
    return true;
}

bool WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        return Fail("cannot write " + path.string());
    return true;
}

// A value as a token file reads it: delimiters and the backslash escaped.
std::string Quoted(const std::string& value)
{
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\' || c == '[' || c == ']')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string RectKeys(const std::string& name, int x, int y, int w, int h)
{
    return "[SPRITE] " + Quoted(name) + " [X] \"" + std::to_string(x) + "\" [Y] \"" + std::to_string(y) +
           "\" [WIDTH] \"" + std::to_string(w) + "\" [HEIGHT] \"" + std::to_string(h) + "\"\n";
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Sprite sheets
// ---------------------------------------------------------------------------------------------------------------

constexpr int kGap = 2; // keyed pixels between sprites, so filtered drawing does not bleed

struct Placed
{
    const SpriteSpec* spec;
    int width;
    int height;
    int x = 0;
    int y = 0;
};

int Scaled(int v, float scale)
{
    return std::max(1, static_cast<int>(std::lround(v * scale)));
}

// Rows of sprites, tallest first, in a sheet as narrow as a square of their area allows.
int PackSheet(std::vector<Placed>& placed, int* sheetHeight)
{
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.height > b.height; });
    long area = 0;
    int widest = 0;
    for (const Placed& p : placed) {
        area += static_cast<long>(p.width + kGap) * (p.height + kGap);
        widest = std::max(widest, p.width + 2 * kGap);
    }
    const int width = std::max(PowerOfTwo(widest), PowerOfTwo(static_cast<int>(std::sqrt(static_cast<double>(area)))));
    int x = kGap;
    int y = kGap;
    int rowHeight = 0;
    for (Placed& p : placed) {
        if (x + p.width + kGap > width) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        p.x = x;
        p.y = y;
        x += p.width + kGap;
        rowHeight = std::max(rowHeight, p.height);
    }
    *sheetHeight = PowerOfTwo(y + rowHeight + kGap);
    return width;
}

bool MakeSheet(const SheetSpec& sheet, float scale, const fs::path& folder)
{
    std::vector<Placed> placed;
    for (const SpriteSpec& spec : sheet.sprites)
        placed.push_back(Placed{&spec, Scaled(spec.width, spec.fixed ? 1.0f : scale),
                                Scaled(spec.height, spec.fixed ? 1.0f : scale)});
    int height = 0;
    const int width = PackSheet(placed, &height);
    Canvas canvas(width, height);
    // The description lists the sprites in the order of the skin list.
    std::map<const SpriteSpec*, const Placed*> where;
    for (const Placed& p : placed) {
        Canvas one(p.width, p.height);
        if (!DrawSprite(one, *p.spec, p.spec->fixed ? 1.0f : scale))
            return false;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                canvas.At(p.x + x, p.y + y) = one.At(x, y);
        where[p.spec] = &p;
    }
    std::string dsc = "[FORMAT] \"32BIT\"\n[DSCTYPE] \"RECTANGLES\"\n";
    for (const SpriteSpec& spec : sheet.sprites) {
        const Placed& p = *where[&spec];
        dsc += RectKeys(spec.name, p.x, p.y, p.width, p.height);
    }
    // A sheet may live in a folder of its own below the bitmap folder.
    std::error_code ec;
    fs::create_directories((folder / sheet.name).parent_path(), ec);
    return WriteSheet(folder / (sheet.name + ".bmp"), canvas) && WriteText(folder / (sheet.name + ".dsc"), dsc);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Glyph sheets
// ---------------------------------------------------------------------------------------------------------------

const Colour kMarker = Rgb(0x0000FF);
const Colour kInk = Rgb(0xFFFFFF);

// The characters every font carries, as bytes of the program's code page: printable ASCII and the letters of
// the code page's upper half.
std::string FontCharacters()
{
    std::string list;
    for (int c = 0x20; c < 0x7F; ++c)
        list += static_cast<char>(c);
    list += static_cast<char>(0xA8);
    list += static_cast<char>(0xB8);
    for (int c = 0xC0; c <= 0xFF; ++c)
        list += static_cast<char>(c);
    return list;
}

bool MakeFont(const FontSpec& spec, float scale, const fs::path& fontFolder, const fs::path& folder)
{
    std::ifstream in(fontFolder / spec.file, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font{};
    if (file.empty() || !stbtt_InitFont(&font, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0)))
        return Fail("cannot read the font " + (fontFolder / spec.file).string());

    const float pixels = spec.pixels * scale;
    const float yScale = stbtt_ScaleForPixelHeight(&font, pixels);
    const float xScale = yScale * static_cast<float>(spec.widthPercent) / 100.0f;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    const int lineHeight = static_cast<int>(std::ceil((ascent - descent) * yScale));
    const int baseline = static_cast<int>(std::lround(ascent * yScale));

    const std::string characters = FontCharacters();
    std::wstring codePoints;
    WidenText(characters.c_str(), codePoints);

    // Each glyph's cell is its advance; rows end where the next glyph and its marker no longer fit.
    std::vector<int> cells;
    for (wchar_t cp : codePoints) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, static_cast<int>(cp), &advance, &bearing);
        cells.push_back(std::max(1, static_cast<int>(std::lround(advance * xScale))));
    }
    int total = 0;
    for (int w : cells)
        total += w + 1;
    const int width = std::max(64, PowerOfTwo(static_cast<int>(std::sqrt(static_cast<double>(total) * (lineHeight + 1))) + 1));
    std::vector<std::pair<int, int>> origins;
    int x = 1;
    int y = 1;
    for (int w : cells) {
        if (x + w + 1 > width) {
            x = 1;
            y += lineHeight + 1;
        }
        origins.emplace_back(x, y);
        x += w + 1;
    }
    const int used = y + lineHeight + 1;
    Canvas canvas(width, PowerOfTwo(used));

    for (size_t i = 0; i < codePoints.size(); ++i) {
        const auto [gx, gy] = origins[i];
        const int cell = cells[i];
        int w = 0, h = 0, ox = 0, oy = 0;
        unsigned char* bitmap = stbtt_GetCodepointBitmap(&font, xScale, yScale, static_cast<int>(codePoints[i]), &w,
                                                         &h, &ox, &oy);
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                const int px = ox + col;
                const int py = baseline + oy + row;
                // Ink outside the glyph's cell would be cut into its neighbour.
                if (px < 0 || px >= cell || py < 0 || py >= lineHeight)
                    continue;
                Colour ink = kInk;
                ink.a = bitmap[row * w + col] / 255.0f;
                canvas.Over(gx + px, gy + py, ink);
            }
        }
        stbtt_FreeBitmap(bitmap, nullptr);
        for (int row = gy; row < gy + lineHeight; ++row)
            canvas.At(gx + cell, row) = kMarker;
    }
    // A marker row under every row of glyphs, across the sheet.
    for (int row = lineHeight + 1; row < used; row += lineHeight + 1)
        for (int col = 1; col < width; ++col)
            canvas.At(col, row) = kMarker;

    const std::string dsc = "[FORMAT] \"32BIT\"\n[DSCTYPE] \"RECTANGLES\"\n" +
                            RectKeys(spec.name, 0, 0, width, used) + "[FONT] " + Quoted(characters) +
                            "\n[FONT_SPACING] \"0\"\n[FONT_Y_SPACING] \"0\"\n";
    return WriteSheet(folder / (spec.name + ".bmp"), canvas) && WriteText(folder / (spec.name + ".dsc"), dsc);
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Both screen sizes
// ---------------------------------------------------------------------------------------------------------------

// A single bitmap at the resolution's scale, in the sub-folder its name gives.
bool MakePicture(const SpriteSpec& spec, float scale, const fs::path& folder)
{
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(spec.width) * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(spec.height) * scale)));
    Canvas canvas(w, h);
    if (!DrawSprite(canvas, spec, scale))
        return false;
    const fs::path path = folder / (spec.name + ".bmp");
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return WriteSheet(path, canvas);
}

struct Resolution
{
    const char* folder;
    float scale;
};
constexpr Resolution kResolutions[] = {{"1024x768", 1.0f}, {"1280x960", 1.25f}};

bool MakeSkin(const Skin& skin, const fs::path& fontFolder, const fs::path& bitmaps)
{
    for (const Resolution& resolution : kResolutions) {
        const fs::path folder = bitmaps / resolution.folder;
        std::error_code ec;
        fs::create_directories(folder, ec);
        // Sheets dropped from the list must not linger in the program folder.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".dsc" || extension == ".bmp")
                fs::remove(entry.path(), ec);
        }
        for (const SheetSpec& sheet : skin.sheets)
            if (!MakeSheet(sheet, resolution.scale, folder))
                return false;
        for (const FontSpec& font : skin.fonts)
            if (!MakeFont(font, resolution.scale, fontFolder, folder))
                return false;
        for (const SpriteSpec& picture : skin.pictures)
            if (!MakePicture(picture, resolution.scale, folder))
                return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_skin <skin list> <font folder> <bitmap folder>\n");
        return 2;
    }
    Skin skin;
    if (!ReadSkin(argv[1], &skin) || !MakeSkin(skin, argv[2], argv[3]))
        return 1;
    return 0;
}
