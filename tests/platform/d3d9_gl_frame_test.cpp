// The device's frame: clearing, scenes, presenting, device loss and reset, the viewport and the fixed states.
#include <SDL.h>

#include <algorithm>
#include <ostream>
#include <utility>

#include "common/case_name.h"
#include "common/device_fixture.h"
#include "platform/d3d9/d3d9_gl.h"
#include "platform/window/window.h"

namespace {

// ---- clearing and presenting

struct ClearCase
{
    const char* name;
    D3DCOLOR colour;
    D3DCOLOR readBack; // the back buffer has no alpha: it reads as opaque
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ClearCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ClearCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClearColour : public DeviceTest, public ::testing::WithParamInterface<ClearCase>
{
};

// The pixels are read after Present, so the test relies on the back buffer keeping its picture,
// which BackBufferKeepsTheFrameAfterPresent checks by itself.
TEST_P(ClearColour, ClearedFrameReadsBackInTheClearColour)
{
    const ClearCase& c = GetParam();
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, c.colour, 1.0f, 0), D3D_OK);
    // The clear comes before the scene and the scene draws nothing: an empty BeginScene and
    // EndScene pair must leave the cleared colour alone.
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = Pixels(&width, &height);
    EXPECT_EQ(width, static_cast<int>(kWidth));
    EXPECT_EQ(height, static_cast<int>(kHeight));
    // The whole frame has to match, not a sample of it. For TransparentOrange the clear takes
    // 0x00FF8040 and each pixel must read 0xFFFF8040. A failure prints the first pixel in hex,
    // which need not be the one that differs.
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p == c.readBack; }))
        << std::hex << pixels.front();
}

// The first three colours are opaque and come back unchanged. The last two have alpha 0x00 and
// 0x80, and there colour and readBack differ in the top byte only.
INSTANTIATE_TEST_SUITE_P(Colours, ClearColour,
                         ::testing::Values(ClearCase{"DarkBlue", 0xFF102030, 0xFF102030},
                                           ClearCase{"Black", 0xFF000000, 0xFF000000},
                                           ClearCase{"White", 0xFFFFFFFF, 0xFFFFFFFF},
                                           ClearCase{"TransparentOrange", 0x00FF8040, 0xFFFF8040},
                                           ClearCase{"HalfTransparentBlue", 0x80123456, 0xFF123456}),
                         CaseName());

using DeviceFrame = DeviceTest;

// Size and format are checked twice, in the present parameters and in the description of the back
// buffer itself, so the two have to agree.
TEST_F(DeviceFrame, WindowedDeviceTakesTheWindowSizeAndDesktopFormat)
{
    EXPECT_EQ(parameters_.BackBufferWidth, kWidth);
    EXPECT_EQ(parameters_.BackBufferHeight, kHeight);
    EXPECT_EQ(parameters_.BackBufferFormat, D3DFMT_X8R8G8B8);
    // GetBackBuffer hands out a reference of its own, which the Release at the end gives back.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, kWidth);
    EXPECT_EQ(desc.Height, kHeight);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
    back->Release();
}

