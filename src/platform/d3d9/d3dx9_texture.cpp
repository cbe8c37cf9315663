// D3DX textures: image files decoded with stb_image into textures, textures saved with stb_image_write, and the
// texture fill.
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/pixel_formats.h"
#include "platform/files/paths.h"

namespace {

// Files larger than this are not pictures the program ships or makes.
constexpr long kMaxFileBytes = 256L * 1024 * 1024;

// Finds the size by seeking to the end, then reads everything in one go. True means every byte
// arrived; after a short read the vector may hold partial data. An empty file succeeds with no
// bytes and is turned down later by the image check.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes)
{
    if (!path)
        return false;
    FILE* file = std::fopen(NativePath(path).c_str(), "rb");
    if (!file)
        return false;
    bool done = std::fseek(file, 0, SEEK_END) == 0;
    const long size = done ? std::ftell(file) : -1;
    // The size is tested before the vector grows to it. A failed ftell gives -1, which the lower
    // bound catches.
    done = done && size >= 0 && size <= kMaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (done) {
        bytes->resize(static_cast<size_t>(size));
        done = std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
    }
    std::fclose(file);
    return done;
}

// Tells the kind from the leading bytes, checking the size before each look. TGA is the answer for
// whatever matches nothing, so it does not prove that the data is a TGA.
D3DXIMAGE_FILEFORMAT KindOf(const uint8_t* data, UINT size)
{
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return D3DXIFF_BMP;
    if (size >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return D3DXIFF_PNG;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        return D3DXIFF_JPG;
    // GIF has no kind of its own here; TGA has no signature at all.
    return D3DXIFF_TGA;
}

// The format the file holds, as D3DX reports it.
D3DFORMAT FileFormat(const uint8_t* data, UINT size, D3DXIMAGE_FILEFORMAT kind, int channels)
{
    // The bit count is a little-endian 16-bit value at offset 28, hence at least 30 bytes: 0x18
    // 0x00 reads as 24. At 32 bits the decoder's channel count decides whether the alpha is
    // reported.
    if (kind == D3DXIFF_BMP && size >= 30) {
        const int bits = data[28] | (data[29] << 8);
        if (bits <= 8)
            return D3DFMT_P8;
        if (bits == 16)
            return D3DFMT_X1R5G5B5;
        if (bits == 24)
            return D3DFMT_R8G8B8;
        return channels == 4 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    }
    switch (channels) {
    case 1:
        return D3DFMT_L8;
    case 2:
        return D3DFMT_A8L8;
    case 4:
        return D3DFMT_A8R8G8B8;
    default:
        return kind == D3DXIFF_JPG ? D3DFMT_X8R8G8B8 : D3DFMT_R8G8B8;
    }
}

// Steers the choice of texture format when the caller leaves it open.
bool HasAlpha(D3DFORMAT fileFormat)
{
    return fileFormat == D3DFMT_A8R8G8B8 || fileFormat == D3DFMT_A8L8;
}

UINT RoundUpToPowerOfTwo(UINT n)
{
    UINT p = 1;
    // 300 gives 512, 256 stays 256 and 0 gives 1. The second test stops at the top bit: one more
    // shift would make p zero and the loop endless.
    while (p < n && p < 0x80000000u)
        p <<= 1;
    return p;
}

// Settles one side of the texture. Rounding applies just to the default size: for a file side of
// 300 it gives 512 on a power-of-two device and 300 elsewhere, while a side the caller names is
// returned as it is.
UINT TextureSide(UINT asked, UINT fileSide, bool powersOfTwo)
{
    if (asked == D3DX_DEFAULT || asked == 0)
        return powersOfTwo ? RoundUpToPowerOfTwo(fileSide) : fileSide;
    if (asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE)
        return fileSide;
    return asked;
}

// No picture the program shows or makes needs more: the skin's sheets are far smaller, and a photograph chosen
// for a profile box (of up to about 48 million pixels) is only ever scaled down.
constexpr UINT kMaxPictureSide = 8192;
// Pixels one byte of compressed data can stand for at the most: deflate gives 1 byte in up to 1,032, a byte
// holds up to 8 pixels of a 1-bit picture, and run lengths, LZW and JPEG give less.
constexpr uint64_t kMaxPixelsPerByte = 1032 * 8;
// A TGA run packet: one count byte and one pixel for up to 128 pixels.
constexpr uint64_t kTgaPixelsPerRun = 128;

uint32_t ReadLE32(const uint8_t* at)
{
    // Put together byte by byte, so neither alignment nor the host's byte order matters. Each byte
    // is widened to unsigned before its shift, which keeps the top one out of a sign bit.
    return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) | (uint32_t{at[3]} << 24);
}

// Whether the bytes of a picture file can hold the pixels its header claims, so that a damaged header is
// refused before anything its size is allocated: an uncompressed picture needs width x height x its pixel size,
// a compressed one a bounded share of that.
bool BytesHoldPicture(const uint8_t* data, UINT size, D3DXIMAGE_FILEFORMAT kind, UINT width, UINT height)
{
    // Multiplied in 64 bits, as two 32-bit sides can overflow 32.
    const uint64_t pixels = uint64_t{width} * height;
    // The compression field takes bytes 30 to 33, hence 34. A row of 10 pixels at 24 bits needs
    // (240 + 7) / 8 = 30 bytes, so 10 such rows need a file of at least 300. Other compressions
    // fall through to the general bound.
    if (kind == D3DXIFF_BMP && size >= 34) {
        const uint32_t bits = data[28] | (data[29] << 8);
        const uint32_t compression = ReadLE32(data + 30);
        // Plain rows (BI_RGB, BI_BITFIELDS): every pixel is there, at least without the rows' padding.
        if (compression == 0 || compression == 3)
            return (uint64_t{width} * bits + 7) / 8 * height <= size;
    }
    if (kind == D3DXIFF_TGA && size >= 18) {
        const uint8_t type = data[2];
        // Rounds the depth up to whole bytes, so 15 bits take 2. A depth of 0 is counted as 1 byte
        // below, since a product of zero would let any size pass.
        const uint64_t pixelBytes = (uint64_t{data[16]} + 7) / 8;
        if (type >= 1 && type <= 3)
            return pixels * std::max<uint64_t>(pixelBytes, 1) <= size;
        // Run-length types: 1,000 bytes can stand for at most 128,000 pixels.
        if (type >= 9 && type <= 11)
            return pixels <= uint64_t{size} * kTgaPixelsPerRun;
    }
    // The loosest bound, for what the checks above did not settle: 1,000 bytes allow up to
    // 8,256,000 pixels.
    return pixels <= uint64_t{size} * kMaxPixelsPerByte;
}

// Holds the lock on one texture level for the length of a scope, so that early returns unlock too.
// It takes no reference, so the texture must outlive it. Test locked before using Row: after a
// failed lock there are no pixels to point at.
struct LockedLevel
{
    IDirect3DTexture9* texture = nullptr;
    D3DLOCKED_RECT rect{};
    bool locked = false;

