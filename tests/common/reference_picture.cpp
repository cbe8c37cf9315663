// Drawn screens against stored pictures.
#include "reference_picture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// Drops the alpha byte and writes tightly packed RGB rows of width * 3 bytes: 0xFF102030 becomes
// 10 20 30 in hex. argb must hold width * height pixels. Answers false when the file cannot be
// written.
bool WritePicture(const std::string& path, int width, int height, const std::vector<uint32_t>& argb)
{
    std::vector<unsigned char> rgb;
    rgb.reserve(argb.size() * 3);
    for (uint32_t p : argb) {
        rgb.push_back(static_cast<unsigned char>(p >> 16));
        rgb.push_back(static_cast<unsigned char>(p >> 8));
        rgb.push_back(static_cast<unsigned char>(p));
    }
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

// Channel differences beyond the tolerance.
size_t PixelsOff(const std::vector<uint32_t>& actual, const unsigned char* reference, int tolerance, int* worst)
{
    size_t off = 0;
    *worst = 0;
    // reference must hold three bytes for each pixel of actual, in the same order.
    for (size_t i = 0; i < actual.size(); ++i) {
        const uint32_t p = actual[i];
        const int channels[3] = {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                 static_cast<int>(p & 0xFF)};
        // A pixel is judged by its worst channel and counts once: differences of 3, 9 and 0 with a
        // tolerance of 8 make one pixel off. worst also takes in differences within the tolerance.
        int largest = 0;
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(channels[c] - reference[i * 3 + c]));
        if (largest > tolerance)
            ++off;
        *worst = std::max(*worst, largest);
    }
    return off;
}

// The stored picture as RGB, when it is there and of the screen's size; null, with a failure, when not.
unsigned char* LoadStored(const std::string& reference, int width, int height)
{
    int w = 0;
    int h = 0;
    int channels = 0;
    // The last argument makes stb_image deliver three bytes a pixel whatever the file holds;
    // channels only receives the file's own count. The caller frees the result with
    // stbi_image_free.
    unsigned char* stored = stbi_load(reference.c_str(), &w, &h, &channels, 3);
    if (!stored) {
        ADD_FAILURE() << "no stored picture at " << reference;
        return nullptr;
    }
    // PixelsOff and the region copy index by the screen's width, so another size would compare
    // unrelated pixels or read past the end.
    if (w != width || h != height) {
        stbi_image_free(stored);
        ADD_FAILURE() << reference << " is " << w << "x" << h << ", the screen " << width << "x" << height;
        return nullptr;
    }
    return stored;
}

} // namespace

void ExpectMatchesReference(const std::string& reference, int width, int height, const std::vector<uint32_t>& pixels,
                            PictureTolerance tolerance)
{
    // The size is checked first, as the writing and the comparing both rely on it.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
    // Only the presence of the variable matters, not its value. The skip comes after a successful
    // write, so nothing is compared in that run.
    if (std::getenv("PULSEMILL_UPDATE_REFERENCE")) {
        ASSERT_TRUE(WritePicture(reference, width, height, pixels));
        GTEST_SKIP() << "wrote " << reference;
    }
    unsigned char* stored = LoadStored(reference, width, height);
    if (!stored)
        return;
    int worst = 0;
    const size_t off = PixelsOff(pixels, stored, tolerance.channel, &worst);
    stbi_image_free(stored);
    // The limit itself still passes: with the default tolerance 200 pixels may be off, and 201
    // fail.
    if (off > tolerance.pixels) {
        const std::string drawn = std::string(PULSEMILL_STAGE_DIR) + "/../" +
                                  std::filesystem::path(reference).stem().string() + "_drawn.png";
        WritePicture(drawn, width, height, pixels);
        ADD_FAILURE() << off << " pixels differ from " << reference << " (worst channel " << worst
                      << "); the drawn picture is in " << drawn;
    }
}

void ExpectRegionMatchesReference(const std::string& reference, int width, int height,
                                  const std::vector<uint32_t>& pixels, PictureRegion region,
                                  PictureTolerance tolerance)
{
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
    // The region must be non-empty and lie wholly inside the screen, as the loops below index both
    // pictures without further checks.
    ASSERT_TRUE(region.x >= 0 && region.y >= 0 && region.width > 0 && region.height > 0 &&
                region.x + region.width <= width && region.y + region.height <= height);
    unsigned char* stored = LoadStored(reference, width, height);
    if (!stored)
        return;
    // Both regions are packed into arrays without gaps, in the same row order, so PixelsOff can
    // compare them as if they were whole pictures.
    std::vector<uint32_t> drawn;
    std::vector<unsigned char> expected;
    for (int y = region.y; y < region.y + region.height; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = region.x; x < region.x + region.width; ++x) {
            drawn.push_back(pixels[row + static_cast<size_t>(x)]);
            // The stored picture has three bytes a pixel: at width 640, x 2 and y 1 make pixel
            // 642, which starts at byte 1926.
            expected.insert(expected.end(), stored + (row + static_cast<size_t>(x)) * 3,
                            stored + (row + static_cast<size_t>(x)) * 3 + 3);
        }
    }
    stbi_image_free(stored);
    int worst = 0;
    const size_t off = PixelsOff(drawn, expected.data(), tolerance.channel, &worst);
    EXPECT_LE(off, tolerance.pixels) << off << " pixels of the region at " << region.x << "," << region.y
                                     << " differ from " << reference << " (worst channel " << worst << ")";
}
