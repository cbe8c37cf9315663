// The 3D backdrop with the shipped mesh on Mesa: it draws and gives the device back in its 2D states, a pause of
// ten seconds continues the turn where it stopped, and a missing mesh or texture is alerted while the rest draws.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/gfx_fixture.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "gfx/background_3d.h"
#include "gfx/batch_renderer.h"
#include "platform/d3d9/d3dx9_math.h"
#include "platform/time/timer.h"

namespace {

constexpr D3DCOLOR kGround = 0xFF161A22;
constexpr const char* kMeshPath = "Meshes\\bigbackground.x";

DWORD g_now = 1000000;

DWORD TestClock()
{
    return g_now;
}

class BackdropTest : public GfxTest
{
protected:
    void SetUp() override
    {
        windowWidth_ = 256;
        windowHeight_ = 192;
        g_now = 1000000;
        SetTimeSource(TestClock);
        // A copy of the shipped mesh, so that a test may take a file away.
        std::filesystem::copy(std::string(PULSEMILL_STAGE_DIR) + "/Meshes", TestFolder() + "Meshes");
        GfxTest::SetUp();
    }
    void TearDown() override
    {
        GfxTest::TearDown();
        SetTimeSource(nullptr);
    }

    // One frame: the ground, then the backdrop when there is one.
    std::vector<uint32_t> Frame(Background3D* backdrop)
    {
        EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kGround, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device_->BeginScene(), D3D_OK);
        if (backdrop) {
            backdrop->Update();
            backdrop->Render();
        }
        EXPECT_EQ(device_->EndScene(), D3D_OK);
        return Pixels();
    }
    static size_t PixelsOffGround(const std::vector<uint32_t>& pixels)
    {
        size_t off = 0;
        for (uint32_t p : pixels)
            off += (p & 0xFFFFFF) != (kGround & 0xFFFFFF);
        return off;
    }
    DWORD State(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0;
        EXPECT_EQ(device_->GetRenderState(state, &value), D3D_OK);
        return value;
    }
};

TEST_F(BackdropTest, TheShippedMeshLoadsWithBothTextures)
{
    Background3D backdrop(kMeshPath, -16.5f);
    EXPECT_TRUE(backdrop.HasMesh());
    ASSERT_EQ(backdrop.MaterialCount(), 2u);
    EXPECT_NE(backdrop.TextureOf(0), nullptr);
    EXPECT_NE(backdrop.TextureOf(1), nullptr);
    EXPECT_EQ(LogLinesWith("Could not"), 0);
}

