// Token: deep copies of the owned values and the descriptions used in error messages.
#include "core/token.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

// Keeps a script token's value in a union whose meaning depends on the type: numbers and booleans
// sit inside it, while text, vectors and GUIDs are heap blocks that the token alone owns. The Make
// functions allocate those blocks, CopyValue duplicates them, moves hand them over and Free
// releases them. The type therefore has to match the union at every release, copy or read.
Token::~Token()
{
    Free();
}

// The type is set before CopyValue runs, because CopyValue reads it to decide what to duplicate.
Token::Token(const Token& other) : type(other.type), line(other.line), file(other.file)
{
    CopyValue(other);
}

Token::Token(Token&& other) noexcept : type(other.type), value(other.value), line(other.line), file(other.file)
{
    // Without this reset both tokens would delete the same block. The source keeps its line and
    // file.
    other.type = TOKEN_NONE;
    other.value = {};
}

Token& Token::operator=(const Token& other)
{
    // On self-assignment, Free would destroy the very value about to be copied.
    if (this != &other) {
        Free();
        type = other.type;
        line = other.line;
        file = other.file;
        CopyValue(other);
    }
    return *this;
}

Token& Token::operator=(Token&& other) noexcept
{
    if (this != &other) {
        Free();
        type = std::exchange(other.type, TOKEN_NONE);
        value = std::exchange(other.value, {});
        line = other.line;
        file = other.file;
    }
    return *this;
}

void Token::Free()
{
    // Each block goes back the way it was allocated: arrays with delete[], the single GUID with
    // delete.
    if (HasText())
        delete[] value.text;
    else if (type == TOKEN_VECTOR)
        delete[] value.vector;
    else if (type == TOKEN_GUID)
        delete value.guid;
    // Clearing value and type makes a second Free harmless.
    value = {};
    type = TOKEN_NONE;
}

// Expects the type to be copied already and the old value freed, since it overwrites the union
// without releasing anything.
void Token::CopyValue(const Token& other)
{
    // This completes the copy for numbers and booleans; for owned kinds the shared pointer is
    // replaced below.
    value = other.value;
    if (HasText()) {
        // The length is measured to the first zero byte, so text after an embedded zero is not
        // copied.
        const size_t length = std::strlen(other.value.text);
        value.text = new char[length + 1];
        std::memcpy(value.text, other.value.text, length + 1);
    } else if (type == TOKEN_VECTOR) {
        value.vector = new float[3];
        std::memcpy(value.vector, other.value.vector, 3 * sizeof(float));
    } else if (type == TOKEN_GUID) {
        value.guid = new ScriptGuid(*other.value.guid);
    }
}

Token Token::MakeText(TokenType kind, const char* text, size_t length, uint32_t line, uint32_t file)
{
    const bool textKind = kind >= TOKEN_KEYWORD && kind <= TOKEN_STRING;
    ASSERT(textKind);
    // Another kind, say TOKEN_INTEGER, becomes TOKEN_VARIABLE, so that Free still recognises the
    // text and deletes it.
    Token token(textKind ? kind : TOKEN_VARIABLE, line, file);
    token.value.text = new char[length + 1];
    // With length 0 the text pointer is not read, and the token holds an empty string.
    if (length > 0)
        std::memcpy(token.value.text, text, length);
    token.value.text[length] = 0;
    return token;
}

Token Token::MakeInteger(int32_t number, uint32_t line, uint32_t file)
{
    Token token(TOKEN_INTEGER, line, file);
    token.value.integer = number;
    return token;
}

Token Token::MakeReal(double number, uint32_t line, uint32_t file)
{
    Token token(TOKEN_REAL, line, file);
    token.value.real = number;
    return token;
}

Token Token::MakeBoolean(bool flag, uint32_t line, uint32_t file)
{
    Token token(TOKEN_BOOLEAN, line, file);
    token.value.boolean = flag ? 1 : 0;
    return token;
}

Token Token::MakeVector(float x, float y, float z, uint32_t line, uint32_t file)
{
    Token token(TOKEN_VECTOR, line, file);
    token.value.vector = new float[3]{x, y, z};
    return token;
}

Token Token::MakeGuid(const ScriptGuid& guid, uint32_t line, uint32_t file)
{
    Token token(TOKEN_GUID, line, file);
    token.value.guid = new ScriptGuid(guid);
    return token;
}

bool Token::IsOperator(const char* text) const
{
    // The type is tested first because value.text is a valid pointer only for text kinds.
    return type == TOKEN_OPERATOR && std::strcmp(value.text, text) == 0;
}

bool Token::IsKeyword(const char* text) const
{
    return type == TOKEN_KEYWORD && std::strcmp(value.text, text) == 0;
}

double Token::GetNumber() const
{
    if (type == TOKEN_INTEGER)
        return value.integer;
    if (type == TOKEN_REAL)
        return value.real;
    return 0.0;
}

float Token::GetNumberAsFloat() const
{
    // Narrowing a double outside the float range is undefined, so those become infinities here.
    const double number = GetNumber();
    // For example, 1e39 gives infinity and -1e39 minus infinity; NaN fails both comparisons and
    // passes through the cast.
    if (number > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (number < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(number);
}

std::string Token::ToString() const
{
    // Room for three floats of the largest magnitude in "%f".
    char text[512];
    switch (type) {
    case TOKEN_KEYWORD:
        // Text kinds are joined as strings, not through the fixed buffer, because their length has
        // no limit.
        return std::string("Keyword: ") + value.text;
    case TOKEN_OPERATOR:
        return std::string("Operator: ") + (std::strcmp(value.text, kLineEndOperator) == 0 ? "<newline>" : value.text);
    case TOKEN_VARIABLE:
        return std::string("Variable: ") + value.text;
    case TOKEN_STRING:
        return std::string("String: ") + value.text;
    case TOKEN_INTEGER:
        std::snprintf(text, sizeof(text), "Integer: %d", value.integer);
        return text;
    case TOKEN_REAL:
        // Ten significant digits: 0.5 prints as "0.5", 12345678901 as "1.23456789e+10".
        std::snprintf(text, sizeof(text), "Real: %.10g", value.real);
        return text;
    case TOKEN_BOOLEAN:
        return value.boolean ? "Boolean: true" : "Boolean: false";
    case TOKEN_VECTOR:
        std::snprintf(text, sizeof(text), "Vector: (%f, %f, %f)", value.vector[0], value.vector[1], value.vector[2]);
        return text;
    case TOKEN_GUID: {
        const ScriptGuid& g = *value.guid;
        // Fields are zero-padded lower-case hex, so a data1 of 26 prints as "0000001a"; the first
        // two bytes of data4 form the fourth group.
        std::snprintf(text, sizeof(text), "Guid: {%.8x-%.4x-%.4x-%.2x%.2x-%.2x%.2x%.2x%.2x%.2x%.2x}", g.data1,
                      g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5],
                      g.data4[6], g.data4[7]);
        return text;
    }
    case TOKEN_NONE:
        break;
    }
    return "None";
}
