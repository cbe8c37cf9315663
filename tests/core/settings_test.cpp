// Settings: the 28 of a first start, values read back, ranges, texts, and the write-back at the end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/debug_log_text.h"
#include "common/file_write_counter.h"
#include "common/test_environment.h"
#include "core/global_scope.h"
#include "core/global_scope_settings.h"
#include "core/key_shortcuts.h"
#include "core/preferences.h"
#include "app/static_globals.h"
#include "platform/registry/registry.h"
#include "settings_fixture.h"

namespace {

using Preferences::cPrefBool;
using Preferences::cPrefString;
using Preferences::cPrefVal;

// The kind decides which fields count: for a text only the name, the notice flag and the default
// text are compared, for the other two kinds the numbers.
struct ExpectedSetting
{
    const char* name;
    char kind; // V number, B bool, S text
    int32_t defaultValue;
    int32_t minimum;
    int32_t maximum;
    uint8_t notice;
    const char* defaultText;
};

// The order matters as much as the contents: a row's position is the setting's index, so "Default
// BPM Setting" must stay at 8 and "Plug-in Default Appearance" at 10.
const ExpectedSetting kExpected[] = {
    {"Sound Card Selection", 'V', 0, 0, 3, 0, nullptr},
    {"Audio Capture Card", 'V', 0, 0, 31, 0, nullptr},
    {"Audio Capture Drive", 'V', 0, 0, 31, 0, nullptr},
    {"Audio Capture Stereo", 'V', 0, 0, 15, 0, nullptr},
    {"Audio Capture CD", 'V', 0, 0, 15, 0, nullptr},
    {"Audio Capture Line In", 'V', 0, 0, 15, 0, nullptr},
    {"Audio Capture Mic", 'V', 0, 0, 15, 0, nullptr},
    {"Audio Burn Drive", 'V', 0, 0, 31, 0, nullptr},
    {"Default BPM Setting", 'V', 115, 40, 600, 0, nullptr},
    {"Tool Tips", 'V', 2, 0, 2, 1, nullptr},
    {"Plug-in Default Appearance", 'V', 0, 0, 1, 0, nullptr},
    {"Default Zoom", 'V', 100, 50, 200, 0, nullptr},
    {"Display Main Menu On Start", 'B', 1, 0, 1, 0, nullptr},
    {"Auto Rewind Pattern", 'B', 1, 0, 1, 0, nullptr},
    {"Auto Rewind Song", 'B', 1, 0, 1, 0, nullptr},
    {"ArtName", 'S', 0, 0, 0, 0, ""},
    {"ArtInfo", 'S', 0, 0, 0, 0, ""},
    {"SongName", 'S', 0, 0, 0, 0, ""},
    {"SongInfo", 'S', 0, 0, 0, 0, ""},
    {"Language", 'S', 0, 0, 0, 0, "English"},
    {"Auto Archive", 'B', 1, 0, 1, 0, nullptr},
    {"SFX Volume", 'V', 100, 0, 100, 0, nullptr},
    {"Show Backdrop Anim", 'B', 1, 0, 1, 0, nullptr},
    {"Resolution", 'V', 0, 0, 2, 1, nullptr},
    {"BPP", 'V', 0, 0, 1, 1, nullptr},
    {"Track Playback Position", 'B', 1, 0, 1, 0, nullptr},
    {"VUMeter Setting", 'V', 0, 0, 4, 0, nullptr},
    {"Load Demo Song", 'B', 1, 0, 1, 0, nullptr},
};

// The name must be one in the list. SettingIndex gives -1 for others, which turns into a huge
// index, and no setting stands there. Tests ask by name again after each restart instead of
// keeping the reference.
cPrefVal& Number(const char* name)
{
    cPrefVal* setting = GetPrefVal(static_cast<size_t>(SettingIndex(name)));
    EXPECT_NE(setting, nullptr) << name;
    return *setting;
}

cPrefString& Text(const char* name)
{
    cPrefString* setting = GetPrefString(static_cast<size_t>(SettingIndex(name)));
    EXPECT_NE(setting, nullptr) << name;
    return *setting;
}

using Settings = SettingsTest;

TEST_F(Settings, FirstStartHasTheTwentyEightInIndexOrderWithTheirDefaults)
{
    const auto& settings = GetGlobalScope().settings;
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(settings.size(), std::size(kExpected));
    for (size_t i = 0; i < settings.size(); ++i) {
        const ExpectedSetting& expected = kExpected[i];
        SCOPED_TRACE(expected.name);
        EXPECT_STREQ(settings[i]->name, expected.name);
        EXPECT_EQ(settings[i]->noticeFlag, expected.notice);
        if (expected.kind == 'S') {
            const auto* text = dynamic_cast<cPrefString*>(settings[i]);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->value, expected.defaultText);
            continue;
        }
        const auto* number = dynamic_cast<cPrefVal*>(settings[i]);
        ASSERT_NE(number, nullptr);
        // A bool is a number setting of a derived type, so the cast to cPrefVal succeeds for both
        // and only this second cast tells them apart.
        EXPECT_EQ(dynamic_cast<const cPrefBool*>(number) != nullptr, expected.kind == 'B');
        EXPECT_EQ(number->defaultValue, expected.defaultValue);
        // The registry is empty, so each value must still equal its default.
        EXPECT_EQ(number->value, expected.defaultValue);
        EXPECT_EQ(number->minimum, expected.minimum);
        EXPECT_EQ(number->maximum, expected.maximum);
    }
}

