// CreateRenderTexture and MakeThumbnail.
#include "gfx/render_texture.h"

#include "core/device_viewports.h"
#include "gfx/batch_renderer.h"
#include "core/dx_resource_lists.h"
#include "core/global_scope.h"
#include "core/screen_geometry.h"
#include "gfx/sprite.h"
#include "gfx/texture_manager.h"
#include "platform/d3d9/dx_error.h"
#include "platform/log/debug_log.h"

namespace {

// Creates render-target textures tracked by the device resource lists, and draws a picture file
// into one to save it as a small bitmap. CreateRenderTexture makes the texture and an optional
// D3DX sprite, records them by the address of the caller's variables and clears the texture
// through DrawIntoTexture. MakeThumbnail makes such a texture for the length of one call, draws
// the loaded picture with the same helper, saves the wanted part and unregisters what it made.
// Both share the global device and batch renderer, whose collecting is suspended while the render
// target is switched.
constexpr D3DCOLOR kTransparentBlack = 0x00000000;
constexpr D3DCOLOR kThumbnailBackground = 0xFFFFFFFF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Makes level 0 of the texture render target 0, clears it as fill asks, and runs draw on it; the back buffer is
// the target again afterwards.
template <class Draw>
HRESULT DrawIntoTexture(IDirect3DTexture9* texture, D3DCOLOR fill, Draw draw)
{
    IDirect3DDevice9* device = GetGlobalScope().device;
    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = texture->GetSurfaceLevel(0, &surface);
    if (FAILED(hr))
        return hr;
    // What is collected belongs to the back buffer, and what is drawn into the texture is drawn there now.
    BatchRenderer* renderer = GetGlobalScope().batchRenderer;
    const int collecting = renderer ? renderer->SuspendCollecting() : 0;
    hr = device->SetRenderTarget(0, surface);
    if (SUCCEEDED(hr))
        hr = D3DXFillTexture(texture, FillTransparent, nullptr);
    if (SUCCEEDED(hr))
        hr = device->ColorFill(surface, nullptr, fill);
    if (SUCCEEDED(hr))
        draw();
    // Runs after a failed step too, because the target may already be switched. It comes before
    // ResumeCollecting so that collecting goes on with the back buffer as the target.
    RestoreBackBuffer();
    if (renderer)
        renderer->ResumeCollecting(collecting);
    surface->Release();
    return hr;
}

void Unregister(IDirect3DTexture9** texture, ID3DXSprite** sprite)
{
    DXResourceLists& lists = GetGlobalScope().dxResourceLists;
    lists.RemoveTexture(texture);
    if (sprite)
        lists.RemoveSprite(sprite);
}

} // namespace

bool CreateRenderTexture(IDirect3DTexture9** texture, ID3DXSprite** sprite, int width, int height)
{
    IDirect3DDevice9* device = GetGlobalScope().device;
    if (!texture || !device)
        return false;
    *texture = nullptr;
    if (sprite)
        *sprite = nullptr;
    // A 300 x 200 request becomes a 512 x 256 texture, so a caller that wants the exact area has
    // to cut it out, as MakeThumbnail does.
    const int texWidth = NextPowerOfTwo(width);
    const int texHeight = NextPowerOfTwo(height);
    if (texWidth <= 0 || texHeight <= 0)
        return false;
    HRESULT hr = device->CreateTexture(static_cast<UINT>(texWidth), static_cast<UINT>(texHeight), 1,
                                       D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture, nullptr);
    if (FAILED(hr)) {
        ReportDXError(hr);
        *texture = nullptr;
        return false;
    }
    // The record gets the parameters of CreateTexture and the address of the caller's variable,
    // not the texture pointer itself, so that variable must stay in place until Unregister is
    // called with the same address.
    const cDXResourceTexture textureRecord(static_cast<UINT>(texWidth), static_cast<UINT>(texHeight), 1,
                                           D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture);
    if (sprite) {
        hr = D3DXCreateSprite(device, sprite);
        if (FAILED(hr)) {
            ReportDXError(hr);
            *sprite = nullptr;
            // No sprite record exists yet, so only the texture is taken off the lists.
            Unregister(texture, nullptr);
            return false;
        }
        const cDXResourceSprite spriteRecord(sprite);
    }
    // A new render target has undefined contents; the empty draw leaves just the clearing.
    hr = DrawIntoTexture(*texture, kTransparentBlack, [] {});
    if (FAILED(hr)) {
        ReportDXError(hr);
        Unregister(texture, sprite);
        return false;
    }
    return true;
}

bool MakeThumbnail(const char* source, const char* destination, int width, int height)
{
    IDirect3DTexture9* texture = nullptr;
    ID3DXSprite* sprite = nullptr;
    if (!CreateRenderTexture(&texture, &sprite, width, height))
        return false;
    IDirect3DDevice9* device = GetGlobalScope().device;
    // Called during a frame the scene is already open, and the frame's scene is used.
    const bool began = SUCCEEDED(device->BeginScene());

    TextureSlot picture{};
    D3DXIMAGE_INFO info{};
    bool done = picture.LoadFromFile(device, source, 0, -1, -1, &info);
    if (done) {
        Sprite whole{};
        float rect[4] = {0.0f, 0.0f, static_cast<float>(info.Width), static_cast<float>(info.Height)};
        picture.PixelsToUV(rect);
        whole.Set("test", &picture, rect);
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        done = SUCCEEDED(DrawIntoTexture(texture, kThumbnailBackground,
                                         [&] { whole.DrawSized(0.0f, 0.0f, w, h, kWhite); }));
        // Only the size asked for: the texture itself is rounded up to powers of two.
        IDirect3DSurface9* surface = nullptr;
        const RECT area{0, 0, width, height};
        // After a failed draw the short circuit skips GetSurfaceLevel, surface stays null and
        // nothing is written to destination.
        done = done && SUCCEEDED(texture->GetSurfaceLevel(0, &surface));
        if (surface) {
            const HRESULT saved = D3DXSaveSurfaceToFile(destination, D3DXIFF_BMP, surface, nullptr, &area);
            if (FAILED(saved)) {
                WriteDebugLog("Couldn't save the thumbnail %s\n", destination ? destination : "");
                done = false;
            }
            surface->Release();
        }
    }
    if (began)
        device->EndScene();
    // The lists were given the addresses of these two local variables, so both must be taken off
    // before the function returns.
    Unregister(&texture, &sprite);
    picture.Release();
    return done;
}
