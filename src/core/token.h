// Token: one typed piece of a script file as the lexer cut it (keyword, operator, name, text,
// number, boolean, vector or GUID), with the line and file it came from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/log/debug_log.h"

enum TokenType : uint32_t
{
    TOKEN_NONE = 0,
    TOKEN_KEYWORD = 1,
    TOKEN_OPERATOR = 2,
    TOKEN_VARIABLE = 3,
    TOKEN_STRING = 4,
    TOKEN_INTEGER = 5,
    TOKEN_REAL = 6,
    TOKEN_BOOLEAN = 7,
    TOKEN_VECTOR = 8,
    TOKEN_GUID = 9,
};

struct ScriptGuid
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
static_assert(sizeof(ScriptGuid) == 16);
static_assert(offsetof(ScriptGuid, data2) == 4 && offsetof(ScriptGuid, data3) == 6 &&
              offsetof(ScriptGuid, data4) == 8);

// The operator that stands for a line end.
inline constexpr char kLineEndOperator[] = "/n";

class Token
{
public:
    Token() = default;
    virtual ~Token();
    Token(const Token& other);
    Token(Token&& other) noexcept;
    Token& operator=(const Token& other);
    Token& operator=(Token&& other) noexcept;

    // type is one of keyword, operator, variable or string.
    static Token MakeText(TokenType type, const char* text, size_t length, uint32_t line, uint32_t file);
    static Token MakeInteger(int32_t value, uint32_t line, uint32_t file);
    static Token MakeReal(double value, uint32_t line, uint32_t file);
    static Token MakeBoolean(bool value, uint32_t line, uint32_t file);
    static Token MakeVector(float x, float y, float z, uint32_t line, uint32_t file);
    static Token MakeGuid(const ScriptGuid& value, uint32_t line, uint32_t file);

    TokenType GetType() const { return type; }
    uint32_t GetLine() const { return line; }
    uint32_t GetFile() const { return file; }
    void SetFile(uint32_t index) { file = index; }
    bool HasText() const { return type >= TOKEN_KEYWORD && type <= TOKEN_STRING; }
    bool IsNumber() const { return type == TOKEN_INTEGER || type == TOKEN_REAL; }
    // Whether this is the operator (or keyword) with exactly this text.
    bool IsOperator(const char* text) const;
    bool IsKeyword(const char* text) const;

    // The typed getters assert the type and give a neutral value for any other.
    const char* GetText() const
    {
        ASSERT(HasText());
        return HasText() ? value.text : "";
    }
    int32_t GetInt() const
    {
        ASSERT(type == TOKEN_INTEGER);
        return type == TOKEN_INTEGER ? value.integer : 0;
    }
    double GetReal() const
    {
        ASSERT(type == TOKEN_REAL);
        return type == TOKEN_REAL ? value.real : 0.0;
    }
    bool GetBool() const
    {
        ASSERT(type == TOKEN_BOOLEAN);
        return type == TOKEN_BOOLEAN && value.boolean != 0;
    }
    const float* GetVector() const
    {
        static const float kZero[3] = {};
        ASSERT(type == TOKEN_VECTOR);
        return type == TOKEN_VECTOR ? value.vector : kZero;
    }
    const ScriptGuid& GetGuid() const
    {
        static const ScriptGuid kZero = {};
        ASSERT(type == TOKEN_GUID);
        return type == TOKEN_GUID ? *value.guid : kZero;
    }
    // An integer or a real as a double; 0 for anything else.
    double GetNumber() const;
    // The same as a float; numbers beyond the float range become infinities.
    float GetNumberAsFloat() const;

    // "Integer: 12", "Operator: <newline>", "Vector: (1.000000, 2.000000, 3.000000)" ...
    std::string ToString() const;

private:
    Token(TokenType kind, uint32_t atLine, uint32_t inFile) : type(kind), line(atLine), file(inFile) {}
    void Free();
    void CopyValue(const Token& other);

    TokenType type = TOKEN_NONE;
    union Value
    {
        char* text;
        int32_t integer;
        double real;
        uint8_t boolean;
        float* vector;
        ScriptGuid* guid;
    } value = {};
    uint32_t line = 0;
    uint32_t file = 0;
};
