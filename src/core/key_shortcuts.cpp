// Key shortcuts: their defaults, and matching one key against them.
#include "core/key_shortcuts.h"

#include "platform/log/debug_log.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "platform/window/virtual_keys.h"

namespace {

struct ShortcutDefault
{
    const char* name;
    uint32_t key;
};

// In action order, 28 first.
constexpr ShortcutDefault kShortcuts[] = {
    {"Shortcut.Play", VK_RETURN},
    {"Shortcut.Stop", VK_SPACE},
    {"Shortcut.FastForward", VK_OEM_PLUS},
    {"Shortcut.Rewind", VK_OEM_MINUS},
    {"Shortcut.SongStart", VK_OEM_COMMA},
    {"Shortcut.SongEnd", VK_OEM_PERIOD},
    {"Shortcut.Delete", VK_DELETE},
    {"Shortcut.CloneClip", 'L'},
    {"Shortcut.NewClip", 'N'},
    {"Shortcut.EditClip", 'E'},
    {"Shortcut.PlayClip", 'P'},
    {"Shortcut.MoveNotesRight", VK_RIGHT},
    {"Shortcut.MoveNotesLeft", VK_LEFT},
    {"Shortcut.MoveNotesUp", VK_UP},
    {"Shortcut.MoveNotesDown", VK_DOWN},
    {"Shortcut.MoveNotesUpOctave", VK_PRIOR},
    {"Shortcut.MoveNotesDownOctave", VK_NEXT},
    {"Shortcut.Undo", 'Z'},
    {"Shortcut.Redo", 'Y'},
    {"Shortcut.FileManager", 'F'},
    {"Shortcut.CDBurner", 'C'},
    {"Shortcut.SampleStudio", 'S'},
    {"Shortcut.Configuration", 'O'},
    {"Shortcut.MainMenu", 'M'},
};
static_assert(sizeof(kShortcuts) / sizeof(kShortcuts[0]) == KEY_SHORTCUT_COUNT);

int32_t ActionOf(const Preferences::cKeyShortcut* match)
{
    return match ? match->actionId : -1;
}

} // namespace

int32_t KeyShortcutTable::Match(uint32_t key, Preferences::cKeyShortcut*& match) const
{
    match = nullptr;
    // 0 is what the frame passes when no key came; a shortcut stored as 0 must not fire every frame.
    if (!enabled || key == 0)
        return -1;
    // The first hit wins, so of two shortcuts on one key the lower action does; -1 (unassigned)
    // is no key code.
    for (Preferences::cKeyShortcut* shortcut : shortcuts) {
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

void KeyShortcutTable::ClearPressedMatch()
{
    pressedMatch = nullptr;
}

void CreateKeyShortcuts(KeyShortcutTable& table)
{
    // The action ids double as settings-list indices, so the shortcuts must follow the 28 settings.
    ASSERT(GetGlobalScope().settings.size() == FIRST_KEY_SHORTCUT);
    int32_t action = static_cast<int32_t>(FIRST_KEY_SHORTCUT);
    for (const ShortcutDefault& entry : kShortcuts)
        table.shortcuts.push_back(
            new Preferences::cKeyShortcut(entry.name, static_cast<int32_t>(entry.key), action++));
}
