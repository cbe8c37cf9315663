// Textures and surfaces of the GL device.
//
// Index:
//   [SECTION] Formats
//   [SECTION] Pixel levels
//   [SECTION] GLTexture9
//   [SECTION] GLSurface9
#include "platform/d3d9/gl_texture9.h"

#include <algorithm>

#include "platform/log/debug_log.h"
#include "platform/win32.h"
#include "platform/d3d9/gl_device9.h"

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Formats
// ---------------------------------------------------------------------------------------------------------------

const GLFormat* FindGLFormat(D3DFORMAT format)
{
    // Direct3D's ARGB words are little-endian, so their bytes are B, G, R, A: GL's BGRA with reversed packing.
    static const GLFormat table[] = {
        {D3DFMT_A8R8G8B8, 4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true},
        {D3DFMT_X8R8G8B8, 4, GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true},
        {D3DFMT_R5G6B5, 2, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true},
        {D3DFMT_X1R5G5B5, 2, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true},
        {D3DFMT_A1R5G5B5, 2, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true},
        {D3DFMT_A4R4G4B4, 2, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true},
        {D3DFMT_X4R4G4B4, 2, GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false},
        {D3DFMT_R8G8B8, 3, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, false},
        {D3DFMT_A8B8G8R8, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true},
        {D3DFMT_X8B8G8R8, 4, GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE, true},
        {D3DFMT_A8, 1, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, false},
    };
    // The table holds one entry per format, so a linear scan is enough. The pointer returned stays
    // valid for the whole run because the table is static, and textures rely on that by keeping
    // it.
    for (const GLFormat& entry : table)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] Pixel levels
// ---------------------------------------------------------------------------------------------------------------

void GLPixelLevel::SetSize(const GLFormat& format, UINT levelWidth, UINT levelHeight)
{
    width = levelWidth;
    height = levelHeight;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15, and (15 + 3) & ~3
    // gives a pitch of 16. Create sets GL's unpack alignment to 4 to match.
    pitch = (width * format.bytesPerPixel + 3) & ~3u;
    // Emptying the pixels makes the next Lock allocate them afresh at the new size, so a pointer
    // from an earlier Lock must not be in use here.
    pixels.clear();
}

