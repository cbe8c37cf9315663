// What the running test wrote to the debug log; the log is begun afresh for every test, so it holds that test's
// lines only.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

// The whole log, its first line included.
std::string DebugLogText();
// The log of a program run from a copy of the program folder: bin/debuglog.txt in that folder.
std::string DebugLogIn(const std::string& programFolder);
// Whether the log holds the text; either way the message quotes the log, so a failed check shows it.
::testing::AssertionResult DebugLogHas(const std::string& text);
// Whether "Assertion Failure in <source> Line <line>" was logged, with the log in the message.
::testing::AssertionResult AssertionLogged(const std::string& source, int line);

// The part of the log written after the mark was made, for a test that looks at one step of several.
class DebugLogMark
{
public:
    DebugLogMark();
    std::string Since() const;
    // How many times the text was logged since the mark.
    size_t Count(const std::string& text) const;

private:
    size_t start_;
};
