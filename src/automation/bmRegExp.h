#pragma once
// The regular-expression language of the system: a small AWK-like language over code page 932
// text in which a double-byte character is one character. The scanner turns a pattern into
// tokens, the parser builds a tree whose leaves are character ranges, and every error of the
// language raises ERegExpParser with its message and the 1-based byte position where it was
// found.
//
// Character codes: a single-byte character is its byte, a double-byte character is
// lead * 256 + trail, 0 is the end of the text. The automata use three pseudo-characters.

#include <cstddef>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orrelin {

inline constexpr unsigned kRELineHeadChar = 0xFFFD;
inline constexpr unsigned kRELineTailChar = 0xFFFE;
inline constexpr unsigned kREEmptyChar = 0xFFFF;

// A malformed pattern. The message is the system's own text (code page 932); Position is the
// 1-based byte of Pattern where the fault was found (Pattern's length + 1 at its end). Pattern
// is the text as the user gave it: a matcher that rewrote the pattern before parsing it puts
// the user's text back and moves Position into it.
class ERegExpParser : public std::runtime_error {
public:
    ERegExpParser(const std::string& message, std::size_t position, std::string pattern = {})
        : std::runtime_error(message), Position(position), Pattern(std::move(pattern))
    {
    }
    std::string Message() const { return what(); }
    std::size_t Position;
    std::string Pattern;
};

// The message a user reads for a malformed pattern: the parser's message, the pattern and the
// character of it (a double-byte character counting one) where the fault was found.
std::string RegExpErrorMessage(const ERegExpParser& error);

// The messages of the language, in code page 932.
namespace re_msg {
std::string ExtraChars();
std::string NeedRightParen();
std::string NeedRightBracket();
std::string NeedCharOrLeftParen();
std::string BadClass();
std::string BadRange();
std::string NeedCharAfterBackslash();
std::string BadHex();
std::string BadOctal();
std::string BadDoubleByte();
std::string TooComplex();
} // namespace re_msg

enum class TRETokenKind {
    Char,      // Code
    Range,     // Code to RangeHigh, inside a class only
    Union,     // |
    LPar,      // (
    RPar,      // )
    Star,      // *
    Plus,      // +
    Query,     // ?
    LBra,      // [
    NegLBra,   // [^
    RBra,      // ]
    Dot,       // .
    LineHead,  // ^
    LineTail,  // $
    End,
};

class TREScanner {
public:
    explicit TREScanner(std::string pattern = {});
    virtual ~TREScanner() = default;

    void SetText(std::string pattern);
    const std::string& Text() const { return pattern_; }

    // Reads the next token; its kind, code, range end and source bytes are kept below.
    TRETokenKind GetToken();

    TRETokenKind Token = TRETokenKind::End;
    unsigned Code = 0;
    unsigned RangeHigh = 0;
    std::size_t TokenStart = 0;  // 0-based byte of the token's first byte
    std::size_t Position = 0;    // 0-based byte after the token
    bool InClass = false;

protected:
    virtual TRETokenKind GetTokenNormal();
    virtual TRETokenKind GetTokenInClass();

private:
    bool AtEnd() const { return Position >= pattern_.size(); }
    unsigned ReadChar();
    unsigned ReadCharOrEscape();
    unsigned ReadEscape();
    [[noreturn]] void Fail(const std::string& message, std::size_t at) const;

    std::string pattern_;
};

enum class TRENodeKind { Leaf, LineHead, LineTail, Concat, Union, Star, Empty, Nothing };

// A node of the parse tree. A leaf is the character range Low..High; a line anchor keeps the
// code of its character in Low for the case that it stands for the character itself.
struct TRENode {
    TRENodeKind Kind = TRENodeKind::Empty;
    TRENode* Left = nullptr;
    TRENode* Right = nullptr;
    unsigned Low = 0;
    unsigned High = 0;
};

class TREParseTree {
public:
    TREParseTree() = default;
    TREParseTree(const TREParseTree&) = delete;
    TREParseTree& operator=(const TREParseTree&) = delete;
    virtual ~TREParseTree() = default;

    void Clear();
    // One leaf per range: asking again for a range gives the same leaf.
    TRENode* NewLeaf(unsigned low, unsigned high);
    TRENode* NewNode(TRENodeKind kind, TRENode* left = nullptr, TRENode* right = nullptr);
    // "." : every character but 0, LF and CR.
    virtual TRENode* AnyChar();
    // Splits overlapping leaves so that any two are equal or disjoint; a split leaf becomes, in
    // place, the union of its pieces, so the nodes that point to it stay valid.
    void MakeRangesDisjoint();

    TRENode* Root = nullptr;
    const std::vector<std::unique_ptr<TRENode>>& Leaves() const { return leaves_; }
    std::size_t NodeCount() const { return nodes_.size() + leaves_.size(); }

private:
    TRENode* UnionOf(const std::vector<TRENode*>& parts);

    std::vector<std::unique_ptr<TRENode>> nodes_;
    std::vector<std::unique_ptr<TRENode>> leaves_;
    std::map<std::pair<unsigned, unsigned>, TRENode*> leafByRange_;
};

class TREParser {
public:
    // Deeper nesting of parentheses is refused rather than risking the stack.
    static constexpr int kMaxDepth = 1000;

    explicit TREParser(std::string pattern);

    // Parses the whole pattern; the root is left in Tree. Raises ERegExpParser.
    void Run();

    TREParseTree Tree;

private:
    void Next() { scanner_.GetToken(); }
    TRENode* Regex();
    TRENode* Term();
    TRENode* Factor();
    TRENode* Primary();
    TRENode* Class();
    TRENode* NegatedClass();
    std::vector<std::pair<unsigned, unsigned>> ClassItems();
    [[noreturn]] void Fail(const std::string& message) const;

    TREScanner scanner_;
    int depth_ = 0;
};

// The pattern with a backslash before each of ^ ( | ) + * ? . [ ] $ and the backslash itself,
// read character by character so that a trail byte is never quoted.
std::string QuoteMetaChars(std::string_view text);

} // namespace orrelin