    LockedLevel(IDirect3DTexture9* t, UINT level, DWORD flags) : texture(t), level_(level)
    {
        locked = SUCCEEDED(texture->LockRect(level, &rect, nullptr, flags));
    }
    ~LockedLevel()
    {
        if (locked)
            texture->UnlockRect(level_);
    }
    // A copy would unlock the same level a second time.
    LockedLevel(const LockedLevel&) = delete;
    LockedLevel& operator=(const LockedLevel&) = delete;
    // Steps by the pitch the lock reported, as rows may be longer than their pixels.
    uint8_t* Row(UINT y) const { return static_cast<uint8_t*>(rect.pBits) + static_cast<size_t>(y) * rect.Pitch; }

private:
    UINT level_;
};

} // namespace

// Reads the header without decoding the pixels. info may be null, which leaves a plain test of
// whether the decoder knows the data.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info)
{
    // The decoder takes its length as an int, so anything longer is refused before the cast.
    if (!data || size == 0 || size > INT_MAX)
        return D3DXERR_INVALIDDATA;
    const auto* bytes = static_cast<const uint8_t*>(data);
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &channels) || width <= 0 ||
        height <= 0)
        return D3DXERR_INVALIDDATA;
    if (info) {
        const D3DXIMAGE_FILEFORMAT kind = KindOf(bytes, size);
        *info = D3DXIMAGE_INFO{static_cast<UINT>(width), static_cast<UINT>(height), 1, 1,
                               FileFormat(bytes, size, kind, channels), D3DRTYPE_TEXTURE, kind};
    }
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileEx(IDirect3DDevice9* device, const char* path, UINT width, UINT height,
                                    UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                    DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                    PALETTEENTRY* palette, IDirect3DTexture9** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes))
        return D3DXERR_INVALIDDATA;
    // The cast loses nothing, as ReadWholeFile caps the size far below the range of UINT. The
    // bytes need to last just for this call.
    return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), width,
                                               height, mipLevels, usage, format, pool, filter, mipFilter, colorKey,
                                               srcInfo, palette, texture);
}