TEST_F(Settings, StoredValuesAreReadBack)
{
    // The globals go first because their end writes every setting: values stored while they were
    // alive would be overwritten. Constructing them again is what reads the stored values.
    DestroyStaticGlobals();
    StoreDword("Sound Card Selection", 2);
    StoreDword("Default BPM Setting", 140);
    StoreDword("Load Demo Song", 0);
    StoreText("Language", "Deutsch");
    // Quotes, a backslash and a line feed would break a line of the registry file if written as
    // they are, so this text checks that they survive the way out and back.
    StoreText("SongInfo", "A song \"about\" C:\\Music\nsecond line");
    ConstructStaticGlobals();
    EXPECT_EQ(Number("Sound Card Selection").value, 2);
    EXPECT_EQ(Number("Default BPM Setting").value, 140);
    // Reading a stored value changes the value only; the default remains that of the program.
    EXPECT_EQ(Number("Default BPM Setting").defaultValue, 115);
    EXPECT_EQ(Number("Load Demo Song").value, 0);
    EXPECT_EQ(Text("Language").value, "Deutsch");
    EXPECT_EQ(Text("SongInfo").value, "A song \"about\" C:\\Music\nsecond line");
}

// A value beyond either bound becomes that bound and not the default: 10 beats per minute load as
// 40, not 115. A value on the bound is kept, as 4 is for "VUMeter Setting", and a bool behaves as
// a range from 0 to 1, so 7 loads as 1.
TEST_F(Settings, StoredValuesOutsideTheRangeAreBroughtIntoIt)
{
    // Stored 5 for "Tool Tips" is not used as 5: every reader may rely on the range.
    const struct
    {
        const char* name;
        int32_t stored;
        int32_t loaded;
    } cases[] = {
        {"Default BPM Setting", 10, 40},   {"Default BPM Setting", 9999, 600}, {"Default BPM Setting", 0, 40},
        {"Tool Tips", 5, 2},               {"Tool Tips", -3, 0},               {"Default Zoom", 49, 50},
        {"SFX Volume", 101, 100},          {"Display Main Menu On Start", 7, 1}, {"VUMeter Setting", 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
        // The settings are written again on each round, so the stored number goes in after that
        // and replaces what the round before left.
        DestroyStaticGlobals();
        StoreDword(c.name, c.stored);
        ConstructStaticGlobals();
        EXPECT_EQ(Number(c.name).value, c.loaded);
    }
}

TEST_F(Settings, AValueOfAnotherTypeLeavesTheDefault)
{
    DestroyStaticGlobals();
    // The text has just the size of a number, so a check of the size alone would let its bytes
    // through as a zoom. The stored type has to be looked at as well.
    StoreText("Default Zoom", "abc"); // four bytes with its zero, but no number
    StoreDword("Language", 7);
    ConstructStaticGlobals();
    EXPECT_EQ(Number("Default Zoom").value, 100);
    EXPECT_EQ(Text("Language").value, "English");
}

// An empty text is a stored value of its own and not the same as a missing one. If it were skipped
// on writing, "Someone" would return after the second restart.
TEST_F(Settings, AnEmptyArtistTextIsStoredAndReadBackEmpty)
{
    Text("ArtName").value = "Someone";
    Restart();
    ASSERT_EQ(Text("ArtName").value, "Someone");
    Text("ArtName").value.clear();
    Restart();
    EXPECT_EQ(Text("ArtName").value, "");

    // Not replaced by whatever default the text had before it was read.
    Text("ArtName").value = "the default text";
    // The registry still holds the empty text, since the line above changed only the memory. Load
    // has to replace the text even when what it reads has no characters.
    Text("ArtName").Load();
    EXPECT_EQ(Text("ArtName").value, "");
}

TEST_F(Settings, SaveArtistPrefsWritesTheArtistTextsAtOnce)
{
    Text("ArtName").value = "Name";
    Text("ArtInfo").value = "Info";
    // Changed in memory only, to show that the call leaves the other texts alone.
    Text("SongName").value = "Not yet";
    SaveArtistPrefs();
    const std::string file = ReadWholeFile(RegistryFile());
    EXPECT_NE(file.find("\"ArtName\"=sz:\"Name\""), std::string::npos);
    EXPECT_NE(file.find("\"ArtInfo\"=sz:\"Info\""), std::string::npos);
    EXPECT_EQ(file.find("SongName"), std::string::npos);
    // The test began with an empty registry, so two values mean that nothing but the artist texts
    // was written.
    EXPECT_EQ(CountStoredValues(), 2);
}

TEST_F(Settings, EverySettingIsWrittenAtTheEndInIndexOrder)
{
    // Starting up reads the settings but stores none of them.
    EXPECT_EQ(CountStoredValues(), 0);
    Number("Default Zoom").value = 150;
    Text("SongName").value = "Tune";
    // Ending the globals writes all 28, also those still at their defaults.
    DestroyStaticGlobals();
    EXPECT_EQ(CountStoredValues(), 28);
    const std::string file = ReadWholeFile(RegistryFile());
    size_t last = 0;
    for (const ExpectedSetting& expected : kExpected) {
        // The name is searched with both quotes and the equals sign, so that neither a longer name
        // nor a text containing it can match.
        const size_t at = file.find("\"" + std::string(expected.name) + "\"=");
        ASSERT_NE(at, std::string::npos) << expected.name;
        // Each position must lie behind the one before, which proves the order of the list.
        // Starting from 0 works because the first value does not stand at the very start of the
        // file.
        EXPECT_GT(at, last) << expected.name;
        last = at;
    }
    ConstructStaticGlobals();
    EXPECT_EQ(Number("Default Zoom").value, 150);
    EXPECT_EQ(Text("SongName").value, "Tune");
}

// The cases build on each other: every round starts with what the round before stored. Thus the
// last one expects no write, because "Default Zoom" has been 150 in the file since the third.
TEST_F(Settings, TheEndWritesTheFileOnceAndOnlyWhenSomethingChanged)
{
    const struct
    {
        const char* name;
        void (*change)();
        int writes;
    } cases[] = {
        {"first end: every value is new", [] {}, 1},
        {"nothing changed", [] {}, 0},
        {"one number changed", [] { Number("Default Zoom").value = 150; }, 1},
        {"a text and a shortcut changed",
         [] {
             Text("SongName").value = "Tune";
             GetPrefVal(ACTION_PLAY)->value = 'Q';
         },
         1},
        {"a value set back to what is stored", [] { Number("Default Zoom").value = 150; }, 0},
    };
    // The shortcuts are settings of the same list, made at the application's start.
    KeyShortcutTable shortcuts;
    // Has to follow the construction of the globals, whose list it adds to;
    // GetPrefVal(ACTION_PLAY) finds its setting only after this.
    CreateKeyShortcuts(shortcuts);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Counting starts after the change and ends before the globals are made again, so just the
        // writes of the program's end are counted.
        FileWriteCounter writes(RegistryFile());
        DestroyStaticGlobals();
        EXPECT_EQ(writes.Count(), c.writes);
        ConstructStaticGlobals();
        // The new globals have a new list, so the shortcuts are made again from an empty table and
        // read their stored keys.
        shortcuts = KeyShortcutTable();
        CreateKeyShortcuts(shortcuts);
    }
    EXPECT_EQ(Number("Default Zoom").value, 150);
    EXPECT_EQ(Text("SongName").value, "Tune");
    EXPECT_EQ(GetPrefVal(ACTION_PLAY)->value, 'Q');
    // The 28 settings and 24 shortcuts together.
    EXPECT_EQ(CountStoredValues(), 52);
}

