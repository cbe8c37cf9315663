// The debug log "bin\debuglog.txt", assertions that never stop the program, and alert boxes.
#pragma once
#include "platform/win32.h"

// Empties the log and writes its first line; the entry point calls it first.
void BeginDebugLog();
// Formats into 512 characters (cut at 511) and appends the text; dropped when the file cannot be opened.
void WriteDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into 1,024 characters and appends the text unchanged (at most 511 characters reach the file).
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs the text and shows it in a message box titled "Alert" (headless: logged only, never blocks).
void AlertBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs the name of a failed device result.
void ReportDXError(HRESULT result);
// Writes "Assertion Failure in %s Line %d\n"; execution goes on.
void AssertFailure(const char* file, int line);

// Where the log is kept, as a program path.
const char* DebugLogPath();

#define ASSERT(condition)                          \
    do {                                           \
        if (!(condition))                          \
            AssertFailure(__FILE__, __LINE__);     \
    } while (0)

// An assertion reported under a fixed source name and line, so the log reads the same in every build.
#define ASSERT_AT(condition, source, line)       \
    do {                                         \
        if (!(condition))                        \
            AssertFailure(source, line);         \
    } while (0)
