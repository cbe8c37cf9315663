// The program's entry point.
#include <unistd.h>

#include "platform/log/debug_log.h"
#include "app/my_d3d_application.h"
#include "app/static_globals.h"
#include "platform/files/paths.h"

int main()
{
    // Data files and reports live beside the program, wherever it is started from.
    const std::string folder = ExecutableFolder();
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        return 1;
    BeginDebugLog();
    ConstructStaticGlobals();
    const int code = WinMain(nullptr);
    DestroyStaticGlobals();
    return code;
}
