// Sprites and sprite descriptions written as small fixtures: grids and rectangles, the order of a folder, the
// keys that may be missing, the table's limits, lookups and the dump, and drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/bitmap_files.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "gfx/batch_renderer.h"
#include "gfx/font.h"
#include "common/gfx_fixture.h"
#include "gfx/sprite_manager.h"
#include "gfx/texture_manager.h"
#include "platform/files/paths.h"

namespace {

// Pixels of this colour in a bitmap are the ones a drawn sprite leaves out.
constexpr uint32_t kMagenta = 0xFFFF00FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

class SpriteTest : public GfxTest
{
protected:
    SpriteManager& Sprites() { return *GetGlobalScope().spriteManager; }

    // A description and its bitmap (of one colour) in a folder of the test.
    std::string Describe(const std::string& path, const std::string& text, int width, int height,
                         uint32_t argb = 0xFF336699)
    {
        // The path has no extension: the description and the bitmap share it, which is how a
        // description finds its picture. Folders in the path, as in "Skin/sub/c_third", are
        // created first.
        const std::string dsc = File(path + ".dsc");
        std::filesystem::create_directories(std::filesystem::path(dsc).parent_path());
        WriteWholeFile(dsc, text);
        // An ASSERT cannot be used in a function that returns a value, so a failed write is
        // recorded and the path is still returned.
        EXPECT_TRUE(WriteBmp24(File(path + ".bmp"), width, height, Filled(width, height, argb)));
        return dsc;
    }

    // The numbers are fractions of the texture, and right and bottom are edges, not sizes. The
    // ASSERT leaves only this helper when the sprite is null; the calling test goes on.
    static void ExpectRect(const Sprite* sprite, float left, float top, float right, float bottom)
    {
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->left, left) << sprite->name;
        EXPECT_FLOAT_EQ(sprite->top, top) << sprite->name;
        EXPECT_FLOAT_EQ(sprite->right, right) << sprite->name;
        EXPECT_FLOAT_EQ(sprite->bottom, bottom) << sprite->name;
    }
};

TEST_F(SpriteTest, AGridDescriptionGivesTheNthSpriteTheNthCell)
{
    // The bitmap holds 128 / 32 = 4 columns and 32 / 16 = 2 rows, filled row by row. g4 has index
    // 4, so it wraps to column 0 of row 1: left 0, top 16 / 32 = 0.5, right 32 / 128 = 0.25,
    // bottom 1.
    Sprites().LoadDescription(Describe("Grid",
                                       "[WIDTH] \"32\" [HEIGHT] \"16\"\n"
                                       "[SPRITE] \"g0\" [SPRITE] \"g1\" [SPRITE] \"g2\" [SPRITE] \"g3\" [SPRITE] \"g4\"\n",
                                       128, 32)
                                  .c_str());
    EXPECT_EQ(Sprites().GetCount(), 5);
    ExpectRect(Sprites().FindSprite("g4", false), 0.0f, 0.5f, 0.25f, 1.0f);
    ExpectRect(Sprites().FindSprite("g1", false), 0.25f, 0.0f, 0.5f, 0.5f);
    // Every sprite counts one more request for the shared bitmap.
    EXPECT_EQ(GetGlobalScope().textureManager->FindTexture("Grid")->loadRequests, 5u);
}

TEST_F(SpriteTest, ARectangleDescriptionCutsEachSpriteInPixels)
{
    // The device needs no powers of two: the texture is the bitmap's 100 x 200.
    Sprites().LoadDescription(Describe("Rects",
                                       "[DSCTYPE] \"1\" [FORMAT] \"PALETTED\"\n"
                                       "[SPRITE] \"Box\" [X] \"10\" [Y] \"20\" [WIDTH] \"30\" [HEIGHT] \"40\"\n",
                                       100, 200)
                                  .c_str());
    const Sprite* box = Sprites().FindSprite("Box", false);
    // Left is 10 / 100 and top 20 / 200, both 0.1; right is (10 + 30) / 100 = 0.4 and bottom (20 +
    // 40) / 200 = 0.3. Different width and height catch a division by the wrong side.
    ExpectRect(box, 0.1f, 0.1f, 0.4f, 0.3f);
    EXPECT_EQ(box->GetWidth(), 30);
    EXPECT_EQ(box->GetHeight(), 40);
    EXPECT_EQ(box->GetTextureX(), 10);
    EXPECT_EQ(box->GetTextureY(), 20);
}

