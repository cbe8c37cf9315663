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
    // The file browser and opening files from it.
    TEXT_CLOSE_TIP = 36,
    TEXT_FILE_MANAGER_TITLE = 65,
    TEXT_SORT_BY_NAME_TIP = 71,
    TEXT_SORT_BY_TIME_TIP = 72,
    TEXT_ERROR_TITLE = 200,
    TEXT_ITEM_ADDED = 211,
    TEXT_LOADING_FILE = 240,
    TEXT_CANNOT_ADD_SAMPLE = 242,
    TEXT_CANNOT_OPEN_SONG = 243,
    TEXT_SONG_LOADED_WITH_WARNING = 265,
    TEXT_DISCARD_SONG_QUESTION = 266,
    TEXT_BACK_TIP = 271,
    TEXT_FORWARD_TIP = 272,
    TEXT_UP_TIP = 273,
    TEXT_NAME_TITLE = 367,
    TEXT_CANNOT_ADD_CLIP = 388,
    TEXT_NAME_TAKEN = 409,
    TEXT_BACKUP_FAILED = 430,
    // The sample studio's jobs.
    TEXT_JOB_TITLE = 65,
    TEXT_JOB_PROGRESS = 240,
    TEXT_JOB_DONE = 241,
    TEXT_DISCARD_SAMPLE_QUESTION = 403,
    // The configuration screen.
    TEXT_CONFIG_DEVICES = 82,       // the four pages' tabs and titles
    TEXT_CONFIG_DISPLAY = 83,
    TEXT_CONFIG_SHORTCUTS = 84,
    TEXT_CONFIG_INTERFACE = 85,
    TEXT_CONFIG_DEFAULTS_TIP = 86,
    TEXT_CONFIG_CONFIRM_TIP = 87,
    TEXT_CONFIG_DEFAULTS = 88,
    TEXT_CONFIG_DEFAULTS_QUESTION = 101,
    TEXT_CONFIG_LEAVE_QUESTION = 102,
    TEXT_PRESS_A_KEY = 222,         // a shortcut row waiting for its key
    TEXT_CONFIG_RESTART = 260,      // before the application's name
    TEXT_CONFIG_RESTART_TITLE = 261,
    TEXT_CONFIG_CONFIRM = 267,
    TEXT_CONFIG_ACTION_COLUMN = 290,
    TEXT_CONFIG_KEY_COLUMN = 291,
    TEXT_OFF = 292,
    TEXT_ON = 293,
    TEXT_CONFIG_NO_CAPTURE_CARD = 415, // the capture-card list of a machine without one
    // The CD screen.
    TEXT_BURN_NO_DISC = 770,   // before the drive's name: its disc could not be measured
    TEXT_BURN_NO_WRITER = 771,
    TEXT_BURN_WRITING = 772,   // the progress dialog's line
    TEXT_BURN_FAILED = 773,    // before what the engine reported
    // The file manager screen: its commands, the component list, Save, Export and Delete.
    TEXT_FM_OPEN = 62,
    TEXT_FM_SAVE = 64,
    TEXT_FM_EXPORT = 66,
    TEXT_FM_DELETE = 67,
    TEXT_FM_ARTIST = 68,
    TEXT_FM_EDIT = 69,
    TEXT_FM_SONG = 70,
    TEXT_COMPONENT_TUNE = 73,
    TEXT_COMPONENT_SAMPLE_TIP = 74,
    TEXT_COMPONENT_CLIP_TIP = 75,
    TEXT_COMPONENT_COUNT = 76,     // a format with the number of rows
    TEXT_DELETE_QUESTION = 79,     // before the file's name
    TEXT_DELETE_QUESTION_END = 80, // after it
    TEXT_DELETE_TITLE = 81,
    TEXT_SAVE_NOTHING = 208,
    TEXT_SAVE_OVERWRITE = 209,
    TEXT_SAVE_DONE = 210,
    TEXT_CANNOT_DELETE = 239,      // a format with the application's name
    TEXT_SAVE_ON_DRIVES = 246,
    TEXT_EXPORTING = 247,
    TEXT_EXPORT_DONE = 248,
    TEXT_FM_OPEN_TIP = 274,
    TEXT_FM_SAVE_TIP = 275,
    TEXT_FM_EXPORT_TIP = 276,
    TEXT_FM_DELETE_TIP = 277,
    TEXT_FM_ARTIST_TIP = 278,
    TEXT_FM_SONG_TIP = 279,
    TEXT_FM_EDIT_TIP = 280,
    TEXT_COMPONENT_SAMPLES = 358,
    TEXT_COMPONENT_CLIPS = 359,
    TEXT_SAVE_DUPLICATE_NAMES = 408,
    TEXT_SAVE_FAILED = 720,        // before "^" and each part that could not be saved
    TEXT_EXPORT_FAILED = 721,
    TEXT_EXPORT_OVERWRITE = 722,   // before the file's name
    TEXT_FOLDER_NOT_WRITABLE = 723, // before the folder
    TEXT_DELETE_FAILED = 724,      // before the file's name
    TEXT_EXPORT_ON_DRIVES = 725,
    // The clip archive panel.
    TEXT_ARCHIVE_DELETE_Q1 = 223, // "%s%s%s %s %d %s": this, the clip's name, then the three texts about its uses
    TEXT_ARCHIVE_DELETE_Q2 = 224,
    TEXT_ARCHIVE_DELETE_Q3 = 225,
    TEXT_ARCHIVE_DELETE_Q4 = 226,
    TEXT_ARCHIVE_OPTIMISE_Q = 227,
    TEXT_ARCHIVE_OPTIMISING = 228,
    TEXT_ARCHIVE_DROPPED_1 = 229, // "%s %d %s" with the number of clips dropped
    TEXT_ARCHIVE_DROPPED_2 = 230,
    TEXT_ARCHIVE_RENAME = 726,
    TEXT_ARCHIVE_DELETE = 727,
    TEXT_ARCHIVE_OPTIMISE = 728,
    TEXT_ARCHIVE_FOLDERS = 729,
    TEXT_ARCHIVE_SONG = 730,
};