TEST_F(Settings, SavingTheListWritesOnlyTheChangedValuesInOneWrite)
{
    // The first end writes all the values, so that the save below has nothing new to store.
    Restart();
    const std::string before = ReadWholeFile(RegistryFile());
    {
        // This counter lives in a block of its own and is gone before the second one starts on the
        // same file.
        FileWriteCounter writes(RegistryFile());
        Preferences::SaveSettings(GetGlobalScope().settings);
        EXPECT_EQ(writes.Count(), 0);
        EXPECT_EQ(ReadWholeFile(RegistryFile()), before);
    }
    Number("Tool Tips").value = 0;
    Number("Default BPM Setting").value = 140;
    FileWriteCounter writes(RegistryFile());
    Preferences::SaveSettings(GetGlobalScope().settings);
    // Two changed values still make a single write of the file. 140 appears in it as the
    // hexadecimal 8c.
    EXPECT_EQ(writes.Count(), 1);
    const std::string after = ReadWholeFile(RegistryFile());
    EXPECT_NE(after.find("\"Tool Tips\"=dword:00000000"), std::string::npos);
    EXPECT_NE(after.find("\"Default BPM Setting\"=dword:0000008c"), std::string::npos);
    EXPECT_EQ(CountStoredValues(), 28);
}

TEST_F(Settings, ADamagedRegistryGivesTheDefaultsAndIsKept)
{
    // Stored by the next line and then lost with the damaged file; reading 100 later shows that
    // the default was used and not a leftover of the earlier run.
    Number("Default Zoom").value = 150;
    DestroyStaticGlobals();
    const std::string damaged = "not a registry\n";
    WriteWholeFile(RegistryFile(), damaged);
    ConstructStaticGlobals();
    EXPECT_EQ(Number("Default Zoom").value, 100);
    EXPECT_EQ(Text("Language").value, "English");
    // The unreadable contents are kept under a numbered name next to the registry file, so
    // starting with defaults does not destroy them.
    EXPECT_EQ(ReadWholeFile(RegistryFile() + ".damaged-1"), damaged);
    EXPECT_TRUE(DebugLogHas("is damaged"));
    // The copy has a name of its own, which SetUp does not remove.
    std::remove((RegistryFile() + ".damaged-1").c_str());
}

