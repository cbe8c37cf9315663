// A text of the language table with its first mark ("%d", "%s") standing for a value. The texts come from a data
// file, so they are never used as a printf format.
#pragma once
#include <string>

inline std::string FillText(const char* text, const char* mark, const std::string& value)
{
    std::string out = text ? text : "";
    if (const size_t at = out.find(mark); at != std::string::npos)
        out.replace(at, std::char_traits<char>::length(mark), value);
    return out;
}
