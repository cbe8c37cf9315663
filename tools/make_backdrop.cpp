// Writes the mesh that turns behind the track screen, a text .x file, with the two textures it names.
// Usage: make_backdrop <output folder>   (writes bigbackground.x, backdrop_body.png and backdrop_seam.png there)
//
// The shape is a rounded, tilted cube: convex, so that culling alone draws it right without a depth buffer. Its
// faces take a dark slate texture with a fine grid; the cells along its rounded edges form a second subset in the
// skin's amber, so the turn shows as a slowly changing outline of light.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/d3d9/d3dx9_math.h"

namespace {

constexpr float kPi = 3.14159265f;
// Cells along each side of a cube face: 6 x 18 x 18 x 2 = 3,888 triangles.
constexpr int kCells = 18;
constexpr float kRadius = 2.7f;
// The shape is the unit ball of this norm: 2 is a sphere, larger values come nearer a cube, and every value of at
// least 1 keeps it convex.
constexpr float kNorm = 4.0f;
constexpr float kTiltX = 0.61f; // about 35 degrees
constexpr float kTiltZ = 0.44f; // about 25 degrees

using Vector = D3DXVECTOR3;

// A point of the cube's surface moved onto the rounded shape.
Vector Rounded(const Vector& c)
{
    const float length = std::pow(std::pow(std::fabs(c.x), kNorm) + std::pow(std::fabs(c.y), kNorm) +
                                      std::pow(std::fabs(c.z), kNorm),
                                  1.0f / kNorm);
    return {c.x / length, c.y / length, c.z / length};
}

Vector Tilted(const Vector& v)
{
    const float cx = std::cos(kTiltX), sx = std::sin(kTiltX);
    const Vector a{v.x, v.y * cx - v.z * sx, v.y * sx + v.z * cx};
    const float cz = std::cos(kTiltZ), sz = std::sin(kTiltZ);
    return {a.x * cz - a.y * sz, a.x * sz + a.y * cz, a.z};
}

struct Vertex
{
    Vector position;
    float u, v;
};

struct Mesh
{
    std::vector<Vertex> vertices;
    std::vector<int> faces; // three indices a face
    std::vector<int> materials;
};

// One face of the cube as a grid of cells: the outermost ring of cells is the edge (material 1), the rest the face.
void AddCubeFace(Mesh& mesh, const Vector& normal, const Vector& across, const Vector& down)
{
    const int first = static_cast<int>(mesh.vertices.size());
    for (int j = 0; j <= kCells; ++j) {
        for (int i = 0; i <= kCells; ++i) {
            const float s = 2.0f * static_cast<float>(i) / kCells - 1.0f;
            const float t = 2.0f * static_cast<float>(j) / kCells - 1.0f;
            const Vector c{normal.x + across.x * s + down.x * t, normal.y + across.y * s + down.y * t,
                           normal.z + across.z * s + down.z * t};
            const Vector p = Tilted(Rounded(c));
            mesh.vertices.push_back({{p.x * kRadius, p.y * kRadius, p.z * kRadius},
                                     static_cast<float>(i) / kCells, static_cast<float>(j) / kCells});
        }
    }
    const int row = kCells + 1;
    auto addFace = [&](int a, int b, int c, int material) {
        const Vector pa = mesh.vertices[a].position;
        const Vector pb = mesh.vertices[b].position;
        const Vector pc = mesh.vertices[c].position;
        // Front faces run clockwise seen from outside; the shape is convex about its centre.
        const Vector centre{(pa.x + pb.x + pc.x) / 3, (pa.y + pb.y + pc.y) / 3, (pa.z + pb.z + pc.z) / 3};
        Vector ab, ac, normal;
        D3DXVec3Cross(&normal, D3DXVec3Subtract(&ab, &pb, &pa), D3DXVec3Subtract(&ac, &pc, &pa));
        if (D3DXVec3Dot(&normal, &centre) < 0)
            std::swap(b, c);
        mesh.faces.insert(mesh.faces.end(), {a, b, c});
        mesh.materials.push_back(material);
    };
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            const int a = first + j * row + i;
            const int material = i == 0 || j == 0 || i == kCells - 1 || j == kCells - 1 ? 1 : 0;
            addFace(a, a + 1, a + row, material);
            addFace(a + 1, a + row + 1, a + row, material);
        }
    }
}

