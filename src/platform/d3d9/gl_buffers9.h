// Vertex and index buffers of the GL device: plain memory that each draw hands to GL.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/d3d9/gl_resource9.h"

// The part both kinds share: the bytes, their usage and the lock count.
template <class Interface>
class GLBuffer9 : public GLResource<Interface>
{
public:
    // Size 0 locks from the offset to the end, as Direct3D does. Locks nest.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD /*flags*/) override
    {
        if (!data)
            return D3DERR_INVALIDCALL;
        if (size == 0)
            size = offset < Length() ? Length() - offset : 0;
        if (offset >= Length() || size > Length() - offset)
            return D3DERR_INVALIDCALL;
        ++locks_;
        *data = bytes_.data() + offset;
        return D3D_OK;
    }

    HRESULT Unlock() override
    {
        if (locks_ == 0)
            return D3DERR_INVALIDCALL;
        --locks_;
        return D3D_OK;
    }

    const uint8_t* Bytes() const { return bytes_.data(); }
    UINT Length() const { return static_cast<UINT>(bytes_.size()); }

protected:
    GLBuffer9(GLDevice9* device, UINT length, DWORD usage, D3DPOOL pool)
        : GLResource<Interface>(device, pool), bytes_(length), usage_(usage)
    {
    }

    std::vector<uint8_t> bytes_;
    DWORD usage_;
    UINT locks_ = 0;
};

class GLVertexBuffer9 final : public GLBuffer9<IDirect3DVertexBuffer9>
{
public:
    static HRESULT Create(GLDevice9* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                          IDirect3DVertexBuffer9** buffer);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

private:
    GLVertexBuffer9(GLDevice9* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
        : GLBuffer9(device, length, usage, pool), fvf_(fvf)
    {
    }

    DWORD fvf_;
};

class GLIndexBuffer9 final : public GLBuffer9<IDirect3DIndexBuffer9>
{
public:
    static HRESULT Create(GLDevice9* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DIndexBuffer9** buffer);

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    UINT IndexSize() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }
    UINT IndexCount() const { return Length() / IndexSize(); }
    // Index i; i below IndexCount().
    uint32_t IndexAt(UINT i) const;

private:
    GLIndexBuffer9(GLDevice9* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : GLBuffer9(device, length, usage, pool), format_(format)
    {
    }

    D3DFORMAT format_;
};
