#include "editors/fountains/DelphiFountain.h"

#include "platform/vcl/SysUtils.h"

namespace orrelin {

namespace {

bool IsDigit(unsigned char b) { return b >= '0' && b <= '9'; }
bool IsHexDigit(unsigned char b) { return IsDigit(b) || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f'); }
bool IsWordChar(unsigned char b) { return !WordDelimiters.Contains(b); }

} // namespace

TDelphiParser::TDelphiParser(TDelphiFountain* fountain) : TFountainParser(fountain), m_Code(*fountain) {}

void TDelphiParser::InitDispatchTables()
{
    TFountainParser::InitDispatchTables();
    using P = TDelphiParser;
    const auto own = [](void (P::*method)()) { return static_cast<ScanMethod>(method); };
    for (unsigned char b = '0'; b <= '9'; ++b)
        m_ByteTable[b] = own(&P::ScanPascalNumber);
    m_ByteTable['{'] = own(&P::ScanBrace);
    m_ByteTable['('] = own(&P::ScanParen);
    m_ByteTable['/'] = own(&P::ScanSlash);
    m_ByteTable['$'] = own(&P::ScanDollar);
    m_ByteTable['#'] = own(&P::ScanCharCode);
    m_ByteTable['\''] = &P::ScanSingleQuoted;

    m_KindTable[TokenKind::Integer] = own(&P::ScanPascalNumber);
    m_KindTable[TokenKind::Float] = own(&P::ScanPascalNumber);
    m_KindTable[kBraceComment] = own(&P::ScanBraceRest);
    m_KindTable[kParenComment] = own(&P::ScanParenRest);
    m_KindTable[kAsmBlock] = own(&P::ScanAsm);
}

TFountainColor* TDelphiParser::GetTokenColor()
{
    return CodeTokenColor(m_Code, m_Kind, m_TokenBracket);
}

TByteSet TDelphiParser::GetNoSplitKinds() const
{
    // A string or comment cut by a wrap point is counted into the next row, not scanned again
    // there: a rescan could not see a doubled quote or a closing "*" left in the row before.
    return TByteSet().Include(TokenKind::Comment);
}

bool TDelphiParser::IsEndWordAt(size_t pos) const
{
    return (At(pos) | 0x20) == 'e' && (At(pos + 1) | 0x20) == 'n' && (At(pos + 2) | 0x20) == 'd'
        && !IsWordChar(At(pos + 3));
}

bool TDelphiParser::AsmStopsAt(size_t pos) const
{
    const unsigned char b = At(pos);
    const unsigned char next = At(pos + 1);
    return b == '{' || (b == '(' && next == '*') || (b == '/' && next == '/') || IsEndWordAt(pos);
}

void TDelphiParser::DispatchToken()
{
    // A comment left open by the row before goes on first.
    if (m_State & kInBrace) {
        ScanBraceRest();
        return;
    }
    if (m_State & kInParen) {
        ScanParenRest();
        return;
    }
    if ((m_State & kInAsm) && !AsmStopsAt(m_ScanPos)) {
        ScanAsm();
        return;
    }
    TFountainParser::DispatchToken();
}

void TDelphiParser::ScanIdentifier()
{
    TFountainParser::ScanIdentifier();
    if (m_Continued)
        return;
    CheckReserveWord(m_Kind);
    const std::string_view word = Text().substr(m_TokenStart, m_ScanPos - m_TokenStart);
    if (vcl::SameText(word, "asm"))
        m_State |= kInAsm;
    else if (vcl::SameText(word, "end"))
        m_State &= ~kInAsm;
}

void TDelphiParser::ScanAsm()
{
    m_Kind = kAsmBlock;
    // The run ends before a comment, before the "end" of the block and at the end of the row.
    bool afterWordChar = false;
    while (!AtRowEnd(m_ScanPos)) {
        const unsigned char b = Cur();
        const unsigned char next = At(m_ScanPos + 1);
        const bool comment = b == '{' || (b == '(' && next == '*') || (b == '/' && next == '/');
        if (m_ScanPos > m_TokenStart && (comment || (!afterWordChar && IsEndWordAt(m_ScanPos))))
            return;
        afterWordChar = IsWordChar(b);
        StepChar();
    }
}

void TDelphiParser::ScanBrace()
{
    ++m_ScanPos;
    m_State |= kInBrace;
    ScanBraceRest();
}

void TDelphiParser::ScanBraceRest()
{
    m_Kind = kBraceComment;
    m_State |= kInBrace;
    while (!AtRowEnd(m_ScanPos)) {
        if (Cur() == '}') {
            ++m_ScanPos;
            m_State &= ~kInBrace;
            return;
        }
        StepChar();
    }
}

void TDelphiParser::ScanParen()
{
    if (At(m_ScanPos + 1) != '*') {
        ScanSymbol();
        return;
    }
    m_ScanPos += 2;
    m_State |= kInParen;
    ScanParenRest();
}

void TDelphiParser::ScanParenRest()
{
    m_Kind = kParenComment;
    m_State |= kInParen;
    while (!AtRowEnd(m_ScanPos)) {
        if (Cur() == '*' && At(m_ScanPos + 1) == ')') {
            m_ScanPos += 2;
            m_State &= ~kInParen;
            return;
        }
        StepChar();
    }
}

void TDelphiParser::ScanSlash()
{
    if (At(m_ScanPos + 1) == '/')
        ScanLineComment();
    else
        ScanSymbol();
}

void TDelphiParser::ScanDollar()
{
    if (!IsHexDigit(At(m_ScanPos + 1))) {
        ScanSymbol();
        return;
    }
    m_Kind = TokenKind::Hex;
    ++m_ScanPos;
    while (IsHexDigit(Cur()))
        ++m_ScanPos;
}

void TDelphiParser::ScanCharCode()
{
    const unsigned char next = At(m_ScanPos + 1);
    if (IsDigit(next)) {
        m_Kind = kCharCode;
        ++m_ScanPos;
        while (IsDigit(Cur()))
            ++m_ScanPos;
    } else if (next == '$' && IsHexDigit(At(m_ScanPos + 2))) {
        m_Kind = kCharCode;
        m_ScanPos += 2;
        while (IsHexDigit(Cur()))
            ++m_ScanPos;
    } else {
        ScanSymbol();
    }
}

void TDelphiParser::ScanPascalNumber()
{
    m_Kind = TokenKind::Integer;
    while (IsDigit(Cur()))
        ++m_ScanPos;
    // "1..10" is a range: the dot belongs to a number only when a digit follows it.
    if (Cur() == '.' && IsDigit(At(m_ScanPos + 1))) {
        m_Kind = TokenKind::Float;
        ++m_ScanPos;
        while (IsDigit(Cur()))
            ++m_ScanPos;
    }
    if (Cur() == 'e' || Cur() == 'E') {
        const unsigned char next = At(m_ScanPos + 1);
        const bool sign = next == '+' || next == '-';
        if (IsDigit(sign ? At(m_ScanPos + 2) : next)) {
            m_Kind = TokenKind::Float;
            m_ScanPos += sign ? 2 : 1;
            while (IsDigit(Cur()))
                ++m_ScanPos;
        }
    }
}

// TDelphiFountain ----------------------------------------------------------------------------

std::unique_ptr<TFountainParser> TDelphiFountain::CreateParser()
{
    return std::make_unique<TDelphiParser>(this);
}

void TDelphiFountain::CreateColors()
{
    TCodeFountain::CreateColors();
    m_AsmBlock = CreateFountainColor();
}

void TDelphiFountain::ForEachColor(const ColorVisitor& visit)
{
    TCodeFountain::ForEachColor(visit);
    visit("AsmBlock", *m_AsmBlock);
}

TFountainColor* TDelphiFountain::KindColor(uint8_t kind)
{
    switch (kind) {
    case TDelphiParser::kBraceComment:
    case TDelphiParser::kParenComment:
        return &Comment();
    case TDelphiParser::kCharCode:
        return &Str();
    case TDelphiParser::kAsmBlock:
        return m_AsmBlock.get();
    default:
        return TCodeFountain::KindColor(kind);
    }
}

} // namespace orrelin
