// The D3DX helpers the program calls: textures from image files, saving textures, the texture fill and the
// sprite object, on stb_image and stb_image_write.
//
// How these behave where D3DX leaves room or where ours does less:
// - Files: BMP (1, 4, 8, 16, 24 and 32 bits; 8-bit paletted included), PNG, JPEG and TGA are read.
//   Paths are the program's own (backslashes, matched case-insensitively as NativePath does).
// - Size: D3DX_DEFAULT (or 0) takes the file's size, rounded up to powers of two only on a device whose caps
//   say it needs them (D3DPTEXTURECAPS_POW2; ours does not), D3DX_DEFAULT_NONPOW2 and D3DX_FROM_FILE keep it,
//   any other value is taken as it stands. The picture is never scaled, whatever the
//   filter: it is copied 1:1 to the top left and the rest of the texture is transparent black (0x00000000),
//   which is what D3DX does with D3DX_FILTER_NONE.
// - Levels: one. Only level 0 is made and filled, whatever mipLevels asks for.
// - Format: D3DFMT_UNKNOWN takes the file's own: A8R8G8B8 for a picture with alpha, X8R8G8B8 for one
//   without, but A8R8G8B8 whenever a colour key is given, so that keyed texels really are transparent.
//   A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5 and A4R4G4B4 can be asked for.
// - Colour key: a texel whose ARGB word (opaque when the file has no alpha) equals the key becomes 0x00000000,
//   colour included. Key 0 keys nothing.
// - A picture wider or higher than 8192 pixels or the device's largest texture (D3DERR_INVALIDCALL), or whose
//   header claims more pixels than its bytes can hold (D3DXERR_INVALIDDATA), is refused before it is decoded.
// - Saving: BMP only, 24 bits (alpha is dropped).
// - The sprite object holds a default-pool buffer, as D3DX's does, so it must be released before a reset.
#pragma once
#include <cstdint>

#include "d3d9.h"
#include "platform/d3d9/d3dx9_math.h"
#include "platform/win32.h"

// A file that is not a picture this loader reads, or a damaged one.
constexpr HRESULT D3DXERR_INVALIDDATA = MakeD3DResult(2905);

// Sizes and level counts.
constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr UINT D3DX_FROM_FILE = 0xFFFFFFFDu;

// Filters (only their names: the picture is never scaled).
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;

enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8,
};

// What the file holds; Width and Height come first, as callers rely on.
struct D3DXIMAGE_INFO
{
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format; // the file's own: P8 for paletted BMPs, R8G8B8, X8R8G8B8, A8R8G8B8, L8, A8L8
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY
{
    uint8_t peRed;
    uint8_t peGreen;
    uint8_t peBlue;
    uint8_t peFlags;
};

// Texture fill: out receives the texel's colour as (red, green, blue, alpha), each 0 to 1, for the texel whose
// centre is at texCoord; texelSize is one texel in texture coordinates.
using LPD3DXFILL2D = void (*)(D3DXVECTOR4* out, const D3DXVECTOR2* texCoord, const D3DXVECTOR2* texelSize,
                              void* data);

// The sprite object, counted like the device's objects.
struct ID3DXSprite : IDirect3DUnknown9
{
    // The device it was made on, counted.
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
};

// Reads the file's size and kind without decoding it. D3DXERR_INVALIDDATA when it is not a picture.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info);

// D3DXERR_INVALIDDATA for a missing, unreadable or damaged file; D3DERR_INVALIDCALL for arguments the device
// refuses. srcInfo receives the file's information when not null; the palette is never written.
HRESULT D3DXCreateTextureFromFileEx(IDirect3DDevice9* device, const char* path, UINT width, UINT height,
                                    UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                    DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                    PALETTEENTRY* palette, IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture);

// Writes level 0 of the texture, or the part rect (null: all) of the surface, as a picture file.
HRESULT D3DXSaveTextureToFile(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* texture,
                              const PALETTEENTRY* palette);
HRESULT D3DXSaveSurfaceToFile(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                              const PALETTEENTRY* palette, const RECT* rect);

// Calls function for every texel of every level and stores what it gives.
HRESULT D3DXFillTexture(IDirect3DTexture9* texture, LPD3DXFILL2D function, void* data);

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);