TEST_F(SpriteTest, IncompleteRectanglesAndMissingBitmapsAreSkippedWithALogLine)
{
    Sprites().LoadDescription(Describe("Holes",
                                       "[DSCTYPE] \"1\"\n"
                                       "[SPRITE] \"NoHeight\" [X] \"0\" [Y] \"0\" [WIDTH] \"4\"\n"
                                       "[SPRITE] \"Whole\" [X] \"1\" [Y] \"2\" [WIDTH] \"3\" [HEIGHT] \"4\"\n",
                                       8, 8)
                                  .c_str());
    EXPECT_EQ(Sprites().FindSprite("NoHeight", false), nullptr);
    // An incomplete sprite is dropped alone: the one after it in the same description is still
    // read.
    ExpectRect(Sprites().FindSprite("Whole", false), 1.0f / 8, 2.0f / 8, 4.0f / 8, 6.0f / 8);
    EXPECT_EQ(LogLinesWith("Sprite NoHeight of"), 1);

    // Written without Describe, so that no bitmap stands beside the description.
    WriteWholeFile(File("Lonely.dsc"), "[WIDTH] \"4\" [HEIGHT] \"4\" [SPRITE] \"Lonely\"");
    Sprites().LoadDescription(File("Lonely.dsc").c_str());
    EXPECT_EQ(Sprites().FindSprite("Lonely", false), nullptr);
    EXPECT_EQ(LogLinesWith("Lonely.dsc skipped"), 1);

    // A grid without its cell size, and a file that is not there, add nothing either.
    Sprites().LoadDescription(Describe("NoCells", "[SPRITE] \"Cell\"", 8, 8).c_str());
    Sprites().LoadDescription(File("Nowhere.dsc").c_str());
    // Only Whole was added by the four descriptions loaded so far.
    EXPECT_EQ(Sprites().GetCount(), 1);
    EXPECT_EQ(LogLinesWith("Could not open file"), 1);
}

// The splash hook is a lambda without captures, so the lines it collects have to live outside the
// test body.
std::vector<std::string> g_splashLines;

TEST_F(SpriteTest, CellsAndRectanglesAreCutToTheirBitmap)
{
    // Two cells of 8 fit across 16 pixels, so both sprites lie in row 0. The height is the largest
    // int and is cut to the 16 pixels there are, which gives each sprite half the width and the
    // full height.
    Sprites().LoadDescription(Describe("Tall", "[WIDTH] \"8\" [HEIGHT] \"2147483647\" [SPRITE] \"t0\" [SPRITE] \"t1\"",
                                       16, 16)
                                  .c_str());
    // Far starts left of the bitmap and below it, and its Y plus its height is more than 32 bits
    // hold. Wide is too wide and has a negative height. Fits ends exactly on the edge, as 4 + 12 =
    // 16.
    Sprites().LoadDescription(Describe("Far",
                                       "[DSCTYPE] \"1\"\n"
                                       "[SPRITE] \"Far\" [X] \"-5\" [Y] \"2000000000\" [WIDTH] \"2147483647\" "
                                       "[HEIGHT] \"2147483647\"\n"
                                       "[SPRITE] \"Wide\" [X] \"4\" [Y] \"4\" [WIDTH] \"100\" [HEIGHT] \"-3\"\n"
                                       "[SPRITE] \"Fits\" [X] \"4\" [Y] \"4\" [WIDTH] \"12\" [HEIGHT] \"12\"\n",
                                       16, 16)
                                  .c_str());
    ExpectRect(Sprites().FindSprite("t0", false), 0.0f, 0.0f, 0.5f, 1.0f);
    ExpectRect(Sprites().FindSprite("t1", false), 0.5f, 0.0f, 1.0f, 1.0f);
    // X -5 is moved to 0 and Y to the bottom edge, 16 / 16 = 1, so the sprite keeps the full width
    // but has no height.
    ExpectRect(Sprites().FindSprite("Far", false), 0.0f, 1.0f, 1.0f, 1.0f);
    // The left edge is 4 / 16 = 0.25 and the width stops at the bitmap's edge. The negative height
    // becomes zero, so bottom equals top.
    ExpectRect(Sprites().FindSprite("Wide", false), 0.25f, 0.25f, 1.0f, 0.25f);
    ExpectRect(Sprites().FindSprite("Fits", false), 0.25f, 0.25f, 1.0f, 1.0f);
    for (const char* name : {"t0", "t1", "Far", "Wide", "Fits"}) {
        const Sprite* sprite = Sprites().FindSprite(name, false);
        EXPECT_GE(sprite->GetWidth(), 0) << name;
        // The sum is made in 64 bits so that the check itself cannot overflow on a bad size.
        EXPECT_LE(int64_t{sprite->GetTextureX()} + sprite->GetWidth(), 16) << name;
        EXPECT_LE(int64_t{sprite->GetTextureY()} + sprite->GetHeight(), 16) << name;
    }
    // One line each for t0, t1, Far and Wide. Fits touches the edge without crossing it and is not
    // reported.
    EXPECT_EQ(LogLinesWith("is cut to its bitmap"), 4);

    // A rectangle set from elsewhere still reports sizes an int holds.
    Sprite loose{};
    // Converting a float that an int cannot hold is undefined in C++, so the getters have to clamp
    // such values to the ends of the int range.
    const float huge[4] = {-1e30f, -1e30f, 1e30f, 1e30f};
    loose.Set("loose", Sprites().FindSprite("Fits", false)->texture, huge);
    EXPECT_EQ(loose.GetWidth(), INT32_MAX);
    EXPECT_EQ(loose.GetHeight(), INT32_MAX);
    EXPECT_EQ(loose.GetTextureX(), INT32_MIN);
    EXPECT_EQ(loose.GetTextureY(), INT32_MIN);
}

