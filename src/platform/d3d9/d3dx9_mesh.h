// The D3DX mesh the 3D backdrop draws: a mesh with its materials read from an .x file (text, binary or compressed,
// read with Assimp), its vertex and index buffers made on the caller's device.
//
// How these behave where D3DX leaves room or where ours does less:
// - Every mesh of the file's frames goes into one mesh, placed by its frames' transforms; the subsets are the
//   materials of the file in their order, so subset i is drawn with material i. Polygons are cut into triangles,
//   and vertices that agree in every part are shared.
// - Vertices are always D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1; a file without normals or texture coordinates
//   gives zeros there. Indices are 16-bit up to 65,535 vertices, else 32-bit, whatever the options say.
// - Materials: the file's face colour is the diffuse colour, with its alpha; specular, emissive and power as the
//   file has them; ambient is black, as the file format has none. pTextureFilename is the name as the file writes
//   it, or null when the material has none.
// - Materials that the file names from outside the mesh (references to top-level materials) are not kept in
//   order by the reader; write them inside the mesh's material list.
// - Adjacency and effect instances are not made: those arguments must be null.
// - Paths are the program's own (backslashes, matched case-insensitively as NativePath does).
#pragma once
#include "d3d9.h"
#include "platform/d3d9/d3dx9.h"

constexpr DWORD D3DXMESH_32BIT = 0x001;
constexpr DWORD D3DXMESH_MANAGED = 0x220;

// A counted block of bytes, as D3DX hands out material lists in.
struct ID3DXBuffer : IDirect3DUnknown9
{
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

struct D3DXMATERIAL
{
    D3DMATERIAL9 MatD3D;
    char* pTextureFilename;
};

// The faces of one subset: FaceCount triangles from FaceStart, using vertices VertexStart..+VertexCount.
struct D3DXATTRIBUTERANGE
{
    DWORD AttribId;
    DWORD FaceStart;
    DWORD FaceCount;
    DWORD VertexStart;
    DWORD VertexCount;
};

struct ID3DXMesh : IDirect3DUnknown9
{
    // Draws the faces of one subset with the device's current states; nothing for a subset without faces.
    virtual HRESULT DrawSubset(DWORD attribId) = 0;
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    virtual DWORD GetFVF() = 0;
    // table may be null to ask only for the count (one entry a subset that has faces).
    virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* count) = 0;
};

// D3DXERR_INVALIDDATA for a missing, unreadable or damaged file, or one without triangles; D3DERR_INVALIDCALL for
// missing arguments; the device's own failure when its buffers cannot be made. materials (may be null) receives
// an ID3DXBuffer of numMaterials D3DXMATERIALs whose names live in the same buffer.
HRESULT D3DXLoadMeshFromX(const char* path, DWORD options, IDirect3DDevice9* device, ID3DXBuffer** adjacency,
                          ID3DXBuffer** materials, ID3DXBuffer** effectInstances, DWORD* numMaterials,
                          ID3DXMesh** mesh);
