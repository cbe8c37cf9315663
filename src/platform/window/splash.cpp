// The splash window's picture and text, drawn on the window's own surface.
#include "platform/window/splash.h"

#include <SDL.h>
#include <stb_image.h>
#include <stb_truetype.h>

#include <cstdio>
#include <fstream>
#include <iterator>

// Loads the splash picture and a font, and paints both into an SDL window. The loaders return
// objects made with new, which the caller owns. PaintSplash puts the picture in an off-screen
// frame, has DrawText blend the text over it and then copies the result to the window, so a new
// text needs just another call with the same picture and font.
SplashBitmap* LoadSplashBitmap(const std::string& nativePath)
{
    auto* bitmap = new SplashBitmap;
    int width = 0, height = 0, channels = 0;
    // The last argument forces four bytes a pixel whatever the file holds, which the conversion
    // below relies on.
    unsigned char* pixels = stbi_load(nativePath.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        bitmap->width = 400;
        bitmap->height = 250;
        bitmap->argb.assign(static_cast<size_t>(bitmap->width) * bitmap->height, 0xFF202830);
        return bitmap;
    }
    bitmap->width = width;
    bitmap->height = height;
    bitmap->argb.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < bitmap->argb.size(); ++i) {
        const unsigned char* p = pixels + i * 4;
        // The decoder gives bytes in the order R, G, B, A: 20 28 30 FF in hex becomes 0xFF202830.
        bitmap->argb[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    stbi_image_free(pixels);
    return bitmap;
}

SplashFont* CreateSplashFont(const char*, float points)
{
    // Debian's DejaVu Sans stands in for the Windows interface font.
    static const char* const candidates[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",
    };
    for (const char* path : candidates) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            continue;
        auto* font = new SplashFont;
        font->fontFile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        font->fontInfo.resize(sizeof(stbtt_fontinfo));
        // stb_truetype's record keeps a pointer to the font bytes, so fontFile must stay unchanged
        // as long as the font is used, and a copied SplashFont would still point into the
        // original's bytes.
        auto* info = reinterpret_cast<stbtt_fontinfo*>(font->fontInfo.data());
        if (font->fontFile.empty() ||
            !stbtt_InitFont(info, font->fontFile.data(), stbtt_GetFontOffsetForIndex(font->fontFile.data(), 0))) {
            delete font;
            continue;
        }
        // For example, 9 points become 12 pixels.
        font->pixelHeight = points * 96.0f / 72.0f; // points at the desktop's 96 dots per inch
        return font;
    }
    return nullptr;
}

namespace {

void DrawText(uint32_t* pixels, int pitch, int width, int height, const SplashFont& font, const std::wstring& text,
              int x, int y)
{
    const auto* info = reinterpret_cast<const stbtt_fontinfo*>(font.fontInfo.data());
    const float scale = stbtt_ScaleForPixelHeight(info, font.pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
    // y is the top of the text line, while glyphs are placed from the baseline, one ascent lower;
    // adding 0.5 rounds to the nearest pixel.
    const int baseline = y + static_cast<int>(ascent * scale + 0.5f);
    float penX = static_cast<float>(x);
    for (wchar_t ch : text) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(info, ch, &advance, &bearing);
        int gw = 0, gh = 0, gx = 0, gy = 0;
        unsigned char* glyph = stbtt_GetCodepointBitmap(info, scale, scale, ch, &gw, &gh, &gx, &gy);
        // The pen keeps its fraction between characters and is cut to a whole pixel just here, so
        // rounding errors do not add up along the line.
        const int left = static_cast<int>(penX) + gx;
        for (int row = 0; row < gh; ++row) {
            const int py = baseline + gy + row;
            if (py < 0 || py >= height)
                continue;
            // The pitch counts bytes, not pixels, hence the step through a byte pointer.
            uint32_t* line = reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(pixels) + py * pitch);
            for (int col = 0; col < gw; ++col) {
                const int px = left + col;
                if (px < 0 || px >= width)
                    continue;
                const uint32_t a = glyph[row * gw + col];
                const uint32_t under = line[px];
                // Mixes one channel towards white by the glyph's coverage: 32 under a coverage of
                // 128 gives (32 * 127 + 255 * 128) / 255 = 143, while 0 leaves it as it was and
                // 255 gives full white.
                auto mix = [&](int shift) {
                    const uint32_t c = (under >> shift) & 0xFF;
                    return ((c * (255 - a) + 255 * a) / 255) << shift;
                };
                // The frame has an alpha channel, which SDL blends by default in the final blit,
                // so text pixels are made opaque.
                line[px] = 0xFF000000u | mix(16) | mix(8) | mix(0);
            }
        }
        stbtt_FreeBitmap(glyph, nullptr);
        penX += advance * scale;
    }
}

} // namespace

void PaintSplash(SDL_Window* window, const SplashBitmap& bitmap, const SplashFont* font, const std::wstring& text)
{
    // SDL owns this surface, so it is not freed here; it is fetched for each paint because a
    // resize makes an earlier one invalid.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface)
        return;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, bitmap.width, bitmap.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!frame)
        return;
    SDL_LockSurface(frame);
    // Copied row by row, since the frame's pitch may be larger than the width times four.
    for (int y = 0; y < bitmap.height; ++y)
        SDL_memcpy(static_cast<unsigned char*>(frame->pixels) + y * frame->pitch, &bitmap.argb[size_t(y) * bitmap.width],
                   size_t(bitmap.width) * 4);
    if (font)
        DrawText(static_cast<uint32_t*>(frame->pixels), frame->pitch, bitmap.width, bitmap.height, *font, text, 10,
                 bitmap.height - 25);
    SDL_UnlockSurface(frame);
    SDL_BlitSurface(frame, nullptr, surface, nullptr);
    SDL_FreeSurface(frame);
    SDL_UpdateWindowSurface(window);
}
