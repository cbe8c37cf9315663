// The global scope's settings: the 28 ordinary settings and the song and artist texts.
#include "core/global_scope_settings.h"

#include <cstdint>
#include <vector>

#include "platform/log/debug_log.h"
#include "core/global_scope.h"
#include "core/text_ids.h"
#include "core/text_manager.h"

namespace {

using Preferences::cPrefBool;
using Preferences::cPrefString;
using Preferences::cPrefVal;

// Builds the 28 ordinary settings from one compile-time table and gives typed access to them by
// index. CreateSettings walks the table and makes one object per row, whose place in the global
// scope's list must equal its SettingId. GetPrefVal and GetPrefString look entries up there, so
// they need a bound global scope. The song and artist texts are created without a default;
// LoadSongProfilePrefs gives them one from the language table, and SaveArtistPrefs writes the two
// artist texts on their own.
enum class Kind { Number, Bool, Text, ProfileText };

// One row of the table; kind decides which class is created and which of the other fields are
// used. The number fields mean nothing for the two text kinds.
struct SettingEntry
{
    SettingId index;
    const char* name;
    Kind kind;
    int32_t defaultValue;
    int32_t minimum;
    int32_t maximum;
    uint8_t notice;
    const char* defaultText; // for Text; ProfileText gets its default from the language table later
};

// In index order: the position is the setting's identity everywhere in the program.
constexpr SettingEntry kSettings[] = {
    {SETTING_SOUND_CARD, "Sound Card Selection", Kind::Number, 0, 0, 3, 0, nullptr},
    {SETTING_CAPTURE_CARD, "Audio Capture Card", Kind::Number, 0, 0, 31, 0, nullptr},
    {SETTING_CAPTURE_DRIVE, "Audio Capture Drive", Kind::Number, 0, 0, 31, 0, nullptr},
    {SETTING_CAPTURE_STEREO, "Audio Capture Stereo", Kind::Number, 0, 0, 15, 0, nullptr},
    {SETTING_CAPTURE_CD, "Audio Capture CD", Kind::Number, 0, 0, 15, 0, nullptr},
    {SETTING_CAPTURE_LINE_IN, "Audio Capture Line In", Kind::Number, 0, 0, 15, 0, nullptr},
    {SETTING_CAPTURE_MIC, "Audio Capture Mic", Kind::Number, 0, 0, 15, 0, nullptr},
    {SETTING_BURN_DRIVE, "Audio Burn Drive", Kind::Number, 0, 0, 31, 0, nullptr},
    {SETTING_DEFAULT_BPM, "Default BPM Setting", Kind::Number, 115, 40, 600, 0, nullptr},
    {SETTING_TOOL_TIPS, "Tool Tips", Kind::Number, 2, 0, 2, 1, nullptr},
    {SETTING_PLUGIN_APPEARANCE, "Plug-in Default Appearance", Kind::Number, 0, 0, 1, 0, nullptr},
    {SETTING_DEFAULT_ZOOM, "Default Zoom", Kind::Number, 100, 50, 200, 0, nullptr},
    {SETTING_MAIN_MENU_ON_START, "Display Main Menu On Start", Kind::Bool, 1, 0, 1, 0, nullptr},
    {SETTING_AUTO_REWIND_PATTERN, "Auto Rewind Pattern", Kind::Bool, 1, 0, 1, 0, nullptr},
    {SETTING_AUTO_REWIND_SONG, "Auto Rewind Song", Kind::Bool, 1, 0, 1, 0, nullptr},
    {SETTING_ART_NAME, "ArtName", Kind::ProfileText, 0, 0, 0, 0, nullptr},
    {SETTING_ART_INFO, "ArtInfo", Kind::ProfileText, 0, 0, 0, 0, nullptr},
    {SETTING_SONG_NAME, "SongName", Kind::ProfileText, 0, 0, 0, 0, nullptr},
    {SETTING_SONG_INFO, "SongInfo", Kind::ProfileText, 0, 0, 0, 0, nullptr},
    {SETTING_LANGUAGE, "Language", Kind::Text, 0, 0, 0, 0, "English"},
    {SETTING_AUTO_ARCHIVE, "Auto Archive", Kind::Bool, 1, 0, 1, 0, nullptr},
    {SETTING_SFX_VOLUME, "SFX Volume", Kind::Number, 100, 0, 100, 0, nullptr},
    {SETTING_SHOW_BACKDROP, "Show Backdrop Anim", Kind::Bool, 1, 0, 1, 0, nullptr},
    {SETTING_RESOLUTION, "Resolution", Kind::Number, 0, 0, 2, 1, nullptr},
    {SETTING_BPP, "BPP", Kind::Number, 0, 0, 1, 1, nullptr},
    {SETTING_TRACK_PLAYBACK_POSITION, "Track Playback Position", Kind::Bool, 1, 0, 1, 0, nullptr},
    {SETTING_VU_METER, "VUMeter Setting", Kind::Number, 0, 0, 4, 0, nullptr},
    {SETTING_LOAD_DEMO_SONG, "Load Demo Song", Kind::Bool, 1, 0, 1, 0, nullptr},
};
// The check below stops at SETTING_COUNT, so a surplus row would escape it; this count catches
// one.
static_assert(sizeof(kSettings) / sizeof(kSettings[0]) == SETTING_COUNT);

// Runs at compile time. With the rows for Default BPM (8) and Tool Tips (9) swapped, i = 8 would
// find index 9 and the build would stop.
constexpr bool EveryEntryAtItsIndex()
{
    for (size_t i = 0; i < SETTING_COUNT; ++i)
        if (kSettings[i].index != i)
            return false;
    return true;
}
static_assert(EveryEntryAtItsIndex(), "the settings table must list the settings in index order");

// The song and artist texts and the language-table texts that are their defaults.
struct ProfileText
{
    size_t index;
    int textId;
};
// Must name the same settings as the ProfileText rows above: a row added only there would never
// get its language-table default or be loaded by LoadSongProfilePrefs.
constexpr ProfileText kProfileTexts[] = {
    {SETTING_ART_NAME, TEXT_DEFAULT_ARTIST_NAME}, {SETTING_ART_INFO, TEXT_DEFAULT_ARTIST_INFO},
    {SETTING_SONG_NAME, TEXT_DEFAULT_SONG_NAME}, {SETTING_SONG_INFO, TEXT_DEFAULT_SONG_INFO}};

// Null covers both failures, an index past the end of the list and an entry of another kind, so
// callers must test the result. An unbound global scope aborts instead.
template <class Setting> Setting* SettingAs(size_t index)
{
    const auto& settings = GetGlobalScope().settings;
    return index < settings.size() ? dynamic_cast<Setting*>(settings[index]) : nullptr;
}

} // namespace

