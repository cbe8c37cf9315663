// Script: the tree builder, the cursor lookups and the tree's non-recursive destruction.
//
// Index:
//   [Nodes]        names and value kinds
//   [Tree]         building the tree from the tokens, freeing it
//   [Lookups]      FindNode and the typed getters
//   [Blocks]       moving the cursor through blocks
#include "core/script.h"

#include <cmath>
#include <cstring>

#include "platform/log/debug_log.h"

// ---------------------------------------------------------------------------------------------------
// [Nodes]
// ---------------------------------------------------------------------------------------------------

const char* ScriptNode::GetName() const
{
    // Never null, so FindNode and NextBlock can pass the result straight to strcmp.
    return name && name->HasText() ? name->GetText() : "";
}

// A node without a value and one whose value is an operator token, which BuildTree logs but still
// stores, both give SCRIPT_VALUE_NONE.
ScriptValueKind ScriptNode::GetValueKind() const
{
    if (!value)
        return SCRIPT_VALUE_NONE;
    switch (value->GetType()) {
    case TOKEN_VARIABLE:
        return SCRIPT_VALUE_VARIABLE;
    case TOKEN_STRING:
        return SCRIPT_VALUE_TEXT;
    case TOKEN_INTEGER:
        return SCRIPT_VALUE_INTEGER;
    case TOKEN_REAL:
        return SCRIPT_VALUE_REAL;
    case TOKEN_BOOLEAN:
        return SCRIPT_VALUE_BOOLEAN;
    case TOKEN_VECTOR:
        return SCRIPT_VALUE_VECTOR;
    default:
        return SCRIPT_VALUE_NONE;
    }
}

// ---------------------------------------------------------------------------------------------------
// [Tree]
// ---------------------------------------------------------------------------------------------------

Script::~Script()
{
    FreeTree();
}

void Script::Clear()
{
    // The tree goes before the tokens because its nodes point into that list. The report-missing
    // setting survives a Clear; the resolution flag does not.
    FreeTree();
    tokens.clear();
    fileNames.clear();
    resolutionSpecific = 0;
}

// Names are only appended, so an index stays good until Clear. DescribeToken uses it to turn a
// token's file number back into a name.
uint32_t Script::FileIndex(const std::string& fileName)
{
    for (size_t i = 0; i < fileNames.size(); ++i)
        if (fileNames[i] == fileName)
            return static_cast<uint32_t>(i);
    fileNames.push_back(fileName);
    return static_cast<uint32_t>(fileNames.size() - 1);
}

std::string Script::DescribeToken(const Token& token) const
{
    std::string text = token.ToString();
    if (token.GetLine() != 0) {
        text += " at line " + std::to_string(token.GetLine()) + " in file ";
        // A file number past the end of the list, as after a Clear, gives "<unknown>" instead of
        // reading outside the vector.
        text += token.GetFile() < fileNames.size() ? fileNames[token.GetFile()] : std::string("<unknown>");
    }
    return text;
}

// Only logs. The tree builder carries on with the same token, and each of its states decides what
// becomes of it.
void Script::SyntaxError(const Token& token) const
{
    DebugLog("Script syntax error at token: %s\n", DescribeToken(token).c_str());
}

// A deep or long tree must not exhaust the stack, so the nodes are freed from an explicit list.
void Script::FreeTree()
{
    std::vector<ScriptNode*> pending;
    if (root)
        pending.push_back(root);
    while (!pending.empty()) {
        ScriptNode* node = pending.back();
        pending.pop_back();
        // Each node is the root or the next or child of exactly one other node, so it is pushed
        // once and deleted once. Both links must be read before the delete.
        if (node->next)
            pending.push_back(node->next);
        if (node->child)
            pending.push_back(node->child);
        delete node;
    }
    root = nullptr;
    cursor = nullptr;
}

