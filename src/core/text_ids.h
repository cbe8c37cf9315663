// The numbers of the language-table texts that the code shows by id.
#pragma once

enum TextId : int {
    TEXT_LOADING_SKIN = 24,     // the splash line while a bitmap folder is read, with the folder's name
    TEXT_UNIT_KB = 31,
    TEXT_UNIT_MB = 32,
    TEXT_UNIT_GB = 33,
    TEXT_DISPLAY_FAILED = 401,  // the start-up failure message
    TEXT_NEW_FX_CHAIN = 365,    // the name of a new FX chain and of the master chain
    TEXT_DEFAULT_ARTIST_INFO = 411,
    TEXT_DEFAULT_ARTIST_NAME = 412,
    TEXT_DEFAULT_SONG_INFO = 413,
    TEXT_DEFAULT_SONG_NAME = 414,
    TEXT_OPENING = 418,         // the splash line once everything is made
    // The modal dialog, the CD display and the preset bar.
    TEXT_CONFIRM_TITLE = 29,
    TEXT_CANCEL = 103,
    TEXT_YES = 167,
    TEXT_NO = 168,
    TEXT_PRESET_LOAD_TIP = 198,
    TEXT_PRESET_SAVE_TIP = 199,
    TEXT_PRESET_NAME_TIP = 203,
    TEXT_PRESET_NAME_TAKEN = 204,
    TEXT_CD_READING = 220,
    TEXT_CD_TRACK = 221,
    // Song and clip files.
    TEXT_MISSING_PLUGINS_TITLE = 65,
    TEXT_SONG_MISSING_PLUGIN = 262, // before "^" and the missing plug-in's text
    TEXT_CLIP_MISSING_PLUGIN = 263, // the same for a clip file
    TEXT_CANNOT_OPEN_CLIP = 264,    // before the clip file's path
    // Chains that could not get an instance of their effect.
    TEXT_LOST_EFFECTS_TITLE = 428,
    TEXT_CHAIN_LOST_EFFECT = 429,   // before "^" and "chain - effect"
    // The track screen's row headers.
    TEXT_RESET_CURVE_QUESTION = 196,
};
