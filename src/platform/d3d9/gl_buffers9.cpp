// Vertex and index buffers of the GL device.
#include "platform/d3d9/gl_buffers9.h"

#include <cstring>

#include "platform/d3d9/gl_device9.h"

// Checks arguments and creates the two kinds of buffer, reports their descriptions, and reads
// single indices out of raw bytes. The storage is the byte vector in the shared base, sized once
// at construction, so GetDesc can answer from the stored creation arguments and the vector's
// length.
HRESULT GLVertexBuffer9::Create(GLDevice9* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                IDirect3DVertexBuffer9** buffer)
{
    if (!buffer || length == 0 || pool > D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    *buffer = new GLVertexBuffer9(device, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT GLVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, Pool(), Length(), fvf_};
    return D3D_OK;
}

HRESULT GLIndexBuffer9::Create(GLDevice9* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                               IDirect3DIndexBuffer9** buffer)
{
    if (!buffer || length == 0 || pool > D3DPOOL_SCRATCH ||
        (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    *buffer = new GLIndexBuffer9(device, length, usage, format, pool);
    return D3D_OK;
}

HRESULT GLIndexBuffer9::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DINDEXBUFFER_DESC{format_, D3DRTYPE_INDEXBUFFER, usage_, Pool(), Length()};
    return D3D_OK;
}

// The bytes carry no index type, so each index is copied out by memcpy rather than through a cast
// pointer. Index 3 starts at byte 12 in 32-bit format, at byte 6 in 16-bit; i is not checked here.
uint32_t GLIndexBuffer9::IndexAt(UINT i) const
{
    if (format_ == D3DFMT_INDEX32) {
        uint32_t index;
        std::memcpy(&index, Bytes() + static_cast<size_t>(i) * 4, 4);
        return index;
    }
    uint16_t index;
    std::memcpy(&index, Bytes() + static_cast<size_t>(i) * 2, 2);
    return index;
}
