// The output-mute button's look: while the output is muted it shows its muted face, under the mouse too, and the
// playing face again once the output plays; the bar number beside it stays clear of it.
#include <gtest/gtest.h>

#include "arranger_fixture.h"
#include "audio/sound_driver.h"
#include "gfx/sprite.h"
#include "ui/interface_button.h"

TEST_F(ArrangerTest, TheMuteButtonShowsItsMutedFaceWhileMuted)
{
    auto* mute = dynamic_cast<cInterfaceButton*>(arranger_->children.FindChild(ARRANGER_MUTE_BUTTON));
    ASSERT_NE(mute, nullptr);
    EXPECT_EQ(mute->offSprite, SpriteNamed("MuteOff"));
    const int x = static_cast<int>(mute->x + mute->width / 2);
    const int y = static_cast<int>(mute->y + mute->height - 4);
    Play({{InputStep::MOVE, x, y}, {InputStep::PRESS_LEFT}, {InputStep::RELEASE_LEFT}});
    ASSERT_TRUE(GetSoundDriver().IsMuted());
    EXPECT_EQ(mute->offSprite, SpriteNamed("MuteOn"));
    EXPECT_EQ(mute->overSprite, SpriteNamed("MuteOn")) << "the mouse over it does not hide that it is muted";
    Play({{InputStep::PRESS_LEFT}, {InputStep::RELEASE_LEFT}});
    ASSERT_FALSE(GetSoundDriver().IsMuted());
    EXPECT_EQ(mute->offSprite, SpriteNamed("MuteOff"));
    EXPECT_EQ(mute->overSprite, SpriteNamed("MuteOver"));
    EXPECT_EQ(mute->collisionSprite, SpriteNamed("MuteColl"));
}

TEST_F(ArrangerTest, TheMuteButtonsFaceLeavesTheRowsOfTheBarNumbersFree)
{
    // The numbers stand in the upper half of the bar header, where the button's pictures are clear.
    for (const char* name : {"MuteOff", "MuteOn", "MuteOver"}) {
        const Sprite* sprite = SpriteNamed(name);
        ASSERT_NE(sprite, nullptr) << name;
        for (int row = 0; row < sprite->GetHeight() / 2 - 1; ++row)
            for (int column = 0; column < sprite->GetWidth(); ++column)
                EXPECT_EQ(SpritePixel(name, column, row) & 0xFFFFFF, 0u) << name << " at " << column << "," << row;
    }
}
