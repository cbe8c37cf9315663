// TokenFile: reading the pairs of a description file and finding them by key.
#include "core/token_file.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/log/debug_log.h"
#include "platform/files/paths.h"

namespace {

// Backslashes pair up from the left, as the unescaping reads them: an odd run before a delimiter ends
// in a backslash that escapes it, an even run is all escaped backslashes.
bool IsEscaped(const std::string& text, size_t index)
{
    size_t run = 0;
    while (run < index && text[index - 1 - run] == '\\')
        ++run;
    return run % 2 == 1;
}

size_t FindDelimiter(const std::string& text, size_t from, char delimiter)
{
    for (size_t k = from; k < text.size(); ++k)
        if (text[k] == delimiter && !IsEscaped(text, k))
            return k;
    return std::string::npos;
}

// The next text between open and close from *pos, delimiters excluded; *pos moves past it. False when
// none closes before the end of the text.
bool NextDelimited(const std::string& text, size_t* pos, char open, char close, std::string* out)
{
    const size_t start = FindDelimiter(text, *pos, open);
    const size_t end = start == std::string::npos ? start : FindDelimiter(text, start + 1, close);
    if (end == std::string::npos) {
        *pos = text.size();
        return false;
    }
    if (out)
        out->assign(text, start + 1, end - start - 1);
    *pos = end + 1;
    return true;
}

std::string RemoveEscapes(const std::string& text)
{
    std::string plain;
    plain.reserve(text.size());
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\\')
            ++k; // the escaped character stays and is not looked at again
        if (k < text.size())
            plain += text[k];
    }
    return plain;
}

bool ReadFile(const char* path, std::string* text)
{
    FILE* file = std::fopen(NativePath(path).c_str(), "rb");
    if (!file)
        return false;
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof(block), file)) > 0)
        text->append(block, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

} // namespace

void TokenPair::GetInt(int* out) const
{
    const long number = std::strtol(value.c_str(), nullptr, 10);
    *out = static_cast<int>(number < INT_MIN ? INT_MIN : number > INT_MAX ? INT_MAX : number);
}

void TokenPair::GetString(const char** out) const
{
    *out = value.c_str();
}

TokenFile::TokenFile(const char* path) : path_(path ? path : "")
{
    std::string text;
    if (!ReadFile(path_.c_str(), &text)) {
        AlertBox("Could not open file %s\n", path_.c_str());
        return;
    }
    Parse(text);
}

void TokenFile::Parse(const std::string& text)
{
    size_t pos = 0;
    size_t keys = 0;
    while (NextDelimited(text, &pos, '[', ']', nullptr))
        ++keys;

    pos = 0;
    std::string key;
    std::string value;
    while (NextDelimited(text, &pos, '[', ']', &key) && NextDelimited(text, &pos, '"', '"', &value))
        pairs_.push_back(TokenPair{RemoveEscapes(key), RemoveEscapes(value)});
    // A key without a value is counted but holds nothing.
    if (pairs_.size() < keys)
        pairs_.resize(keys);
    count_ = static_cast<int32_t>(pairs_.size());
}

TokenPair* TokenFile::Find(const char* key, bool optional)
{
    cursor_ = -1;
    if (!key)
        return nullptr;
    if (TokenPair* pair = FindNext(key))
        return pair;
    if (!optional)
        AlertBox("Couldn't find token %s in file %s", key, path_.c_str());
    return nullptr;
}

TokenPair* TokenFile::FindNext(const char* key)
{
    if (!key)
        return nullptr;
    for (int32_t k = cursor_ + 1; k < count_; ++k) {
        if (pairs_[static_cast<size_t>(k)].key == key) {
            cursor_ = k;
            return &pairs_[static_cast<size_t>(k)];
        }
    }
    return nullptr;
}

bool TokenFile::FindNextFloat(const char* key, float* out)
{
    const TokenPair* pair = FindNext(key);
    if (!pair)
        return false;
    *out = std::strtof(pair->value.c_str(), nullptr);
    return true;
}
