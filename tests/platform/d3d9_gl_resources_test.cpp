// The device's resources: textures and their locks, render targets and colour fill, buffers, reference counts.
#include <SDL.h>

#include <cstring>

#include "common/device_fixture.h"
#include "platform/window/window.h"

namespace {

using DeviceResources = DeviceTest;

// ---- textures

TEST_F(DeviceResources, TextureDescribesItsLevels)
{
    // Asking for 0 levels gives the full chain. Both sides are halved until they reach 1, and the
    // shorter one stays at 1 meanwhile, which makes level 3 of a 16x4 texture 2x1.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(16, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 5u); // 16x4, 8x2, 4x1, 2x1, 1x1
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(3, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Height, 1u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    // Levels count from 0, so with five of them 5 is the first invalid index.
    EXPECT_EQ(texture->GetLevelDesc(5, &desc), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->GetType(), D3DRTYPE_TEXTURE);
    texture->Release();
}

// Each call breaks one rule: no width, too many levels, a depth format, a managed render target,
// and a width of 1048576. The pointer must still be null at the end, so a refused call leaves
// nothing to release.
TEST_F(DeviceResources, TextureCreationChecksItsArguments)
{
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->CreateTexture(4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL); // a 4x4 chain has three levels
    EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED, &texture, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                     nullptr),
              D3DERR_INVALIDCALL); // render targets live in the default pool
    EXPECT_EQ(device_->CreateTexture(1 << 20, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(DeviceResources, LockedTextureKeepsWhatWasWritten)
{
    IDirect3DTexture9* texture = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFF000000));
    D3DLOCKED_RECT locked{};
    // The lock covers x 1 to 2 and y 2 to 3. pBits points at its first pixel, (1, 2), so index 1
    // is pixel (2, 2).
    const RECT part{1, 2, 3, 4};
    ASSERT_EQ(texture->LockRect(0, &locked, &part, 0), D3D_OK);
    // The pitch is that of the whole level, 4 pixels of 4 bytes, even though the locked part is
    // only two pixels wide.
    EXPECT_EQ(locked.Pitch, 16);
    static_cast<uint32_t*>(locked.pBits)[1] = 0xFF123456; // pixel (2, 2)
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL); // already locked
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // A level takes one lock at a time, and the refused second lock does not count: one UnlockRect
    // ends it and the next has nothing to undo.
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);

    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The pitch is in bytes, so the step of two rows is made on a byte pointer before the cast to
    // pixels.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + 2 * locked.Pitch);
    EXPECT_EQ(row[2], 0xFF123456u);
    EXPECT_EQ(row[1], 0xFF000000u);
    texture->UnlockRect(0);
    // The right edge of 5 lies past the 4 pixels of the texture. A lock is refused in that case,
    // not cut to fit.
    const RECT outside{2, 2, 5, 3};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    texture->Release();
}

TEST_F(DeviceResources, SixteenBitRowsArePaddedToAnEvenWidth)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(3, 2, 1, 0, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Three pixels of 2 bytes make 6, and rows are padded to a multiple of 4 bytes, which gives 8.
    // Code that writes such a texture has to step by the pitch and not by the width.
    EXPECT_EQ(locked.Pitch, 8);
    texture->UnlockRect(0);
    texture->Release();
}

TEST_F(DeviceResources, TextureSurfaceLevelKeepsItsTexture)
{
    // The four pixel values differ, so reading 2 at index 1 below also proves that the surface
    // shows this texture's memory.
    IDirect3DTexture9* texture = MakeTexture(2, 2, {1, 2, 3, 4});
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &surface), D3D_OK);
    EXPECT_EQ(texture->Release(), 1u); // the surface holds it
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 2u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[1], 2u);
    surface->UnlockRect();
    // This is the last reference to both objects: the texture goes with its surface, and neither
    // pointer may be used afterwards.
    EXPECT_EQ(surface->Release(), 0u);
}

// ---- render targets and colour fill

