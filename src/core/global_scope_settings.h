// The settings list's fixed indices and typed access to its entries.
#pragma once
#include <cstddef>

#include "core/preferences.h"

// 0 to 27 the settings, 28 to 51 the key shortcuts, whose index is also their action number.
constexpr size_t SETTING_DEFAULT_BPM = 8;
constexpr size_t SETTING_TOOL_TIPS = 9;
constexpr size_t SETTING_ART_NAME = 15;
constexpr size_t SETTING_ART_INFO = 16;
constexpr size_t SETTING_SONG_NAME = 17;
constexpr size_t SETTING_SONG_INFO = 18;
constexpr size_t SETTING_LANGUAGE = 19;
constexpr size_t SETTING_COUNT = 28;
constexpr size_t FIRST_KEY_SHORTCUT = SETTING_COUNT;
constexpr size_t KEY_SHORTCUT_COUNT = 24;

// The setting at index as a number or as a text; null when there is none of that kind there.
Preferences::cPrefVal* GetPrefVal(size_t index);
Preferences::cPrefString* GetPrefString(size_t index);

// Writes the artist name and information (settings 15 and 16) now rather than at the end.
void SaveArtistPrefs();
