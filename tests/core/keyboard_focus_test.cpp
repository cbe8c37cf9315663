// The keyboard state records the frame's keys; the focus manager hands the mouse to one object at a time.
#include <gtest/gtest.h>

#include "platform/window/messages.h"
#include "platform/window/virtual_keys.h"
#include "core/focus_manager.h"
#include "core/keyboard_state.h"

namespace {

// Feeds window messages straight into a KeyboardState and a FocusManager and checks the fields
// they leave. The keyboard state gathers keys until Clear, and the focus manager refuses every id
// but the holder's until that one lets go.
TEST(KeyboardState, RecordsTheKeysOfTheFrame)
{
    KeyboardState keys;
    EXPECT_EQ(keys.live, 1);
    keys.HandleWindowMessage(WM_KEYDOWN, VK_DOWN, 0);
    keys.HandleWindowMessage(WM_KEYDOWN, VK_DELETE, 0);
    // Only the low byte is kept: 0x141 becomes 0x41.
    keys.HandleWindowMessage(WM_CHAR, 0x141, 0);
    EXPECT_EQ(keys.arrowKey, VK_DOWN);
    EXPECT_EQ(keys.deleteKey, VK_DELETE);
    EXPECT_EQ(keys.lastKeyDown, VK_DELETE);
    EXPECT_EQ(keys.character, 0x41);
    EXPECT_EQ(keys.keyHeld, 1u);
    EXPECT_TRUE(keys.IsDownArrow());
    keys.live = 0;
    EXPECT_FALSE(keys.IsDownArrow());

    keys.HandleWindowMessage(WM_KEYUP, 'Z', 0);
    EXPECT_EQ(keys.lastKeyUp, static_cast<uint32_t>('Z'));
    // Two keys went down and a third came up, yet this is 0: it is a flag, not a count.
    EXPECT_EQ(keys.keyHeld, 0u);

    keys.HandleWindowMessage(WM_KEYDOWN, 'A', 0);
    keys.Clear();
    EXPECT_EQ(keys.arrowKey, 0u);
    EXPECT_EQ(keys.deleteKey, 0u);
    EXPECT_EQ(keys.character, 0);
    EXPECT_EQ(keys.lastKeyDown, 0u);
    EXPECT_EQ(keys.lastKeyUp, 0u);
    EXPECT_EQ(keys.keyHeld, 1u) << "a held key stays held";
}

TEST(FocusManager, OneHolderAtATime)
{
    FocusManager focus;
    EXPECT_EQ(focus.nextId, 1u);
    EXPECT_TRUE(focus.TakeFocus(5));
    EXPECT_TRUE(focus.TakeFocus(5));
    EXPECT_FALSE(focus.TakeFocus(6));
    EXPECT_FALSE(focus.ReleaseFocus(6));
    EXPECT_TRUE(focus.HasFocus(5));
    EXPECT_TRUE(focus.ReleaseFocus(5));
    EXPECT_TRUE(focus.TakeFocus(6));
    focus.HandleWindowMessage(WM_KILLFOCUS, 0, 0);
    // 0 stands for no holder, which is why ids start at 1.
    EXPECT_EQ(focus.focusId, 0u);
}

} // namespace
