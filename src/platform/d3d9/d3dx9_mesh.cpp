// Meshes from .x files on Assimp, in the buffers of the caller's device.
#include "platform/d3d9/d3dx9_mesh.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/gl_resource9.h"
#include "platform/files/paths.h"

namespace {

// Turns a model file into one indexed triangle mesh that is drawn a material at a time. The loader
// has Assimp read the scene, flattens its node tree into a single vertex and index list grouped by
// material, copies both lists into device buffers and hands those to the mesh object, which
// releases them at its end. The material list is built from the same scene, so a subset's id is
// also the position of its record. The importer owns the scene, so everything kept is copied out
// before the loader returns.
struct MeshVertex
{
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
// Eight floats of 4 bytes, in the order the vertex format demands: position, normal, texture
// coordinates. The struct is copied raw into the vertex buffer and its size is the stream stride,
// so padding or a reordered field would garble the drawing.
static_assert(sizeof(MeshVertex) == 32);
constexpr DWORD kMeshVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
constexpr DWORD kMaxVertices16 = 0xFFFF;

// A block whose size is fixed at construction. The vector is not resized afterwards, so pointers
// into it, such as the texture names in a material list, hold for as long as the object lives.
class D3DXMemoryBuffer final : public GLCounted<ID3DXBuffer>
{
public:
    explicit D3DXMemoryBuffer(size_t size) : bytes_(size) {}
    void* GetBufferPointer() override { return bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    std::vector<unsigned char> bytes_;
};

class D3DXIndexedMesh final : public GLCounted<ID3DXMesh>
{
public:
    D3DXIndexedMesh(IDirect3DDevice9* device, IDirect3DVertexBuffer9* vertices, IDirect3DIndexBuffer9* indices,
                    DWORD vertexCount, DWORD faceCount, std::vector<D3DXATTRIBUTERANGE> subsets)
        : device_(device), vertices_(vertices), indices_(indices), vertexCount_(vertexCount), faceCount_(faceCount),
          subsets_(std::move(subsets))
    {
        // The caller keeps its own device reference, so the mesh adds one. The two buffers get no
        // AddRef: the references made at their creation pass to the mesh.
        device_->AddRef();
    }

    // Draws the first range with this id and stops at the first device call that fails. The vertex
    // format, stream 0 and index buffer stay set on the device afterwards.
    HRESULT DrawSubset(DWORD attribId) override
    {
        for (const D3DXATTRIBUTERANGE& range : subsets_) {
            if (range.AttribId != attribId)
                continue;
            HRESULT hr = device_->SetFVF(kMeshVertexFormat);
            if (SUCCEEDED(hr))
                hr = device_->SetStreamSource(0, vertices_, 0, sizeof(MeshVertex));
            if (SUCCEEDED(hr))
                hr = device_->SetIndices(indices_);
            // The base vertex is 0 because the indices already count from the start of the whole
            // vertex list. Three indices make a face, so a subset with FaceStart 10 begins at
            // index 30.
            if (SUCCEEDED(hr))
                hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, range.VertexStart, range.VertexCount,
                                                   range.FaceStart * 3, range.FaceCount);
            return hr;
        }
        // A material without triangles has no range, so an unmatched id counts as success.
        return D3D_OK;
    }
    DWORD GetNumFaces() override { return faceCount_; }
    DWORD GetNumVertices() override { return vertexCount_; }
    DWORD GetFVF() override { return kMeshVertexFormat; }
    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* count) override
    {
        // The incoming value of count is not read as a capacity: a caller that passes table must
        // already have room for every range, learnt from a first call with a null table.
        if (!count)
            return D3DERR_INVALIDCALL;
        *count = static_cast<DWORD>(subsets_.size());
        if (table)
            std::memcpy(table, subsets_.data(), subsets_.size() * sizeof(D3DXATTRIBUTERANGE));
        return D3D_OK;
    }

private:
    ~D3DXIndexedMesh() override
    {
        // Gives back the two references taken over and the one added, the device last because the
        // buffers were made on it.
        indices_->Release();
        vertices_->Release();
        device_->Release();
    }

