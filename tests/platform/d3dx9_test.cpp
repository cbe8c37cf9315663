// The D3DX subset on the headless device: textures from picture files with the colour key and the padding of
// asked sizes, the kinds of file it reads, damaged, missing and oversized files, saving, the texture fill and the
// sprite object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/bitmap_files.h"
#include "common/device_fixture.h"
#include "common/test_environment.h"
#include "core/device_viewports.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/pixel_formats.h"

namespace {

// ARGB words with full alpha. The alpha matters for the key as well: opaque magenta is what the
// loaded texels are compared with, while a key of 0 turns keying off.
constexpr uint32_t kMagenta = 0xFFFF00FF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// Every test writes its own picture into the test folder, loads it through Load and compares the
// texels with the words it wrote. The textures are plain pointers that each test releases itself.
class D3DXTest : public DeviceTest
{
protected:
    std::string File(const std::string& name) const { return TestFolder() + name; }

    IDirect3DTexture9* Load(const std::string& path, D3DXIMAGE_INFO* info = nullptr, UINT size = D3DX_DEFAULT,
                            D3DFORMAT format = D3DFMT_UNKNOWN, D3DCOLOR key = kMagenta, HRESULT* result = nullptr)
    {
        // One size serves for both sides, so an explicit size asks for a square. One mip level and
        // no filter mean that a picture smaller than the texture is padded and not stretched. The
        // caller owns the texture returned, which is null when the load fails.
        IDirect3DTexture9* texture = nullptr;
        const HRESULT hr = D3DXCreateTextureFromFileEx(device_, path.c_str(), size, size, 1, 0, format,
                                                       D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, key,
                                                       info, nullptr, &texture);
        if (result)
            *result = hr;
        return texture;
    }

    // Level 0 as ARGB words, top row first.
    static std::vector<uint32_t> Texels(IDirect3DTexture9* texture, UINT* width = nullptr, UINT* height = nullptr)
    {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        if (width)
            *width = desc.Width;
        if (height)
            *height = desc.Height;
        std::vector<uint32_t> argb;
        D3DLOCKED_RECT locked{};
        // A texture that cannot be locked gives an empty vector, which then fails the caller's
        // comparison. The sizes have been stored by then.
        if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
            return argb;
        const UINT bytes = PixelBytes(desc.Format);
        // Rows are stepped by the pitch, which may be larger than width times pixel size. Each
        // texel is widened to ARGB from its own format, so tests can compare textures of different
        // formats with the same words.
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
                argb.push_back(ReadPixelARGB(
                    desc.Format, static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch + x * bytes));
        texture->UnlockRect(0);
        return argb;
    }
};

TEST_F(D3DXTest, MagentaTexelsBecomeTransparentBlackAndTheRestStaysOpaque)
{
    // Two by two: magenta, red / green, magenta.
    ASSERT_TRUE(WriteBmp24(File("keyed.bmp"), 2, 2, {kMagenta, kRed, kGreen, kMagenta}));
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* texture = Load(File("keyed.bmp"), &info);
    ASSERT_NE(texture, nullptr);
    // The info describes the file, which has 24 bits and no alpha; the texture's own format is
    // checked separately below.
    EXPECT_EQ(info.Format, D3DFMT_R8G8B8);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    // A key asks for transparency, so a file without alpha still loads with it.
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    // A keyed texel loses its colour as well as its alpha: it becomes 0x00000000 and not
    // 0x00FF00FF.
    EXPECT_EQ(Texels(texture), (std::vector<uint32_t>{0x00000000, kRed, kGreen, 0x00000000}));
    texture->Release();
}

TEST_F(D3DXTest, WithoutAKeyAFileWithoutAlphaLoadsOpaque)
{
    ASSERT_TRUE(WriteBmp24(File("plain.bmp"), 2, 1, {kMagenta, kRed}));
    // The last argument is the key. Being 0 it switches keying off, so magenta survives and the
    // texture needs no alpha channel.
    IDirect3DTexture9* texture = Load(File("plain.bmp"), nullptr, D3DX_DEFAULT, D3DFMT_UNKNOWN, 0);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(Texels(texture), (std::vector<uint32_t>{kMagenta, kRed}));
    texture->Release();
}

TEST_F(D3DXTest, TheTextureKeepsThePicturesSizeAndALargerOneIsPaddedWithTransparentBlack)
{
    ASSERT_TRUE(WriteBmp24(File("odd.bmp"), 3, 5, Filled(3, 5, kBlue)));
    D3DXIMAGE_INFO info{};
    // The device takes sides that are not powers of two, so the default pads nothing.
    IDirect3DTexture9* texture = Load(File("odd.bmp"), &info);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.Height, 5u);
    UINT width = 0;
    UINT height = 0;
    // Called for the two sizes; the texels themselves are dropped.
    Texels(texture, &width, &height);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 5u);
    texture->Release();

    // A size asked for is taken as it stands, the rest transparent.
    texture = Load(File("odd.bmp"), nullptr, 8);
    ASSERT_NE(texture, nullptr);
    // The picture sits in the top left corner of the 8 x 8 texture. Texel (2, 4), at index 4 * 8 +
    // 2 = 34, is still blue, while (3, 4) at index 35 is already padding.
    const std::vector<uint32_t> texels = Texels(texture, &width, &height);
    EXPECT_EQ(width, 8u);
    EXPECT_EQ(height, 8u);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            EXPECT_EQ(texels[y * width + x], x < 3 && y < 5 ? kBlue : 0u) << x << ", " << y;
    texture->Release();
}

