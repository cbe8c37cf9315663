// The recording device: every call passed on, draws and texture sets written down.
#include "common/recording_device.h"

#include <cstring>

#include "platform/d3d9/d3d9_gl.h"
#include "platform/win32.h"

// Wraps an inner device, forwards each device call to it and keeps a record of draws and of
// textures set on stage 0. SetTexture and SetStreamSource remember the current bindings, and each
// draw call hands its vertex range to Record before it is forwarded. Record combines that range
// with the remembered texture and stream into one entry. The wrapper has a reference count of its
// own and holds a single reference on the inner device for its whole life.
RecordingDevice::RecordingDevice(IDirect3DDevice9* inner) : inner_(inner)
{
    inner_->AddRef();
}

// Runs only through Release, as the destructor is private; the device must therefore be created
// with new. It gives back the reference the constructor took.
RecordingDevice::~RecordingDevice()
{
    inner_->Release();
}

// Forgets the history but not the bindings: a draw after this still reports the texture and reads
// the stream bound before it.
void RecordingDevice::ClearRecord()
{
    draws_.clear();
    textureSets_.clear();
}

// Copies the vertices from firstVertex up to firstVertex + vertexCount out of the bound vertex
// buffer and appends one draw. It must run before the draw is passed on, since it locks the buffer
// to read it.
void RecordingDevice::Record(D3DPRIMITIVETYPE type, bool indexed, UINT primitives, UINT firstVertex,
                             UINT vertexCount)
{
    RecordedDraw draw{type, indexed, primitives, stageTexture_, {}};
    void* data = nullptr;
    // Vertices are read only if a stream is bound, its stride is the 28 bytes of RecordedVertex
    // and the lock succeeds. Otherwise the draw is still recorded, with an empty vertex list.
    if (stream_ && streamStride_ == sizeof(RecordedVertex) &&
        SUCCEEDED(stream_->Lock(0, 0, &data, D3DLOCK_READONLY)) && data) {
        D3DVERTEXBUFFER_DESC desc{};
        stream_->GetDesc(&desc);
        const auto* bytes = static_cast<const uint8_t*>(data) + streamOffset_;
        for (UINT v = firstVertex; v < firstVertex + vertexCount; ++v) {
            // Stops at the first vertex that would reach past the buffer. With offset 28, stride
            // 28 and size 112, vertex 2 ends at 28 + 3 * 28 = 112 and is kept, while vertex 3
            // would end at 140 and ends the loop.
            if (streamOffset_ + (v + 1) * streamStride_ > desc.Size)
                break;
            RecordedVertex vertex{};
            // Copied byte by byte, so the stream offset need not be aligned for the struct.
            std::memcpy(&vertex, bytes + v * streamStride_, sizeof(vertex));
            draw.vertices.push_back(vertex);
        }
        // Unlocked here because the same buffer is about to be drawn from.
        stream_->Unlock();
    }
    draws_.push_back(std::move(draw));
}

ULONG RecordingDevice::AddRef()
{
    return ++references_;
}

// The count starts at 1 for the creator, so one Release without any AddRef destroys the device and
// answers 0.
ULONG RecordingDevice::Release()
{
    if (--references_ > 0)
        return references_;
    // No member may be touched after this, hence the literal 0 below.
    delete this;
    return 0;
}

HRESULT RecordingDevice::TestCooperativeLevel() { return inner_->TestCooperativeLevel(); }
HRESULT RecordingDevice::GetDeviceCaps(D3DCAPS9* caps) { return inner_->GetDeviceCaps(caps); }
BOOL RecordingDevice::ShowCursor(BOOL show) { return inner_->ShowCursor(show); }
// The record and the remembered bindings are left as they are across a reset.
HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* parameters) { return inner_->Reset(parameters); }

HRESULT RecordingDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                                 const void* dirtyRegion)
{
    return inner_->Present(sourceRect, destRect, destWindowOverride, dirtyRegion);
}

HRESULT RecordingDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                       IDirect3DSurface9** surface)
{
    return inner_->GetBackBuffer(swapChain, index, type, surface);
}

HRESULT RecordingDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                       D3DPOOL pool, IDirect3DTexture9** texture, void* sharedHandle)
{
    return inner_->CreateTexture(width, height, levels, usage, format, pool, texture, sharedHandle);
}

HRESULT RecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                            IDirect3DVertexBuffer9** buffer, void* sharedHandle)
{
    return inner_->CreateVertexBuffer(length, usage, fvf, pool, buffer, sharedHandle);
}