// The right and bottom edges of a rectangle are exclusive: {2, 3, 5, 4} covers x 2 to 4 in the
// single row 3. The checks take its first and last pixel, then the neighbours to the right and
// below.
TEST_F(DeviceFrame, ClearWithRectanglesClearsOnlyThem)
{
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The second rectangle runs to 100 in both directions, past the frame. Such a rectangle is cut
    // to the frame; the call does not fail because of it.
    const D3DRECT rects[] = {{2, 3, 5, 4}, {60, 40, 100, 100}};
    ASSERT_EQ(device_->Clear(2, rects, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(PixelAt(2, 3), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(4, 3), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(5, 3), 0xFF000000u);
    EXPECT_EQ(PixelAt(2, 4), 0xFF000000u);
    EXPECT_EQ(PixelAt(63, 47), 0xFFFF0000u); // the second one, cut at the edge
}

// The fixture's device has no depth buffer, so asking for a depth clear fails the call even though
// the colour target is there.
TEST_F(DeviceFrame, ClearOfAMissingDepthBufferFails)
{
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // A count of one with no array is a contradiction and is refused; the valid way to clear
    // everything is a count of 0 with null.
    EXPECT_EQ(device_->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

// The depth buffer is added through Reset, since the fixture starts without one. The same combined
// clear that fails in the test above then succeeds.
TEST_F(DeviceFrame, DepthBufferCanBeClearedWhenAsked)
{
    D3DPRESENT_PARAMETERS withDepth = Windowed(0, 0);
    withDepth.EnableAutoDepthStencil = TRUE;
    withDepth.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(device_->Reset(&withDepth), D3D_OK);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    DWORD z = 0;
    // The default of D3DRS_ZENABLE follows the depth buffer: D3DZB_TRUE here, D3DZB_FALSE in
    // DefaultStatesAreDirect3DsOwn, where there is none.
    device_->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(z, static_cast<DWORD>(D3DZB_TRUE));
}

// A refused call must not change whether a scene is open. After the second BeginScene fails the
// first scene is still open, so Present is refused and exactly one EndScene succeeds.
TEST_F(DeviceFrame, NestedBeginSceneFails)
{
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
    // The surplus EndScene failed just before; a new scene must still open and close normally.
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
}

// Nothing is drawn between or after the two presents. If presenting exchanged buffers, the pixel
// could come from one that never received the colour.
TEST_F(DeviceFrame, BackBufferKeepsTheFrameAfterPresent)
{
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(PixelAt(10, 10), 0xFF336699u);
}

TEST_F(DeviceFrame, PresentChecksItsSourceRectangle)
{
    const RECT inside{0, 0, 32, 24};
    EXPECT_EQ(device_->Present(&inside, nullptr, nullptr, nullptr), D3D_OK);
    // The right edge is exclusive, so kWidth would still fit; kWidth + 1 reaches one column past
    // the back buffer. Unlike a clear rectangle, this one is refused and not cut.
    const RECT outside{0, 0, kWidth + 1, 24};
    EXPECT_EQ(device_->Present(&outside, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

// ---- device loss and reset

TEST_F(DeviceFrame, ForcedLossGivesTheCooperativeLevelSequenceUntilReset)
{
    // The loss runs through fixed steps. The first TestCooperativeLevel after it answers
    // D3DERR_DEVICELOST, later ones answer D3DERR_DEVICENOTRESET, and that stays until a Reset
    // succeeds.
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    ForceDeviceLoss(device_);
    // Present reports the loss without moving the sequence on: the next TestCooperativeLevel still
    // gives D3DERR_DEVICELOST first.
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Present goes on answering D3DERR_DEVICELOST even when the device is ready for a reset. Only
    // TestCooperativeLevel tells the two stages apart.
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // Frames go on quietly meanwhile.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3D_OK);

    D3DPRESENT_PARAMETERS again = Windowed(0, 0);
    ASSERT_EQ(device_->Reset(&again), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    // A colour other than the red cleared during the loss, so the pixel read below can only come
    // from a clear made after the reset.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(PixelAt(0, 0), 0xFF00FF00u);
}

// Reset works only after TestCooperativeLevel has reported the loss once. The early Reset fails
// and does not count as that report, so the query after it still answers D3DERR_DEVICELOST, and
// the second Reset goes through.
TEST_F(DeviceFrame, ResetWhileStillLostFails)
{
    ForceDeviceLoss(device_);
    D3DPRESENT_PARAMETERS again = Windowed(0, 0);
    EXPECT_EQ(device_->Reset(&again), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Reset(&again), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
}

// The viewport has to follow the new size. A viewport left at the old size would also limit the
// clear, since a clear covers only the viewport.
TEST_F(DeviceFrame, ResetResizesTheBackBufferAndViewport)
{
    D3DPRESENT_PARAMETERS bigger = Windowed(80, 40);
    ASSERT_EQ(device_->Reset(&bigger), D3D_OK);
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(device_->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.X, 0u);
    EXPECT_EQ(viewport.Y, 0u);
    EXPECT_EQ(viewport.Width, 80u);
    EXPECT_EQ(viewport.Height, 40u);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = Pixels(&width, &height);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 40);
    // The last pixel lies in a far corner of the 80x40 frame, so it turns blue only if the clear
    // reached that far.
    EXPECT_EQ(pixels.back(), 0xFF0000FFu);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DeviceFrame, ResetWithZeroSizeTakesTheWindowSizeAgain)
{
    // Going to 16x16 first matters: from the starting size, a reset that merely kept the current
    // size would pass as well.
    D3DPRESENT_PARAMETERS small = Windowed(16, 16);
    ASSERT_EQ(device_->Reset(&small), D3D_OK);
    D3DPRESENT_PARAMETERS fit = Windowed(0, 0);
    ASSERT_EQ(device_->Reset(&fit), D3D_OK);
    // Reset writes the size it chose into the caller's structure, replacing the zeros that asked
    // for the window size.
    EXPECT_EQ(fit.BackBufferWidth, kWidth);
    EXPECT_EQ(fit.BackBufferHeight, kHeight);
}

// A living default-pool texture makes Reset fail, and the failed Reset leaves the device in the
// not-reset state: Present reports a loss until a later Reset succeeds. The managed texture is
// there to show that its pool does not stand in the way.
TEST_F(DeviceFrame, ResetIsRefusedWhileDefaultPoolTexturesLive)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device_->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                     nullptr),
              D3D_OK);
    IDirect3DTexture9* managed = MakeTexture(2, 2, {0, 0, 0, 0});
    D3DPRESENT_PARAMETERS again = Windowed(0, 0);
    EXPECT_EQ(device_->Reset(&again), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // A count of 0 shows that this was the last reference, so nothing in the default pool holds up
    // the next Reset.
    EXPECT_EQ(target->Release(), 0u);
    EXPECT_EQ(device_->Reset(&again), D3D_OK); // managed textures survive a reset
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(managed->GetLevelDesc(0, &desc), D3D_OK);
    managed->Release();
}

// Each state is first moved away from its default, so the values read after the reset cannot
// simply be ones that were never touched.
TEST_F(DeviceFrame, ResetReturnsStatesToTheirDefaults)
{
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    D3DVIEWPORT9 viewport{1, 1, 10, 10, 0.0f, 1.0f};
    device_->SetViewport(&viewport);
    D3DPRESENT_PARAMETERS again = Windowed(0, 0);
    ASSERT_EQ(device_->Reset(&again), D3D_OK);
    DWORD value = 0;
    device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));
    device_->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
    device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_WRAP));
    // The same structure is reused. It still holds the width of 10 set above, so a call that wrote
    // nothing would fail the check.
    device_->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, kWidth);
}

// ---- viewport and states

TEST_F(DeviceFrame, ViewportRoundTrips)
{
    // The four integers differ from one another, as do the two depths, so exchanged fields would
    // show. 0.25 and 0.75 are exact in binary, which lets the floats be compared with EXPECT_EQ.
    const D3DVIEWPORT9 set{4, 6, 20, 10, 0.25f, 0.75f};
    ASSERT_EQ(device_->SetViewport(&set), D3D_OK);
    D3DVIEWPORT9 got{};
    ASSERT_EQ(device_->GetViewport(&got), D3D_OK);
    EXPECT_EQ(got.X, set.X);
    EXPECT_EQ(got.Y, set.Y);
    EXPECT_EQ(got.Width, set.Width);
    EXPECT_EQ(got.Height, set.Height);
    EXPECT_EQ(got.MinZ, set.MinZ);
    EXPECT_EQ(got.MaxZ, set.MaxZ);
}

// Offset and size are checked together. The first viewport is no wider than the target but starts
// at 10 and so ends ten columns past it. The second covers rows kHeight - 1 and kHeight, one too
// many. Ending exactly on the edge is allowed.
TEST_F(DeviceFrame, ViewportOutsideTheTargetIsRefused)
{
    const D3DVIEWPORT9 tooWide{10, 0, kWidth, 10, 0.0f, 1.0f};
    EXPECT_EQ(device_->SetViewport(&tooWide), D3DERR_INVALIDCALL);
    const D3DVIEWPORT9 tooLow{0, kHeight - 1, 1, 2, 0.0f, 1.0f};
    EXPECT_EQ(device_->SetViewport(&tooLow), D3DERR_INVALIDCALL);
    const D3DVIEWPORT9 whole{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    EXPECT_EQ(device_->SetViewport(&whole), D3D_OK);
}

TEST_F(DeviceFrame, ClearCoversOnlyTheViewport)
{
    // This clear runs before the viewport is narrowed and so blackens the whole frame; the pixels
    // outside the viewport are compared with it.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // From (4, 6) with size 20x10 the viewport covers x 4 to 23 and y 6 to 15. The checks take
    // both end corners and then one pixel just outside each of the four sides.
    const D3DVIEWPORT9 part{4, 6, 20, 10, 0.0f, 1.0f};
    device_->SetViewport(&part);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(PixelAt(4, 6), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(23, 15), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(3, 6), 0xFF000000u);
    EXPECT_EQ(PixelAt(24, 15), 0xFF000000u);
    EXPECT_EQ(PixelAt(4, 16), 0xFF000000u);
    EXPECT_EQ(PixelAt(4, 5), 0xFF000000u);
}

// No state is set beforehand, so this reads what a new device starts with. Stage 0 modulates and
// stage 1 is disabled, which ends the texture stages after the first.
TEST_F(DeviceFrame, DefaultStatesAreDirect3DsOwn)
{
    DWORD value = 0;
    device_->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
    device_->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
    device_->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DZB_FALSE)); // no depth buffer
    device_->GetRenderState(D3DRS_SRCBLEND, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ONE));
    device_->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_POINT));
    device_->GetSamplerState(0, D3DSAMP_MIPFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_NONE));
    device_->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
    device_->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
}