HRESULT GLPixelLevel::Lock(const GLFormat& format, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags)
{
    // A level takes one lock at a time, since there is a single lockRect and lockFlags to remember
    // it by.
    if (!out || locked)
        return D3DERR_INVALIDCALL;
    RECT area{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    if (rect) {
        // Right and bottom are exclusive, so they may equal the level's size, but an empty or
        // inverted rectangle is refused. Nothing has been changed yet at this point, so a failed
        // Lock leaves the level unlocked.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            rect->right > area.right || rect->bottom > area.bottom)
            return D3DERR_INVALIDCALL;
        area = *rect;
    }
    // Levels that keep no permanent copy, such as those of render targets, get their memory at the
    // first lock, filled with zeros.
    if (pixels.empty())
        pixels.assign(static_cast<size_t>(pitch) * height, 0);
    locked = true;
    // The area and flags are kept for the unlock, which has no arguments to tell it what to send
    // back.
    lockRect = area;
    lockFlags = flags;
    out->Pitch = static_cast<INT>(pitch);
    // The pointer addresses the area's top left pixel, while the pitch stays that of the whole
    // level. With 4-byte pixels, a pitch of 1024, left 10 and top 2, the offset is 2 * 1024 + 10 *
    // 4 = 2088.
    out->pBits = pixels.data() + static_cast<size_t>(area.top) * pitch +
                 static_cast<size_t>(area.left) * format.bytesPerPixel;
    return D3D_OK;
}

HRESULT GLPixelLevel::Unlock()
{
    if (!locked)
        return D3DERR_INVALIDCALL;
    // Only the flag is cleared: callers still read lockRect and lockFlags after this to decide on
    // the upload.
    locked = false;
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] GLTexture9
// ---------------------------------------------------------------------------------------------------------------

namespace {

// Counts the halvings of the larger side down to 1, plus the full size itself: 256x64 gives 9
// levels, and 5x5 gives 3 (5, 2, 1).
UINT FullChainLength(UINT width, UINT height)
{
    UINT levels = 1;
    for (UINT size = std::max(width, height); size > 1; size /= 2)
        ++levels;
    return levels;
}

} // namespace

// Keeps the address of the format, not a copy, so it must be an entry that outlives the texture,
// as those from FindGLFormat do.
GLTexture9::GLTexture9(GLDevice9* device, DWORD usage, const GLFormat& format, D3DPOOL pool)
    : GLResource(device, pool), usage_(usage), format_(&format)
{
}

// All arguments are checked before any object exists, so the early returns have nothing to undo.
// On success the caller owns the one reference the new texture starts with.
HRESULT GLTexture9::Create(GLDevice9* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                           D3DPOOL pool, IDirect3DTexture9** texture)
{
    const GLFormat* glFormat = FindGLFormat(format);
    const UINT maxSize = static_cast<UINT>(device->MaxTextureSize());
    if (!texture || !glFormat || width == 0 || height == 0 || width > maxSize || height > maxSize)
        return D3DERR_INVALIDCALL;
    const UINT chain = FullChainLength(width, height);
    // Zero levels asks for the full chain down to 1x1.
    if (levels == 0)
        levels = chain;
    if (levels > chain)
        return D3DERR_INVALIDCALL;
    const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    if (renderTarget && (pool != D3DPOOL_DEFAULT || !glFormat->renderable))
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    if (pool > D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;

    device->MakeCurrent();
    auto* made = new GLTexture9(device, usage, *glFormat, pool);
    made->levels_.resize(levels);
    made->surfaces_.resize(levels);
    glGenTextures(1, &made->name_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, made->name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL treats a mipmapped texture as incomplete unless every level up to the maximum exists, and
    // its default maximum is far above a short chain. With 3 levels this sets it to 2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    // Unpack settings belong to the context and persist between calls, so they are set here to
    // describe tightly following rows at the level's own pitch.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    for (UINT level = 0; level < levels; ++level) {
        GLPixelLevel& pixels = made->levels_[level];
        // The shorter side reaches 1 first and stays there: level 7 of a 256x64 texture is 2x1, as
        // 64 >> 7 would be 0.
        pixels.SetSize(*glFormat, std::max(1u, width >> level), std::max(1u, height >> level));
        // Lockable textures start as zeros on both sides; render targets keep their pixels on the GPU only.
        if (!renderTarget)
            pixels.pixels.assign(static_cast<size_t>(pixels.pitch) * pixels.height, 0);
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), glFormat->internalFormat,
                     static_cast<GLsizei>(pixels.width), static_cast<GLsizei>(pixels.height), 0, glFormat->layout,
                     glFormat->type, renderTarget ? nullptr : pixels.pixels.data());
    }
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        DebugLog("GL error 0x%x creating a %ux%u texture of format %u\n", error, width, height, format);
        // Dropping the only reference deletes the texture with its GL name and also gives back its
        // device reference and default pool count, which a plain delete would not. The caller's
        // pointer is left unwritten.
        made->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *texture = made;
    return D3D_OK;
}

// Needs the device's context current; both paths that delete a resource, the last release and the
// last unbinding, call MakeCurrent first.
GLTexture9::~GLTexture9()
{
    if (name_)
        glDeleteTextures(1, &name_);
}

HRESULT GLTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= levels_.size() || !desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{format_->format, D3DRTYPE_SURFACE, usage_, Pool(), D3DMULTISAMPLE_NONE, 0,
                            levels_[level].width, levels_[level].height};
    return D3D_OK;
}

HRESULT GLTexture9::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    if (level >= levels_.size() || !surface)
        return D3DERR_INVALIDCALL;
    // Surfaces are made on first request and owned by the texture, so asking again for the same
    // level returns the same object.
    if (!surfaces_[level])
        surfaces_[level] = std::make_unique<GLSurface9>(this, level);
    // The reference handed out is counted on the texture, because a surface has no count of its
    // own; releasing the surface gives it back.
    AddRef();
    *surface = surfaces_[level].get();
    return D3D_OK;
}

HRESULT GLTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (level >= levels_.size())
        return D3DERR_INVALIDCALL;
    GLPixelLevel& pixels = levels_[level];
    // Lock comes first because it checks the request, allocates the pixels and sets lockRect, all
    // of which the download uses. Other textures skip the download and are read from their CPU
    // copy.
    const HRESULT result = pixels.Lock(*format_, locked, rect, flags);
    if (SUCCEEDED(result) && IsRenderTarget() && !(flags & D3DLOCK_DISCARD))
        Device()->DownloadLevel(name_, level, *format_, pixels, pixels.lockRect);
    return result;
}