TEST_F(SpriteTest, AFolderIsReadInNameOrderSoTheFirstOfTwoNamesIsAlwaysTheSame)
{
    // The variable outlives the test, so a repeated run in one process would otherwise count the
    // old lines too.
    g_splashLines.clear();
    GetGlobalScope().showSplashText = [](const char* text) { g_splashLines.push_back(text); };
    const std::string keys = "[WIDTH] \"4\" [HEIGHT] \"4\" [SPRITE] \"Same\"";
    // b_second is written before a_first, so reading the files in the order of their creation
    // would give the wrong winner. The bitmaps' names tell the two sprites called Same apart.
    Describe("Skin/b_second", keys, 4, 4, 0xFF0000FF);
    Describe("Skin/a_first", keys, 4, 4, 0xFF00FF00);
    Describe("Skin/sub/c_third", "[WIDTH] \"4\" [HEIGHT] \"4\" [SPRITE] \"Deeper\"", 4, 4);
    WriteWholeFile(File("Skin/notes.txt"), "[SPRITE] \"NotADescription\"");
    Sprites().LoadFolder(File("Skin").c_str(), false);
    // Both sprites named Same are in the table: a repeated name is added again, and a lookup
    // returns the earlier entry. The text file is not read, and without the flag neither is the
    // subfolder.
    ASSERT_EQ(Sprites().GetCount(), 2);
    EXPECT_STREQ(Sprites().FindSprite("Same", false)->texture->name, "a_first");
    EXPECT_EQ(Sprites().FindSprite("Deeper", false), nullptr);

    Sprites().LoadFolder(File("Skin").c_str(), true);
    EXPECT_NE(Sprites().FindSprite("Deeper", false), nullptr);
    // The splash shows a line for every folder read.
    EXPECT_EQ(g_splashLines.size(), 3u);
    // The hook sits in the global scope, so it is taken out before the test ends.
    GetGlobalScope().showSplashText = nullptr;
}

