// Script and ScriptNode: a loaded script file as its tokens and a tree of named values, with a
// cursor that readers move through the tree to look values up.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "core/token.h"

enum ScriptValueKind
{
    SCRIPT_VALUE_NONE = 0,
    SCRIPT_VALUE_VARIABLE = 1,
    SCRIPT_VALUE_TEXT = 2,
    SCRIPT_VALUE_INTEGER = 3,
    SCRIPT_VALUE_REAL = 4,
    SCRIPT_VALUE_BOOLEAN = 5,
    SCRIPT_VALUE_VECTOR = 6,
};

struct ScriptNode
{
    // The name's text; empty when the name token carries none (a syntax error the tree builder logged).
    const char* GetName() const;
    ScriptValueKind GetValueKind() const;

    const Token* name = nullptr;
    const Token* value = nullptr;
    ScriptNode* parent = nullptr;
    ScriptNode* next = nullptr;
    ScriptNode* child = nullptr;
};

class Script
{
public:
    Script() = default;
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Drops the tree, the tokens and the file names (a script object can be loaded again).
    void Clear();

    // Filled by the lexer.
    std::list<Token>& GetTokens() { return tokens; }
    const std::list<Token>& GetTokens() const { return tokens; }
    // The index of a source file in the file-name list, appended when seen for the first time.
    uint32_t FileIndex(const std::string& fileName);
    const std::vector<std::string>& GetFileNames() const { return fileNames; }
    void SetReportMissing(bool on) { reportMissing = on ? 1 : 0; }
    bool GetReportMissing() const { return reportMissing != 0; }
    void SetResolutionSpecific(bool on) { resolutionSpecific = on ? 1 : 0; }
    bool IsResolutionSpecific() const { return resolutionSpecific != 0; }

    // Builds the tree from the tokens; never fails. The cursor is at the root afterwards.
    void BuildTree();
    // The token's description, with " at line %u in file %s" when its line is not 0.
    std::string DescribeToken(const Token& token) const;

    ScriptNode* GetRoot() const { return root; }
    ScriptNode* GetCursor() const { return cursor; }

    // Lookups among the cursor's node and its following siblings; a missing node raises an alert
    // when report missing is set. The getters leave their output alone when they fail.
    ScriptNode* FindNode(const char* name);
    bool GetString(const char* name, std::string& out);
    bool GetInt(const char* name, int& out);
    bool GetFloat(const char* name, float& out);  // an integer value is taken too
    bool GetBool(const char* name, bool& out);
    bool GetColour(const char* name, uint32_t& out);  // vector(r, g, b) as 0xFFrrggbb

    // Cursor moves through blocks.
    bool EnterNode(const char* name);
    bool LeaveNode();
    bool RewindBlock();
    bool NextBlock();
    // The text value of the block being read (Name = "text" { ... }); null when it has none.
    const char* GetBlockValue() const;

private:
    const Token* FindValue(const char* name, TokenType type);
    void SyntaxError(const Token& token) const;
    void FreeTree();

    std::list<Token> tokens;
    std::vector<std::string> fileNames;
    ScriptNode* root = nullptr;
    uint8_t reportMissing = 1;
    uint8_t resolutionSpecific = 0;
    ScriptNode* cursor = nullptr;
};
