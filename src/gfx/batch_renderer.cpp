// BatchRenderer: immediate quads and lines, batches of one texture, and the 2D device states.
#include "gfx/batch_renderer.h"

#include <algorithm>
#include <cstring>

#include "core/global_scope.h"
#include "gfx/texture_manager.h"
#include "platform/log/debug_log.h"

namespace {

// Collected quads this close after each other on one line share a box.
constexpr float kAreaJoinGap = 4.0f;

constexpr UINT kVertexStride = sizeof(BatchVertex);
constexpr UINT kQuadBufferBytes = 4 * kVertexStride;
constexpr UINT kBatchBufferBytes = kBatchVertices * kVertexStride;
constexpr UINT kIndexCount = kBatchQuads * 6;
constexpr UINT kIndexBufferBytes = kIndexCount * sizeof(uint16_t);
// Ties the sizes to the layout: 28 bytes a vertex, 1024 vertices a batch, and 256 quads of six
// 2-byte indices. A change to BatchVertex or to the batch size stops the build here until the
// numbers are adjusted.
static_assert(kQuadBufferBytes == 112 && kBatchBufferBytes == 28672 && kIndexBufferBytes == 3072);

// Outlines are cut to the largest screen, whatever the resolution.
constexpr float kClipRight = 1280.0f;
constexpr float kClipBottom = 960.0f;

// Texels fall on pixels when a quad's corners sit half a pixel up and left of them.
constexpr float kPixelShift = 0.5f;

// A corner at (10, 20) is stored as (9.5, 19.5). Depth is fixed at 0 and the fourth coordinate at
// 1.
BatchVertex QuadCorner(float x, float y, uint32_t colour, float s, float t)
{
    return BatchVertex{x - kPixelShift, y - kPixelShift, 0.0f, 1.0f, colour, s, t};
}

// Unlike QuadCorner this applies no half-pixel shift, so a line's ends keep the coordinates given.
BatchVertex LineEnd(float x, float y, uint32_t colour, float s, float t)
{
    return BatchVertex{x, y, 0.0f, 1.0f, colour, s, t};
}

// The corners of a box in the order top-left, top-right, bottom-right, bottom-left.
void BoxCorners(BatchVertex* out, float x0, float y0, float x1, float y1, uint32_t argb, const float* uv)
{
    const float s0 = uv ? uv[0] : 0.0f;
    const float t0 = uv ? uv[1] : 0.0f;
    const float s1 = uv ? uv[2] : 0.0f;
    const float t1 = uv ? uv[3] : 0.0f;
    out[0] = QuadCorner(x0, y0, argb, s0, t0);
    out[1] = QuadCorner(x1, y0, argb, s1, t0);
    out[2] = QuadCorner(x1, y1, argb, s1, t1);
    out[3] = QuadCorner(x0, y1, argb, s0, t1);
}

} // namespace

// [SECTION] Buffers and states

BatchRenderer::BatchRenderer()
    : quadBuffer(nullptr), device(GetGlobalScope().device), currentTexture(nullptr), batchBuffer(nullptr),
      indexBuffer(nullptr), batchVertices(0), batchPointer(nullptr)
{
    // Without a device the buffers stay null, and the drawing methods test for that before they
    // use them. The managed pool lets Direct3D restore the contents after a device reset, so the
    // indices are written only once.
    if (device) {
        device->CreateVertexBuffer(kQuadBufferBytes, D3DUSAGE_WRITEONLY, BATCH_VERTEX_FORMAT, D3DPOOL_MANAGED,
                                   &quadBuffer, nullptr);
        device->CreateVertexBuffer(kBatchBufferBytes, D3DUSAGE_WRITEONLY, BATCH_VERTEX_FORMAT, D3DPOOL_MANAGED,
                                   &batchBuffer, nullptr);
        device->CreateIndexBuffer(kIndexBufferBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                  &indexBuffer, nullptr);
    }
    // Every quad of a batch is two triangles over its four corners.
    void* data = nullptr;
    if (indexBuffer && SUCCEEDED(indexBuffer->Lock(0, 0, &data, 0)) && data) {
        auto* indices = static_cast<uint16_t*>(data);
        for (uint32_t q = 0; q < kBatchQuads; ++q) {
            const auto v = static_cast<uint16_t>(4 * q);
            // For quad 1 this gives 4, 6, 7 and 4, 5, 6: both triangles share the diagonal from
            // the first to the third corner and turn the same way. It relies on corners stored
            // around the edge, as BoxCorners does.
            const uint16_t quad[6] = {v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3),
                                      v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2)};
            std::memcpy(indices + 6 * q, quad, sizeof(quad));
        }
        indexBuffer->Unlock();
    }
    if (device && indexBuffer)
        device->SetIndices(indexBuffer);
    batchVertices = 0;
    RestoreStates();
}

