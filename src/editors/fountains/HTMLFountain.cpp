// Tag scanning and the HTML schemes.

#include "editors/fountains/HTMLFountain.h"

namespace orrelin {

namespace {

bool IsAsciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool IsDigit(unsigned char b) { return b >= '0' && b <= '9'; }
bool IsHexDigit(unsigned char b) { return IsDigit(b) || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f'); }
bool IsNameStart(unsigned char b) { return IsAsciiLetter(b) || b == '_' || b == ':' || b == '@'; }
bool IsNameChar(unsigned char b) { return IsNameStart(b) || IsDigit(b) || b == '-' || b == '.'; }

} // namespace

// TMarkupParser ------------------------------------------------------------------------------

void TMarkupParser::SetSource(std::string_view text, const TRowAttributeData& record)
{
    TFountainParser::SetSource(text, record);
    m_NoMailUntil = 0;
}

bool TMarkupParser::IsMail()
{
    if (m_ScanPos < m_NoMailUntil)
        return false;
    if (TFountainParser::IsMail())
        return true;
    const unsigned char first = Cur();
    if (!MailChars.Contains(first) || first == '@')
        return false;
    // The test looked at the whole run of mail characters after this one and failed at the byte
    // after it; every later start inside the run sees a part of the same run and fails as well.
    size_t end = m_ScanPos + 1;
    while (MailChars.Contains(At(end)))
        ++end;
    m_NoMailUntil = end;
    return false;
}

void TMarkupParser::InitDispatchTables()
{
    TFountainParser::InitDispatchTables();
    m_ByteTable['<'] = static_cast<ScanMethod>(&TMarkupParser::ScanTagOpen);
    m_ByteTable['&'] = static_cast<ScanMethod>(&TMarkupParser::ScanCharReference);
}

void TMarkupParser::SkipBlanks()
{
    const int32_t state = MarkupState();
    if (state == msComment || state == msDoubleQuoted || state == msSingleQuoted)
        return;
    TFountainParser::SkipBlanks();
}

void TMarkupParser::DispatchMarkup()
{
    if (InMarkupConstruct())
        ScanMarkupConstruct();
    else if (IsMail())
        ScanMail();
    else if (IsLink())
        ScanLink();
    else
        TFountainParser::DispatchToken();
}

bool TMarkupParser::TryTagOpen()
{
    if (Cur() != '<')
        return false;
    const unsigned char next = At(m_ScanPos + 1);
    if (next == '!' && MatchesAt(m_ScanPos, "<!--")) {
        m_ScanPos += 4;
        ScanComment();
        return true;
    }
    size_t length = 0;
    if (IsAsciiLetter(next))
        length = 1;
    else if ((next == '/' || next == '!' || next == '?') && IsAsciiLetter(At(m_ScanPos + 2)))
        length = 2;
    if (length == 0)
        return false;
    m_Kind = MarkupKind::TagColor;
    m_ScanPos += length;
    SetMarkupState(msTagOpen);
    return true;
}

bool TMarkupParser::TryCharReference()
{
    if (Cur() != '&')
        return false;
    size_t p = m_ScanPos + 1;
    if (At(p) == '#') {
        ++p;
        const bool hex = At(p) == 'x' || At(p) == 'X';
        if (hex)
            ++p;
        const size_t first = p;
        while (hex ? IsHexDigit(At(p)) : IsDigit(At(p)))
            ++p;
        if (p == first)
            return false;
    } else {
        if (!IsAsciiLetter(At(p)))
            return false;
        while (IsAsciiLetter(At(p)) || IsDigit(At(p)))
            ++p;
    }
    if (At(p) != ';')
        return false;
    m_Kind = MarkupKind::Ampersand;
    m_ScanPos = p + 1;
    return true;
}

void TMarkupParser::ScanTagOpen()
{
    if (!TryTagOpen())
        ScanSymbol();
}

void TMarkupParser::ScanCharReference()
{
    if (!TryCharReference())
        ScanSymbol();
}

void TMarkupParser::ScanMarkupConstruct()
{
    switch (MarkupState()) {
    case msComment:
        ScanComment();
        return;
    case msDoubleQuoted:
        ScanQuotedValue('"', false);
        return;
    case msSingleQuoted:
        ScanQuotedValue('\'', false);
        return;
    case msTagOpen:
        SetMarkupState(msTag);
        if (IsNameStart(Cur())) {
            ScanName(MarkupKind::TagElement);
            return;
        }
        ScanInTag();
        return;
    case msTagValue:
        if (Cur() == '\t') {
            ScanTab();
        } else if (Cur() == '"' || Cur() == '\'' || Cur() == '>') {
            ScanInTag();
        } else {
            ScanUnquotedValue();
        }
        return;
    default:
        ScanInTag();
        return;
    }
}

void TMarkupParser::ScanInTag()
{
    SetMarkupState(msTag);
    const unsigned char c = Cur();
    const unsigned char next = At(m_ScanPos + 1);
    m_Kind = MarkupKind::TagColor;
    if (c == '\t') {
        ScanTab();
    } else if (c == '>') {
        ++m_ScanPos;
        SetMarkupState(msText);
    } else if ((c == '/' || c == '?') && next == '>') {
        m_ScanPos += 2;
        SetMarkupState(msText);
    } else if (c == '=') {
        ++m_ScanPos;
        SetMarkupState(msTagValue);
    } else if (c == '"' || c == '\'') {
        ScanQuotedValue(c, true);
    } else if (c == '<' && TryTagOpen()) {
        // An unclosed tag followed by another: the new one takes over.
    } else if (IsNameStart(c)) {
        ScanName(MarkupKind::TagAttribute);
    } else {
        StepChar();
    }
}

void TMarkupParser::ScanName(uint8_t kind)
{
    m_Kind = kind;
    while (IsNameChar(Cur()))
        ++m_ScanPos;
    CheckReserveWord(m_Kind);
}

void TMarkupParser::ScanComment()
{
    m_Kind = MarkupKind::Comment;
    while (!RunEnds(m_ScanPos)) {
        if (MatchesAt(m_ScanPos, "-->")) {
            m_ScanPos += 3;
            SetMarkupState(msText);
            return;
        }
        StepChar();
    }
    SetMarkupState(msComment);
}

void TMarkupParser::ScanQuotedValue(unsigned char quote, bool opening)
{
    m_Kind = MarkupKind::QuotedValue;
    if (opening)
        ++m_ScanPos;
    while (!RunEnds(m_ScanPos)) {
        if (Cur() == quote) {
            ++m_ScanPos;
            SetMarkupState(msTag);
            return;
        }
        StepChar();
    }
    SetMarkupState(quote == '"' ? msDoubleQuoted : msSingleQuoted);
}

void TMarkupParser::ScanUnquotedValue()
{
    m_Kind = MarkupKind::TagAttributeValue;
    while (!RunEnds(m_ScanPos) && Cur() > ' ' && Cur() != '>')
        StepChar();
    SetMarkupState(msTag);
}

// THTMLFountain ------------------------------------------------------------------------------

void THTMLFountain::CreateColors()
{
    TFountain::CreateColors();
    m_Ampersand = CreateFountainColor();
    m_Mail = CreateFountainColor();
    m_Str = CreateFountainColor();
    m_TagAttribute = CreateFountainColor();
    m_TagAttributeValue = CreateFountainColor();
    m_TagColor = CreateFountainColor();
    m_TagElement = CreateFountainColor();
    m_Url = CreateFountainColor();
}

void THTMLFountain::ForEachColor(const ColorVisitor& visit)
{
    TFountain::ForEachColor(visit);
    visit("Ampersand", *m_Ampersand);
    visit("Mail", *m_Mail);
    visit("Str", *m_Str);
    visit("TagAttribute", *m_TagAttribute);
    visit("TagAttributeValue", *m_TagAttributeValue);
    visit("TagColor", *m_TagColor);
    visit("TagElement", *m_TagElement);
    visit("Url", *m_Url);
}

std::unique_ptr<TFountainParser> THTMLFountain::CreateParser()
{
    return std::make_unique<THTMLFountainParser>(this);
}

THTMLFountainParser::THTMLFountainParser(THTMLFountain* fountain) : TMarkupParser(fountain), m_Html(fountain) {}

TFountainColor* THTMLFountainParser::GetTokenColor()
{
    switch (m_Kind) {
    case TokenKind::Bracket: {
        TFountainBracketCollection& brackets = Fountain().Brackets();
        return m_TokenBracket >= 0 && m_TokenBracket < brackets.Count() ? &brackets.Items(m_TokenBracket).ItemColor()
                                                                          : nullptr;
    }
    case TokenKind::ReserveWord:
        return &Fountain().Reserve();
    case TokenKind::Link:
        return &m_Html->Url();
    case TokenKind::Mail:
        return &m_Html->Mail();
    case MarkupKind::TagColor:
    case MarkupKind::Comment:
        return &m_Html->TagColor();
    case MarkupKind::TagElement:
        return &m_Html->TagElement();
    case MarkupKind::TagAttribute:
        return &m_Html->TagAttribute();
    case MarkupKind::TagAttributeValue:
        return &m_Html->TagAttributeValue();
    case MarkupKind::QuotedValue:
        return &m_Html->Str();
    case MarkupKind::Ampersand:
        return &m_Html->Ampersand();
    default:
        return nullptr;
    }
}

// T_HtmlFountain -----------------------------------------------------------------------------

void T_HtmlFountain::CreateColors()
{
    THTMLFountain::CreateColors();
    m_Ank = CreateFountainColor();
}

void T_HtmlFountain::ForEachColor(const ColorVisitor& visit)
{
    THTMLFountain::ForEachColor(visit);
    visit("Ank", *m_Ank);
}

std::unique_ptr<TFountainParser> T_HtmlFountain::CreateParser()
{
    return std::make_unique<T_HTMLFountainParser>(this);
}

T_HTMLFountainParser::T_HTMLFountainParser(T_HtmlFountain* fountain)
    : THTMLFountainParser(fountain), m_System(fountain)
{
}

TFountainColor* T_HTMLFountainParser::GetTokenColor()
{
    if (TFountainColor* inherited = THTMLFountainParser::GetTokenColor())
        return inherited;
    const uint8_t kind = m_Kind;
    if (kind == TokenKind::Word || kind == TokenKind::DBSymbol
        || (kind >= TokenKind::WideDigits && kind <= TokenKind::Kana))
        return &m_System->Ank();
    return nullptr;
}

} // namespace orrelin
