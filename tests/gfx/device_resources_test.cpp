// Device resources across a real reset of the headless device: render textures and sprites made again, reset
// callbacks, removal, the report, and thumbnails of a picture file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/bitmap_files.h"
#include "common/test_environment.h"
#include "core/dx_resource_lists.h"
#include "core/global_scope.h"
#include "core/tfunctor.h"
#include "common/gfx_fixture.h"
#include "gfx/render_texture.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/pixel_formats.h"

namespace {

// Counts its calls and remembers whether the watched texture existed at the time.
class ResetWatcher : public TFunctor
{
public:
    // The watcher takes the address of the variable, not the texture in it, so a call reads what
    // is there at that moment. It owns none of the three pointers, and what they point to has to
    // outlive the last call.
    explicit ResetWatcher(IDirect3DTexture9** watched, int* calls, bool* sawTexture)
        : watched_(watched), calls_(calls), sawTexture_(sawTexture)
    {
    }
    uint32_t operator()(void* sender, void* data) override { return Call(sender, data); }
    uint32_t Call(void*, void*) override
    {
        ++*calls_;
        *sawTexture_ = *watched_ != nullptr;
        return 0;
    }

private:
    IDirect3DTexture9** watched_;
    int* calls_;
    bool* sawTexture_;
};

class ResourceTest : public GfxTest
{
protected:
    DXResourceLists& Lists() { return GetGlobalScope().dxResourceLists; }

    // The variables the records keep live as long as the fixture, so the lists can release them at the end.
    IDirect3DTexture9* texture_ = nullptr;
    IDirect3DTexture9* second_ = nullptr;
    ID3DXSprite* sprite_ = nullptr;

    void TearDown() override
    {
        // Whatever a test left registered goes with it.
        Lists().ReleaseAll();
        // The records hold addresses of variables in this fixture, so they are dropped before it
        // goes; left in the global lists they would point at dead memory in the next test.
        Lists().textures.clear();
        Lists().sprites.clear();
        for (TFunctor* callback : Lists().resetCallbacks)
            delete callback;
        Lists().resetCallbacks.clear();
        GfxTest::TearDown();
    }