BatchRenderer::~BatchRenderer()
{
    Release();
}

// The device is borrowed and not released, but it must still exist here. The stream is detached
// first so that the device no longer holds a vertex buffer. Pointers are nulled, so a second call
// finds nothing to release.
void BatchRenderer::Release()
{
    if (device)
        device->SetStreamSource(0, nullptr, 0, 0);
    for (IDirect3DVertexBuffer9** buffer : {&quadBuffer, &batchBuffer}) {
        if (*buffer)
            (*buffer)->Release();
        *buffer = nullptr;
    }
    if (indexBuffer)
        indexBuffer->Release();
    indexBuffer = nullptr;
    batchPointer = nullptr;
}

// To be called after any drawing that went to the device directly. A mesh's DrawSubset, for
// example, binds its own vertex format, stream and indices, so these are set again along with the
// render states.
void BatchRenderer::RestoreStates()
{
    // The device may now hold another texture than currentTexture says, so the next UseTexture
    // must bind even an equal pointer.
    forgetTexture_ = true;
    if (!device)
        return;
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetVertexShader(nullptr);
    device->SetFVF(BATCH_VERTEX_FORMAT);
    device->SetStreamSource(0, quadBuffer, 0, kVertexStride);
    device->SetIndices(indexBuffer);
}

// Skips the device call when the texture is already bound. A failed call leaves the remembered
// state as it was, so the next request for that texture tries again.
bool BatchRenderer::UseTexture(IDirect3DTexture9* texture)
{
    if (!forgetTexture_ && texture == currentTexture)
        return true;
    if (FAILED(device->SetTexture(0, texture)))
        return false;
    currentTexture = texture;
    forgetTexture_ = false;
    return true;
}

// [SECTION] Immediate drawing

bool BatchRenderer::FillQuadBuffer(const BatchVertex* vertices, UINT count)
{
    void* data = nullptr;
    if (!quadBuffer || FAILED(quadBuffer->Lock(0, 0, &data, 0)) || !data)
        return false;
    std::memcpy(data, vertices, count * sizeof(BatchVertex));
    quadBuffer->Unlock();
    return true;
}

// Stream 0 must be reading quadBuffer, so this belongs outside a BeginBatch and EndBatch pair,
// which switches the stream to the batch buffer in between.
void BatchRenderer::DrawImmediate(IDirect3DTexture9* texture, const BatchVertex* vertices, UINT count,
                                  D3DPRIMITIVETYPE type, UINT primitives)
{
    // Drawn at once, so whatever collected lies under it goes first.
    if (!collected_.empty()) {
        float x0 = vertices[0].x, y0 = vertices[0].y, x1 = x0, y1 = y0;
        for (UINT i = 1; i < count; ++i) {
            x0 = std::min(x0, vertices[i].x);
            y0 = std::min(y0, vertices[i].y);
            x1 = std::max(x1, vertices[i].x);
            y1 = std::max(y1, vertices[i].y);
        }
        // The extra 1 gives a line some thickness. A horizontal line at y 15 has no height, and on
        // a collected box from 15 to 25 the strict comparison 15 < 15 would miss it; with 15 < 16
        // it counts as overlapping. Collected quads that do not overlap may stay, because their
        // order does not show.
        if (CollectedUnder(0, x0, y0, x1 + 1.0f, y1 + 1.0f))
            FlushCollected();
    }
    if (!device || !FillQuadBuffer(vertices, count))
        return;
    UseTexture(texture);
    device->DrawPrimitive(type, 0, primitives);
}