Mesh MakeShape()
{
    Mesh mesh;
    AddCubeFace(mesh, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    AddCubeFace(mesh, {-1, 0, 0}, {0, 0, -1}, {0, -1, 0});
    AddCubeFace(mesh, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
    AddCubeFace(mesh, {0, -1, 0}, {1, 0, 0}, {0, 0, -1});
    AddCubeFace(mesh, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0});
    AddCubeFace(mesh, {0, 0, -1}, {1, 0, 0}, {0, -1, 0});
    return mesh;
}

// Normals from the faces around each vertex, outward.
std::vector<Vector> VertexNormals(const Mesh& mesh)
{
    std::vector<Vector> normals(mesh.vertices.size(), Vector{0, 0, 0});
    for (size_t f = 0; f + 2 < mesh.faces.size(); f += 3) {
        const Vector& pa = mesh.vertices[mesh.faces[f]].position;
        Vector ab, ac, n;
        D3DXVec3Cross(&n, D3DXVec3Subtract(&ab, &mesh.vertices[mesh.faces[f + 1]].position, &pa),
                      D3DXVec3Subtract(&ac, &mesh.vertices[mesh.faces[f + 2]].position, &pa));
        for (int k = 0; k < 3; ++k) {
            Vector& to = normals[mesh.faces[f + k]];
            to = {to.x + n.x, to.y + n.y, to.z + n.z};
        }
    }
    for (Vector& n : normals)
        D3DXVec3Normalize(&n, &n);
    return normals;
}

bool WriteMesh(const std::string& path, const Mesh& mesh)
{
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out)
        return false;
    const size_t faceCount = mesh.faces.size() / 3;
    std::fprintf(out, "xof 0303txt 0032\n\n// The track screen's backdrop: a rounded cube with lit edges.\n");
    std::fprintf(out, "Mesh Backdrop {\n %zu;\n", mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector& p = mesh.vertices[i].position;
        std::fprintf(out, " %.5f;%.5f;%.5f;%s\n", p.x, p.y, p.z, i + 1 < mesh.vertices.size() ? "," : ";");
    }
    std::fprintf(out, " %zu;\n", faceCount);
    for (size_t f = 0; f < faceCount; ++f)
        std::fprintf(out, " 3;%d,%d,%d;%s\n", mesh.faces[f * 3], mesh.faces[f * 3 + 1], mesh.faces[f * 3 + 2],
                     f + 1 < faceCount ? "," : ";");

    std::fprintf(out, " MeshMaterialList {\n  2;\n  %zu;\n", faceCount);
    for (size_t f = 0; f < faceCount; ++f)
        std::fprintf(out, "  %d%s\n", mesh.materials[f], f + 1 < faceCount ? "," : ";");
    // face colour RGBA; power; specular RGB; emissive RGB
    std::fprintf(out, "  Material Body {\n   0.62;0.68;0.80;1.0;;\n   8.0;\n   0.2;0.2;0.2;;\n   0.0;0.0;0.0;;\n"
                      "   TextureFilename { \"backdrop_body.png\"; }\n  }\n");
    std::fprintf(out, "  Material Seam {\n   1.0;0.86;0.62;1.0;;\n   16.0;\n   0.4;0.3;0.2;;\n   0.0;0.0;0.0;;\n"
                      "   TextureFilename { \"backdrop_seam.png\"; }\n  }\n }\n");

    const std::vector<Vector> normals = VertexNormals(mesh);
    std::fprintf(out, " MeshNormals {\n  %zu;\n", normals.size());
    for (size_t i = 0; i < normals.size(); ++i)
        std::fprintf(out, "  %.5f;%.5f;%.5f;%s\n", normals[i].x, normals[i].y, normals[i].z,
                     i + 1 < normals.size() ? "," : ";");
    std::fprintf(out, "  %zu;\n", faceCount);
    for (size_t f = 0; f < faceCount; ++f)
        std::fprintf(out, "  3;%d,%d,%d;%s\n", mesh.faces[f * 3], mesh.faces[f * 3 + 1], mesh.faces[f * 3 + 2],
                     f + 1 < faceCount ? "," : ";");
    std::fprintf(out, " }\n");

    std::fprintf(out, " MeshTextureCoords {\n  %zu;\n", mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
        std::fprintf(out, "  %.5f;%.5f;%s\n", mesh.vertices[i].u, mesh.vertices[i].v,
                     i + 1 < mesh.vertices.size() ? "," : ";");
    std::fprintf(out, " }\n}\n");
    return std::fclose(out) == 0;
}

struct Texture
{
    int width;
    int height;
    std::vector<uint8_t> rgb;

    void Set(int x, int y, float r, float g, float b)
    {
        uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        p[0] = static_cast<uint8_t>(std::clamp(r, 0.0f, 255.0f));
        p[1] = static_cast<uint8_t>(std::clamp(g, 0.0f, 255.0f));
        p[2] = static_cast<uint8_t>(std::clamp(b, 0.0f, 255.0f));
    }
    bool Write(const std::string& path) const
    {
        return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
    }
};

// Slate with a fine grid, lighter towards the rim of each cube face, so the turning faces show their depth.
Texture BodyTexture()
{
    Texture t{128, 128, std::vector<uint8_t>(128 * 128 * 3)};
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / t.width * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / t.height * 2.0f - 1.0f;
            const float rim = std::max(std::fabs(dx), std::fabs(dy));
            const bool line = x % 16 == 8 || y % 16 == 8;
            const float shade = (0.55f + 0.45f * rim * rim) * (line ? 1.6f : 1.0f);
            t.Set(x, y, 58 * shade, 72 * shade, 96 * shade);
        }
    }
    return t;
}

// Amber with a soft diagonal ripple: the rounded edges.
Texture SeamTexture()
{
    Texture t{64, 64, std::vector<uint8_t>(64 * 64 * 3)};
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) {
            const float ripple = 0.8f + 0.2f * std::sin(static_cast<float>(x + y) * kPi / 8.0f);
            t.Set(x, y, 204 * ripple, 132 * ripple, 46 * ripple);
        }
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_backdrop <output folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const Mesh mesh = MakeShape();
    if (!WriteMesh(folder + "bigbackground.x", mesh) || !BodyTexture().Write(folder + "backdrop_body.png") ||
        !SeamTexture().Write(folder + "backdrop_seam.png")) {
        std::fprintf(stderr, "make_backdrop: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