// Runs the tokens through a four-state machine. For A = 1 { B; } C; the "{" makes A the parent, B
// becomes its child, and "}" makes A the current node again, so C is linked as A's next sibling.
// Nodes keep addresses of tokens in the list, so the tokens must stay in place as long as the tree
// is used.
void Script::BuildTree()
{
    // A second build replaces the first tree; with no tokens, root and cursor then stay null.
    FreeTree();
    if (tokens.empty()) {
        DebugLog("Found empty script file - returning success\n");
        return;
    }

    enum State { kName, kAfterName, kValue, kAfterValue };
    State state = kName;
    ScriptNode* current = nullptr;  // the node last made at the present level
    ScriptNode* parent = nullptr;   // the node whose block is open
    // Clearing current makes the next node the first child of the new parent rather than a
    // sibling.
    auto openBlock = [&] {
        parent = current;
        current = nullptr;
        state = kName;
    };

    for (const Token& token : tokens) {
        switch (state) {
        case kName: {
            if (token.IsOperator("}")) {
                // At the top level there is no block to close; taking it as one would cut the nodes
                // read so far out of the tree.
                if (!parent) {
                    DebugLog("Script: ignoring \"}\" outside any block: %s\n", DescribeToken(token).c_str());
                    break;
                }
                // Steps out one level: the closed block's node becomes the last one made there,
                // and the next name is chained after it. The state stays kName, so no ";" is
                // needed after "}".
                current = parent;
                parent = parent->parent;
                break;
            }
            // A name of the wrong type is logged but still gets a node, which keeps the states in
            // step with the tokens that follow.
            if (token.GetType() != TOKEN_VARIABLE)
                SyntaxError(token);
            ScriptNode* node = new ScriptNode;
            node->name = &token;
            node->parent = parent;
            // A node follows its sibling if there is one, else it opens the parent's block, else
            // it starts the whole tree.
            if (current)
                current->next = node;
            else if (parent)
                parent->child = node;
            else
                root = node;
            current = node;
            state = kAfterName;
            break;
        }
        case kAfterName:
            if (token.IsOperator("="))
                state = kValue;
            else if (token.IsOperator("{"))
                openBlock();
            else if (token.IsOperator(";"))
                state = kName;
            else
                SyntaxError(token);
            // An unexpected token here is logged and skipped; the state stays, waiting for "=",
            // "{" or ";".
            break;
        case kValue:
            if (token.GetType() == TOKEN_OPERATOR)
                SyntaxError(token);
            current->value = &token;
            state = kAfterValue;
            break;
        case kAfterValue:
            if (token.IsOperator(";"))
                state = kName;
            else if (token.IsOperator("{"))
                openBlock();
            else
                SyntaxError(token);
            break;
        }
    }
    cursor = root;
}

// ---------------------------------------------------------------------------------------------------
// [Lookups]
// ---------------------------------------------------------------------------------------------------

ScriptNode* Script::FindNode(const char* name)
{
    if (name) {
        // The search starts at the cursor and goes forward only, so nodes before it are not seen.
        // Of several nodes with one name, the first wins.
        for (ScriptNode* node = cursor; node; node = node->next)
            if (std::strcmp(node->GetName(), name) == 0)
                return node;
    }
    if (reportMissing) {
        // Names the first file registered, even if the lookup concerns nodes read from another
        // one.
        const char* file = tokens.empty() || fileNames.empty() ? "<Unopened>" : fileNames[0].c_str();
        AlertBox("Could not find node %s\nin script %s.\n", name ? name : "(null)", file);
    }
    return nullptr;
}

// Only a missing node raises the alert; a value of the wrong type fails silently. Just the first
// node of that name is tried, even if a later one has the right type.
const Token* Script::FindValue(const char* name, TokenType type)
{
    const ScriptNode* node = FindNode(name);
    if (!node || !node->value || node->value->GetType() != type)
        return nullptr;
    return node->value;
}

