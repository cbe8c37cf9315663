// Picture files that tests write as fixtures: BMPs of 24 and 32 bits, 8-bit paletted BMPs and PNGs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Pixels are ARGB words, top row first. False when the file cannot be written.
bool WriteBmp24(const std::string& path, int width, int height, const std::vector<uint32_t>& argb);
bool WriteBmp32(const std::string& path, int width, int height, const std::vector<uint32_t>& argb);
bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb);
// palette: up to 256 RGB words; indices: one byte a pixel, top row first.
bool WriteBmp8(const std::string& path, int width, int height, const std::vector<uint32_t>& palette,
               const std::vector<uint8_t>& indices);
// A picture of one colour.
std::vector<uint32_t> Filled(int width, int height, uint32_t argb);