TEST_F(D3DXTest, PalettedBitmapsLoadTheirPaletteColours)
{
    // The palette carries no alpha, so its colours have to become opaque before they can match the
    // key. Entry 0 is magenta and is expected to turn transparent.
    const std::vector<uint32_t> palette = {0xFF00FF, 0x102030, 0xC0B0A0};
    // Three one-byte pixels make a row that BMP pads to four bytes, so a reader that ignored the
    // padding would shift the second row.
    ASSERT_TRUE(WriteBmp8(File("paletted.bmp"), 3, 2, palette, {0, 1, 2, 2, 1, 0}));
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* texture = Load(File("paletted.bmp"), &info, D3DX_DEFAULT_NONPOW2);
    ASSERT_NE(texture, nullptr);
    // The file is reported as paletted, yet the texels below come back as full colours looked up
    // in the palette.
    EXPECT_EQ(info.Format, D3DFMT_P8);
    EXPECT_EQ(Texels(texture),
              (std::vector<uint32_t>{0, 0xFF102030, 0xFFC0B0A0, 0xFFC0B0A0, 0xFF102030, 0}));
    texture->Release();
}

TEST_F(D3DXTest, APngKeepsItsAlphaAndTheFormatAskedForIsMade)
{
    ASSERT_TRUE(WritePng(File("alpha.png"), 2, 1, {0x80FF0000, kMagenta}));
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* texture = Load(File("alpha.png"), &info, D3DX_DEFAULT_NONPOW2);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
    // The half-transparent red keeps its alpha of 0x80. The opaque magenta matches the key exactly
    // and is cleared, so keying also applies to files with an alpha channel of their own.
    EXPECT_EQ(Texels(texture), (std::vector<uint32_t>{0x80FF0000, 0}));
    texture->Release();

    texture = Load(File("alpha.png"), nullptr, D3DX_DEFAULT_NONPOW2, D3DFMT_A1R5G5B5);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A1R5G5B5);
    // One bit of alpha is left in this format: 0x80 is just over half, so it is stored as 1 and
    // reads back as 0xFF.
    EXPECT_EQ(Texels(texture), (std::vector<uint32_t>{0xFFFF0000, 0}));
    texture->Release();
}