HRESULT GLTexture9::UnlockRect(UINT level)
{
    if (level >= levels_.size())
        return D3DERR_INVALIDCALL;
    GLPixelLevel& pixels = levels_[level];
    const HRESULT result = pixels.Unlock();
    // Just the locked area is sent, and a read-only lock sends nothing, so anything written under
    // it stays out of the GL texture.
    if (SUCCEEDED(result) && !(pixels.lockFlags & D3DLOCK_READONLY))
        Device()->UploadLevel(name_, level, *format_, pixels, pixels.lockRect);
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// [SECTION] GLSurface9
// ---------------------------------------------------------------------------------------------------------------

GLSurface9::GLSurface9(GLTexture9* texture, UINT level) : texture_(texture), level_(level) {}

// A surface without a texture stands for the device's back buffer; the methods below tell the two
// kinds apart by testing texture_.
GLSurface9::GLSurface9(GLDevice9* backBufferOf) : backBufferOf_(backBufferOf) {}

GLDevice9* GLSurface9::Device() const
{
    return texture_ ? texture_->Device() : backBufferOf_;
}

ULONG GLSurface9::AddRef()
{
    return texture_ ? texture_->AddRef() : backBufferOf_->AddRef();
}

ULONG GLSurface9::Release()
{
    // The last release can delete the texture and this surface with it, so no member may be
    // touched after the call.
    return texture_ ? texture_->Release() : backBufferOf_->Release();
}

HRESULT GLSurface9::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    Device()->AddRef();
    *device = Device();
    return D3D_OK;
}

GLuint GLSurface9::TextureName() const
{
    return texture_ ? texture_->Name() : backBufferOf_->BackBufferTexture();
}

UINT GLSurface9::Width() const
{
    // The back buffer's size is read from the device each time, not stored, so it follows the
    // current present parameters.
    return texture_ ? texture_->LevelWidth(level_) : backBufferOf_->PresentParameters().BackBufferWidth;
}

UINT GLSurface9::Height() const
{
    return texture_ ? texture_->LevelHeight(level_) : backBufferOf_->PresentParameters().BackBufferHeight;
}

const GLFormat& GLSurface9::Format() const
{
    return texture_ ? texture_->Format() : backBufferOf_->BackBufferFormat();
}

DWORD GLSurface9::Usage() const
{
    return texture_ ? texture_->Usage() : D3DUSAGE_RENDERTARGET;
}

D3DPOOL GLSurface9::Pool() const
{
    return texture_ ? texture_->Pool() : D3DPOOL_DEFAULT;
}

HRESULT GLSurface9::GetDesc(D3DSURFACE_DESC* desc)
{
    if (texture_)
        return texture_->GetLevelDesc(level_, desc);
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{Format().format, D3DRTYPE_SURFACE, Usage(), Pool(), D3DMULTISAMPLE_NONE, 0, Width(),
                            Height()};
    return D3D_OK;
}

HRESULT GLSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (texture_)
        return texture_->LockRect(level_, locked, rect, flags);
    // Resizing empties the pixels, so it is skipped while a lock is held: the caller's pointer
    // still leads into them. The Lock that follows then refuses the second request.
    if (!backBufferCopy_.locked)
        backBufferCopy_.SetSize(Format(), Width(), Height());
    const HRESULT result = backBufferCopy_.Lock(Format(), locked, rect, flags);
    // With the discard flag nothing is read back, so the caller starts from the zeros of the new
    // copy, and parts it leaves unwritten are uploaded as zeros.
    if (SUCCEEDED(result) && !(flags & D3DLOCK_DISCARD))
        backBufferOf_->DownloadLevel(TextureName(), 0, Format(), backBufferCopy_, backBufferCopy_.lockRect);
    return result;
}

HRESULT GLSurface9::UnlockRect()
{
    if (texture_)
        return texture_->UnlockRect(level_);
    const HRESULT result = backBufferCopy_.Unlock();
    // The upload reads the copy, so it has to come before the pixels are emptied below.
    if (SUCCEEDED(result) && !(backBufferCopy_.lockFlags & D3DLOCK_READONLY))
        backBufferOf_->UploadLevel(TextureName(), 0, Format(), backBufferCopy_, backBufferCopy_.lockRect);
    if (SUCCEEDED(result))
        backBufferCopy_.pixels = {}; // the copy is only needed while locked
    return result;
}