TEST_F(DeviceFrame, TheProgramsFixedStatesReadBack)
{
    // The expected values below belong to this fixture helper, so a change to the states it sets
    // needs the same change here.
    SetSpriteStates();
    struct StageState
    {
        D3DTEXTURESTAGESTATETYPE state;
        DWORD value;
    };
    const StageState stages[] = {
        {D3DTSS_COLOROP, D3DTOP_MODULATE},   {D3DTSS_COLORARG1, D3DTA_TEXTURE}, {D3DTSS_COLORARG2, D3DTA_DIFFUSE},
        {D3DTSS_ALPHAOP, D3DTOP_MODULATE},   {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
        {D3DTSS_TEXCOORDINDEX, 0},           {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    };
    for (const StageState& s : stages) {
        // The marker shows a call that reports success but writes nothing. It matters most for
        // D3DTSS_TEXCOORDINDEX, whose expected value is 0.
        DWORD value = 0xDEAD;
        EXPECT_EQ(device_->GetTextureStageState(0, s.state, &value), D3D_OK);
        EXPECT_EQ(value, s.value) << "stage state " << s.state;
    }
    DWORD value = 0;
    device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_CLAMP));
    device_->GetSamplerState(0, D3DSAMP_ADDRESSV, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_CLAMP));
    device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
    device_->GetRenderState(D3DRS_DESTBLEND, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
}