TEST_F(D3DXTest, MissingDamagedAndOversizedFilesMakeNoTexture)
{
    // A sound file is the starting point, so that each damaged copy differs from a readable one in
    // a known way.
    ASSERT_TRUE(WriteBmp24(File("whole.bmp"), 8, 8, Filled(8, 8, kRed)));
    const std::string whole = ReadWholeFile(File("whole.bmp"));
    // A BMP's two headers take 14 + 40 = 54 bytes, so a cut at 40 ends inside the second one.
    WriteWholeFile(File("cut.bmp"), whole.substr(0, 40));
    WriteWholeFile(File("noise.bmp"), std::string(300, '\x5A'));
    // A BMP header that claims 100000 x 100000 pixels, with no pixels behind it.
    std::string huge = whole.substr(0, 54);
    const uint32_t side = 100000;
    // In a BMP the width is the four bytes at offset 18 and the height the four at 22, low byte
    // first, which is how this machine stores side.
    std::memcpy(&huge[18], &side, 4);
    std::memcpy(&huge[22], &side, 4);
    WriteWholeFile(File("huge.bmp"), huge);

    struct Case
    {
        const char* name;
        // The huge file is also short of pixels, but it is expected to fail as an invalid call:
        // the size limit is reported ahead of the missing data.
        HRESULT expected;
    };
    const Case cases[] = {{"absent.bmp", D3DXERR_INVALIDDATA},
                          {"cut.bmp", D3DXERR_INVALIDDATA},
                          {"noise.bmp", D3DXERR_INVALIDDATA},
                          {"huge.bmp", D3DERR_INVALIDCALL}};
    for (const Case& c : cases) {
        HRESULT hr = S_OK;
        IDirect3DTexture9* texture = Load(File(c.name), nullptr, D3DX_DEFAULT, D3DFMT_UNKNOWN, kMagenta, &hr);
        EXPECT_EQ(texture, nullptr) << c.name;
        EXPECT_EQ(hr, c.expected) << c.name;
        if (texture)
            texture->Release();
    }
}

// A TGA file: the 18-byte header of the given type (2 plain, 10 run-length), 24 bits a pixel, then the bytes.
std::string Tga(uint8_t type, uint16_t width, uint16_t height, const std::string& pixels)
{
    // Fields left at zero mean no identification text and no colour map, so the pixels start right
    // after the 18 bytes. The sizes are copied as stored in memory, low byte first as TGA wants
    // them.
    std::string header(18, '\0');
    header[2] = static_cast<char>(type);
    std::memcpy(&header[12], &width, 2);
    std::memcpy(&header[14], &height, 2);
    header[16] = 24;
    return header + pixels;
}

// A PNG signature and its header chunk, claiming the size, with nothing after.
std::string PngHead(uint32_t width, uint32_t height)
{
    // PNG stores its numbers with the high byte first, the reverse of the machine's order, so they
    // are built byte by byte.
    auto big = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // The header chunk's data is 13 bytes: two sizes of four and the five bytes that follow, which
    // say 8 bits a channel, RGB, and no interlacing. Those five include zeros, so their length is
    // given; without it the string would end at the first zero. The last four zeros fill the place
    // of the checksum.
    return std::string("\x89PNG\r\n\x1a\n", 8) + big(13) + "IHDR" + big(width) + big(height) +
           std::string("\x08\x02\x00\x00\x00", 5) + big(0);
}