// Checks from cheap to costly: header, claimed size, device limits and format, then the full
// decode and the texture. The picture is never scaled: it sits at the top left, cut off or padded
// to the texture's size. One level is made whatever mipLevels says, and the filters and palette
// are ignored. srcInfo is filled on success alone.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT /*mipLevels*/, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD /*filter*/, DWORD /*mipFilter*/,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* /*palette*/,
                                            IDirect3DTexture9** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    D3DXIMAGE_INFO info{};
    const HRESULT read = D3DXGetImageInfoFromFileInMemory(data, size, &info);
    if (FAILED(read))
        return read;

    // A damaged header can claim any size: refuse what the file's bytes, the program or a texture cannot hold
    // before decoding it.
    if (info.Width > kMaxPictureSide || info.Height > kMaxPictureSide)
        return D3DERR_INVALIDCALL;
    if (!BytesHoldPicture(static_cast<const uint8_t*>(data), size, info.ImageFileFormat, info.Width, info.Height))
        return D3DXERR_INVALIDDATA;
    // Zeroed first because the call's result is not checked: if it fails to fill them in, the
    // sides are not rounded and the device limits do not apply.
    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    // Padding to powers of two only where the device needs it.
    const bool powersOfTwo = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    const UINT texWidth = TextureSide(width, info.Width, powersOfTwo);
    const UINT texHeight = TextureSide(height, info.Height, powersOfTwo);
    // A limit of 0 means none is reported. The file's own sides are tested as well, so a picture
    // too large for the device is refused even when a smaller texture was asked for.
    if ((caps.MaxTextureWidth && (info.Width > caps.MaxTextureWidth || texWidth > caps.MaxTextureWidth)) ||
        (caps.MaxTextureHeight && (info.Height > caps.MaxTextureHeight || texHeight > caps.MaxTextureHeight)))
        return D3DERR_INVALIDCALL;

    // A colour key needs an alpha channel, since matching pixels become transparent: a 24-bit BMP
    // gives X8R8G8B8 without a key and A8R8G8B8 with one.
    if (format == D3DFMT_UNKNOWN)
        format = HasAlpha(info.Format) || colorKey != 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    // A format without a pixel size here cannot be written, and 24-bit is not accepted for
    // textures. Tested before the decode, so there is nothing to free yet.
    if (PixelBytes(format) == 0 || format == D3DFMT_R8G8B8)
        return D3DERR_INVALIDCALL;

    int w = 0;
    int h = 0;
    int channels = 0;
    // The final 4 makes the decoder give RGBA whatever the file holds; channels still receives the
    // file's own count.
    stbi_uc* rgba = stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h,
                                          &channels, 4);
    if (!rgba)
        return D3DXERR_INVALIDDATA;

    IDirect3DTexture9* made = nullptr;
    HRESULT hr = device->CreateTexture(texWidth, texHeight, 1, usage, format, pool, &made, nullptr);
    if (SUCCEEDED(hr)) {
        // Lives in this block so that the level is unlocked before the texture is released or
        // handed to the caller.
        LockedLevel level(made, 0, 0);
        if (!level.locked) {
            hr = D3DERR_INVALIDCALL;
        } else {
            const UINT bytesPerPixel = PixelBytes(format);
            // A 300-wide picture in a 512-wide texture fills columns 0 to 299 and leaves the rest
            // as padding; in a 256-wide one its last 44 columns are dropped.
            const UINT copyWidth = std::min<UINT>(static_cast<UINT>(w), texWidth);
            const UINT copyHeight = std::min<UINT>(static_cast<UINT>(h), texHeight);
            for (UINT y = 0; y < texHeight; ++y) {
                uint8_t* row = level.Row(y);
                for (UINT x = 0; x < texWidth; ++x) {
                    uint32_t argb = 0; // the padding is transparent black
                    if (x < copyWidth && y < copyHeight) {
                        const stbi_uc* p = rgba + (static_cast<size_t>(y) * w + x) * 4;
                        // Reorders the decoder's R, G, B, A bytes: 11 22 33 FF becomes 0xFF112233.
                        argb = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
                        // The comparison includes alpha, so the key 0xFFFF00FF matches opaque
                        // magenta but not a half-transparent one. A key of 0 switches keying off.
                        if (colorKey != 0 && argb == colorKey)
                            argb = 0;
                    }
                    WritePixelARGB(format, argb, row + static_cast<size_t>(x) * bytesPerPixel);
                }
            }
        }
    }
    // Freed before the result is looked at, so success and failure share it.
    stbi_image_free(rgba);
    if (FAILED(hr)) {
        if (made)
            made->Release();
        return hr;
    }
    if (srcInfo)
        *srcInfo = info;
    *texture = made;
    return D3D_OK;
}

