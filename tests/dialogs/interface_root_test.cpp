// The interface root: its pulses, the shared button faces, and what showing a message does to the tool tip,
// the interface sounds and the input records.
#include <gtest/gtest.h>

#include <cmath>

#include "core/global_scope.h"
#include "core/sound_fx_manager.h"
#include "dialog_fixture.h"
#include "gfx/sprite_manager.h"
#include "ui/interface_button.h"
#include "ui/interface_dialog.h"
#include "ui/interface_global.h"
#include "ui/radio_button.h"

namespace {

// Time is moved by hand here: a test stamps the pulses' start, advances the clock and calls
// UpdatePulses before reading a value. Button faces are checked by sprite, and pulsing by a pixel
// read back from a drawn frame. The message tests run whole root frames, because the screen and
// the dialog drawn in one frame see different input. They share the fixture's root_ and dialog_,
// and the dialog counts as open until its own close message reaches the root.
TEST(PulseAnimation, AlphaCarriesTheValue)
{
    PulseAnimation pulse;
    pulse.value = 0.5f;
    // Half of 255 is 127.5, which is cut to 0x7F rather than rounded up; the colour bits pass
    // through unchanged.
    EXPECT_EQ(pulse.AlphaToARGB(0x00FFFFFF), 0x7FFFFFFFu);
    pulse.value = 1.0f;
    EXPECT_EQ(pulse.AlphaToARGB(0x00123456), 0xFF123456u);
}

TEST_F(DialogTest, ThePulsesRiseAndFallWithinTheirPeriods)
{
    PulseAnimation& fast = root_->pulses[0];
    PulseAnimation& glow = root_->pulses[1];
    fast.startTime = glow.startTime = Now();
    // At 250 of 500 ms the fast pulse is at sin(pi / 2) = 1, while the glow swings between 0.5 and
    // 0.8.
    Advance(250);
    root_->UpdatePulses();
    EXPECT_NEAR(fast.value, 1.0f, 1e-4f) << "half way through its period a pulse is at its top";
    EXPECT_NEAR(glow.value, 0.8f, 1e-4f);
    Advance(250);
    root_->UpdatePulses();
    EXPECT_NEAR(fast.value, 0.0f, 1e-4f);
    EXPECT_NEAR(glow.value, 0.5f, 1e-4f);
    // At 510 ms the start moves to the present time, so the 10 ms overshoot is dropped: 125 ms
    // later the phase is 0.25, not 0.27.
    Advance(10);
    root_->UpdatePulses(); // past the period: a new one begins now
    EXPECT_NEAR(fast.value, 0.0f, 1e-4f);
    Advance(125);
    root_->UpdatePulses();
    EXPECT_NEAR(fast.value, std::sin(0.25f * 3.14159265f), 1e-3f);
}

TEST_F(DialogTest, TheSharedFacesGoToSquareAndBlankButtons)
{
    cInterfaceButton square;
    root_->SetupSquareButton(&square, "square tip");
    EXPECT_EQ(square.offSprite, SpriteNamed("SquareButtonOff"));
    EXPECT_EQ(square.onSprite, SpriteNamed("SquareButtonOn"));
    EXPECT_EQ(square.collisionSprite, SpriteNamed("SQUARE_BUTTON_COLL"));
    EXPECT_TRUE(square.HasFlags(BUTTON_LATCHING));
    EXPECT_STREQ(square.toolTipText, "square tip");

    cInterfaceButtonBlank blank(nullptr);
    EXPECT_EQ(blank.offSprite, SpriteNamed("BlankButtonOff"));
    EXPECT_TRUE(blank.HasFlags(BUTTON_MOMENTARY));
}

TEST_F(DialogTest, APulsingButtonTakesTheFirstPulseAsItsAlpha)
{
    cInterfaceButton button;
    root_->SetupSquareButton(&button, nullptr);
    button.flags |= BUTTON_PULSING;
    root_->pulses[0].value = 0.0f;
    Frame([&] { button.Render(10.0f, 10.0f); });
    // The mask drops the pixel's own alpha byte, leaving only the colour to compare.
    EXPECT_EQ(Pixel(21, 21) & 0x00FFFFFF, 0u) << "at alpha 0 the face is not seen";
    root_->pulses[0].value = 1.0f;
    Frame([&] { button.Render(10.0f, 10.0f); });
    EXPECT_NE(Pixel(21, 21) & 0x00FFFFFF, 0u);
}

TEST_F(DialogTest, AMessageHidesTheToolTipPlaysItsSoundAndWithholdsTheInput)
{
    SoundFXManager sounds;
    sounds.Enable(true);
    Scope().interfaceSounds = &sounds;
    root_->ShowMessage("Note", "text", 0x12000, nullptr, nullptr, false);
    EXPECT_TRUE(root_->IsDialogOpen());
    EXPECT_EQ(Scope().toolTip.enabled, 0);
    EXPECT_EQ(sounds.pending, SFX_MESSAGE);
    // The manager is local to this test, so the global pointer is cleared before later frames run.
    Scope().interfaceSounds = nullptr;

    // Starting at true makes the check below fail if the callback never runs.
    bool liveWhileScreenDrew = true;
    RootFrame([&] { liveWhileScreenDrew = Scope().inputState.IsLive() || Scope().keyboardState.live; });
    EXPECT_FALSE(liveWhileScreenDrew);
    EXPECT_TRUE(Scope().inputState.IsLive()) << "the dialog drew with the live set";

    ClickButton(0);
    EXPECT_FALSE(root_->IsDialogOpen());
    EXPECT_EQ(Scope().toolTip.enabled, 1);
    // With && both records must be live again, whereas the || above caught either one.
    RootFrame([&] { liveWhileScreenDrew = Scope().inputState.IsLive() && Scope().keyboardState.live; });
    EXPECT_TRUE(liveWhileScreenDrew);
}

TEST_F(DialogTest, OnlyTheDialogsCloseMessageCounts)
{
    root_->ShowMessage("Note", "text", 0x12000, nullptr, nullptr, false);
    // First the right message from the wrong sender, then the right sender with another message:
    // neither may close the dialog.
    cInterfaceObject stranger(nullptr);
    SendMessage(&stranger, root_, MSG_DIALOG_CLOSED, 0);
    SendMessage(dialog_, root_, MSG_STATE_CHANGED, 0);
    EXPECT_TRUE(root_->IsDialogOpen());
    SendMessage(dialog_, root_, MSG_DIALOG_CLOSED, 0);
    EXPECT_FALSE(root_->IsDialogOpen());
}

} // namespace
