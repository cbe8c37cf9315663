// The GL device's resources and the states it keeps as Direct3D values until the next draw.
//
// Index:
//   [SECTION] Resources
//   [SECTION] States kept for the next draw
#include <algorithm>

#include "platform/d3d9/gl_device9.h"

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Resources
// ---------------------------------------------------------------------------------------------------------------

HRESULT GLDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                 IDirect3DTexture9** texture, void* sharedHandle)
{
    if (sharedHandle)
        return D3DERR_INVALIDCALL;
    dirtyStages_ |= 1; // making a texture binds it on unit 0
    return GLTexture9::Create(this, width, height, levels, usage, format, pool, texture);
}

HRESULT GLDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                      IDirect3DVertexBuffer9** buffer, void* sharedHandle)
{
    return sharedHandle ? D3DERR_INVALIDCALL : GLVertexBuffer9::Create(this, length, usage, fvf, pool, buffer);
}

HRESULT GLDevice9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     IDirect3DIndexBuffer9** buffer, void* sharedHandle)
{
    return sharedHandle ? D3DERR_INVALIDCALL : GLIndexBuffer9::Create(this, length, usage, format, pool, buffer);
}

namespace {

// Swaps the device's binding of a resource: the new one is held before the old one is let go.
template <class Resource>
void Rebind(Resource*& slot, Resource* resource)
{
    if (slot == resource)
        return;
    if (resource)
        resource->HoldBinding();
    Resource* previous = slot;
    slot = resource;
    if (previous)
        previous->DropBinding();
}

// The device's own object behind an interface pointer; null when it is foreign.
template <class Own, class Interface>
Own* OwnResource(Interface* object, const GLDevice9* device)
{
    auto* own = dynamic_cast<Own*>(object);
    return own && own->Device() == device ? own : nullptr;
}

} // namespace

HRESULT GLDevice9::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= D3D_TEXTURE_STAGES)
        return D3DERR_INVALIDCALL;
    GLTexture9* own = OwnResource<GLTexture9>(texture, this);
    if (texture && (!own || own->Pool() == D3DPOOL_SYSTEMMEM || own->Pool() == D3DPOOL_SCRATCH))
        return D3DERR_INVALIDCALL;
    if (own != textures_[stage]) {
        MakeCurrent();
        Rebind(textures_[stage], own);
        dirtyStages_ |= 1u << stage;
        dirtySamplers_ |= 1u << stage;
    }
    return D3D_OK;
}

HRESULT GLDevice9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    // Flexible vertex formats read stream 0 only; the others can only be emptied.
    constexpr UINT streams = 16;
    GLVertexBuffer9* own = OwnResource<GLVertexBuffer9>(buffer, this);
    if (stream >= streams || (buffer && !own) || (stream > 0 && buffer))
        return D3DERR_INVALIDCALL;
    if (stream > 0)
        return D3D_OK;
    MakeCurrent();
    Rebind(stream_, own);
    streamOffset_ = offset;
    streamStride_ = stride;
    return D3D_OK;
}

HRESULT GLDevice9::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    GLIndexBuffer9* own = OwnResource<GLIndexBuffer9>(buffer, this);
    if (buffer && !own)
        return D3DERR_INVALIDCALL;
    MakeCurrent();
    Rebind(indices_, own);
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] States kept for the next draw
// ---------------------------------------------------------------------------------------------------------------

namespace {

// The slot of a state in a table of per-stage states (a single row for the render states); null out of range.
template <size_t Count>
DWORD* StateSlot(DWORD (*table)[Count], DWORD rows, DWORD row, DWORD state)
{
    return row < rows && state < Count ? &table[row][state] : nullptr;
}

// The answer of every Get call: a copy, when there is somewhere to put it.
template <class T>
HRESULT CopyOut(const T& from, T* to)
{
    if (!to)
        return D3DERR_INVALIDCALL;
    *to = from;
    return D3D_OK;
}

HRESULT ReadState(const DWORD* slot, DWORD* value)
{
    return slot ? CopyOut(*slot, value) : D3DERR_INVALIDCALL;
}

} // namespace