    IDirect3DDevice9* device_;
    IDirect3DVertexBuffer9* vertices_;
    IDirect3DIndexBuffer9* indices_;
    DWORD vertexCount_;
    DWORD faceCount_;
    std::vector<D3DXATTRIBUTERANGE> subsets_;
};

// The file's meshes gathered by material: one vertex list, and the triangles of each material in turn.
struct GatheredMesh
{
    std::vector<MeshVertex> vertices;
    // Three to a triangle, each counting from the start of vertices rather than from its own mesh.
    std::vector<uint32_t> indices;
    std::vector<D3DXATTRIBUTERANGE> subsets;
};

// Places one vertex in the space of the whole model; the texture coordinates pass through
// unchanged.
void Transform(const aiMatrix4x4& m, MeshVertex* v)
{
    const aiVector3D p = m * aiVector3D(v->x, v->y, v->z);
    // The 3x3 part leaves out the translation, which must not shift a direction. Scaling in the
    // frame changes the length, hence the division below; a zero normal stays zero.
    aiVector3D n = aiMatrix3x3(m) * aiVector3D(v->nx, v->ny, v->nz);
    const float length = n.Length();
    if (length > 0.0f)
        n /= length;
    *v = {p.x, p.y, p.z, n.x, n.y, n.z, v->u, v->v};
}

// Appends the triangles of one Assimp mesh, placed by its frame.
void AppendMesh(const aiMesh& mesh, const aiMatrix4x4& placement, GatheredMesh* out)
{
    // Offset from this mesh's own numbering to the shared list: with 100 vertices already
    // gathered, its index 5 becomes 105.
    const auto first = static_cast<uint32_t>(out->vertices.size());
    for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
        // Starts at zero, which is what remains where the mesh has no normals or texture
        // coordinates.
        MeshVertex v{};
        v.x = mesh.mVertices[i].x;
        v.y = mesh.mVertices[i].y;
        v.z = mesh.mVertices[i].z;
        if (mesh.mNormals) {
            v.nx = mesh.mNormals[i].x;
            v.ny = mesh.mNormals[i].y;
            v.nz = mesh.mNormals[i].z;
        }
        if (mesh.mTextureCoords[0]) {
            v.u = mesh.mTextureCoords[0][i].x;
            v.v = mesh.mTextureCoords[0][i].y;
        }
        Transform(placement, &v);
        out->vertices.push_back(v);
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        // Points and lines have no place in a triangle list.
        if (face.mNumIndices != 3)
            continue;
        // All three indices are checked before the first is stored, so a bad face is dropped whole
        // and the index count stays a multiple of 3, as the face counts in Gather need.
        if (face.mIndices[0] >= mesh.mNumVertices || face.mIndices[1] >= mesh.mNumVertices ||
            face.mIndices[2] >= mesh.mNumVertices)
            continue;
        for (unsigned k = 0; k < 3; ++k)
            out->indices.push_back(first + face.mIndices[k]);
    }
}

// One use of a mesh by a node. The pointer borrows from the scene, and a mesh used by several
// nodes is listed once for each, with its own placement.
struct PlacedMesh
{
    const aiMesh* mesh;
    aiMatrix4x4 placement;
};

void CollectMeshes(const aiScene& scene, const aiNode& node, const aiMatrix4x4& parent,
                   std::vector<PlacedMesh>* out, int depth)
{
    // A frame hierarchy deeper than this is a damaged file, not a mesh.
    constexpr int kMaxFrameDepth = 256;
    if (depth > kMaxFrameDepth)
        return;
    // Assimp multiplies matrix by column vector, so the node's own transform applies first and its
    // parents' after it.
    const aiMatrix4x4 placement = parent * node.mTransformation;
    for (unsigned i = 0; i < node.mNumMeshes; ++i)
        if (node.mMeshes[i] < scene.mNumMeshes && scene.mMeshes[node.mMeshes[i]])
            out->push_back({scene.mMeshes[node.mMeshes[i]], placement});
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        if (node.mChildren[i])
            CollectMeshes(scene, *node.mChildren[i], placement, out, depth + 1);
}