HRESULT RecordingDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           IDirect3DIndexBuffer9** buffer, void* sharedHandle)
{
    return inner_->CreateIndexBuffer(length, usage, format, pool, buffer, sharedHandle);
}

HRESULT RecordingDevice::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour)
{
    return inner_->ColorFill(surface, rect, colour);
}

HRESULT RecordingDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    return inner_->SetRenderTarget(index, surface);
}

HRESULT RecordingDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    return inner_->GetRenderTarget(index, surface);
}

HRESULT RecordingDevice::BeginScene() { return inner_->BeginScene(); }
HRESULT RecordingDevice::EndScene() { return inner_->EndScene(); }

HRESULT RecordingDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                               DWORD stencil)
{
    return inner_->Clear(count, rects, flags, colour, z, stencil);
}

HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    return inner_->SetTransform(state, matrix);
}

HRESULT RecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    return inner_->GetTransform(state, matrix);
}

HRESULT RecordingDevice::SetViewport(const D3DVIEWPORT9* viewport) { return inner_->SetViewport(viewport); }
HRESULT RecordingDevice::GetViewport(D3DVIEWPORT9* viewport) { return inner_->GetViewport(viewport); }
HRESULT RecordingDevice::SetMaterial(const D3DMATERIAL9* material) { return inner_->SetMaterial(material); }
HRESULT RecordingDevice::GetMaterial(D3DMATERIAL9* material) { return inner_->GetMaterial(material); }

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    return inner_->SetRenderState(state, value);
}

HRESULT RecordingDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    return inner_->GetRenderState(state, value);
}

// Only stage 0 is recorded; sets on other stages are just passed on.
HRESULT RecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    const HRESULT hr = inner_->SetTexture(stage, texture);
    if (stage == 0) {
        // Every request counts here, including a null texture and one the inner device refused, so
        // the list can be longer than the number of real changes.
        textureSets_.push_back(texture);
        // A refused set leaves the old texture bound, so later draws must go on reporting that
        // one.
        if (SUCCEEDED(hr))
            stageTexture_ = texture;
    }
    return hr;
}

HRESULT RecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value)
{
    return inner_->SetTextureStageState(stage, state, value);
}

HRESULT RecordingDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value)
{
    return inner_->GetTextureStageState(stage, state, value);
}

HRESULT RecordingDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value)
{
    return inner_->SetSamplerState(sampler, state, value);
}

HRESULT RecordingDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD* value)
{
    return inner_->GetSamplerState(sampler, state, value);
}

HRESULT RecordingDevice::SetFVF(DWORD fvf) { return inner_->SetFVF(fvf); }
HRESULT RecordingDevice::GetFVF(DWORD* fvf) { return inner_->GetFVF(fvf); }
HRESULT RecordingDevice::SetVertexShader(IDirect3DVertexShader9* shader) { return inner_->SetVertexShader(shader); }

HRESULT RecordingDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    const HRESULT hr = inner_->SetStreamSource(stream, buffer, offset, stride);
    // Only stream 0 is followed, and only when the inner device accepted it. Buffer, offset and
    // stride change together, because Record uses all three to find a vertex.
    if (stream == 0 && SUCCEEDED(hr)) {
        stream_ = buffer;
        streamOffset_ = offset;
        streamStride_ = stride;
    }
    return hr;
}

HRESULT RecordingDevice::SetIndices(IDirect3DIndexBuffer9* buffer) { return inner_->SetIndices(buffer); }

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    // The call gives primitives, not vertices, so VerticesFor supplies the length of the range to
    // copy.
    Record(type, false, primitiveCount, startVertex, VerticesFor(type, primitiveCount));
    return inner_->DrawPrimitive(type, startVertex, primitiveCount);
}

HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                              UINT numVertices, UINT startIndex, UINT primitiveCount)
{
    // Records the range of vertices the indices may refer to, not the indices themselves: base 4,
    // minimum 2 and 4 vertices give vertices 6 to 9, each once. A negative base works through
    // unsigned wrap-around: -2 with minimum 6 gives 4.
    Record(type, true, primitiveCount, static_cast<UINT>(baseVertexIndex) + minVertexIndex, numVertices);
    return inner_->DrawIndexedPrimitive(type, baseVertexIndex, minVertexIndex, numVertices, startIndex,
                                        primitiveCount);
}
