// Single pixels of the colour formats as ARGB words.
#include "platform/d3d9/pixel_formats.h"

#include <cstring>

namespace {

// Converts single pixels between packed colour formats and ARGB words. Reading loads the stored
// bytes, splits them into channels and scales the narrow ones up to 8 bits; writing cuts the
// channels down again and packs them. Scaling rounds and cutting truncates, yet a 4-, 5- or 6-bit
// channel that is read and written back keeps its value.
uint32_t Widen(uint32_t value, int bits)
{
    // Adding half of top rounds to nearest: 16 in 5 bits gives (4080 + 15) / 31 = 132, and 31
    // gives 255.
    const uint32_t top = (1u << bits) - 1;
    return (value * 255 + top / 2) / top;
}

// Copies bytes instead of casting the pointer, as a pixel need not lie on an aligned address.
uint16_t Load16(const uint8_t* pixel)
{
    uint16_t value = 0;
    std::memcpy(&value, pixel, sizeof(value));
    return value;
}

uint32_t Load32(const uint8_t* pixel)
{
    uint32_t value = 0;
    std::memcpy(&value, pixel, sizeof(value));
    return value;
}

} // namespace

UINT PixelBytes(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

uint32_t ReadPixelARGB(D3DFORMAT format, const uint8_t* pixel)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return Load32(pixel);
    case D3DFMT_X8R8G8B8:
        return Load32(pixel) | 0xFF000000u;
    case D3DFMT_R8G8B8:
        // The bytes lie in memory as blue, green, red.
        return 0xFF000000u | (uint32_t{pixel[2]} << 16) | (uint32_t{pixel[1]} << 8) | pixel[0];
    case D3DFMT_R5G6B5: {
        const uint32_t v = Load16(pixel);
        return 0xFF000000u | (Widen(v >> 11, 5) << 16) | (Widen((v >> 5) & 0x3F, 6) << 8) | Widen(v & 0x1F, 5);
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        const uint32_t v = Load16(pixel);
        // The single alpha bit becomes 0 or 255; the X format ignores it and reads as opaque.
        const uint32_t alpha = format == D3DFMT_X1R5G5B5 || (v & 0x8000) ? 0xFF000000u : 0;
        return alpha | (Widen((v >> 10) & 0x1F, 5) << 16) | (Widen((v >> 5) & 0x1F, 5) << 8) | Widen(v & 0x1F, 5);
    }
    case D3DFMT_A4R4G4B4: {
        const uint32_t v = Load16(pixel);
        return (Widen(v >> 12, 4) << 24) | (Widen((v >> 8) & 0xF, 4) << 16) | (Widen((v >> 4) & 0xF, 4) << 8) |
               Widen(v & 0xF, 4);
    }
    default:
        return 0;
    }
}

void WritePixelARGB(D3DFORMAT format, uint32_t argb, uint8_t* pixel)
{
    const uint32_t a = argb >> 24;
    const uint32_t r = (argb >> 16) & 0xFF;
    const uint32_t g = (argb >> 8) & 0xFF;
    const uint32_t b = argb & 0xFF;
    uint16_t packed = 0;
    switch (format) {
    case D3DFMT_A8R8G8B8:
        std::memcpy(pixel, &argb, 4);
        return;
    case D3DFMT_X8R8G8B8: {
        const uint32_t opaque = argb | 0xFF000000u;
        std::memcpy(pixel, &opaque, 4);
        return;
    }
    case D3DFMT_R8G8B8:
        pixel[0] = static_cast<uint8_t>(b);
        pixel[1] = static_cast<uint8_t>(g);
        pixel[2] = static_cast<uint8_t>(r);
        return;
    case D3DFMT_R5G6B5:
        // For example 0xFF808080 packs as 16, 32 and 16, which is 0x8410.
        packed = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        // Alpha is split at the middle: 0x7F clears the bit, 0x80 sets it.
        const uint32_t top = format == D3DFMT_X1R5G5B5 || a >= 0x80 ? 0x8000 : 0;
        packed = static_cast<uint16_t>(top | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        break;
    }
    case D3DFMT_A4R4G4B4:
        packed = static_cast<uint16_t>(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
        break;
    default:
        // An unknown format leaves the pixel's bytes untouched.
        return;
    }
    // Only the 16-bit formats get here; the others have stored their bytes and returned.
    std::memcpy(pixel, &packed, sizeof(packed));
}
