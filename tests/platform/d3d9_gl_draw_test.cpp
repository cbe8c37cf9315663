// Drawing through the device: pre-transformed quads with textures and blending, lines, culling, indexed batches,
// transformed and lit geometry, and the checks every draw makes.
#include <cstring>

#include "common/device_fixture.h"

namespace {

// Draws small shapes through the device and reads single pixels back to check colour, coverage and
// return codes. The fixture clears the target to this colour, sets the sprite states and opens a
// scene before each test, so a pixel that still has this value was not changed. Most tests pass
// vertices already in screen coordinates to DrawScreenVertices; the mesh and index tests fill and
// bind their own buffers. State changed inside a test stays in force for its later draws, so the
// order of the steps matters.
constexpr D3DCOLOR kBackground = 0xFF204060;

class DeviceDraw : public DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_NE(device_, nullptr);
        // Cleared before the scene opens and the only clear in the fixture, so later draws in a
        // test add to what earlier ones left.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        SetSpriteStates();
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp failed, and device_ may be null then. Unbinding the
        // texture, stream and indices gives up the device's references to them before the base
        // class takes the device down.
        if (device_) {
            device_->EndScene();
            device_->SetTexture(0, nullptr);
            device_->SetStreamSource(0, nullptr, 0, 0);
            device_->SetIndices(nullptr);
        }
        DeviceTest::TearDown();
    }
};

TEST_F(DeviceDraw, TexturedQuadIsModulatedAndBlended)
{
    // Four texels, each drawn as 2 x 2 pixels: opaque red, half-transparent green, opaque blue, transparent white.
    IDirect3DTexture9* texture = MakeTexture(2, 2, {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0x00FFFFFF});
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    // The quad covers pixels 10 to 13 each way, 4 pixels for 2 texels, hence 2 x 2 pixels per
    // texel. A fan of 2 triangles uses its 4 corners.
    ASSERT_EQ(DrawScreenVertices(Quad(10, 10, 14, 14, 0xFF808080), D3DPT_TRIANGLEFAN, 2), D3D_OK);

    // Grey diffuse halves every colour; the green texel's alpha of one half mixes it with the background.
    EXPECT_TRUE(ColoursNear(0xFF800000, PixelAt(10, 10), 1));
    EXPECT_TRUE(ColoursNear(0xFF800000, PixelAt(11, 11), 1));
    // Modulation turns the green to 0x80 and keeps alpha at 0x80. Half of that plus half the
    // background 20 40 60 gives red 0x10, green 0x40 + 0x20 = 0x60 and blue 0x30. Two roundings
    // explain the wider tolerance.
    EXPECT_TRUE(ColoursNear(0xFF106030, PixelAt(12, 10), 2));
    EXPECT_TRUE(ColoursNear(0xFF000080, PixelAt(10, 12), 1));
    // The white texel has alpha 0, so blending leaves the background exactly as it was.
    EXPECT_EQ(PixelAt(13, 13), kBackground);
    // Exactly the 4 x 4 pixels, nothing around them.
    EXPECT_EQ(PixelAt(9, 10), kBackground);
    EXPECT_EQ(PixelAt(14, 10), kBackground);
    EXPECT_EQ(PixelAt(10, 9), kBackground);
    EXPECT_EQ(PixelAt(10, 14), kBackground);
    // Drops only the test's own reference; the device keeps one while the texture is bound.
    texture->Release();
}

TEST_F(DeviceDraw, DiffuseAlphaFadesATexturedQuad)
{
    IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFFFFFFFF});
    device_->SetTexture(0, texture);
    // The texture is opaque, so the vertex alpha of 0 must be multiplied in for the quad to
    // vanish.
    ASSERT_EQ(DrawScreenVertices(Quad(0, 0, 8, 8, 0x00FFFFFF), D3DPT_TRIANGLEFAN, 2), D3D_OK);
    EXPECT_EQ(PixelAt(4, 4), kBackground);
    ASSERT_EQ(DrawScreenVertices(Quad(0, 0, 8, 8, 0xFFFFFFFF), D3DPT_TRIANGLEFAN, 2), D3D_OK);
    EXPECT_EQ(PixelAt(4, 4), 0xFFFFFFFFu);
    texture->Release();
}

