// Table cases with a name field: the name in the test's name, and in a failure instead of a byte dump.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>

template <class Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// Gives a case type its printer, next to its declaration.
#define PRINT_CASE_NAME(Case)                              \
    [[maybe_unused]] void PrintTo(const Case& c, std::ostream* out) \
    {                                                      \
        *out << c.name;                                    \
    }