void BatchRenderer::DrawTexturedQuad(IDirect3DTexture9* texture, const float* destination,
                                     const float* textureRect, uint32_t argb)
{
    // While collecting, a textured quad is only stored and reaches the device at the next flush.
    // Quads without a texture, lines and quads with a colour per corner do not come this way and
    // are drawn at once.
    if (collectDepth_ > 0 && !flushing_ && texture) {
        Collect(texture, destination, textureRect, argb);
        return;
    }
    BatchVertex corners[4];
    BoxCorners(corners, destination[0], destination[1], destination[2], destination[3], argb, textureRect);
    DrawImmediate(texture, corners, 4, D3DPT_TRIANGLEFAN, 2);
}

// rect is x, y, width and height, where DrawTexturedQuad takes two corners: {10, 20, 30, 40} fills
// from (10, 20) to (40, 60).
void BatchRenderer::FillRect(const float* rect, uint32_t argb)
{
    BatchVertex corners[4];
    BoxCorners(corners, rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3], argb, nullptr);
    DrawImmediate(nullptr, corners, 4, D3DPT_TRIANGLEFAN, 2);
}

void BatchRenderer::DrawColouredQuad(float x0, float y0, uint32_t c0, float x1, float y1, uint32_t c1, float x2,
                                     float y2, uint32_t c2, float x3, float y3, uint32_t c3)
{
    const BatchVertex corners[4] = {QuadCorner(x0, y0, c0, 0, 0), QuadCorner(x1, y1, c1, 0, 0),
                                    QuadCorner(x2, y2, c2, 0, 0), QuadCorner(x3, y3, c3, 0, 0)};
    // A strip joins corners 0, 1, 2 and then 1, 2, 3, so the caller passes them in a zigzag:
    // top-left, top-right, bottom-left, bottom-right. The textured variant below draws a fan and
    // wants them around the edge instead.
    DrawImmediate(nullptr, corners, 4, D3DPT_TRIANGLESTRIP, 2);
}

void BatchRenderer::DrawColouredTexturedQuad(IDirect3DTexture9* texture, float x0, float y0, uint32_t c0,
                                             float x1, float y1, uint32_t c1, float x2, float y2, uint32_t c2,
                                             float x3, float y3, uint32_t c3, const float* textureRect)
{
    const float s0 = textureRect[0];
    const float t0 = textureRect[1];
    const float s1 = textureRect[2];
    const float t1 = textureRect[3];
    const BatchVertex corners[4] = {QuadCorner(x0, y0, c0, s0, t0), QuadCorner(x1, y1, c1, s1, t0),
                                    QuadCorner(x2, y2, c2, s1, t1), QuadCorner(x3, y3, c3, s0, t1)};
    DrawImmediate(texture, corners, 4, D3DPT_TRIANGLEFAN, 2);
}

void BatchRenderer::DrawLine(const float* line, uint32_t argb)
{
    const BatchVertex ends[2] = {LineEnd(line[0], line[1], argb, 0, 0), LineEnd(line[2], line[3], argb, 0, 0)};
    DrawImmediate(nullptr, ends, 2, D3DPT_LINELIST, 1);
}

void BatchRenderer::DrawTexturedLine(IDirect3DTexture9* texture, const float* line, const float* textureRect,
                                     uint32_t argb)
{
    const BatchVertex ends[2] = {LineEnd(line[0], line[1], argb, textureRect[0], textureRect[1]),
                                 LineEnd(line[2], line[3], argb, textureRect[2], textureRect[3])};
    DrawImmediate(texture, ends, 2, D3DPT_LINELIST, 1);
}

