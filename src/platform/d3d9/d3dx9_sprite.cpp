// The D3DX sprite object: a counted object on a device that holds its drawing buffer in the default pool, so
// that it must go before the device is reset and be made again afterwards, as D3DX's does.
#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/gl_resource9.h"

namespace {

// Room for one quad of pre-transformed, coloured, textured vertices.
constexpr UINT kSpriteBufferBytes = 4 * 28;
constexpr DWORD kSpriteVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class D3DXSprite final : public GLCounted<ID3DXSprite>
{
public:
    D3DXSprite(IDirect3DDevice9* device, IDirect3DVertexBuffer9* buffer) : device_(device), buffer_(buffer)
    {
        device_->AddRef();
    }
    HRESULT GetDevice(IDirect3DDevice9** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }

private:
    ~D3DXSprite() override
    {
        buffer_->Release();
        device_->Release();
    }

    IDirect3DDevice9* device_;
    IDirect3DVertexBuffer9* buffer_;
};

} // namespace

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite)
{
    if (!device || !sprite)
        return D3DERR_INVALIDCALL;
    *sprite = nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    const HRESULT hr = device->CreateVertexBuffer(kSpriteBufferBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                                  kSpriteVertexFormat, D3DPOOL_DEFAULT, &buffer, nullptr);
    if (FAILED(hr))
        return hr;
    *sprite = new D3DXSprite(device, buffer);
    return D3D_OK;
}