// Goes through the placed meshes once per material, so that each material's triangles lie
// together. An Assimp mesh has a single material, so it is never split. If material 0 has 12
// triangles and material 1 has 20, the second range starts at face 12 and counts 20.
GatheredMesh Gather(const aiScene& scene)
{
    std::vector<PlacedMesh> placed;
    if (scene.mRootNode)
        CollectMeshes(scene, *scene.mRootNode, aiMatrix4x4(), &placed, 0);
    GatheredMesh out;
    for (unsigned material = 0; material < scene.mNumMaterials; ++material) {
        D3DXATTRIBUTERANGE range{};
        range.AttribId = material;
        range.FaceStart = static_cast<DWORD>(out.indices.size() / 3);
        range.VertexStart = static_cast<DWORD>(out.vertices.size());
        for (const PlacedMesh& p : placed)
            if (p.mesh->mMaterialIndex == material)
                AppendMesh(*p.mesh, p.placement, &out);
        range.FaceCount = static_cast<DWORD>(out.indices.size() / 3) - range.FaceStart;
        range.VertexCount = static_cast<DWORD>(out.vertices.size()) - range.VertexStart;
        // Ids keep the material's number when an empty one is skipped, so they can have gaps: with
        // material 1 empty, the table goes from 0 to 2.
        if (range.FaceCount > 0)
            out.subsets.push_back(range);
    }
    return out;
}

D3DCOLORVALUE ColourOf(const aiMaterial& material, const char* key, unsigned type, unsigned index)
{
    // This opaque black stands when the material lacks the property, as the result of Get is not
    // checked.
    aiColor4D colour(0.0f, 0.0f, 0.0f, 1.0f);
    material.Get(key, type, index, colour);
    return {colour.r, colour.g, colour.b, colour.a};
}

// The material list as D3DX hands it out: the records first, then their texture names.
ID3DXBuffer* MakeMaterialList(const aiScene& scene)
{
    std::vector<std::string> names(scene.mNumMaterials);
    std::vector<bool> hasName(scene.mNumMaterials, false);
    // The first pass adds up the records and each name with its terminator, so that one allocation
    // holds everything and the name pointers set later do not move.
    size_t size = sizeof(D3DXMATERIAL) * scene.mNumMaterials;
    for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
        aiString texture;
        if (scene.mMaterials[i] && scene.mMaterials[i]->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS) {
            names[i] = texture.C_Str();
            hasName[i] = true;
            size += names[i].size() + 1;
        }
    }
    auto* buffer = new D3DXMemoryBuffer(size);
    auto* records = static_cast<D3DXMATERIAL*>(buffer->GetBufferPointer());
    // The names start right behind the last record, and text moves on past each one copied.
    char* text = reinterpret_cast<char*>(records + scene.mNumMaterials);
    for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
        D3DXMATERIAL& record = records[i];
        record = D3DXMATERIAL{};
        if (const aiMaterial* material = scene.mMaterials[i]) {
            record.MatD3D.Diffuse = ColourOf(*material, AI_MATKEY_COLOR_DIFFUSE);
            record.MatD3D.Specular = ColourOf(*material, AI_MATKEY_COLOR_SPECULAR);
            record.MatD3D.Emissive = ColourOf(*material, AI_MATKEY_COLOR_EMISSIVE);
            float power = 0.0f;
            material->Get(AI_MATKEY_SHININESS, power);
            record.MatD3D.Power = power;
        }
        // hasName tells an empty name from none: the first gets a pointer to an empty string, the
        // second keeps null.
        if (hasName[i]) {
            std::memcpy(text, names[i].c_str(), names[i].size() + 1);
            record.pTextureFilename = text;
            text += names[i].size() + 1;
        }
    }
    return buffer;
}

