/*
 * Turns a regular expression over code page 932 text into a tree of character ranges. TREParser
 * pulls one token at a time from TREScanner and descends from alternation through concatenation
 * and repetition to single characters, groups and classes, with the scanner's current token as its
 * only lookahead. TREParseTree owns the nodes, while the links between them are plain pointers
 * that last until Clear. Once the whole pattern is read, overlapping ranges are split so that two
 * leaves never share a character. Faults leave as ERegExpParser exceptions from the scanner or the
 * parser, and RegExpErrorMessage words them for the user.
 */
#include "automation/bmRegExp.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <algorithm>

namespace orrelin {

using namespace win::literals;

namespace re_msg {
std::string ExtraChars() { return "正規表現に余分な文字があります"_sj; }
std::string NeedRightParen() { return "右(閉じ)括弧が必要です"_sj; }
std::string NeedRightBracket() { return "右ブラケット\"]\"が必要です"_sj; }
std::string NeedCharOrLeftParen() { return "普通の文字、または左括弧\"(\"が必要です"_sj; }
std::string BadClass() { return "不正なキャラクタクラス指定です。"_sj; }
std::string BadRange() { return "不正なキャラクタ範囲です"_sj; }
std::string NeedCharAfterBackslash() { return "\"\\\"の次には文字が必要です。"_sj; }
std::string BadHex() { return "不正な１６進数コード表記です。"_sj; }
std::string BadOctal() { return "不正な８進数コード表記です。"_sj; }
std::string BadDoubleByte() { return "不正な２バイト文字コードです。"_sj; }
std::string TooComplex() { return "正規表現が複雑すぎます"_sj; }
} // namespace re_msg

std::string RegExpErrorMessage(const ERegExpParser& error)
{
    const std::string& pattern = error.Pattern;
    if (pattern.empty())
        return error.Message() + " ("_sj + std::to_string(error.Position) + "文字目)"_sj;
    // Position is 1-based, so the bytes before the fault are one fewer; the guard keeps a 0 from
    // wrapping round. With a double-byte character first and the fault at byte 3, two bytes lie
    // before it and the message names character 2.
    const std::size_t before = std::min(error.Position > 0 ? error.Position - 1 : 0, pattern.size());
    std::size_t character = 1;
    for (std::size_t i = 0; i < before; i += win::CharLengthAt(pattern, i))
        ++character;
    return error.Message() + " (\"" + pattern + "\" の"_sj + std::to_string(character) + "文字目)"_sj;
}

// --- scanner -------------------------------------------------------------------------------

TREScanner::TREScanner(std::string pattern) : pattern_(std::move(pattern)) {}

// Rewinds the scanner as well as replacing the text. Token is only a placeholder until GetToken is
// called.
void TREScanner::SetText(std::string pattern)
{
    pattern_ = std::move(pattern);
    Position = 0;
    TokenStart = 0;
    InClass = false;
    Token = TRETokenKind::End;
}

// Takes a 0-based offset and reports it 1-based.
void TREScanner::Fail(const std::string& message, std::size_t at) const
{
    throw ERegExpParser(message, at + 1, pattern_);
}

// The switch between the two token sets is made here, from the kind of bracket returned, so an
// override of either reader need only return the right kind. The token right after an opening
// bracket is thus already read by the class rules.
TRETokenKind TREScanner::GetToken()
{
    TokenStart = Position;
    if (InClass) {
        Token = GetTokenInClass();
        if (Token == TRETokenKind::RBra)
            InClass = false;
    } else {
        Token = GetTokenNormal();
        if (Token == TRETokenKind::LBra || Token == TRETokenKind::NegLBra)
            InClass = true;
    }
    return Token;
}

unsigned TREScanner::ReadChar()
{
    const auto b = static_cast<unsigned char>(pattern_[Position]);
    // The trail byte must be consumed with its lead byte, because it may equal a character of the
    // language: 0x95 0x5C is one character, 0x955C, and not a byte followed by a backslash. A lead
    // byte at the end of the pattern is an error.
    if (win::IsDBCSLeadByte(b)) {
        if (Position + 1 >= pattern_.size())
            Fail(re_msg::BadDoubleByte(), Position);
        const auto t = static_cast<unsigned char>(pattern_[Position + 1]);
        Position += 2;
        return b * 256u + t;
    }
    ++Position;
    return b;
}

unsigned TREScanner::ReadCharOrEscape()
{
    if (pattern_[Position] == '\\') {
        ++Position;
        return ReadEscape();
    }
    return ReadChar();
}

// Called after the backslash.
unsigned TREScanner::ReadEscape()
{
    // Kept so that faults in the escape are reported at the backslash and not at the byte where
    // reading stopped.
    const std::size_t backslash = Position - 1;
    if (AtEnd())
        Fail(re_msg::NeedCharAfterBackslash(), backslash);
    const char c = pattern_[Position];
    switch (c) {
    case 'b': ++Position; return 8;
    case 'n': ++Position; return 10;
    case 'r': ++Position; return 13;
    case 't': ++Position; return 9;
    case 'x': {
        ++Position;
        unsigned value = 0;
        int digits = 0;
        // Takes as many digits as it can, up to four, so \x41 is 0x41 but \x41BC is the single
        // code 0x41BC. Four digits cannot exceed 0xFFFF, so no range check is needed.
        while (digits < 4 && !AtEnd() && vcl::HexDigitValue(pattern_[Position]) >= 0) {
            value = value * 16 + static_cast<unsigned>(vcl::HexDigitValue(pattern_[Position]));
            ++Position;
            ++digits;
        }
        if (digits == 0)
            Fail(re_msg::BadHex(), backslash);
        return value;
    }
    default:
        break;
    }
    if (c >= '0' && c <= '7') {
        unsigned value = 0;
        int digits = 0;
        while (digits < 6 && !AtEnd() && pattern_[Position] >= '0' && pattern_[Position] <= '7') {
            value = value * 8 + static_cast<unsigned>(pattern_[Position] - '0');
            ++Position;
            ++digits;
        }
        // Six octal digits can go past 16 bits: \177777 is 65535 and accepted, \200000 is 65536
        // and refused.
        if (value > 0xFFFF)
            Fail(re_msg::BadOctal(), backslash);
        return value;
    }
    return ReadChar();
}

TRETokenKind TREScanner::GetTokenNormal()
{
    if (AtEnd())
        return TRETokenKind::End;
    switch (pattern_[Position]) {
    case '$': ++Position; return TRETokenKind::LineTail;
    case '(': ++Position; return TRETokenKind::LPar;
    case ')': ++Position; return TRETokenKind::RPar;
    case '*': ++Position; return TRETokenKind::Star;
    case '+': ++Position; return TRETokenKind::Plus;
    case '.': ++Position; return TRETokenKind::Dot;
    case '?': ++Position; return TRETokenKind::Query;
    case ']': ++Position; return TRETokenKind::RBra;
    case '^': ++Position; return TRETokenKind::LineHead;
    case '|': ++Position; return TRETokenKind::Union;
    case '[':
        ++Position;
        if (AtEnd())
            Fail(re_msg::NeedRightBracket(), Position);
        // The caret negates only directly after the bracket; later in the class it is an ordinary
        // character.
        if (pattern_[Position] == '^') {
            ++Position;
            return TRETokenKind::NegLBra;
        }
        return TRETokenKind::LBra;
    default:
        Code = ReadCharOrEscape();
        return TRETokenKind::Char;
    }
}

// Inside a class only the closing bracket, the backslash and the minus are special. A range comes
// back as one token with its ends in Code and RangeHigh, and either end may be an escape. Running
// out of text is an error at each step, so End is never returned from here.
TRETokenKind TREScanner::GetTokenInClass()
{
    if (AtEnd())
        Fail(re_msg::NeedRightBracket(), Position);
    if (pattern_[Position] == ']') {
        ++Position;
        return TRETokenKind::RBra;
    }
    Code = ReadCharOrEscape();
    if (AtEnd())
        Fail(re_msg::NeedRightBracket(), Position);
    // A minus counts as a range sign only after a character: in [-a] it is read as Code above and
    // is an ordinary item.
    if (pattern_[Position] != '-')
        return TRETokenKind::Char;
    const std::size_t minus = Position;
    ++Position;
    if (AtEnd())
        Fail(re_msg::NeedRightBracket(), Position);
    if (pattern_[Position] == ']') {
        // A minus right before the end of the class is a character of its own.
        Position = minus;
        return TRETokenKind::Char;
    }
    RangeHigh = ReadCharOrEscape();
    // Equal ends are allowed, so [a-a] is a range of one character.
    if (RangeHigh < Code)
        Fail(re_msg::BadRange(), TokenStart);
    return TRETokenKind::Range;
}

// --- parse tree ----------------------------------------------------------------------------

void TREParseTree::Clear()
{
    Root = nullptr;
    nodes_.clear();
    leaves_.clear();
    leafByRange_.clear();
}

// The map makes leaves shared: in "aa" both sides of the concatenation point to the same leaf. A
// change to a leaf therefore shows everywhere its range is used.
TRENode* TREParseTree::NewLeaf(unsigned low, unsigned high)
{
    auto [it, added] = leafByRange_.try_emplace({low, high}, nullptr);
    if (!added)
        return it->second;
    auto leaf = std::make_unique<TRENode>();
    leaf->Kind = TRENodeKind::Leaf;
    leaf->Low = low;
    leaf->High = high;
    it->second = leaf.get();
    leaves_.push_back(std::move(leaf));
    return it->second;
}

TRENode* TREParseTree::NewNode(TRENodeKind kind, TRENode* left, TRENode* right)
{
    auto node = std::make_unique<TRENode>();
    node->Kind = kind;
    node->Left = left;
    node->Right = right;
    nodes_.push_back(std::move(node));
    return nodes_.back().get();
}

// NegatedClass starts from the same three ranges written out again, so the two must be changed
// together. The top, 0xFCFC, stays below the pseudo-characters.
TRENode* TREParseTree::AnyChar()
{
    return NewNode(TRENodeKind::Union,
                   NewNode(TRENodeKind::Union, NewLeaf(0x01, 0x09), NewLeaf(0x0B, 0x0C)),
                   NewLeaf(0x0E, 0xFCFC));
}

TRENode* TREParseTree::UnionOf(const std::vector<TRENode*>& parts)
{
    // Needs at least one part; a single part comes back as it is, without a new node.
    TRENode* t = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        t = NewNode(TRENodeKind::Union, t, parts[i]);
    return t;
}

// With the leaves a-z and m the cuts are a, m, n and the code after z. Only a-z holds a cut inside
// it, so it becomes the union of a-l, m and n-z, where m is the leaf that already existed.
void TREParseTree::MakeRangesDisjoint()
{
    // Every low end and every high end + 1 of any leaf is a cut; a leaf that holds a cut inside
    // it is the union of the pieces between its cuts.
    std::vector<unsigned> cuts;
    cuts.reserve(leaves_.size() * 2);
    for (const auto& leaf : leaves_) {
        cuts.push_back(leaf->Low);
        cuts.push_back(leaf->High + 1);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    // Collected first, because splitting removes from leaves_ and adds to it. One pass is enough:
    // the pieces begin and end at existing cuts, so they make no new ones.
    std::vector<TRENode*> toSplit;
    for (const auto& leaf : leaves_) {
        auto first = std::upper_bound(cuts.begin(), cuts.end(), leaf->Low);
        if (first != cuts.end() && *first <= leaf->High)
            toSplit.push_back(leaf.get());
    }
    for (TRENode* leaf : toSplit) {
        // Without this a later NewLeaf for the same range would return a node that is no longer a
        // leaf.
        leafByRange_.erase({leaf->Low, leaf->High});
        auto it = std::find_if(leaves_.begin(), leaves_.end(),
                               [leaf](const auto& p) { return p.get() == leaf; });
        std::unique_ptr<TRENode> owned = std::move(*it);
        leaves_.erase(it);
        std::vector<TRENode*> pieces;
        unsigned low = leaf->Low;
        for (auto c = std::upper_bound(cuts.begin(), cuts.end(), leaf->Low);
             c != cuts.end() && *c <= leaf->High + 1; ++c) {
            pieces.push_back(NewLeaf(low, *c - 1));
            low = *c;
        }
        // There is a cut inside the leaf, so there are at least two pieces and this is a fresh
        // union node, not one of the shared leaves.
        TRENode* whole = UnionOf(pieces);
        // The leaf becomes its union in place, so that every pointer to it stays valid.
        *leaf = *whole;
        // The node is now a union, so its ownership moves to nodes_ and Leaves() is left with real
        // leaves only.
        nodes_.push_back(std::move(owned));
    }
}

// --- parser --------------------------------------------------------------------------------

TREParser::TREParser(std::string pattern) : scanner_(std::move(pattern)) {}

void TREParser::Fail(const std::string& message) const
{
    throw ERegExpParser(message, scanner_.TokenStart + 1, scanner_.Text());
}

// Setting the scanner's own text again rewinds it, and the depth is reset because an exception can
// leave it above 0; so Run can be called again. The first Next loads the token that Regex expects
// to find.
void TREParser::Run()
{
    Tree.Clear();
    depth_ = 0;
    scanner_.SetText(std::string(scanner_.Text()));
    Next();
    Tree.Root = Regex();
    // Regex also stops at a right parenthesis, so a surplus one, as in "a)", ends up here.
    if (scanner_.Token != TRETokenKind::End)
        Fail(re_msg::ExtraChars());
    Tree.MakeRangesDisjoint();
}

// Alternation binds loosest and groups to the left: a|b|c is the union of a|b with c.
TRENode* TREParser::Regex()
{
    TRENode* t = Term();
    while (scanner_.Token == TRETokenKind::Union) {
        Next();
        t = Tree.NewNode(TRENodeKind::Union, t, Term());
    }
    return t;
}

TRENode* TREParser::Term()
{
    auto ends = [this] {
        const auto k = scanner_.Token;
        return k == TRETokenKind::Union || k == TRETokenKind::RPar || k == TRETokenKind::End;
    };
    // An empty alternative is legal: "a|", "()" and an empty pattern all produce an Empty node
    // here.
    if (ends())
        return Tree.NewNode(TRENodeKind::Empty);
    TRENode* t = Factor();
    while (!ends())
        t = Tree.NewNode(TRENodeKind::Concat, t, Factor());
    return t;
}

// Takes at most one repetition sign. In "a**" the second star is left to Primary, which refuses
// it.
TRENode* TREParser::Factor()
{
    TRENode* p = Primary();
    switch (scanner_.Token) {
    case TRETokenKind::Star:
        Next();
        return Tree.NewNode(TRENodeKind::Star, p);
    case TRETokenKind::Plus:
        Next();
        // There is no node kind for plus: a+ is built as a followed by a*, with both places
        // pointing to the same subtree. Code that walks the tree can meet that subtree twice.
        return Tree.NewNode(TRENodeKind::Concat, p, Tree.NewNode(TRENodeKind::Star, p));
    case TRETokenKind::Query:
        Next();
        return Tree.NewNode(TRENodeKind::Union, p, Tree.NewNode(TRENodeKind::Empty));
    default:
        return p;
    }
}

// Enters with the first token of the item current and leaves with the token after it. The group
// and class branches stop on their closing bracket, which the shared Next at the end steps over.
TRENode* TREParser::Primary()
{
    TRENode* t = nullptr;
    switch (scanner_.Token) {
    case TRETokenKind::Char:
        t = Tree.NewLeaf(scanner_.Code, scanner_.Code);
        break;
    case TRETokenKind::LPar:
        // With kMaxDepth at 1000, the 1001st open parenthesis is refused before the recursion goes
        // further.
        if (++depth_ > kMaxDepth)
            Fail(re_msg::TooComplex());
        Next();
        t = Regex();
        if (scanner_.Token != TRETokenKind::RPar)
            Fail(re_msg::NeedRightParen());
        --depth_;
        break;
    case TRETokenKind::LBra:
        Next();
        t = Class();
        break;
    case TRETokenKind::NegLBra:
        Next();
        t = NegatedClass();
        break;
    case TRETokenKind::Dot:
        t = Tree.AnyChar();
        break;
    case TRETokenKind::LineHead:
        t = Tree.NewNode(TRENodeKind::LineHead);
        t->Low = t->High = '^';
        break;
    case TRETokenKind::LineTail:
        t = Tree.NewNode(TRENodeKind::LineTail);
        t->Low = t->High = '$';
        break;
    default:
        Fail(re_msg::NeedCharOrLeftParen());
    }
    Next();
    return t;
}

// Reads the items up to the closing bracket, which stays the current token.
std::vector<std::pair<unsigned, unsigned>> TREParser::ClassItems()
{
    // Guarantees at least one item, on which Class relies when it takes the first leaf.
    if (scanner_.Token == TRETokenKind::RBra)
        Fail(re_msg::BadClass());
    std::vector<std::pair<unsigned, unsigned>> items;
    // End needs no test, since the scanner raises an error when the text runs out inside a class.
    while (scanner_.Token != TRETokenKind::RBra) {
        if (scanner_.Token == TRETokenKind::Range)
            items.emplace_back(scanner_.Code, scanner_.RangeHigh);
        else
            items.emplace_back(scanner_.Code, scanner_.Code);
        Next();
    }
    return items;
}

// Items may overlap or repeat, as in [a-zm]; MakeRangesDisjoint sorts that out after the parse.
TRENode* TREParser::Class()
{
    std::vector<TRENode*> leaves;
    for (auto [low, high] : ClassItems())
        leaves.push_back(Tree.NewLeaf(low, high));
    TRENode* t = leaves.front();
    for (std::size_t i = 1; i < leaves.size(); ++i)
        t = Tree.NewNode(TRENodeKind::Union, t, leaves[i]);
    return t;
}

TRENode* TREParser::NegatedClass()
{
    auto items = ClassItems();
    std::sort(items.begin(), items.end());
    // The "." set less every item.
    std::vector<std::pair<unsigned, unsigned>> rest{{0x01, 0x09}, {0x0B, 0x0C}, {0x0E, 0xFCFC}};
    // Each item cuts its range out of what is left, and up to two remainders survive per piece.
    // For [^a-c] the piece 0x0E-0xFCFC becomes 0x0E-0x60 and 0x64-0xFCFC, and the other two stay
    // whole.
    for (auto [low, high] : items) {
        std::vector<std::pair<unsigned, unsigned>> next;
        for (auto [a, b] : rest) {
            if (high < a || low > b) {
                next.emplace_back(a, b);
                continue;
            }
            if (a < low)
                next.emplace_back(a, low - 1);
            if (high < b)
                next.emplace_back(high + 1, b);
        }
        rest.swap(next);
    }
    // Reached when the items cover the whole set, as [^\x01-\xFCFC] does; Nothing is distinct from
    // Empty, the node of an empty alternative.
    if (rest.empty())
        return Tree.NewNode(TRENodeKind::Nothing);
    TRENode* t = Tree.NewLeaf(rest.front().first, rest.front().second);
    for (std::size_t i = 1; i < rest.size(); ++i)
        t = Tree.NewNode(TRENodeKind::Union, t, Tree.NewLeaf(rest[i].first, rest[i].second));
    return t;
}

std::string QuoteMetaChars(std::string_view text)
{
    static constexpr std::string_view kMeta = "^(|)+*?.[]$\\";
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = win::CharLengthAt(text, i);
        // The length test comes first because the second byte of a double-byte character may equal
        // a sign in kMeta. The minus is not in the list, as it is special only inside a class.
        if (n == 1 && kMeta.find(text[i]) != std::string_view::npos)
            out += '\\';
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

} // namespace orrelin
