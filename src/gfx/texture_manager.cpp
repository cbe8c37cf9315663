// TextureManager and TextureSlot: loading by name, the table, pixel access and the report.
#include "gfx/texture_manager.h"

#include <cstdio>
#include <cstring>

#include "core/file_helpers.h"
#include "core/global_scope.h"
#include "gfx/sprite.h"
#include "gfx/sprite_manager.h"
#include "platform/d3d9/pixel_formats.h"
#include "platform/files/paths.h"
#include "platform/log/debug_log.h"

namespace {

// Keeps bitmaps as Direct3D textures in a fixed table, where a file's bare name is the key under
// which one texture is shared. LoadTexture looks the key up first and only on a miss has the next
// slot load the file; Adopt then copies size and format from the finished texture, and the
// coordinate and pixel methods rely on those copies. A slot counts only once its load has
// succeeded. Pixel work goes through a locked top level, so the lock has to be held around it. The
// destructor writes the report while the textures still exist, then releases them.
constexpr const char* kReportPath = "bin\\debug.txt";
constexpr uint32_t kNoPixel = 0xFFFFFFFFu;
constexpr float kWholeTexture[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Zero is passed on as it stands; only a negative side is turned into the D3DX default.
UINT SideArgument(int side)
{
    // -1 asks for the file's own size, padded only on a device that needs powers of two.
    return side < 0 ? D3DX_DEFAULT : static_cast<UINT>(side);
}

D3DFORMAT LoadFormat(uint32_t flags)
{
    // D3DFMT_UNKNOWN lets D3DX take the format from the file, so without the flag the slot's
    // format is known only after the load, when Adopt reads it.
    return (flags & TEXTURE_LOAD_ARGB) ? D3DFMT_A8R8G8B8 : D3DFMT_UNKNOWN;
}

bool IsCopyAlphaDestination(uint32_t format)
{
    // X8R8G8B8 is accepted here but not as a source: its fourth byte can be written, but it
    // carries no alpha worth reading.
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_A1R5G5B5;
}

bool IsCopyAlphaSource(uint32_t format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5;
}

// Rows are stepped by the lock's pitch, which may be larger than width times pixel size. With a
// pitch of 1024 and 4 bytes a pixel, (3, 2) lies at 2 * 1024 + 3 * 4 = 2060. There is no range
// check here, so callers check x, y and pBits first.
uint8_t* PixelOf(const D3DLOCKED_RECT& locked, int x, int y, UINT bytesPerPixel)
{
    return static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch +
           static_cast<size_t>(x) * bytesPerPixel;
}

} // namespace

// Folder and extension are dropped, so files of the same name in two folders have one key and
// share a slot. A null path gives an empty key, which FindTexture never matches.
std::string TextureKeyOf(const char* path)
{
    return path ? SplitPath(path).name : std::string();
}

// [SECTION] Slots

bool TextureSlot::Adopt(IDirect3DTexture9* made, const char* newName)
{
    // Takes over the caller's reference to the new texture: it is either stored in the slot or
    // released here when its description cannot be read. An older texture is not released, so the
    // slot must be empty before the call.
    D3DSURFACE_DESC desc{};
    if (FAILED(made->GetLevelDesc(0, &desc))) {
        made->Release();
        return false;
    }
    texture = made;
    // Cuts the name to 31 characters and the closing zero. LoadTexture refuses longer keys
    // beforehand, as a cut name would no longer match its key in FindTexture.
    std::snprintf(name, sizeof(name), "%s", newName ? newName : "");
    // The size is what D3DX really made, which can differ from the size asked for or from the
    // file's.
    width = static_cast<int32_t>(desc.Width);
    height = static_cast<int32_t>(desc.Height);
    format = desc.Format;
    return true;
}

bool TextureSlot::LoadFromFile(IDirect3DDevice9* device, const char* path, uint32_t loadFlags, int wantWidth,
                               int wantHeight, D3DXIMAGE_INFO* info)
{
    // Flags are added to those already in the slot, even when the load then fails; LoadTexture
    // clears the slot after a failure for that reason.
    flags |= loadFlags;
    if (!device || !path)
        return false;
    std::string loaded = path;
    if (!FileExists(loaded)) {
        // The second try puts the whole given path, folders included, behind the bitmap folder of
        // the current resolution.
        const std::string fallback = GetGlobalScope().resolution.GetBitmapFolder() + "\\" + path;
        WriteDebugLog("Couldn't find %s, trying %s...\n", path, fallback.c_str());
        if (!FileExists(fallback)) {
            AlertBox("Unable to find %s\nor %s\n", path, fallback.c_str());
            return false;
        }
        loaded = fallback;
    }
    IDirect3DTexture9* made = nullptr;
    // One mip level and no filtering keep the pixels as drawn. The managed pool lets the runtime
    // restore the texture after a device reset, so nothing here has to reload it.
    if (FAILED(D3DXCreateTextureFromFileEx(device, loaded.c_str(), SideArgument(wantWidth), SideArgument(wantHeight),
                                           1, 0, LoadFormat(flags), D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                           D3DX_FILTER_NONE, TEXTURE_COLOUR_KEY, info, nullptr, &made)))
        return false;
    return Adopt(made, TextureKeyOf(loaded.c_str()).c_str());
}

bool TextureSlot::LoadFromMemory(IDirect3DDevice9* device, FileImage image, const char* newName,
                                 uint32_t loadFlags, int wantWidth, int wantHeight, D3DXIMAGE_INFO* info)
{
    // Works as LoadFromFile does, but the caller gives the name, since there is no path to take it
    // from.
    flags |= loadFlags;
    if (!device)
        return false;
    IDirect3DTexture9* made = nullptr;
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(device, image.data, image.size, SideArgument(wantWidth),
                                                   SideArgument(wantHeight), 1, 0, LoadFormat(flags),
                                                   D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
                                                   TEXTURE_COLOUR_KEY, info, nullptr, &made)))
        return false;
    return Adopt(made, newName);
}

