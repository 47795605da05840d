/*
 * Finds virtual functions that do nothing or give back one constant in the whole program, and
 * callback members that no code sets, by reading C++ source as text instead of compiling it. Scan
 * lexes the files into tokens, then a Parser per file adds classes, functions, members and aliases
 * to one shared Parsed record. Analyser starts once that record is complete, because a base class,
 * an out-of-line body or an assignment may sit in a file other than the declaration. Its results
 * go to Check, which compares them by Class::Name with the entries ParseAllowList has read. Types
 * are matched by their spelling, and constructs the parser cannot read end up as notes.
 */
#include "HookScan.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace hookscan {
namespace {

// ---------------------------------------------------------------------------------------------
// Tokens

enum class T { Ident, Number, String, Char, Punct };

// The text is kept exactly as written, quotes included, so a string literal can never compare
// equal to a bracket or keyword. The line is 1-based and is taken when the token is pushed: a
// quoted literal continued by a backslash carries its last line, a raw string its first.
struct Tok {
    T type;
    std::string text;
    int line;
};

// One file's tokens and its quoted includes. Bodies, names and initialisers are stored elsewhere
// as indices into toks, so the vector must not change once parsing has begun.
struct Lexed {
    std::vector<Tok> toks;
    std::vector<std::string> includes; // the names of #include "..." lines
};

// The cast matters: std::isalpha on a negative char is undefined, and the bytes of UTF-8 text are
// negative where char is signed.
bool IsIdStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Reads one file into tokens: comments and preprocessor lines are dropped (the quoted includes are
// kept aside), string and character literals become one token each (raw strings too).
Lexed Lex(const std::string& s) {
    // The scan is one pass over the text with a shared position i and line counter. The lambdas
    // below move both, so whichever branch consumes a newline must also count it.
    Lexed out;
    size_t i = 0;
    const size_t n = s.size();
    int line = 1;
    // True while only white space and comments have been seen on the current line. It tells a
    // directive's # from one in the middle of a line.
    bool lineStart = true;
    auto push = [&](T type, size_t from, size_t to) { out.toks.push_back({type, s.substr(from, to - from), line}); };
    // Skips a quoted literal that starts at i (the quote); counts the lines it spans.
    auto skipQuoted = [&](char quote) {
        ++i;
        while (i < n && s[i] != quote) {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // literal. A backslash before a newline carries the literal on to the next line, which
            // is why that newline is counted here.
            if (s[i] == '\\' && i + 1 < n) {
                if (s[i + 1] == '\n')
                    ++line;
                i += 2;
                continue;
            }
            // The newline is left unread so that the main loop counts it and sets lineStart again.
            // One stray apostrophe therefore costs the rest of its line and not the rest of the
            // file.
            if (s[i] == '\n') { // an unterminated literal ends at the line's end
                break;
            }
            ++i;
        }
        if (i < n && s[i] == quote)
            ++i;
    };
    // Skips a comment that starts at i (a line comment up to its line's end); false when none does.
    auto skipComment = [&] {
        // Reads s[i] without a check, so callers must have i below n.
        if (s[i] != '/' || i + 1 >= n)
            return false;
        if (s[i + 1] == '/') {
            // Stops on the newline without consuming it: the main loop has to count it, and a
            // directive has to see it as its end.
            while (i < n && s[i] != '\n')
                ++i;
            return true;
        }
        if (s[i + 1] != '*')
            return false;
        // Steps over both opening characters first, so that the star of the opening cannot also
        // serve as the star of a closing.
        i += 2;
        while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/')) {
            if (s[i] == '\n')
                ++line;
            ++i;
        }
        // Skips the closing pair. For a comment that is never closed the loop stops at n - 1, and
        // the minimum keeps i from passing n.
        i = std::min(n, i + 2);
        return true;
    };
    // Tried in order with the first match winning, so a longer operator must come before its own
    // prefix: ->* before ->, and <=> before <=. The right shift is missing on purpose of the
    // bracket counting: in vector<vector<int>> each closing angle has to be a token of its own, or
    // SkipBalanced would see one level closed instead of two.
    static const char* const kPuncts[] = {"->*", "<=>", "...", "<<=", ">>=", "::", "->", "==", "!=", "<=", ">=",
                                          "&&", "||", "++", "--", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=",
                                          "<<", ".*"};
    while (i < n) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        // A comment leaves lineStart as it was, so a directive after a block comment on the same
        // line is still recognised.
        if (skipComment())
            continue;
        if (c == '#' && lineStart) {
            // A directive runs to the end of its line, continued by a backslash.
            std::string text;
            // Collects the directive's text without comments and line continuations. A quoted word
            // in a trailing comment can therefore not be taken for the included name.
            while (i < n) {
                if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') {
                    ++line;
                    i += 2;
                    continue;
                }
                if (s[i] == '\n')
                    break;
                if (skipComment())
                    continue;
                text += s[i];
                ++i;
            }
            // Position 0 holds the #, so the search starts at 1 and allows for spaces, as in "#
            // include". At worst k equals the text's size, which compare accepts.
            size_t k = 1;
            while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k])))
                ++k;
            // Only a name in double quotes is kept. For #include "views/A.h" the two quotes are
            // found and views/A.h is stored, while an include in angle brackets has no quote and
            // leaves nothing behind.
            if (text.compare(k, 7, "include") == 0) {
                const size_t q = text.find('"', k + 7);
                if (q != std::string::npos) {
                    const size_t q2 = text.find('"', q + 1);
                    if (q2 != std::string::npos)
                        out.includes.push_back(text.substr(q + 1, q2 - q - 1));
                }
            }
            continue;
        }
        lineStart = false;
        if (IsIdStart(c)) {
            size_t j = i;
            while (j < n && IsIdChar(s[j]))
                ++j;
            const std::string id = s.substr(i, j - i);
            // The prefix was read as an identifier, so raw strings have to be caught before an
            // Ident token is pushed. Their contents follow no escape rules and may hold quotes,
            // braces and newlines that would upset the bracket counting later.
            if (j < n && s[j] == '"' && (id == "R" || id == "u8R" || id == "uR" || id == "UR" || id == "LR")) {
                // Raw string: R"delim( ... )delim"
                const size_t open = s.find('(', j);
                // For R"xy(a)xy" the index j is at the quote and open at the parenthesis, so delim
                // is xy and the closing text is )xy". Without a delimiter the closing text is just
                // )".
                const std::string delim = open == std::string::npos ? "" : s.substr(j + 1, open - j - 1);
                const std::string close = ")" + delim + "\"";
                const size_t end = open == std::string::npos ? std::string::npos : s.find(close, open);
                // A raw string that is never closed takes the rest of the file.
                const size_t stop = end == std::string::npos ? n : end + close.size();
                const int startLine = line;
                for (size_t k = i; k < stop; ++k)
                    if (s[k] == '\n')
                        ++line;
                // The contents are replaced by one fixed text, and the line is the one saved
                // before the loop above moved the counter to the literal's end.
                out.toks.push_back({T::String, "\"raw\"", startLine});
                i = stop;
                continue;
            }
            // An encoding prefix belongs to its literal. The token starts at the prefix, but i is
            // first moved to the quote because skipQuoted expects to stand on it.
            if (j < n && (s[j] == '"' || s[j] == '\'') && (id == "u8" || id == "u" || id == "U" || id == "L")) {
                const size_t from = i;
                i = j;
                const char q = s[j];
                skipQuoted(q);
                push(q == '"' ? T::String : T::Char, from, i);
                continue;
            }
            out.toks.push_back({T::Ident, id, line});
            i = j;
            continue;
        }
        // A number may also start with a dot, as in .5; a dot without a digit after it falls
        // through to the punctuation below.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            size_t j = i + 1;
            while (j < n) {
                const char d = s[j];
                if (IsIdChar(d) || d == '.') {
                    ++j;
                } else if (d == '\'' && j + 1 < n && IsIdChar(s[j + 1])) { // digit separator
                    // Without this, the quote in 1'000 would open a character literal and swallow
                    // what follows it.
                    ++j;
                } else if ((d == '+' || d == '-') &&
                           (s[j - 1] == 'e' || s[j - 1] == 'E' || s[j - 1] == 'p' || s[j - 1] == 'P') &&
                           !(s[i] == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
                             (s[j - 1] == 'e' || s[j - 1] == 'E'))) {
                    // A sign belongs to the number after an exponent letter: 1e-5 and 0x1p-3 are
                    // one token each. In a hexadecimal number e is a digit, so 0x1e+2 is split
                    // into 0x1e, + and 2.
                    ++j;
                } else {
                    break;
                }
            }
            push(T::Number, i, j);
            i = j;
            continue;
        }
        if (c == '"' || c == '\'') {
            const size_t from = i;
            skipQuoted(c);
            push(c == '"' ? T::String : T::Char, from, i);
            continue;
        }
        bool matched = false;
        for (const char* p : kPuncts) {
            const size_t len = std::char_traits<char>::length(p);
            if (s.compare(i, len, p) == 0) {
                out.toks.push_back({T::Punct, p, line});
                i += len;
                matched = true;
                break;
            }
        }
        // Any other byte becomes a token of one character, so the loop moves on whatever the input
        // holds.
        if (!matched) {
            out.toks.push_back({T::Punct, std::string(1, c), line});
            ++i;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// What the parser records

struct Range {
    // Half open: for the body {} with its braces at tokens 10 and 11, both ends are 11.
    size_t begin = 0, end = 0; // token indices of a body, braces excluded
};

// One entry per declaration and one per definition, so a method declared in its class and defined
// in a source file has two; Analyser::BodyOf joins them. Friends and destructors are not recorded.
struct Func {
    int file = 0;
    int line = 0;
    // Carries enclosing classes but no namespaces, since the parser drops those. For an
    // out-of-line definition it starts with the qualifier as written, so it may differ from the
    // declaring class's full name.
    std::string cls;   // the class it is a member of ("" for a free function)
    std::string qual;  // for an out-of-line definition: the qualifier as written (A::B)
    std::string name;
    std::vector<std::string> params;     // parameter types, names and defaults removed
    std::vector<std::string> paramNames; // names of the parameters ("" where none)
    bool isConst = false;
    bool isVirtual = false;
    // Set by final as well as by override: either word means that a base class declares the
    // function.
    bool isOverride = false;
    bool isPure = false;
    bool isDefaulted = false;
    bool inClass = false; // declared inside its class body (not an out-of-line definition)
    bool hasBody = false;
    Range body;
    size_t nameTok = 0; // the token of the name
};

// ParseVariable records data members of every type here, callbacks or not. IsCallbackType sorts
// them later, and FindCallbacks needs the full list in declaration order to match the values of a
// braced initialiser by position.
struct Member { // a data member whose type is a callback
    int file = 0;
    int line = 0;
    std::string cls;
    std::string name;
    // Members declared together share the tokens before the first name. A pointer to a function is
    // stored as the single marker (*), which IsCallbackType looks for.
    std::vector<std::string> type; // type tokens as written
    bool initialised = false;      // a default initialiser that is not empty
    size_t nameTok = 0;
};

// One class, struct or union with a body; forward declarations get no entry. Classes local to a
// function are included, with the function's name as part of their own.
struct ClassDef {
    int file = 0;
    int line = 0;
    std::string full;                // Outer::Inner
    std::vector<std::string> bases;  // as written, template arguments removed
    // Indices and not pointers, because Parsed::funcs keeps growing while the class is being read.
    std::vector<int> funcs;          // indices into Parsed::funcs (declared in the body)
};

// Base class initialisers land here too, as the syntax does not tell them apart. They do no harm,
// because FindCallbacks uses an entry only when a callback member of the same class has that name.
struct MemInit { // a member initialised in a constructor's initialiser list
    int file = 0;
    std::string cls;
    std::string name;
    bool empty = true;
    size_t tok = 0;
};

// Everything the parsers collect. files and paths run in parallel, and each file field in the
// records above is an index into both.
struct Parsed {
    std::vector<Lexed> files;
    std::vector<std::string> paths;
    std::vector<ClassDef> classes;
    std::vector<Func> funcs;
    std::vector<Member> members;
    std::vector<MemInit> inits;
    // Keyed by the simple name without scope, so of two aliases with one name in different places
    // the one parsed last stays. A std::function alias is stored as "function", an alias of that
    // alias under the first one's name, and IsCallbackType follows the chain.
    std::map<std::string, std::string> aliases; // alias name → "function" or the aliased type's first name
    std::vector<std::string> notes;
};

// ReadParams relies on this set to see that the int in "unsigned int" is part of the type and not
// a parameter's name; ConstantExpr lets these words pass inside a constant.
const std::set<std::string>& BuiltinTypes() {
    static const std::set<std::string> k = {"void", "bool", "char", "int", "long", "short", "unsigned", "signed",
                                           "float", "double", "auto", "wchar_t", "char8_t", "char16_t",
                                           "char32_t"};
    return k;
}

// Words that may precede a declaration without being its type. When nothing else stands before a
// name and its parenthesis, ParseDeclaration knows that it has a constructor or a macro call
// before it.
const std::set<std::string>& DeclKeywords() {
    static const std::set<std::string> k = {"virtual", "static", "inline", "explicit", "constexpr", "consteval",
                                           "friend", "mutable", "extern", "thread_local", "typename", "register",
                                           "Q_INVOKABLE", "Q_SLOT", "Q_SIGNAL"};
    return k;
}

// Digits and underscores are allowed, but at least one capital is required: WM_USER2 passes, _1
// does not, and neither does any name with a small letter.
bool IsAllCaps(const std::string& id) {
    bool letter = false;
    for (char c : id) {
        if (std::islower(static_cast<unsigned char>(c)))
            return false;
        if (std::isupper(static_cast<unsigned char>(c)))
            letter = true;
    }
    return letter;
}

bool IsQtMacro(const std::string& id) { return id.size() > 2 && id.compare(0, 2, "Q_") == 0 && IsAllCaps(id); }

// A descent by hand over one file's tokens. The methods take the position by reference and leave
// it after what they have read, and ParseScope and ParseClass call each other for nested classes.
// It follows brackets and a few keywords instead of the full grammar, so its aim on a construct it
// cannot read is to find the statement's end and go on.
class Parser {
public:
    // m_T refers into out.files, so no file may be added to the record while a Parser exists; a
    // growing vector would leave the reference dangling.
    Parser(Parsed& out, int file) : m_Out(out), m_File(file), m_T(out.files[file].toks) {}

    void Run() {
        size_t i = 0;
        ParseScope(i, m_T.size(), "", false);
    }

private:
    Parsed& m_Out;
    int m_File;
    const std::vector<Tok>& m_T;

    // Out of range simply gives false. That includes i - 1 for i of 0, which wraps round to a huge
    // index, so callers may look back from the first token without a check.
    bool Is(size_t i, const char* text) const { return i < m_T.size() && m_T[i].text == text; }
    bool IsIdent(size_t i) const { return i < m_T.size() && m_T[i].type == T::Ident; }

    // A position past the end is reported with the last token's line, or 0 for an empty file.
    void Note(size_t i, const std::string& what) {
        const int line = i < m_T.size() ? m_T[i].line : (m_T.empty() ? 0 : m_T.back().line);
        m_Out.notes.push_back(m_Out.paths[m_File] + ":" + std::to_string(line) + ": " + what);
    }

    // The index after the bracket that closes the one at i ("(", "[", "{" or "<").
    size_t SkipBalanced(size_t i, size_t end) const {
        // The result is at least one past i, which callers count on to make progress, and it is
        // end when the closing bracket is missing.
        const std::string open = m_T[i].text;
        const std::string close = open == "(" ? ")" : open == "[" ? "]" : open == "{" ? "}" : ">";
        if (open == "<") { // template arguments: brackets inside are balanced, angles counted
            int depth = 0;
            for (size_t k = i; k < end; ++k) {
                const std::string& t = m_T[k].text;
                if (t == "(" || t == "[" || t == "{") {
                    // Goes to the last token of the inner group, as the loop's own increment adds
                    // the final step. A comparison inside parentheses is thus not counted as an
                    // angle.
                    k = SkipBalanced(k, end) - 1;
                    continue;
                }
                if (t == ";" || t == "}" || t == ")")
                    return k; // not template arguments after all
                // In A<B<C>> the depth runs 1, 2, 1, 0 and the index after the second closing
                // angle is returned. This works only because the lexer never joins the two.
                if (t == "<")
                    ++depth;
                else if (t == ">" && --depth == 0)
                    return k + 1;
            }
            return end;
        }
        // One counter serves all three kinds of bracket, so the code relies on the source being
        // properly nested rather than comparing each closer with its opener.
        int depth = 0;
        for (size_t k = i; k < end; ++k) {
            const std::string& t = m_T[k].text;
            if (m_T[k].type != T::Punct)
                continue;
            if (t == "(" || t == "[" || t == "{")
                ++depth;
            else if ((t == ")" || t == "]" || t == "}") && --depth == 0)
                return k + 1;
        }
        return end;
    }

    // Skips to the end of a statement: after its ";" (braces balanced), or to a "}" that closes the
    // scope.
    size_t SkipStatement(size_t i, size_t end) const {
        // A "}" is not consumed, and when it is the first token i comes back unchanged. A caller
        // that loops has to step on by itself in that case, as ParseVariable does.
        while (i < end) {
            const std::string& t = m_T[i].text;
            if (m_T[i].type == T::Punct) {
                if (t == ";")
                    return i + 1;
                if (t == "}")
                    return i;
                if (t == "(" || t == "[" || t == "{") {
                    i = SkipBalanced(i, end);
                    continue;
                }
            }
            ++i;
        }
        return end;
    }

    // Reads declarations until the brace that closes the scope and stops on that brace; the caller
    // steps over it. cls is the full name of the class around the scope, empty at namespace level.
    void ParseScope(size_t& i, size_t end, const std::string& cls, bool isClass) {
        while (i < end) {
            const Tok& t = m_T[i];
            if (t.text == "}" && t.type == T::Punct)
                return;
            if (t.text == ";" && t.type == T::Punct) {
                ++i;
                continue;
            }
            if (t.type == T::Ident) {
                if (isClass && (t.text == "public" || t.text == "private" || t.text == "protected" ||
                                t.text == "signals" || t.text == "slots" || t.text == "Q_SIGNALS" ||
                                t.text == "Q_SLOTS")) {
                    // Looks a few tokens ahead for the colon, which covers two-word labels such as
                    // "public slots:". When there is none, the word is an ordinary name and is
                    // read as part of a declaration.
                    size_t k = i + 1;
                    while (k < end && k < i + 4 && !Is(k, ":"))
                        ++k;
                    if (Is(k, ":")) {
                        i = k + 1;
                        continue;
                    }
                }
                if (t.text == "namespace") {
                    size_t k = i + 1;
                    while (k < end && !Is(k, "{") && !Is(k, ";") && !Is(k, "="))
                        ++k;
                    if (Is(k, "{")) {
                        i = k + 1;
                        // The namespace's name is dropped and the class name passed on is empty,
                        // so zk::CBase is recorded as CBase. ResolveClass makes up for it when a
                        // base or a definition is written with the namespace.
                        ParseScope(i, end, "", false);
                        if (Is(i, "}"))
                            ++i;
                    } else {
                        i = SkipStatement(k, end);
                    }
                    continue;
                }
                if (t.text == "extern" && i + 2 < end && m_T[i + 1].type == T::String && Is(i + 2, "{")) {
                    i += 3;
                    // The braces of extern "C" open no scope of their own, so the outer class name
                    // is handed through.
                    ParseScope(i, end, cls, false);
                    if (Is(i, "}"))
                        ++i;
                    continue;
                }
                if (t.text == "static_assert") {
                    i = SkipStatement(i, end);
                    continue;
                }
                // Macros such as Q_OBJECT stand without a semicolon, and would otherwise be read
                // as the start of the next declaration. The three exceptions are written in front
                // of a function and have to stay for ParseDeclaration.
                if (IsQtMacro(t.text) && t.text != "Q_INVOKABLE" && t.text != "Q_SLOT" && t.text != "Q_SIGNAL") {
                    ++i;
                    if (Is(i, "("))
                        i = SkipBalanced(i, end);
                    continue;
                }
                if (t.text == "using" || t.text == "typedef") {
                    ParseAlias(i, end);
                    continue;
                }
            }
            ParseDeclaration(i, end, cls, isClass);
        }
    }

    // using Name = type;  typedef type Name;  (a callback type is remembered by its name)
    void ParseAlias(size_t& i, size_t end) {
        // The statement's end is fixed first, so forms that give no name, such as "using namespace
        // x;" or "using Base::f;", are just stepped over.
        const size_t stop = SkipStatement(i, end);
        const size_t last = stop > 0 && Is(stop - 1, ";") ? stop - 1 : stop;
        std::string name;
        size_t typeFrom = 0, typeTo = 0;
        if (m_T[i].text == "using") {
            if (IsIdent(i + 1) && Is(i + 2, "=")) {
                name = m_T[i + 1].text;
                typeFrom = i + 3;
                typeTo = last;
            }
        } else {
            // typedef: the declared name is the last identifier (or the one inside "(*name)").
            typeFrom = i + 1;
            typeTo = last;
            // In "typedef void (*Fn)(int);" the name is inside the parentheses, and the whole text
            // counts as the type. Otherwise the last identifier is the name and is cut off the
            // type.
            for (size_t k = i + 1; k + 2 < last; ++k)
                if (Is(k, "(") && Is(k + 1, "*") && IsIdent(k + 2))
                    name = m_T[k + 2].text;
            if (name.empty() && last > i + 1 && IsIdent(last - 1)) {
                name = m_T[last - 1].text;
                typeTo = last - 1;
            }
        }
        if (!name.empty() && typeFrom < typeTo) {
            bool fn = false;
            // Recognises a pointer to a function both with a name in it (typedef) and without one
            // (using).
            for (size_t k = typeFrom; k + 2 < typeTo; ++k)
                if (Is(k, "(") && Is(k + 1, "*") && (Is(k + 2, ")") || IsIdent(k + 2)))
                    fn = true;
            size_t k = typeFrom;
            while (k < typeTo && (Is(k, "const") || Is(k, "typename")))
                ++k;
            std::string first;
            // Walks a qualified name to its last part: std::function gives "function", because the
            // loop goes on only while "::" follows.
            while (k < typeTo && IsIdent(k)) {
                first = m_T[k].text;
                if (!Is(k + 1, "::"))
                    break;
                k += 2;
            }
            if (first == "function" || first == "move_only_function")
                fn = true;
            m_Out.aliases[name] = fn ? "function" : first;
        }
        i = stop;
    }

    // The class head at i ("class" / "struct" / "union"): returns false when it is no definition.
    bool ParseClass(size_t& i, size_t end, const std::string& outer) {
        // Works on its own index k and changes i only after the opening brace has been found. On
        // false neither i nor the record has changed, so the caller can read the same tokens as an
        // ordinary declaration.
        size_t k = i + 1;
        std::string name;
        while (k < end) {
            const Tok& t = m_T[k];
            if (t.text == "{" || t.text == ":" || t.text == ";" || t.text == "(" || t.text == "=" || t.text == ")" ||
                t.text == "," || t.text == "*" || t.text == "&")
                break;
            if (t.text == "[") {
                k = SkipBalanced(k, end);
                continue;
            }
            // The arguments are left out of the name, so a template and its specialisations share
            // one full name.
            if (t.text == "<") { // a specialisation's arguments
                k = SkipBalanced(k, end);
                continue;
            }
            // The last ordinary identifier wins, which leaves out macros: in "class MY_EXPORT
            // CFoo" the first word is all capitals and followed by neither a brace nor a colon, so
            // CFoo becomes the name. "struct POINT {" keeps POINT because the brace follows.
            if (t.type == T::Ident && t.text != "final" && t.text != "alignas" && !IsAllCaps(t.text)) {
                // A qualified name (Outer::Inner) is the class's full name.
                if (Is(k - 1, "::") && !name.empty())
                    name += "::" + t.text;
                else
                    name = t.text;
            } else if (t.type == T::Ident && IsAllCaps(t.text) && !Is(k + 1, "(")) {
                // An export macro, or the class's own all-capitals name.
                if (Is(k + 1, "{") || Is(k + 1, ":") || Is(k + 1, "final") || Is(k + 1, "::"))
                    name = t.text;
            } else if (t.text == "alignas" && Is(k + 1, "(")) {
                k = SkipBalanced(k + 1, end);
                continue;
            }
            ++k;
        }
        if (!(Is(k, "{") || (Is(k, ":") && !Is(k, "::"))))
            return false;
        std::vector<std::string> bases;
        if (Is(k, ":")) {
            // Collects each base without access words and template arguments: "public
            // zk::CBase<int>, CItem" gives zk::CBase and CItem.
            ++k;
            std::string base;
            while (k < end && !Is(k, "{")) {
                const Tok& t = m_T[k];
                if (t.text == "<") {
                    k = SkipBalanced(k, end);
                    continue;
                }
                if (t.text == "(") { // not a class head after all (a bit-field or a constructor)
                    return false;
                }
                if (t.text == ",") {
                    if (!base.empty())
                        bases.push_back(base);
                    base.clear();
                } else if (t.text == ";") {
                    return false;
                } else if (t.type == T::Ident && t.text != "public" && t.text != "protected" &&
                           t.text != "private" && t.text != "virtual") {
                    base += t.text;
                } else if (t.text == "::") {
                    base += "::";
                }
                ++k;
            }
            if (!base.empty())
                bases.push_back(base);
        }
        if (!Is(k, "{"))
            return false;
        // All unnamed classes of one scope share this name, so their full names are equal.
        if (name.empty())
            name = "(anonymous)";
        ClassDef def;
        def.file = m_File;
        def.line = m_T[i].line;
        def.full = outer.empty() ? name : outer + "::" + name;
        def.bases = bases;
        // The class is added before its body is read, so an outer class has a lower index than
        // those nested in it. The index is kept instead of a reference because reading the body
        // can enlarge the vector.
        const int index = static_cast<int>(m_Out.classes.size());
        m_Out.classes.push_back(def);
        i = k + 1;
        m_ClassStack.push_back(index);
        ParseScope(i, end, def.full, true);
        m_ClassStack.pop_back();
        if (Is(i, "}"))
            ++i;
        return true;
    }

    // The classes being read, innermost last. ParseDeclaration hangs each function declared in a
    // class body on the last entry.
    std::vector<int> m_ClassStack;

    // Splits a parameter list (tokens between the parentheses) into types and names.
    void ReadParams(size_t from, size_t to, Func& f) {
        // First splits the list into pieces, one per parameter, with defaults cut off, then takes
        // type and name from each piece. "const QString& name, int n = f(1, 2)" gives the types
        // "const QString&" and "int" and the names "name" and "n".
        std::vector<std::pair<size_t, size_t>> pieces;
        size_t start = from;
        int angle = 0;
        for (size_t k = from; k < to; ++k) {
            const std::string& t = m_T[k].text;
            if (t == "(" || t == "[" || t == "{") {
                // Commas inside brackets, as in a callback's own parameter list, do not separate
                // parameters; the angle counter does the same for map<int, int>.
                k = SkipBalanced(k, to) - 1;
                continue;
            }
            if (t == "<")
                ++angle;
            else if (t == ">" && angle > 0)
                --angle;
            else if (t == "=" && angle == 0) { // a default: skip to the next comma outside brackets
                // The default value is jumped over as a whole. The piece ends before the "=", and
                // the next one starts after the comma found here, or past the end when this was
                // the last parameter.
                size_t q = k + 1;
                int a2 = 0;
                while (q < to) {
                    const std::string& u = m_T[q].text;
                    if (u == "(" || u == "[" || u == "{") {
                        q = SkipBalanced(q, to);
                        continue;
                    }
                    if (u == "<")
                        ++a2;
                    else if (u == ">" && a2 > 0)
                        --a2;
                    else if (u == "," && a2 == 0)
                        break;
                    ++q;
                }
                pieces.push_back({start, k});
                start = q + 1;
                k = q;
                angle = 0;
                continue;
            } else if (t == "," && angle == 0) {
                pieces.push_back({start, k});
                start = k + 1;
            }
        }
        if (start < to)
            pieces.push_back({start, to});
        for (auto [a, b] : pieces) {
            if (b <= a)
                continue;
            std::vector<const Tok*> toks;
            for (size_t k = a; k < b; ++k) {
                if (Is(k, "[") && Is(k + 1, "[")) { // an attribute
                    k = SkipBalanced(k, b) - 1;
                    continue;
                }
                toks.push_back(&m_T[k]);
            }
            // f(void) has no parameters, so it compares equal to f().
            if (toks.size() == 1 && toks[0]->text == "void" && pieces.size() == 1)
                break;
            std::string name;
            // A trailing array declarator belongs to the name.
            while (toks.size() > 2 && toks.back()->text == "]") {
                size_t p = toks.size() - 1;
                while (p > 0 && toks[p]->text != "[")
                    --p;
                toks.resize(p);
            }
            // Decides whether the last word is a name. A lone word is the type, and so are a
            // built-in type, the last part of std::string, and a trailing const.
            if (toks.size() >= 2 && toks.back()->type == T::Ident && !BuiltinTypes().count(toks.back()->text) &&
                toks[toks.size() - 2]->text != "::" && toks.back()->text != "const" &&
                toks.back()->text != "volatile") {
                name = toks.back()->text;
                toks.pop_back();
            }
            std::string type;
            for (const Tok* t : toks) {
                // A space goes only between two words, so the spelling no longer depends on how
                // the source was spaced. Same and Match compare these strings directly.
                if (!type.empty() && t->type == T::Ident && (IsIdChar(type.back())))
                    type += ' ';
                type += t->text;
            }
            // Both lists are filled together, so index n of one belongs to index n of the other.
            f.params.push_back(type);
            f.paramNames.push_back(name);
        }
    }

    // A declaration or definition at namespace or class scope, starting at i.
    void ParseDeclaration(size_t& i, size_t end, const std::string& cls, bool isClass) {
        // Tries the possible forms in turn: class or enum definition, variable, pointer to a
        // function, and at last a function. The position i has to move on each path, since
        // ParseScope calls this in a loop until the scope ends.
        const size_t start = i;
        bool isFriend = false;
        // template <...>
        while (Is(i, "template") && Is(i + 1, "<")) {
            i = SkipBalanced(i + 1, end);
        }
        if (Is(i, "[") && Is(i + 1, "[")) // [[attributes]]
            i = SkipBalanced(i, end);
        if (Is(i, "friend")) {
            isFriend = true;
        }
        // A class, struct or union definition (also "friend class X;", forward declarations).
        {
            size_t k = i;
            while (k < end && (Is(k, "friend") || Is(k, "typedef") || Is(k, "static") || Is(k, "inline") ||
                               Is(k, "constexpr")))
                ++k;
            if (Is(k, "class") || Is(k, "struct") || Is(k, "union")) {
                // A copy of the position goes into ParseClass; i follows only when a definition
                // was read.
                size_t at = k;
                if (ParseClass(at, end, cls)) {
                    i = SkipStatement(at, end); // "} name;" after the body
                    if (i > 0 && Is(i - 1, "}"))
                        --i; // never happens: SkipStatement stops before "}"
                    return;
                }
                // No definition: an elaborated type in a declaration; fall through.
            }
            if (Is(k, "enum")) {
                // The whole enum is skipped, because its enumerators would otherwise look like
                // declarations. An enum without a body goes on to the variable case.
                size_t q = k;
                while (q < end && !Is(q, "{") && !Is(q, ";") && !Is(q, "("))
                    ++q;
                if (Is(q, "{")) {
                    q = SkipBalanced(q, end);
                    i = SkipStatement(q, end);
                    return;
                }
            }
        }
        // Find the declarator: the first "(" outside template arguments whose name precedes it.
        size_t k = i;
        // A parenthesis within template arguments is part of the type: in
        // "std::function<void(int)> m_Done;" none is left at angle depth 0, so the line is read as
        // a variable.
        int angle = 0;
        size_t paren = std::string::npos;
        while (k < end) {
            const Tok& t = m_T[k];
            if (t.type == T::Punct) {
                // Stopping at "=" or "{" keeps the call in "int x = f(1);" from being taken for a
                // parameter list.
                if (t.text == ";" || t.text == "}" || (t.text == "{" && angle == 0) || (t.text == "=" && angle == 0))
                    break;
                if (t.text == "<" && !Is(k - 1, "operator")) {
                    ++angle;
                } else if (t.text == ">" && angle > 0) {
                    --angle;
                } else if (t.text == "[") {
                    k = SkipBalanced(k, end);
                    continue;
                } else if (t.text == "{") {
                    k = SkipBalanced(k, end);
                    continue;
                } else if (t.text == "(") {
                    if (angle > 0) {
                        k = SkipBalanced(k, end);
                        continue;
                    }
                    if (IsIdent(k - 1) && k > i &&
                        (m_T[k - 1].text == "alignas" || m_T[k - 1].text == "decltype" ||
                         m_T[k - 1].text == "__attribute__" || m_T[k - 1].text == "__declspec")) {
                        // The parentheses of these words belong to the type or an attribute, and
                        // the declarator's own come later.
                        k = SkipBalanced(k, end);
                        continue;
                    }
                    paren = k;
                    break;
                }
            } else if (t.text == "operator") {
                // operator<symbol>( or operator()( or operator type(
                size_t q = k + 1;
                // For operator()(int) the first pair is part of the name and the second
                // parenthesis opens the parameters.
                if (Is(q, "(") && Is(q + 1, ")"))
                    q += 2;
                while (q < end && !Is(q, "("))
                    ++q;
                paren = q;
                break;
            }
            ++k;
        }
        if (paren == std::string::npos || paren >= end) {
            ParseVariable(i, end, cls, isClass, isFriend);
            return;
        }
        // "(*name)(...)": a pointer to a function, a callback member.
        if (Is(paren + 1, "*") && IsIdent(paren + 2) && Is(paren + 3, ")") && Is(paren + 4, "(")) {
            // For "void (*m_Done)(int) = nullptr;" the name stands two tokens after the
            // parenthesis. Any "=" not followed by nullptr or NULL counts as a real default value.
            Member m;
            m.file = m_File;
            m.line = m_T[paren + 2].line;
            m.cls = cls;
            m.name = m_T[paren + 2].text;
            m.type = {"(*)"};
            m.nameTok = paren + 2;
            const size_t stop = SkipStatement(paren, end);
            for (size_t r = paren + 4; r < stop; ++r)
                if (Is(r, "=") && !Is(r + 1, "nullptr") && !Is(r + 1, "NULL"))
                    m.initialised = true;
            // Pointers to functions at namespace scope are read past but not recorded; the search
            // is about members.
            if (isClass && !isFriend)
                m_Out.members.push_back(m);
            i = stop;
            return;
        }
        // The name before "(".
        Func f;
        f.file = m_File;
        size_t nameTok = paren - 1;
        std::string name;
        if (Is(paren - 1, ")") && Is(paren - 2, "(") && Is(paren - 3, "operator")) {
            name = "operator()";
            nameTok = paren - 3;
        } else {
            // Walks back over symbols to find the operator keyword: for operator==( it steps from
            // == to operator. In a conversion such as "operator bool(" the walk stops at bool, and
            // the token before it is tested. The name is glued together without spaces, here as
            // operatorbool.
            size_t q = paren - 1;
            while (q > i && !Is(q, "operator") && m_T[q].type == T::Punct)
                --q;
            if (Is(q, "operator") || (q + 1 < paren && Is(q - 1, "operator"))) {
                size_t op = Is(q, "operator") ? q : q - 1;
                name = "operator";
                for (size_t r = op + 1; r < paren; ++r)
                    name += m_T[r].text;
                nameTok = op;
            } else if (IsIdent(paren - 1)) {
                name = m_T[paren - 1].text;
                nameTok = paren - 1;
                if (Is(nameTok - 1, "~") && nameTok > i) {
                    // The "~" becomes part of the name, so the tests on name[0] further down
                    // recognise a destructor.
                    name = "~" + name;
                    --nameTok;
                }
            } else {
                i = SkipStatement(paren, end);
                return;
            }
        }
        // The qualifier (A::B::name).
        std::string qual;
        {
            // Collects the qualifier from right to left: for A::B::Run the string is first B, then
            // A::B, and q ends on the first token of the whole name. What lies between i and q is
            // then the return type and the leading keywords.
            size_t q = nameTok;
            while (q >= i + 2 && Is(q - 1, "::") && IsIdent(q - 2)) {
                qual = qual.empty() ? m_T[q - 2].text : m_T[q - 2].text + "::" + qual;
                q -= 2;
                if (Is(q - 1, ">")) { // A<T>::name
                    size_t r = q - 1;
                    int depth = 0;
                    while (r > i) {
                        if (Is(r, ">"))
                            ++depth;
                        else if (Is(r, "<") && --depth == 0)
                            break;
                        --r;
                    }
                    if (Is(r, "<") && IsIdent(r - 1) && Is(r - 2, "::")) {
                        q = r;
                    }
                }
            }
            // The type tokens before the qualified name.
            bool hasType = false;
            bool isVirtual = false;
            for (size_t r = i; r < q; ++r) {
                if (m_T[r].text == "virtual")
                    isVirtual = true;
                if (m_T[r].type == T::Ident && !DeclKeywords().count(m_T[r].text))
                    hasType = true;
                else if (m_T[r].text == "~")
                    hasType = true;
            }
            f.isVirtual = isVirtual;
            const std::string simpleCls = cls.substr(cls.rfind(':') == std::string::npos ? 0 : cls.rfind(':') + 1);
            // A constructor or destructor has no return type, and this keeps it from being
            // dismissed as a macro call. Out of line it shows by a repeated name: A::A, or
            // A::B::B, where the qualifier's last part equals the name.
            const bool ctorOrDtor = name[0] == '~' || (isClass && name == simpleCls) ||
                                    (!qual.empty() && (qual == name || EndsWithComponent(qual, name)));
            if (!hasType && !ctorOrDtor && name.compare(0, 8, "operator") != 0) {
                // A macro call without a type (Q_DECLARE_METATYPE(X), an export macro): skip it.
                size_t after = SkipBalanced(paren, end);
                if (Is(after, ";"))
                    ++after;
                i = after;
                return;
            }
        }
        // Inside a class cls is the class itself. For an out-of-line definition the written
        // qualifier is what names it, and inClass stays false so that IndexOutOfLine can find the
        // definition.
        f.name = name;
        f.qual = qual;
        f.cls = qual.empty() ? cls : (cls.empty() ? qual : cls + "::" + qual);
        f.inClass = isClass && qual.empty();
        f.line = m_T[nameTok].line;
        f.nameTok = nameTok;
        const size_t close = SkipBalanced(paren, end); // after ")"
        ReadParams(paren + 1, close - 1, f);
        // What follows the parameters.
        size_t r = close;
        bool unexpected = false;
        while (r < end) {
            const Tok& t = m_T[r];
            if (t.text == "const") {
                f.isConst = true;
                ++r;
            } else if (t.text == "volatile" || t.text == "&" || t.text == "&&" || t.text == "mutable") {
                // Reference qualifiers and volatile are passed over without a trace, so they play
                // no part when functions are matched; const does.
                ++r;
            } else if (t.text == "override" || t.text == "final" || t.text == "Q_DECL_OVERRIDE") {
                f.isOverride = true;
                ++r;
            } else if (t.text == "noexcept" || t.text == "throw") {
                ++r;
                if (Is(r, "("))
                    r = SkipBalanced(r, end);
            } else if (t.text == "[" && Is(r + 1, "[")) {
                r = SkipBalanced(r, end);
            } else if (t.text == "__attribute__" && Is(r + 1, "(")) {
                r = SkipBalanced(r + 1, end);
            } else if (t.text == "->") { // trailing return type
                // The type runs to the body, the semicolon, "=", override or final. Brackets are
                // jumped over so that a brace or "=" inside them does not end it early.
                ++r;
                while (r < end && !Is(r, "{") && !Is(r, ";") && !Is(r, "=") && !Is(r, "override") &&
                       !Is(r, "final")) {
                    if (Is(r, "(") || Is(r, "<") || Is(r, "["))
                        r = SkipBalanced(r, end);
                    else
                        ++r;
                }
            } else if (t.text == "requires") {
                ++r;
                while (r < end && !Is(r, "{") && !Is(r, ";")) {
                    if (Is(r, "(") || Is(r, "<"))
                        r = SkipBalanced(r, end);
                    else
                        ++r;
                }
            } else {
                break;
            }
        }
        if (Is(r, ";")) {
            i = r + 1;
        } else if (Is(r, "=")) {
            if (Is(r + 1, "0"))
                f.isPure = true;
            else if (Is(r + 1, "default"))
                f.isDefaulted = true;
            else if (!Is(r + 1, "delete"))
                unexpected = true;
            i = SkipStatement(r, end);
            if (unexpected) { // a variable initialised by a call: int x = f(1);
                return;
            }
        } else if (Is(r, "{") || Is(r, ":") || Is(r, "try")) {
            if (Is(r, "try"))
                ++r;
            if (Is(r, ":")) {
                // The initialisers must be read before the body, since they may contain braces
                // themselves: in "A() : m_N{1} {}" the first brace belongs to m_N.
                r = ReadInitList(r + 1, end, f.cls);
                if (Is(r, "try"))
                    ++r;
            }
            if (!Is(r, "{")) {
                Note(r, "no body after the initialisers of " + name);
                i = SkipStatement(r, end);
                return;
            }
            const size_t after = SkipBalanced(r, end);
            f.hasBody = true;
            // r is at the opening brace and after is one past the closing one, so the range holds
            // what is between them.
            f.body = {r + 1, after - 1};
            i = after;
            // Catch blocks of a function-try-block.
            while (Is(i, "catch") && Is(i + 1, "(")) {
                i = SkipBalanced(i + 1, end);
                if (Is(i, "{"))
                    i = SkipBalanced(i, end);
            }
            if (Is(i, ";"))
                ++i;
            // Done while the outer function is still being read, so local classes are stored
            // before it. They are named after the function: a class Local in CFoo::Run becomes
            // CFoo::Run::Local.
            ParseLocalClasses(f.body.begin, f.body.end, f.cls.empty() ? name : f.cls + "::" + name);
        } else {
            // Neither a declaration nor a definition: a macro call without ";" before the next
            // declaration, or a variable of a type written with parentheses.
            const bool macroLike = start == i && IsAllCaps(name) && qual.empty();
            // Resumes right after the macro's parentheses. Skipping to the next semicolon instead
            // would lose the declaration that follows.
            if (macroLike) {
                i = close;
                return;
            }
            if (Is(r, ",") || Is(r, "(") || Is(r, "[")) { // int f(), g;  or a declarator in parentheses
                i = SkipStatement(r, end);
                return;
            }
            Note(r, "could not read the declaration of " + name + " (near \"" +
                        (r < end ? m_T[r].text : std::string("end")) + "\")");
            i = SkipStatement(r, end);
            return;
        }
        // Only now, with i past the whole declaration, may a friend be dropped: it is not a member
        // of the class that names it.
        if (isFriend)
            return;
        // Destructors are not recorded either, so an empty virtual destructor does not show up as
        // a finding.
        if (name[0] == '~')
            return;
        // Out-of-line definitions are stored but not attached to a class here, because the class
        // may be in a file that is not parsed yet. IndexOutOfLine does that later.
        const int index = static_cast<int>(m_Out.funcs.size());
        m_Out.funcs.push_back(f);
        if (f.inClass && !m_ClassStack.empty())
            m_Out.classes[m_ClassStack.back()].funcs.push_back(index);
    }

    static bool EndsWithComponent(const std::string& qual, const std::string& name) {
        // The "::" is tested as well as the ending, so A::B ends in the component B but a
        // qualifier such as A::xB does not.
        return qual.size() > name.size() + 2 && qual.compare(qual.size() - name.size(), name.size(), name) == 0 &&
               qual.compare(qual.size() - name.size() - 2, 2, "::") == 0;
    }

    // A constructor's initialisers, from after ":" to the body's "{": remembers which members get
    // a value.
    size_t ReadInitList(size_t r, size_t end, const std::string& cls) {
        // One turn per initialiser. Returns the position after the last one, which is the body's
        // brace in a well-formed constructor.
        while (r < end) {
            // name, qualified name or base class with template arguments
            size_t nameAt = r;
            // nameAt ends on the last part of a qualified name; the template arguments of a base
            // class are skipped after it.
            while (r < end && (IsIdent(r) || Is(r, "::"))) {
                nameAt = r;
                ++r;
            }
            if (Is(r, "<"))
                r = SkipBalanced(r, end);
            if (!(Is(r, "(") || Is(r, "{")))
                return r;
            const size_t after = SkipBalanced(r, end);
            MemInit mi;
            mi.file = m_File;
            mi.cls = cls;
            mi.name = m_T[nameAt].text;
            mi.tok = nameAt;
            // r is at the opening bracket, so after == r + 2 means m_Done() or m_Done{}, and r + 3
            // leaves room for one token, which is compared with nullptr and NULL. Both forms leave
            // a callback without a target.
            mi.empty = after == r + 2 || (after == r + 3 && (Is(r + 1, "nullptr") || Is(r + 1, "NULL")));
            m_Out.inits.push_back(mi);
            r = after;
            // A pack of base classes has "..." after the bracket, ahead of the comma.
            if (Is(r, "..."))
                ++r;
            if (Is(r, ",")) {
                ++r;
                continue;
            }
            return r;
        }
        return r;
    }

    // Classes defined inside a function body (they may override the program's hooks).
    void ParseLocalClasses(size_t from, size_t to, const std::string& where) {
        for (size_t k = from; k < to; ++k) {
            if ((Is(k, "class") || Is(k, "struct")) && !Is(k - 1, "enum") && m_T[k].type == T::Ident) {
                size_t at = k;
                // The stack must come back as it was: the function around this body is attached to
                // its class only after this method returns.
                const std::vector<int> saved = m_ClassStack;
                m_ClassStack.clear();
                // On success the scan goes on after the class, because ParseClass has already read
                // what is inside it. Otherwise it looks at the next token.
                if (ParseClass(at, to, where))
                    k = at - 1;
                m_ClassStack = saved;
            }
        }
    }

    // A variable (or data member) declaration: remembers callback members.
    void ParseVariable(size_t& i, size_t end, const std::string& cls, bool isClass, bool isFriend) {
        const size_t stop = SkipStatement(i, end);
        if (!isClass || isFriend || stop <= i) {
            // When the statement is only a stray closing brace, stop equals i and one token is
            // stepped over by hand; otherwise the caller's loop would stand still.
            i = stop == i ? i + 1 : stop;
            return;
        }
        // Type tokens up to the first declarator name; declarators split at top-level commas.
        const size_t last = Is(stop - 1, ";") ? stop - 1 : stop;
        // Each pair is one declarator. "std::function<void()> a, b;" gives one range from std to a
        // and a second with b alone, which later takes over the first one's type.
        std::vector<std::pair<size_t, size_t>> decls;
        size_t from = i;
        int angle = 0;
        for (size_t k = i; k < last; ++k) {
            const std::string& t = m_T[k].text;
            if (t == "(" || t == "[" || t == "{") {
                k = SkipBalanced(k, last) - 1;
                continue;
            }
            if (t == "=") { // the initialiser runs to the next top-level comma
                size_t q = k + 1;
                // The initialiser's brackets are jumped over, so the commas in "= f(1, 2)" do not
                // split it. k goes back one token so that the loop sees the separating comma
                // itself.
                while (q < last && !Is(q, ",")) {
                    if (Is(q, "(") || Is(q, "[") || Is(q, "{"))
                        q = SkipBalanced(q, last);
                    else
                        ++q;
                }
                k = q - 1;
                continue;
            }
            if (t == "<")
                ++angle;
            else if (t == ">" && angle > 0)
                --angle;
            else if (t == "," && angle == 0) {
                decls.push_back({from, k});
                from = k + 1;
            }
        }
        decls.push_back({from, last});
        // The type: tokens of the first declarator before its name.
        std::vector<std::string> type;
        for (size_t d = 0; d < decls.size(); ++d) {
            auto [a, b] = decls[d];
            // The name: the last identifier before "=", "{", "[" or ":" (bit-field).
            size_t nameAt = std::string::npos;
            // Each identifier replaces the one before it, so of "std::function<void()> m_Done" the
            // walk keeps m_Done. The template arguments are skipped, or a name inside them could
            // be taken.
            for (size_t k = a; k < b; ++k) {
                if (Is(k, "=") || Is(k, "{") || Is(k, "[") || (Is(k, ":") && !Is(k, "::")))
                    break;
                if (Is(k, "<")) {
                    k = SkipBalanced(k, b) - 1;
                    continue;
                }
                if (IsIdent(k) && !DeclKeywords().count(m_T[k].text) && m_T[k].text != "const")
                    nameAt = k;
            }
            if (nameAt == std::string::npos)
                continue;
            // Only the first declarator contains the type, and the vector is kept for the others.
            if (d == 0)
                for (size_t k = a; k < nameAt; ++k)
                    type.push_back(m_T[k].text);
            Member m;
            m.file = m_File;
            m.line = m_T[nameAt].line;
            m.cls = cls;
            m.name = m_T[nameAt].text;
            m.type = type;
            m.nameTok = nameAt;
            for (size_t k = nameAt + 1; k < b; ++k) {
                if (Is(k, "=")) {
                    // "= nullptr" and "= {}" leave a callback empty, so they do not count as
                    // setting it. The brace form below treats {} and {nullptr} alike.
                    m.initialised = !(Is(k + 1, "nullptr") || Is(k + 1, "NULL") || (Is(k + 1, "{") && Is(k + 2, "}")));
                    break;
                }
                if (Is(k, "{")) {
                    m.initialised = !(Is(k + 1, "}") || (Is(k + 1, "nullptr") && Is(k + 2, "}")));
                    break;
                }
            }
            m_Out.members.push_back(m);
        }
        i = stop;
    }
};

// ---------------------------------------------------------------------------------------------
// Bodies: empty, a constant, or work

enum class Body { Empty, Constant, Work };

// Needs at least two characters because id[1] is read. QString and CRect pass; Size does not,
// since its second letter is small.
bool TypeLike(const std::string& id) {
    // Q/C/S/T/E followed by a capital: a class name written the house's way (QString, CRect, SData,
    // TAGRecord); std names are reached through "std::".
    return id.size() >= 2 && std::string("QCSTE").find(id[0]) != std::string::npos &&
           std::isupper(static_cast<unsigned char>(id[1]));
}

// Works by permission: each token in [a, b) has to match a known harmless form, and the first that
// does not makes the expression work. So "QString()" and "Kind::None" are constants, while
// "m_Count" and "a * 2" are not. An empty range is no constant.
bool ConstantExpr(const std::vector<Tok>& t, size_t a, size_t b) {
    if (a >= b)
        return false;
    static const std::set<std::string> constants = {"true", "false", "nullptr", "NULL", "TRUE", "FALSE"};
    static const std::set<std::string> punct = {"-", "+", "~", "!", "(", ")", "{", "}", "::", "<", ">", ",", "|",
                                                "."};
    for (size_t k = a; k < b; ++k) {
        const Tok& x = t[k];
        if (x.type == T::Number || x.type == T::String || x.type == T::Char)
            continue;
        if (x.type == T::Punct) {
            if (!punct.count(x.text))
                return false;
            if (x.text == "." && !(k + 1 < b && t[k + 1].type == T::Number))
                return false; // member access
            continue;
        }
        const std::string& id = x.text;
        if (constants.count(id) || BuiltinTypes().count(id) || id == "static_cast" || id == "std")
            continue;
        if (k + 1 < b && t[k + 1].text == "::")
            continue; // a qualifier
        if (k > a && t[k - 1].text == "::" && !(k + 1 < b && t[k + 1].text == "("))
            continue; // Kind::None, std::nullopt
        // Followed by a parenthesis, an all-capitals name is a macro call with unknown contents
        // and does not pass here.
        if (IsAllCaps(id) && !(k + 1 < b && t[k + 1].text == "("))
            continue; // a macro or enumerator constant
        // Reading t[k + 1] is in range: a name after "::" gets this far only if the earlier test
        // found a parenthesis behind it.
        if (TypeLike(id) || (k > a && t[k - 1].text == "::" && t[k + 1].text == "("))
            continue; // a value made of constants: QString(), QRect(0, 0, 0, 0), std::string()
        if (k > a && t[k - 1].text == "<")
            continue; // a template argument: static_cast<int>(0)
        return false;
    }
    return true;
}

// Cuts the body into statements at the semicolons outside brackets and sorts each one.
// "Q_UNUSED(x); return 0;" gives an ignored statement and a constant; "if (a) return 0; return 1;"
// starts with if and is work at once.
Body Classify(const std::vector<Tok>& t, Range r) {
    // Statements at the body's top level.
    std::vector<std::pair<size_t, size_t>> stmts;
    size_t from = r.begin;
    int depth = 0;
    for (size_t k = r.begin; k < r.end; ++k) {
        const std::string& x = t[k].text;
        if (t[k].type != T::Punct)
            continue;
        // A block inside the body has no top-level semicolon of its own, so it joins the statement
        // after it. That statement then begins with the block's first token, which is normally
        // enough to make it work.
        if (x == "(" || x == "[" || x == "{")
            ++depth;
        else if (x == ")" || x == "]" || x == "}")
            --depth;
        else if (x == ";" && depth == 0) {
            stmts.push_back({from, k});
            from = k + 1;
        }
    }
    if (from < r.end)
        stmts.push_back({from, r.end}); // a trailing block without ";": work
    Body result = Body::Empty;
    for (size_t s = 0; s < stmts.size(); ++s) {
        auto [a, b] = stmts[s];
        if (a == b)
            continue;
        // Recognises Q_UNUSED(x), (void)x and static_cast<void>(x), where void is the third token
        // of the cast.
        if (t[a].text == "Q_UNUSED" || (t[a].text == "(" && a + 2 < b && t[a + 1].text == "void" &&
                                        t[a + 2].text == ")") ||
            (t[a].text == "static_cast" && a + 3 < b && t[a + 2].text == "void"))
            continue; // an unused parameter
        if (t[a].text == "return") {
            // A bare return does nothing, so the body can still be empty.
            if (a + 1 == b)
                continue;
            // A constant counts only in the last statement; a return with more text after it goes
            // on to be work.
            if (s + 1 == stmts.size() && ConstantExpr(t, a + 1, b)) {
                result = Body::Constant;
                continue;
            }
        }
        return Body::Work;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Putting it together

std::string LastComponent(const std::string& name) {
    // Returns the whole name when it has no "::".
    const size_t p = name.rfind("::");
    return p == std::string::npos ? name : name.substr(p + 2);
}

bool EndsWithName(const std::string& full, const std::string& written) {
    if (full == written)
        return true;
    // The match must start at a "::", so A::B::C ends with B::C but not with a mere tail of a
    // component.
    return full.size() > written.size() + 2 &&
           full.compare(full.size() - written.size(), written.size(), written) == 0 &&
           full.compare(full.size() - written.size() - 2, 2, "::") == 0;
}

// Spelt from the normalised types, for example "(int, const QString&) const". In a finding it
// separates overloads, which share one key.
std::string Signature(const Func& f) {
    std::string s = "(";
    for (size_t k = 0; k < f.params.size(); ++k)
        s += (k ? ", " : "") + f.params[k];
    s += ")";
    if (f.isConst)
        s += " const";
    return s;
}

// Joins what the parsers found in the separate files. It needs a complete Parsed record, because
// it keeps indices and hands out pointers into funcs; it adds notes to the record but no functions
// or classes.
class Analyser {
public:
    explicit Analyser(Parsed& p) : m_P(p) {}

    ScanResult Run() {
        // The order matters. Finding a base class among several of one name asks which headers a
        // file sees, so includes come first; both searches then need the class tables.
        ResolveIncludes();
        IndexClasses();
        ScanResult result;
        FindHooks(result);
        FindCallbacks(result);
        // A full ordering by key, signature and place keeps the report the same from run to run.
        std::sort(result.findings.begin(), result.findings.end(), [](const Finding& a, const Finding& b) {
            return std::tie(a.key, a.signature, a.file, a.line) < std::tie(b.key, b.signature, b.file, b.line);
        });
        // One missing body can be noted more than once, when its class lies below two root
        // declarations. Sorting puts equal notes side by side, which std::unique needs.
        std::sort(m_P.notes.begin(), m_P.notes.end());
        m_P.notes.erase(std::unique(m_P.notes.begin(), m_P.notes.end()), m_P.notes.end());
        result.notes = m_P.notes;
        result.classes = static_cast<int>(m_P.classes.size());
        // Counts declarations with the word virtual written out, overrides included if they repeat
        // it.
        for (const ClassDef& c : m_P.classes)
            for (int fi : c.funcs)
                if (m_P.funcs[fi].isVirtual)
                    ++result.virtuals;
        for (const Member& m : m_P.members)
            if (IsCallbackType(m.type))
                ++result.callbacks;
        // Counted from the raw tokens and not from the parser's records, which makes it
        // independent of the virtuals figure above. Destructors are left out as they are there;
        // the word in front of a virtual base is included.
        for (const Lexed& f : m_P.files)
            for (size_t k = 0; k + 1 < f.toks.size(); ++k)
                if (f.toks[k].text == "virtual" && f.toks[k].type == T::Ident && f.toks[k + 1].text != "~")
                    ++result.virtualWords;
        return result;
    }

private:
    Parsed& m_P;
    std::vector<std::vector<int>> m_Includes; // resolved includes per file
    std::vector<std::vector<bool>> m_Closure; // lazily: file → files it sees
    std::vector<bool> m_ClosureDone;
    // Several classes may share a simple name, in different outer classes or namespaces, hence a
    // multimap.
    std::multimap<std::string, int> m_BySimple; // class simple name → class index
    std::vector<std::vector<int>> m_Bases;      // class → base class indices (in the program)
    std::vector<std::vector<int>> m_Derived;

    void ResolveIncludes() {
        // Three ways to find a file: its exact path, its bare file name, and the top-level
        // folders, which are tried as include roots.
        std::unordered_map<std::string, int> byPath;
        std::multimap<std::string, int> byBase;
        std::set<std::string> tops;
        for (size_t f = 0; f < m_P.paths.size(); ++f) {
            byPath[m_P.paths[f]] = static_cast<int>(f);
            const std::string& p = m_P.paths[f];
            byBase.insert({p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1), static_cast<int>(f)});
            if (p.find('/') != std::string::npos)
                tops.insert(p.substr(0, p.find('/')));
        }
        m_Includes.resize(m_P.paths.size());
        for (size_t f = 0; f < m_P.paths.size(); ++f) {
            const std::string& p = m_P.paths[f];
            // Keeps the trailing slash. From views/sub/A.cpp the include "../B.h" becomes
            // views/sub/../B.h, which Normalise turns into views/B.h.
            const std::string dir = p.find('/') == std::string::npos ? "" : p.substr(0, p.rfind('/') + 1);
            for (const std::string& name : m_P.files[f].includes) {
                // The order is the precedence: next to the including file, then from the root,
                // then in each top-level folder in alphabetical order.
                std::vector<std::string> tries = {Normalise(dir + name), Normalise(name)};
                for (const std::string& top : tops)
                    tries.push_back(Normalise(top + "/" + name));
                int found = -1;
                for (const std::string& t : tries) {
                    auto it = byPath.find(t);
                    if (it != byPath.end()) {
                        found = it->second;
                        break;
                    }
                }
                if (found < 0) {
                    const std::string base = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
                    // As a last resort the bare file name decides, but only when a single file has
                    // it. An include that still matches nothing, such as a library header, is
                    // dropped without a note.
                    if (byBase.count(base) == 1)
                        found = byBase.find(base)->second;
                }
                if (found >= 0)
                    m_Includes[f].push_back(found);
            }
        }
        m_Closure.resize(m_P.paths.size());
        m_ClosureDone.assign(m_P.paths.size(), false);
    }

    static std::string Normalise(const std::string& path) {
        std::vector<std::string> segments;
        std::stringstream ss(path);
        std::string segment;
        while (std::getline(ss, segment, '/')) {
            if (segment.empty() || segment == ".")
                continue;
            // ".." removes the folder before it. With nothing to remove it is kept, so a/../../b
            // becomes ../b and matches no file under the root.
            if (segment == ".." && !segments.empty())
                segments.pop_back();
            else
                segments.push_back(segment);
        }
        std::string out;
        for (const std::string& x : segments)
            out += (out.empty() ? "" : "/") + x;
        return out;
    }

    // Whether file `from` sees file `header` (itself, or through its includes). A source file also
    // sees what its own header includes (its header is among its includes).
    bool Sees(int from, int header) {
        if (from == header)
            return true;
        // The set of files reachable from one file is worked out on the first question and kept.
        // Marking a file before it goes on the stack lets headers that include each other end the
        // walk.
        if (!m_ClosureDone[from]) {
            std::vector<bool> seen(m_P.paths.size(), false);
            std::vector<int> stack = {from};
            seen[from] = true;
            while (!stack.empty()) {
                const int f = stack.back();
                stack.pop_back();
                for (int g : m_Includes[f])
                    if (!seen[g]) {
                        seen[g] = true;
                        stack.push_back(g);
                    }
            }
            m_Closure[from] = std::move(seen);
            m_ClosureDone[from] = true;
        }
        return m_Closure[from][header];
    }

    // The program's classes a name written in `file` may mean.
    std::vector<int> ResolveClass(const std::string& written, int file, const std::string& context) {
        // Narrows in steps: classes with the same last name, of these the ones whose full name
        // fits the written qualifier, and of several the ones whose file is visible. If a step
        // would leave nothing, the wider list is kept, so the result can hold more than one class
        // and callers handle them all.
        std::vector<int> all;
        auto range = m_BySimple.equal_range(LastComponent(written));
        for (auto it = range.first; it != range.second; ++it)
            if (EndsWithName(m_P.classes[it->second].full, written) ||
                EndsWithName(m_P.classes[it->second].full, context + "::" + written))
                all.push_back(it->second);
        if (all.empty()) // the qualifier was a namespace (zk::CBase)
            for (auto it = range.first; it != range.second; ++it)
                all.push_back(it->second);
        if (all.size() <= 1)
            return all;
        std::vector<int> seen;
        for (int c : all)
            if (Sees(file, m_P.classes[c].file))
                seen.push_back(c);
        return seen.empty() ? all : seen;
    }

    void IndexClasses() {
        // All names go in before any base is looked up, because a base may be in a file that comes
        // later.
        for (size_t c = 0; c < m_P.classes.size(); ++c)
            m_BySimple.insert({LastComponent(m_P.classes[c].full), static_cast<int>(c)});
        m_Bases.resize(m_P.classes.size());
        m_Derived.resize(m_P.classes.size());
        for (size_t c = 0; c < m_P.classes.size(); ++c) {
            const ClassDef& d = m_P.classes[c];
            // The enclosing class is the context for the lookup: a base written as Inner inside
            // Outer may mean Outer::Inner.
            const std::string outer = d.full.find("::") == std::string::npos ? "" : d.full.substr(0, d.full.rfind("::"));
            for (const std::string& b : d.bases)
                for (int base : ResolveClass(b, d.file, outer))
                    if (base != static_cast<int>(c)) {
                        // Both directions are filled together, upwards for finding roots and
                        // downwards for finding overrides. A class is not made its own base, which
                        // could happen when its base has the same simple name in another
                        // namespace.
                        m_Bases[c].push_back(base);
                        m_Derived[base].push_back(static_cast<int>(c));
                    }
        }
    }

    static bool Alike(const Func& a, const Func& b) {
        // The return type plays no part, as it is not recorded.
        return a.name == b.name && a.params.size() == b.params.size() && a.isConst == b.isConst;
    }

    // Whether `g` (an override, or an out-of-line definition) is the function `f` declared among
    // `fSet`: the same name, parameter count and constness, and the same parameter types unless f
    // is the only one of its name and count there (then a type spelt another way still matches).
    bool Same(const Func& g, const Func& f, const std::vector<int>& fSet) const {
        if (!Alike(g, f))
            return false;
        if (g.params == f.params)
            return true;
        // The looser comparison lets "zk::SData" in a source file match "SData" in the header.
        // With two overloads of the same size in fSet it would be a guess, so then the types must
        // be equal.
        int alike = 0;
        for (int c : fSet)
            if (Alike(m_P.funcs[c], f))
                ++alike;
        return alike <= 1;
    }

    // The function among `candidates` that is `f` (declared among `fSet`); -1: none.
    int Match(const Func& f, const std::vector<int>& fSet, const std::vector<int>& candidates) const {
        // Exact types first, over all candidates, so that a loose match cannot take the place of
        // an exact one further on.
        for (int c : candidates)
            if (m_P.funcs[c].params == f.params && Alike(m_P.funcs[c], f))
                return c;
        for (int c : candidates)
            if (Same(m_P.funcs[c], f, fSet)) {
                // The candidate is itself one of an overloaded set in its class: it must be the
                // only one there that could be f.
                int alike = 0;
                // With two loose candidates there is no telling which one is meant, and the answer
                // is -1.
                for (int d : candidates)
                    if (Alike(m_P.funcs[d], f))
                        ++alike;
                if (alike == 1)
                    return c;
            }
        return -1;
    }

    // The body of a member function declared in its class: inline, or defined out of line.
    std::map<std::pair<std::string, std::string>, std::vector<int>> m_OutOfLine; // (class, name) → funcs

    // Returns the declaration itself when it has an inline body, otherwise the out-of-line
    // definition, or null when none was found. The pointer goes into Parsed::funcs and stays valid
    // because the analysis adds no functions.
    const Func* BodyOf(int fi) {
        const Func& f = m_P.funcs[fi];
        if (f.hasBody)
            return &f;
        auto it = m_OutOfLine.find({f.cls, f.name});
        if (it == m_OutOfLine.end())
            return nullptr;
        const int m = Match(f, m_ClassFuncs[f.cls], it->second);
        return m < 0 ? nullptr : &m_P.funcs[m];
    }

    std::map<std::string, std::vector<int>> m_ClassFuncs; // class → functions declared in it

    void IndexOutOfLine() {
        // Appends instead of assigning: classes of the same full name in different namespaces or
        // files end up in one list.
        for (const ClassDef& c : m_P.classes)
            m_ClassFuncs[c.full].insert(m_ClassFuncs[c.full].end(), c.funcs.begin(), c.funcs.end());
        for (size_t k = 0; k < m_P.funcs.size(); ++k) {
            const Func& f = m_P.funcs[k];
            if (f.inClass || f.qual.empty() || !f.hasBody)
                continue;
            // The qualifier names the class; resolve it to the program's class.
            std::vector<int> classes = ResolveClass(f.qual, f.file, "");
            // Filed under the class's recorded name and not the qualifier as written, so that
            // zk::CFoo::Run is found for a declaration in CFoo. If the qualifier fits several
            // classes, the definition is filed under each.
            for (int c : classes)
                m_OutOfLine[{m_P.classes[c].full, f.name}].push_back(static_cast<int>(k));
        }
    }

    // Every ancestor's matching virtual declaration for f (declared in class c).
    void Ancestors(int c, std::vector<int>& out, std::set<int>& visited) {
        // Gathers class indices only; the caller compares the functions. The visited set keeps a
        // base reached by two paths from being listed twice and makes the recursion end.
        for (int b : m_Bases[c]) {
            if (!visited.insert(b).second)
                continue;
            out.push_back(b);
            Ancestors(b, out, visited);
        }
    }

    void Descendants(int c, std::vector<int>& out, std::set<int>& visited) {
        for (int d : m_Derived[c]) {
            if (!visited.insert(d).second)
                continue;
            out.push_back(d);
            Descendants(d, out, visited);
        }
    }

    void FindHooks(ScanResult& result) {
        // Has to run before the first BodyOf call, which reads the tables it fills.
        IndexOutOfLine();
        for (size_t c = 0; c < m_P.classes.size(); ++c) {
            const ClassDef& cls = m_P.classes[c];
            for (int fi : cls.funcs) {
                const Func& f = m_P.funcs[fi];
                // Only the word virtual makes a candidate. A function marked override or final
                // belongs to a family that starts higher up.
                if (!f.isVirtual || f.isOverride)
                    continue;
                // A root only: no ancestor in the program declares it.
                std::vector<int> ancestors;
                std::set<int> visited;
                Ancestors(static_cast<int>(c), ancestors, visited);
                bool inherited = false;
                // Overrides often repeat virtual without writing override, so the ancestors are
                // searched too; otherwise each such override would be reported as a hook of its
                // own.
                for (int a : ancestors)
                    if (Match(f, cls.funcs, m_P.classes[a].funcs) >= 0)
                        inherited = true;
                if (inherited)
                    continue;
                // The family: this declaration and every override below.
                std::vector<std::pair<int, int>> family = {{static_cast<int>(c), fi}};
                std::vector<int> below;
                visited.clear();
                Descendants(static_cast<int>(c), below, visited);
                for (int d : below) {
                    const int m = Match(f, cls.funcs, m_P.classes[d].funcs);
                    if (m >= 0)
                        family.push_back({d, m});
                }
                bool work = false, anyBody = false, allEmpty = true;
                // A base returning 0 and a derived class returning 1 put two texts in here, and
                // the function is not reported: the classes give it different values. Identical
                // returns leave one text.
                std::set<std::string> constants; // the constant bodies' texts
                std::string detail;
                for (auto [dc, dfi] : family) {
                    const Func& g = m_P.funcs[dfi];
                    // A pure declaration has no say. A family made up only of them has no body at
                    // all and is not reported.
                    if (g.isPure)
                        continue;
                    const Func* body = BodyOf(dfi);
                    if (!body) {
                        if (!g.isDefaulted)
                            m_P.notes.push_back(m_P.paths[g.file] + ":" + std::to_string(g.line) +
                                                ": no body found for " + m_P.classes[dc].full + "::" + g.name);
                        // A missing body counts as work to avoid a false report. The loop goes on,
                        // so further missing bodies of the family are noted too; a defaulted
                        // function is treated the same but without a note.
                        work = true; // not known to be empty
                        continue;
                    }
                    const std::vector<Tok>& bt = m_P.files[body->file].toks;
                    const Body kind = Classify(bt, body->body);
                    if (kind == Body::Work) {
                        work = true;
                        break;
                    }
                    anyBody = true;
                    if (kind == Body::Constant)
                        allEmpty = false;
                    std::string text;
                    for (size_t k = body->body.begin; k < body->body.end; ++k)
                        if (bt[k].text != "Q_UNUSED")
                            text += bt[k].text + " ";
                    // Only the part from return on is kept, so that bodies which differ in their
                    // Q_UNUSED lines still count as the same constant. Classify gave Constant, so
                    // a return is certain to be in the text.
                    if (kind == Body::Constant)
                        constants.insert(text.substr(text.find("return")));
                    detail += (detail.empty() ? "" : "; ") + m_P.classes[dc].full + " in " + m_P.paths[body->file] +
                              ":" + std::to_string(m_P.files[body->file].toks[body->nameTok].line);
                }
                // Classes that return constants of their own give the function its values.
                if (work || !anyBody || constants.size() > 1)
                    continue;
                Finding fd;
                fd.kind = allEmpty ? Kind::EmptyVirtual : Kind::ConstantVirtual;
                // Overloads get the same key, and as Check compares keys only, one entry of the
                // list covers them all.
                fd.key = cls.full + "::" + f.name;
                fd.signature = Signature(f);
                fd.file = m_P.paths[f.file];
                fd.line = f.line;
                fd.detail = detail;
                result.findings.push_back(fd);
            }
        }
    }

    bool IsCallbackType(const std::vector<std::string>& type) const {
        // Skip cv-qualifiers and storage words; then std::function<...>, a pointer to a function, or
        // an alias of either.
        size_t k = 0;
        while (k < type.size() && (type[k] == "const" || type[k] == "static" || type[k] == "mutable" ||
                                   type[k] == "inline" || type[k] == "volatile"))
            ++k;
        if (k < type.size() && type[k] == "(*)")
            return true;
        std::string last;
        // Follows a qualified name to its last part: std, then "::", then function, where the loop
        // stops with k still on that word.
        while (k < type.size()) {
            if (type[k] == "::" || type[k] == "typename") {
                ++k;
                continue;
            }
            if (!type[k].empty() && IsIdStart(type[k][0])) {
                last = type[k];
                if (k + 1 < type.size() && type[k + 1] == "::") {
                    k += 2;
                    continue;
                }
            }
            break;
        }
        if (last == "function" || last == "move_only_function")
            return true;
        // Any template other than the function wrappers is no callback, so a vector of callbacks
        // is not counted as one.
        if (k + 1 < type.size() && type[k + 1] == "<")
            return false; // a container or other template
        // An alias, possibly of an alias.
        std::string name = last;
        // Follows aliases: with Done naming a std::function and Finished naming Done, Finished
        // leads to Done and Done to "function". The limit of 8 steps ends the search when aliases
        // refer to each other in a circle.
        for (int hop = 0; hop < 8 && !name.empty(); ++hop) {
            auto it = m_P.aliases.find(name);
            if (it == m_P.aliases.end())
                return false;
            if (it->second == "function")
                return true;
            if (it->second == name)
                return false;
            name = it->second;
        }
        return false;
    }

    // The innermost function body around token k of file f (-1: none).
    int EnclosingFunc(int file, size_t k) const {
        // Bodies can contain each other when a function holds a local class. The shortest range
        // around the token is the innermost one.
        int best = -1;
        size_t bestLen = SIZE_MAX;
        for (size_t fi = 0; fi < m_P.funcs.size(); ++fi) {
            const Func& g = m_P.funcs[fi];
            if (g.file != file || !g.hasBody)
                continue;
            if (g.body.begin <= k && k < g.body.end && g.body.end - g.body.begin < bestLen) {
                best = static_cast<int>(fi);
                bestLen = g.body.end - g.body.begin;
            }
        }
        return best;
    }

    // Goes by the name alone: a name followed by "(" anywhere in the program counts, even for
    // another class's method. A mistake here therefore hides a finding instead of inventing one.
    bool IsCalled(const std::string& name, const Func& def) const {
        for (size_t f = 0; f < m_P.files.size(); ++f) {
            const std::vector<Tok>& t = m_P.files[f].toks;
            for (size_t k = 0; k + 1 < t.size(); ++k) {
                if (t[k].text != name || t[k + 1].text != "(" || t[k].type != T::Ident)
                    continue;
                if (static_cast<int>(f) == def.file && k == def.nameTok)
                    continue;
                // A declaration of the same function elsewhere is no call: a call is never preceded
                // by a type name, and a declaration ends in ";" right after its ")".
                bool declaration = false;
                // A call and a declaration look alike in tokens, so the position is compared with
                // the names the parser recorded as functions.
                for (const Func& g : m_P.funcs)
                    if (g.file == static_cast<int>(f) && g.nameTok == k && g.name == name)
                        declaration = true;
                if (!declaration)
                    return true;
            }
        }
        return false;
    }

    // Starts with all callbacks unset and marks those that get a value in one of four ways: a
    // default initialiser, an assignment, a place in a braced list, or a constructor's
    // initialiser. What is left is reported. When a site could mean several members, all of them
    // are marked, so doubt leads to silence.
    void FindCallbacks(ScanResult& result) {
        // Callback members by name.
        std::multimap<std::string, size_t> byName;
        for (size_t m = 0; m < m_P.members.size(); ++m)
            if (IsCallbackType(m_P.members[m].type))
                byName.insert({m_P.members[m].name, m});
        // Runs parallel to Parsed::members and covers non-callbacks too, which makes marking by
        // index simple; only those in byName are read at the end.
        std::vector<bool> set(m_P.members.size(), false);
        for (size_t m = 0; m < m_P.members.size(); ++m)
            if (m_P.members[m].initialised)
                set[m] = true;
        // The classes a set site in `file` may mean; inside a member function of one of them, an
        // unqualified name means that class's member.
        auto attribute = [&](const std::string& name, int file, size_t k, bool qualified,
                             const std::function<void(size_t)>& mark) {
            auto range = byName.equal_range(name);
            std::vector<size_t> candidates;
            for (auto it = range.first; it != range.second; ++it)
                candidates.push_back(it->second);
            if (candidates.empty())
                return;
            // A bare name inside a member function means the member of that class or of one of its
            // bases. If none fits, or the name stands after a dot or an arrow, visibility through
            // includes decides.
            if (!qualified) {
                const int fn = EnclosingFunc(file, k);
                if (fn >= 0) {
                    const std::string& cls = m_P.funcs[fn].cls;
                    for (size_t m : candidates)
                        if (m_P.members[m].cls == cls || IsDerivedFrom(cls, m_P.members[m].cls)) {
                            mark(m);
                            return;
                        }
                }
            }
            std::vector<size_t> seen;
            for (size_t m : candidates)
                if (Sees(file, m_P.members[m].file))
                    seen.push_back(m);
            for (size_t m : (seen.empty() ? candidates : seen))
                mark(m);
        };
        for (size_t f = 0; f < m_P.files.size(); ++f) {
            const std::vector<Tok>& t = m_P.files[f].toks;
            for (size_t k = 0; k + 1 < t.size(); ++k) {
                // An assignment is a callback's name followed by the token "="; a comparison has
                // "==" as one token and does not match.
                if (t[k].type != T::Ident || t[k + 1].text != "=" || !byName.count(t[k].text))
                    continue;
                // The declaration's own initialiser was seen with the member.
                bool decl = false;
                for (auto [it, e] = byName.equal_range(t[k].text); it != e; ++it)
                    if (m_P.members[it->second].file == static_cast<int>(f) && m_P.members[it->second].nameTok == k)
                        decl = true;
                if (decl)
                    continue;
                // A cleared callback is not set.
                const std::string& rhs = k + 2 < t.size() ? t[k + 2].text : "";
                // The token after nullptr is checked as well, so only a plain reset is ignored and
                // not a longer expression that begins with nullptr.
                const bool clears = ((rhs == "nullptr" || rhs == "NULL") && k + 3 < t.size() &&
                                     (t[k + 3].text == ";" || t[k + 3].text == "," || t[k + 3].text == "}")) ||
                                    (rhs == "{" && k + 3 < t.size() && t[k + 3].text == "}");
                if (clears)
                    continue;
                // this->m_Done counts as unqualified, because it means the same member as a bare
                // m_Done.
                const bool qualified = k > 0 && (t[k - 1].text == "." || t[k - 1].text == "->") &&
                                       !(k > 1 && t[k - 2].text == "this");
                // A value passed on from a setter's parameter counts only when the setter is called.
                const int fn = EnclosingFunc(static_cast<int>(f), k);
                if (!qualified && fn >= 0) {
                    const Func& g = m_P.funcs[fn];
                    // In "m_Done = std::move(done);" q starts at std and moves four tokens on to
                    // done, which is then looked up among the function's parameter names.
                    size_t q = k + 2;
                    if (q + 2 < t.size() && t[q].text == "std" && t[q + 1].text == "::" && t[q + 2].text == "move")
                        q += 4; // std::move(
                    const bool fromParam =
                        q < t.size() && std::find(g.paramNames.begin(), g.paramNames.end(), t[q].text) != g.paramNames.end();
                    const std::string simpleCls = LastComponent(g.cls);
                    // Constructors are exempt from the call test, since creating an object often
                    // shows no name followed by a parenthesis.
                    const bool ctor = g.name == simpleCls;
                    // A setter that nobody calls does not set anything, so its assignment is
                    // ignored.
                    if (fromParam && !ctor && !IsCalled(g.name, g))
                        continue;
                }
                attribute(t[k].text, static_cast<int>(f), k, qualified, [&](size_t m) { set[m] = true; });
            }
        }
        // Aggregates initialised in order: SBox{text, caption, type, std::move(answered)}, also
        // "SBox box{...}" and "SBox box = {...}".
        std::map<std::string, std::vector<size_t>> fields; // class → its data members in order
        // Holds all non-static members of a class, because a braced list fills them by position;
        // leaving out an int would shift each callback after it. Static members take no place in
        // such a list.
        for (size_t m = 0; m < m_P.members.size(); ++m) {
            const std::vector<std::string>& type = m_P.members[m].type;
            if (std::find(type.begin(), type.end(), "static") == type.end())
                fields[m_P.members[m].cls].push_back(m);
        }
        for (size_t f = 0; f < m_P.files.size(); ++f) {
            const std::vector<Tok>& t = m_P.files[f].toks;
            for (size_t k = 0; k + 1 < t.size(); ++k) {
                if (t[k].type != T::Ident || !m_BySimple.count(t[k].text))
                    continue;
                // Here the brace opens the class's own body and not a list of values.
                if (k > 0 && (t[k - 1].text == "class" || t[k - 1].text == "struct" || t[k - 1].text == "enum"))
                    continue;
                size_t open = k + 1;
                if (t[open].type == T::Ident && open + 1 < t.size())
                    ++open; // a variable's name
                if (t[open].text == "=" && open + 1 < t.size())
                    ++open;
                // A list with designated names is left to the assignment scan above, where
                // ".answered = f" is a name after a dot followed by "=".
                if (t[open].text != "{" || (open + 1 < t.size() && t[open + 1].text == "."))
                    continue;
                // The arguments at the braces' top level.
                std::vector<std::pair<size_t, size_t>> args;
                size_t from = open + 1;
                int depth = 0;
                size_t q = open + 1;
                for (; q < t.size(); ++q) {
                    const std::string& x = t[q].text;
                    if (t[q].type != T::Punct)
                        continue;
                    if (x == "(" || x == "[" || x == "{") {
                        ++depth;
                    } else if (x == ")" || x == "]" || x == "}") {
                        // The test looks at the depth before lowering it, so the bracket that
                        // closes the list ends the loop while inner ones only step out a level.
                        if (depth-- == 0)
                            break;
                    } else if ((x == "," && depth == 0) || x == ";") {
                        // A semicolon outside inner brackets means that the braces hold statements
                        // and not values. The loop then ends on it, and the test below rejects the
                        // candidate.
                        if (x == ";")
                            break;
                        args.push_back({from, q});
                        from = q + 1;
                    }
                }
                if (q >= t.size() || t[q].text != "}")
                    continue;
                if (from < q)
                    args.push_back({from, q});
                for (int c : ResolveClass(t[k].text, static_cast<int>(f), "")) {
                    const std::vector<size_t>& order = fields[m_P.classes[c].full];
                    // Stops at the shorter of the two lists. For a class with the members text,
                    // type and answered, the list {"a", 1, f} marks all three, and {"a", 1} leaves
                    // answered unset.
                    for (size_t a = 0; a < args.size() && a < order.size(); ++a) {
                        const auto [b, e] = args[a];
                        const bool empty = (e == b + 1 && (t[b].text == "nullptr" || t[b].text == "NULL")) ||
                                           (e == b + 2 && t[b].text == "{" && t[b + 1].text == "}");
                        if (!empty)
                            set[order[a]] = true;
                    }
                }
            }
        }
        // Constructors' initialisers.
        for (const MemInit& mi : m_P.inits) {
            // An initialiser belongs to one class, so the class names must be equal and no
            // visibility test is needed.
            if (mi.empty)
                continue;
            auto range = byName.equal_range(mi.name);
            for (auto it = range.first; it != range.second; ++it)
                if (m_P.members[it->second].cls == mi.cls)
                    set[it->second] = true;
        }
        for (auto& [name, m] : byName) {
            if (set[m])
                continue;
            const Member& mem = m_P.members[m];
            Finding fd;
            fd.kind = Kind::UnsetCallback;
            fd.key = mem.cls + "::" + mem.name;
            std::string type;
            // Puts the type back together with spaces only between words, so that the tokens of a
            // std::function read as they would in source, for example std::function<void(int)>.
            for (const std::string& x : mem.type)
                type += (type.empty() || x == "<" || x == ">" || x == "::" || x == "(" || x == ")" || x == "," ||
                         type.back() == '<' || type.back() == ':' || type.back() == '(' ? "" : " ") + x;
            fd.signature = type;
            fd.file = m_P.paths[mem.file];
            fd.line = mem.line;
            fd.detail = "no code of the program sets it";
            result.findings.push_back(fd);
        }
    }

    bool IsDerivedFrom(const std::string& cls, const std::string& base) {
        // Strict: a class is not derived from itself, which is why the caller tests for equality
        // separately. Each class with this full name is tried, as namespaces are not part of it.
        auto range = m_BySimple.equal_range(LastComponent(cls));
        for (auto it = range.first; it != range.second; ++it) {
            if (m_P.classes[it->second].full != cls)
                continue;
            std::vector<int> up;
            std::set<int> visited;
            Ancestors(it->second, up, visited);
            for (int a : up)
                if (m_P.classes[a].full == base)
                    return true;
        }
        return false;
    }
};

bool Skipped(const std::string& top) {
    // The build test is on the beginning of the name, so build-release is skipped as well. An
    // empty name is not skipped, and the size check protects top[0].
    return top == "tests" || top == "bench" || top == "tools" || top.compare(0, 5, "build") == 0 ||
           (!top.empty() && top[0] == '.');
}

} // namespace

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::EmptyVirtual:
        return "empty virtual";
    case Kind::ConstantVirtual:
        return "constant virtual";
    case Kind::UnsetCallback:
        return "unset callback";
    }
    // Reached only for a value outside the enumerators; the switch has no default case, so a
    // compiler can still warn about a kind that was forgotten.
    return "?";
}

