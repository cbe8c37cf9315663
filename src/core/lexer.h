// Lexer: cuts script files into tokens and runs the preprocessing pass (vectors, GUID constants,
// macros). The global scope holds the one lexer that every script load goes through; the macros it
// defines stay defined for every later script.
#pragma once
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/token.h"

class Script;

// A named constant or macro: DEFINE_GUID makes one with a Guid token as its body.
struct Macro
{
    std::string name;
    std::vector<std::string> arguments;
    bool hasArguments = false;
    std::vector<Token> body;
    std::string file;  // the source file of the definition, where its body tokens came from
};

class Lexer
{
public:
    Lexer();
    ~Lexer() = default;
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;

    // Empties the lists; comments on, every other option off.
    void Reset();
    // Fills the operator list (the base set, and the extended set when asked) and the keyword list.
    void Init(bool extendedOperators);
    void SetKeepLineEnds(bool on) { keepLineEnds = on ? 1 : 0; }
    void SetComments(bool on) { comments = on ? 1 : 0; }
    void SetIncludes(bool on) { includes = on ? 1 : 0; }
    void SetPreprocess(bool on) { preprocess = on ? 1 : 0; }

    // Loads the file into the script and builds its tree. Always true: a missing file gives an
    // empty script, whose lookups then fail. A path that holds the resolution's name (the layout
    // scaler's, for example "1280") marks the script as resolution specific.
    bool LoadScript(const std::string& path, Script& script, bool reportMissing, std::string_view resolutionName = {});
    // Tokenizes the file into the script's token list and preprocesses it.
    void LoadFile(const std::string& path, Script& script);

    bool IsOperator(std::string_view text) const;
    bool IsKeyword(std::string_view text) const;
    const Macro* FindMacro(const std::string& name) const;

private:
    struct Directive;
    struct Place;
    using TokenIt = std::list<Token>::iterator;

    void ReadFile(const std::string& path, Script& target);
    void TokenizeLine(const char* text, size_t length);
    size_t LongestOperator(const char* text, size_t pos, size_t length) const;
    void StoreWord(const char* word, size_t length);
    void Store(Token&& token);

    void Preprocess(std::list<Token>& tokens);
    TokenIt ReadPlaces(std::list<Token>& tokens, TokenIt keyword, const Place* places, size_t count,
                       std::vector<const Token*>& found, bool& complete);
    TokenIt ReplaceVector(std::list<Token>& tokens, TokenIt keyword);
    TokenIt DefineGuid(std::list<Token>& tokens, TokenIt keyword);
    TokenIt ExpandMacro(std::list<Token>& tokens, TokenIt name, const Macro& macro);
    void FeedDirective(Directive& directive, const Token& token);
    void CloseDirective(Directive& directive);

    uint8_t keepLineEnds = 0;
    uint8_t comments = 1;
    uint8_t includes = 0;
    uint8_t preprocess = 0;
    uint8_t inBlockComment = 0;
    std::deque<std::string> includeStack;
    uint32_t line = 0;
    std::vector<std::string> operators;
    std::vector<std::string> keywords;
    Script* script = nullptr;
    std::map<std::string, Macro> macros;
    static constexpr uint32_t kNoFile = 0xFFFFFFFFu;
    uint32_t currentFile = kNoFile;  // the current file's index in the script's file names
    // Scripts may be loaded from worker threads too, and the lexer keeps its state per load.
    std::mutex loadLock;
};