void TextureSlot::ReloadFromMemory(FileImage image)
{
    // The device is asked for before Release, because afterwards the texture can no longer name
    // it. GetDevice adds a reference, which is given back at once.
    IDirect3DDevice9* device = nullptr;
    if (texture)
        texture->GetDevice(&device);
    if (!device)
        device = GetGlobalScope().device;
    else
        device->Release(); // the global scope's device outlives every slot
    Release();
    if (!device)
        return;
    // Sized as the first load was, so the sprites' texture coordinates still fit.
    IDirect3DTexture9* made = nullptr;
    // If this fails the slot stays in the table with its name and size but a null texture, so
    // users of the slot must check texture.
    if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(device, image.data, image.size, D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                      D3DX_FILTER_NONE, D3DX_FILTER_NONE, TEXTURE_COLOUR_KEY,
                                                      nullptr, nullptr, &made)))
        texture = made;
}

void TextureSlot::Release()
{
    if (texture)
        texture->Release();
    // Clearing the pointer makes a second Release harmless.
    texture = nullptr;
}

void TextureSlot::PixelsToUV(float* rect) const
{
    // A slot without a size leaves rect in pixels. Otherwise, on a 256 x 128 texture, {64, 32,
    // 128, 64} becomes {0.25, 0.25, 0.5, 0.5}.
    if (width <= 0 || height <= 0)
        return;
    rect[0] /= static_cast<float>(width);
    rect[2] /= static_cast<float>(width);
    rect[1] /= static_cast<float>(height);
    rect[3] /= static_cast<float>(height);
}