class RenderTarget : public DeviceTest
{
protected:
    // A fatal failure in the base SetUp returns only from that function, so the device is checked
    // again here before it is used. Each of the three pointers then owns one reference, which
    // TearDown gives back.
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_NE(device_, nullptr);
        ASSERT_EQ(device_->CreateTexture(32, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         &texture_, nullptr),
                  D3D_OK);
        ASSERT_EQ(texture_->GetSurfaceLevel(0, &surface_), D3D_OK);
        ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_), D3D_OK);
    }

    void TearDown() override
    {
        // The back buffer is made the target first, so the device lets go of surface_ before it is
        // released. Either pointer can be null when SetUp stopped early.
        if (device_ && back_)
            device_->SetRenderTarget(0, back_);
        // The casts give the list a single element type. A null entry is skipped: SetUp may have
        // failed, or a test may have released the object itself and cleared the pointer.
        for (IDirect3DUnknown9* object : {static_cast<IDirect3DUnknown9*>(back_),
                                          static_cast<IDirect3DUnknown9*>(surface_),
                                          static_cast<IDirect3DUnknown9*>(texture_)})
            if (object)
                object->Release();
        // The base comes last, because the resources hold references to the device it takes down.
        DeviceTest::TearDown();
    }

    // The texture's pixels, read back through a lock.
    std::vector<uint32_t> TexturePixels()
    {
        // The result is packed, with pixel (x, y) at index y * 32 + x. The sizes repeat the 32x16
        // of the texture made in SetUp and have to change together with it.
        std::vector<uint32_t> argb(32 * 16);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture_->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Rows are copied one at a time, since the pitch of the lock may be larger than the 128
        // bytes of a packed row.
        for (int y = 0; y < 16; ++y)
            std::memcpy(&argb[y * 32], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, 32 * 4);
        texture_->UnlockRect(0);
        return argb;
    }

    // A test that releases one of these itself must set it to null, or TearDown would release it a
    // second time.
    IDirect3DTexture9* texture_ = nullptr;
    IDirect3DSurface9* surface_ = nullptr;
    IDirect3DSurface9* back_ = nullptr;
};

TEST_F(RenderTarget, SettingATargetSetsTheViewportToIt)
{
    ASSERT_EQ(device_->SetRenderTarget(0, surface_), D3D_OK);
    D3DVIEWPORT9 viewport{};
    device_->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 32u);
    EXPECT_EQ(viewport.Height, 16u);
    // GetRenderTarget adds a reference even when it returns a surface the caller already knows,
    // hence the Release below.
    IDirect3DSurface9* current = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(0, &current), D3D_OK);
    EXPECT_EQ(current, surface_);
    current->Release();
    ASSERT_EQ(device_->SetRenderTarget(0, back_), D3D_OK);
    device_->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, kWidth);
    // Target 0 can be replaced but not emptied, and index 1 is refused even with a valid surface.
    EXPECT_EQ(device_->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetRenderTarget(1, surface_), D3DERR_INVALIDCALL);
}