// Returns the .h and .cpp files below root, sorted by path. The paths are relative and use forward
// slashes on every platform, which ResolveIncludes depends on when it splits them.
std::vector<SourceFile> LoadProductSources(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::vector<SourceFile> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path rel = fs::relative(it->path(), root);
        const std::string top = rel.begin()->string();
        if (it->is_directory()) {
            // The skipped names count at the top level only, so a tests folder further down is
            // still read. Folders that begin with a dot are left out at any depth.
            if (it.depth() == 0 && Skipped(top))
                it.disable_recursion_pending();
            else if (!rel.filename().empty() && rel.filename().string()[0] == '.')
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext != ".h" && ext != ".cpp")
            continue;
        // At depth 0 the first path component is the file's own name, so a file in the root folder
        // such as build.cpp is skipped too.
        if (it.depth() == 0 && Skipped(top))
            continue;
        // Binary mode leaves the text as it is on disk; the lexer treats carriage returns as white
        // space.
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        files.push_back({rel.generic_string(), ss.str()});
    }
    // The order of directory entries is not specified. Sorting gives each file the same index on
    // every run, and with it the same choice wherever the first match wins.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

// All files are lexed before the first Parser is made, since a Parser keeps a reference into
// parsed.files that a later push_back could invalidate. In the same way all files are parsed
// before the analysis begins.
ScanResult Scan(const std::vector<SourceFile>& files) {
    Parsed parsed;
    for (const SourceFile& f : files) {
        parsed.files.push_back(Lex(f.text));
        parsed.paths.push_back(f.path);
    }
    for (size_t f = 0; f < files.size(); ++f)
        Parser(parsed, static_cast<int>(f)).Run();
    return Analyser(parsed).Run();
}