// box holds two corners and is clipped in place, so the caller's array may come back changed.
// Right and bottom are exclusive: a box from 10 to 20 has its right line at 19.
void BatchRenderer::DrawQuadOutline(float* box, uint32_t argb)
{
    if (box[0] < 0.0f)
        box[0] = 0.0f;
    if (box[1] < 0.0f)
        box[1] = 0.0f;
    if (box[2] > kClipRight)
        box[2] = kClipRight;
    if (box[3] > kClipBottom)
        box[3] = kClipBottom;
    const float left = box[0];
    const float top = box[1];
    const float right = box[2] - 1.0f;
    const float bottom = box[3] - 1.0f;
    const float lines[4][4] = {{left, top, right, top},
                               {right, top, right, bottom},
                               {left, bottom, right, bottom},
                               {left, top, left, bottom}};
    for (const float* line : lines)
        DrawLine(line, argb);
}

// rect is x, y, width and height, is not clipped and stays unchanged. For {10, 20, 30, 40} the
// right edge lies at x 39 and the bottom edge at y 59, while the right line itself runs on to y
// 60.
void BatchRenderer::DrawRectOutline(const float* rect, uint32_t argb)
{
    const float x = rect[0];
    const float y = rect[1];
    const float right = x + rect[2] - 1.0f;
    const float bottom = y + rect[3] - 1.0f;
    const float lines[4][4] = {{x, y, right, y}, {right, y, right, y + rect[3]}, {x, bottom, right, bottom},
                               {x, y, x, bottom}};
    for (const float* line : lines)
        DrawLine(line, argb);
}

// [SECTION] Batches

void BatchRenderer::BeginBatch(TextureSlot* slot)
{
    // A batch's quads cannot wait for what is collected, so that goes first.
    if (!flushing_)
        FlushCollected();
    batchVertices = 0;
    batchPointer = nullptr;
    if (!device || !batchBuffer)
        return;
    void* data = nullptr;
    if (FAILED(batchBuffer->Lock(0, 0, &data, 0)) || !data)
        AlertBox("Couldn't lock batch vb\n");
    else
        batchPointer = static_cast<BatchVertex*>(data);
    // A null slot begins a batch without a texture.
    IDirect3DTexture9* texture = slot ? slot->texture : nullptr;
    if (FAILED(device->SetTexture(0, texture))) {
        AlertBox("Couldn't set batch texture\n");
    } else {
        // The texture was bound without UseTexture, so its memory is updated here; otherwise a
        // later immediate draw could skip a binding it needs.
        currentTexture = texture;
        forgetTexture_ = false;
    }
    if (FAILED(device->SetStreamSource(0, batchBuffer, 0, kVertexStride)))
        AlertBox("Could set batch stream source\n");
}

// Draws what the batch holds and locks the buffer again for more. The buffer must be locked on
// entry, which the callers ensure by testing batchPointer. The three error codes tell a failed
// unlock, draw and lock apart, so AddQuad can report which it was.
HRESULT BatchRenderer::FlushBatch()
{
    // Cleared first, so that after any failure below further quads are dropped and EndBatch does
    // not unlock a second time.
    batchPointer = nullptr;
    if (FAILED(batchBuffer->Unlock())) {
        batchVertices = 0;
        return E_FAIL;
    }
    // Four vertices make two triangles, hence half the vertex count: a full batch of 1024 vertices
    // draws 512 triangles.
    HRESULT hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, batchVertices, 0, batchVertices / 2);
    batchVertices = 0;
    if (FAILED(hr))
        return D3DERR_INVALIDCALL;
    void* data = nullptr;
    if (FAILED(batchBuffer->Lock(0, 0, &data, 0)) || !data)
        return D3DERR_NOTAVAILABLE;
    batchPointer = static_cast<BatchVertex*>(data);
    return S_OK;
}

