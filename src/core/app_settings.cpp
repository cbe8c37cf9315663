// AppSettings: reading "Scripts\AppSettings.script" through the global scope's lexer.
#include "core/app_settings.h"

#include "core/global_scope.h"
#include "core/script.h"

// Fills an AppSettings object from one script and shares its two LCD colours with the whole
// process through the globals here. The constructor settles the folder first, because the script's
// path is built on it, then seeds its colours from the globals, reads the keys and copies both
// colours back. Until an AppSettings has been constructed, readers of the globals get the values
// below.
uint32_t g_ColourLCD = 0xFF9CFF7D;
uint32_t g_DarkColourLCD = 0xFF66A852;

AppSettings::AppSettings(const char* base) : folder(base ? base : "")
{
    // Data paths are built by appending to the folder.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    // Seeded before the reads: without this, a script lacking these keys would send the fields'
    // initial 0 back to the globals.
    colourLCD = g_ColourLCD;
    darkColourLCD = g_DarkColourLCD;

    Script script;
    GetGlobalScope().lexer.LoadScript(folder + "Scripts\\AppSettings.script", script, true, GetGlobalScope().resolution.GetName());
    script.GetString("AppName", appName);
    script.GetInt("AppID", appID);
    script.GetColour("AppBackCol", backColour);
    script.GetColour("AppMainMenuCol", mainMenuColour);
    script.GetInt("DefaultBPM", defaultBPM);
    script.GetColour("ColourLCD", colourLCD);
    script.GetColour("DarkColourLCD", darkColourLCD);
    script.GetBool("InterfaceFortyFiveDegree", fortyFiveDegree);
    script.GetFloat("FileManSongComponentTextYOff", songComponentTextYOff);
    script.GetFloat("FileManSongComponentHiliteYOff", songComponentHiliteYOff);
    script.GetFloat("MenuTextOffsetY", menuTextOffsetY);
    script.GetFloat("MenuMenuEntryOffsetX", menuEntryOffsetX);
    script.GetFloat("MenuMenuEntryOffsetY", menuEntryOffsetY);
    script.GetFloat("MenuListEntryOffsetX", listEntryOffsetX);
    script.GetFloat("MenuListEntryOffsetY", listEntryOffsetY);
    script.GetFloat("MenuChainEntryOffsetX", chainEntryOffsetX);
    script.GetFloat("MenuChainEntryOffsetY", chainEntryOffsetY);

    g_ColourLCD = colourLCD;
    g_DarkColourLCD = darkColourLCD;
}
