// Background3D: mesh, materials and textures from an .x file, turned about the vertical axis.
#include "gfx/background_3d.h"

#include "core/global_scope.h"
#include "gfx/batch_renderer.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/d3dx9_mesh.h"
#include "platform/log/debug_log.h"
#include "platform/time/timer.h"

namespace {

constexpr float kFieldOfView = 0.7853982f; // a quarter turn upwards, pi / 4
constexpr float kAspect = 1.0f;
constexpr DWORD kWhiteAmbient = 0xFFFFFFFFu;

} // namespace

// A null path becomes an empty one, which fails to load like a missing file. Either failure, or no
// device, leaves mesh_ null and materialCount_ 0, so Render draws no subset.
Background3D::Background3D(const char* meshPath, float cameraZ) : cameraZ_(cameraZ)
{
    const std::string path = meshPath ? meshPath : "";
    IDirect3DDevice9* device = GetGlobalScope().device;
    ID3DXBuffer* materialList = nullptr;
    DWORD count = 0;
    if (!device || FAILED(D3DXLoadMeshFromX(path.c_str(), D3DXMESH_MANAGED, device, nullptr, &materialList, nullptr,
                                            &count, &mesh_))) {
        mesh_ = nullptr;
        AlertBox("Could not load mesh %s\n", path.c_str());
    } else {
        // Set before LoadTextures, which sizes both arrays by it.
        materialCount_ = count;
        LoadTextures(path, materialList ? materialList->GetBufferPointer() : nullptr);
        // The texture names point into this buffer, so it is released only after LoadTextures has
        // used them.
        if (materialList)
            materialList->Release();
    }
    // The clock starts after loading, so the loading time does not count as turn.
    lastTime_ = timeGetTime();
    runningTime_ = 0;
}

Background3D::~Background3D()
{
    Release();
}

void Background3D::LoadTextures(const std::string& meshPath, const void* materialList)
{
    // Both arrays start zeroed: a material without a texture keeps a null entry, and without
    // material records Render still has arrays to index.
    materials_ = new D3DMATERIAL9[materialCount_]{};
    textures_ = new IDirect3DTexture9*[materialCount_]{};
    const auto* records = static_cast<const D3DXMATERIAL*>(materialList);
    if (!records)
        return;
    // Texture names are relative to the mesh's own folder.
    const size_t slash = meshPath.find_last_of('\\');
    // The backslash is kept: data\sky.x gives data\, so a texture named a.bmp is opened as
    // data\a.bmp. A path without a backslash gives an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : meshPath.substr(0, slash + 1);
    IDirect3DDevice9* device = GetGlobalScope().device;
    for (uint32_t i = 0; i < materialCount_; ++i) {
        materials_[i] = records[i].MatD3D;
        // Lit by the ambient light alone, a material shows its diffuse colour.
        materials_[i].Ambient = materials_[i].Diffuse;
        const char* name = records[i].pTextureFilename;
        if (!name || !*name)
            continue;
        const std::string file = folder + name;
        if (FAILED(D3DXCreateTextureFromFileEx(device, file.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                               D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr,
                                               nullptr, &textures_[i]))) {
            textures_[i] = nullptr;
            AlertBox("Could not find texture %s\n", name);
        }
    }
}

// Textures go before materialCount_ is cleared, since it bounds their loop. Everything ends null
// or 0, so the destructor may call this again after an explicit Release.
void Background3D::Release()
{
    if (textures_) {
        for (uint32_t i = 0; i < materialCount_; ++i)
            if (textures_[i])
                textures_[i]->Release();
    }
    delete[] textures_;
    textures_ = nullptr;
    delete[] materials_;
    materials_ = nullptr;
    materialCount_ = 0;
    if (mesh_)
        mesh_->Release();
    mesh_ = nullptr;
}

IDirect3DTexture9* Background3D::TextureOf(uint32_t material) const
{
    return textures_ && material < materialCount_ ? textures_[material] : nullptr;
}

// Only notes the request; Update applies it. A pause taken back before the next Update therefore
// has no effect on the turn.
void Background3D::SetPaused(bool on)
{
    pausedRequested_ = on ? 1 : 0;
}

void Background3D::Update()
{
    const uint32_t now = timeGetTime();
    if (pausedRequested_ != pausedApplied_) {
        pausedApplied_ = pausedRequested_;
        // The time spent paused is skipped, so the turn goes on from where it stopped.
        if (!pausedApplied_)
            lastTime_ = now;
    }
    if (!pausedApplied_) {
        // Unsigned subtraction survives the timer's wrap to 0: from 0xFFFFFFF0 to 0x10 it still
        // gives 32 ms.
        runningTime_ += now - lastTime_;
        lastTime_ = now;
    }
    IDirect3DDevice9* device = GetGlobalScope().device;
    if (!device)
        return;
    D3DXMATRIX world;
    // After 60000 ms of running time the angle is 0.15 radians.
    D3DXMatrixRotationY(&world, static_cast<float>(runningTime_) * kTurnPerMillisecond);
    // The eye sits on the z axis and looks at the origin, so cameraZ_ must not be 0: the view
    // would have no direction.
    const D3DXVECTOR3 eye{0.0f, 0.0f, cameraZ_};
    const D3DXVECTOR3 at{0.0f, 0.0f, 0.0f};
    const D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, kAspect, kNearPlane, kFarPlane);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
}

void Background3D::Render()
{
    GlobalScope& scope = GetGlobalScope();
    IDirect3DDevice9* device = scope.device;
    if (!device)
        return;
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_AMBIENT, kWhiteAmbient);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    if (mesh_) {
        for (uint32_t i = 0; i < materialCount_; ++i) {
            device->SetMaterial(&materials_[i]);
            // Set for each subset even when null, so that the texture of the subset before does
            // not carry over.
            device->SetTexture(0, textures_[i]);
            mesh_->DrawSubset(i);
        }
    }
    // Needed even without a mesh, because the states above have changed. It also makes the batch
    // renderer forget its remembered texture, which the SetTexture calls here have bypassed.
    if (scope.batchRenderer)
        scope.batchRenderer->RestoreStates();
}
