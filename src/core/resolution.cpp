// cResolution: the paths that depend on the resolution.
#include "core/resolution.h"

#include "core/app_settings.h"
#include "core/global_scope.h"

void cResolution::BuildPaths()
{
    const AppSettings* settings = GetGlobalScope().appSettings;
    // Without settings the folder is empty and the path relative: Bitmaps\1024x768.
    const std::string folder = settings ? settings->GetFolder() : std::string();
    name = hiRes ? "1280x960" : "1024x768";
    bitmapFolder = folder + "Bitmaps\\" + name;
}

void cResolution::SetHiRes(bool on)
{
    hiRes = on ? 1 : 0;
    // Must follow the flag: built before it, both strings would name the previous resolution.
    BuildPaths();
}