void BatchRenderer::AddQuad(const float* destination, const float* textureRect, uint32_t argb)
{
    // A batch whose buffer could not be locked has nowhere to go.
    if (!batchPointer)
        return;
    // There is always room for four more vertices here, because a batch that fills up is flushed
    // at once: the quad written at 1020 brings the count to 1024 and empties it.
    BoxCorners(batchPointer + batchVertices, destination[0], destination[1], destination[2], destination[3], argb,
               textureRect);
    batchVertices += 4;
    if (batchVertices < kBatchVertices)
        return;
    const HRESULT hr = FlushBatch();
    if (hr == E_FAIL)
        AlertBox("Couldn't unlock batch vb\n");
    else if (hr == D3DERR_INVALIDCALL)
        AlertBox("Couldn't draw index prim batch vb\n");
    else if (hr == D3DERR_NOTAVAILABLE)
        AlertBox("Couldn't lock batch vb\n");
}

// Like AddQuad, but takes x, y, width and height and leaves the texture coordinates at 0. A failed
// flush is not alerted here; the rest of the batch is then dropped.
void BatchRenderer::AddRect(const float* rect, uint32_t argb)
{
    if (!batchPointer)
        return;
    BoxCorners(batchPointer + batchVertices, rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3], argb,
               nullptr);
    batchVertices += 4;
    if (batchVertices >= kBatchVertices)
        FlushBatch();
}

// For quads that are not upright boxes. corners and uv each hold four pairs, in order around the
// edge, because the shared indices split every quad along the diagonal from the first to the third
// corner.
void BatchRenderer::AddCornerQuad(const float* corners, const float* uv, uint32_t argb)
{
    if (!batchPointer)
        return;
    for (int k = 0; k < 4; ++k)
        batchPointer[batchVertices + k] = QuadCorner(corners[2 * k], corners[2 * k + 1], argb, uv[2 * k], uv[2 * k + 1]);
    batchVertices += 4;
    if (batchVertices >= kBatchVertices)
        FlushBatch();
}

void BatchRenderer::EndBatch()
{
    if (!device || !batchBuffer)
        return;
    // batchPointer is null when the lock failed or a flush broke off, and then there is nothing to
    // unlock.
    if (batchPointer && FAILED(batchBuffer->Unlock()))
        AlertBox("couldn't unlock batch vb\n");
    batchPointer = nullptr;
    if (batchVertices > 0 &&
        FAILED(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, batchVertices, 0, batchVertices / 2)))
        AlertBox("Couldn't draw indexed prim on batch vb\n");
    // Gives the stream back to the immediate methods, which draw from quadBuffer without setting
    // it themselves.
    device->SetStreamSource(0, quadBuffer, 0, kVertexStride);
    batchVertices = 0;
}

// [SECTION] Collecting

void BatchRenderer::BeginCollecting()
{
    ++collectDepth_;
}

// Calls nest, but each level flushes at its end, so an inner pair also draws what the outer one
// had collected so far. The outer level then goes on collecting from empty. A call without a
// matching begin leaves the depth at 0.
void BatchRenderer::EndCollecting()
{
    FlushCollected();
    if (collectDepth_ > 0)
        --collectDepth_;
}

// Until ResumeCollecting, textured quads are drawn at once. The returned depth must be handed back
// there: with two levels open this returns 2, and resuming with 2 lets both levels end normally.
int BatchRenderer::SuspendCollecting()
{
    FlushCollected();
    const int depth = collectDepth_;
    collectDepth_ = 0;
    return depth;
}

void BatchRenderer::ResumeCollecting(int depth)
{
    collectDepth_ = depth;
}

void BatchRenderer::FlushCollected()
{
    if (collected_.empty() || flushing_)
        return;
    // Keeps BeginBatch from flushing again while the buckets are being walked.
    flushing_ = true;
    for (CollectedTexture& bucket : collected_) {
        // BeginBatch reads only the texture of a slot, so a temporary one is enough.
        TextureSlot slot{};
        slot.texture = bucket.texture;
        BeginBatch(&slot);
        for (const CollectedQuad& quad : bucket.quads)
            AddQuad(quad.destination, quad.textureRect, quad.argb);
        EndBatch();
    }
    collected_.clear();
    flushing_ = false;
}

