// The common device helpers on the headless device: the clip viewport cut to the screen, the whole-window
// viewport, the back buffer restored as render target, and the transparent fill.
#include <gtest/gtest.h>

#include "core/device_viewports.h"
#include "core/global_scope.h"
#include "common/device_fixture.h"
#include "platform/window/window.h"

namespace {

// The helpers take no device or window as arguments, so the fixture puts its own into the global
// scope, along with a screen size equal to the test window.
class DeviceHelpers : public DeviceTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, because it makes the device and the window stored below.
        DeviceTest::SetUp();
        GlobalScope& scope = GetGlobalScope();
        scope.device = device_;
        scope.mainWindow = HandleFromWindow(window_);
        savedWidth_ = scope.screenWidth;
        savedHeight_ = scope.screenHeight;
        scope.screenWidth = static_cast<float>(kWidth);
        scope.screenHeight = static_cast<float>(kHeight);
    }
    void TearDown() override
    {
        GlobalScope& scope = GetGlobalScope();
        // The global pointers are cleared before the base class takes the device down, so the
        // scope is not left pointing at a dead device. The screen size goes back to what it was
        // for later tests.
        scope.device = nullptr;
        scope.mainWindow = nullptr;
        scope.screenWidth = savedWidth_;
        scope.screenHeight = savedHeight_;
        DeviceTest::TearDown();
    }
    D3DVIEWPORT9 Viewport() const
    {
        D3DVIEWPORT9 viewport{};
        device_->GetViewport(&viewport);
        return viewport;
    }

    float savedWidth_ = 0;
    float savedHeight_ = 0;
};

// The first four values are the rectangle asked for, the last four the viewport expected from it.
struct ClipCase
{
    float x, y, width, height;
    DWORD X, Y, Width, Height;
};

TEST_F(DeviceHelpers, TheClipViewportIsCutToTheScreen)
{
    // The screen is 64 x 48.
    const ClipCase cases[] = {
        {4, 6, 10, 12, 4, 6, 10, 12},     {4.9f, 6.7f, 10.9f, 12.2f, 4, 6, 10, 12},
        {-5, -3, 10, 12, 0, 0, 10, 12},   {60, 40, 10, 12, 60, 40, 4, 8},
        {70, 50, 10, 12, 63, 47, 1, 1},   {0, 0, 64, 48, 0, 0, 64, 48},
    };
    // Fractions are dropped, 10.9 becoming 10. A negative corner moves to 0 and the size stays: -5
    // with width 10 gives 0 and 10. At 60 a width of 10 is cut to 64 - 60 = 4. A corner beyond the
    // screen ends on the last pixel, 63 and 47, with size 1 x 1.
    for (const ClipCase& c : cases) {
        // Starts each case from the full window, so the saved viewport checked at the end has the
        // full width.
        ResetViewport();
        SetClipViewport(c.x, c.y, c.width, c.height);
        const D3DVIEWPORT9 viewport = Viewport();
        EXPECT_EQ(viewport.X, c.X) << c.x << "," << c.y;
        EXPECT_EQ(viewport.Y, c.Y) << c.x << "," << c.y;
        EXPECT_EQ(viewport.Width, c.Width) << c.x << "," << c.y;
        EXPECT_EQ(viewport.Height, c.Height) << c.x << "," << c.y;
        EXPECT_EQ(GetSavedViewport().Width, kWidth) << "the viewport replaced is kept";
    }
}

TEST_F(DeviceHelpers, AnEmptyClipOnlySavesTheViewport)
{
    SetClipViewport(2, 2, 8, 8);
    // A zero width leaves the device's viewport alone but still saves the current one, so the
    // saved copy becomes the 8 wide viewport set just before.
    SetClipViewport(10, 10, 0, 5);
    EXPECT_EQ(Viewport().Width, 8u);
    EXPECT_EQ(GetSavedViewport().X, 2u);
    EXPECT_EQ(GetSavedViewport().Width, 8u);
}

TEST_F(DeviceHelpers, ResetViewportCoversTheWholeWindow)
{
    SetClipViewport(2, 2, 8, 8);
    ResetViewport();
    const D3DVIEWPORT9 viewport = Viewport();
    EXPECT_EQ(viewport.X, 0u);
    EXPECT_EQ(viewport.Y, 0u);
    EXPECT_EQ(viewport.Width, kWidth);
    EXPECT_EQ(viewport.Height, kHeight);
    EXPECT_EQ(viewport.MinZ, 0.0f);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
}

TEST_F(DeviceHelpers, RestoreBackBufferEndsDrawingIntoATexture)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                     nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
    RestoreBackBuffer();
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF20A040, 1.0f, 0), D3D_OK);
    // The far corner lies outside the 16 x 16 texture's area, so it also shows that the viewport
    // covers the whole back buffer again. Alpha is masked out of the comparison.
    EXPECT_EQ(PixelAt(kWidth - 1, kHeight - 1) & 0x00FFFFFFu, 0x20A040u) << "the clear reached the back buffer";
    surface->Release();
    target->Release();
}

TEST(FillTransparent, EveryTexelGetsItsCoordinatesAndNoAlpha)
{
    // Starts at all ones, so a component the function failed to write would be noticed.
    D3DXVECTOR4 out{1, 1, 1, 1};
    const D3DXVECTOR2 at{0.25f, 0.75f};
    const D3DXVECTOR2 size{0.5f, 0.5f};
    FillTransparent(&out, &at, &size, nullptr);
    EXPECT_EQ(out.x, 0.25f);
    EXPECT_EQ(out.y, 0.75f);
    EXPECT_EQ(out.z, 0.0f);
    EXPECT_EQ(out.w, 0.0f);
}

} // namespace
