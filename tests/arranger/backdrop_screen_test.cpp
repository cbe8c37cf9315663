// The root screen's backdrop with the shipped mesh: it shows behind the grid while its setting is on, stands still
// while the setting is off and turns on from there when it is on again, and the main menu's snapshot pass neither
// draws nor turns it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "arranger_fixture.h"
#include "common/test_environment.h"
#include "core/frame_demand.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "gfx/background_3d.h"

namespace {

class BackdropScreenTest : public ArrangerTest
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directory_symlink(std::string(PULSEMILL_STAGE_DIR) + "/Meshes",
                                                  TestFolder() + "Meshes");
        GetPrefVal(SETTING_SHOW_BACKDROP)->value = 1;
        ArrangerTest::SetUp();
    }
    void ShowBackdrop(bool on) { GetPrefVal(SETTING_SHOW_BACKDROP)->value = on ? 1 : 0; }
    uint32_t Turned() const { return grid_->GetBackdrop()->RunningTime(); }
};

size_t PixelsThatDiffer(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t differ = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        differ += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return differ;
}

TEST_F(BackdropScreenTest, AFrameWithTheBackdropDiffersFromOneWithout)
{
    ASSERT_NE(grid_->GetBackdrop(), nullptr);
    ASSERT_TRUE(grid_->GetBackdrop()->HasMesh());
    GridFrame();
    const std::vector<uint32_t> with = Pixels();
    ShowBackdrop(false);
    GridFrame();
    const std::vector<uint32_t> without = Pixels();
    // It shows through the empty cells over a good part of the grid.
    EXPECT_GT(PixelsThatDiffer(with, without), with.size() / 10);
}

TEST_F(BackdropScreenTest, HiddenItStandsStillAndTurnsOnFromThereWhenShownAgain)
{
    Advance(1000);
    GridFrame();
    const uint32_t before = Turned();
    EXPECT_GE(before, 1000u);
    ShowBackdrop(false);
    GridFrame();
    Advance(10000);
    GridFrames(3);
    EXPECT_EQ(Turned(), before) << "ten seconds hidden add nothing";
    ShowBackdrop(true);
    GridFrame();
    EXPECT_EQ(Turned(), before);
    Advance(250);
    GridFrame();
    EXPECT_EQ(Turned(), before + 250);
}

TEST_F(BackdropScreenTest, TheSnapshotPassNeitherDrawsNorTurnsIt)
{
    ShowBackdrop(false);
    GridFrame();
    const std::vector<uint32_t> without = Pixels();
    ShowBackdrop(true);
    GridFrame();
    const uint32_t before = Turned();
    Advance(5000);
    Frame([this] { grid_->RenderSnapshot(0.0f, 0.0f); });
    EXPECT_EQ(Turned(), before);
    EXPECT_EQ(PixelsThatDiffer(Pixels(), without), 0u);
}

// It turns about a pixel a second: an idle screen redraws whole for it a few times a second, not every frame.
TEST_F(BackdropScreenTest, ItAsksForAWholeFrameAFewTimesASecondNotEveryFrame)
{
    FrameDemand& demand = GetGlobalScope().frameDemand;
    ShowBackdrop(false);
    GridFrames(3);
    demand.FrameBegun(Now());
    GridFrame();
    ASSERT_NE(demand.Need(Now() + 1000), FRAME_WHOLE) << "the idle screen alone asks for no whole frame";
    ShowBackdrop(true);
    GridFrame();
    const uint32_t due = Now() + 250;
    for (int frame = 0; frame < 4; ++frame) {
        demand.FrameBegun(Now());
        GridFrame();
        EXPECT_NE(demand.Need(Now()), FRAME_WHOLE) << frame;
        EXPECT_EQ(demand.Need(due), FRAME_WHOLE) << frame;
        Advance(50);
    }
    // Once the whole frame has come, the next is a quarter of a second on.
    Advance(due - Now());
    demand.FrameBegun(Now());
    GridFrame();
    EXPECT_NE(demand.Need(Now() + 200), FRAME_WHOLE);
    EXPECT_EQ(demand.Need(Now() + 250), FRAME_WHOLE);
    // Hidden, it asks for nothing.
    ShowBackdrop(false);
    demand.FrameBegun(Now());
    GridFrame();
    EXPECT_NE(demand.Need(Now() + 1000), FRAME_WHOLE);
}

} // namespace