// Stage numbers run from 0 to 7, so 8 is the first one refused. A null result pointer is refused
// as well, and not written through.
TEST_F(DeviceFrame, StatesOutOfRangeAreRefused)
{
    EXPECT_EQ(device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(5000), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(99), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->GetRenderState(D3DRS_LIGHTING, nullptr), D3DERR_INVALIDCALL);
}

// ---- the Direct3D object

using Direct3D = DeviceTest;

TEST_F(Direct3D, ModesComeInTheAskedFormat)
{
    // The count is taken for one format and the modes are then read in another, so both formats
    // must offer at least this many modes. Each mode has to name the format asked for, not the
    // desktop's.
    const UINT count = d3d_->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    ASSERT_GT(count, 0u);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode{};
        ASSERT_EQ(d3d_->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_R5G6B5, i, &mode), D3D_OK);
        EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
        EXPECT_GT(mode.Width, 0u);
        EXPECT_GT(mode.Height, 0u);
    }
    D3DDISPLAYMODE mode{};
    // Indices run from 0 to count - 1, so count itself is the first one past the end.
    EXPECT_EQ(d3d_->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, count, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d_->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_A8R8G8B8), 0u); // not a display format
    // Asking about adapter 1 is no error but gives zero modes; D3DADAPTER_DEFAULT is adapter 0.
    EXPECT_EQ(d3d_->GetAdapterModeCount(1, D3DFMT_X8R8G8B8), 0u);
}

