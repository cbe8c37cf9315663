// Background3D: the slowly turning mesh behind the track screen, the interface's only 3D drawing.
#pragma once
#include <cstdint>
#include <string>

#include "d3d9.h"

struct ID3DXMesh;

class Background3D
{
public:
    // Loads the mesh, its materials and their textures (a program path; textures are looked for in the mesh's
    // folder). What cannot be loaded is alerted and left out, so the backdrop draws what it has.
    Background3D(const char* meshPath, float cameraZ);
    ~Background3D();
    Background3D(const Background3D&) = delete;
    Background3D& operator=(const Background3D&) = delete;

    // Once a frame before Render: moves the animation on and sets the world, view and projection.
    void Update();
    // Draws every subset, then hands the device back in the batch renderer's 2D states.
    void Render();
    // Paused time adds nothing to the turn.
    void SetPaused(bool on);
    void Release();

    // The time the turn has run, without pauses, in milliseconds.
    uint32_t RunningTime() const { return runningTime_; }
    uint32_t MaterialCount() const { return materialCount_; }
    bool HasMesh() const { return mesh_ != nullptr; }
    // Texture i of the materials; null when the material has none or its file did not load.
    IDirect3DTexture9* TextureOf(uint32_t material) const;

    // Radians of turn a millisecond: one turn in about 41.9 minutes.
    static constexpr float kTurnPerMillisecond = 0.0000025f;
    // Depth range of the projection. The near plane must lie in front of the eye for depths to mean anything; the
    // mesh comes no nearer than several units, so one unit costs nothing of it.
    static constexpr float kNearPlane = 1.0f;
    static constexpr float kFarPlane = 1000.0f;

private:
    void LoadTextures(const std::string& meshPath, const void* materialList);

    ID3DXMesh* mesh_ = nullptr;
    D3DMATERIAL9* materials_ = nullptr;
    IDirect3DTexture9** textures_ = nullptr;
    uint32_t materialCount_ = 0;
    float cameraZ_ = 0.0f;
    uint32_t lastTime_ = 0;
    uint32_t runningTime_ = 0;
    uint8_t pausedApplied_ = 0;
    uint8_t pausedRequested_ = 0;
};
