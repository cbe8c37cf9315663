// Draws the pictures that ship as resources: the splash picture and the window icon.
// Usage: make_resources <output folder> <font file>
#include <stb_image_write.h>
#include <stb_truetype.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// An RGBA picture of four bytes a pixel, rows from the top with no padding; Gradient fills it,
// DrawText mixes glyphs into it and main writes it out as a PNG.
struct Picture
{
    int width;
    int height;
    std::vector<uint8_t> rgba;

    // Pixels outside the picture are dropped, so a glyph may hang over an edge. An alpha of 0
    // keeps the old colour and 255 replaces it: white at alpha 128 over a 60 gives (60 * 127 + 255
    // * 128) / 255 = 157. The fourth byte stays as it was.
    void Blend(int x, int y, uint8_t r, uint8_t g, uint8_t b, int alpha)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = static_cast<uint8_t>((p[0] * (255 - alpha) + r * alpha) / 255);
        p[1] = static_cast<uint8_t>((p[1] * (255 - alpha) + g * alpha) / 255);
        p[2] = static_cast<uint8_t>((p[2] * (255 - alpha) + b * alpha) / 255);
    }
};

Picture Gradient(int width, int height)
{
    Picture picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * width + x) * 4];
            const float t = static_cast<float>(y) / static_cast<float>(height);
            // The wave stays within 0 to 1, and t shifts its phase so the bands slant down the
            // picture. Green therefore peaks at 90, and all three channels fit a byte without
            // clamping.
            const float wave = 0.5f + 0.5f * std::sin(static_cast<float>(x) * 0.05f + t * 6.0f);
            p[0] = static_cast<uint8_t>(20 + 30 * t);
            p[1] = static_cast<uint8_t>(30 + 60 * wave * (1.0f - t));
            p[2] = static_cast<uint8_t>(60 + 90 * (1.0f - t));
            p[3] = 255;
        }
    }
    return picture;
}

// The y given is the top of the line, and the scaled ascent leads from there to the baseline. Each
// byte counts as one code point, which suits ASCII text.
void DrawText(Picture& picture, const stbtt_fontinfo& font, const char* text, float pixelHeight, int x, int y)
{
    const float scale = stbtt_ScaleForPixelHeight(&font, pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    const int baseline = y + static_cast<int>(ascent * scale);
    // The pen keeps its fraction between glyphs; rounding each advance would let the spacing
    // drift.
    float pen = static_cast<float>(x);
    for (const char* c = text; *c; ++c) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, *c, &advance, &bearing);
        int w = 0, h = 0, gx = 0, gy = 0;
        // The offsets gx and gy run from the pen and the baseline to the bitmap's top left corner,
        // so gy is negative for a glyph that rises above the baseline. A space has no bitmap and a
        // size of zero, so the loops skip it.
        unsigned char* glyph = stbtt_GetCodepointBitmap(&font, scale, scale, *c, &w, &h, &gx, &gy);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                picture.Blend(static_cast<int>(pen) + gx + col, baseline + gy + row, 255, 255, 255, glyph[row * w + col]);
        stbtt_FreeBitmap(glyph, nullptr);
        pen += advance * scale;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_resources <output folder> <font file>\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    // The font info points into these bytes instead of copying them, so they must outlive every
    // DrawText call. A file that can't be opened leaves the vector empty, which the check below
    // catches.
    const std::vector<unsigned char> fontFile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    if (fontFile.empty() || !stbtt_InitFont(&font, fontFile.data(), 0)) {
        std::fprintf(stderr, "make_resources: cannot read the font %s\n", argv[2]);
        return 1;
    }

    Picture splash = Gradient(480, 270);
    DrawText(splash, font, "Pulsemill", 64.0f, 40, 70);
    DrawText(splash, font, "music in a grid", 20.0f, 44, 150);
    Picture icon = Gradient(32, 32);
    DrawText(icon, font, "P", 30.0f, 7, 0);

    const std::string splashPath = folder + "/Splash.png";
    const std::string iconPath = folder + "/Icon.png";
    // The last argument is the length of a row in bytes. If the splash fails, the icon is not
    // tried.
    if (!stbi_write_png(splashPath.c_str(), splash.width, splash.height, 4, splash.rgba.data(), splash.width * 4) ||
        !stbi_write_png(iconPath.c_str(), icon.width, icon.height, 4, icon.rgba.data(), icon.width * 4)) {
        std::fprintf(stderr, "make_resources: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