TEST_F(BackdropTest, AFrameWithTheBackdropDiffersAndThe2DStatesComeBack)
{
    EXPECT_EQ(PixelsOffGround(Frame(nullptr)), 0u);
    Background3D backdrop(kMeshPath, -16.5f);
    const std::vector<uint32_t> drawn = Frame(&backdrop);
    // The shape fills a good part of the middle of the screen.
    EXPECT_GT(PixelsOffGround(drawn), drawn.size() / 10);
    EXPECT_NE(drawn[static_cast<size_t>(96) * 256 + 128] & 0xFFFFFF, kGround & 0xFFFFFF);
    EXPECT_EQ(State(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE));
    EXPECT_EQ(State(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
    EXPECT_EQ(State(D3DRS_AMBIENT), 0u);
    EXPECT_EQ(State(D3DRS_DIFFUSEMATERIALSOURCE), static_cast<DWORD>(D3DMCS_COLOR1));
    DWORD format = 0;
    EXPECT_EQ(device_->GetFVF(&format), D3D_OK);
    EXPECT_EQ(format, BATCH_VERTEX_FORMAT);
}

TEST_F(BackdropTest, TheProjectionHasAPositiveNearPlane)
{
    Background3D backdrop(kMeshPath, -16.5f);
    backdrop.Update();
    D3DMATRIX projection{};
    ASSERT_EQ(device_->GetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
    // A point on the near plane lands on depth 0, one on the far plane on depth 1.
    const auto depth = [&](float z) { return (z * projection._33 + projection._43) / z; };
    EXPECT_NEAR(depth(Background3D::kNearPlane), 0.0f, 1e-5f);
    EXPECT_NEAR(depth(Background3D::kFarPlane), 1.0f, 1e-5f);
    EXPECT_GT(Background3D::kNearPlane, 0.0f);
}

TEST_F(BackdropTest, TenSecondsOfPauseContinueTheTurnWhereItStopped)
{
    Background3D backdrop(kMeshPath, -16.5f);
    // Far enough into the turn that the shape stands visibly otherwise than at the start.
    g_now += 200000;
    const std::vector<uint32_t> beforePause = Frame(&backdrop);
    EXPECT_EQ(backdrop.RunningTime(), 200000u);
    backdrop.SetPaused(true);
    Frame(&backdrop);
    g_now += 10000;
    const std::vector<uint32_t> paused = Frame(&backdrop);
    EXPECT_EQ(backdrop.RunningTime(), 200000u);
    EXPECT_EQ(paused, beforePause) << "nothing turns while paused";
    backdrop.SetPaused(false);
    EXPECT_EQ(Frame(&backdrop), beforePause) << "resuming goes on from the same turn";
    g_now += 500;
    Frame(&backdrop);
    EXPECT_EQ(backdrop.RunningTime(), 200500u);
    D3DMATRIX world{};
    ASSERT_EQ(device_->GetTransform(D3DTS_WORLD, &world), D3D_OK);
    const float angle = 200500.0f * Background3D::kTurnPerMillisecond;
    EXPECT_NEAR(world._11, std::cos(angle), 1e-5f);
    EXPECT_NEAR(world._31, std::sin(angle), 1e-5f);

    // Unpaused, the same ten seconds turn it on.
    const std::vector<uint32_t> before = Frame(&backdrop);
    g_now += 10000;
    EXPECT_NE(Frame(&backdrop), before);
}

struct MissingCase
{
    const char* name;
    const char* removed; // the file taken away, in Meshes/
    const char* alert;
    bool hasMesh;
    bool bodyTexture;
    bool seamTexture;
};

class BackdropMissing : public BackdropTest, public ::testing::WithParamInterface<MissingCase>
{
};

TEST_P(BackdropMissing, IsAlertedOnceAndTheScreenStillDraws)
{
    const MissingCase& c = GetParam();
    std::filesystem::remove(TestFolder() + "Meshes/" + c.removed);
    Background3D backdrop(kMeshPath, -16.5f);
    EXPECT_EQ(LogLinesWith(c.alert), 1);
    EXPECT_EQ(LogLinesWith("Could not"), 1) << "nothing else is alerted";
    EXPECT_EQ(backdrop.HasMesh(), c.hasMesh);
    EXPECT_EQ(backdrop.TextureOf(0) != nullptr, c.bodyTexture);
    EXPECT_EQ(backdrop.TextureOf(1) != nullptr, c.seamTexture);
    const std::vector<uint32_t> drawn = Frame(&backdrop);
    EXPECT_EQ(PixelsOffGround(drawn) > 0, c.hasMesh);
    // The 2D drawing after it works as ever.
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    const float box[4] = {10, 10, 20, 20};
    GetGlobalScope().batchRenderer->FillRect(box, 0xFFFFFFFF);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_TRUE(ColoursNear(0xFFFFFFFF, PixelAt(15, 15), 0));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BackdropMissing,
    ::testing::Values(
        MissingCase{"Mesh", "bigbackground.x", "Could not load mesh Meshes\\bigbackground.x", false, false, false},
        MissingCase{"Texture", "backdrop_seam.png", "Could not find texture backdrop_seam.png", true, true, false}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return info.param.name; });

} // namespace
