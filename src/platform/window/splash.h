// The splash window's picture, font and painting: a borderless SDL window that shows the splash picture
// with one line of progress text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

struct SplashBitmap
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb; // top row first
};

struct SplashFont
{
    std::vector<unsigned char> fontFile;
    std::vector<unsigned char> fontInfo; // the rasteriser's own record
    float pixelHeight = 0.0f;
};

// The picture from an image file; a plain dark picture of 400x250 when the file cannot be read.
SplashBitmap* LoadSplashBitmap(const std::string& nativePath);
// A font of the family at a point size; the nearest font installed stands in for the family asked for.
// Null when no font can be read (the text is then not drawn).
SplashFont* CreateSplashFont(const char* family, float points);
// Draws the picture at (0, 0) and the text in white at (10, picture height - 25).
void PaintSplash(SDL_Window* window, const SplashBitmap& bitmap, const SplashFont* font, const std::wstring& text);
