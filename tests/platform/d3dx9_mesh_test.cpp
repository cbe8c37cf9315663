// Meshes read from .x files: subsets in the order of the file's materials, polygons cut into triangles, the
// material records and their texture names, the file's own winding drawn as front faces, and bad files refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/device_fixture.h"
#include "common/test_environment.h"
#include "platform/d3d9/d3dx9_math.h"
#include "platform/d3d9/d3dx9_mesh.h"

namespace {

// A square facing the eye (a quad written clockwise as seen from -z) in material 1, a triangle behind it in
// material 0; material 1 names a texture.
const char* const kTwoMaterials = R"(xof 0303txt 0032
Mesh Square {
 7;
 -1.0;-1.0;0.0;,
 -1.0;1.0;0.0;,
 1.0;1.0;0.0;,
 1.0;-1.0;0.0;,
 0.0;0.0;5.0;,
 1.0;0.0;5.0;,
 0.0;1.0;5.0;;
 2;
 4;0,1,2,3;,
 3;4,6,5;;
 MeshMaterialList {
  2;
  2;
  1,
  0;;
  Material Back {
   0.0;0.0;1.0;0.5;;
   4.0;
   0.1;0.2;0.3;;
   0.0;0.0;0.0;;
  }
  Material Front {
   1.0;0.5;0.0;1.0;;
   12.0;
   0.0;0.0;0.0;;
   0.2;0.2;0.2;;
   TextureFilename { "front.png"; }
  }
 }
 MeshTextureCoords {
  7;
  0.0;1.0;,
  0.0;0.0;,
  1.0;0.0;,
  1.0;1.0;,
  0.0;0.0;,
  0.0;0.0;,
  0.0;0.0;;
 }
}
)";

// Owns what a load hands out. The pointers start null and stay null after a refused load, so the
// teardown works whether or not a test got a mesh.
class MeshTest : public DeviceTest
{
protected:
    void TearDown() override
    {
        // The mesh and the material buffer go before the base class takes the device down, because
        // both come from a load on that device.
        if (mesh_)
            mesh_->Release();
        if (materials_)
            materials_->Release();
        DeviceTest::TearDown();
    }

    HRESULT Load(const std::string& name, const std::string& contents)
    {
        // The file is written under the test folder, but the loader gets the bare name, so these
        // tests also rely on the loader finding relative names there. Call this once per test: a
        // second load would overwrite the two pointers without releasing what they hold.
        WriteWholeFile(TestFolder() + name, contents);
        return D3DXLoadMeshFromX(name.c_str(), D3DXMESH_MANAGED, device_, nullptr, &materials_, nullptr, &count_,
                                 &mesh_);
    }
    const D3DXMATERIAL& Material(DWORD i) const
    {
        // The buffer is one packed array of material records in file order. It needs a successful
        // Load first and an index below count_, as nothing here checks either.
        return static_cast<const D3DXMATERIAL*>(materials_->GetBufferPointer())[i];
    }

    ID3DXMesh* mesh_ = nullptr;
    ID3DXBuffer* materials_ = nullptr;
    DWORD count_ = 0;
};

