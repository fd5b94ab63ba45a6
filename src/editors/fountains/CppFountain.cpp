/*
 * Splits C-family source into coloured tokens and sets up the C and C++ scheme on top of that
 * tokenizer. One table picks a scan method by a token's first byte, the other by a token's kind;
 * the scan methods set m_Kind and move m_ScanPos past the token. What is still open at the end of
 * a row stays as bits in m_State, which DispatchToken tests before it turns to the base's
 * dispatch. TOptions decides whether directives, continued strings and text blocks are recognised.
 */
#include "editors/fountains/CppFountain.h"

#include "platform/win/Codepage932.h"

#include <utility>

namespace orrelin {

TCFamilyParser::TCFamilyParser(TCodeFountain* fountain, TOptions options)
    : TSchemeParser(fountain), m_Options(options)
{
}

void TCFamilyParser::InitDispatchTables()
{
    // The base goes first, so that the entries below replace its own for the same bytes and kinds.
    TFountainParser::InitDispatchTables();
    using P = TCFamilyParser;
    for (unsigned char b = '0'; b <= '9'; ++b)
        m_ByteTable[b] = Own(&P::ScanCNumber);
    m_ByteTable['/'] = Own(&P::ScanSlash);
    m_ByteTable['.'] = Own(&P::ScanDot);
    m_ByteTable['"'] = Own(&P::ScanCDoubleQuoted);
    m_ByteTable['\''] = Own(&P::ScanCSingleQuoted);
    if (m_Options.Preprocessor)
        m_ByteTable['#'] = Own(&P::ScanHash);

    m_KindTable[TokenKind::Integer] = Own(&P::ScanCNumber);
    m_KindTable[TokenKind::Float] = Own(&P::ScanCNumber);
    m_KindTable[TokenKind::Hex] = Own(&P::ScanCNumber);
    m_KindTable[kBlockComment] = Own(&P::ScanBlockCommentRest);
    m_KindTable[TokenKind::SingleQuoted] = Own(&P::ScanSingleQuotedRest);
    m_KindTable[TokenKind::DoubleQuoted] = Own(&P::ScanDoubleQuotedRest);
    m_KindTable[kTextBlock] = Own(&P::ScanTextBlockRest);
}

void TCFamilyParser::SetSource(std::string_view text, const TRowAttributeData& record)
{
    TFountainParser::SetSource(text, record);
    // A header name is expected only in the text that holds its directive, so the flag does not
    // carry over as the bits of m_State do.
    m_HeaderNameNext = false;
}

void TCFamilyParser::DispatchToken()
{
    // A comment, text block or string left open by the row before goes on first.
    if (m_State & kInComment) {
        ScanBlockCommentRest();
        return;
    }
    if (m_State & kInTextBlock) {
        ScanTextBlockRest();
        return;
    }
    if (m_State & kInString) {
        ScanDoubleQuotedRest();
        return;
    }
    // The exchange drops the flag whatever the token is, so only the one dispatched right after
    // the directive can be a header name. `<a/b.h>` becomes one string token, and its slash never
    // reaches ScanSlash.
    if (std::exchange(m_HeaderNameNext, false) && Cur() == '<') {
        m_Kind = TokenKind::DoubleQuoted;
        while (!AtRowEnd(m_ScanPos) && Cur() != '>')
            StepChar();
        if (Cur() == '>')
            ++m_ScanPos;
        return;
    }
    TFountainParser::DispatchToken();
}

void TCFamilyParser::ScanIdentifier()
{
    TFountainParser::ScanIdentifier();
    CheckReserveWord(m_Kind);
}

TByteSet TCFamilyParser::GetNoSplitKinds() const
{
    // A string or comment cut by a wrap point is counted into the next row, not scanned again
    // there: a rescan could not see an escape or a closing "*" left in the row before.
    return TByteSet().Include(TokenKind::Comment);
}

bool TCFamilyParser::OnlyBlanksBefore(size_t pos) const
{
    for (size_t i = 0; i < pos; ++i) {
        const unsigned char b = At(i);
        if (b != ' ' && b != '\t')
            return false;
    }
    return true;
}

void TCFamilyParser::ScanSlash()
{
    const unsigned char next = At(m_ScanPos + 1);
    if (next == '/') {
        ScanLineComment();
    } else if (next == '*') {
        m_ScanPos += 2;
        m_State |= kInComment;
        ScanBlockCommentRest();
    } else {
        ScanSymbol();
    }
}

void TCFamilyParser::ScanBlockCommentRest()
{
    ScanStateRange(kBlockComment, kInComment, "*/");
}

// Blanks between "#" and the name belong to the token, so `#  include` is one token and still
// announces a header name. A row that carries on a wrapped line does not begin a line, so "#" is a
// symbol there even in the first column.
void TCFamilyParser::ScanHash()
{
    // A directive only where "#" is the first character of a line.
    if (!OnlyBlanksBefore(m_TokenStart) || m_PrevRowAttribute == kRowWrapped) {
        ScanSymbol();
        return;
    }
    m_Kind = kPreProcessor;
    ++m_ScanPos;
    while (Cur() == ' ' || Cur() == '\t')
        ++m_ScanPos;
    const size_t nameStart = m_ScanPos;
    while (IsWordChar(Cur()))
        ++m_ScanPos;
    const std::string_view name = Text().substr(nameStart, m_ScanPos - nameStart);
    m_HeaderNameNext = name == "include" || name == "include_next" || name == "import";
}

// A separator is taken only together with the digit after it: in `1'000` the quote and the first 0
// go in one step, while a quote with no digit behind it is left for the next token.
void TCFamilyParser::ScanDigits(bool hex)
{
    for (;;) {
        const unsigned char b = Cur();
        if (hex ? ascii::IsHexDigit(b) : ascii::IsDigit(b)) {
            ++m_ScanPos;
            continue;
        }
        // Digit separators: 1'000'000 and 1_000_000.
        const unsigned char next = At(m_ScanPos + 1);
        if ((b == '\'' || b == '_') && (hex ? ascii::IsHexDigit(next) : ascii::IsDigit(next))) {
            m_ScanPos += 2;
            continue;
        }
        return;
    }
}

// In `0x1.8p3` the 1 and 8 are read as hexadecimal digits and the exponent's 3 as a decimal one,
// and the kind stays Hex. A prefix with no valid digit after it falls to the last branch: `0xg` is
// the Integer 0 with "xg" taken as its suffix.
void TCFamilyParser::ScanCNumber()
{
    m_Kind = TokenKind::Integer;
    const unsigned char second = At(m_ScanPos + 1);
    auto exponent = [this](char letter) {
        if (!StartExponent(letter))
            return;
        m_Kind = m_Kind == TokenKind::Hex ? TokenKind::Hex : TokenKind::Float;
        ScanDigits(false);
    };
    if (Cur() == '0' && (second == 'x' || second == 'X') && ascii::IsHexDigit(At(m_ScanPos + 2))) {
        m_Kind = TokenKind::Hex;
        m_ScanPos += 2;
        ScanDigits(true);
        if (Cur() == '.') {
            ++m_ScanPos;
            ScanDigits(true);
        }
        exponent('p');
    } else if (Cur() == '0' && (second == 'b' || second == 'B') && (At(m_ScanPos + 2) == '0' || At(m_ScanPos + 2) == '1')) {
        m_ScanPos += 2;
        ScanDigits(false);
    } else {
        ScanDigits(false);
        // "1." is a floating number; "1..." is a number before an ellipsis.
        if (Cur() == '.' && At(m_ScanPos + 1) != '.') {
            m_Kind = TokenKind::Float;
            ++m_ScanPos;
            ScanDigits(false);
        }
        exponent('e');
    }
    // Suffixes: u, l, ul, ull, f, L, d, z and user-defined ones.
    while (IsWordChar(Cur()))
        ++m_ScanPos;
}

void TCFamilyParser::ScanDot()
{
    if (!ascii::IsDigit(At(m_ScanPos + 1))) {
        ScanSymbol();
        return;
    }
    // ".5": the fraction of a number without an integer part.
    m_Kind = TokenKind::Float;
    ++m_ScanPos;
    ScanDigits(false);
    if (StartExponent('e'))
        ScanDigits(false);
    while (IsWordChar(Cur()))
        ++m_ScanPos;
}

// With opened false the cursor is on the opening quote; with true it is already inside the
// literal. A backslash takes the next character with it, so the middle quote of `"a\"b"` does not
// end the token. Only a backslash at the very end of the row sets continues.
void TCFamilyParser::ScanCQuoted(unsigned char quote, uint8_t kind, bool opened)
{
    m_Kind = kind;
    if (!opened)
        StepChar();
    bool continues = false;
    while (!AtRowEnd(m_ScanPos)) {
        const unsigned char b = Cur();
        if (b == '\\') {
            ++m_ScanPos;
            if (AtRowEnd(m_ScanPos)) {
                continues = true;
                break;
            }
            StepChar();
            continue;
        }
        ++m_ScanPos;
        if (b == quote)
            break;
        // The second byte of a double-byte character is never a quote or an escape.
        if (win::IsDBCSLeadByte(b) && !AtRowEnd(m_ScanPos))
            ++m_ScanPos;
    }
    // A string carried over from the row before stops being carried once it closes or its row ends
    // without a backslash. Single quotes leave the state alone.
    if (quote == '"' && continues && m_Options.StringContinuation)
        m_State |= kInString;
    else if (quote == '"')
        m_State &= ~kInString;
}

void TCFamilyParser::ScanCDoubleQuoted()
{
    // Tested first, since three quotes would otherwise read as an empty string followed by an
    // opening quote.
    if (m_Options.TextBlocks && MatchesAt(m_ScanPos, "\"\"\"")) {
        m_ScanPos += 3;
        m_State |= kInTextBlock;
        ScanTextBlockRest();
        return;
    }
    ScanCQuoted('"', TokenKind::DoubleQuoted, false);
}

void TCFamilyParser::ScanCSingleQuoted()
{
    ScanCQuoted('\'', TokenKind::SingleQuoted, false);
}

void TCFamilyParser::ScanDoubleQuotedRest()
{
    ScanCQuoted('"', TokenKind::DoubleQuoted, true);
}

void TCFamilyParser::ScanSingleQuotedRest()
{
    ScanCQuoted('\'', TokenKind::SingleQuoted, true);
}

void TCFamilyParser::ScanTextBlockRest()
{
    m_Kind = kTextBlock;
    m_State |= kInTextBlock;
    while (!AtRowEnd(m_ScanPos)) {
        // The escaped character is skipped, so `\"""` does not close the block: only two quotes
        // are left after the escape.
        if (Cur() == '\\') {
            ++m_ScanPos;
            if (!AtRowEnd(m_ScanPos))
                StepChar();
            continue;
        }
        if (MatchesAt(m_ScanPos, "\"\"\"")) {
            m_ScanPos += 3;
            m_State &= ~kInTextBlock;
            return;
        }
        StepChar();
    }
}

// TCppFountain -------------------------------------------------------------------------------

std::unique_ptr<TFountainParser> TCppFountain::CreateParser()
{
    // TextBlocks stays off, which is why CreateColors sets no colour for kTextBlock.
    TCFamilyParser::TOptions options;
    options.Preprocessor = true;
    options.StringContinuation = true;
    return std::make_unique<TCFamilyParser>(this, options);
}

void TCppFountain::CreateColors()
{
    // Must come first: Comment() dereferences a pointer that this call sets.
    TCodeFountain::CreateColors();
    m_PreProcessor = &AddColor("PreProcessor");
    KindColors().Set(TCFamilyParser::kBlockComment, Comment());
    KindColors().Set(TCFamilyParser::kPreProcessor, *m_PreProcessor);
}

} // namespace orrelin
