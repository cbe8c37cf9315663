// The key-shortcut table: the 24 shortcuts matched against the frame's last key down and key up.
#pragma once
#include <cstdint>
#include <vector>

#include "core/preferences.h"

class KeyShortcutTable
{
public:
    // Both answer the matched action id, or -1; a key of 0 (no key this frame) matches nothing.
    int32_t MatchKeyDown(uint32_t key);
    int32_t MatchKeyUp(uint32_t key);
    int32_t GetPressedAction() const;
    int32_t GetReleasedAction() const;
    // While a text field has the keyboard or a dialog is open, this frame's key-down does nothing.
    void ClearPressedMatch();

    std::vector<Preferences::cKeyShortcut*> shortcuts; // in action order; the settings list owns them
    uint8_t enabled = 1;
    Preferences::cKeyShortcut* pressedMatch = nullptr;
    Preferences::cKeyShortcut* releasedMatch = nullptr;

private:
    int32_t Match(uint32_t key, Preferences::cKeyShortcut*& match) const;
};

// Creates the 24 shortcuts (actions and settings 28 to 51, each read from the registry) and appends
// them to the table.
void CreateKeyShortcuts(KeyShortcutTable& table);
