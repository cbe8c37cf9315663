// How fast the GL device draws the interface's quads: one draw call per quad, and batches of 256 quads.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "headless_device.h"

namespace {

// Draws the same 256 white textured quads per frame in two ways, so the timings differ by how the
// quads are submitted. Each benchmark makes its own Device, which sets the texture, sampler and
// vertex format once, and then a stream from MakeStream. The shared Frames loop brackets the
// benchmark's drawing with BeginScene, EndScene and Present and counts 256 items an iteration.
// Vertex fixes the memory layout that WriteQuad fills and the device reads.
struct Vertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
// The flags describe Vertex field by field: transformed position with rhw, diffuse colour, one
// texture coordinate pair. A change to the struct's fields or their order needs the matching
// change here.
constexpr DWORD kFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A hidden window and a 1024 x 768 device in the program's 2D states, with a 64 x 64 texture on stage 0.
class Device
{
public:
    Device() : device_(headless_.device)
    {
        if (!device_)
            return;
        device_->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr);
        device_->SetTexture(0, texture_);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetFVF(kFVF);
    }

    ~Device()
    {
        if (device_) {
            // The device still refers to the texture and buffers, so they are unbound before the
            // texture is released. This body runs before headless_ is destroyed, so the device is
            // still alive here.
            device_->SetTexture(0, nullptr);
            device_->SetStreamSource(0, nullptr, 0, 0);
            device_->SetIndices(nullptr);
            texture_->Release();
        }
    }

    IDirect3DDevice9* device() const { return device_; }

    // A vertex buffer of that many vertices, set as the stream source.
    IDirect3DVertexBuffer9* MakeStream(UINT vertices)
    {
        // The caller owns the returned buffer and releases it after the last frame.
        IDirect3DVertexBuffer9* buffer = nullptr;
        device_->CreateVertexBuffer(vertices * sizeof(Vertex), D3DUSAGE_WRITEONLY, kFVF, D3DPOOL_MANAGED, &buffer,
                                    nullptr);
        device_->SetStreamSource(0, buffer, 0, sizeof(Vertex));
        return buffer;
    }

private:
    // Must stay declared before device_, which is initialised from it; members are constructed in
    // declaration order.
    HeadlessDevice headless_;
    IDirect3DDevice9* device_;
    IDirect3DTexture9* texture_ = nullptr;
};

void WriteQuad(Vertex* out, float x, float y)
{
    // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
    // with pixels. For x = 32 the quad runs from 31.5 to 63.5, which covers pixels 32 to 63. The
    // corners go clockwise from the top left, the order the fan and the index list rely on.
    const Vertex quad[4] = {{x - 0.5f, y - 0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                            {x + 31.5f, y - 0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                            {x + 31.5f, y + 31.5f, 0, 1, 0xFFFFFFFF, 1, 1},
                            {x - 0.5f, y + 31.5f, 0, 1, 0xFFFFFFFF, 0, 1}};
    std::memcpy(out, quad, sizeof(quad));
}

// Frames of 256 quads on a 32-column grid, each frame drawn by drawFrame in a scene and presented.
template <class DrawFrame>
void Frames(benchmark::State& state, IDirect3DDevice9* device, DrawFrame drawFrame)
{
    for (auto _ : state) {
        device->BeginScene();
        drawFrame();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 256);
}

float QuadX(int i)
{
    // Quad 33 lands in column 1 of row 1, at (32, 32); the 256 quads fill 8 rows across the full
    // 1024 pixels.
    return static_cast<float>(i % 32) * 32;
}

float QuadY(int i)
{
    return static_cast<float>(i / 32) * 32;
}

void ImmediateQuads(benchmark::State& state)
{
    Device device;
    IDirect3DDevice9* d = device.device();
    if (!d) {
        state.SkipWithError("no device");
        return;
    }
    IDirect3DVertexBuffer9* buffer = device.MakeStream(4);
    Frames(state, d, [&] {
        for (int i = 0; i < 256; ++i) {
            void* data = nullptr;
            // The same four vertices are rewritten for every quad, so each draw has to be issued
            // before the next lock.
            buffer->Lock(0, 0, &data, 0);
            WriteQuad(static_cast<Vertex*>(data), QuadX(i), QuadY(i));
            buffer->Unlock();
            d->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
        }
    });
    buffer->Release();
}
BENCHMARK(ImmediateQuads)->Unit(benchmark::kMillisecond);

void BatchedQuads(benchmark::State& state)
{
    Device device;
    IDirect3DDevice9* d = device.device();
    if (!d) {
        state.SkipWithError("no device");
        return;
    }
    IDirect3DVertexBuffer9* buffer = device.MakeStream(1024);
    IDirect3DIndexBuffer9* indices = nullptr;
    d->CreateIndexBuffer(1536 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr);
    void* data = nullptr;
    indices->Lock(0, 0, &data, 0);
    auto* index = static_cast<uint16_t*>(data);
    for (uint16_t q = 0; q < 256; ++q) {
        // Quad q owns vertices 4q to 4q + 3, split along the diagonal from v to v + 2. The last
        // quad, 255, starts at 1020 and ends at 1023, well inside 16-bit indices.
        const uint16_t v = q * 4;
        const uint16_t six[6] = {v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3),
                                 v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2)};
        std::memcpy(index + q * 6, six, sizeof(six));
    }
    indices->Unlock();
    d->SetIndices(indices);
    Frames(state, d, [&] {
        buffer->Lock(0, 0, &data, 0);
        for (int i = 0; i < 256; ++i)
            WriteQuad(static_cast<Vertex*>(data) + i * 4, QuadX(i), QuadY(i));
        buffer->Unlock();
        // 256 quads of four vertices and two triangles give 1024 vertices and 512 triangles, which
        // use all 1536 indices.
        d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 1024, 0, 512);
    });
    buffer->Release();
    indices->Release();
}
BENCHMARK(BatchedQuads)->Unit(benchmark::kMillisecond);

} // namespace