TEST_F(SpriteTest, NamesAndTheTableStayWithinTheirBounds)
{
    const float rect[4] = {0, 0, 1, 1};
    const std::string longName(40, 'L');
    Sprite* sprite = Sprites().AddSprite(longName.c_str(), nullptr, rect);
    ASSERT_NE(sprite, nullptr);
    // A name is cut to 31 characters and stays terminated; the sprite is added all the same, with
    // one line in the log.
    EXPECT_EQ(std::string(sprite->name), std::string(31, 'L'));
    EXPECT_EQ(LogLinesWith("Assertion Failure in SpriteManager Line 21"), 1);

    // A separate manager with room for two sprites, so the limit is reached without filling the
    // shared table. The third sprite is refused with null and the count stays at 2.
    SpriteManager small(2);
    EXPECT_NE(small.AddSprite("a", nullptr, rect), nullptr);
    EXPECT_NE(small.AddSprite("b", nullptr, rect), nullptr);
    EXPECT_EQ(small.AddSprite("c", nullptr, rect), nullptr);
    EXPECT_EQ(LogLinesWith("Assertion Failure in SpriteManager Line 218"), 1);
    EXPECT_EQ(small.GetCount(), 2);

    // Setting a sprite by a name that is not in the table returns null and logs; it does not add
    // the sprite.
    EXPECT_EQ(Sprites().SetSpriteByName("Nobody", nullptr, rect, nullptr), nullptr);
    EXPECT_EQ(LogLinesWith("Assertion Failure in SpriteManager Line 230"), 1);
}

TEST_F(SpriteTest, AReportedMissDumpsTheTable)
{
    const float rect[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    Sprites().AddSprite("Known", nullptr, rect);
    // With false a miss is silent. With true, as below, it writes a log line and the dump file.
    EXPECT_EQ(Sprites().FindSprite("Unknown", false), nullptr);
    EXPECT_EQ(LogLinesWith("Couldn't find sprite"), 0);
    EXPECT_EQ(Sprites().FindSprite("Unknown", true), nullptr);
    EXPECT_EQ(LogLinesWith("Couldn't find sprite Unknown"), 1);
    // The dump prints the four stored edges as they are: w shows the right edge 0.75 and h the
    // bottom edge 1.0.
    EXPECT_EQ(ReadWholeFile(NativePath("bin\\spritedump.txt")),
              "1 Sprites\n\nName: Known x: 0.250000 y: 0.500000 w: 0.750000 h: 1.000000\n");
}

TEST_F(SpriteTest, FontKeysMakeTheSpriteBeforeThemAGlyphSheet)
{
    // One glyph "a" of 3 x 2 pixels: border, glyph, marker column; marker row below.
    const uint32_t m = 0xFF0000FF;
    const uint32_t w = kWhite;
    const uint32_t k = kMagenta;
    // The picture is 5 x 4: row 0 and column 0 are border, the glyph fills columns 1 to 3 of rows
    // 1 and 2, and the markers in column 4 and row 3 end it.
    const std::vector<uint32_t> sheet = {k, k, k, k, k, //
                                         k, w, w, w, m, //
                                         k, w, w, w, m, //
                                         k, m, m, m, m};
    WriteWholeFile(File("Font.dsc"), "[DSCTYPE] \"1\" [SPRITE] \"Letters\" [X] \"0\" [Y] \"0\" [WIDTH] \"5\" "
                                     "[HEIGHT] \"4\" [FONT] \"a\"");
    ASSERT_TRUE(WriteBmp24(File("Font.bmp"), 5, 4, sheet));
    Sprites().LoadDescription(File("Font.dsc").c_str());
    Font* font = GetGlobalScope().fontManager->FindFont("Letters");
    ASSERT_NE(font, nullptr);
    // The description has no spacing keys, so these are the defaults: a spacing of 2 and no
    // vertical offset.
    EXPECT_FLOAT_EQ(font->spacing, 2.0f);
    EXPECT_FLOAT_EQ(font->yOffset, 0.0f);
    // The line height is the glyph's 2 rows, without the border and marker rows.
    EXPECT_FLOAT_EQ(font->lineHeight, 2.0f);
    ASSERT_TRUE(font->HasGlyph('a'));
    EXPECT_EQ(font->glyphs['a']->GetWidth(), 3);

    // The FONT key goes to the first sprite that reaches it; the sprite between is passed over.
    WriteWholeFile(File("Passed.dsc"), "[WIDTH] \"5\" [HEIGHT] \"4\" [SPRITE] \"First\" [SPRITE] \"Second\" "
                                       "[FONT] \"a\" [FONT_SPACING] \"1\" [FONT_Y_SPACING] \"3\"");
    ASSERT_TRUE(WriteBmp24(File("Passed.bmp"), 5, 4, sheet));
    Sprites().LoadDescription(File("Passed.dsc").c_str());
    EXPECT_NE(Sprites().FindSprite("First", false), nullptr);
    // Second is never added, although it stands right before the FONT key in the text; the font is
    // found under First instead.
    EXPECT_EQ(Sprites().FindSprite("Second", false), nullptr);
    Font* passed = GetGlobalScope().fontManager->FindFont("First");
    ASSERT_NE(passed, nullptr);
    EXPECT_FLOAT_EQ(passed->spacing, 1.0f);
    EXPECT_FLOAT_EQ(passed->yOffset, 3.0f);
}

TEST_F(SpriteTest, TiledDrawingIsCutToTheLargestScreenAndWrapsOnlyForTheCall)
{
    Sprites().LoadDescription(Describe("Tile", "[WIDTH] \"16\" [HEIGHT] \"16\" [SPRITE] \"Tile\"", 16, 16).c_str());
    const Sprite* tile = Sprites().FindSprite("Tile", false);
    ASSERT_NE(tile, nullptr);
    // The range runs past both sides of the screen, so x is cut to 0 at the left and 1280 at the
    // right. With the half-pixel offset the corners are at -0.5 and 1279.5.
    const float destination[4] = {-10, 0, 1400, 100};
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    tile->DrawTiled(destination, 0.5f, 0.0f, kWhite);
    device_->EndScene();
    ASSERT_EQ(recorder_->Draws().size(), 1u);
    const std::vector<RecordedVertex>& v = recorder_->Draws()[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, -0.5f);
    EXPECT_FLOAT_EQ(v[2].x, 1279.5f);
    EXPECT_FLOAT_EQ(v[2].y, 99.5f);
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    // The tiles are counted from the cut edge at 0, not from -10: the start offset 0.5 plus 1280 /
    // 16 = 80 repeats gives 80.5. Downwards it is 100 / 16 = 6.25.
    EXPECT_FLOAT_EQ(v[2].u, 0.5f + 1280.0f / 16);
    EXPECT_FLOAT_EQ(v[2].v, 100.0f / 16);
    DWORD address = 0;
    device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &address);
    // Coordinates beyond 1 repeat the texture only in wrap mode. The sampler must be back on clamp
    // afterwards, or later sprites would bleed in from their opposite edge.
    EXPECT_EQ(address, static_cast<DWORD>(D3DTADDRESS_CLAMP));
}