namespace {

// out := read(value) when the lookup found a value of the kind asked for.
template <class T, class Read> bool Take(const Token* value, T& out, Read read)
{
    if (!value)
        return false;
    out = read(*value);
    return true;
}

// The low 8 bits of the component truncated towards zero; safe for any float.
uint32_t ColourByte(float component)
{
    if (!std::isfinite(component))
        return 0;
    // Reducing to the range of a byte comes before the cast, since converting a negative or too
    // large floating value to uint32_t is undefined. 300.7 becomes 44, and -1 becomes -1 + 256 =
    // 255.
    double byte = std::fmod(std::trunc(static_cast<double>(component)), 256.0);
    if (byte < 0)
        byte += 256.0;
    return static_cast<uint32_t>(byte) & 0xFF;
}

} // namespace

bool Script::GetString(const char* name, std::string& out)
{
    return Take(FindValue(name, TOKEN_STRING), out, [](const Token& value) { return std::string(value.GetText()); });
}

bool Script::GetInt(const char* name, int& out)
{
    return Take(FindValue(name, TOKEN_INTEGER), out, [](const Token& value) { return value.GetInt(); });
}

bool Script::GetFloat(const char* name, float& out)
{
    const ScriptNode* node = FindNode(name);
    // Does not go through FindValue, which accepts a single token type, because both integers and
    // reals are wanted here.
    const Token* value = node && node->value && node->value->IsNumber() ? node->value : nullptr;
    return Take(value, out, [](const Token& number) { return number.GetNumberAsFloat(); });
}

bool Script::GetBool(const char* name, bool& out)
{
    return Take(FindValue(name, TOKEN_BOOLEAN), out, [](const Token& value) { return value.GetBool(); });
}

bool Script::GetColour(const char* name, uint32_t& out)
{
    return Take(FindValue(name, TOKEN_VECTOR), out, [](const Token& value) {
        const float* rgb = value.GetVector();
        // Each component is cut to 8 bits first, so the sums cannot carry into a neighbour:
        // vector(1, 2, 3) gives 0xFF010203.
        return 0xFF000000u + (ColourByte(rgb[0]) << 16) + (ColourByte(rgb[1]) << 8) + ColourByte(rgb[2]);
    });
}

// ---------------------------------------------------------------------------------------------------
// [Blocks]
// ---------------------------------------------------------------------------------------------------

bool Script::EnterNode(const char* name)
{
    ScriptNode* node = FindNode(name);
    // An empty block has no child to put the cursor on, so it fails like a missing one, and the
    // cursor stays put.
    if (!node || !node->child)
        return false;
    cursor = node->child;
    return true;
}

bool Script::LeaveNode()
{
    if (!cursor || !cursor->parent)
        return false;
    // The cursor lands on the block's own node, not on the first node of that level. Later lookups
    // see this block and what follows it; RewindBlock brings back the earlier siblings if that
    // level is itself a block.
    cursor = cursor->parent;
    return true;
}

bool Script::RewindBlock()
{
    // The top level is no block: the cursor stays where the reader left it.
    if (!cursor || !cursor->parent)
        return false;
    cursor = cursor->parent->child;
    return true;
}

// Moves from inside one block to the next sibling block of the same name, skipping empty ones.
// When none is left the cursor stays in the present block, so a loop over repeated blocks can end
// with LeaveNode.
bool Script::NextBlock()
{
    if (!cursor || !cursor->parent)
        return false;
    const ScriptNode* block = cursor->parent;
    for (ScriptNode* node = block->next; node; node = node->next) {
        if (node->child && std::strcmp(node->GetName(), block->GetName()) == 0) {
            cursor = node->child;
            return true;
        }
    }
    return false;
}

const char* Script::GetBlockValue() const
{
    // Works from inside the block: the value belongs to the cursor's parent, so at the top level
    // there is none.
    if (!cursor || !cursor->parent)
        return nullptr;
    const Token* value = cursor->parent->value;
    return value && value->GetType() == TOKEN_STRING ? value->GetText() : nullptr;
}
