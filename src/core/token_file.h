// TokenFile: a description file of [KEY] "value" pairs, read whole and searched with a cursor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One key and its value, with the escape backslashes removed. Either may be of any length.
class TokenPair
{
public:
    // out := the value's leading decimal integer; 0 when it has none.
    void GetInt(int* out) const;
    void GetString(const char** out) const;

    std::string key;
    std::string value;
};

// The format: a key is written [KEY] and its value follows anywhere later as "value"; text outside
// brackets and quotes is ignored. A backslash escapes the next character inside both.
class TokenFile
{
public:
    // A file that cannot be read raises the alert "Could not open file %s\n" and gives no pairs.
    explicit TokenFile(const char* path);

    // The first pair of key (exact, case-sensitive); the cursor moves to it, or to -1 when there is none.
    // A missing key raises an alert unless optional.
    TokenPair* Find(const char* key, bool optional);
    // The next pair of key after the cursor; when there is none, null and the cursor stays.
    TokenPair* FindNext(const char* key);
    // FindNext, then out := the value's leading number (0 when it has none); false when nothing was found.
    bool FindNextFloat(const char* key, float* out);

    // Keys counted in the file; pairs past the stored ones (keys without a value) are empty.
    int32_t GetCount() const { return count_; }
    const TokenPair& GetPair(int32_t index) const { return pairs_[static_cast<size_t>(index)]; }
    // Index of the last pair found, -1 before the first.
    int32_t GetCursor() const { return cursor_; }

private:
    void Parse(const std::string& text);

    std::vector<TokenPair> pairs_;
    int32_t count_ = 0;
    int32_t cursor_ = -1;
    std::string path_;
};