TEST_F(Direct3D, DesktopModeIsReported)
{
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u);
    EXPECT_GT(mode.Height, 0u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
}

TEST_F(Direct3D, WrongSdkVersionGivesNoObject)
{
    // The constant D3D_SDK_VERSION of Direct3D 9 is 32, so 31 stands for a program built against
    // other headers.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
}

TEST_F(Direct3D, DeviceNeedsAGLWindowAndOneVertexProcessingChoice)
{
    // This window lacks SDL_WINDOW_OPENGL, and that is the reason for the first refusal: the other
    // arguments are valid.
    SDL_Window* plain = SDL_CreateWindow("plain", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
    ASSERT_NE(plain, nullptr);
    D3DPRESENT_PARAMETERS parameters = Windowed(0, 0);
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, HandleFromWindow(plain),
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    SDL_DestroyWindow(plain);
    // The window is now a good one, but the flags are 0 and so name no kind of vertex processing.
    // A bad choice of flags gives D3DERR_INVALIDCALL, while a missing ability gives
    // D3DERR_NOTAVAILABLE.
    EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, HandleFromWindow(window_), 0, &parameters,
                                 &device),
              D3DERR_INVALIDCALL);
    // Window and flags are both acceptable here, which leaves the device type: D3DDEVTYPE_REF is
    // not offered.
    EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, HandleFromWindow(window_),
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device),
              D3DERR_NOTAVAILABLE);
}

TEST_F(Direct3D, FullScreenDeviceTakesAListedMode)
{
    // Size and refresh rate come from the adapter's own list, so the test does not depend on the
    // display of the machine it runs on.
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d_->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, 0, &mode), D3D_OK);
    D3DPRESENT_PARAMETERS full = Windowed(mode.Width, mode.Height);
    full.Windowed = FALSE;
    full.FullScreen_RefreshRateInHz = mode.RefreshRate;
    ASSERT_EQ(device_->Reset(&full), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF445566, 1.0f, 0);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = Pixels(&width, &height);
    EXPECT_EQ(width, static_cast<int>(mode.Width));
    EXPECT_EQ(height, static_cast<int>(mode.Height));
    EXPECT_EQ(pixels.back(), 0xFF445566u);
    // Returns to a window before the fixture is torn down, and checks that the way back from full
    // screen works too.
    D3DPRESENT_PARAMETERS back = Windowed(0, 0);
    EXPECT_EQ(device_->Reset(&back), D3D_OK);
}

