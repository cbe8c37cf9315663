// Layout scripts: the resolution's own layout wins over the shared one.
#include "core/layout_scripts.h"

#include "core/app_settings.h"
#include "core/file_helpers.h"
#include "core/file_io.h"
#include "core/global_scope.h"
#include "core/lexer.h"
#include "core/script.h"

// Looks for a layout first in the current resolution's folder and then among the shared layouts,
// and hands the file found to the lexer. On a miss, path is left holding the shared location.
bool FindLayoutScript(const char* name, std::string& path)
{
    if (!name)
        return false;
    const GlobalScope& scope = GetGlobalScope();
    const std::string layouts =
        (scope.appSettings ? scope.appSettings->GetFolder() : std::string()) + "Scripts\\Layouts\\";
    path = layouts + scope.resolution.GetName() + "\\" + name + ".script";
    if (FileExists(path))
        return true;
    path = layouts + name + ".script";
    return FileExists(path);
}

bool LoadLayoutScript(const char* name, Script& script, bool reportMissing)
{
    std::string path;
    if (!FindLayoutScript(name, path)) {
        // The lexer is not reached on this path, so the flag it would have been given is set on
        // the script directly.
        script.SetReportMissing(reportMissing);
        return false;
    }
    return GetGlobalScope().lexer.LoadScript(path, script, reportMissing, GetGlobalScope().resolution.GetName());
}
