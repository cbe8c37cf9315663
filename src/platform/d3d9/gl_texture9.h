// Textures and surfaces of the GL device, and the table of pixel formats they can hold.
#pragma once
#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d9/gl_resource9.h"

// How a Direct3D format is held in GL; the CPU side keeps Direct3D's byte layout.
struct GLFormat
{
    D3DFORMAT format;
    UINT bytesPerPixel;
    GLint internalFormat; // what GL stores (formats without alpha read alpha as 1)
    GLenum layout;        // the CPU copy as GL sees it
    GLenum type;
    bool renderable;
};

// The format's entry; null for formats that textures and back buffers cannot have.
const GLFormat* FindGLFormat(D3DFORMAT format);

// One level of pixels as the CPU sees it: the copy, its size and the lock on it.
struct GLPixelLevel
{
    UINT width = 0;
    UINT height = 0;
    UINT pitch = 0; // rows are padded to four bytes (a 16-bit row of odd width has one pixel more)
    std::vector<uint8_t> pixels;
    bool locked = false;
    RECT lockRect{};
    DWORD lockFlags = 0;

    void SetSize(const GLFormat& format, UINT levelWidth, UINT levelHeight);
    // Validates rect (null: all), makes the copy when missing and marks the level locked.
    HRESULT Lock(const GLFormat& format, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT Unlock();
};

class GLSurface9;

class GLTexture9 final : public GLResource<IDirect3DTexture9>
{
public:
    // Levels 0: the whole chain down to 1 x 1.
    static HRESULT Create(GLDevice9* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture);
    ~GLTexture9() override;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    GLuint Name() const { return name_; }
    bool IsRenderTarget() const { return (usage_ & D3DUSAGE_RENDERTARGET) != 0; }
    const GLFormat& Format() const { return *format_; }
    DWORD Usage() const { return usage_; }
    UINT LevelWidth(UINT level) const { return levels_[level].width; }
    UINT LevelHeight(UINT level) const { return levels_[level].height; }

private:
    GLTexture9(GLDevice9* device, DWORD usage, const GLFormat& format, D3DPOOL pool);

    DWORD usage_;
    const GLFormat* format_;
    GLuint name_ = 0;
    std::vector<GLPixelLevel> levels_;
    std::vector<std::unique_ptr<GLSurface9>> surfaces_; // made on first request, one per level
};

// A level of a texture, or the device's back buffer. Its references are those of its owner.
class GLSurface9 final : public IDirect3DSurface9
{
public:
    GLSurface9(GLTexture9* texture, UINT level);
    explicit GLSurface9(GLDevice9* backBufferOf);
    ~GLSurface9() override = default;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    GLDevice9* Device() const;
    GLTexture9* Texture() const { return texture_; } // null for the back buffer
    bool IsBackBuffer() const { return texture_ == nullptr; }
    GLuint TextureName() const;
    UINT Level() const { return level_; }
    UINT Width() const;
    UINT Height() const;
    const GLFormat& Format() const;
    DWORD Usage() const;
    D3DPOOL Pool() const;

private:
    GLTexture9* texture_ = nullptr;
    UINT level_ = 0;
    GLDevice9* backBufferOf_ = nullptr;
    GLPixelLevel backBufferCopy_; // the back buffer's pixels while it is locked
};