TEST_F(D3DXTest, APictureIsBoundByItsBytesAndTheLargestSizeTheProgramUses)
{
    std::string bmpHead;
    {
        ASSERT_TRUE(WriteBmp24(File("head.bmp"), 8, 8, Filled(8, 8, kRed)));
        // Keeps the 54 header bytes of a real file and replaces both sides by 5000. That is under
        // the size limit, so the lack of pixel data has to be what refuses it.
        bmpHead = ReadWholeFile(File("head.bmp")).substr(0, 54);
        const uint32_t side = 5000;
        std::memcpy(&bmpHead[18], &side, 4);
        std::memcpy(&bmpHead[22], &side, 4);
    }
    // The limit is 8192 a side: 8192 x 1 loads and 8193 x 1 does not. For plain pixels the bytes
    // are counted: 64 x 64 at three bytes needs 12288, and one row short leaves 12096.
    struct Case
    {
        const char* name;
        // A string with its own length, because the file contents hold zero bytes.
        std::string bytes;
        // A side over the limit gives an invalid call, even with the pixels missing too; a
        // permitted size without enough bytes gives invalid data. Runs are judged by the most they
        // could yield: a packet of 0xFF and three colour bytes makes 128 pixels, so 100 bytes give
        // at most 3200 of the 16000000 claimed, while four packets, 16 bytes, fill 256 x 2
        // exactly.
        HRESULT result;
    };
    // Larger than the program has a use for, or claiming more than the bytes hold: refused before decoding.
    const Case cases[] = {
        {"tga-claims-12552x11527", Tga(2, 12552, 11527, std::string(1, '\0')), D3DERR_INVALIDCALL},
        {"tga-8193-wide", Tga(2, 8193, 1, std::string(8193 * 3, '\x40')), D3DERR_INVALIDCALL},
        {"tga-8192-wide", Tga(2, 8192, 1, std::string(8192 * 3, '\x40')), D3D_OK},
        {"tga-claims-8192x8192", Tga(2, 8192, 8192, std::string(1, '\0')), D3DXERR_INVALIDDATA},
        {"tga-plain-one-row-short", Tga(2, 64, 64, std::string(64 * 63 * 3, '\x40')), D3DXERR_INVALIDDATA},
        {"tga-runs-claim-4000x4000", Tga(10, 4000, 4000, std::string(100, '\xFF')), D3DXERR_INVALIDDATA},
        {"tga-runs-of-a-whole-picture", Tga(10, 256, 2, std::string("\xFF\x10\x20\x30\xFF\x10\x20\x30\xFF\x10"
                                                                     "\x20\x30\xFF\x10\x20\x30", 16)), D3D_OK},
        {"bmp-claims-5000x5000", bmpHead + std::string(4000, '\0'), D3DXERR_INVALIDDATA},
        {"png-claims-8000x8000", PngHead(8000, 8000), D3DXERR_INVALIDDATA},
    };
    for (const Case& c : cases) {
        // All cases share one extension that names no picture format, so the kind of file has to
        // be found from its bytes.
        const std::string path = File(std::string(c.name) + ".pic");
        WriteWholeFile(path, c.bytes);
        HRESULT hr = S_OK;
        IDirect3DTexture9* texture = Load(path, nullptr, D3DX_DEFAULT, D3DFMT_UNKNOWN, kMagenta, &hr);
        EXPECT_EQ(hr, c.result) << c.name;
        EXPECT_EQ(texture != nullptr, c.result == D3D_OK) << c.name;
        if (texture) {
            D3DSURFACE_DESC desc{};
            texture->GetLevelDesc(0, &desc);
            D3DXIMAGE_INFO info{};
            // The sizes to compare with are read from the same bytes in memory, so the case table
            // need not repeat them. For 8192 x 1 the height must stay 1.
            ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(c.bytes.data(), static_cast<UINT>(c.bytes.size()), &info),
                      D3D_OK);
            EXPECT_EQ(desc.Width, info.Width) << c.name << ": no padding the device does not need";
            EXPECT_EQ(desc.Height, info.Height) << c.name;
            texture->Release();
        }
    }
}