// Cells are numbered from 0, left to right and then down. On a 256 x 128 texture with 64 x 32
// cells there are 4 columns, so cell 5 is column 1, row 1 and uv becomes {0.25, 0.25, 0.5, 0.5}.
void TextureSlot::GetCellUV(int cell, int cellWidth, int cellHeight, float* uv) const
{
    ASSERT_AT(cellWidth <= width, "TextureManager", 46);
    ASSERT_AT(cellHeight <= height, "TextureManager", 47);
    if (cellWidth <= 0 || cellHeight <= 0 || width <= 0 || height <= 0) {
        uv[0] = uv[1] = uv[2] = uv[3] = 0.0f;
        return;
    }
    // A cell wider than the texture still gives one column.
    // Wide numbers: a description can give any cell size.
    const int64_t columns = width / cellWidth > 0 ? width / cellWidth : 1;
    const int64_t column = cell % columns;
    const int64_t row = cell / columns;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    uv[0] = static_cast<float>(column * cellWidth) / w;
    uv[1] = static_cast<float>(row * cellHeight) / h;
    uv[2] = static_cast<float>(column * cellWidth + cellWidth) / w;
    uv[3] = static_cast<float>(row * cellHeight + cellHeight) / h;
}

uint32_t TextureSlot::GetLockedPixel(int x, int y, const D3DLOCKED_RECT& locked) const
{
    // The caller holds the lock and this only reads through it. A format for which PixelBytes
    // gives 0 is answered like a point outside.
    const UINT bytesPerPixel = PixelBytes(static_cast<D3DFORMAT>(format));
    if (x < 0 || y < 0 || x >= width || y >= height || !locked.pBits || bytesPerPixel == 0)
        return kNoPixel;
    return ReadPixelARGB(static_cast<D3DFORMAT>(format), PixelOf(locked, x, y, bytesPerPixel));
}