TEST_F(Direct3D, SixteenBitBackBufferKeepsItsColoursClose)
{
    D3DPRESENT_PARAMETERS sixteen = Windowed(0, 0, D3DFMT_R5G6B5);
    ASSERT_EQ(device_->Reset(&sixteen), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    // Five bits for red and blue put neighbouring levels about 8 apart (255 / 31), and six bits
    // for green about 4 apart. The colour therefore cannot be expected back exactly, and 8 is the
    // allowance.
    EXPECT_TRUE(ColoursNear(0xFF102030, PixelAt(5, 5), 8));
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
    back->Release();
}


// ---- frames that redraw a part

TEST_F(DeviceFrame, TheBackBufferClipLimitsClearsAndDrawsAndKeepsTheRest)
{
    // Black goes over the whole frame before the clip is set, so any black pixel later is one that
    // the clip protected.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The clip covers x 10 to 29 and y 8 to 19. The clear turns that area red, and the blue quad
    // over columns 0 to 19 may then change only its left half, x 10 to 19.
    const RECT clip{10, 8, 30, 20};
    SetBackBufferClip(device_, &clip);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    SetSpriteStates();
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    // With no texture bound, the blue of the vertices has to come out unchanged.
    device_->SetTexture(0, nullptr);
    ASSERT_EQ(DrawScreenVertices(Quad(0, 0, 20, static_cast<float>(kHeight), 0xFF0000FF), D3DPT_TRIANGLEFAN, 2),
              D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    // Empties stream 0, so that no vertex buffer stays bound to the device after the draw.
    device_->SetStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(PixelAt(10, 8), 0xFF0000FFu) << "drawn inside";
    EXPECT_EQ(PixelAt(19, 19), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(20, 8), 0xFFFF0000u) << "cleared inside, not drawn there";
    EXPECT_EQ(PixelAt(29, 19), 0xFFFF0000u);
    // The first four points touch the clip from outside, one on each side: left, above, right and
    // below. The last two are far away from it.
    for (const auto& [x, y] : {std::pair{9, 8}, std::pair{10, 7}, std::pair{30, 19}, std::pair{29, 20},
                               std::pair{0, 0}, std::pair{63, 47}})
        EXPECT_EQ(PixelAt(x, y), 0xFF000000u) << "outside at " << x << ", " << y;

    // A present with the dirty region keeps the back buffer as it is; without the clip everything is drawn again.
    struct
    {
        RGNDATAHEADER header;
        // The rectangle follows directly after the header, the layout of a Windows region. The
        // header gives one rectangle and has the clip as its bounds too.
        RECT rect;
    } region{{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 1, sizeof(RECT), clip}, clip};
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, &region), D3D_OK);
    EXPECT_EQ(PixelAt(10, 8), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(0, 0), 0xFF000000u);
    // Null lifts the clip. The green clear must then reach (0, 0), outside the old clip, as well
    // as (15, 10) inside it.
    SetBackBufferClip(device_, nullptr);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    EXPECT_EQ(PixelAt(0, 0), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(15, 10), 0xFF00FF00u);
}

TEST_F(DeviceFrame, TheBackBufferClipLeavesRenderTargetsWhole)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                     nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    // A clip of 2x2 pixels is far smaller than the 16x16 texture, so a clip wrongly applied to the
    // texture would leave most of it uncleared.
    const RECT clip{0, 0, 2, 2};
    SetBackBufferClip(device_, &clip);
    // The fill gives the texture a colour different from the clear's, so a part the clear missed
    // would still show 0xFF123456.
    ASSERT_EQ(device_->ColorFill(surface, nullptr, 0xFF123456), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF654321, 1.0f, 0), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(target->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch counts bytes and the pointer steps in 32-bit pixels, hence the division by 4. Together
    // with row[15] this reads pixel (15, 15), the corner farthest from the clip.
    const auto* row = static_cast<const uint32_t*>(locked.pBits) + 15 * locked.Pitch / 4;
    EXPECT_EQ(row[15], 0xFF654321u) << "the whole target cleared";
    target->UnlockRect(0);
    // The back buffer becomes the target again before the texture is released, so the device no
    // longer holds the surface at that point. The clip belongs to the device and is lifted as
    // well.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, back), D3D_OK);
    back->Release();
    SetBackBufferClip(device_, nullptr);
    surface->Release();
    target->Release();
}

} // namespace