TEST_F(D3DXTest, ASavedPartOfASurfaceReadsBackAsTheSamePixels)
{
    // Sixteen different opaque colours, so a shifted row or column shows up. The largest step, 15
    // * 0x0F, is 225 and fits in a byte, so no channel spills into the next. Full alpha is needed
    // because the pictures are compared whole after a trip through a BMP.
    std::vector<uint32_t> picture(16);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0F0A05);
    IDirect3DTexture9* texture = MakeTexture(4, 4, picture);
    ASSERT_NE(texture, nullptr);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    // Right and bottom are exclusive: columns 1 to 3 and rows 1 to 2, a part of 3 x 2.
    const RECT part{1, 1, 4, 3};
    ASSERT_EQ(D3DXSaveSurfaceToFile(File("part.bmp").c_str(), D3DXIFF_BMP, surface, nullptr, &part), D3D_OK);
    // Right is 5 on a surface 4 wide, one column too many. Such a part is refused and not trimmed.
    const RECT outside{0, 0, 5, 4};
    EXPECT_EQ(D3DXSaveSurfaceToFile(File("outside.bmp").c_str(), D3DXIFF_BMP, surface, nullptr, &outside),
              D3DERR_INVALIDCALL);
    surface->Release();
    ASSERT_EQ(D3DXSaveTextureToFile(File("whole.bmp").c_str(), D3DXIFF_BMP, texture, nullptr), D3D_OK);

    // Loaded with a key of 0, so that no colour of the picture can be taken for transparent.
    IDirect3DTexture9* part3x2 = Load(File("part.bmp"), nullptr, D3DX_DEFAULT_NONPOW2, D3DFMT_UNKNOWN, 0);
    ASSERT_NE(part3x2, nullptr);
    // With four texels a row the index is 4 * y + x, so row 1 gives 5 to 7 and row 2 gives 9 to
    // 11.
    EXPECT_EQ(Texels(part3x2), (std::vector<uint32_t>{picture[5], picture[6], picture[7], picture[9], picture[10],
                                                      picture[11]}));
    part3x2->Release();
    IDirect3DTexture9* whole = Load(File("whole.bmp"), nullptr, D3DX_DEFAULT_NONPOW2, D3DFMT_UNKNOWN, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(Texels(whole), picture);
    whole->Release();
    texture->Release();
}

TEST_F(D3DXTest, TheFillGivesEveryTexelWhatTheCallbackMakesOfItsCentre)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                     nullptr),
              D3D_OK);
    ASSERT_EQ(D3DXFillTexture(texture, FillTransparent, nullptr), D3D_OK);
    const std::vector<uint32_t> texels = Texels(texture);
    ASSERT_EQ(texels.size(), 8u);
    // Red is u and green v at the texel's centre; nothing is opaque.
    EXPECT_EQ(texels[0], 0x00204000u);
    // Texel 3 has its centre at u = 3.5 / 4 = 0.875, and 0.875 * 255 = 223.1 rounds to 0xDF; v =
    // 0.5 / 2 = 0.25 gives 63.75, rounded to 0x40. Texel 7 is in the second row, where v = 0.75
    // gives 191.25, or 0xBF.
    EXPECT_EQ(texels[3], 0x00DF4000u);
    EXPECT_EQ(texels[7], 0x00DFBF00u);
    texture->Release();
}

TEST_F(D3DXTest, TheSpriteObjectMustGoBeforeAReset)
{
    ID3DXSprite* sprite = nullptr;
    ASSERT_EQ(D3DXCreateSprite(device_, &sprite), D3D_OK);
    ASSERT_NE(sprite, nullptr);
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(sprite->GetDevice(&device), D3D_OK);
    EXPECT_EQ(device, device_);
    // GetDevice hands out a counted reference, which has to be given back or the device would
    // outlive the test.
    device->Release();
    // While the sprite exists the reset is refused. The release below must return 0, proving that
    // this was the last reference, and the same reset then succeeds.
    EXPECT_EQ(device_->Reset(&parameters_), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->Release(), 0u);
    EXPECT_EQ(device_->Reset(&parameters_), D3D_OK);
}

} // namespace