TEST_F(MeshTest, SubsetsFollowTheMaterialsOfTheFile)
{
    ASSERT_EQ(Load("Meshes/square.x", kTwoMaterials), D3D_OK);
    ASSERT_NE(mesh_, nullptr);
    EXPECT_EQ(count_, 2u);
    // The file lists two polygons: four corners give two triangles and three corners give one,
    // three in all.
    EXPECT_EQ(mesh_->GetNumFaces(), 3u) << "the quad becomes two triangles";
    // The file holds positions and texture coordinates but no normals, so the normal in this
    // format is one the loader adds.
    EXPECT_EQ(mesh_->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    DWORD ranges = 0;
    // With a null table the call reports just the number of ranges, which sizes the vector for the
    // second call.
    ASSERT_EQ(mesh_->GetAttributeTable(nullptr, &ranges), D3D_OK);
    ASSERT_EQ(ranges, 2u);
    std::vector<D3DXATTRIBUTERANGE> table(ranges);
    ASSERT_EQ(mesh_->GetAttributeTable(table.data(), &ranges), D3D_OK);
    // The file gives the quad first, with material 1, and the triangle second, with material 0.
    // The table runs by material instead: subset 0 holds one face, so subset 1 starts at face 1
    // and holds the quad's two.
    EXPECT_EQ(table[0].AttribId, 0u);
    EXPECT_EQ(table[0].FaceCount, 1u);
    EXPECT_EQ(table[1].AttribId, 1u);
    EXPECT_EQ(table[1].FaceStart, 1u);
    EXPECT_EQ(table[1].FaceCount, 2u);

    const D3DXMATERIAL& back = Material(0);
    // A material in the file reads diffuse with alpha, power, specular, emissive. For Back,
    // 0.0;0.0;1.0;0.5 gives blue 1 and alpha 0.5, then 4.0 is the power and 0.1;0.2;0.3 gives
    // specular green 0.2.
    EXPECT_FLOAT_EQ(back.MatD3D.Diffuse.b, 1.0f);
    EXPECT_FLOAT_EQ(back.MatD3D.Diffuse.a, 0.5f);
    EXPECT_FLOAT_EQ(back.MatD3D.Specular.g, 0.2f);
    EXPECT_FLOAT_EQ(back.MatD3D.Power, 4.0f);
    // A material without a texture has a null name, not an empty string, so callers must test the
    // pointer before reading it.
    EXPECT_EQ(back.pTextureFilename, nullptr);
    const D3DXMATERIAL& front = Material(1);
    EXPECT_FLOAT_EQ(front.MatD3D.Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(front.MatD3D.Emissive.r, 0.2f);
    ASSERT_NE(front.pTextureFilename, nullptr);
    EXPECT_STREQ(front.pTextureFilename, "front.png");
}

TEST_F(MeshTest, TheFilesClockwiseFacesAreDrawnAndTheirBacksCulled)
{
    ASSERT_EQ(Load("square.x", kTwoMaterials), D3D_OK);
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    const D3DXVECTOR3 eye{0.0f, 0.0f, -4.0f};
    const D3DXVECTOR3 at{0.0f, 0.0f, 0.0f};
    const D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMATRIX projection;
    // The angle is 45 degrees. At distance 4 the view reaches about 1.66 up and down from the
    // centre, so the square, which reaches 1, covers the middle pixel and leaves a border.
    D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, 1.0f, 1.0f, 100.0f);
    device_->SetTransform(D3DTS_WORLD, &world);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    // With lighting off and no colour in the vertices the faces come out plain white, so the pixel
    // checks below can be exact.
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(mesh_->DrawSubset(1), D3D_OK);
    EXPECT_EQ(mesh_->DrawSubset(7), D3D_OK) << "a subset without faces draws nothing";
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_TRUE(ColoursNear(0xFFFFFFFF, PixelAt(kWidth / 2, kHeight / 2), 0)) << "the square faces the eye";

    // Turned round, the same square shows its back, which is culled.
    D3DXMatrixRotationY(&world, 3.14159265f);
    // The half turn about y keeps the square in the plane z = 0 and over the middle pixel. Only
    // its winding on the screen is reversed, so a black pixel means it was culled and not that it
    // moved out of view.
    device_->SetTransform(D3DTS_WORLD, &world);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(mesh_->DrawSubset(1), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_TRUE(ColoursNear(0xFF000000, PixelAt(kWidth / 2, kHeight / 2), 0));
}

struct RefusedCase
{
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters and digits.
    const char* name;
    const char* contents; // null: no file at all
};

// Takes the device and the load outputs from MeshTest and adds the parameter, so each refused file
// runs as a test of its own with fresh null outputs.
class MeshRefusal : public MeshTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(MeshRefusal, IsInvalidDataAndNoMesh)
{
    const RefusedCase& c = GetParam();
    HRESULT hr;
    if (c.contents) {
        hr = Load("bad.x", c.contents);
    } else {
        // Load would create the file it is asked to read, so the missing file goes straight to the
        // loader.
        hr = D3DXLoadMeshFromX("Meshes\\missing.x", D3DXMESH_MANAGED, device_, nullptr, &materials_, nullptr, &count_,
                               &mesh_);
    }
    EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
    // A refused load must leave no half-made output behind: the teardown releases whatever is not
    // null.
    EXPECT_EQ(mesh_, nullptr);
    EXPECT_EQ(materials_, nullptr);
    EXPECT_EQ(count_, 0u);
}

// The cases stop at different points: no file, no xof header, a vertex list that promises three
// points and ends inside the first, and a well-formed mesh with zero vertices and zero faces,
// which is refused all the same.
INSTANTIATE_TEST_SUITE_P(Files, MeshRefusal,
                         ::testing::Values(RefusedCase{"Missing", nullptr},
                                           RefusedCase{"NotAMeshFile", "this is no mesh\n"},
                                           RefusedCase{"CutShort", "xof 0303txt 0032\nMesh Cut {\n 3;\n 0.0;0.0;"},
                                           RefusedCase{"NoFaces", "xof 0303txt 0032\nMesh Empty {\n 0;;\n 0;;\n}\n"}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// No device is created here, since the null device is the argument under test.
TEST(MeshArguments, MissingArgumentsAreRefused)
{
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXLoadMeshFromX("a.x", 0, nullptr, nullptr, nullptr, nullptr, nullptr, &mesh), D3DERR_INVALIDCALL);
    EXPECT_EQ(mesh, nullptr);
}

} // namespace