uint32_t TextureSlot::GetPixelColour(float fx, float fy)
{
    // The cast cuts the fraction towards zero, so 10.9 reads pixel 10 and -0.5 reads pixel 0.
    const int x = static_cast<int>(fx);
    const int y = static_cast<int>(fy);
    if (!texture || x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return 0;
    // The pixel has to be read before UnlockRect, as pBits is valid only during the lock.
    const uint32_t pixel = GetLockedPixel(x, y, locked);
    texture->UnlockRect(0);
    return pixel & 0x00FFFFFF;
}

// This slot is the destination and sourceSlot describes the source; both must already be locked by
// the caller. The colour bits of the destination stay as they are.
void TextureSlot::CopyAlpha(int x, int y, const D3DLOCKED_RECT& source, const D3DLOCKED_RECT& destination,
                            const TextureSlot& sourceSlot)
{
    ASSERT_AT(IsCopyAlphaDestination(format), "TextureManager", 278);
    ASSERT_AT(IsCopyAlphaSource(sourceSlot.format), "TextureManager", 279);
    if (!IsCopyAlphaDestination(format) || !IsCopyAlphaSource(sourceSlot.format))
        return;
    if (x < 0 || y < 0 || x >= width || y >= height || x >= sourceSlot.width || y >= sourceSlot.height ||
        !source.pBits || !destination.pBits)
        return;
    const UINT sourceBytes = PixelBytes(static_cast<D3DFORMAT>(sourceSlot.format));
    const uint8_t* from = PixelOf(source, x, y, sourceBytes);
    uint32_t alpha = 0;
    // Pixels are little-endian: with 4 bytes alpha is the last byte, with A1R5G5B5 it is the top
    // bit of the second byte, widened to 0 or 255.
    if (sourceBytes == 4)
        alpha = from[3];
    else
        alpha = (from[1] & 0x80) ? 255 : 0;
    uint8_t* to = PixelOf(destination, x, y, PixelBytes(static_cast<D3DFORMAT>(format)));
    // One bit is all this format has, so any alpha above 0 becomes opaque: source alpha 0x40 turns
    // a second byte of 0x3C into 0xBC.
    if (format == D3DFMT_A1R5G5B5)
        to[1] = static_cast<uint8_t>((to[1] & 0x7F) | (alpha ? 0x80 : 0));
    else
        to[3] = static_cast<uint8_t>(alpha);
}

// [SECTION] Manager

TextureManager::TextureManager(IDirect3DDevice9* deviceIn, int capacityWanted)
    : slots(new TextureSlot[capacityWanted > 0 ? capacityWanted : 0]{}), count(0),
      capacity(capacityWanted > 0 ? capacityWanted : 0), device(deviceIn)
{
}

TextureManager::~TextureManager()
{
    // The report asks each texture for its size, so it must come before the releases.
    WriteReport(kReportPath);
    for (int32_t i = 0; i < count; ++i)
        slots[i].Release();
    delete[] slots;
}

TextureSlot* TextureManager::LoadTexture(const char* path, uint32_t flags, int width, int height,
                                         D3DXIMAGE_INFO* info)
{
    const std::string key = TextureKeyOf(path);
    if (key.size() >= kTextureNameSize) {
        AlertBox("Texture name %s too long.\n", key.c_str());
        return nullptr;
    }
    // A texture found by name is returned as first loaded; the flags and size of this call are
    // ignored. Of info only Width and Height are filled, from the slot.
    if (TextureSlot* slot = FindTexture(key.c_str())) {
        if (info) {
            info->Width = static_cast<UINT>(slot->width);
            info->Height = static_cast<UINT>(slot->height);
        }
        ++slot->loadRequests;
        return slot;
    }
    // The last slot stays free.
    if (count >= capacity - 1) {
        AlertBox("Max textures (%d) exceeded.\n", capacity);
        return nullptr;
    }
    // The slot is filled in place but counted only after success, so until then FindTexture and
    // the report do not see it.
    TextureSlot* slot = &slots[count];
    if (!slot->LoadFromFile(device, path, flags, width, height, info)) {
        // A failed load takes no slot, so the table holds only textures that exist.
        *slot = TextureSlot{};
        return nullptr;
    }
    ++count;
    ++slot->loadRequests;
    return slot;
}

TextureSlot* TextureManager::FindTexture(const char* name)
{
    if (!name)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (slots[i].name[0] && std::strcmp(slots[i].name, name) == 0)
            return &slots[i];
    return nullptr;
}

TextureSlot* TextureManager::NewSlot()
{
    // Unlike LoadTexture this may hand out the last slot: with a capacity of 100, loading stops at
    // 99 textures while NewSlot can still give the hundredth.
    if (count >= capacity) {
        AlertBox("Max textures (%d) exceeded.\n", capacity);
        return nullptr;
    }
    return &slots[count++];
}

void TextureManager::WriteReport(const char* path) const
{
    FILE* file = path ? std::fopen(NativePath(path).c_str(), "w") : nullptr;
    if (!file)
        return;
    std::fprintf(file, "Texture Manager report - %d textures\n\n", count);
    long long total = 0;
    for (int32_t i = 0; i < count; ++i) {
        const TextureSlot& slot = slots[i];
        // A slot without a texture (one a caller fills itself) is listed with no size.
        D3DSURFACE_DESC desc{};
        if (slot.texture)
            slot.texture->GetLevelDesc(0, &desc);
        std::fprintf(file, "%.3d : %s (%d x %d) Load request: %d\n", i, slot.name, static_cast<int>(desc.Width),
                     static_cast<int>(desc.Height), static_cast<int>(slot.loadRequests));
        // Counts 4 bytes a pixel whatever the format, so 256 x 256 adds 262144 bytes, or 256 k.
        // The sum is an estimate and too high for 16-bit textures.
        total += static_cast<long long>(desc.Width) * desc.Height * 4;
    }
    std::fprintf(file, "\nTotal size of textures %d k\n", static_cast<int>(total / 1024));
    std::fclose(file);
}

HRESULT TextureManager::Precache()
{
    SpriteManager* sprites = GetGlobalScope().spriteManager;
    if (!device || !sprites || count == 0)
        return S_OK;
    // One sprite is enough: the loop points it at each slot in turn.
    Sprite* sprite = sprites->AddSprite("precache", &slots[0], kWholeTexture);
    if (!sprite)
        return S_OK;
    // Drawing is allowed only between BeginScene and EndScene, so Precache must not be called
    // inside a scene that is already open.
    const HRESULT hr = device->BeginScene();
    if (FAILED(hr))
        return hr;
    for (int32_t i = 0; i < count; ++i) {
        sprite->Set("", &slots[i], kWholeTexture);
        if (slots[i].texture)
            sprite->Draw(0.0f, 0.0f, 0xFFFFFFFF);
    }
    device->EndScene();
    return S_OK;
}
