// Test names made of the words a case prints.
#include "case_name.h"

#include <cctype>

// Builds a test name from letters and digits in one pass, with a flag telling whether the next
// character begins a word.
std::string NameFromWords(const std::string& words)
{
    const auto digit = [&](size_t i) { return i < words.size() && std::isdigit(static_cast<unsigned char>(words[i])); };
    std::string name;
    bool wordStart = true;
    for (size_t i = 0; i < words.size(); ++i) {
        const char c = words[i];
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            wordStart = false;
        } else if (c == '-' && digit(i + 1)) {
            name += "Minus";
            wordStart = false;
        } else if (c == '.' && i > 0 && digit(i - 1) && digit(i + 1)) {
            name += "Point";
            wordStart = false;
        } else {
            // Other characters are dropped and only end the word, underscores included.
            wordStart = true;
        }
    }
    // GoogleTest does not accept an empty name for a parameterised test.
    return name.empty() ? "Case" : name;
}