    static D3DSURFACE_DESC Desc(IDirect3DTexture9* texture)
    {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        return desc;
    }
};

TEST_F(ResourceTest, ARenderTextureIsRoundedUpTransparentAndRegistered)
{
    IDirect3DTexture9*& texture = texture_;
    ID3DXSprite*& sprite = sprite_;
    ASSERT_TRUE(CreateRenderTexture(&texture, &sprite, 300, 100));
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(sprite, nullptr);
    // 300 x 100 goes up to the next powers of two, 512 x 128.
    const D3DSURFACE_DESC desc = Desc(texture);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Height, 128u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    ASSERT_EQ(Lists().textures.size(), 1u);
    // The record keeps the address of the variable, which lets a release null it and a later
    // recreation fill it again.
    EXPECT_EQ(Lists().textures[0].out, &texture);
    ASSERT_EQ(Lists().sprites.size(), 1u);

    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(ReadPixelARGB(D3DFMT_A8R8G8B8, static_cast<uint8_t*>(locked.pBits)), 0u);
    texture->UnlockRect(0);

    // The back buffer is the target again.
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* back = nullptr;
    device_->GetRenderTarget(0, &target);
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(target, back);
    // Both getters add a reference, so each pointer is released although they name the same
    // surface.
    target->Release();
    back->Release();
}

TEST_F(ResourceTest, AResetReleasesAndMakesAgainEveryRegisteredResourceThenCallsBack)
{
    IDirect3DTexture9*& texture = texture_;
    ID3DXSprite*& sprite = sprite_;
    ASSERT_TRUE(CreateRenderTexture(&texture, &sprite, 64, 32));
    int calls = 0;
    bool sawTexture = false;
    Lists().AddResetCallback(new ResetWatcher(&texture, &calls, &sawTexture));

    // Releasing nulls the variables but keeps the records, which RecreateAll needs to make the
    // same texture again in the same place.
    Lists().ReleaseAll();
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(sprite, nullptr);
    // The device resets only when no default-pool object is left.
    ASSERT_EQ(device_->Reset(&parameters_), D3D_OK);
    // A reset puts the device's states back to their defaults, so they have to be set again.
    SetSpriteStates();
    Lists().RecreateAll();
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(Desc(texture).Width, 64u);
    EXPECT_EQ(Desc(texture).Height, 32u);
    EXPECT_EQ(Desc(texture).Usage, D3DUSAGE_RENDERTARGET);
    EXPECT_EQ(calls, 1);
    // The watcher found the texture in place, so callbacks run after the resources are made again
    // and may use them.
    EXPECT_TRUE(sawTexture);

    // A second release in a row has nothing stale to release.
    Lists().ReleaseAll();
    // The variables are null after the first call, which keeps this one from releasing the same
    // objects twice.
    Lists().ReleaseAll();
    EXPECT_EQ(texture, nullptr);
}

TEST_F(ResourceTest, RemovingForgetsTheRecordAndAnEmptyVariableChangesNothing)
{
    IDirect3DTexture9*& first = texture_;
    IDirect3DTexture9*& second = second_;
    ASSERT_TRUE(CreateRenderTexture(&first, nullptr, 16, 16));
    ASSERT_TRUE(CreateRenderTexture(&second, nullptr, 32, 32));
    IDirect3DTexture9* empty = nullptr;
    Lists().RemoveTexture(&empty);
    EXPECT_EQ(Lists().textures.size(), 2u);

    Lists().RemoveTexture(&first);
    EXPECT_EQ(first, nullptr);
    ASSERT_EQ(Lists().textures.size(), 1u);
    EXPECT_EQ(Lists().textures[0].out, &second);

    // A variable emptied by a release still takes its record with it, so nothing is made into it later.
    Lists().ReleaseAll();
    // The variable is null by now, so its record has to be found by the variable's address and not
    // by the texture.
    Lists().RemoveTexture(&second);
    EXPECT_TRUE(Lists().textures.empty());
    Lists().RecreateAll();
    EXPECT_EQ(second, nullptr);
}

TEST_F(ResourceTest, TheReportListsOnlyTextures)
{
    IDirect3DTexture9*& texture = texture_;
    ID3DXSprite*& sprite = sprite_;
    ASSERT_TRUE(CreateRenderTexture(&texture, &sprite, 300, 100));
    Lists().WriteReport(File("dx.txt").c_str());
    // 512 x 128 pixels of 4 bytes are 262144 bytes, or 256 k. The format is printed in
    // hexadecimal: D3DFMT_A8R8G8B8 is 21, which is 0x15. The registered sprite is not counted.
    EXPECT_EQ(ReadWholeFile(File("dx.txt")), "DX Resource List report - 1 textures\n\n"
                                             "000 : (512 x 128) 15\n"
                                             "\nTotal size of textures 256 k\n");
}

TEST_F(ResourceTest, AFailedRenderTextureLeavesNothingRegistered)
{
    IDirect3DTexture9*& texture = texture_;
    ID3DXSprite*& sprite = sprite_;
    // A width of 1 << 20 is 1048576 pixels, more than the device can make, so the call fails. No
    // record may stay behind, or a later RecreateAll would try it again.
    EXPECT_FALSE(CreateRenderTexture(&texture, &sprite, 1 << 20, 4));
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(sprite, nullptr);
    EXPECT_TRUE(Lists().textures.empty());
    EXPECT_TRUE(Lists().sprites.empty());
}

TEST_F(ResourceTest, AThumbnailIsThePictureStretchedToTheSizeAskedFor)
{
    // Left half red, right half blue, 4 x 2.
    ASSERT_TRUE(WriteBmp24(File("Picture.bmp"), 4, 2,
                           {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF,
                            0xFF0000FF}));
    // Both directions grow five times, 4 to 20 and 2 to 10, so the two colours meet at x = 10.
    ASSERT_TRUE(MakeThumbnail(File("Picture.bmp").c_str(), File("Thumb.bmp").c_str(), 20, 10));
    EXPECT_TRUE(Lists().textures.empty());
    EXPECT_TRUE(Lists().sprites.empty());

    IDirect3DTexture9* thumb = nullptr;
    D3DXIMAGE_INFO info{};
    // The NONPOW2 defaults keep the size found in the file; otherwise it could be rounded up to
    // powers of two, here 32 x 16.
    ASSERT_EQ(D3DXCreateTextureFromFileEx(device_, File("Thumb.bmp").c_str(), D3DX_DEFAULT_NONPOW2,
                                          D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                          D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info, nullptr, &thumb),
              D3D_OK);
    EXPECT_EQ(info.Width, 20u);
    EXPECT_EQ(info.Height, 10u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(thumb->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto at = [&](int x, int y) {
        // Rows are stepped by Pitch, which may be larger than the 20 x 4 bytes of pixels in a row.
        return ReadPixelARGB(D3DFMT_X8R8G8B8,
                             static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch + x * 4);
    };
    // Both points lie well away from x = 10, where stretching may mix red and blue.
    EXPECT_EQ(at(2, 2), 0xFFFF0000u);
    EXPECT_EQ(at(17, 7), 0xFF0000FFu);
    thumb->UnlockRect(0);
    thumb->Release();

    // A source that cannot be read makes the call fail before a file is written, and no record is
    // left in the lists.
    EXPECT_FALSE(MakeThumbnail(File("Absent.bmp").c_str(), File("Never.bmp").c_str(), 20, 10));
    EXPECT_TRUE(Lists().textures.empty());
    EXPECT_FALSE(std::filesystem::exists(File("Never.bmp")));
}

} // namespace