HRESULT GLDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    DWORD* slot = StateSlot(&renderStates_, 1, 0, state);
    if (!slot)
        return D3DERR_INVALIDCALL;
    if (*slot != value) {
        *slot = value;
        dirty_ |= kDirtyRaster | kDirtyLighting;
        if (state == D3DRS_TEXTUREFACTOR)
            dirtyStages_ = kAllStages;
    }
    return D3D_OK;
}

HRESULT GLDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    return ReadState(StateSlot(&renderStates_, 1, 0, state), value);
}

HRESULT GLDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value)
{
    DWORD* slot = StateSlot(stageStates_, D3D_TEXTURE_STAGES, stage, state);
    if (!slot)
        return D3DERR_INVALIDCALL;
    if (*slot != value) {
        *slot = value;
        // A stage switched on or off changes which stages run at all.
        dirtyStages_ |= (state == D3DTSS_COLOROP || state == D3DTSS_ALPHAOP) ? kAllStages : 1u << stage;
    }
    return D3D_OK;
}

HRESULT GLDevice9::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value)
{
    return ReadState(StateSlot(stageStates_, D3D_TEXTURE_STAGES, stage, state), value);
}

HRESULT GLDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value)
{
    DWORD* slot = StateSlot(samplerStates_, D3D_TEXTURE_STAGES, sampler, state);
    if (!slot)
        return D3DERR_INVALIDCALL;
    if (*slot != value) {
        *slot = value;
        dirtySamplers_ |= 1u << sampler;
    }
    return D3D_OK;
}

HRESULT GLDevice9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD* value)
{
    return ReadState(StateSlot(samplerStates_, D3D_TEXTURE_STAGES, sampler, state), value);
}

namespace {

// Where a transform is kept; null for transforms the device does not have.
D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE state, D3DMATRIX* world, D3DMATRIX* view, D3DMATRIX* projection,
                         D3DMATRIX* textures)
{
    if (state == D3DTS_WORLD)
        return world;
    if (state == D3DTS_VIEW)
        return view;
    if (state == D3DTS_PROJECTION)
        return projection;
    if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        return textures + (state - D3DTS_TEXTURE0);
    return nullptr;
}

} // namespace

HRESULT GLDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    D3DMATRIX* slot = TransformSlot(state, &world_, &view_, &projection_, textureMatrices_);
    if (!slot || !matrix)
        return D3DERR_INVALIDCALL;
    *slot = *matrix;
    dirty_ |= kDirtyTransform;
    return D3D_OK;
}

HRESULT GLDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    const D3DMATRIX* slot = TransformSlot(state, &world_, &view_, &projection_, textureMatrices_);
    return slot ? CopyOut(*slot, matrix) : D3DERR_INVALIDCALL;
}

HRESULT GLDevice9::SetViewport(const D3DVIEWPORT9* viewport)
{
    // As Direct3D: the viewport must lie within the render target.
    if (!viewport || viewport->X > TargetWidth() || viewport->Width > TargetWidth() - viewport->X ||
        viewport->Y > TargetHeight() || viewport->Height > TargetHeight() - viewport->Y)
        return D3DERR_INVALIDCALL;
    viewport_ = *viewport;
    dirty_ |= kDirtyTransform;
    return D3D_OK;
}

HRESULT GLDevice9::GetViewport(D3DVIEWPORT9* viewport)
{
    return CopyOut(viewport_, viewport);
}

HRESULT GLDevice9::SetMaterial(const D3DMATERIAL9* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    material_ = *material;
    dirty_ |= kDirtyLighting;
    return D3D_OK;
}

HRESULT GLDevice9::GetMaterial(D3DMATERIAL9* material)
{
    return CopyOut(material_, material);
}

HRESULT GLDevice9::SetFVF(DWORD fvf)
{
    if (fvf != fvf_)
        dirty_ |= kDirtyLighting;
    fvf_ = fvf;
    return D3D_OK;
}

HRESULT GLDevice9::GetFVF(DWORD* fvf)
{
    return CopyOut(fvf_, fvf);
}

HRESULT GLDevice9::SetVertexShader(IDirect3DVertexShader9* shader)
{
    // Fixed function only: "no vertex shader" is the one choice there is.
    return shader ? D3DERR_INVALIDCALL : D3D_OK;
}
