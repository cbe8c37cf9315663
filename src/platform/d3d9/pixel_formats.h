// Single pixels of the device's colour formats read and written as ARGB words, for the image loader, the
// texture fill and code that reads locked textures.
#pragma once
#include <cstdint>

#include "d3d9.h"

// Bytes of one pixel of a colour format that ReadPixelARGB and WritePixelARGB know; 0 for any other format.
UINT PixelBytes(D3DFORMAT format);

// The pixel as 0xAARRGGBB. Formats without alpha read as opaque; 5- and 4-bit channels are widened so that
// their largest value reads as 255. Unknown formats read as 0.
uint32_t ReadPixelARGB(D3DFORMAT format, const uint8_t* pixel);

// Stores the ARGB word in the format, each channel cut to its top bits (X formats keep an opaque filler).
void WritePixelARGB(D3DFORMAT format, uint32_t argb, uint8_t* pixel);
