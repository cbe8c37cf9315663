// The D3DX subset on the headless device: textures from picture files with the colour key and power-of-two
// padding, the kinds of file it reads, damaged and missing files, saving, the texture fill and the sprite object.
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

constexpr uint32_t kMagenta = 0xFFFF00FF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

class D3DXTest : public DeviceTest
{
protected:
    std::string File(const std::string& name) const { return TestFolder() + name; }

    IDirect3DTexture9* Load(const std::string& path, D3DXIMAGE_INFO* info = nullptr, UINT size = D3DX_DEFAULT,
                            D3DFORMAT format = D3DFMT_UNKNOWN, D3DCOLOR key = kMagenta, HRESULT* result = nullptr)
    {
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
        if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
            return argb;
        const UINT bytes = PixelBytes(desc.Format);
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
    EXPECT_EQ(info.Format, D3DFMT_R8G8B8);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    // A key asks for transparency, so a file without alpha still loads with it.
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(Texels(texture), (std::vector<uint32_t>{0x00000000, kRed, kGreen, 0x00000000}));
    texture->Release();
}

TEST_F(D3DXTest, WithoutAKeyAFileWithoutAlphaLoadsOpaque)
{
    ASSERT_TRUE(WriteBmp24(File("plain.bmp"), 2, 1, {kMagenta, kRed}));
    IDirect3DTexture9* texture = Load(File("plain.bmp"), nullptr, D3DX_DEFAULT, D3DFMT_UNKNOWN, 0);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(Texels(texture), (std::vector<uint32_t>{kMagenta, kRed}));
    texture->Release();
}

TEST_F(D3DXTest, TheTextureIsRoundedUpToPowersOfTwoAndPaddedWithTransparentBlack)
{
    ASSERT_TRUE(WriteBmp24(File("odd.bmp"), 3, 5, Filled(3, 5, kBlue)));
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* texture = Load(File("odd.bmp"), &info);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.Height, 5u);
    UINT width = 0;
    UINT height = 0;
    const std::vector<uint32_t> texels = Texels(texture, &width, &height);
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 8u);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            EXPECT_EQ(texels[y * width + x], x < 3 && y < 5 ? kBlue : 0u) << x << ", " << y;
    texture->Release();

    // The file's own size when asked for.
    texture = Load(File("odd.bmp"), nullptr, D3DX_DEFAULT_NONPOW2);
    ASSERT_NE(texture, nullptr);
    Texels(texture, &width, &height);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 5u);
    texture->Release();
}

TEST_F(D3DXTest, PalettedBitmapsLoadTheirPaletteColours)
{
    const std::vector<uint32_t> palette = {0xFF00FF, 0x102030, 0xC0B0A0};
    ASSERT_TRUE(WriteBmp8(File("paletted.bmp"), 3, 2, palette, {0, 1, 2, 2, 1, 0}));
    D3DXIMAGE_INFO info{};
    IDirect3DTexture9* texture = Load(File("paletted.bmp"), &info, D3DX_DEFAULT_NONPOW2);
    ASSERT_NE(texture, nullptr);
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
    EXPECT_EQ(Texels(texture), (std::vector<uint32_t>{0x80FF0000, 0}));
    texture->Release();

    texture = Load(File("alpha.png"), nullptr, D3DX_DEFAULT_NONPOW2, D3DFMT_A1R5G5B5);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A1R5G5B5);
    EXPECT_EQ(Texels(texture), (std::vector<uint32_t>{0xFFFF0000, 0}));
    texture->Release();
}

TEST_F(D3DXTest, MissingDamagedAndOversizedFilesMakeNoTexture)
{
    ASSERT_TRUE(WriteBmp24(File("whole.bmp"), 8, 8, Filled(8, 8, kRed)));
    const std::string whole = ReadWholeFile(File("whole.bmp"));
    WriteWholeFile(File("cut.bmp"), whole.substr(0, 40));
    WriteWholeFile(File("noise.bmp"), std::string(300, '\x5A'));
    // A BMP header that claims 100000 x 100000 pixels, with no pixels behind it.
    std::string huge = whole.substr(0, 54);
    const uint32_t side = 100000;
    std::memcpy(&huge[18], &side, 4);
    std::memcpy(&huge[22], &side, 4);
    WriteWholeFile(File("huge.bmp"), huge);

    struct Case
    {
        const char* name;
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

TEST_F(D3DXTest, ASavedPartOfASurfaceReadsBackAsTheSamePixels)
{
    std::vector<uint32_t> picture(16);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0F0A05);
    IDirect3DTexture9* texture = MakeTexture(4, 4, picture);
    ASSERT_NE(texture, nullptr);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    const RECT part{1, 1, 4, 3};
    ASSERT_EQ(D3DXSaveSurfaceToFile(File("part.bmp").c_str(), D3DXIFF_BMP, surface, nullptr, &part), D3D_OK);
    const RECT outside{0, 0, 5, 4};
    EXPECT_EQ(D3DXSaveSurfaceToFile(File("outside.bmp").c_str(), D3DXIFF_BMP, surface, nullptr, &outside),
              D3DERR_INVALIDCALL);
    surface->Release();
    ASSERT_EQ(D3DXSaveTextureToFile(File("whole.bmp").c_str(), D3DXIFF_BMP, texture, nullptr), D3D_OK);

    IDirect3DTexture9* part3x2 = Load(File("part.bmp"), nullptr, D3DX_DEFAULT_NONPOW2, D3DFMT_UNKNOWN, 0);
    ASSERT_NE(part3x2, nullptr);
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
    device->Release();
    EXPECT_EQ(device_->Reset(&parameters_), D3DERR_INVALIDCALL);
    EXPECT_EQ(sprite->Release(), 0u);
    EXPECT_EQ(device_->Reset(&parameters_), D3D_OK);
}

} // namespace
