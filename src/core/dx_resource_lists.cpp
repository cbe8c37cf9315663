// The device-resource records and their lists: release before a reset, re-creation after it, the report.
#include "core/dx_resource_lists.h"

#include <cstdio>

#include "core/global_scope.h"
#include "core/tfunctor.h"
#include "platform/files/paths.h"

namespace {

constexpr size_t kReservedSprites = 48;
constexpr size_t kReservedBuffers = 8;
constexpr size_t kReservedTextures = 48;
constexpr const char* kReleaseReportPath = "bin\\debugdx.txt";

IDirect3DDevice9* Device()
{
    return GetGlobalScope().device;
}

// Releases what the kept variable holds and empties it, so nothing stale is left to release twice.
template <class Object> void ReleaseKept(Object** out)
{
    if (out && *out) {
        (*out)->Release();
        *out = nullptr;
    }
}

// Forgets the first record that keeps variable, or whose variable holds the same object, and releases that
// object; a variable that no record keeps is left alone.
template <class Record, class Object>
void RemoveRecord(std::vector<Record>& records, Object** variable)
{
    if (!variable)
        return;
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (it->out == variable || (*variable && it->out && *it->out == *variable)) {
            records.erase(it);
            ReleaseKept(variable);
            return;
        }
    }
}

} // namespace

// [SECTION] Records

cDXResourceSprite::cDXResourceSprite(ID3DXSprite** out) : out(out)
{
    GetGlobalScope().dxResourceLists.Add(*this);
}

void cDXResourceSprite::Release()
{
    ReleaseKept(out);
}

void cDXResourceSprite::Recreate()
{
    if (out && !*out && Device())
        D3DXCreateSprite(Device(), out);
}

cDXResourceVB::cDXResourceVB(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out)
    : length(length), usage(usage), fvf(fvf), pool(pool), out(out)
{
    GetGlobalScope().dxResourceLists.Add(*this);
}

void cDXResourceVB::Release()
{
    ReleaseKept(out);
}

void cDXResourceVB::Recreate()
{
    if (out && !*out && Device())
        Device()->CreateVertexBuffer(length, usage, fvf, static_cast<D3DPOOL>(pool), out, nullptr);
}

cDXResourceTexture::cDXResourceTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                       D3DPOOL pool, IDirect3DTexture9** out)
    : width(width), height(height), levels(levels), usage(usage), format(format), pool(pool), out(out)
{
    GetGlobalScope().dxResourceLists.Add(*this);
}

void cDXResourceTexture::Release()
{
    ReleaseKept(out);
}

void cDXResourceTexture::Recreate()
{
    if (out && !*out && Device())
        Device()->CreateTexture(width, height, levels, usage, static_cast<D3DFORMAT>(format),
                                static_cast<D3DPOOL>(pool), out, nullptr);
}

// [SECTION] Lists

DXResourceLists::DXResourceLists()
{
    sprites.reserve(kReservedSprites);
    vertexBuffers.reserve(kReservedBuffers);
    textures.reserve(kReservedTextures);
}

DXResourceLists::~DXResourceLists()
{
    // The records' objects belong to their owners; only the callbacks are the lists' own.
    for (TFunctor* callback : resetCallbacks)
        delete callback;
}

void DXResourceLists::ReleaseAll()
{
    WriteReport(kReleaseReportPath);
    for (cDXResourceTexture& record : textures)
        record.Release();
    for (cDXResourceSprite& record : sprites)
        record.Release();
    for (cDXResourceVB& record : vertexBuffers)
        record.Release();
}

void DXResourceLists::RecreateAll()
{
    for (cDXResourceTexture& record : textures)
        record.Recreate();
    for (cDXResourceSprite& record : sprites)
        record.Recreate();
    for (cDXResourceVB& record : vertexBuffers)
        record.Recreate();
    for (TFunctor* callback : resetCallbacks)
        callback->Call(nullptr, nullptr);
}

void DXResourceLists::WriteReport(const char* path) const
{
    FILE* file = path ? std::fopen(NativePath(path).c_str(), "w") : nullptr;
    if (!file)
        return;
    std::fprintf(file, "DX Resource List report - %d textures\n\n", static_cast<int>(textures.size()));
    long long total = 0;
    for (size_t i = 0; i < textures.size(); ++i) {
        const cDXResourceTexture& record = textures[i];
        // A released texture is reported with the size and format it is made again with.
        D3DSURFACE_DESC desc{};
        desc.Width = record.width;
        desc.Height = record.height;
        desc.Format = static_cast<D3DFORMAT>(record.format);
        if (record.out && *record.out)
            (*record.out)->GetLevelDesc(0, &desc);
        std::fprintf(file, "%.3d : (%d x %d) %x\n", static_cast<int>(i), static_cast<int>(desc.Width),
                     static_cast<int>(desc.Height), static_cast<unsigned>(desc.Format));
        total += static_cast<long long>(desc.Width) * desc.Height * 4;
    }
    std::fprintf(file, "\nTotal size of textures %d k\n", static_cast<int>(total / 1024));
    std::fclose(file);
}

void DXResourceLists::RemoveTexture(IDirect3DTexture9** variable)
{
    RemoveRecord(textures, variable);
}

void DXResourceLists::RemoveSprite(ID3DXSprite** variable)
{
    RemoveRecord(sprites, variable);
}

void DXResourceLists::AddResetCallback(TFunctor* callback)
{
    if (callback)
        resetCallbacks.push_back(callback);
}