Preferences::cPrefVal* GetPrefVal(size_t index)
{
    return SettingAs<cPrefVal>(index);
}

Preferences::cPrefString* GetPrefString(size_t index)
{
    return SettingAs<cPrefString>(index);
}

// Must run before CreateKeyShortcuts, which expects exactly these 28 entries in the list.
void GlobalScope::CreateSettings()
{
    // An entry already in the list would shift each new setting away from its SettingId.
    ASSERT(settings.empty());
    // Each registers itself in the settings list, which owns it.
    for (const SettingEntry& entry : kSettings) {
        switch (entry.kind) {
        case Kind::Number:
            new cPrefVal(entry.name, entry.defaultValue, entry.minimum, entry.maximum, entry.notice);
            break;
        case Kind::Bool:
            new cPrefBool(entry.name, entry.defaultValue, entry.minimum, entry.maximum, entry.notice);
            break;
        case Kind::Text:
            new cPrefString(entry.name, entry.defaultText);
            break;
        case Kind::ProfileText:
            new cPrefString(entry.name);
            break;
        }
    }
    // This lookup goes through GetGlobalScope and not through this object, so the scope must be
    // bound before CreateSettings runs. The mode is copied once here.
    if (const cPrefVal* toolTips = GetPrefVal(SETTING_TOOL_TIPS))
        toolTip.mode = static_cast<uint32_t>(toolTips->value);
}

// Needs both the settings from CreateSettings and a language table that GetText can read.
void GlobalScope::LoadSongProfilePrefs()
{
    for (const ProfileText& text : kProfileTexts) {
        cPrefString* setting = GetPrefString(text.index);
        ASSERT(setting != nullptr);
        if (!setting)
            continue;
        // The default goes in before Load; the other way round it would overwrite whatever Load
        // had brought in.
        setting->value = GetText(text.textId);
        setting->Load();
    }
}

void SaveArtistPrefs()
{
    // Borrowed pointers: the settings list keeps owning the entries. One that is absent or not a
    // text is left out.
    std::vector<Preferences::cPrefBase*> artist;
    for (const size_t index : {SETTING_ART_NAME, SETTING_ART_INFO})
        if (cPrefString* setting = GetPrefString(index))
            artist.push_back(setting);
    Preferences::SaveSettings(artist);
}