TEST_F(DeviceDraw, QuadWithoutTextureTakesTheVertexColour)
{
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(DrawScreenVertices(Quad(2, 2, 6, 6, 0xFFC08040), D3DPT_TRIANGLEFAN, 2), D3D_OK);
    EXPECT_EQ(PixelAt(2, 2), 0xFFC08040u);
    EXPECT_EQ(PixelAt(5, 5), 0xFFC08040u);
    // Right and bottom edges are left out: a quad from 2 to 6 fills pixels 2 to 5.
    EXPECT_EQ(PixelAt(6, 6), kBackground);
}

TEST_F(DeviceDraw, StripTakesCornersInItsOwnOrder)
{
    // Top-left, top-right, bottom-left, bottom-right: a strip with a colour per corner.
    std::vector<ScreenVertex> corners = Quad(0, 0, 10, 10, 0);
    // Quad lists its corners around the outline, as a fan needs them. A strip zigzags, so the last
    // two change places; otherwise its two triangles would not make up the rectangle.
    std::swap(corners[2], corners[3]);
    corners[0].colour = corners[1].colour = 0xFFFF0000;
    corners[2].colour = corners[3].colour = 0xFF0000FF;
    ASSERT_EQ(DrawScreenVertices(corners, D3DPT_TRIANGLESTRIP, 2), D3D_OK);
    // Row 0 is sampled half a pixel inside a height of 10, so 5 % of the other colour is mixed in,
    // about 13 of 255. The tolerance of 16 allows for that.
    EXPECT_TRUE(ColoursNear(0xFFFF0000, PixelAt(5, 0), 16));
    EXPECT_TRUE(ColoursNear(0xFF0000FF, PixelAt(5, 9), 16));
}

