// Test names for the cases of a table, so that a failure says which case it was, never a dump of its bytes.
#pragma once
#include <gtest/gtest.h>

#include <string>

// The name generator of INSTANTIATE_TEST_SUITE_P for cases that carry a `name` member.
struct CaseName
{
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return std::string(info.param.name);
    }
};

// Words as one test name: each word capitalised and joined, "-" before a digit as "Minus", "." between digits
// as "Point" ("track -1, bar 2.5" gives "TrackMinus1Bar2Point5").
std::string NameFromWords(const std::string& words);

// The name generator for cases that print themselves in words (a PrintTo beside the case).
struct PrintedCaseName
{
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return NameFromWords(::testing::PrintToString(info.param));
    }
};
