// The texture manager on real files: names and sharing, the table's limits, failed loads, the bitmap-folder
// fallback, cells, pixel access, copied alpha, the report and the precache.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/bitmap_files.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "common/gfx_fixture.h"
#include "gfx/sprite_manager.h"
#include "gfx/texture_manager.h"
#include "platform/d3d9/pixel_formats.h"
#include "platform/files/paths.h"

namespace {

// Opaque magenta is the key colour of these pictures: a pixel written with it is transparent black
// once loaded, as the pixel test shows.
constexpr uint32_t kMagenta = 0xFFFF00FF;
constexpr uint32_t kRed = 0xFFFF0000;

// The manager under test is the one in the global scope, so tests that count slots rely on
// starting with an empty table.
class TextureTest : public GfxTest
{
protected:
    TextureManager& Manager() { return *GetGlobalScope().textureManager; }

    // Writes a 24-bit picture of one colour and returns its full path, so the call can stand
    // inside LoadTexture. The name may hold a subfolder, as in "one/Foo.bmp", because the parent
    // folder is created first. A failed write is reported with EXPECT, since ASSERT cannot be used
    // in a function that returns a value, and the path is returned even then.
    std::string Bitmap(const std::string& name, int width = 4, int height = 4, uint32_t argb = kRed)
    {
        const std::string path = File(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(WriteBmp24(path, width, height, Filled(width, height, argb)));
        return path;
    }
};

TEST_F(TextureTest, ASlotIsSharedByNameWhateverTheFolderAndKind)
{
    D3DXIMAGE_INFO info{};
    TextureSlot* first = Manager().LoadTexture(Bitmap("one/Foo.bmp", 3, 5).c_str(), 0, -1, -1, &info);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "Foo");
    // The file's own size: the device needs no powers of two.
    EXPECT_EQ(first->width, 3);
    EXPECT_EQ(first->height, 5);
    EXPECT_EQ(first->format, static_cast<uint32_t>(D3DFMT_A8R8G8B8));
    EXPECT_EQ(info.Width, 3u);