TEST_F(DeviceDraw, PointFilteringAndClampingKeepTexelsSharp)
{
    // A 2 x 1 texture stretched over 8 pixels: the left half is one texel, the right half the other.
    IDirect3DTexture9* texture = MakeTexture(2, 1, {0xFF000000, 0xFFFFFFFF});
    device_->SetTexture(0, texture);
    ASSERT_EQ(DrawScreenVertices(Quad(0, 0, 8, 1, 0xFFFFFFFF, 0, 0, 1, 1), D3DPT_TRIANGLEFAN, 2), D3D_OK);
    // Pixel 3 samples at u = 3.5 / 8 = 0.4375, in the first texel, and pixel 4 at 4.5 / 8 =
    // 0.5625, in the second. Linear filtering would give greys here.
    EXPECT_EQ(PixelAt(3, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(4, 0), 0xFFFFFFFFu);
    // Beyond 1.0 clamping repeats the edge texel; wrapping would bring the black one back.
    ASSERT_EQ(DrawScreenVertices(Quad(0, 2, 8, 3, 0xFFFFFFFF, 0.5f, 0, 1.5f, 1), D3DPT_TRIANGLEFAN, 2), D3D_OK);
    // u runs from 0.5 to 1.5, so pixel 7 samples at 0.5 + 7.5 / 8 = 1.4375, which clamping holds
    // at the white edge texel.
    EXPECT_EQ(PixelAt(7, 2), 0xFFFFFFFFu);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    ASSERT_EQ(DrawScreenVertices(Quad(0, 4, 8, 5, 0xFFFFFFFF, 0.5f, 0, 1.5f, 1), D3DPT_TRIANGLEFAN, 2), D3D_OK);
    // With wrapping the same 1.4375 becomes 0.4375, which falls in the black texel.
    EXPECT_EQ(PixelAt(7, 4), 0xFF000000u);
    texture->Release();
}

TEST_F(DeviceDraw, CullingDropsCounterClockwiseTrianglesByDefault)
{
    std::vector<ScreenVertex> clockwise = Quad(0, 0, 4, 4, 0xFFFF0000);
    // The same corners in reverse order describe the same square with the opposite winding.
    std::vector<ScreenVertex> counter(clockwise.rbegin(), clockwise.rend());
    // Moved 10 pixels right, so each winding has pixels of its own to check.
    for (ScreenVertex& v : counter)
        v.x += 10;
    ASSERT_EQ(DrawScreenVertices(clockwise, D3DPT_TRIANGLEFAN, 2), D3D_OK);
    ASSERT_EQ(DrawScreenVertices(counter, D3DPT_TRIANGLEFAN, 2), D3D_OK);
    EXPECT_EQ(PixelAt(1, 1), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(11, 1), kBackground);

    // The same vertices now appear, which shows that culling, not their position, hid them before.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(DrawScreenVertices(counter, D3DPT_TRIANGLEFAN, 2), D3D_OK);
    EXPECT_EQ(PixelAt(11, 1), 0xFFFF0000u);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // The first draw already coloured the old place red, so the clockwise quad moves 10 rows down
    // to untouched pixels.
    for (ScreenVertex& v : clockwise)
        v.y += 10;
    ASSERT_EQ(DrawScreenVertices(clockwise, D3DPT_TRIANGLEFAN, 2), D3D_OK);
    EXPECT_EQ(PixelAt(1, 11), kBackground);
}

TEST_F(DeviceDraw, LinesDrawTheirLastPixel)
{
    // Two vertices make one line, so the four give a horizontal and a vertical one.
    const std::vector<ScreenVertex> line = {{2, 5, 0, 1, 0xFFFFFFFF, 0, 0}, {6, 5, 0, 1, 0xFFFFFFFF, 0, 0},
                                            {20, 2, 0, 1, 0xFFFFFFFF, 0, 0}, {20, 8, 0, 1, 0xFFFFFFFF, 0, 0}};
    ASSERT_EQ(DrawScreenVertices(line, D3DPT_LINELIST, 2), D3D_OK);
    EXPECT_EQ(PixelAt(1, 5), kBackground);
    // From 2 to 6 inclusive is five pixels. Without the last pixel the line would stop at 5, and
    // frames drawn from lines would show gaps at their corners.
    for (int x = 2; x <= 6; ++x)
        EXPECT_EQ(PixelAt(x, 5), 0xFFFFFFFFu) << x;
    EXPECT_EQ(PixelAt(7, 5), kBackground);
    for (int y = 2; y <= 8; ++y)
        EXPECT_EQ(PixelAt(20, y), 0xFFFFFFFFu) << y;
    EXPECT_EQ(PixelAt(20, 9), kBackground);
}

TEST_F(DeviceDraw, IndexedTrianglesDrawABatchOfQuads)
{
    std::vector<ScreenVertex> vertices = Quad(0, 0, 4, 4, 0xFF00FF00);
    const std::vector<ScreenVertex> second = Quad(10, 0, 14, 4, 0xFFFF00FF);
    vertices.insert(vertices.end(), second.begin(), second.end());
    // A screen vertex takes 28 bytes: four position floats, a 4-byte colour and two texture
    // coordinates. The same 28 is the stride given to SetStreamSource.
    IDirect3DVertexBuffer9* buffer = MakeVertexBuffer(vertices.data(), 28 * 8, kScreenVertexFVF);
    ASSERT_NE(buffer, nullptr);
    void* data = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device_->CreateIndexBuffer(12 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices,
                                         nullptr),
              D3D_OK);
    // An offset and size of 0 lock the whole buffer.
    ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
    auto* index = static_cast<uint16_t*>(data);
    for (uint16_t quad = 0; quad < 2; ++quad) {
        // Each quad owns four vertices in a row, so the second one starts at 4 and its indices are
        // 4, 6, 7, 4, 5, 6. Both triangles keep the clockwise winding of the corners, which the
        // default culling requires.
        const uint16_t v = quad * 4;
        const uint16_t six[] = {v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3),
                                v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2)};
        std::memcpy(index + quad * 6, six, sizeof(six));
    }
    indices->Unlock();
    device_->SetFVF(kScreenVertexFVF);
    device_->SetStreamSource(0, buffer, 0, 28);
    device_->SetIndices(indices);
    // Four triangles use all 12 indices, over the 8 vertices of both quads.
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 4), D3D_OK);
    EXPECT_EQ(PixelAt(0, 0), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(3, 3), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(10, 0), 0xFFFF00FFu);
    EXPECT_EQ(PixelAt(13, 3), 0xFFFF00FFu);
    // The gap between the quads stays clear, so no triangle joins corners of different quads.
    EXPECT_EQ(PixelAt(7, 2), kBackground);

    // An index past the vertex buffer is refused rather than read.
    ASSERT_EQ(indices->Lock(0, 2, &data, 0), D3D_OK);
    *static_cast<uint16_t*>(data) = 8;
    indices->Unlock();
    // The buffer holds vertices 0 to 7, so the 8 just written as the first index is one too far.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 4), D3DERR_INVALIDCALL);
    // Starting at index 6, four triangles would need indices 6 to 17, but the buffer has only 12.
    // The bad first index lies outside this draw, so here it is the index count that is refused.
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 6, 4), D3DERR_INVALIDCALL);
    buffer->Release();
    indices->Release();
}

