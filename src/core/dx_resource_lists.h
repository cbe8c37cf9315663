// The device resources that do not survive a reset (render-target textures and D3DX sprites, in the default
// pool): each is registered as a record of its creation parameters and of the caller's variable that holds
// it, so that all of them can be released before a reset and made again after it. The lists also hold the
// callbacks that want to hear of a finished reset. They sit with the global scope, which embeds them.
#pragma once
#include <vector>

#include "d3d9.h"
#include "platform/d3d9/d3dx9.h"

class TFunctor;

// One registered resource. Release releases the object the kept variable holds and empties the variable, so
// that no stale pointer is left to release twice; Recreate makes it again into an empty variable.
class cDXResource
{
public:
    virtual void Release() = 0;
    virtual void Recreate() = 0;

protected:
    ~cDXResource() = default;
};

class cDXResourceSprite final : public cDXResource
{
public:
    // Registers a copy of itself in the global scope's lists.
    explicit cDXResourceSprite(ID3DXSprite** out);
    cDXResourceSprite(const cDXResourceSprite&) = default;
    cDXResourceSprite& operator=(const cDXResourceSprite&) = default;

    void Release() override;
    void Recreate() override;

    ID3DXSprite** out;
};

class cDXResourceVB final : public cDXResource
{
public:
    cDXResourceVB(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out);
    cDXResourceVB(const cDXResourceVB&) = default;
    cDXResourceVB& operator=(const cDXResourceVB&) = default;

    void Release() override;
    void Recreate() override;

    UINT length;
    DWORD usage;
    DWORD fvf;
    DWORD pool;
    IDirect3DVertexBuffer9** out;
};

class cDXResourceTexture final : public cDXResource
{
public:
    cDXResourceTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                       IDirect3DTexture9** out);
    cDXResourceTexture(const cDXResourceTexture&) = default;
    cDXResourceTexture& operator=(const cDXResourceTexture&) = default;

    void Release() override;
    void Recreate() override;

    UINT width;
    UINT height;
    UINT levels;
    DWORD usage;
    DWORD format;
    DWORD pool;
    IDirect3DTexture9** out;
};

class DXResourceLists
{
public:
    DXResourceLists();
    ~DXResourceLists();
    DXResourceLists(const DXResourceLists&) = delete;
    DXResourceLists& operator=(const DXResourceLists&) = delete;

    // Writes the report to "bin\debugdx.txt", then releases the textures, the sprites and the buffers.
    void ReleaseAll();
    // Makes the textures, the sprites and the buffers again, then calls every reset callback with (0, 0).
    void RecreateAll();
    // Lists the texture records and the memory they take; nothing when the file cannot be made.
    void WriteReport(const char* path) const;
    // Releases and forgets the first record of the variable (the same variable, or one holding the same
    // object) and empties the variable. Nothing is released for an empty variable, but its record still goes.
    void RemoveTexture(IDirect3DTexture9** variable);
    void RemoveSprite(ID3DXSprite** variable);
    // The lists own the callback.
    void AddResetCallback(TFunctor* callback);

    void Add(const cDXResourceSprite& record) { sprites.push_back(record); }
    void Add(const cDXResourceVB& record) { vertexBuffers.push_back(record); }
    void Add(const cDXResourceTexture& record) { textures.push_back(record); }

    std::vector<cDXResourceSprite> sprites;
    std::vector<cDXResourceVB> vertexBuffers; // the program registers none
    std::vector<cDXResourceTexture> textures;
    std::vector<TFunctor*> resetCallbacks; // owned
};