template <class Index>
void CopyIndices(const std::vector<uint32_t>& indices, void* to)
{
    auto* out = static_cast<Index*>(to);
    for (size_t i = 0; i < indices.size(); ++i)
        out[i] = static_cast<Index>(indices[i]);
}

// Creates and fills both buffers. On success the caller owns a reference to each; on failure both
// pointers are null. hr carries through the steps, so a failure skips the rest and reaches the
// clean-up.
HRESULT MakeBuffers(IDirect3DDevice9* device, const GatheredMesh& gathered, DWORD options,
                    IDirect3DVertexBuffer9** vertices, IDirect3DIndexBuffer9** indices)
{
    const D3DPOOL pool = (options & D3DXMESH_MANAGED) ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
    const UINT vertexBytes = static_cast<UINT>(gathered.vertices.size() * sizeof(MeshVertex));
    HRESULT hr = device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, kMeshVertexFormat, pool, vertices,
                                            nullptr);
    if (FAILED(hr))
        return hr;
    // With 65,535 vertices the highest index is 65,534, which still fits 16 bits, so the narrowing
    // copy below loses nothing.
    const bool wide = gathered.vertices.size() > kMaxVertices16;
    const UINT indexBytes = static_cast<UINT>(gathered.indices.size() * (wide ? 4 : 2));
    hr = device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, pool,
                                   indices, nullptr);
    void* data = nullptr;
    if (SUCCEEDED(hr) && SUCCEEDED(hr = (*vertices)->Lock(0, 0, &data, 0))) {
        std::memcpy(data, gathered.vertices.data(), vertexBytes);
        (*vertices)->Unlock();
    }
    if (SUCCEEDED(hr) && SUCCEEDED(hr = (*indices)->Lock(0, 0, &data, 0))) {
        if (wide)
            CopyIndices<uint32_t>(gathered.indices, data);
        else
            CopyIndices<uint16_t>(gathered.indices, data);
        (*indices)->Unlock();
    }
    if (FAILED(hr)) {
        // The index buffer may be what failed to be made, so it is tested; the vertex buffer
        // exists by now.
        if (*indices)
            (*indices)->Release();
        (*vertices)->Release();
        *indices = nullptr;
        *vertices = nullptr;
    }
    return hr;
}

} // namespace

HRESULT D3DXLoadMeshFromX(const char* path, DWORD options, IDirect3DDevice9* device, ID3DXBuffer** adjacency,
                          ID3DXBuffer** materials, ID3DXBuffer** effectInstances, DWORD* numMaterials,
                          ID3DXMesh** mesh)
{
    if (!path || !device || !mesh || adjacency || effectInstances)
        return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    if (materials)
        *materials = nullptr;
    if (numMaterials)
        *numMaterials = 0;

    Assimp::Importer importer;
    // The file's own left-handed coordinates, clockwise faces and top-down texture rows, as Direct3D draws them.
    const aiScene* scene = importer.ReadFile(NativePath(path), aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                                                   aiProcess_ConvertToLeftHanded);
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE))
        return D3DXERR_INVALIDDATA;
    const GatheredMesh gathered = Gather(*scene);
    // Stops here so that no buffer of zero bytes is asked for.
    if (gathered.indices.empty())
        return D3DXERR_INVALIDDATA;

    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    const HRESULT hr = MakeBuffers(device, gathered, options, &vertices, &indices);
    if (FAILED(hr))
        return hr;
    *mesh = new D3DXIndexedMesh(device, vertices, indices, static_cast<DWORD>(gathered.vertices.size()),
                                static_cast<DWORD>(gathered.indices.size() / 3), gathered.subsets);
    // Made after the last step that can return a failure, so no error return has a material list
    // to release.
    if (materials)
        *materials = MakeMaterialList(*scene);
    if (numMaterials)
        *numMaterials = scene->mNumMaterials;
    return D3D_OK;
}