TEST_F(SpriteTest, AKeyedSpriteShowsTheBackgroundThroughItsMagenta)
{
    // Left half magenta, right half orange.
    std::vector<uint32_t> picture(8 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            picture[y * 8 + x] = x < 4 ? kMagenta : 0xFFFF8000;
    ASSERT_TRUE(WriteBmp24(File("Keyed.bmp"), 8, 8, picture));
    WriteWholeFile(File("Keyed.dsc"), "[WIDTH] \"8\" [HEIGHT] \"8\" [SPRITE] \"Keyed\"");
    Sprites().LoadDescription(File("Keyed.dsc").c_str());
    const Sprite* keyed = Sprites().FindSprite("Keyed", true);
    ASSERT_NE(keyed, nullptr);

    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    keyed->Draw(10, 10, kWhite);
    // White with alpha 0x80 leaves the sprite's colours alone and makes it about half transparent.
    keyed->Draw(30, 10, 0x80FFFFFF);
    device_->EndScene();
    // The sprite starts at x 10, so x 11 is its column 1, in the magenta half, and x 15 is column
    // 5, in the orange half.
    EXPECT_EQ(PixelAt(11, 12), 0xFF204060u);
    EXPECT_EQ(PixelAt(15, 12), 0xFFFF8000u);
    EXPECT_EQ(PixelAt(18, 12), 0xFF204060u) << "the sprite ends after 8 pixels";
    // Halfway between orange FF8000 and background 204060 is about 8F6030: red (255 + 32) / 2 =
    // 143, green (128 + 64) / 2 = 96, blue 96 / 2 = 48. The tolerance of 2 takes up rounding.
    EXPECT_TRUE(ColoursNear(0xFF8F6030, PixelAt(35, 12), 2)) << "half alpha blends half way";
    // A keyed pixel reads as 0, and the orange one comes back without its alpha byte.
    EXPECT_EQ(keyed->GetPixelColour(1, 1), 0u);
    EXPECT_EQ(keyed->GetPixelColour(5, 1), 0xFF8000u);
}

} // namespace
