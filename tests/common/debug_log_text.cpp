// The debug log, read where the program keeps it: bin/ of its folder, the working folder of a test.
#include "debug_log_text.h"

#include "common/test_environment.h"

// Reads the log file anew for each question, so a check sees what has reached the file by then. A
// mark stores only the log's length, and its methods look at the text beyond that point.
std::string DebugLogText()
{
    return DebugLogIn(TestFolder());
}

std::string DebugLogIn(const std::string& programFolder)
{
    return ReadWholeFile(programFolder + "bin/debuglog.txt");
}

::testing::AssertionResult DebugLogHas(const std::string& text)
{
    const std::string log = DebugLogText();
    const bool held = log.find(text) != std::string::npos;
    ::testing::AssertionResult result = held ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
    return result << "the debug log " << (held ? "holds" : "does not hold") << " \"" << text << "\"; it reads:\n"
                  << log;
}

::testing::AssertionResult AssertionLogged(const std::string& source, int line)
{
    return DebugLogHas("Assertion Failure in " + source + " Line " + std::to_string(line) + "\n");
}

DebugLogMark::DebugLogMark() : start_(DebugLogText().size()) {}

std::string DebugLogMark::Since() const
{
    const std::string text = DebugLogText();
    // A log no longer than the mark gives an empty string; substr would throw for a start past the
    // end.
    return start_ < text.size() ? text.substr(start_) : std::string();
}

size_t DebugLogMark::Count(const std::string& text) const
{
    const std::string log = Since();
    size_t count = 0;
    // Goes on after each whole match, so overlapping ones count once.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}
