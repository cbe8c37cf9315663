// The global scope's settings: the 28 ordinary settings and the song and artist texts.
#include "core/global_scope_settings.h"

#include <cstdint>

#include "platform/log/debug_log.h"
#include "core/global_scope.h"
#include "core/text_manager.h"

namespace {

using Preferences::cPrefBool;
using Preferences::cPrefString;
using Preferences::cPrefVal;

enum class Kind { Number, Bool, Text, ProfileText };

struct SettingEntry
{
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
    {"Sound Card Selection", Kind::Number, 0, 0, 3, 0, nullptr},
    {"Audio Capture Card", Kind::Number, 0, 0, 31, 0, nullptr},
    {"Audio Capture Drive", Kind::Number, 0, 0, 31, 0, nullptr},
    {"Audio Capture Stereo", Kind::Number, 0, 0, 15, 0, nullptr},
    {"Audio Capture CD", Kind::Number, 0, 0, 15, 0, nullptr},
    {"Audio Capture Line In", Kind::Number, 0, 0, 15, 0, nullptr},
    {"Audio Capture Mic", Kind::Number, 0, 0, 15, 0, nullptr},
    {"Audio Burn Drive", Kind::Number, 0, 0, 31, 0, nullptr},
    {"Default BPM Setting", Kind::Number, 115, 40, 600, 0, nullptr},
    {"Tool Tips", Kind::Number, 2, 0, 2, 1, nullptr},
    {"Plug-in Default Appearance", Kind::Number, 0, 0, 1, 0, nullptr},
    {"Default Zoom", Kind::Number, 100, 50, 200, 0, nullptr},
    {"Display Main Menu On Start", Kind::Bool, 1, 0, 1, 0, nullptr},
    {"Auto Rewind Pattern", Kind::Bool, 1, 0, 1, 0, nullptr},
    {"Auto Rewind Song", Kind::Bool, 1, 0, 1, 0, nullptr},
    {"ArtName", Kind::ProfileText, 0, 0, 0, 0, nullptr},
    {"ArtInfo", Kind::ProfileText, 0, 0, 0, 0, nullptr},
    {"SongName", Kind::ProfileText, 0, 0, 0, 0, nullptr},
    {"SongInfo", Kind::ProfileText, 0, 0, 0, 0, nullptr},
    {"Language", Kind::Text, 0, 0, 0, 0, "English"},
    {"Auto Archive", Kind::Bool, 1, 0, 1, 0, nullptr},
    {"SFX Volume", Kind::Number, 100, 0, 100, 0, nullptr},
    {"Show Backdrop Anim", Kind::Bool, 1, 0, 1, 0, nullptr},
    {"Resolution", Kind::Number, 0, 0, 2, 1, nullptr},
    {"BPP", Kind::Number, 0, 0, 1, 1, nullptr},
    {"Track Playback Position", Kind::Bool, 1, 0, 1, 0, nullptr},
    {"VUMeter Setting", Kind::Number, 0, 0, 4, 0, nullptr},
    {"Load Demo Song", Kind::Bool, 1, 0, 1, 0, nullptr},
};
static_assert(sizeof(kSettings) / sizeof(kSettings[0]) == SETTING_COUNT);

// The song and artist texts and the language-table texts that are their defaults.
struct ProfileText
{
    size_t index;
    int textId;
};
constexpr ProfileText kProfileTexts[] = {
    {SETTING_ART_NAME, 412}, {SETTING_ART_INFO, 411}, {SETTING_SONG_NAME, 414}, {SETTING_SONG_INFO, 413}};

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

void GlobalScope::CreateSettings()
{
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
    // TODO(wire): cToolTipBodge mode := setting 9 (GetPrefVal(SETTING_TOOL_TIPS)->value)
}

void GlobalScope::LoadSongProfilePrefs()
{
    for (const ProfileText& text : kProfileTexts) {
        cPrefString* setting = GetPrefString(text.index);
        ASSERT(setting != nullptr);
        if (!setting)
            continue;
        setting->value = GetText(text.textId);
        setting->Load();
    }
}

void SaveArtistPrefs()
{
    for (const size_t index : {SETTING_ART_NAME, SETTING_ART_INFO})
        if (cPrefString* setting = GetPrefString(index))
            setting->Save();
}
