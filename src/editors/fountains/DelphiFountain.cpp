/*
 * Splits Object Pascal source into coloured tokens and sets up the scheme that colours them. Scan
 * methods are chosen by first byte or by token kind, but DispatchToken first looks at m_State,
 * where open comments and asm blocks are remembered from token to token and from row to row.
 * ScanIdentifier switches the asm bit on at "asm" and off at "end"; in between, ScanAsm takes the
 * text in runs that stop for comments and for that "end".
 */
#include "editors/fountains/DelphiFountain.h"

#include "platform/vcl/SysUtils.h"

namespace orrelin {

TDelphiParser::TDelphiParser(TDelphiFountain* fountain) : TSchemeParser(fountain) {}

void TDelphiParser::InitDispatchTables()
{
    TFountainParser::InitDispatchTables();
    using P = TDelphiParser;
    for (unsigned char b = '0'; b <= '9'; ++b)
        m_ByteTable[b] = Own(&P::ScanPascalNumber);
    m_ByteTable['{'] = Own(&P::ScanBrace);
    m_ByteTable['('] = Own(&P::ScanParen);
    m_ByteTable['/'] = Own(&P::ScanSlash);
    m_ByteTable['$'] = Own(&P::ScanDollar);
    m_ByteTable['#'] = Own(&P::ScanCharCode);
    // This method is inherited, so its address already is a pointer to a base-class member and
    // goes in without Own.
    m_ByteTable['\''] = &P::ScanSingleQuoted;

    m_KindTable[TokenKind::Integer] = Own(&P::ScanPascalNumber);
    m_KindTable[TokenKind::Float] = Own(&P::ScanPascalNumber);
    m_KindTable[kBraceComment] = Own(&P::ScanBraceRest);
    m_KindTable[kParenComment] = Own(&P::ScanParenRest);
    m_KindTable[kAsmBlock] = Own(&P::ScanAsm);
}

TByteSet TDelphiParser::GetNoSplitKinds() const
{
    // A string or comment cut by a wrap point is counted into the next row, not scanned again
    // there: a rescan could not see a doubled quote or a closing "*" left in the row before.
    return TByteSet().Include(TokenKind::Comment);
}

// Setting bit 0x20 folds ASCII capitals to small letters, so "END" matches too. The character
// after the word is checked ("endp" fails), the one before it is not: that is left to the caller.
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
    // Comments and "end" go to the normal dispatch even inside a block, or the "end" would never
    // reach ScanIdentifier to clear the bit. The comment bits are tested earlier because they can
    // be set along with kInAsm: a brace comment in a block gives 1 + 4 = 5.
    if ((m_State & kInAsm) && !AsmStopsAt(m_ScanPos)) {
        ScanAsm();
        return;
    }
    TFountainParser::DispatchToken();
}

void TDelphiParser::ScanIdentifier()
{
    TFountainParser::ScanIdentifier();
    // The rest of a word begun earlier is not a word of its own: with "Append" cut after "App",
    // the remaining "end" must not close an asm block.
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
        // The first character is taken without a test, so the run is never empty. After that, `mov
        // eax,1 end` stops before "end", but "bend" does not stop the run, because a word
        // character precedes its "end".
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
    ScanStateRange(kBraceComment, kInBrace, "}");
}

void TDelphiParser::ScanParen()
{
    if (At(m_ScanPos + 1) != '*') {
        ScanSymbol();
        return;
    }
    // Skipping both characters keeps the "*" of "(*)" from closing the comment it opens.
    m_ScanPos += 2;
    m_State |= kInParen;
    ScanParenRest();
}

void TDelphiParser::ScanParenRest()
{
    ScanStateRange(kParenComment, kInParen, "*)");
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
    if (!ascii::IsHexDigit(At(m_ScanPos + 1))) {
        ScanSymbol();
        return;
    }
    m_Kind = TokenKind::Hex;
    ++m_ScanPos;
    while (ascii::IsHexDigit(Cur()))
        ++m_ScanPos;
}

// Each code is a token of its own, so "#13#10" gives two; a "#" without digits is a symbol.
void TDelphiParser::ScanCharCode()
{
    const unsigned char next = At(m_ScanPos + 1);
    if (ascii::IsDigit(next)) {
        m_Kind = kCharCode;
        ++m_ScanPos;
        while (ascii::IsDigit(Cur()))
            ++m_ScanPos;
    } else if (next == '$' && ascii::IsHexDigit(At(m_ScanPos + 2))) {
        m_Kind = kCharCode;
        m_ScanPos += 2;
        while (ascii::IsHexDigit(Cur()))
            ++m_ScanPos;
    } else {
        ScanSymbol();
    }
}

void TDelphiParser::ScanPascalNumber()
{
    m_Kind = TokenKind::Integer;
    while (ascii::IsDigit(Cur()))
        ++m_ScanPos;
    // "1..10" is a range: the dot belongs to a number only when a digit follows it.
    if (Cur() == '.' && ascii::IsDigit(At(m_ScanPos + 1))) {
        m_Kind = TokenKind::Float;
        ++m_ScanPos;
        while (ascii::IsDigit(Cur()))
            ++m_ScanPos;
    }
    // An exponent alone is enough for Float: "2e5" needs no dot.
    if (StartExponent('e')) {
        m_Kind = TokenKind::Float;
        while (ascii::IsDigit(Cur()))
            ++m_ScanPos;
    }
}

// TDelphiFountain ----------------------------------------------------------------------------

std::unique_ptr<TFountainParser> TDelphiFountain::CreateParser()
{
    return std::make_unique<TDelphiParser>(this);
}

void TDelphiFountain::CreateColors()
{
    // Must come first: Comment() and Str() dereference pointers that this call sets.
    TCodeFountain::CreateColors();
    m_AsmBlock = &AddColor("AsmBlock");
    KindColors().Set(TDelphiParser::kBraceComment, Comment());
    KindColors().Set(TDelphiParser::kParenComment, Comment());
    KindColors().Set(TDelphiParser::kCharCode, Str());
    KindColors().Set(TDelphiParser::kAsmBlock, *m_AsmBlock);
}

} // namespace orrelin
