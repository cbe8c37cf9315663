// The debug log: one line at a time under one lock, opened and closed for every message.
#include "platform/log/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "core/global_scope.h"
#include "d3d9_results.h"
#include "platform/window/message_box.h"
#include "platform/files/paths.h"

namespace {

// Workers write to the log too; one lock keeps their lines whole.
std::mutex& LogLock()
{
    static std::mutex lock;
    return lock;
}

void AppendText(const char* text)
{
    char cut[512];
    std::snprintf(cut, sizeof(cut), "%s", text);
    std::lock_guard<std::mutex> hold(LogLock());
    FILE* file = std::fopen(NativePath(DebugLogPath()).c_str(), "a");
    if (!file)
        return;
    std::fputs(cut, file);
    std::fclose(file);
}

} // namespace

const char* DebugLogPath()
{
    return "bin\\debuglog.txt";
}

void BeginDebugLog()
{
    std::error_code ec;
    std::filesystem::create_directories(NativePath("bin"), ec);
    std::lock_guard<std::mutex> hold(LogLock());
    FILE* file = std::fopen(NativePath(DebugLogPath()).c_str(), "w");
    if (!file)
        return;
    std::fprintf(file, "Begin debug log compiled at %s %s\n\n", __DATE__, __TIME__);
    std::fclose(file);
}

void WriteDebugLog(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    AppendText(text);
}

void DebugLog(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    AppendText(text);
}

void AlertBox(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    AppendText(text);
    MessageBox(GetGlobalScope().mainWindow, text, "Alert", MB_OK | MB_ICONSTOP);
}

void ReportDXError(HRESULT result)
{
    if (result >= 0)
        return;
    WriteDebugLog("**** DX ERROR ****\nError : %s\n**** DX ERROR ****\n", DXGetErrorString(result));
}

void AssertFailure(const char* file, int line)
{
    const char* name = std::strrchr(file, '/');
    WriteDebugLog("Assertion Failure in %s Line %d\n", name ? name + 1 : file, line);
}