// Writes a BMP for both accepted kinds, converting the surface to packed 24-bit RGB first, so the
// alpha is lost.
HRESULT D3DXSaveSurfaceToFile(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                              const PALETTEENTRY* /*palette*/, const RECT* rect)
{
    if (!path || !surface || (format != D3DXIFF_BMP && format != D3DXIFF_DIB))
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{};
    if (FAILED(surface->GetDesc(&desc)) || PixelBytes(desc.Format) == 0)
        return D3DERR_INVALIDCALL;
    RECT area{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    if (rect) {
        // right and bottom are exclusive: on a surface 64 wide, right may be 64 but left must be
        // below it. Empty, reversed or overhanging areas are refused, not trimmed.
        if (rect->left < 0 || rect->top < 0 || rect->right > area.right || rect->bottom > area.bottom ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        area = *rect;
    }
    D3DLOCKED_RECT locked{};
    // Locking with the area makes pBits point at its top-left pixel, so the loops below count from
    // 0 rather than from area.left and area.top.
    if (FAILED(surface->LockRect(&locked, &area, D3DLOCK_READONLY)))
        return D3DERR_INVALIDCALL;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const UINT bytesPerPixel = PixelBytes(desc.Format);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        for (int x = 0; x < width; ++x) {
            const uint32_t argb = ReadPixelARGB(desc.Format, row + static_cast<size_t>(x) * bytesPerPixel);
            uint8_t* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = static_cast<uint8_t>(argb >> 16);
            out[1] = static_cast<uint8_t>(argb >> 8);
            out[2] = static_cast<uint8_t>(argb);
        }
    }
    // The pixels are in rgb by now, so the surface is not held locked while the file is written.
    surface->UnlockRect();
    return stbi_write_bmp(NativePath(path).c_str(), width, height, 3, rgb.data()) ? D3D_OK : E_FAIL;
}

HRESULT D3DXSaveTextureToFile(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* texture,
                              const PALETTEENTRY* palette)
{
    // Gives null for a null texture as well as for one that is not two-dimensional, so the one
    // test covers both.
    auto* flat = dynamic_cast<IDirect3DTexture9*>(texture);
    if (!flat)
        return D3DERR_INVALIDCALL;
    // Saves the top level alone. GetSurfaceLevel hands out a reference, which is released whether
    // or not the save works.
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(flat->GetSurfaceLevel(0, &surface)) || !surface)
        return D3DERR_INVALIDCALL;
    const HRESULT hr = D3DXSaveSurfaceToFile(path, format, surface, palette, nullptr);
    surface->Release();
    return hr;
}

// Calls function once for each texel of every level, so smaller levels are computed afresh rather
// than scaled down from the first. A failure part way leaves the levels before it already filled.
HRESULT D3DXFillTexture(IDirect3DTexture9* texture, LPD3DXFILL2D function, void* data)
{
    if (!texture || !function)
        return D3DERR_INVALIDCALL;
    const DWORD levels = texture->GetLevelCount();
    for (UINT level = 0; level < levels; ++level) {
        D3DSURFACE_DESC desc{};
        if (FAILED(texture->GetLevelDesc(level, &desc)) || PixelBytes(desc.Format) == 0)
            return D3DERR_INVALIDCALL;
        // Declared inside the loop, so each level is unlocked before the next is locked.
        LockedLevel locked(texture, level, 0);
        if (!locked.locked)
            return D3DERR_INVALIDCALL;
        const D3DXVECTOR2 texel{1.0f / static_cast<float>(desc.Width), 1.0f / static_cast<float>(desc.Height)};
        const UINT bytesPerPixel = PixelBytes(desc.Format);
        for (UINT y = 0; y < desc.Height; ++y) {
            uint8_t* row = locked.Row(y);
            for (UINT x = 0; x < desc.Width; ++x) {
                // Texel centres, not corners: a level 4 wide has a texel size of 0.25 and is
                // sampled at 0.125, 0.375, 0.625 and 0.875.
                const D3DXVECTOR2 centre{(static_cast<float>(x) + 0.5f) * texel.x,
                                         (static_cast<float>(y) + 0.5f) * texel.y};
                // Cleared for each texel, so components the callback leaves alone come out as 0
                // and not as its neighbour's.
                D3DXVECTOR4 colour{0, 0, 0, 0};
                function(&colour, &centre, &texel, data);
                auto channel = [](float v) {
                    const float clamped = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
                    // Adding a half rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1
                    // gives 255. Without the clamp, a value above 1 would spill into the next
                    // channel's bits.
                    return static_cast<uint32_t>(clamped * 255.0f + 0.5f);
                };
                // x, y, z and w are red, green, blue and alpha.
                const uint32_t argb = (channel(colour.w) << 24) | (channel(colour.x) << 16) |
                                      (channel(colour.y) << 8) | channel(colour.z);
                WritePixelARGB(desc.Format, argb, row + static_cast<size_t>(x) * bytesPerPixel);
            }
        }
    }
    return D3D_OK;
}
