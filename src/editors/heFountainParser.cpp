// The tokenizer base: dispatch, the scan routines and the row carry-over.

#include "editors/heFountain.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <algorithm>

namespace orrelin {

namespace {

bool IsDigit(unsigned char b) { return b >= '0' && b <= '9'; }
bool IsHexDigit(unsigned char b) { return IsDigit(b) || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f'); }
bool InRange(unsigned char b, unsigned char first, unsigned char last) { return b >= first && b <= last; }

// Trail bytes after 0x82 that make a double-byte symbol rather than a digit, letter or kana.
bool IsSymbolTrail82(unsigned char t)
{
    return InRange(t, 0x40, 0x4E) || InRange(t, 0x59, 0x5F) || InRange(t, 0x7A, 0x80) || InRange(t, 0x9B, 0x9E)
        || t >= 0xF2;
}
bool IsWideDigitTrail(unsigned char t) { return InRange(t, 0x4F, 0x58); }
bool IsWideLetterTrail(unsigned char t) { return InRange(t, 0x60, 0x79) || InRange(t, 0x81, 0x9A); }
bool IsHiraganaTrail(unsigned char t) { return InRange(t, 0x9F, 0xF1); }
bool IsKatakanaTrail(unsigned char t) { return InRange(t, 0x40, 0x96); }

} // namespace

TFountainParser::TFountainParser(TFountain* fountain) : m_Fountain(fountain)
{
    // Refusing null here lets the other methods use m_Fountain without a check.
    if (!fountain)
        throw vcl::Exception("TFountainParser.Create need instance of TFountain");
}

// Fills two tables: m_ByteTable picks the routine for a new token by its first byte, m_KindTable
// the one that resumes a token carried over from the row before. SetSource and NextToken call it
// on first use, guarded by m_TablesReady.
void TFountainParser::InitDispatchTables()
{
    using P = TFountainParser;
    m_ByteTable.fill(&P::ScanSymbol);
    m_ByteTable[0x00] = &P::ScanNull;
    m_ByteTable[0x09] = &P::ScanTab;
    m_ByteTable[0x0A] = &P::ScanLF;
    m_ByteTable[0x0D] = &P::ScanCR;
    for (unsigned b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        // Digits are tested before word characters, so a digit starts a number even where
        // IsWordChar accepts it too. Inside a word, ScanIdentifier asks IsWordChar alone.
        if (IsDigit(byte))
            m_ByteTable[b] = &P::ScanNumber;
        else if (IsWordChar(byte))
            m_ByteTable[b] = &P::ScanIdentifier;
        else if (byte == 0x81 || InRange(byte, 0x84, 0x87))
            m_ByteTable[b] = &P::ScanDBSymbol;
        else if (byte == 0x82 || byte == 0x83)
            m_ByteTable[b] = &P::ScanDBChar;
        else if (InRange(byte, 0x88, 0x9F) || InRange(byte, 0xE0, 0xFC))
            m_ByteTable[b] = &P::ScanKanji;
        else if (InRange(byte, 0xA1, 0xA5))
            m_ByteTable[b] = &P::ScanKanaSymbol;
        else if (InRange(byte, 0xA6, 0xDF))
            m_ByteTable[b] = &P::ScanKana;
    }

    // A carried kind with no entry of its own resumes as a single symbol.
    m_KindTable.fill(&P::ScanSymbol);
    m_KindTable[TokenKind::Integer] = &P::ScanNumber;
    m_KindTable[TokenKind::Float] = &P::ScanNumber;
    m_KindTable[TokenKind::Bracket] = &P::ScanBracket;
    m_KindTable[TokenKind::Comment] = &P::ScanLineComment;
    m_KindTable[TokenKind::ReserveWord] = &P::ScanReserveWord;
    m_KindTable[TokenKind::Word] = &P::ScanIdentifier;
    m_KindTable[TokenKind::DBSymbol] = &P::ScanDBSymbol;
    // This loop needs the kinds from WideDigits to Katakana to have consecutive values; a kind
    // inserted between them would also be sent to ScanDBChar.
    for (uint8_t kind = TokenKind::WideDigits; kind <= TokenKind::Katakana; ++kind)
        m_KindTable[kind] = &P::ScanDBChar;
    m_KindTable[TokenKind::Kanji] = &P::ScanKanji;
    m_KindTable[TokenKind::KanaSymbol] = &P::ScanKanaSymbol;
    m_KindTable[TokenKind::Kana] = &P::ScanKana;
    m_KindTable[TokenKind::Link] = &P::ScanLink;
    m_KindTable[TokenKind::Mail] = &P::ScanMail;
    m_KindTable[TokenKind::Hex] = &P::ScanHex;
    m_KindTable[TokenKind::SingleQuoted] = &P::ScanSingleQuoted;
    m_KindTable[TokenKind::DoubleQuoted] = &P::ScanDoubleQuoted;
    m_TablesReady = true;
}

bool TFountainParser::AtRowEnd(size_t pos) const
{
    // SetSource cuts the text at the first NUL, so a 0 byte here means the end of the text.
    const unsigned char b = At(pos);
    return b == 0 || b == '\r' || b == '\n';
}

size_t TFountainParser::NextChar(size_t pos) const
{
    if (pos >= m_Text.size())
        return m_Text.size();
    // A lead byte that is the last byte of the text counts as one character, so the result never
    // passes the end.
    if (win::IsDBCSLeadByte(At(pos)) && pos + 1 < m_Text.size())
        return pos + 2;
    return pos + 1;
}

bool TFountainParser::MatchesAt(size_t pos, std::string_view pattern) const
{
    // An empty pattern never matches; otherwise a bracket with an empty left side would open at
    // every position. Testing pos first keeps the subtraction from wrapping around.
    if (pattern.empty() || pos > m_Text.size() || pattern.size() > m_Text.size() - pos)
        return false;
    if (m_Text.compare(pos, pattern.size(), pattern) != 0)
        return false;
    // A pattern ending in a lead byte would stop between a character's two bytes.
    const size_t end = pos + pattern.size();
    size_t p = pos;
    // With the text 0x83 0x5C and the one-byte pattern 0x83, end is pos + 1 but the walk goes
    // straight to pos + 2, so the match is refused.
    while (p < end)
        p = NextChar(p);
    return p == end;
}

// Loads a row together with the state left by the row before it. All scanning fields are set here,
// so nothing from an earlier row leaks into this one.
void TFountainParser::SetSource(std::string_view text, const TRowAttributeData& record)
{
    if (!m_TablesReady)
        InitDispatchTables();
    // The row is read as a zero-terminated text: a NUL in it ends it.
    m_Text = text.substr(0, text.find('\0'));
    m_Position = m_ScanPos = m_TokenStart = 0;
    // ScanDBChar relies on the end-of-row kind at this point to tell that no token came before.
    m_Kind = TokenKind::Eof;
    m_TokenBracket = -2;
    m_RowAttribute = record.RowAttribute;
    m_PrevRowAttribute = record.PrevRowAttribute;
    m_BracketIndex = record.BracketIndex;
    m_State = record.State;
    m_CarryLength = record.CarryLength;
    m_Extra = record.Extra;
    m_CarriedKind = record.CarriedKind;
    m_PrevKind = record.PrevKind;
    m_DataStr = record.DataStr;
}

void TFountainParser::SkipBlanks()
{
    for (;;) {
        const unsigned char b = At(m_Position);
        // Tab (0x09) is left out because it forms a token of its own. CR and LF lie in the second
        // range and are passed like spaces, while the 0 at the end of the text stops the loop.
        if (!(InRange(b, 0x01, 0x08) || InRange(b, 0x0A, 0x20)))
            return;
        ++m_Position;
    }
}

// Skips blanks, then takes one of three ways: finish a carried token, go on inside an open bracket
// range, or choose by the bytes at hand. The scan routines move m_ScanPos only; m_Position follows
// once the token is complete.
uint8_t TFountainParser::NextToken()
{
    if (!m_TablesReady)
        InitDispatchTables();
    SkipBlanks();
    m_ScanPos = m_TokenStart = m_Position;
    // Holds for this one token, even after ContinueToken clears the carried kind; ScanQuoted and
    // IsReserveWord depend on that.
    m_Continued = m_CarriedKind != 0;
    if (AtRowEnd(m_ScanPos)) {
        m_Kind = TokenKind::Eof;
    } else if (m_CarriedKind != 0) {
        ContinueToken();
    } else {
        if (m_BracketIndex >= 0)
            ScanBracket();
        else
            DispatchToken();
        // A routine of a descendant that consumes nothing would give the same token forever.
        if (m_Kind != TokenKind::Eof && m_ScanPos <= m_TokenStart)
            m_ScanPos = NextChar(m_TokenStart);
    }
    // Routines may step two bytes at a time, so the end is held between the token start and the
    // end of the text.
    m_Position = std::clamp(m_ScanPos, m_TokenStart, m_Text.size());
    m_ScanPos = m_Position;
    return m_Kind;
}

// Finishes a token begun in the row before. A positive m_CarryLength gives the exact end of the
// piece; with zero, the routine for the carried kind scans to find it.
void TFountainParser::ContinueToken()
{
    const uint8_t carried = m_CarriedKind;
    if (m_CarryLength > 0) {
        m_Kind = carried;
        // The piece is counted from the start of the row, blanks that were skipped included.
        const size_t end = std::min(static_cast<size_t>(m_CarryLength), m_Text.size());
        // With a carry length of 2 and three leading blanks, m_ScanPos is already 3 and must not
        // move back to 2; the piece is then empty.
        m_ScanPos = std::max(m_ScanPos, end);
        // Only the tail of a right bracket is left in this row, so the range closes here. Its
        // index is saved to m_TokenBracket before being cleared.
        if (carried == TokenKind::Bracket) {
            m_TokenBracket = m_BracketIndex;
            m_BracketIndex = -1;
        }
    } else {
        (this->*m_KindTable[carried])();
    }
    m_CarriedKind = 0;
    m_CarryLength = 0;
}

void TFountainParser::DispatchToken()
{
    // Only -1 allows a new bracket to open; with any other negative index tokens go straight to
    // the byte table.
    if (m_BracketIndex == -1 && IsBracketStart())
        ScanBracket();
    else
        RunByteTable();
}

// Looks up the text from m_TokenStart to m_ScanPos, so it must be called before the next token is
// read. A continued piece is refused, as it holds only part of a word.
bool TFountainParser::IsReserveWord()
{
    if (m_Continued || m_Kind == TokenKind::Eof || m_Kind == TokenKind::Bracket || m_Kind == TokenKind::Comment)
        return false;
    const size_t end = std::min(m_ScanPos, m_Text.size());
    if (end <= m_TokenStart)
        return false;
    return m_Fountain->ReserveWordList().IndexOf(m_Text.substr(m_TokenStart, end - m_TokenStart)) >= 0;
}

void TFountainParser::CheckReserveWord(uint8_t& kind)
{
    if (IsReserveWord())
        kind = TokenKind::ReserveWord;
}

bool TFountainParser::IsBracketStart()
{
    const TFountainBracketCollection& brackets = m_Fountain->Brackets();
    for (int i = 0; i < brackets.Count(); ++i) {
        const std::string& left = brackets.Items(i).LeftBracket();
        if (MatchesAt(m_ScanPos, left)) {
            m_BracketIndex = i;
            m_ScanPos += left.size();
            return true;
        }
    }
    return false;
}

void TFountainParser::ScanBracket()
{
    const TFountainBracketCollection& brackets = m_Fountain->Brackets();
    // The index may come from a row record, so it is checked against the collection before use.
    if (m_BracketIndex < 0 || m_BracketIndex >= brackets.Count()
        || brackets.Items(m_BracketIndex).RightBracket().empty()) {
        m_Kind = TokenKind::Eof;
        return;
    }
    m_Kind = TokenKind::Bracket;
    // Kept apart because m_BracketIndex falls back to -1 on closing, while UpdateRowAttribute
    // still needs to know which bracket the token belonged to.
    m_TokenBracket = m_BracketIndex;
    const std::string& right = brackets.Items(m_BracketIndex).RightBracket();
    // When the row ends before the right bracket, m_BracketIndex stays set and the range goes on
    // with the next token or row.
    while (!AtRowEnd(m_ScanPos)) {
        if (MatchesAt(m_ScanPos, right)) {
            m_ScanPos += right.size();
            m_BracketIndex = -1;
            return;
        }
        StepChar();
    }
}

bool TFountainParser::IsMail()
{
    const unsigned char first = Cur();
    if (AtRowEnd(m_ScanPos) || !MailChars.Contains(first) || first == '@')
        return false;
    bool atSeen = false;
    for (size_t p = m_ScanPos + 1;; ++p) {
        const unsigned char b = At(p);  // 0 at the end of the row, which is no mail character
        if (!MailChars.Contains(b))
            return false;
        if (b == '@') {
            atSeen = true;
        } else if (b == '.' && atSeen) {
            m_ScanPos = p + 1;
            return true;
        }
    }
}

void TFountainParser::ScanMail()
{
    m_Kind = TokenKind::Mail;
    while (MailChars.Contains(Cur()))
        ++m_ScanPos;
}

// The forms in "<" and ">" leave m_ScanPos on that character, because ScanLink chooses its ending
// rule by it. The bare schemes are passed over instead, so ScanLink starts after the colon. The
// comparison is case-sensitive.
bool TFountainParser::IsLink()
{
    const std::string_view rest = m_Text.substr(std::min(m_ScanPos, m_Text.size()));
    const auto passOver = [&](std::string_view prefix) {
        if (!rest.starts_with(prefix))
            return false;
        m_ScanPos += prefix.size();
        return true;
    };
    switch (Cur()) {
    case '<': {
        std::string_view prefix;
        switch (At(m_ScanPos + 1)) {
        case 'b': prefix = "<becky:"; break;
        case 'e': prefix = "<exec:"; break;
        case 'f': prefix = "<file:"; break;
        case 'h': prefix = "<http:"; break;
        case 'm': prefix = "<ms-help:"; break;
        case 'n': prefix = "<node:"; break;
        case 'o': prefix = "<open:"; break;
        default: return false;
        }
        return rest.starts_with(prefix);
    }
    case '>':
        return NodeLinkGt3Enabled && rest.starts_with(">>> ");
    case 'f':
        return passOver("ftp:");
    case 'h':
        // Only a matching prefix moves m_ScanPos, so a failed first test leaves the second one the
        // same starting point.
        return passOver("http:") || passOver("https:");
    case 'm':
        return passOver("ms-help:");
    default:
        return false;
    }
}

// A ">" link runs up to a control character or the row end, spaces included. A "<" link ends with
// its ">" or at the same limits, and other links last as long as UrlChars allows.
void TFountainParser::ScanLink()
{
    m_Kind = TokenKind::Link;
    switch (Cur()) {
    case '>':
        while (Cur() >= 0x20)
            StepChar();
        break;
    case '<':
        while (Cur() >= 0x20 && Cur() != '>')
            StepChar();
        if (Cur() == '>')
            ++m_ScanPos;
        break;
    default:
        while (!AtRowEnd(m_ScanPos) && UrlChars.Contains(Cur()))
            ++m_ScanPos;
        break;
    }
}

void TFountainParser::ScanReserveWord()
{
    // The carried piece is scanned by its first byte like a new token, then the kind is put back,
    // since the piece alone would not be found in the word list.
    RunByteTable();
    m_Kind = TokenKind::ReserveWord;
}

void TFountainParser::ScanNull()
{
    m_Kind = TokenKind::Eof;
}

void TFountainParser::ScanTab()
{
    m_Kind = TokenKind::Tab;
    if (!AtRowEnd(m_ScanPos))
        StepChar();
}

void TFountainParser::ScanLF()
{
    m_Kind = TokenKind::Eof;
    if (Cur() == '\n')
        ++m_ScanPos;
}

void TFountainParser::ScanCR()
{
    m_Kind = TokenKind::Eof;
    if (Cur() == '\r') {
        ++m_ScanPos;
        if (Cur() == '\n')
            ++m_ScanPos;
    }
}

void TFountainParser::ScanLineComment()
{
    m_Kind = TokenKind::Comment;
    // Single-byte steps are enough: trail bytes start at 0x40, so none can look like a row end.
    while (!AtRowEnd(m_ScanPos))
        ++m_ScanPos;
}

void TFountainParser::ScanHex()
{
    m_Kind = TokenKind::Hex;
    while (IsHexDigit(Cur()))
        ++m_ScanPos;
}

void TFountainParser::ScanExponent()
{
    ++m_ScanPos;  // "E" or "e", kept even when no digit follows
    if (Cur() == '+' || Cur() == '-')
        ++m_ScanPos;
    while (IsDigit(Cur()))
        ++m_ScanPos;
}

// Takes digits, an optional fraction and an optional exponent. "1.5e+3" is one Float of six bytes:
// the digit, the dot, the 5, then ScanExponent takes "e+3".
void TFountainParser::ScanNumber()
{
    m_Kind = TokenKind::Integer;
    while (IsDigit(Cur()))
        ++m_ScanPos;
    if (Cur() == '.') {
        m_Kind = TokenKind::Float;
        const size_t dot = m_ScanPos++;
        if (IsDigit(Cur())) {
            while (IsDigit(Cur()))
                ++m_ScanPos;
            if (Cur() == 'E' || Cur() == 'e')
                ScanExponent();
        } else if (Cur() == 'E' || Cur() == 'e') {
            ScanExponent();
        } else {
            // Neither a digit nor an exponent follows the dot, so it is given back and starts the
            // next token, as in "1..5".
            m_ScanPos = dot;
        }
    } else if (Cur() == 'E' || Cur() == 'e') {
        m_Kind = TokenKind::Float;
        ++m_ScanPos;
        // Without a fraction the sign is taken only when a digit follows: "2e-7" is one token,
        // while "2e-x" stops after "2e". ScanExponent, used after a dot, takes the sign in either
        // case.
        if ((Cur() == '+' || Cur() == '-') && IsDigit(At(m_ScanPos + 1)))
            ++m_ScanPos;
        while (IsDigit(Cur()))
            ++m_ScanPos;
    }
}

void TFountainParser::ScanIdentifier()
{
    m_Kind = TokenKind::Word;
    while (IsWordChar(Cur()))
        ++m_ScanPos;
}

void TFountainParser::ScanDBSymbol()
{
    m_Kind = TokenKind::DBSymbol;
    const unsigned char lead = Cur();
    const unsigned char trail = At(m_ScanPos + 1);
    // A carried symbol may resume on a character of another kind. Nothing is consumed then, and
    // the next call to NextToken scans that character afresh.
    if (lead == 0x81 || InRange(lead, 0x84, 0x87) || (lead == 0x83 && InRange(trail, 0x97, 0xF0))
        || (lead == 0x82 && IsSymbolTrail82(trail)))
        StepChar();
}

void TFountainParser::ScanDBChar()
{
    // A byte alone keeps the kind of the token before it; at the start of a row that would be
    // the end-of-row kind, so it becomes a symbol.
    const auto keepKind = [this] {
        if (m_Kind == TokenKind::Eof)
            m_Kind = TokenKind::Symbol;
    };
    const unsigned char lead = Cur();
    // Reached when a carried run resumes in a row that begins with some other byte.
    if (lead != 0x82 && lead != 0x83) {
        StepChar();
        keepKind();
        return;
    }
    const unsigned char trail = At(m_ScanPos + 1);
    // At the end of the text the second byte reads as 0, which none of the tests accept, so a lone
    // lead byte ends a run.
    const auto pairAt = [this](size_t p, unsigned char first, auto&& secondOk) {
        return At(p) == first && secondOk(At(p + 1));
    };
    // These pairs continue a kana run but cannot start one, because lead byte 0x81 is dispatched
    // to ScanDBSymbol. The two 0x81 pairs allowed among wide digits work alike: 82 4F 81 44 82 50
    // is one WideDigits token of six bytes.
    const auto isMark = [](unsigned char t) { return t == 0x5B || t == 0x7C; };
    const auto run = [&](auto&& continues) {
        m_ScanPos += 2;
        while (continues(m_ScanPos))
            m_ScanPos += 2;
    };
    if (lead == 0x82 && IsWideDigitTrail(trail)) {
        m_Kind = TokenKind::WideDigits;
        run([&](size_t p) {
            return pairAt(p, 0x82, IsWideDigitTrail) || pairAt(p, 0x81, [](unsigned char t) { return t == 0x43 || t == 0x44; });
        });
    } else if (lead == 0x82 && IsWideLetterTrail(trail)) {
        m_Kind = TokenKind::WideLetters;
        run([&](size_t p) { return pairAt(p, 0x82, IsWideLetterTrail); });
    } else if (lead == 0x82 && IsHiraganaTrail(trail)) {
        m_Kind = TokenKind::Hiragana;
        run([&](size_t p) { return pairAt(p, 0x82, IsHiraganaTrail) || pairAt(p, 0x81, isMark); });
    } else if (lead == 0x83 && IsKatakanaTrail(trail)) {
        m_Kind = TokenKind::Katakana;
        run([&](size_t p) { return pairAt(p, 0x83, IsKatakanaTrail) || pairAt(p, 0x81, isMark); });
    } else if ((lead == 0x82 && IsSymbolTrail82(trail)) || (lead == 0x83 && win::IsDBCSTrailByte(trail))) {
        m_Kind = TokenKind::DBSymbol;
        m_ScanPos += 2;
    } else {
        // No trail byte follows: the lead byte stands alone.
        ++m_ScanPos;
        keepKind();
    }
}

void TFountainParser::ScanKanji()
{
    m_Kind = TokenKind::Kanji;
    for (;;) {
        const unsigned char b = Cur();
        if (!(InRange(b, 0x88, 0x9F) || InRange(b, 0xE0, 0xFC)))
            return;
        ++m_ScanPos;
        // A following byte below 0x40 cannot be a trail byte, so the lead byte is taken alone and
        // the loop judges the next byte by itself.
        if (Cur() >= 0x40)
            ++m_ScanPos;
    }
}

void TFountainParser::ScanKanaSymbol()
{
    m_Kind = TokenKind::KanaSymbol;
    if (InRange(Cur(), 0xA1, 0xA5))
        ++m_ScanPos;
}

void TFountainParser::ScanKana()
{
    m_Kind = TokenKind::Kana;
    while (InRange(Cur(), 0xA6, 0xDF))
        ++m_ScanPos;
}

void TFountainParser::ScanSymbol()
{
    m_Kind = TokenKind::Symbol;
    if (!AtRowEnd(m_ScanPos))
        StepChar();
}

void TFountainParser::ScanQuoted(char quote, uint8_t kind)
{
    m_Kind = kind;
    // A new token begins on its opening quote, which must be passed before looking for the closing
    // one. A continued piece has no opening quote, and its first character may already be the
    // close.
    if (!m_Continued && !AtRowEnd(m_ScanPos))
        StepChar();
    while (!AtRowEnd(m_ScanPos)) {
        if (Cur() == static_cast<unsigned char>(quote)) {
            // A doubled quote stands for a quote inside the text. In 'it''s' the pair at offsets 3
            // and 4 is passed over, and the quote at offset 6 ends the token. Without a closing
            // quote the token takes the rest of the row.
            if (At(m_ScanPos + 1) != static_cast<unsigned char>(quote)) {
                ++m_ScanPos;
                return;
            }
            m_ScanPos += 2;
            continue;
        }
        StepChar();
    }
}

void TFountainParser::ScanSingleQuoted()
{
    ScanQuoted('\'', TokenKind::SingleQuoted);
}

void TFountainParser::ScanDoubleQuoted()
{
    ScanQuoted('"', TokenKind::DoubleQuoted);
}

// Kinds whose own routine finds their end in the next row. UpdateRowAttribute carries them by kind
// alone, without a length.
TByteSet TFountainParser::GetNoSplitKinds() const
{
    return TByteSet().Include(TokenKind::Comment).Include(TokenKind::SingleQuoted).Include(TokenKind::DoubleQuoted);
}

TByteSet TFountainParser::GetLineEndKinds() const
{
    return TByteSet().Include(TokenKind::Comment);
}

// Compares without regard to case and moves past the word only on success. The byte after it must
// be a delimiter, and the word must end on a character boundary.
bool TFountainParser::IsWord(std::string_view word)
{
    if (word.empty() || m_ScanPos > m_Text.size() || word.size() > m_Text.size() - m_ScanPos)
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (UpperCaseTable[At(m_ScanPos + i)] != UpperCaseTable[static_cast<unsigned char>(word[i])])
            return false;
    const size_t end = m_ScanPos + word.size();
    if (!WordDelimiters.Contains(At(end)))
        return false;
    size_t p = m_ScanPos;
    while (p < end)
        p = NextChar(p);
    if (p != end)
        return false;
    m_ScanPos = end;
    return true;
}

// The record comes in describing the start of this row and leaves describing the start of the
// next, so rows have to be handled in order. If "abcdef" is wrapped and "gh ij" follows, the
// joined word ends at 8 with rowLen 6, so the next row gets kind Word and length 2.
void TFountainParser::UpdateRowAttribute(int row, const TFountainRows& rows, TRowAttributeData& record)
{
    const bool wrapped = record.RowAttribute == kRowWrapped;
    if (record.CarriedKind != 0 && GetLineEndKinds().Contains(record.CarriedKind)) {
        // A comment goes on through wrapped rows and ends at the real line break.
        if (!wrapped) {
            record.CarriedKind = 0;
            record.CarryLength = 0;
        }
        return;
    }
    std::string text = rows.RowText(row);
    // An empty row or one of spaces only leaves the record unchanged, so an open bracket or
    // carried token passes through it.
    if (text.find_first_not_of(' ') == std::string::npos)
        return;
    const size_t rowLen = text.size();
    const bool hasNext = row + 1 < rows.RowCount();
    // A token that crosses the wrap point is seen whole.
    if (wrapped && hasNext)
        text += rows.RowText(row + 1);

    int32_t keptBracket = record.BracketIndex;
    int32_t keptState = record.State;
    uint8_t lastKind = TokenKind::Eof;
    bool crossed = false;
    SetSource(text, record);
    for (;;) {
        const uint8_t kind = NextToken();
        lastKind = kind;
        record.BracketIndex = m_BracketIndex;
        if (kind == TokenKind::Bracket)
            keptBracket = m_TokenBracket;
        keptState = m_State;
        // A token ending exactly at rowLen does not cross. Without a joined next row the position
        // cannot exceed rowLen, so crossed stays false.
        if (m_Position > rowLen) {
            crossed = true;
            break;
        }
        // State and PrevKind are stored only for tokens that end within this row, whereas the
        // bracket index above already includes the crossing token.
        record.State = m_State;
        record.PrevKind = m_PrevKind;
        if (kind == TokenKind::Eof)
            break;
    }
    record.CarryLength = 0;
    record.CarriedKind = 0;
    if (!crossed)
        return;
    if (m_TokenStart >= rowLen) {
        // The next row scans that token itself.
        record.BracketIndex = -1;
        return;
    }
    const size_t end = m_Position;
    const auto piece = static_cast<int32_t>(end - rowLen);
    record.State = keptState;
    if (lastKind == TokenKind::Bracket) {
        // If the index is still set, the range stays open past the next row and the index alone is
        // enough to resume it.
        if (record.BracketIndex == -1) {
            // The range closes in the next row; when its right bracket is cut, the next row
            // starts by closing it.
            record.BracketIndex = keptBracket;
            const TFountainBracketCollection& brackets = m_Fountain->Brackets();
            if (keptBracket >= 0 && keptBracket < brackets.Count()
                && static_cast<size_t>(piece) < brackets.Items(keptBracket).RightBracket().size()) {
                record.CarriedKind = TokenKind::Bracket;
                record.CarryLength = piece;
            }
        }
        return;
    }
    uint8_t kind = lastKind;
    // The scan positions still mark the crossing token, so the whole word is looked up here;
    // neither of its halves would match.
    CheckReserveWord(kind);
    record.CarriedKind = kind;
    if (kind == TokenKind::Eof || GetNoSplitKinds().Contains(kind))
        return;
    const bool toEnd = end >= m_Text.size();
    const bool nextWrapped = hasNext && rows.RowAttribute(row + 1) == kRowWrapped;
    // A token that fills the next row, itself wrapped, may reach a third row. The length then
    // stays 0, so the next row scans by kind and works out its own carry.
    if (!(toEnd && nextWrapped))
        record.CarryLength = piece;
}

} // namespace orrelin
