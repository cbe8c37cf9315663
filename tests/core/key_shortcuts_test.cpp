// Key shortcuts: their defaults and places in the settings list, and matching keys against them.
#include <gtest/gtest.h>

#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/key_shortcuts.h"
#include "app/static_globals.h"
#include "platform/window/virtual_keys.h"
#include "settings_fixture.h"

namespace {

// Sets up a fresh table of shortcuts for each test and checks it against the global settings list,
// key matching and the stored values. Actions 28 to 51 number both the shortcuts and their places
// in that list, while the table counts them from 0. MatchKeyDown and MatchKeyUp each return an
// action, or -1, and keep it for GetPressedAction and GetReleasedAction. The last tests destroy
// and rebuild the static globals to see what survives from one run to the next.
class KeyShortcuts : public SettingsTest
{
protected:
    void SetUp() override
    {
        // The settings must be there first: creating the shortcuts adds them to the global list
        // behind the 28 already in it.
        SettingsTest::SetUp();
        CreateKeyShortcuts(table);
    }

    // Action 28 is at index 0 and action 51 at index 23; at() throws for an action outside that
    // range.
    Preferences::cKeyShortcut& Shortcut(int32_t action) { return *table.shortcuts.at(action - 28); }

    KeyShortcutTable table;
};

TEST_F(KeyShortcuts, TheyFollowTheSettingsInActionOrderWithTheirDefaults)
{
    const struct
    {
        const char* name;
        int32_t key;
    } expected[] = {
        {"Shortcut.Play", 13},           {"Shortcut.Stop", 32},
        {"Shortcut.FastForward", 187},   {"Shortcut.Rewind", 189},
        {"Shortcut.SongStart", 188},     {"Shortcut.SongEnd", 190},
        {"Shortcut.Delete", 46},         {"Shortcut.CloneClip", 76},
        {"Shortcut.NewClip", 78},        {"Shortcut.EditClip", 69},
        {"Shortcut.PlayClip", 80},       {"Shortcut.MoveNotesRight", 39},
        {"Shortcut.MoveNotesLeft", 37},  {"Shortcut.MoveNotesUp", 38},
        {"Shortcut.MoveNotesDown", 40},  {"Shortcut.MoveNotesUpOctave", 33},
        {"Shortcut.MoveNotesDownOctave", 34}, {"Shortcut.Undo", 90},
        {"Shortcut.Redo", 89},           {"Shortcut.FileManager", 70},
        {"Shortcut.CDBurner", 67},       {"Shortcut.SampleStudio", 83},
        {"Shortcut.Configuration", 79},  {"Shortcut.MainMenu", 77},
    };
    const auto& settings = GetGlobalScope().settings;
    ASSERT_EQ(settings.size(), 52u);
    ASSERT_EQ(table.shortcuts.size(), 24u);
    for (int32_t action = 28; action < 52; ++action) {
        const auto& want = expected[action - 28];
        SCOPED_TRACE(want.name);
        const Preferences::cKeyShortcut& shortcut = Shortcut(action);
        // The list and the table share one object, so a value changed through either is seen by
        // both.
        EXPECT_EQ(settings[action], &shortcut);
        EXPECT_STREQ(shortcut.name, want.name);
        EXPECT_EQ(shortcut.actionId, action);
        EXPECT_EQ(shortcut.defaultValue, want.key);
        EXPECT_EQ(shortcut.value, want.key);
        // Both limits are 0 while the value is not, so they do not bound the key.
        EXPECT_EQ(shortcut.minimum, 0);
        EXPECT_EQ(shortcut.maximum, 0);
        EXPECT_EQ(shortcut.noticeFlag, 0);
    }
}

TEST_F(KeyShortcuts, KeysMatchTheirActionsOnDownAndUp)
{
    const struct
    {
        uint32_t key;
        int32_t action;
    } cases[] = {{VK_RETURN, 28}, {VK_OEM_PLUS, 30}, {'Z', 45}, {'M', 51}, {'Q', -1}, {0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(table.MatchKeyDown(c.key), c.action);
        EXPECT_EQ(table.GetPressedAction(), c.action);
        EXPECT_EQ(table.MatchKeyUp(c.key), c.action);
        EXPECT_EQ(table.GetReleasedAction(), c.action);
    }
    // Down and up are matched apart: a key going up leaves this frame's key-down alone.
    table.MatchKeyDown('Z');
    // The minus key is 189, the default of Shortcut.Rewind at index 3, which makes action 31.
    table.MatchKeyUp(VK_OEM_MINUS);
    EXPECT_EQ(table.GetPressedAction(), 45);
    EXPECT_EQ(table.GetReleasedAction(), 31);
}

TEST_F(KeyShortcuts, TheLowerActionWinsOnASharedKey)
{
    Shortcut(49).value = 'Q';
    Shortcut(50).value = 'Q';
    // Action 28 still has the return key as its default, so 28 and 45 now share it.
    Shortcut(45).value = VK_RETURN;
    EXPECT_EQ(table.MatchKeyDown('Q'), 49);
    EXPECT_EQ(table.MatchKeyUp('Q'), 49);
    EXPECT_EQ(table.MatchKeyDown(VK_RETURN), 28);
}

TEST_F(KeyShortcuts, ADisabledTableMatchesNothing)
{
    // Real matches are recorded first, so the -1 read back below shows that they were replaced and
    // not just that nothing had matched yet.
    table.MatchKeyDown(VK_SPACE);
    table.MatchKeyUp(VK_SPACE);
    table.enabled = 0;
    EXPECT_EQ(table.MatchKeyDown(VK_SPACE), -1);
    EXPECT_EQ(table.MatchKeyUp(VK_SPACE), -1);
    EXPECT_EQ(table.GetPressedAction(), -1);
    EXPECT_EQ(table.GetReleasedAction(), -1);
    table.enabled = 1;
    EXPECT_EQ(table.MatchKeyDown(VK_SPACE), 29);
}

TEST_F(KeyShortcuts, UnassignedAndZeroNeverMatch)
{
    Shortcut(28).value = -1;
    Shortcut(29).value = 0;
    EXPECT_EQ(table.MatchKeyDown(VK_RETURN), -1);
    // A stored -1 has the same 32 bits as this key, so a bare comparison would match it.
    EXPECT_EQ(table.MatchKeyDown(0xFFFFFFFFu), -1);
    EXPECT_EQ(table.MatchKeyUp(0xFFFFFFFFu), -1);
    // 0 is "no key this frame": a shortcut stored as 0 must not fire on every frame.
    EXPECT_EQ(table.MatchKeyDown(0), -1);
    EXPECT_EQ(table.MatchKeyUp(0), -1);
}

TEST_F(KeyShortcuts, ClearingThePressedMatchLeavesTheReleasedOne)
{
    table.MatchKeyDown('Z');
    table.MatchKeyUp('Y');
    table.ClearPressedMatch();
    EXPECT_EQ(table.GetPressedAction(), -1);
    EXPECT_EQ(table.GetReleasedAction(), 46);
}

TEST_F(KeyShortcuts, StoredKeysAreKeptWhateverTheirValue)
{
    // Destroying the globals writes their values out, so the test's own values are stored after
    // that and before the rebuild, or they would be overwritten.
    DestroyStaticGlobals();
    StoreDword("Shortcut.Play", -1);
    StoreDword("Shortcut.Undo", 500);
    ConstructStaticGlobals();
    KeyShortcutTable again;
    CreateKeyShortcuts(again);
    EXPECT_EQ(again.shortcuts[0]->value, -1);
    EXPECT_EQ(again.shortcuts[45 - 28]->value, 500);
    EXPECT_EQ(again.MatchKeyDown(VK_RETURN), -1);
}

TEST_F(KeyShortcuts, TheRegistryHoldsAllFiftyTwoValuesAfterTheEnd)
{
    Shortcut(47).value = 'G';
    DestroyStaticGlobals();
    EXPECT_EQ(CountStoredValues(), 52);
    // A run that ends before its shortcuts exist leaves the stored shortcuts alone.
    ConstructStaticGlobals();
    // No shortcuts were created in this run, so only the other settings are there to be written.
    DestroyStaticGlobals();
    EXPECT_EQ(CountStoredValues(), 52);
    ConstructStaticGlobals();
    KeyShortcutTable again;
    CreateKeyShortcuts(again);
    // The changed key outlives the short run in between as well.
    EXPECT_EQ(again.shortcuts[47 - 28]->value, 'G');
}

} // namespace
