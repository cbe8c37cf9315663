// TextureManager and TextureSlot: every bitmap of the interface as a managed-pool texture in one table, loaded
// by name with the magenta colour key, shared by the sprites cut from it and listed in a report at the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "d3d9.h"
#include "platform/d3d9/d3dx9.h"

// Load flag: the texture is made as A8R8G8B8 whatever the file holds.
constexpr uint32_t TEXTURE_LOAD_ARGB = 0x1;
// Opaque magenta is transparent in every bitmap.
constexpr D3DCOLOR TEXTURE_COLOUR_KEY = 0xFFFF00FF;
constexpr size_t kTextureNameSize = 32;

// An image file held in memory.
struct FileImage
{
    const void* data;
    UINT size;
};

class TextureSlot
{
public:
    bool LoadFromFile(IDirect3DDevice9* device, const char* path, uint32_t flags, int width, int height,
                      D3DXIMAGE_INFO* info);
    bool LoadFromMemory(IDirect3DDevice9* device, FileImage image, const char* name, uint32_t flags, int width,
                        int height, D3DXIMAGE_INFO* info);
    // The texture made again from the image at the file's own size and format; name, size and format stay.
    void ReloadFromMemory(FileImage image);
    void Release();

    // rect = {left, top, right, bottom} in pixels, in place to texture coordinates.
    void PixelsToUV(float* rect) const;
    void GetCellUV(int cell, int cellWidth, int cellHeight, float* uv) const;

    // Pixel access on the locked top level. GetLockedPixel gives the pixel as stored, widened to ARGB for 16-bit
    // formats; 0xFFFFFFFF outside the texture.
    uint32_t GetLockedPixel(int x, int y, const D3DLOCKED_RECT& locked) const;
    // The RGB of the pixel (alpha removed); 0 outside the texture or when it cannot be locked.
    uint32_t GetPixelColour(float x, float y);
    // The destination pixel (x, y) of this texture takes its alpha from the same pixel of the source.
    void CopyAlpha(int x, int y, const D3DLOCKED_RECT& source, const D3DLOCKED_RECT& destination,
                   const TextureSlot& sourceSlot);

    uint32_t loadRequests;
    IDirect3DTexture9* texture; // null when the load failed
    char name[kTextureNameSize];
    int32_t width;
    int32_t height;
    uint32_t format;
    uint32_t flags;

private:
    bool Adopt(IDirect3DTexture9* made, const char* newName);
};

class TextureManager
{
public:
    TextureManager(IDirect3DDevice9* device, int capacity);
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // The slot of the file's name (a slot of that name is shared); null when the name is too long, the table
    // is full or the file cannot be made a texture.
    TextureSlot* LoadTexture(const char* path, uint32_t flags, int width, int height, D3DXIMAGE_INFO* info);
    TextureSlot* FindTexture(const char* name);
    // The next free slot, counted, for callers that fill it themselves; null when the table is full.
    TextureSlot* NewSlot();
    void WriteReport(const char* path) const;
    // Draws every texture once, so that the first real frame does not pay for the uploads.
    HRESULT Precache();

    int GetCount() const { return count; }
    TextureSlot* GetSlot(int index) { return index >= 0 && index < count ? &slots[index] : nullptr; }

    TextureSlot* slots;
    int32_t count;
    int32_t capacity;
    IDirect3DDevice9* device;
};

// The file-name part of path without folder and extension ("Bitmaps\1024x768\Buttons.bmp" gives "Buttons").
std::string TextureKeyOf(const char* path);