    std::filesystem::create_directories(File("two"));
    // This picture is 2 x 2 while the first is 3 x 5, so the sizes checked below tell which of the
    // two answered.
    ASSERT_TRUE(WritePng(File("two/Foo.png"), 2, 2, Filled(2, 2, kRed)));
    D3DXIMAGE_INFO again{};
    TextureSlot* second = Manager().LoadTexture(File("two/Foo.png").c_str(), 0, -1, -1, &again);
    EXPECT_EQ(second, first);
    // Both loads count as requests, though the table holds a single slot.
    EXPECT_EQ(first->loadRequests, 2u);
    EXPECT_EQ(again.Width, 3u);
    EXPECT_EQ(again.Height, 5u);
    EXPECT_EQ(Manager().GetCount(), 1);
    EXPECT_EQ(Manager().FindTexture("Foo"), first);
    // The lookup by name minds the case.
    EXPECT_EQ(Manager().FindTexture("foo"), nullptr);
}

TEST_F(TextureTest, NamesOfThirtyTwoCharactersAreRefused)
{
    // The limit applies to the name without its extension: 31 characters pass although the file
    // name with ".bmp" has 35.
    const std::string longest(31, 'n');
    EXPECT_NE(Manager().LoadTexture(Bitmap(longest + ".bmp").c_str(), 0, -1, -1, nullptr), nullptr);
    const std::string tooLong(32, 'n');
    EXPECT_EQ(Manager().LoadTexture(Bitmap(tooLong + ".bmp").c_str(), 0, -1, -1, nullptr), nullptr);
    EXPECT_EQ(LogLinesWith("Texture name " + tooLong + " too long."), 1);
    // The refused name took no slot; the one counted is the name of 31 characters.
    EXPECT_EQ(Manager().GetCount(), 1);
}

TEST_F(TextureTest, OneSlotOfTheTableStaysFree)
{
    // The fixture's table has 1,024 slots; a small one shows the same rule.
    TextureManager small(recorder_, 4);
    // Three loads fill a table of four as far as it goes.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(small.LoadTexture(Bitmap("t" + std::to_string(i) + ".bmp").c_str(), 0, -1, -1, nullptr), nullptr);
    // The picture itself is good, so the limit is what refuses it, although one slot is still
    // empty.
    EXPECT_EQ(small.LoadTexture(Bitmap("t3.bmp").c_str(), 0, -1, -1, nullptr), nullptr);
    EXPECT_EQ(LogLinesWith("Max textures (4) exceeded."), 1);
    EXPECT_EQ(small.GetCount(), 3);
    // A name already loaded is still shared.
    EXPECT_NE(small.LoadTexture(File("t0.bmp").c_str(), 0, -1, -1, nullptr), nullptr);
}

TEST_F(TextureTest, AFailedLoadTakesNoSlotAndReturnsNone)
{
    // The file exists and opens with the "BM" of a bitmap, but what follows is no valid header. It
    // therefore fails when it is decoded, whereas Absent.bmp fails when it is looked for.
    WriteWholeFile(File("Broken.bmp"), "BM not a picture");
    EXPECT_EQ(Manager().LoadTexture(File("Broken.bmp").c_str(), 0, -1, -1, nullptr), nullptr);
    EXPECT_EQ(Manager().LoadTexture(File("Absent.bmp").c_str(), 0, -1, -1, nullptr), nullptr);
    // Two loads failed but one line is logged: a file that is there but unreadable is not reported
    // as missing.
    EXPECT_EQ(LogLinesWith("Unable to find"), 1);
    EXPECT_EQ(Manager().GetCount(), 0);
    // A name left behind by a failed load would be found by the next request and shared, without a
    // picture.
    EXPECT_EQ(Manager().FindTexture("Broken"), nullptr);

    // Once the file is mended the same name loads into the first slot.
    TextureSlot* mended = Manager().LoadTexture(Bitmap("Broken.bmp").c_str(), 0, -1, -1, nullptr);
    ASSERT_NE(mended, nullptr);
    // Getting the first slot shows that the two failures left no gap in the table, and the request
    // count of 1 that they were not counted.
    EXPECT_EQ(mended, Manager().GetSlot(0));
    EXPECT_EQ(mended->loadRequests, 1u);

    // The report copes with a slot that a caller took but never filled.
    TextureSlot* own = Manager().NewSlot();
    ASSERT_NE(own, nullptr);
    Manager().WriteReport(File("report.txt").c_str());
    // The whole text is compared, including the three-digit numbers and the blank lines. The
    // loaded picture is 4 x 4 at four bytes a pixel, 64 bytes, so the total in k is 0.
    EXPECT_EQ(ReadWholeFile(File("report.txt")),
              "Texture Manager report - 2 textures\n\n"
              "000 : Broken (4 x 4) Load request: 1\n"
              "001 :  (0 x 0) Load request: 0\n"
              "\nTotal size of textures 0 k\n");
}

TEST_F(TextureTest, AMissingPathIsLookedForInTheBitmapFolder)
{
    // The tests run in their own folder, where the bitmap folder is a relative path.
    const std::string folder = GetGlobalScope().resolution.GetBitmapFolder();
    ASSERT_FALSE(folder.empty());
    // The bitmap folder is written with backslashes. The file is created through the native form
    // of the path, while the log line checked below quotes the backslash form.
    const std::string native = NativePath(folder + "\\Fallback.bmp");
    std::filesystem::create_directories(std::filesystem::path(native).parent_path());
    ASSERT_TRUE(WriteBmp24(native, 4, 4, Filled(4, 4, kRed)));
    // The bare name is not in the working folder, so the first search fails and the second one, in
    // the bitmap folder, finds the file.
    TextureSlot* slot = Manager().LoadTexture("Fallback.bmp", 0, -1, -1, nullptr);
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ(slot->name, "Fallback");
    EXPECT_EQ(LogLinesWith("Couldn't find Fallback.bmp, trying " + folder + "\\Fallback.bmp..."), 1);
}

TEST_F(TextureTest, CellsAreNumberedRowByRow)
{
    // Width and height are all that the cell arithmetic needs, so the slot is filled by hand and
    // has no texture.
    TextureSlot slot{};
    slot.width = 256;
    slot.height = 64;
    float uv[4] = {};
    // With 256 / 32 = 8 cells a row, cell 9 is the second of the second row. Its edges are 32, 32,
    // 64 and 64 pixels, which gives left 0.125, top 0.5, right 0.25 and bottom 1.
    slot.GetCellUV(9, 32, 32, uv);
    EXPECT_FLOAT_EQ(uv[0], 32.0f / 256);
    EXPECT_FLOAT_EQ(uv[1], 32.0f / 64);
    EXPECT_FLOAT_EQ(uv[2], 64.0f / 256);
    EXPECT_FLOAT_EQ(uv[3], 64.0f / 64);

    float rect[4] = {32, 16, 64, 48};
    // The rectangle is converted in place, x by the width and y by the height: 32 / 256 = 0.125
    // and 48 / 64 = 0.75.
    slot.PixelsToUV(rect);
    EXPECT_FLOAT_EQ(rect[0], 0.125f);
    EXPECT_FLOAT_EQ(rect[3], 0.75f);
}

TEST_F(TextureTest, PixelColoursLeaveOutAlphaAndAreZeroOutside)
{
    std::vector<uint32_t> picture = Filled(4, 4, 0xFF102030);
    // Index 5 in a picture four pixels wide is column 1 of row 1, the pixel read at (1, 1) below.
    picture[5] = kMagenta; // keyed: transparent black
    ASSERT_TRUE(WriteBmp24(File("Pixels.bmp"), 4, 4, picture));
    TextureSlot* slot = Manager().LoadTexture(File("Pixels.bmp").c_str(), 0, -1, -1, nullptr);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetPixelColour(0.9f, 0.2f), 0x102030u);
    // A keyed pixel gives the same 0 as a place outside the picture, so the colour alone does not
    // tell a caller which it was.
    EXPECT_EQ(slot->GetPixelColour(1, 1), 0u);
    EXPECT_EQ(slot->GetPixelColour(4, 0), 0u);
    EXPECT_EQ(slot->GetPixelColour(0, -1), 0u);

