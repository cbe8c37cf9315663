// AppSettings: the constants of one product build, read once from "Scripts\AppSettings.script"
// (name, colours, default tempo, text offsets), and the two process-wide LCD colours.
#pragma once
#include <cstdint>
#include <string>

// Light and dark LCD colours that lists, scroll bars and the CD display read; the application
// settings start from them and write the script's colours back.
extern uint32_t g_ColourLCD;
extern uint32_t g_DarkColourLCD;

class AppSettings
{
public:
    // folder: base folder of every data path, ending in a separator; empty for the working folder.
    explicit AppSettings(const char* folder);

    int32_t GetAppID() const { return appID; }
    const std::string& GetFolder() const { return folder; }
    const std::string& GetAppName() const { return appName; }
    uint32_t GetBackColour() const { return backColour; }
    uint32_t GetMainMenuColour() const { return mainMenuColour; }
    int32_t GetDefaultBPM() const { return defaultBPM; }
    bool IsFortyFiveDegree() const { return fortyFiveDegree; }
    uint32_t GetDarkColourLCD() const { return darkColourLCD; }
    uint32_t GetColourLCD() const { return colourLCD; }
    float GetMenuTextOffsetY() const { return menuTextOffsetY; }
    float GetSongComponentTextYOff() const { return songComponentTextYOff; }
    float GetSongComponentHiliteYOff() const { return songComponentHiliteYOff; }
    float GetMenuEntryOffsetX() const { return menuEntryOffsetX; }
    float GetMenuEntryOffsetY() const { return menuEntryOffsetY; }
    float GetListEntryOffsetX() const { return listEntryOffsetX; }
    float GetListEntryOffsetY() const { return listEntryOffsetY; }
    float GetChainEntryOffsetX() const { return chainEntryOffsetX; }
    float GetChainEntryOffsetY() const { return chainEntryOffsetY; }

private:
    // Every field has its value before the script is read, so a missing key leaves a sound default.
    int32_t appID = 0;
    std::string folder;
    std::string appName;
    uint32_t backColour = 0xFFFFFFFF;
    uint32_t mainMenuColour = 0xFFFFFFFF;
    int32_t defaultBPM = 115;
    bool fortyFiveDegree = false;
    uint32_t darkColourLCD = 0;
    uint32_t colourLCD = 0;
    float menuTextOffsetY = 0.0f;
    float songComponentTextYOff = 0.0f;
    float songComponentHiliteYOff = 0.0f;
    float menuEntryOffsetX = 0.0f;
    float menuEntryOffsetY = 0.0f;
    float listEntryOffsetX = 0.0f;
    float listEntryOffsetY = 0.0f;
    float chainEntryOffsetX = 100.0f;
    float chainEntryOffsetY = 0.0f;
};