// An index of the wrong kind gives null instead of a setting cast to the wrong type. Index 8 is
// the tempo, a number, so asking for it as a text fails; an index with no setting behind it fails
// as well.
TEST_F(Settings, TypedAccessHonoursTheKind)
{
    EXPECT_NE(GetPrefVal(SETTING_DEFAULT_BPM), nullptr);
    EXPECT_EQ(GetPrefVal(SETTING_ART_NAME), nullptr);
    EXPECT_NE(GetPrefString(SETTING_ART_NAME), nullptr);
    EXPECT_EQ(GetPrefString(8), nullptr);
    EXPECT_EQ(GetPrefVal(SETTING_COUNT), nullptr);
}

// This pins the memory layout of a number setting: three pointer-sized fields, the 32-bit default,
// then the value, which is byte 28 with 8-byte pointers and byte 16 with 4-byte ones. A field
// added or moved in front of the value breaks this.
TEST_F(Settings, PlugInsFindTheValueDirectlyBehindTheDefault)
{
    // A plug-in reads setting 10's value through the settings list, past the name and the default.
    Number("Plug-in Default Appearance").value = 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(GetGlobalScope().settings[10]);
    int32_t seen = 0;
    std::memcpy(&seen, bytes + 3 * sizeof(void*) + sizeof(int32_t), sizeof(seen));
    EXPECT_EQ(seen, 1);
}

} // namespace