    D3DLOCKED_RECT locked{};
    ASSERT_EQ(slot->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Reading through a rectangle the caller has locked keeps the alpha, and outside the picture
    // it gives 0xFFFFFFFF instead of 0. Opaque white would look the same.
    EXPECT_EQ(slot->GetLockedPixel(3, 3, locked), 0xFF102030u);
    EXPECT_EQ(slot->GetLockedPixel(4, 3, locked), 0xFFFFFFFFu);
    slot->texture->UnlockRect(0);
}

// One copy from a 1 x 1 picture to another. Both pixels are given as ARGB and converted to their
// formats before the copy.
struct AlphaCase
{
    const char* name;
    D3DFORMAT source;
    uint32_t sourcePixel;
    D3DFORMAT destination;
    uint32_t destinationPixel;
    uint32_t expected; // the destination pixel as ARGB afterwards
};

TEST_F(TextureTest, CopiedAlphaTakesTheSourcesAlphaAndKeepsTheColour)
{
    // A 1-bit alpha widens to 0x00 or 0xFF. The other way, a source alpha of 0x01 is already
    // enough to set the bit. The 1-bit destinations are pure red because 0x00 and 0xFF survive
    // five bits a channel, which 0x112233 would not.
    const AlphaCase cases[] = {
        {"argb into argb", D3DFMT_A8R8G8B8, 0x40FFFFFF, D3DFMT_A8R8G8B8, 0xFF112233, 0x40112233},
        {"set 1-bit into argb", D3DFMT_A1R5G5B5, 0xFFFFFFFF, D3DFMT_A8R8G8B8, 0x00112233, 0xFF112233},
        {"clear 1-bit into argb", D3DFMT_A1R5G5B5, 0x00FFFFFF, D3DFMT_A8R8G8B8, 0xFF112233, 0x00112233},
        {"argb into 1-bit", D3DFMT_A8R8G8B8, 0x01000000, D3DFMT_A1R5G5B5, 0x00FF0000, 0xFFFF0000},
        {"transparent argb into 1-bit", D3DFMT_A8R8G8B8, 0x00000000, D3DFMT_A1R5G5B5, 0xFFFF0000, 0x00FF0000},
    };
    for (const AlphaCase& c : cases) {
        // Four bytes hold a pixel of either format; A1R5G5B5 uses two of them.
        uint8_t sourceBytes[4] = {};
        uint8_t destinationBytes[4] = {};
        WritePixelARGB(c.source, c.sourcePixel, sourceBytes);
        WritePixelARGB(c.destination, c.destinationPixel, destinationBytes);
        const D3DLOCKED_RECT source{4, sourceBytes};
        const D3DLOCKED_RECT destination{4, destinationBytes};
        TextureSlot from{};
        from.width = from.height = 1;
        from.format = c.source;
        TextureSlot to{};
        to.width = to.height = 1;
        to.format = c.destination;
        // The call is made on the destination slot. The pixels come from the two rectangles and
        // the formats from the two slots, so plain arrays serve and no device texture is needed.
        to.CopyAlpha(0, 0, source, destination, from);
        EXPECT_EQ(ReadPixelARGB(c.destination, destinationBytes), c.expected) << c.name;
    }
}

TEST_F(TextureTest, ThePrecacheDrawsEveryTextureOnce)
{
    TextureSlot* a = Manager().LoadTexture(Bitmap("A.bmp").c_str(), 0, -1, -1, nullptr);
    TextureSlot* b = Manager().LoadTexture(Bitmap("B.bmp", 8, 2).c_str(), 0, -1, -1, nullptr);
    ASSERT_TRUE(a && b);
    // Called between frames, because the precache needs a scene of its own.
    EXPECT_EQ(Manager().Precache(), D3D_OK);
    EXPECT_EQ(DrawsWith(a->texture), 1);
    EXPECT_EQ(DrawsWith(b->texture), 1);
    // The sprite is left renamed, so no lookup finds it.
    SpriteManager& sprites = *GetGlobalScope().spriteManager;
    ASSERT_EQ(sprites.GetCount(), 1);
    EXPECT_STREQ(sprites.GetRecord(0)->name, "");

    // Inside a frame's scene the precache refuses, with the device's answer.
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(Manager().Precache(), D3DERR_INVALIDCALL);
    device_->EndScene();
}

} // namespace