TEST_F(RenderTarget, DrawingGoesIntoTheTextureTopRowFirst)
{
    ASSERT_EQ(device_->SetRenderTarget(0, surface_), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    device_->BeginScene();
    // The quad covers rows 0 and 1. OpenGL counts rows from the bottom, so without a flip the red
    // would land in rows 14 and 15 and the first pixel read back would be 0.
    ASSERT_EQ(DrawScreenVertices(Quad(0, 0, 32, 2, 0x80FF0000), D3DPT_TRIANGLEFAN, 2), D3D_OK);
    device_->EndScene();
    const std::vector<uint32_t> pixels = TexturePixels();
    EXPECT_EQ(pixels[0], 0x80FF0000u); // nothing under it to blend with: blending is off by default
    EXPECT_EQ(pixels[2 * 32], 0x00000000u);
    device_->SetStreamSource(0, nullptr, 0, 0);
}

TEST_F(RenderTarget, ColourFillFillsARectangleOfTheTarget)
{
    ASSERT_EQ(device_->ColorFill(surface_, nullptr, 0x00000000), D3D_OK);
    // The box covers x 4 to 7 and y 2 to 5. The checks take its first and last pixel, then one
    // just right of it and one just above.
    const RECT box{4, 2, 8, 6};
    ASSERT_EQ(device_->ColorFill(surface_, &box, 0xFF00FF00), D3D_OK);
    const std::vector<uint32_t> pixels = TexturePixels();
    EXPECT_EQ(pixels[2 * 32 + 4], 0xFF00FF00u);
    EXPECT_EQ(pixels[5 * 32 + 7], 0xFF00FF00u);
    EXPECT_EQ(pixels[5 * 32 + 8], 0u);
    EXPECT_EQ(pixels[1 * 32 + 4], 0u);
    // The box begins inside the 32 pixel wide target but ends at 40. A fill is refused then,
    // unlike a clear, which cuts its rectangles.
    const RECT outside{30, 0, 40, 4};
    EXPECT_EQ(device_->ColorFill(surface_, &outside, 0), D3DERR_INVALIDCALL);
    // The back buffer stays the target and untouched.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Had the fill left the texture bound as the target, the clear would have gone there and this
    // pixel would not be black.
    EXPECT_EQ(PixelAt(5, 3), 0xFF000000u);
}

TEST_F(RenderTarget, ColourFillNeedsADefaultPoolTarget)
{
    // A level of a managed texture is refused both for filling and as a target. The back buffer is
    // accepted for filling although it is no texture.
    IDirect3DTexture9* managed = MakeTexture(2, 2, {0, 0, 0, 0});
    IDirect3DSurface9* level = nullptr;
    managed->GetSurfaceLevel(0, &level);
    EXPECT_EQ(device_->ColorFill(level, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetRenderTarget(0, level), D3DERR_INVALIDCALL);
    level->Release();
    managed->Release();
    ASSERT_EQ(device_->ColorFill(back_, nullptr, 0xFF0000FF), D3D_OK);
    EXPECT_EQ(PixelAt(0, 0), 0xFF0000FFu);
}

TEST_F(RenderTarget, RenderedTextureDrawsOntoTheBackBuffer)
{
    // The texture is filled without ever being the device's target, then drawn. Yellow modulated
    // with white vertices stays yellow.
    device_->ColorFill(surface_, nullptr, 0xFFFFFF00);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    SetSpriteStates();
    device_->SetTexture(0, texture_);
    device_->BeginScene();
    ASSERT_EQ(DrawScreenVertices(Quad(0, 0, 32, 16, 0xFFFFFFFF), D3DPT_TRIANGLEFAN, 2), D3D_OK);
    device_->EndScene();
    // The quad has the size of the texture, 32x16, so (31, 15) is its last pixel and (32, 15) the
    // first one beside it.
    EXPECT_EQ(PixelAt(31, 15), 0xFFFFFF00u);
    EXPECT_EQ(PixelAt(32, 15), 0xFF000000u);
    device_->SetTexture(0, nullptr);
    device_->SetStreamSource(0, nullptr, 0, 0);
}

TEST_F(RenderTarget, ReleasedTargetLivesUntilTheDeviceLetsGo)
{
    ASSERT_EQ(device_->SetRenderTarget(0, surface_), D3D_OK);
    // The surface goes first because it holds the texture; only then can the texture's own Release
    // return 0. The device's hold on its current target is not part of that count. Clearing both
    // pointers keeps TearDown away from them.
    surface_->Release();
    surface_ = nullptr;
    EXPECT_EQ(texture_->Release(), 0u);
    texture_ = nullptr;
    // Still the target: drawing into it is safe, and it goes when the back buffer takes over.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    D3DPRESENT_PARAMETERS again = Windowed(0, 0);
    // The target was in the default pool, yet Reset succeeds: the device drops it itself, and no
    // reference of the program's is left to stand in the way.
    EXPECT_EQ(device_->Reset(&again), D3D_OK);
}

TEST_F(RenderTarget, BackBufferCanBeLockedAndWritten)
{
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    D3DLOCKED_RECT locked{};
    // A lock of the single pixel (3, 2), so pBits points straight at it. The lock must show the
    // cleared colour, and the written value must be in the frame after UnlockRect, with the
    // neighbour unchanged.
    const RECT pixel{3, 2, 4, 3};
    ASSERT_EQ(back_->LockRect(&locked, &pixel, 0), D3D_OK);
    EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits), 0xFF000000u);
    *static_cast<uint32_t*>(locked.pBits) = 0xFFABCDEF;
    ASSERT_EQ(back_->UnlockRect(), D3D_OK);
    EXPECT_EQ(PixelAt(3, 2), 0xFFABCDEFu);
    EXPECT_EQ(PixelAt(4, 2), 0xFF000000u);
}

// ---- buffers

TEST_F(DeviceResources, BufferLocksStayWithinTheBuffer)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(112, D3DUSAGE_WRITEONLY, kScreenVertexFVF, D3DPOOL_MANAGED, &buffer,
                                          nullptr),
              D3D_OK);
    void* data = nullptr;
    // The range would end at 120, past the 112 bytes. An offset of 112 is refused too, even with
    // size 0, because it lies at the very end; offset 28 with size 0 is fine.
    EXPECT_EQ(buffer->Lock(100, 20, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Lock(112, 0, &data, 0), D3DERR_INVALIDCALL);
    // Both locks above failed, so there is nothing to unlock and a refused lock must not be
    // counted.
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
    ASSERT_EQ(buffer->Lock(28, 0, &data, 0), D3D_OK);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(buffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 112u);
    EXPECT_EQ(desc.FVF, kScreenVertexFVF);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    buffer->Release();

    IDirect3DIndexBuffer9* indices = nullptr;
    // An index buffer takes an index format only; a colour format is refused.
    EXPECT_EQ(device_->CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &indices, nullptr),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->CreateIndexBuffer(3072, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
              D3D_OK);
    D3DINDEXBUFFER_DESC indexDesc{};
    ASSERT_EQ(indices->GetDesc(&indexDesc), D3D_OK);
    EXPECT_EQ(indexDesc.Format, D3DFMT_INDEX16);
    EXPECT_EQ(indexDesc.Size, 3072u);
    indices->Release();
}