// Each line has a key, white space and a reason: "CBase::OnIdle kept for plugins" gives the key
// CBase::OnIdle and the rest as reason. A line that breaks a rule adds an error and no entry, and
// reading goes on, so one pass reports all the mistakes.
AllowList ParseAllowList(const std::string& text) {
    AllowList list;
    std::stringstream ss(text);
    std::string line;
    int number = 0;
    // Once set it stays set to the end of the text, since no other section heading is accepted.
    // Permanent entries must therefore come before the heading.
    bool temporary = false;
    std::set<std::string> keys;
    while (std::getline(ss, line)) {
        ++number;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // Cut on both sides, which also removes the carriage return of a Windows line ending. At
        // least one character remains, so body[0] below is valid.
        std::string body = line.substr(first);
        while (!body.empty() && (body.back() == '\r' || body.back() == ' ' || body.back() == '\t'))
            body.pop_back();
        if (body == "[being built elsewhere]") {
            temporary = true;
            continue;
        }
        if (body[0] == '[') {
            list.errors.push_back("line " + std::to_string(number) + ": unknown section " + body);
            continue;
        }
        const size_t space = body.find_first_of(" \t");
        AllowEntry e;
        // When there is no space, find_first_of gives npos and the whole line becomes the key. The
        // reason then stays empty and is reported further down.
        e.key = body.substr(0, space);
        e.temporary = temporary;
        e.line = number;
        if (space != std::string::npos) {
            const size_t r = body.find_first_not_of(" \t", space);
            if (r != std::string::npos)
                e.reason = body.substr(r);
        }
        if (e.key.find("::") == std::string::npos) {
            list.errors.push_back("line " + std::to_string(number) + ": \"" + e.key + "\" is no Class::Name");
            continue;
        }
        if (e.reason.empty()) {
            list.errors.push_back("line " + std::to_string(number) + ": " + e.key + " gives no reason");
            continue;
        }
        // The key is remembered only after the other tests have passed, so a line rejected for
        // lack of a reason does not turn a later correct one into a duplicate. Of two good lines
        // the first is kept.
        if (!keys.insert(e.key).second) {
            list.errors.push_back("line " + std::to_string(number) + ": " + e.key + " is listed twice");
            continue;
        }
        list.entries.push_back(e);
    }
    return list;
}

// Compares in both directions: a finding without an entry is unallowed, and an entry without a
// finding is stale. With findings for A::F and B::G and entries for A::F and C::H, B::G is
// unallowed and C::H is stale.
Verdict Check(const ScanResult& scan, const AllowList& allow) {
    Verdict v;
    std::set<std::string> found;
    for (const Finding& f : scan.findings)
        found.insert(f.key);
    std::set<std::string> listed;
    for (const AllowEntry& e : allow.entries) {
        listed.insert(e.key);
        if (!found.count(e.key))
            v.stale.push_back(e);
    }
    for (const Finding& f : scan.findings)
        if (!listed.count(f.key))
            v.unallowed.push_back(f);
    return v;
}

} // namespace hookscan
