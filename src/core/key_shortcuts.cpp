// Key shortcuts: their defaults, and matching one key against them.
#include "core/key_shortcuts.h"

#include "platform/log/debug_log.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "platform/window/virtual_keys.h"

namespace {

// Creates the 24 key shortcuts from a table of default keys and matches the frame's key down and
// key up against them. CreateKeyShortcuts must run once, right after the 28 settings exist,
// because an action number is also a place in the settings list. MatchKeyDown and MatchKeyUp share
// one search but remember their hits separately, and GetPressedAction and GetReleasedAction answer
// from those until the next match.
struct ShortcutDefault
{
    SettingId action;
    const char* name;
    uint32_t key;
};

// In action order.
constexpr ShortcutDefault kShortcuts[] = {
    {ACTION_PLAY, "Shortcut.Play", VK_RETURN},
    {ACTION_STOP, "Shortcut.Stop", VK_SPACE},
    {ACTION_FAST_FORWARD, "Shortcut.FastForward", VK_OEM_PLUS},
    {ACTION_REWIND, "Shortcut.Rewind", VK_OEM_MINUS},
    {ACTION_SONG_START, "Shortcut.SongStart", VK_OEM_COMMA},
    {ACTION_SONG_END, "Shortcut.SongEnd", VK_OEM_PERIOD},
    {ACTION_DELETE, "Shortcut.Delete", VK_DELETE},
    {ACTION_CLONE_CLIP, "Shortcut.CloneClip", 'L'},
    {ACTION_NEW_CLIP, "Shortcut.NewClip", 'N'},
    {ACTION_EDIT_CLIP, "Shortcut.EditClip", 'E'},
    {ACTION_PLAY_CLIP, "Shortcut.PlayClip", 'P'},
    {ACTION_MOVE_NOTES_RIGHT, "Shortcut.MoveNotesRight", VK_RIGHT},
    {ACTION_MOVE_NOTES_LEFT, "Shortcut.MoveNotesLeft", VK_LEFT},
    {ACTION_MOVE_NOTES_UP, "Shortcut.MoveNotesUp", VK_UP},
    {ACTION_MOVE_NOTES_DOWN, "Shortcut.MoveNotesDown", VK_DOWN},
    {ACTION_MOVE_NOTES_UP_OCTAVE, "Shortcut.MoveNotesUpOctave", VK_PRIOR},
    {ACTION_MOVE_NOTES_DOWN_OCTAVE, "Shortcut.MoveNotesDownOctave", VK_NEXT},
    {ACTION_UNDO, "Shortcut.Undo", 'Z'},
    {ACTION_REDO, "Shortcut.Redo", 'Y'},
    {ACTION_FILE_MANAGER, "Shortcut.FileManager", 'F'},
    {ACTION_CD_BURNER, "Shortcut.CDBurner", 'C'},
    {ACTION_SAMPLE_STUDIO, "Shortcut.SampleStudio", 'S'},
    {ACTION_CONFIGURATION, "Shortcut.Configuration", 'O'},
    {ACTION_MAIN_MENU, "Shortcut.MainMenu", 'M'},
};
// Catches a surplus row, which the order check below would not reach.
static_assert(sizeof(kShortcuts) / sizeof(kShortcuts[0]) == KEY_SHORTCUT_COUNT);

// Row i must hold action 28 + i, so Stop in row 1 has to be 29.
constexpr bool EveryShortcutAtItsAction()
{
    for (size_t i = 0; i < KEY_SHORTCUT_COUNT; ++i)
        if (kShortcuts[i].action != FIRST_KEY_SHORTCUT + i)
            return false;
    return true;
}
static_assert(EveryShortcutAtItsAction(), "the shortcut table must list the shortcuts in action order");

int32_t ActionOf(const Preferences::cKeyShortcut* match)
{
    return match ? match->actionId : -1;
}

} // namespace

// The match is written even when nothing is found, so a miss also wipes the hit of the frame
// before.
int32_t KeyShortcutTable::Match(uint32_t key, Preferences::cKeyShortcut*& match) const
{
    match = nullptr;
    // 0 is what the frame passes when no key came; a shortcut stored as 0 must not fire every frame.
    if (!enabled || key == 0)
        return -1;
    // The first hit wins, so of two shortcuts on one key the lower action does; -1 (unassigned)
    // is no key code.
    for (Preferences::cKeyShortcut* shortcut : shortcuts) {
        // The sign is tested before the cast, which would otherwise turn -1 into 4294967295.
        if (shortcut->value >= 0 && static_cast<uint32_t>(shortcut->value) == key) {
            match = shortcut;
            return shortcut->actionId;
        }
    }
    return -1;
}

int32_t KeyShortcutTable::MatchKeyDown(uint32_t key)
{
    return Match(key, pressedMatch);
}

int32_t KeyShortcutTable::MatchKeyUp(uint32_t key)
{
    return Match(key, releasedMatch);
}

int32_t KeyShortcutTable::GetPressedAction() const
{
    return ActionOf(pressedMatch);
}

int32_t KeyShortcutTable::GetReleasedAction() const
{
    return ActionOf(releasedMatch);
}

// The key-up match is left alone, so GetReleasedAction still answers.
void KeyShortcutTable::ClearPressedMatch()
{
    pressedMatch = nullptr;
}

// The table keeps plain pointers to objects that the settings list owns, so it must not delete
// them or be used after that list has gone.
void CreateKeyShortcuts(KeyShortcutTable& table)
{
    // The action ids double as settings-list indices, so the shortcuts must follow the 28 settings.
    ASSERT(GetGlobalScope().settings.size() == FIRST_KEY_SHORTCUT);
    // Pushed in action order, which gives Match its rule that the lower action wins on a shared
    // key.
    for (const ShortcutDefault& entry : kShortcuts)
        table.shortcuts.push_back(new Preferences::cKeyShortcut(entry.name, static_cast<int32_t>(entry.key),
                                                                static_cast<int32_t>(entry.action)));
}
