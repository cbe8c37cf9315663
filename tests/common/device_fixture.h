// A device of its own for each test: a hidden GL window, the Direct3D object and a windowed device on it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9_gl.h"

struct SDL_Window;

// The pre-transformed vertex of all 2D drawing (0x144).
struct ScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);
constexpr DWORD kScreenVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class DeviceTest : public ::testing::Test
{
protected:
    static constexpr UINT kWidth = 64;
    static constexpr UINT kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    static D3DPRESENT_PARAMETERS Windowed(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8);
    // The back buffer's pixels, ARGB, top row first.
    std::vector<uint32_t> Pixels(int* width = nullptr, int* height = nullptr) const;
    uint32_t PixelAt(int x, int y) const;
    // The states the program sets after every reset: texture x diffuse, alpha blending, clamped addressing.
    void SetSpriteStates();
    // A managed vertex buffer holding bytes.
    IDirect3DVertexBuffer9* MakeVertexBuffer(const void* data, UINT bytes, DWORD fvf);
    // Draws vertices from a buffer of their own (the device keeps it while it is the stream source).
    HRESULT DrawScreenVertices(const std::vector<ScreenVertex>& vertices, D3DPRIMITIVETYPE type, UINT primitives);
    // A quad from (left, top) to (right, bottom) in Direct3D's corner order for a fan, shifted half a pixel so it
    // covers exactly those pixels.
    static std::vector<ScreenVertex> Quad(float left, float top, float right, float bottom, D3DCOLOR colour,
                                          float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
    // A texture filled from ARGB words, row by row.
    IDirect3DTexture9* MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& argb,
                                   D3DFORMAT format = D3DFMT_A8R8G8B8);

    // A fixture may ask for another window size before DeviceTest::SetUp runs.
    UINT windowWidth_ = kWidth;
    UINT windowHeight_ = kHeight;
    SDL_Window* window_ = nullptr;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    D3DPRESENT_PARAMETERS parameters_{};
};

// Channel-wise comparison of ARGB words within a tolerance.
::testing::AssertionResult ColoursNear(uint32_t expected, uint32_t actual, int tolerance);
