// The Perl scheme.

#include "editors/fountains/PerlFountain.h"

#include <algorithm>
#include <array>

namespace orrelin {

namespace {

bool IsIdentStart(unsigned char b) { return ascii::IsLetter(b) || b == '_'; }
bool IsPerlWordChar(unsigned char b) { return IsIdentStart(b) || ascii::IsDigit(b); }
bool IsBlank(unsigned char b) { return b == ' ' || b == '\t'; }

// The closing delimiter of an opening one: brackets pair, every other delimiter closes itself.
unsigned char CloserOf(unsigned char open)
{
    switch (open) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    case '<': return '>';
    default: return open;
    }
}

// The opening bracket that nests inside a bracket-delimited quote; 0 for other delimiters.
unsigned char OpenerOf(unsigned char close)
{
    switch (close) {
    case ')': return '(';
    case ']': return '[';
    case '}': return '{';
    case '>': return '<';
    default: return 0;
    }
}

// Variables of one punctuation character after "$" ($_ and $0 .. $9 are scanned as names and
// digits).
bool IsSpecialVarChar(unsigned char b)
{
    static constexpr std::string_view chars = "&`'+!@/\\,;.<>[]:?-~=%|\"()$";
    return b != 0 && chars.find(static_cast<char>(b)) != std::string_view::npos;
}

// Words after which a term, not an operator, is expected: "/" after them starts a pattern.
bool ExpectsTermAfter(std::string_view word)
{
    static constexpr std::array<std::string_view, 25> words = {
        "and", "cmp", "eq", "ge", "grep", "gt", "if", "join", "le", "lt", "map", "ne", "not",
        "or", "print", "push", "return", "split", "unless", "unshift", "until", "when", "while", "x", "xor"};
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Quote ids as State keeps them, in the order of their token kinds here.
constexpr std::array<uint8_t, 6> kQuoteKinds = {0, TokenKind::SingleQuoted, TokenKind::DoubleQuoted,
                                                PerlKind::BackQuoted, PerlKind::Literal, PerlKind::Pattern};

constexpr int32_t kCloseShift = 8;
constexpr int32_t kKindShift = 16;
constexpr int32_t kPartsShift = 20;
constexpr int32_t kAwaitOpener = 1 << 22;
constexpr int32_t kDepthShift = 24;
constexpr int kMaxDepth = 0x7F;
constexpr int32_t kQuoteMask = ~(TMarkupParser::kMarkupMask | TPerlFountainParser::kPod | TPerlFountainParser::kHereBody);

std::string_view FirstLine(std::string_view data) { return data.substr(0, data.find('\n')); }

void DropFirstLine(std::string& data)
{
    const size_t end = data.find('\n');
    data.erase(0, end == std::string::npos ? data.size() : end + 1);
}

} // namespace

bool IsHereTerminatorRow(std::string_view row, std::string_view data)
{
    const std::string_view entry = FirstLine(data);
    if (entry.empty())
        return false;
    if (entry.front() == '~')
        row.remove_prefix(std::min(row.size(), row.find_first_not_of(" \t")));
    return row == entry.substr(1);
}

// TPerlFountain ------------------------------------------------------------------------------

void TPerlFountain::CreateColors()
{
    TSchemeFountain::CreateColors();
    m_Ampersand = &AddColor("Ampersand");
    m_Ank = &AddColor("Ank");
    m_BackQuotation = &AddColor("BackQuotation");
    m_Comment = &AddColor("Comment");
    m_DBCS = &AddColor("DBCS");
    m_DoubleQuotation = &AddColor("DoubleQuotation");
    m_Here = &AddColor("Here");
    m_Int = &AddColor("Int");
    m_LiteralQuotation = &AddColor("LiteralQuotation");
    m_Pattern = &AddColor("Pattern");
    m_PerlVar = &AddColor("PerlVar");
    m_SingleQuotation = &AddColor("SingleQuotation");
    m_Symbol = &AddColor("Symbol");
    m_TagAttribute = &AddColor("TagAttribute");
    m_TagAttributeValue = &AddColor("TagAttributeValue");
    m_TagColor = &AddColor("TagColor");
    m_TagElement = &AddColor("TagElement");
    TKindColors& kinds = KindColors();
    kinds.Set(KindGroup::Ank, *m_Ank);
    kinds.Set(KindGroup::Dbcs, *m_DBCS);
    kinds.Set(KindGroup::Numbers, *m_Int);
    kinds.Set(TokenKind::Symbol, *m_Symbol);
    kinds.Set(TokenKind::Comment, *m_Comment);
    kinds.Set(TokenKind::SingleQuoted, *m_SingleQuotation);
    kinds.Set(TokenKind::DoubleQuoted, *m_DoubleQuotation);
    kinds.Set(PerlKind::BackQuoted, *m_BackQuotation);
    kinds.Set(PerlKind::Literal, *m_LiteralQuotation);
    kinds.Set(PerlKind::Pattern, *m_Pattern);
    kinds.Set(PerlKind::PerlVar, *m_PerlVar);
    kinds.Set(PerlKind::Here, *m_Here);
    // A here-document body has no colour of its own for quoted values.
    SetMarkupKindColors(kinds, {.Ampersand = *m_Ampersand, .TagAttribute = *m_TagAttribute,
                                .TagAttributeValue = *m_TagAttributeValue, .TagColor = *m_TagColor,
                                .TagElement = *m_TagElement, .QuotedValue = *m_TagAttributeValue});
}

void TPerlFountain::SetHereHtml(bool value)
{
    if (m_HereHtml == value)
        return;
    m_HereHtml = value;
    NotifyListeners();
}

std::unique_ptr<TFountainParser> TPerlFountain::CreateParser()
{
    return std::make_unique<TPerlFountainParser>(this);
}

// TPerlFountainParser: state -----------------------------------------------------------------

TPerlFountainParser::TPerlFountainParser(TPerlFountain* fountain) : TMarkupParser(fountain), m_Perl(fountain) {}

TPerlFountainParser::TQuote TPerlFountainParser::DecodeQuote(int32_t state)
{
    TQuote quote;
    const auto id = static_cast<size_t>((state >> kKindShift) & 0x0F);
    if (id == 0 || id >= kQuoteKinds.size())
        return quote;
    quote.Kind = kQuoteKinds[id];
    quote.Close = static_cast<unsigned char>((state >> kCloseShift) & 0xFF);
    quote.Parts = (state >> kPartsShift) & 0x03;
    quote.AwaitOpener = (state & kAwaitOpener) != 0;
    quote.Depth = (state >> kDepthShift) & kMaxDepth;
    return quote;
}

int32_t TPerlFountainParser::EncodeQuote(const TQuote& quote)
{
    const auto found = std::find(kQuoteKinds.begin() + 1, kQuoteKinds.end(), quote.Kind);
    if (quote.Kind == 0 || found == kQuoteKinds.end())
        return 0;
    const auto id = static_cast<int32_t>(found - kQuoteKinds.begin());
    return (id << kKindShift) | (static_cast<int32_t>(quote.Close) << kCloseShift)
         | (std::clamp(quote.Parts, 0, 3) << kPartsShift) | (quote.AwaitOpener ? kAwaitOpener : 0)
         | (std::clamp(quote.Depth, 0, kMaxDepth) << kDepthShift);
}

bool TPerlFountainParser::QuoteOpen() const
{
    return DecodeQuote(m_State).Kind != 0;
}

void TPerlFountainParser::UpdateRowAttribute(int row, const TFountainRows& rows, TRowAttributeData& record)
{
    const bool lineEnd = record.RowAttribute != kRowWrapped;
    if (record.State & kHereBody) {
        record.CarriedKind = 0;
        record.CarryLength = 0;
        if (record.PrevRowAttribute != kRowWrapped && IsHereTerminatorRow(rows.RowText(row), record.DataStr)) {
            DropFirstLine(record.DataStr);
            record.State &= ~kMarkupMask;
            if (record.DataStr.empty())
                record.State &= ~kHereBody;
            return;
        }
        if (!m_Perl->HereHtml())
            return;
    }
    // The base loads DataStr only when it scans the row; a row it passes keeps it.
    m_DataStr = record.DataStr;
    TMarkupParser::UpdateRowAttribute(row, rows, record);
    record.DataStr = m_DataStr;
    // Here-document bodies begin after the line that announced them.
    if (lineEnd && !(record.State & kHereBody) && !record.DataStr.empty())
        record.State = (record.State & ~kMarkupMask) | kHereBody;
}

// TPerlFountainParser: scanning --------------------------------------------------------------

void TPerlFountainParser::InitDispatchTables()
{
    TMarkupParser::InitDispatchTables();
    using P = TPerlFountainParser;
    m_ByteTable['#'] = &P::ScanLineComment;
    m_ByteTable['\''] = Own(&P::ScanPerlSingle);
    m_ByteTable['"'] = Own(&P::ScanPerlDouble);
    m_ByteTable['`'] = Own(&P::ScanPerlBack);
    m_ByteTable['$'] = Own(&P::ScanSigil);
    m_ByteTable['@'] = Own(&P::ScanSigil);
    m_ByteTable['%'] = Own(&P::ScanSigil);
    m_ByteTable['/'] = Own(&P::ScanSlash);
    m_ByteTable['<'] = Own(&P::ScanLess);
    m_ByteTable['-'] = Own(&P::ScanMinus);
    m_ByteTable['&'] = &P::ScanSymbol;
    for (unsigned char b = '0'; b <= '9'; ++b)
        m_ByteTable[b] = Own(&P::ScanPerlNumber);
    for (unsigned b = 0; b < 256; ++b)
        if (IsIdentStart(static_cast<unsigned char>(b)))
            m_ByteTable[b] = Own(&P::ScanPerlWord);
}

void TPerlFountainParser::SkipBlanks()
{
    if (m_State & kHereBody) {
        const int32_t state = MarkupState();
        if (state == msTagOpen || state == msTag || state == msTagValue)
            TFountainParser::SkipBlanks();
        return;
    }
    // Blanks at the start of a continued quote belong to it.
    if (QuoteOpen())
        return;
    TMarkupParser::SkipBlanks();
}

void TPerlFountainParser::WholeRowToken(uint8_t kind)
{
    m_CarriedKind = 0;
    m_CarryLength = 0;
    m_ScanPos = m_TokenStart = m_Position;
    if (AtRowEnd(m_ScanPos)) {
        m_Kind = TokenKind::Eof;
        return;
    }
    m_Kind = kind;
    while (!AtRowEnd(m_ScanPos))
        ++m_ScanPos;
    m_Position = m_ScanPos;
}

uint8_t TPerlFountainParser::NextToken()
{
    if (m_State & kHereBody) {
        if (!m_Perl->HereHtml() || (m_Position == 0 && LineStart() && IsHereTerminatorRow(Text(), m_DataStr))) {
            WholeRowToken(PerlKind::Here);
            return m_Kind;
        }
        return TMarkupParser::NextToken();
    }
    if (m_State & kPod) {
        const bool cut = m_Position == 0 && LineStart() && MatchesAt(0, "=cut") && !IsPerlWordChar(At(4));
        WholeRowToken(TokenKind::Comment);
        if (cut)
            m_State &= ~kPod;
        return m_Kind;
    }
    TMarkupParser::NextToken();
    UpdateExpectation();
    return m_Kind;
}

void TPerlFountainParser::UpdateExpectation()
{
    switch (m_Kind) {
    case TokenKind::Eof:
    case TokenKind::Comment:
    case TokenKind::Tab:
        return;
    case TokenKind::Symbol: {
        const std::string_view token = TokenString();
        if (token == "->")
            m_PrevKind = kAfterArrow;
        else if (token == ")" || token == "]" || token == "}")
            m_PrevKind = kExpectOperator;
        else
            m_PrevKind = kExpectTerm;
        return;
    }
    case TokenKind::ReserveWord:
        m_PrevKind = kExpectTerm;
        return;
    case TokenKind::Word:
        m_PrevKind = ExpectsTermAfter(TokenString()) ? kExpectTerm : kExpectOperator;
        return;
    default:
        m_PrevKind = kExpectOperator;
        return;
    }
}

void TPerlFountainParser::DispatchToken()
{
    if (m_State & kHereBody) {
        ScanHereMarkup();
        return;
    }
    const TQuote quote = DecodeQuote(m_State);
    if (quote.Kind != 0) {
        RunQuote(quote);
        return;
    }
    if (Cur() == '=' && m_ScanPos == 0 && LineStart() && ascii::IsLetter(At(1))) {
        ScanPodStart();
        return;
    }
    TMarkupParser::DispatchToken();
}

void TPerlFountainParser::ScanHereMarkup()
{
    if (InMarkupConstruct()) {
        ScanMarkupConstruct();
        return;
    }
    if (TryTagOpen() || TryCharReference())
        return;
    m_Kind = PerlKind::Here;
    StepChar();
    while (!AtRowEnd(m_ScanPos) && Cur() != '<' && Cur() != '&')
        StepChar();
}

void TPerlFountainParser::ScanPodStart()
{
    const bool cut = MatchesAt(0, "=cut") && !IsPerlWordChar(At(4));
    m_Kind = TokenKind::Comment;
    while (!AtRowEnd(m_ScanPos))
        ++m_ScanPos;
    if (!cut)
        m_State |= kPod;
}

void TPerlFountainParser::RunQuote(TQuote quote)
{
    m_Kind = quote.Kind;
    m_State &= ~kQuoteMask;
    for (;;) {
        if (quote.AwaitOpener) {
            while (IsBlank(Cur()))
                ++m_ScanPos;
            if (AtRowEnd(m_ScanPos))
                break;
            const unsigned char open = Cur();
            if (open < 0x21 || open > 0x7E) {
                // No delimiter can stand here: the construct ends.
                return;
            }
            ++m_ScanPos;
            quote.Close = CloserOf(open);
            quote.AwaitOpener = false;
            quote.Depth = 0;
            continue;
        }
        if (AtRowEnd(m_ScanPos))
            break;
        const unsigned char c = Cur();
        if (c == '\\') {
            ++m_ScanPos;
            if (!AtRowEnd(m_ScanPos))
                StepChar();
            continue;
        }
        const unsigned char opener = OpenerOf(quote.Close);
        if (opener != 0 && c == opener) {
            ++m_ScanPos;
            quote.Depth = std::min(quote.Depth + 1, kMaxDepth);
            continue;
        }
        if (c == quote.Close) {
            ++m_ScanPos;
            if (quote.Depth > 0) {
                --quote.Depth;
                continue;
            }
            if (quote.Parts > 0) {
                // s/a/b/ shares the middle delimiter; s{a}{b} opens its second part anew.
                --quote.Parts;
                quote.AwaitOpener = opener != 0;
                continue;
            }
            if (quote.Kind == PerlKind::Pattern)
                while (ascii::IsLetter(Cur()))
                    ++m_ScanPos;
            return;
        }
        StepChar();
    }
    m_State |= EncodeQuote(quote);
}

void TPerlFountainParser::ScanPerlSingle()
{
    ++m_ScanPos;
    RunQuote({TokenKind::SingleQuoted, '\'', 0, false, 0});
}

void TPerlFountainParser::ScanPerlDouble()
{
    ++m_ScanPos;
    RunQuote({TokenKind::DoubleQuoted, '"', 0, false, 0});
}

void TPerlFountainParser::ScanPerlBack()
{
    ++m_ScanPos;
    RunQuote({PerlKind::BackQuoted, '`', 0, false, 0});
}

void TPerlFountainParser::ScanSlash()
{
    if (m_PrevKind == kExpectOperator) {
        ScanSymbol();
        return;
    }
    ++m_ScanPos;
    RunQuote({PerlKind::Pattern, '/', 0, false, 0});
}

void TPerlFountainParser::ScanMinus()
{
    if (At(m_ScanPos + 1) == '>') {
        m_Kind = TokenKind::Symbol;
        m_ScanPos += 2;
        return;
    }
    ScanSymbol();
}

void TPerlFountainParser::ScanSigil()
{
    const unsigned char sigil = Cur();
    if (sigil == '%' && m_PrevKind == kExpectOperator) {
        ScanSymbol();
        return;
    }
    size_t p = m_ScanPos + 1;
    if (sigil == '$' && At(p) == '#') {
        const unsigned char after = At(p + 1);
        if (!(IsIdentStart(after) || after == '$' || after == '{' || after == ':')) {
            m_Kind = PerlKind::PerlVar;
            m_ScanPos = p + 1;
            return;
        }
        ++p;
    }
    // $$ref, @$ref, $$$ref.
    while (At(p) == '$' && (IsIdentStart(At(p + 1)) || At(p + 1) == '$' || At(p + 1) == ':'))
        ++p;
    const auto nameAt = [this](size_t q) {
        return IsIdentStart(At(q)) || (At(q) == ':' && At(q + 1) == ':' && IsIdentStart(At(q + 2)));
    };
    m_Kind = PerlKind::PerlVar;
    if (nameAt(p)) {
        for (;;) {
            if (IsPerlWordChar(At(p)))
                ++p;
            else if (At(p) == ':' && At(p + 1) == ':' && IsPerlWordChar(At(p + 2)))
                p += 2;
            else
                break;
        }
        m_ScanPos = p;
        return;
    }
    if (At(p) == '{') {
        // ${name} and ${^NAME}; any other block is only its sigil.
        size_t q = p + 1;
        if (At(q) == '^')
            ++q;
        if (IsIdentStart(At(q))) {
            while (IsPerlWordChar(At(q)))
                ++q;
            if (At(q) == '}') {
                m_ScanPos = q + 1;
                return;
            }
        }
        m_ScanPos = p;
        return;
    }
    if (p == m_ScanPos + 1 && sigil == '$') {
        if (At(p) == '^' && ascii::IsLetter(At(p + 1))) {
            m_ScanPos = p + 2;
            return;
        }
        if (ascii::IsDigit(At(p))) {
            while (ascii::IsDigit(At(p)))
                ++p;
            m_ScanPos = p;
            return;
        }
        if (IsSpecialVarChar(At(p))) {
            m_ScanPos = p + 1;
            return;
        }
    }
    if (p > m_ScanPos + 1) {
        m_ScanPos = p;  // "$$": the process id
        return;
    }
    ScanSymbol();
}

void TPerlFountainParser::ScanLess()
{
    if (At(m_ScanPos + 1) == '<') {
        size_t p = m_ScanPos + 2;
        const bool indented = At(p) == '~';
        if (indented)
            ++p;
        size_t q = p;
        while (IsBlank(At(q)))
            ++q;
        std::string_view name;
        size_t end = 0;
        const unsigned char quote = At(q);
        if (quote == '"' || quote == '\'' || quote == '`') {
            const size_t close = Text().find(static_cast<char>(quote), q + 1);
            if (close != std::string_view::npos) {
                name = Text().substr(q + 1, close - q - 1);
                end = close + 1;
            }
        } else if (q == p && IsIdentStart(At(p))) {
            while (IsPerlWordChar(At(q)))
                ++q;
            name = Text().substr(p, q - p);
            end = q;
        }
        if (end != 0 && name.find_first_of("\r\n") == std::string_view::npos) {
            m_DataStr += indented ? '~' : '=';
            m_DataStr += name;
            m_DataStr += '\n';
            m_Kind = PerlKind::Here;
            m_ScanPos = end;
            return;
        }
    }
    ScanSymbol();
}

void TPerlFountainParser::ScanPerlNumber()
{
    m_Kind = TokenKind::Integer;
    const unsigned char radix = At(m_ScanPos + 1);
    if (Cur() == '0' && (radix == 'x' || radix == 'X') && ascii::IsHexDigit(At(m_ScanPos + 2))) {
        m_Kind = TokenKind::Hex;
        m_ScanPos += 2;
        while (ascii::IsHexDigit(Cur()) || Cur() == '_')
            ++m_ScanPos;
        return;
    }
    if (Cur() == '0' && (radix == 'b' || radix == 'B') && (At(m_ScanPos + 2) == '0' || At(m_ScanPos + 2) == '1')) {
        m_ScanPos += 2;
        while (Cur() == '0' || Cur() == '1' || Cur() == '_')
            ++m_ScanPos;
        return;
    }
    while (ascii::IsDigit(Cur()) || Cur() == '_')
        ++m_ScanPos;
    // "1..9" is a range: only a digit after the point makes a fraction.
    if (Cur() == '.' && ascii::IsDigit(At(m_ScanPos + 1))) {
        m_Kind = TokenKind::Float;
        ++m_ScanPos;
        while (ascii::IsDigit(Cur()) || Cur() == '_')
            ++m_ScanPos;
    }
    if (StartExponent('e')) {
        m_Kind = TokenKind::Float;
        while (ascii::IsDigit(Cur()))
            ++m_ScanPos;
    }
}

void TPerlFountainParser::ScanPerlWord()
{
    const size_t start = m_ScanPos;
    for (;;) {
        if (IsPerlWordChar(Cur()))
            ++m_ScanPos;
        else if (Cur() == ':' && At(m_ScanPos + 1) == ':' && IsPerlWordChar(At(m_ScanPos + 2)))
            m_ScanPos += 2;
        else
            break;
    }
    const std::string_view word = Text().substr(start, m_ScanPos - start);
    const unsigned char before = start > 0 ? At(start - 1) : 0;
    // A method name after "->", a file test "-s", a call "&s" or a glob "*s" quotes nothing.
    if (m_PrevKind != kAfterArrow && before != '-' && before != '&' && before != '*' && TryQuoteOperator(word))
        return;
    m_Kind = TokenKind::Word;
    CheckReserveWord(m_Kind);
}

bool TPerlFountainParser::TryQuoteOperator(std::string_view word)
{
    TQuote quote;
    if (word == "q" || word == "qq" || word == "qw")
        quote.Kind = PerlKind::Literal;
    else if (word == "qx")
        quote.Kind = PerlKind::BackQuoted;
    else if (word == "m" || word == "qr")
        quote.Kind = PerlKind::Pattern;
    else if (word == "s" || word == "tr" || word == "y")
        quote = {PerlKind::Pattern, 0, 1, false, 0};
    else
        return false;
    size_t p = m_ScanPos;
    unsigned char open = At(p);
    if (IsBlank(open)) {
        // After blanks only an opening bracket is taken for a delimiter ("qw (a b)").
        while (IsBlank(At(p)))
            ++p;
        open = At(p);
        if (open != '(' && open != '[' && open != '{')
            return false;
    } else {
        // Not a delimiter: word characters, separators and closers ("$h{s}", "q => 1").
        static constexpr std::string_view refused = ",;)]}>";
        if (open < 0x21 || open > 0x7E || IsPerlWordChar(open) || refused.find(static_cast<char>(open)) != std::string_view::npos
            || (open == '=' && At(p + 1) == '>'))
            return false;
    }
    quote.Close = CloserOf(open);
    m_ScanPos = p + 1;
    RunQuote(quote);
    return true;
}

} // namespace orrelin
