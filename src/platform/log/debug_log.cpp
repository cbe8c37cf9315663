// The debug log: one line at a time under one lock, opened and closed for every message.
#include "platform/log/debug_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/files/paths.h"

namespace {

// Workers write to the log too; one lock keeps their lines whole.
std::mutex& LogLock()
{
    static std::mutex lock;
    return lock;
}

std::atomic<AlertHandler> g_alertHandler{nullptr};

void AppendText(const char* text)
{
    std::lock_guard<std::mutex> hold(LogLock());
    FILE* file = std::fopen(NativePath(DebugLogPath()).c_str(), "a");
    if (!file)
        return;
    std::fputs(text, file);
    std::fclose(file);
}

// The one formatter of all three paths; an alert also goes to the handler.
void AppendFormatted(bool alert, const char* format, va_list args)
{
    char line[kDebugLogLineSize];
    std::vsnprintf(line, sizeof(line), format, args);
    AppendText(line);
    if (AlertHandler handler = g_alertHandler.load(); alert && handler)
        handler(line);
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
    va_list args;
    va_start(args, format);
    AppendFormatted(false, format, args);
    va_end(args);
}

void DebugLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatted(false, format, args);
    va_end(args);
}

void AlertBox(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatted(true, format, args);
    va_end(args);
}

void SetAlertHandler(AlertHandler handler)
{
    g_alertHandler.store(handler);
}

void AssertFailure(const char* file, int line)
{
    const char* name = std::strrchr(file, '/');
    DebugLog("Assertion Failure in %s Line %d\n", name ? name + 1 : file, line);
}
