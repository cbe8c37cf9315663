// The debug log "bin\debuglog.txt", assertions that never stop the program, and alerts.
//
// Which to use: WriteDebugLog for the program's own messages; DebugLog for a text passed through from
// elsewhere (assertions go through it); AlertBox for a serious error that the user must see as well.
// All three format into one buffer of kDebugLogLineSize characters, so at most 511 reach the file.
#pragma once
#include <cstddef>

constexpr size_t kDebugLogLineSize = 512;

// Empties the log and writes its first line; the entry point calls it first.
void BeginDebugLog();
// Appends the formatted text; dropped when the file cannot be opened.
void WriteDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs the text and hands it to the alert handler, which shows it in a box titled "Alert".
void AlertBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes "Assertion Failure in %s Line %d\n"; execution goes on.
void AssertFailure(const char* file, int line);

// Where alerts are shown beside the log. The window service registers its message box; without a
// handler (a plug-in's own copy of the log, most tests) an alert is only logged.
using AlertHandler = void (*)(const char* text);
void SetAlertHandler(AlertHandler handler);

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
