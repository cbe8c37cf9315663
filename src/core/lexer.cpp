// Lexer: lines, tokens, word classes and the preprocessing pass.
//
// Index:
//   [Set-up]          operator and keyword lists
//   [Loading]         LoadScript, LoadFile, splitting into lines
//   [Tokens]          cutting one line, classifying words
//   [Preprocessing]   vectors, GUID constants, directives and macros
#include "core/lexer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/log/debug_log.h"
#include "core/memory_file.h"
#include "core/script.h"

namespace {

const char* const kBaseOperators[] = {".", "/*", "*/", "//", "\"", kLineEndOperator, "-", "#",
                                      "/", "*",  "(",  ")",  "\\", ",",              ";"};
// These only work on top of the base list: "--", "-=", "->", "*=" and "/=" begin with pieces that
// are listed there.
const char* const kExtendedOperators[] = {"=", "==", "!",  "!=", "+", "++", "--", "+=", "-=", "*=",
                                          "/=", "<", ">",  "<=", ">=", "<<", ">>", "&", "&&", "^",
                                          "{",  "}", "[",  "]",  ":",  "::", "?",  "->"};
// "true" and "false" count as keywords for IsKeyword, but StoreWord tests for them earlier and
// turns them into boolean tokens.
const char* const kKeywords[] = {"include", "define", "DEFINE_GUID", "vector", "true", "false"};

bool IsDigit(char c)
{
    // The cast matters for bytes above 127: where char is signed they are negative, and
    // std::isdigit is undefined for such values.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsBlank(char c)
{
    // '\r' is included because ReadFile cuts at '\n' alone, so lines of a CRLF file still end in
    // '\r'.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// An optional '-', then digits (and dots when allowed), at least one digit.
bool IsDecimal(std::string_view word, bool dotsAllowed)
{
    size_t i = !word.empty() && word[0] == '-' ? 1 : 0;
    bool digit = false;
    for (; i < word.size(); ++i) {
        if (IsDigit(word[i]))
            digit = true;
        else if (!(dotsAllowed && word[i] == '.'))
            return false;
    }
    // Without this a lone "-" or "." would pass as a number.
    return digit;
}

bool IsHexadecimal(std::string_view word)
{
    // At least one digit must follow the prefix, so "0x" alone is not a number; a leading sign is
    // not accepted either.
    if (word.size() < 3 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X'))
        return false;
    for (size_t i = 2; i < word.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

int32_t ClampToInt32(long long value)
{
    // Values outside the range stick to its ends: 3000000000 becomes 2147483647.
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

bool InSortedList(const std::vector<std::string>& list, std::string_view text)
{
    // The list must be sorted by plain character order, which Init sees to. The lambda compares
    // views, so no temporary string is built per lookup.
    return std::binary_search(list.begin(), list.end(), text,
                              [](std::string_view a, std::string_view b) { return a < b; });
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// [Set-up]
// ---------------------------------------------------------------------------------------------------

Lexer::Lexer()
{
    // The operator and keyword lists stay empty until Init runs; before that, text is split at
    // blanks only and quotes and comment marks have no meaning.
    Reset();
}

// The macros are left alone here, so definitions from earlier scripts outlive a reset.
void Lexer::Reset()
{
    includeStack.clear();
    operators.clear();
    keywords.clear();
    line = 0;
    script = nullptr;
    keepLineEnds = 0;
    includes = 0;
    preprocess = 0;
    inBlockComment = 0;
    comments = 1;
}

void Lexer::Init(bool extendedOperators)
{
    // assign replaces the old contents, so Init can be called again, with or without the extended
    // set, and leaves no duplicates.
    operators.assign(std::begin(kBaseOperators), std::end(kBaseOperators));
    if (extendedOperators)
        operators.insert(operators.end(), std::begin(kExtendedOperators), std::end(kExtendedOperators));
    keywords.assign(std::begin(kKeywords), std::end(kKeywords));
    // Both lists are searched by bisection, so sorting has to come after the last insertion.
    std::sort(operators.begin(), operators.end());
    std::sort(keywords.begin(), keywords.end());
}

bool Lexer::IsOperator(std::string_view text) const
{
    return InSortedList(operators, text);
}

bool Lexer::IsKeyword(std::string_view text) const
{
    return InSortedList(keywords, text);
}

// The pointer refers to the map's own entry. Adding other macros does not move it, but redefining
// the same name changes what it points to.
const Macro* Lexer::FindMacro(const std::string& name) const
{
    const auto found = macros.find(name);
    return found == macros.end() ? nullptr : &found->second;
}

// ---------------------------------------------------------------------------------------------------
// [Loading]
// ---------------------------------------------------------------------------------------------------

bool Lexer::LoadScript(const std::string& path, Script& target, bool reportMissing, std::string_view resolutionName)
{
    // The target is emptied first, so a script can be loaded again into the same object; LoadFile
    // does not do this.
    target.Clear();
    {
        // The lock covers only the reading, which works through shared members such as script,
        // line and includeStack. The flags and the tree belong to the target alone and are set
        // after it is released.
        std::lock_guard<std::mutex> hold(loadLock);
        ReadFile(path, target);
    }
    target.SetReportMissing(reportMissing);
    // An empty name would be found in every path, hence the test before the search. The name may
    // match anywhere in the path, folders included.
    target.SetResolutionSpecific(!resolutionName.empty() && path.find(resolutionName) != std::string::npos);
    target.BuildTree();
    return true;
}

// The tokens are added behind those the target already holds, and no tree is built. With
// preprocessing on, the pass then runs over the whole list, older tokens included.
void Lexer::LoadFile(const std::string& path, Script& target)
{
    std::lock_guard<std::mutex> hold(loadLock);
    ReadFile(path, target);
}

// The caller must hold loadLock, which is not recursive, so it is not taken again here. Lines are
// cut and stored one by one; preprocessing waits until the whole list is there, since a definition
// may run over several lines.
void Lexer::ReadFile(const std::string& path, Script& target)
{
    const MemoryFile file(path.c_str());
    script = &target;
    // The top of this stack names the file for each token stored and each macro defined until it
    // is popped below.
    includeStack.push_back(path);
    currentFile = kNoFile;
    line = 0;
    // A comment left open at the end of the previous file must not swallow the start of this one.
    inBlockComment = 0;

    const char* text = reinterpret_cast<const char*>(file.GetData());
    const uint32_t size = file.GetSize();
    // Only bytes up to the last line feed are read: a script's last line ends with a line break.
    uint32_t lineStart = 0;
    for (uint32_t i = 0; i < size; ++i) {
        if (text[i] != '\n')
            continue;
        TokenizeLine(text + lineStart, i - lineStart);
        // Preprocess ends a directive only at one of these tokens, so "#define" takes effect only
        // with line ends kept. They are stored for blank and commented lines as well.
        if (keepLineEnds)
            Store(Token::MakeText(TOKEN_OPERATOR, kLineEndOperator, 2, line, 0));
        // Lines are counted from 0.
        ++line;
        lineStart = i + 1;
    }
    if (preprocess)
        Preprocess(target.GetTokens());

    includeStack.pop_back();
    script = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// [Tokens]
// ---------------------------------------------------------------------------------------------------

void Lexer::Store(Token&& token)
{
    // A file's index is settled by its first token, so an empty file adds no name.
    if (currentFile == kNoFile)
        currentFile = script->FileIndex(includeStack.back());
    // The index refers to the names of the script being filled, so the same file can have another
    // index in another script.
    token.SetFile(currentFile);
    script->GetTokens().push_back(std::move(token));
}

// With the extended set, "<<=" gives 2: "<" and "<<" are listed, "<<=" is not, and the search
// stops there. A result of 0 means that the character belongs to a word or is a blank.
size_t Lexer::LongestOperator(const char* text, size_t pos, size_t length) const
{
    size_t longest = 0;
    for (size_t piece = 1; pos + piece <= length; ++piece) {
        if (!IsOperator(std::string_view(text + pos, piece)))
            break;
        longest = piece;
    }
    return longest;
}

// wordStart marks where the pending word begins; a blank or an operator ends it. With the extended
// set, "size=-5;" gives size, =, -5 and ;. A block comment carries over to the next line through
// inBlockComment, while a string does not.
void Lexer::TokenizeLine(const char* text, size_t length)
{
    size_t pos = 0;
    size_t wordStart = 0;
    bool inString = false;
    // The length test keeps neighbouring operators and runs of blanks from producing empty words.
    auto endWord = [&](size_t end) {
        if (!inBlockComment && end > wordStart)
            StoreWord(text + wordStart, end - wordStart);
    };

    while (pos < length) {
        const char c = text[pos];
        if (inString) {
            // pos is at least 1 here, because a string opens only after its quote has been passed.
            // An escaped quote does not end the string, and its backslash stays in the token's
            // text.
            if (c == '"' && text[pos - 1] != '\\') {
                if (!inBlockComment)
                    Store(Token::MakeText(TOKEN_STRING, text + wordStart, pos - wordStart, line, 0));
                inString = false;
                wordStart = pos + 1;
            }
            ++pos;
            continue;
        }

        const size_t op = LongestOperator(text, pos, length);
        if (op > 0) {
            const std::string_view piece(text + pos, op);
            // -5 and .5 are numbers; the sign or dot belongs to the word.
            if ((piece == "." || piece == "-") && pos + 1 < length && IsDigit(text[pos + 1])) {
                ++pos;
                continue;
            }
            if (inBlockComment) {
                if (piece == "//")
                    return;
                // Strings are still read inside a comment, so a quoted "*/" does not end it.
                if (piece == "\"")
                    inString = true;
                else if (comments && piece == "*/")
                    inBlockComment = 0;
                pos += op;
                wordStart = pos;
                continue;
            }
            // The word in front of the operator is stored first, which keeps the tokens in source
            // order.
            endWord(pos);
            if (piece == "//")
                return;
            if (piece == "\"")
                inString = true;
            else if (comments && piece == "/*")
                inBlockComment = 1;
            else
                Store(Token::MakeText(TOKEN_OPERATOR, piece.data(), piece.size(), line, 0));
            pos += op;
            wordStart = pos;
            continue;
        }

        if (IsBlank(c)) {
            endWord(pos);
            wordStart = pos + 1;
        }
        ++pos;
    }
    // A string still open at the end of its line is dropped.
    if (!inString)
        endWord(length);
}

// The order of the tests decides the type: whole numbers come before reals because the dotted test
// accepts them too, and true and false come before the keyword list that also holds them.
void Lexer::StoreWord(const char* word, size_t length)
{
    const std::string text(word, length);
    if (IsOperator(text)) {
        Store(Token::MakeText(TOKEN_OPERATOR, word, length, line, 0));
    } else if (IsDecimal(text, false)) {
        // Base 10 is fixed, so a leading zero does not mean octal: "010" is 10.
        Store(Token::MakeInteger(ClampToInt32(std::strtoll(text.c_str(), nullptr, 10)), line, 0));
    } else if (IsDecimal(text, true)) {
        // 1.2.3 reads as its leading number, 1.2.
        Store(Token::MakeReal(std::strtod(text.c_str(), nullptr), line, 0));
    } else if (text == "true" || text == "false") {
        Store(Token::MakeBoolean(text == "true", line, 0));
    } else if (IsHexadecimal(text)) {
        // Hexadecimal words keep their low 32 bits instead of being clamped: 0xFFFFFFFF is stored
        // as -1.
        const unsigned long long value = std::strtoull(text.c_str() + 2, nullptr, 16);
        Store(Token::MakeInteger(static_cast<int32_t>(static_cast<uint32_t>(value)), line, 0));
    } else if (IsKeyword(text)) {
        Store(Token::MakeText(TOKEN_KEYWORD, word, length, line, 0));
    } else {
        // Whatever fits nothing else ends up here, including words such as "12ab".
        Store(Token::MakeText(TOKEN_VARIABLE, word, length, line, 0));
    }
}

// ---------------------------------------------------------------------------------------------------
// [Preprocessing]
// ---------------------------------------------------------------------------------------------------

// One place of a fixed-shape definition (vector(...) or DEFINE_GUID(...)) and what it must hold.
struct Lexer::Place
{
    // kNumber accepts what IsNumber does, kInteger integer tokens only, and kName variable tokens
    // only, so a keyword cannot serve as a name.
    enum Kind { kOperator, kNumber, kInteger, kName } kind;
    const char* text;     // the operator, for kOperator
    const char* message;  // logged when the place holds something else or is missing
};

// A "#" directive being read up to its line end, and the macro definition it may hold.
struct Lexer::Directive
{
    // A "#define" goes from kAfterHash through kName and kAfterName, then through the argument
    // stages if a "(" follows, and ends in kBody. Other directives stay in kOther.
    enum Stage { kAfterHash, kOther, kName, kAfterName, kArgumentName, kArgumentComma, kBody };
    bool open = false;
    TokenIt start;
    Stage stage = kAfterHash;
    bool defining = false;
    bool named = false;
    // True between the "(" and ")" of the argument list; still true at the line end means the list
    // was never closed.
    bool argumentsOpen = false;
    Macro macro;
};

// Each place uses up one token, fitting or not, so a left-out piece shifts the rest: "vector(1 2,
// 3)" yields 1, 0, 0 and also takes the token behind the ")". The result is the position after the
// last token read.
Lexer::TokenIt Lexer::ReadPlaces(std::list<Token>& tokens, TokenIt keyword, const Place* places, size_t count,
                                 std::vector<const Token*>& found, bool& complete)
{
    // The pointers lead into the token list and hold only until the caller erases those tokens; a
    // null marks a place that did not fit.
    found.assign(count, nullptr);
    // This only tells that the list was long enough, not that the pieces were right.
    complete = true;
    TokenIt at = std::next(keyword);
    for (size_t i = 0; i < count; ++i, ++at) {
        // A definition cut off by the end of the list stops at the first missing piece.
        if (at == tokens.end()) {
            DebugLog("%s\n", places[i].message);
            complete = false;
            break;
        }
        bool fits = false;
        switch (places[i].kind) {
        case Place::kOperator:
            fits = at->IsOperator(places[i].text);
            break;
        case Place::kNumber:
            fits = at->IsNumber();
            break;
        case Place::kInteger:
            fits = at->GetType() == TOKEN_INTEGER;
            break;
        case Place::kName:
            fits = at->GetType() == TOKEN_VARIABLE;
            break;
        }
        if (fits)
            found[i] = &*at;
        else
            DebugLog("%s\n", places[i].message);
    }
    return at;
}

Lexer::TokenIt Lexer::ReplaceVector(std::list<Token>& tokens, TokenIt keyword)
{
    static const Place kPlaces[] = {
        {Place::kOperator, "(", "Missing opening paren in vector definition."},
        {Place::kNumber, nullptr, "Error in first vector value."},
        {Place::kOperator, ",", "Missing comma in vector definition."},
        {Place::kNumber, nullptr, "Error in second vector value."},
        {Place::kOperator, ",", "Missing comma in vector definition."},
        {Place::kNumber, nullptr, "Error in third vector value."},
        {Place::kOperator, ")", "Missing closing paren in vector definition."},
    };
    std::vector<const Token*> found;
    bool complete = false;
    const TokenIt end = ReadPlaces(tokens, keyword, kPlaces, std::size(kPlaces), found, complete);
    // A value that is missing or not a number reads as 0.
    float xyz[3] = {};
    for (int i = 0; i < 3; ++i)
        if (const Token* value = found[1 + 2 * i])
            xyz[i] = value->GetNumberAsFloat();
    // The new token must be built before the erase, which destroys the keyword and the values it
    // is made from.
    Token vector = Token::MakeVector(xyz[0], xyz[1], xyz[2], keyword->GetLine(), keyword->GetFile());
    const TokenIt after = tokens.erase(keyword, end);
    // The result points at the new token, so Preprocess can still feed it to an open directive.
    return tokens.insert(after, std::move(vector));
}

Lexer::TokenIt Lexer::DefineGuid(std::list<Token>& tokens, TokenIt keyword)
{
    // "(" name "," then eleven integers with commas between them, ")" ";".
    static const std::array<Place, 26> kPlaces = [] {
        // The 26 places are 4 up to the first integer, 10 pairs of comma and integer, and the
        // closing ")" and ";".
        std::array<Place, 26> places{};
        size_t i = 0;
        places[i++] = {Place::kOperator, "(", "Missing opening paren in GUID definition."};
        places[i++] = {Place::kName, nullptr, "Invalid GUID name in GUID definition."};
        places[i++] = {Place::kOperator, ",", "Missing comma in GUID definition."};
        places[i++] = {Place::kInteger, nullptr, "Error in first GUID value."};
        for (int value = 1; value < 11; ++value) {
            places[i++] = {Place::kOperator, ",", "Missing comma in GUID definition."};
            places[i++] = {Place::kInteger, nullptr, "Error in GUID value."};
        }
        places[i++] = {Place::kOperator, ")", "Missing ending paren in GUID definition."};
        places[i++] = {Place::kOperator, ";", "Missing semicolon at end of GUID definition."};
        return places;
    }();
    std::vector<const Token*> found;
    bool complete = false;
    const TokenIt end = ReadPlaces(tokens, keyword, kPlaces.data(), kPlaces.size(), found, complete);

    // A wrong or missing integer inside a complete definition counts as 0 and the constant is
    // still made; without a name or with the list cut short, none is.
    if (complete && found[1]) {
        uint32_t values[11] = {};
        // The integers sit at places 3, 5 and so on up to 23.
        for (int i = 0; i < 11; ++i)
            if (const Token* value = found[3 + 2 * i])
                values[i] = static_cast<uint32_t>(value->GetInt());
        ScriptGuid guid = {};
        guid.data1 = values[0];
        // The narrowing casts keep the low 16 bits here and the low 8 bits of each of the last
        // eight values.
        guid.data2 = static_cast<uint16_t>(values[1]);
        guid.data3 = static_cast<uint16_t>(values[2]);
        for (int i = 0; i < 8; ++i)
            guid.data4[i] = static_cast<uint8_t>(values[3 + i]);

        Macro macro;
        macro.name = found[1]->GetText();
        macro.file = includeStack.back();
        macro.body.push_back(Token::MakeGuid(guid, keyword->GetLine(), keyword->GetFile()));
        // A later definition with the same name replaces the earlier one.
        macros[macro.name] = std::move(macro);
    }
    // The definition's tokens go in either case, so a faulty one does not reach the script's tree.
    return tokens.erase(keyword, end);
}

// The result lies behind the expansion, which is therefore not scanned again: a macro that names
// itself cannot loop, and other macro names in its body stay as plain variables.
Lexer::TokenIt Lexer::ExpandMacro(std::list<Token>& tokens, TokenIt name, const Macro& macro)
{
    TokenIt after = std::next(name);
    std::vector<TokenIt> arguments;
    if (macro.hasArguments) {
        // NAME ( one token per argument, separated by "," ) ; anything else is left as it stands.
        bool closed = false;
        if (after != tokens.end() && after->IsOperator("(")) {
            TokenIt at = std::next(after);
            if (at != tokens.end() && at->IsOperator(")")) {
                closed = true;
                after = std::next(at);
            }
            while (!closed && at != tokens.end()) {
                // For "ADD(2, 3)" this collects 2 and 3, and after ends up behind the ")".
                arguments.push_back(at);
                if (++at == tokens.end())
                    break;
                if (at->IsOperator(")")) {
                    closed = true;
                    after = std::next(at);
                } else if (at->IsOperator(",")) {
                    ++at;
                } else {
                    break;
                }
            }
        }
        // The equal counts also guarantee that arguments[i] exists for each parameter in the loop
        // below.
        if (!closed || arguments.size() != macro.arguments.size()) {
            DebugLog("Wrong arguments for macro %s at %s.\n", macro.name.c_str(), script->DescribeToken(*name).c_str());
            return std::next(name);
        }
    }

    // The expansion is built before the call is removed, as the arguments are tokens of the call.
    std::list<Token> expansion;
    // The body's tokens carry a file index from the script that defined the macro. This script may
    // number its files differently, so the index is looked up again by name.
    const uint32_t file = script->FileIndex(macro.file);
    for (const Token& piece : macro.body) {
        const Token* replacement = nullptr;
        if (piece.GetType() == TOKEN_VARIABLE) {
            for (size_t i = 0; i < macro.arguments.size(); ++i)
                if (macro.arguments[i] == piece.GetText())
                    replacement = &*arguments[i];
        }
        // Tokens are copied, so an argument can appear several times in the body. An argument
        // keeps the file of the call; a body token keeps the line of the definition.
        expansion.push_back(replacement ? *replacement : piece);
        if (!replacement)
            expansion.back().SetFile(file);
    }
    tokens.erase(name, after);
    // after lies outside the erased range, so it stays valid and is still the first token behind
    // the call.
    tokens.splice(after, expansion);
    return after;
}

// Takes one token per call. "#define ADD(a, b) a + b" gives the name ADD, the arguments a and b,
// and a body of three tokens when "+" is an operator.
void Lexer::FeedDirective(Directive& directive, const Token& token)
{
    switch (directive.stage) {
    case Directive::kAfterHash:
        directive.defining = token.IsKeyword("define");
        directive.stage = directive.defining ? Directive::kName : Directive::kOther;
        break;
    case Directive::kOther:
        break;
    case Directive::kName:
        if (token.GetType() != TOKEN_VARIABLE)
            DebugLog("Illegal syntax in macro.\n");
        // Another kind of token with text, such as a keyword, is reported but still taken as the
        // name.
        if (token.HasText()) {
            directive.macro.name = token.GetText();
            directive.named = true;
        }
        directive.stage = Directive::kAfterName;
        break;
    case Directive::kAfterName:
        // Blanks leave no tokens, so a "(" after the name opens an argument list even when a space
        // stands between them.
        if (token.IsOperator("(")) {
            directive.macro.hasArguments = true;
            directive.argumentsOpen = true;
            directive.stage = Directive::kArgumentName;
            break;
        }
        directive.stage = Directive::kBody;
        // This token is already the first of the body, so it is fed again under the new stage.
        FeedDirective(directive, token);
        break;
    case Directive::kArgumentName:
        // Reached by "()" and by a comma directly before the ")"; the arguments read so far are
        // kept.
        if (token.IsOperator(")")) {
            DebugLog("Missing argument in macro.\n");
            directive.argumentsOpen = false;
            directive.stage = Directive::kBody;
        } else {
            if (token.GetType() == TOKEN_VARIABLE)
                directive.macro.arguments.push_back(token.GetText());
            else
                DebugLog("Incorrect syntax for macro variable.\n");
            directive.stage = Directive::kArgumentComma;
        }
        break;
    case Directive::kArgumentComma:
        if (token.IsOperator(",")) {
            directive.stage = Directive::kArgumentName;
        } else if (token.IsOperator(")")) {
            directive.argumentsOpen = false;
            directive.stage = Directive::kBody;
        } else {
            // The stage does not change, so "(a b)" is reported but still yields both arguments.
            DebugLog("Missing comma operator between macro arguments.\n");
            if (token.GetType() == TOKEN_VARIABLE)
                directive.macro.arguments.push_back(token.GetText());
        }
        break;
    case Directive::kBody:
        // The backslash only joins lines and must not turn up in expansions.
        if (!token.IsOperator("\\"))
            directive.macro.body.push_back(token);
        break;
    }
}

void Lexer::CloseDirective(Directive& directive)
{
    if (!directive.defining)
        return;
    // An unclosed argument list is only reported; the macro is still defined if it has a name.
    if (directive.argumentsOpen)
        DebugLog("Syntax error in header macro.\n");
    if (!directive.named)
        return;
    directive.macro.file = includeStack.back();
    // The macro is moved out, so the directive must be reset before it is used again, as
    // Preprocess does.
    macros[directive.macro.name] = std::move(directive.macro);
}

// One pass from front to back, so a macro works only on tokens behind its definition. Directives,
// GUID definitions and line ends are taken out of the list on the way, leaving what the tree is
// built from.
void Lexer::Preprocess(std::list<Token>& tokens)
{
    Directive directive;
    bool afterBackslash = false;
    for (TokenIt it = tokens.begin(); it != tokens.end();) {
        if (it->IsOperator(kLineEndOperator)) {
            if (directive.open && afterBackslash) {
                // "\" carries the directive over this line end.
                afterBackslash = false;
                // The line end stays for now and is erased together with the rest of the
                // directive.
                ++it;
            } else if (directive.open) {
                CloseDirective(directive);
                // Removes everything from the "#" through this line end. The start is still valid,
                // since changes elsewhere in a std::list leave its iterators alone.
                it = tokens.erase(directive.start, std::next(it));
                directive = Directive();
            } else {
                it = tokens.erase(it);
            }
            continue;
        }
        if (!directive.open && it->IsOperator("#")) {
            directive.open = true;
            directive.start = it;
            afterBackslash = false;
            ++it;
            continue;
        }

        if (it->IsKeyword("vector")) {
            // No continue here: inside a "#define" the finished vector has to go into the macro's
            // body as a single token.
            it = ReplaceVector(tokens, it);
        } else if (it->IsKeyword("DEFINE_GUID")) {
            it = DefineGuid(tokens, it);
            afterBackslash = false;
            // While a "#define" is being read, names are left alone. Otherwise redefining a macro
            // would expand its name instead of reading it.
            continue;
        } else if (it->GetType() == TOKEN_VARIABLE && !(directive.open && directive.defining)) {
            if (const Macro* macro = FindMacro(it->GetText())) {
                it = ExpandMacro(tokens, it, *macro);
                afterBackslash = false;
                continue;
            }
        }

        if (directive.open)
            FeedDirective(directive, *it);
        // Set anew for each token, so a backslash continues the directive only when it is the last
        // token on its line.
        afterBackslash = it->IsOperator("\\");
        ++it;
    }
    // A directive that never met its line end stays in the list as it is, and defines nothing.
}