// ---- reference counts

TEST_F(DeviceResources, ResourcesHoldTheirDevice)
{
    // The counts are exact because the texture is the only resource alive here. A fixture that
    // kept another resource would change the numbers below.
    IDirect3DTexture9* texture = MakeTexture(1, 1, {0});
    EXPECT_EQ(device_->AddRef(), 3u); // ours, the texture's, this one
    EXPECT_EQ(device_->Release(), 2u);
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(texture->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device_);
    // GetDevice adds a reference to the device, and leaving it out would shift every count that
    // follows.
    owner->Release();
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);
    // With the texture gone its reference to the device is gone too, so AddRef goes from 1 to 2.
    EXPECT_EQ(device_->AddRef(), 2u);
    device_->Release();
}

TEST_F(DeviceResources, BoundTextureOutlivesItsLastReference)
{
    IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFFFF0000});
    device_->SetTexture(0, texture);
    // The returned count covers the program's references only. The binding keeps the texture alive
    // for the draw below, but this pointer must not be used any more.
    EXPECT_EQ(texture->Release(), 0u);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    ASSERT_EQ(DrawScreenVertices(Quad(0, 0, 2, 2, 0xFFFFFFFF), D3DPT_TRIANGLEFAN, 2), D3D_OK);
    device_->EndScene();
    // The red can only come from the texture, since the vertices are white and the frame was
    // cleared to black.
    EXPECT_EQ(PixelAt(0, 0), 0xFFFF0000u);
    device_->SetTexture(0, nullptr); // now it goes
    device_->SetStreamSource(0, nullptr, 0, 0);
}

TEST_F(DeviceResources, AnotherDevicesObjectsAreRefused)
{
    // The second device needs a window of its own made for OpenGL; hidden, it does not show up
    // during the tests.
    SDL_Window* window = SDL_CreateWindow("second", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    D3DPRESENT_PARAMETERS parameters = Windowed(0, 0);
    IDirect3DDevice9* other = nullptr;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, HandleFromWindow(window),
                                 D3DCREATE_MIXED_VERTEXPROCESSING, &parameters, &other),
              D3D_OK);
    IDirect3DTexture9* foreign = nullptr;
    ASSERT_EQ(other->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &foreign, nullptr), D3D_OK);
    IDirect3DSurface9* foreignLevel = nullptr;
    foreign->GetSurfaceLevel(0, &foreignLevel);
    EXPECT_EQ(device_->SetTexture(0, foreign), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->ColorFill(foreignLevel, nullptr, 0), D3DERR_INVALIDCALL);
    // Each device keeps drawing into its own back buffer.
    EXPECT_EQ(other->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    // The two devices are cleared in turn without any call to switch between them, so each has to
    // direct its own work to its own back buffer.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    EXPECT_EQ(PixelAt(0, 0), 0xFF0000FFu);
    // Released from the inside out: the surface holds its texture and the texture holds its
    // device. Only in this order can the last Release return 0, which shows that nothing of the
    // second device is left.
    foreignLevel->Release();
    foreign->Release();
    EXPECT_EQ(other->Release(), 0u);
    SDL_DestroyWindow(window);
    // The first device must go on working once the other device and its window are gone.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    EXPECT_EQ(PixelAt(0, 0), 0xFF00FF00u);
}

TEST_F(DeviceResources, ArgumentsAreChecked)
{
    IDirect3DTexture9* texture = MakeTexture(1, 1, {0});
    EXPECT_EQ(device_->SetTexture(8, texture), D3DERR_INVALIDCALL);
    // Passing null to stream 1 is accepted because it changes nothing, as is a null vertex shader,
    // which stands for the fixed pipeline.
    EXPECT_EQ(device_->SetStreamSource(1, nullptr, 0, 0), D3D_OK); // other streams can only be emptied
    EXPECT_EQ(device_->SetVertexShader(nullptr), D3D_OK);
    EXPECT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    IDirect3DSurface9* surface = nullptr;
    // There is one back buffer, with index 0, so index 1 is refused.
    EXPECT_EQ(device_->GetBackBuffer(0, 1, D3DBACKBUFFER_TYPE_MONO, &surface), D3DERR_INVALIDCALL);
    texture->Release();
}

} // namespace
