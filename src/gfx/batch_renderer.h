// BatchRenderer: all 2D drawing of the interface as screen-space quads and lines of pre-transformed vertices,
// drawn at once from a one-quad buffer or collected into batches of up to 256 quads of one texture that are
// drawn with one indexed call. Plug-ins run their own copy of DrawTexturedQuad on the host's renderer, so the
// fields and their order are fixed.
//
// Quad corners are placed half a pixel up and left so that texels fall on pixels; lines are not shifted.
// The texture is set on the device only when it differs from the one this renderer set last.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "d3d9.h"

class TextureSlot;

// The vertex of all 2D drawing: position with reciprocal w, colour, one texture coordinate pair.
struct BatchVertex
{
    float x;
    float y;
    float z;   // always 0
    float rhw; // always 1
    uint32_t colour;
    float s;
    float t;
};
static_assert(sizeof(BatchVertex) == 28);
constexpr DWORD BATCH_VERTEX_FORMAT = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(BATCH_VERTEX_FORMAT == 0x144);

constexpr uint32_t kBatchQuads = 256;
constexpr uint32_t kBatchVertices = kBatchQuads * 4;

class BatchRenderer
{
public:
    // Makes the buffers on the global scope's device, fills the shared index buffer and sets the states.
    BatchRenderer();
    ~BatchRenderer();
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    void Release();
    // The 2D states again (after 3D drawing or a reset); the next draw sets its texture whatever it is.
    void RestoreStates();

    // Immediate drawing, one draw call each. Boxes are {x0, y0, x1, y1}, rectangles {x, y, width, height},
    // texture rectangles {s0, t0, s1, t1}.
    void DrawTexturedQuad(IDirect3DTexture9* texture, const float* destination, const float* textureRect,
                          uint32_t argb);
    void FillRect(const float* rect, uint32_t argb);
    // Corners in the order top-left, top-right, bottom-left, bottom-right (a strip).
    void DrawColouredQuad(float x0, float y0, uint32_t c0, float x1, float y1, uint32_t c1, float x2, float y2,
                          uint32_t c2, float x3, float y3, uint32_t c3);
    // Corners in the order top-left, top-right, bottom-right, bottom-left (a fan).
    void DrawColouredTexturedQuad(IDirect3DTexture9* texture, float x0, float y0, uint32_t c0, float x1, float y1,
                                  uint32_t c1, float x2, float y2, uint32_t c2, float x3, float y3, uint32_t c3,
                                  const float* textureRect);
    void DrawLine(const float* line, uint32_t argb);
    void DrawTexturedLine(IDirect3DTexture9* texture, const float* line, const float* textureRect, uint32_t argb);
    // box {left, top, right, bottom} is first cut to the 1280 x 960 screen, in place.
    void DrawQuadOutline(float* box, uint32_t argb);
    void DrawRectOutline(const float* rect, uint32_t argb);

    // A batch of the slot's texture (none for a null slot); no immediate drawing until EndBatch.
    void BeginBatch(TextureSlot* slot);
    void AddQuad(const float* destination, const float* textureRect, uint32_t argb);
    void AddRect(const float* rect, uint32_t argb);
    // A quad of any shape: corners {x, y} x 4 and their texture coordinates {s, t} x 4, in the order top-left,
    // top-right, bottom-right, bottom-left, as the shapes of the meters need.
    void AddCornerQuad(const float* corners, const float* uv, uint32_t argb);
    void EndBatch();

    // Textured quads drawn between BeginCollecting and EndCollecting are collected and drawn a batch a texture,
    // so that draw calls follow the textures (font sheets, sprite sheets), not the glyphs and sprites. The order
    // on the screen is kept: what is collected is drawn first whenever something would come out under it (a
    // quad drawn at once over it, a quad over something of a texture collected later), before any batch, and at
    // EndCollecting. Code that changes the device's states itself (viewport, sampler, render target) calls
    // FlushCollected before, and suspends collecting while it draws into a texture.
    void BeginCollecting();
    void EndCollecting();
    void FlushCollected();
    // The collecting depth, after drawing what is collected; ResumeCollecting gives it back.
    int SuspendCollecting();
    void ResumeCollecting(int depth);

    IDirect3DVertexBuffer9* quadBuffer;
    IDirect3DDevice9* device;
    IDirect3DTexture9* currentTexture;
    IDirect3DVertexBuffer9* batchBuffer;
    IDirect3DIndexBuffer9* indexBuffer;
    uint32_t batchVertices;
    BatchVertex* batchPointer;

private:
    // Sets the texture on stage 0 unless it is the current one; false when the device refuses it.
    bool UseTexture(IDirect3DTexture9* texture);
    // The one-quad buffer locked, filled and unlocked; false when it cannot be locked.
    bool FillQuadBuffer(const BatchVertex* vertices, UINT count);
    void DrawImmediate(IDirect3DTexture9* texture, const BatchVertex* vertices, UINT count,
                       D3DPRIMITIVETYPE type, UINT primitives);
    // Draws the open batch and starts it again; false when a step fails (the caller says which).
    HRESULT FlushBatch();
    bool forgetTexture_ = true; // no texture set since RestoreStates
    struct CollectedQuad
    {
        float destination[4];
        float textureRect[4];
        uint32_t argb;
    };
    struct CollectedTexture
    {
        IDirect3DTexture9* texture;
        std::vector<CollectedQuad> quads;
        std::vector<std::array<float, 4>> areas; // boxes the quads cover, a line of them each
    };
    void Collect(IDirect3DTexture9* texture, const float* destination, const float* textureRect, uint32_t argb);
    // Whether the box {x0, y0, x1, y1} overlaps what is collected for the textures from firstBucket on.
    bool CollectedUnder(size_t firstBucket, float x0, float y0, float x1, float y1) const;

    std::vector<CollectedTexture> collected_; // in the order the textures were first collected
    int collectDepth_ = 0;
    bool flushing_ = false;
};

// FlushCollected on the global scope's renderer.
void FlushCollected();

// The same drawing on the global scope's renderer.
void DrawColouredQuad(float x0, float y0, uint32_t c0, float x1, float y1, uint32_t c1, float x2, float y2,
                      uint32_t c2, float x3, float y3, uint32_t c3);
void FillRect(float x, float y, float width, float height, uint32_t argb);
void DrawLine(float x0, float y0, float x1, float y1, uint32_t argb);
