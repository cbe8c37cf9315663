// Picture files for fixtures: stb_image_write for BMPs and PNGs, our own writer for paletted BMPs.
#include "common/bitmap_files.h"

#include <stb_image_write.h>

#include <fstream>

namespace {

// Turns ARGB words into picture files for fixtures. For 24-bit, 32-bit and PNG output the words
// are first unpacked into R, G, B and, with four channels, A bytes, the order stb_image_write
// takes. The paletted BMP is put together in a string, header fields through the little-endian
// helpers, and saved in one go. Callers must pass at least width times height pixels or indices,
// since the sizes are not checked.
std::vector<uint8_t> ToBytes(int width, int height, const std::vector<uint32_t>& argb, int channels)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(width) * height * channels);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        const uint32_t p = argb[i];
        bytes.push_back(static_cast<uint8_t>(p >> 16));
        bytes.push_back(static_cast<uint8_t>(p >> 8));
        bytes.push_back(static_cast<uint8_t>(p));
        if (channels == 4)
            bytes.push_back(static_cast<uint8_t>(p >> 24));
    }
    return bytes;
}

void Put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// Low half first, so the four bytes are little-endian too: 0x00000436 goes out as 36 04 00 00.
void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

bool WriteBmp24(const std::string& path, int width, int height, const std::vector<uint32_t>& argb)
{
    return stbi_write_bmp(path.c_str(), width, height, 3, ToBytes(width, height, argb, 3).data()) != 0;
}

bool WriteBmp32(const std::string& path, int width, int height, const std::vector<uint32_t>& argb)
{
    return stbi_write_bmp(path.c_str(), width, height, 4, ToBytes(width, height, argb, 4).data()) != 0;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb)
{
    // The last argument is the stride: rows lie back to back, four bytes a pixel.
    return stbi_write_png(path.c_str(), width, height, 4, ToBytes(width, height, argb, 4).data(), width * 4) != 0;
}

bool WriteBmp8(const std::string& path, int width, int height, const std::vector<uint32_t>& palette,
               const std::vector<uint8_t>& indices)
{
    // Rounds up to a multiple of four: width 5 gives 8, width 4 stays 4.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) + 3) & ~3u;
    const uint32_t colours = static_cast<uint32_t>(palette.size());
    // File header, info header, then four bytes per palette entry: 256 colours put the pixels at
    // 1078.
    const uint32_t dataOffset = 14 + 40 + colours * 4;
    std::string file = "BM";
    Put32(file, dataOffset + rowBytes * height);
    Put32(file, 0);
    Put32(file, dataOffset);
    Put32(file, 40);
    Put32(file, static_cast<uint32_t>(width));
    // A positive height tells readers that the bottom row comes first.
    Put32(file, static_cast<uint32_t>(height));
    Put16(file, 1);
    Put16(file, 8);
    Put32(file, 0); // no compression
    Put32(file, rowBytes * height);
    Put32(file, 2835);
    Put32(file, 2835);
    Put32(file, colours);
    Put32(file, 0);
    for (uint32_t rgb : palette)
        Put32(file, rgb & 0x00FFFFFF); // B, G, R, 0
    // Rows bottom first, each padded to four bytes.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x)
            file += static_cast<char>(indices[static_cast<size_t>(y) * width + x]);
        for (uint32_t pad = static_cast<uint32_t>(width); pad < rowBytes; ++pad)
            file += '\0';
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << file;
    // If the path cannot be opened, the stream is already failed and this gives false.
    return static_cast<bool>(out);
}

std::vector<uint32_t> Filled(int width, int height, uint32_t argb)
{
    return std::vector<uint32_t>(static_cast<size_t>(width) * height, argb);
}