TEST_F(DeviceDraw, DrawsAreCheckedAgainstTheSceneAndTheBuffer)
{
    const std::vector<ScreenVertex> quad = Quad(0, 0, 4, 4, 0xFFFFFFFF);
    // A fan of n triangles needs n + 2 vertices: 3 triangles would take 5, and the quad has 4.
    EXPECT_EQ(DrawScreenVertices(quad, D3DPT_TRIANGLEFAN, 3), D3DERR_INVALIDCALL); // one vertex too many
    EXPECT_EQ(DrawScreenVertices(quad, static_cast<D3DPRIMITIVETYPE>(9), 1), D3DERR_INVALIDCALL);
    // Nothing to draw is a success, unlike the wrong counts and types around it.
    EXPECT_EQ(DrawScreenVertices(quad, D3DPT_TRIANGLEFAN, 0), D3D_OK);
    device_->SetFVF(0);
    // A vertex format of 0 has no position, so the device can't tell where the vertices are.
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3DERR_INVALIDCALL);
    device_->EndScene();
    EXPECT_EQ(DrawScreenVertices(quad, D3DPT_TRIANGLEFAN, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(PixelAt(1, 1), kBackground);
    // Reopens the scene, because TearDown ends one.
    device_->BeginScene();
}

TEST_F(DeviceDraw, DrawsWhileLostDoNothing)
{
    ForceDeviceLoss(device_);
    // A lost device still reports success for draws, as in Direct3D, where the loss is learnt from
    // other calls. Drawing code therefore can't rely on this result to notice it.
    EXPECT_EQ(DrawScreenVertices(Quad(0, 0, 4, 4, 0xFFFFFFFF), D3DPT_TRIANGLEFAN, 2), D3D_OK);
    EXPECT_EQ(PixelAt(1, 1), kBackground);
}

TEST_F(DeviceDraw, ViewportClipsPreTransformedDrawing)
{
    // Origin 4, 4 and size 4 x 4 leave pixels 4 to 7. Screen vertices are not shifted by the
    // viewport; it only cuts them.
    const D3DVIEWPORT9 clip{4, 4, 4, 4, 0.0f, 1.0f};
    device_->SetViewport(&clip);
    ASSERT_EQ(DrawScreenVertices(Quad(0, 0, 16, 16, 0xFFFFFFFF), D3DPT_TRIANGLEFAN, 2), D3D_OK);
    EXPECT_EQ(PixelAt(3, 3), kBackground);
    EXPECT_EQ(PixelAt(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(7, 7), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(8, 8), kBackground);
}

TEST_F(DeviceDraw, LitMeshTakesAmbientTimesMaterial)
{
    // A transformed triangle over the top half of clip space, lit by the ambient light only.
    struct Position
    {
        float x, y, z;
    };
    const Position triangle[] = {{-1, 0, 0.5f}, {-1, 1, 0.5f}, {3, 1, 0.5f}};
    IDirect3DVertexBuffer9* buffer = MakeVertexBuffer(triangle, sizeof(triangle), D3DFVF_XYZ);
    ASSERT_NE(buffer, nullptr);
    D3DMATERIAL9 material{};
    material.Diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    // With no light switched on, the ambient colour is the part of the material that shows; the
    // diffuse one supplies the alpha.
    material.Ambient = material.Diffuse;
    device_->SetMaterial(&material);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Culling is off, so the result doesn't depend on the winding of the triangle.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetTexture(0, nullptr);
    // D3DFVF_XYZ has no rhw, so these positions pass through the transforms instead of being taken
    // as pixels.
    device_->SetFVF(D3DFVF_XYZ);
    device_->SetStreamSource(0, buffer, 0, sizeof(Position));
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    // Direct3D's clip-space y points up: the top rows are lit, the bottom ones untouched.
    EXPECT_TRUE(ColoursNear(0xFF8040FF, PixelAt(32, 2), 1));
    EXPECT_EQ(PixelAt(32, 45), kBackground);
    buffer->Release();
}

TEST_F(DeviceDraw, StageWithoutATexturePassesTheDiffuseColourAndAlpha)
{
    // Direct3D's own stage defaults select the texture's alpha; with no texture the diffuse alpha takes its place.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTexture(0, nullptr);
    ASSERT_EQ(DrawScreenVertices(Quad(0, 0, 4, 4, 0x00FFFFFF), D3DPT_TRIANGLEFAN, 2), D3D_OK);
    // Both stage arguments name the texture, yet the quad with diffuse alpha 0 must stay
    // invisible. A fixed opaque alpha in place of the texture's would paint it.
    EXPECT_EQ(PixelAt(1, 1), kBackground);
    ASSERT_EQ(DrawScreenVertices(Quad(0, 0, 4, 4, 0xFFFFFFFF), D3DPT_TRIANGLEFAN, 2), D3D_OK);
    EXPECT_EQ(PixelAt(1, 1), 0xFFFFFFFFu);
}

TEST_F(DeviceDraw, TextureFactorFeedsTheStage)
{
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF10E0C0);
    device_->SetTexture(0, nullptr);
    // The vertices are opaque black, so the colour read back can only come from the texture
    // factor.
    ASSERT_EQ(DrawScreenVertices(Quad(0, 0, 4, 4, 0xFF000000), D3DPT_TRIANGLEFAN, 2), D3D_OK);
    EXPECT_EQ(PixelAt(1, 1), 0xFF10E0C0u);
}

TEST_F(DeviceDraw, WorldTransformMovesTheMeshAndTheNearPlaneClips)
{
    struct Position
    {
        float x, y, z;
    };
    // A triangle over the left half of clip space, then moved right by the world matrix.
    const Position triangle[] = {{-1, -1, 0.5f}, {-1, 3, 0.5f}, {0, -1, 0.5f}, {-1, -1, -0.5f}, {-1, 3, -0.5f},
                                 {3, -1, -0.5f}};
    // One buffer holds two triangles: vertices 0 to 2 at z 0.5 and 3 to 5 at z -0.5. The start
    // vertex of each draw picks between them.
    IDirect3DVertexBuffer9* buffer = MakeVertexBuffer(triangle, sizeof(triangle), D3DFVF_XYZ);
    ASSERT_NE(buffer, nullptr);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetTexture(0, nullptr);
    device_->SetFVF(D3DFVF_XYZ);
    device_->SetStreamSource(0, buffer, 0, sizeof(Position));
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = world._44 = 1.0f;
    world._41 = 1.0f; // row vectors: the translation is in the last row
    // Adding 1 to x moves the span from -1..0 to 0..1, from the left half of the target to the
    // right.
    device_->SetTransform(D3DTS_WORLD, &world);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    EXPECT_EQ(PixelAt(40, 40), 0xFFFFFFFFu); // an unlit vertex without a colour is white
    EXPECT_EQ(PixelAt(20, 40), kBackground);
    D3DMATRIX got{};
    ASSERT_EQ(device_->GetTransform(D3DTS_WORLD, &got), D3D_OK);
    EXPECT_EQ(got._41, 1.0f);
    // In front of the near plane (z below 0) nothing is drawn.
    world._41 = 0.0f;
    // Back to identity, so the second triangle, large enough to cover the whole view, would reach
    // the pixel checked below if it were not clipped.
    device_->SetTransform(D3DTS_WORLD, &world);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 3, 1), D3D_OK);
    // Direct3D's depth range starts at 0, while OpenGL's own runs from -1. Without a conversion, z
    // = -0.5 would count as inside and the triangle would be drawn.
    EXPECT_EQ(PixelAt(20, 40), kBackground);
    buffer->Release();
}

} // namespace
