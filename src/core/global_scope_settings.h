// The settings list's fixed indices and typed access to its entries.
#pragma once
#include <cstddef>

#include "core/preferences.h"

// The settings list by index: 0 to 27 the settings, then the 24 key shortcuts, whose index is also their
// action number. The index is each entry's identity (its place in the list and in plug-ins' reads).
enum SettingId : size_t {
    SETTING_SOUND_CARD,
    SETTING_CAPTURE_CARD,
    SETTING_CAPTURE_DRIVE,
    SETTING_CAPTURE_STEREO,
    SETTING_CAPTURE_CD,
    SETTING_CAPTURE_LINE_IN,
    SETTING_CAPTURE_MIC,
    SETTING_BURN_DRIVE,
    SETTING_DEFAULT_BPM,
    SETTING_TOOL_TIPS,
    SETTING_PLUGIN_APPEARANCE,
    SETTING_DEFAULT_ZOOM,
    SETTING_MAIN_MENU_ON_START,
    SETTING_AUTO_REWIND_PATTERN,
    SETTING_AUTO_REWIND_SONG,
    SETTING_ART_NAME,
    SETTING_ART_INFO,
    SETTING_SONG_NAME,
    SETTING_SONG_INFO,
    SETTING_LANGUAGE,
    SETTING_AUTO_ARCHIVE,
    SETTING_SFX_VOLUME,
    SETTING_SHOW_BACKDROP,
    SETTING_RESOLUTION,
    SETTING_BPP,
    SETTING_TRACK_PLAYBACK_POSITION,
    SETTING_VU_METER,
    SETTING_LOAD_DEMO_SONG,
    SETTING_COUNT,

    ACTION_PLAY = SETTING_COUNT,
    ACTION_STOP,
    ACTION_FAST_FORWARD,
    ACTION_REWIND,
    ACTION_SONG_START,
    ACTION_SONG_END,
    ACTION_DELETE,
    ACTION_CLONE_CLIP,
    ACTION_NEW_CLIP,
    ACTION_EDIT_CLIP,
    ACTION_PLAY_CLIP,
    ACTION_MOVE_NOTES_RIGHT,
    ACTION_MOVE_NOTES_LEFT,
    ACTION_MOVE_NOTES_UP,
    ACTION_MOVE_NOTES_DOWN,
    ACTION_MOVE_NOTES_UP_OCTAVE,
    ACTION_MOVE_NOTES_DOWN_OCTAVE,
    ACTION_UNDO,
    ACTION_REDO,
    ACTION_FILE_MANAGER,
    ACTION_CD_BURNER,
    ACTION_SAMPLE_STUDIO,
    ACTION_CONFIGURATION,
    ACTION_MAIN_MENU,
    SETTINGS_LIST_SIZE,
};
constexpr size_t FIRST_KEY_SHORTCUT = ACTION_PLAY;
constexpr size_t KEY_SHORTCUT_COUNT = SETTINGS_LIST_SIZE - FIRST_KEY_SHORTCUT;
static_assert(SETTING_COUNT == 28 && KEY_SHORTCUT_COUNT == 24);

// The setting at index as a number or as a text; null when there is none of that kind there.
Preferences::cPrefVal* GetPrefVal(size_t index);
Preferences::cPrefString* GetPrefString(size_t index);

// Writes the artist name and information now rather than at the end.
void SaveArtistPrefs();
