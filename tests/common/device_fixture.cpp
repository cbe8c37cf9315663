// A device of its own for each test.
#include "common/device_fixture.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/window/window.h"

// Gives each test a hidden OpenGL window, a Direct3D object and a device, with helpers to draw and
// to read the result back. SetUp makes the three in that order and TearDown lets them go in
// reverse. A typical test sets the sprite states, builds a Quad, draws it as a fan and compares
// pixels with ColoursNear. The non-static helpers use device_, so they need a completed SetUp.
void DeviceTest::SetUp()
{
    // Has to precede the window, because SDL applies GL attributes when it creates one.
    PrepareDeviceWindowAttributes();
    window_ = SDL_CreateWindow("device test", 0, 0, static_cast<int>(windowWidth_),
                               static_cast<int>(windowHeight_), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    // For a windowed device in Direct3D 9, a zero size means the size of the window's client area.
    parameters_ = Windowed(0, 0);
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, HandleFromWindow(window_),
                                 D3DCREATE_MIXED_VERTEXPROCESSING, &parameters_, &device_),
              D3D_OK);
}

void DeviceTest::TearDown()
{
    // Every resource of a test is released by then, so the device goes with its last reference.
    if (device_) {
        // Release returns the references left, so a test that kept one fails here.
        EXPECT_EQ(device_->Release(), 0u);
    }
    if (d3d_) {
        EXPECT_EQ(d3d_->Release(), 0u);
    }
    if (window_)
        SDL_DestroyWindow(window_);
}

D3DPRESENT_PARAMETERS DeviceTest::Windowed(UINT width, UINT height, D3DFORMAT format)
{
    // Zeroed first, which leaves multisampling and the automatic depth buffer off.
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = format;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    // Presents at once instead of waiting for the screen's refresh.
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return parameters;
}

std::vector<uint32_t> DeviceTest::Pixels(int* width, int* height) const
{
    std::vector<uint32_t> argb;
    int w = 0;
    int h = 0;
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(ReadBackBufferPixels(device_, argb, w, h));
    if (width)
        *width = w;
    if (height)
        *height = h;
    return argb;
}

uint32_t DeviceTest::PixelAt(int x, int y) const
{
    int width = 0;
    int height = 0;
    // Every call reads the whole back buffer; for many points, call Pixels once and index the
    // result.
    const std::vector<uint32_t> argb = Pixels(&width, &height);
    // Outside the picture the answer is 0, the same as transparent black.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return argb[static_cast<size_t>(y) * width + x];
}

void DeviceTest::SetSpriteStates()
{
    // With modulate, a white opaque vertex colour leaves the texture as it is.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Result = source x alpha + target x (1 - alpha): white at alpha 128 over black gives about
    // 128.
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// The caller releases the buffer, and gets null if it could not be created.
IDirect3DVertexBuffer9* DeviceTest::MakeVertexBuffer(const void* data, UINT bytes, DWORD fvf)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    EXPECT_EQ(device_->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* locked = nullptr;
    if (buffer && buffer->Lock(0, 0, &locked, 0) == D3D_OK) {
        std::memcpy(locked, data, bytes);
        buffer->Unlock();
    }
    return buffer;
}

HRESULT DeviceTest::DrawScreenVertices(const std::vector<ScreenVertex>& vertices, D3DPRIMITIVETYPE type,
                                       UINT primitives)
{
    IDirect3DVertexBuffer9* buffer =
        MakeVertexBuffer(vertices.data(), static_cast<UINT>(vertices.size() * sizeof(ScreenVertex)), kScreenVertexFVF);
    if (!buffer)
        return E_FAIL;
    device_->SetFVF(kScreenVertexFVF);
    device_->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));
    // Counts primitives and not vertices: a quad drawn as a fan is 2.
    const HRESULT result = device_->DrawPrimitive(type, 0, primitives);
    buffer->Release();
    return result;
}

std::vector<ScreenVertex> DeviceTest::Quad(float left, float top, float right, float bottom, D3DCOLOR colour,
                                           float u0, float v0, float u1, float v1)
{
    // Direct3D 9 has pixel centres at whole coordinates, so edges 0 and 64 become -0.5 and 63.5
    // and take in the centres 0 to 63.
    left -= 0.5f;
    top -= 0.5f;
    right -= 0.5f;
    bottom -= 0.5f;
    // An rhw of 1 means no perspective, so texture coordinates run evenly across the quad.
    return {{left, top, 0, 1, colour, u0, v0},
            {right, top, 0, 1, colour, u1, v0},
            {right, bottom, 0, 1, colour, u1, v1},
            {left, bottom, 0, 1, colour, u0, v1}};
}

IDirect3DTexture9* DeviceTest::MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& argb,
                                           D3DFORMAT format)
{
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    if (!texture)
        return nullptr;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Copied by rows, since Pitch may exceed width * 4. The format must have four bytes a pixel.
    for (UINT y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                    argb.data() + static_cast<size_t>(y) * width, width * 4);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    return texture;
}

::testing::AssertionResult ColoursNear(uint32_t expected, uint32_t actual, int tolerance)
{
    // Blue, green, red, then alpha. The tolerance is inclusive: 0x80 against 0x82 passes with 2.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((expected >> shift) & 0xFF);
        const int b = static_cast<int>((actual >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "expected 0x" << expected << ", got 0x" << actual;
    }
    return ::testing::AssertionSuccess();
}