bool BatchRenderer::CollectedUnder(size_t firstBucket, float x0, float y0, float x1, float y1) const
{
    // Buckets before firstBucket are ignored. Areas are left, top, right, bottom, and the
    // comparisons are strict, so boxes that only share an edge do not overlap.
    for (size_t i = firstBucket; i < collected_.size(); ++i)
        for (const std::array<float, 4>& area : collected_[i].areas)
            if (x0 < area[2] && area[0] < x1 && y0 < area[3] && area[1] < y1)
                return true;
    return false;
}

void BatchRenderer::Collect(IDirect3DTexture9* texture, const float* destination, const float* textureRect,
                            uint32_t argb)
{
    // A mirrored quad may have its corners swapped, so the overlap test uses sorted edges. The
    // quad itself is stored with the corners as given.
    const float x0 = std::min(destination[0], destination[2]);
    const float x1 = std::max(destination[0], destination[2]);
    const float y0 = std::min(destination[1], destination[3]);
    const float y1 = std::max(destination[1], destination[3]);
    // Textures are drawn in the order they were first collected. A quad over something collected for a later
    // texture would come out under it, so what is collected goes first.
    size_t index = 0;
    while (index < collected_.size() && collected_[index].texture != texture)
        ++index;
    // Say texture A is collected, then B over it, then A again over B: A's bucket is drawn before
    // B's, so the flush draws both and the new quad starts a fresh list. For a texture not
    // collected yet, index + 1 lies past the end and nothing is flushed, since its bucket will be
    // drawn last anyway.
    if (CollectedUnder(index + 1, x0, y0, x1, y1)) {
        FlushCollected();
        index = 0;
    }
    if (index == collected_.size())
        collected_.push_back(CollectedTexture{texture, {}, {}});
    // Taken only after the push_back, which may move the buckets in memory.
    CollectedTexture& bucket = collected_[index];
    CollectedQuad quad{};
    std::copy(destination, destination + 4, quad.destination);
    std::copy(textureRect, textureRect + 4, quad.textureRect);
    quad.argb = argb;
    bucket.quads.push_back(quad);
    // Quads of one line (the glyphs of a text, a row of sprites) widen one box rather than add one each.
    if (!bucket.areas.empty()) {
        std::array<float, 4>& last = bucket.areas.back();
        // Top and bottom must match exactly. After a box from x 0 to 8, a quad starting at 11
        // widens it, as 11 is within 8 + 4, while one starting at 13 gets its own box. The gap
        // then counts as covered, which can only cause an extra flush, not a wrong order.
        if (last[1] == y0 && last[3] == y1 && x0 >= last[0] && x0 <= last[2] + kAreaJoinGap) {
            last[2] = std::max(last[2], x1);
            return;
        }
    }
    bucket.areas.push_back({x0, y0, x1, y1});
}

// [SECTION] Free wrappers

void FlushCollected()
{
    // Like the wrappers below, this does nothing while no renderer is set in the global scope.
    if (BatchRenderer* renderer = GetGlobalScope().batchRenderer)
        renderer->FlushCollected();
}

void DrawColouredQuad(float x0, float y0, uint32_t c0, float x1, float y1, uint32_t c1, float x2, float y2,
                      uint32_t c2, float x3, float y3, uint32_t c3)
{
    if (BatchRenderer* renderer = GetGlobalScope().batchRenderer)
        renderer->DrawColouredQuad(x0, y0, c0, x1, y1, c1, x2, y2, c2, x3, y3, c3);
}

void FillRect(float x, float y, float width, float height, uint32_t argb)
{
    const float rect[4] = {x, y, width, height};
    if (BatchRenderer* renderer = GetGlobalScope().batchRenderer)
        renderer->FillRect(rect, argb);
}

void DrawLine(float x0, float y0, float x1, float y1, uint32_t argb)
{
    const float line[4] = {x0, y0, x1, y1};
    if (BatchRenderer* renderer = GetGlobalScope().batchRenderer)
        renderer->DrawLine(line, argb);
}
