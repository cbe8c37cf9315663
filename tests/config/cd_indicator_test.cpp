// The CD indicator's picture: its header read for what it says (not a fixed size), the bitmaps it refuses, the
// marks a fraction lights, and which pixels lighting changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "config/burn_panel.h"

namespace {

// Writes the value lowest byte first, the order a bitmap header uses: Put(out, 40, 4) appends 28
// 00 00 00 in hex. At most 4 bytes may be asked for, as shifting a 32-bit value by 32 or more is
// undefined.
void Put(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The defaults describe a bitmap the image accepts, so a test changes just the field it is about.
struct BitmapSpec
{
    int32_t width = 12;
    int32_t height = 3; // negative: rows stored top first
    uint16_t bits = 32;
    uint32_t infoBytes = 40;
    uint32_t compression = 0;
    uint32_t gapBytes = 0;   // between the headers and the pixels
    size_t cutPixels = 0;    // bytes taken off the end
};

// Pixel (x, y) from the top left is blue x, green y, red 7, alpha 255; every third column is the key.
std::string Bitmap(const BitmapSpec& spec)
{
    // The fields written here come to 20 bytes; the loop below fills the rest of the 40 with
    // zeros.
    std::string info;
    Put(info, spec.infoBytes, 4);
    Put(info, static_cast<uint32_t>(spec.width), 4);
    Put(info, static_cast<uint32_t>(spec.height), 4);
    Put(info, 1, 2);
    Put(info, spec.bits, 2);
    Put(info, spec.compression, 4);
    while (info.size() < 40)
        info.push_back('\0');
    // The four channel masks follow the 40-byte part, red, green, blue, then alpha, and zeros
    // carry the header on to infoBytes.
    if (spec.infoBytes > 40) {
        Put(info, 0x00FF0000, 4);
        Put(info, 0x0000FF00, 4);
        Put(info, 0x000000FF, 4);
        Put(info, 0xFF000000, 4);
        info.resize(spec.infoBytes, '\0');
    }
    const int rows = std::abs(spec.height);
    std::string pixels;
    for (int row = 0; row < rows; ++row) {
        // With a positive height the bottom row is stored first: for 3 rows, stored row 0 is y 2.
        // With a negative height stored row and y are the same.
        const int y = spec.height < 0 ? row : rows - 1 - row;
        for (int x = 0; x < spec.width; ++x) {
            // The key's length is given because its second byte is zero and would end a plain C
            // string. A pixel takes 4 bytes here whatever spec.bits says, so the 24-bit case
            // differs in its header alone.
            if (x % 3 == 2)
                pixels += std::string("\xFF\x00\xFF\xFF", 4);
            else
                pixels += {static_cast<char>(x), static_cast<char>(y), 7, static_cast<char>(0xFF)};
        }
    }
    // cutPixels must not exceed the pixel bytes, or the unsigned subtraction wraps to a huge size.
    pixels.resize(pixels.size() - spec.cutPixels);
    // The pixel offset counts the 14-byte file header, the info header and the gap: 54 for the
    // plain case, 122 for the bit fields, 60 with the gap.
    const uint32_t offset = 14 + static_cast<uint32_t>(info.size()) + spec.gapBytes;
    std::string file = "BM";
    Put(file, offset + static_cast<uint32_t>(pixels.size()), 4);
    Put(file, 0, 4);
    Put(file, offset, 4);
    // The gap holds 0x55 bytes, so a reader that takes the pixels to start right after the headers
    // gets wrong colours.
    return file + info + std::string(spec.gapBytes, '\x55') + pixels;
}

TEST(CDIndicatorImage, ReadsTheHeaderForWhereThePixelsAreAndHowTheRowsRun)
{
    struct Case
    {
        const char* name;
        BitmapSpec spec;
    };
    BitmapSpec plain;
    BitmapSpec fields; // the header the skin generator writes
    fields.infoBytes = 108;
    fields.compression = 3;
    BitmapSpec topDown;
    topDown.height = -3;
    BitmapSpec gap;
    gap.gapBytes = 6;
    const Case cases[] = {{"54-byte header", plain}, {"bit fields", fields}, {"top down", topDown}, {"gap", gap}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDIndicatorImage image;
        ASSERT_TRUE(image.Load(Bitmap(c.spec)));
        EXPECT_EQ(image.GetWidth(), 12);
        EXPECT_EQ(image.GetHeight(), 3);
        EXPECT_EQ(image.GetPixel(4, 1), 0xFF070104u);
        // Of three rows, row 1 is the middle one in either direction; row 2 shows whether the rows
        // were turned the right way.
        EXPECT_EQ(image.GetPixel(0, 2), 0xFF070200u);
        // Column 12 is one past the right edge and reads as 0.
        EXPECT_EQ(image.GetPixel(12, 0), 0u);
    }
}

TEST(CDIndicatorImage, RefusesWhatItCannotLightSafely)
{
    BitmapSpec rgb;
    rgb.bits = 24;
    BitmapSpec compressed;
    compressed.compression = 1;
    BitmapSpec cut;
    cut.cutPixels = 4;
    BitmapSpec noWidth;
    noWidth.width = 0;
    // A width that the pixels after the header cannot hold.
    std::string tooWide = Bitmap(BitmapSpec{});
    // Byte 18 is the width, after the 14-byte file header and the 4-byte info size; it becomes
    // 0x7FFFFFFF.
    tooWide.replace(18, 4, "\xFF\xFF\xFF\x7F", 4);
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {{"24-bit", Bitmap(rgb)},
                 {"compressed", Bitmap(compressed)},
                 {"cut short", Bitmap(cut)},
                 {"no width", Bitmap(noWidth)},
                 {"wider than its pixels", tooWide},
                 {"only the magic", "BM"},
                 {"nothing", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDIndicatorImage image;
        EXPECT_FALSE(image.Load(c.bytes));
        EXPECT_FALSE(image.IsLoaded());
    }
}

// LightMarks is called three times on one image, so each call also shows that the light of the
// call before is gone. With 60 marks over 120 pixels, mark n covers pixels 2n and 2n + 1.
TEST(CDIndicatorImage, LightsTheDrawnPixelsOfTheFirstMarksOnAFreshCopy)
{
    BitmapSpec spec;
    spec.width = 120; // two pixels a mark
    CDIndicatorImage image;
    ASSERT_TRUE(image.Load(Bitmap(spec)));
    const uint32_t lit = 0xFF28FF28;
    image.LightMarks(30, 0, 0, 120, 3);
    EXPECT_EQ(image.GetPixel(0, 1), lit);
    EXPECT_EQ(image.GetPixel(58, 0), lit) << "the last pixel of mark 29";
    EXPECT_EQ(image.GetPixel(59, 0) & 0xFFFFFF, 0xFF00FFu) << "the key stays the key";
    EXPECT_EQ(image.GetPixel(60, 0), 0xFF07003Cu) << "mark 30 is not lit";
    image.LightMarks(1, 0, 0, 120, 3);
    EXPECT_EQ(image.GetPixel(0, 0), lit);
    EXPECT_EQ(image.GetPixel(3, 0), 0xFF070003u) << "what is no longer lit is the picture again";
    // Only the rectangle's marks change.
    image.LightMarks(60, 30, 1, 60, 1);
    // The rectangle starts at x 30, y 1 and is 60 wide and 1 high: the pixel above it and the one
    // at x 90, just past its right edge, keep their colours.
    EXPECT_EQ(image.GetPixel(30, 0), 0xFF07001Eu);
    EXPECT_EQ(image.GetPixel(30, 1), lit);
    EXPECT_EQ(image.GetPixel(90, 1), 0xFF07015Au);
}

// The fraction is scaled to 60 marks and rounded down, 0.999 giving 59.94 and so 59. Anything
// above zero gets at least 4, and above 1 the count is held at 60.
TEST(CDIndicatorMarks, FollowTheFractionWithAtLeastFourOnceAnythingIsUsed)
{
    struct Case
    {
        float fraction;
        int marks;
    };
    const Case cases[] = {{0.0f, 0}, {-0.5f, 0}, {std::nanf(""), 0}, {0.001f, 4}, {0.07f, 4},
                          {0.5f, 30}, {0.999f, 59}, {1.0f, 60}, {1.7f, 60}};
    for (const Case& c : cases)
        EXPECT_EQ(CDIndicatorMarks(c.fraction), c.marks) << c.fraction;
}

} // namespace
