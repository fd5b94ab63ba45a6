// The JSP scheme: markup plus server-side elements.

#include "editors/fountains/JSPFountain.h"

namespace orrelin {

namespace {

bool IsAsciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool IsNameChar(unsigned char b)
{
    return IsAsciiLetter(b) || (b >= '0' && b <= '9') || b == '_' || b == '-' || b == ':' || b == '.';
}

} // namespace

void TJSPFountain::CreateColors()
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
    m_Script = CreateFountainColor();
    m_Comment = CreateFountainColor();
}

void TJSPFountain::ForEachColor(const ColorVisitor& visit)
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
    visit("Script", *m_Script);
    visit("Comment", *m_Comment);
}

std::unique_ptr<TFountainParser> TJSPFountain::CreateParser()
{
    return std::make_unique<TJSPFountainParser>(this);
}

TJSPFountainParser::TJSPFountainParser(TJSPFountain* fountain) : TMarkupParser(fountain), m_Jsp(fountain) {}

void TJSPFountainParser::SkipBlanks()
{
    const int32_t state = JspState();
    if (state == jsComment || state == jsDirectiveDouble || state == jsDirectiveSingle)
        return;
    if (state != jsNone) {
        TFountainParser::SkipBlanks();
        return;
    }
    TMarkupParser::SkipBlanks();
}

void TJSPFountainParser::DispatchToken()
{
    switch (JspState()) {
    case jsScript:
        ScanScript();
        return;
    case jsComment:
        ScanComment();
        return;
    case jsNone:
        break;
    default:
        ScanDirective();
        return;
    }
    if (IsEmbedStart(m_ScanPos))
        ScanElementStart();
    else
        DispatchMarkup();
}

void TJSPFountainParser::ScanElementStart()
{
    if (MatchesAt(m_ScanPos, "<%--")) {
        m_ScanPos += 4;
        ScanComment();
        return;
    }
    m_Kind = MarkupKind::TagColor;
    m_ScanPos += 2;
    switch (Cur()) {
    case '@':
        ++m_ScanPos;
        SetJspState(jsDirective);
        return;
    case '=':
    case '!':
        ++m_ScanPos;
        break;
    default:
        break;
    }
    SetJspState(jsScript);
}

bool TJSPFountainParser::TryElementEnd()
{
    if (!MatchesAt(m_ScanPos, "%>"))
        return false;
    m_Kind = MarkupKind::TagColor;
    m_ScanPos += 2;
    SetJspState(jsNone);
    return true;
}

void TJSPFountainParser::ScanScript()
{
    if (TryElementEnd())
        return;
    m_Kind = JspKind::Script;
    // "%>" ends the code even inside a Java string: the page compiler looks for nothing else.
    while (!AtRowEnd(m_ScanPos) && !MatchesAt(m_ScanPos, "%>"))
        StepChar();
}

void TJSPFountainParser::ScanComment()
{
    m_Kind = JspKind::Comment;
    while (!AtRowEnd(m_ScanPos)) {
        if (MatchesAt(m_ScanPos, "--%>")) {
            m_ScanPos += 4;
            SetJspState(jsNone);
            return;
        }
        StepChar();
    }
    SetJspState(jsComment);
}

void TJSPFountainParser::ScanDirective()
{
    const int32_t state = JspState();
    if (state == jsDirectiveDouble || state == jsDirectiveSingle) {
        ScanDirectiveValue(state == jsDirectiveDouble ? '"' : '\'', false);
        return;
    }
    if (TryElementEnd())
        return;
    SetJspState(jsDirectiveAttrs);
    const unsigned char c = Cur();
    if (c == '\t') {
        ScanTab();
    } else if (c == '"' || c == '\'') {
        ScanDirectiveValue(c, true);
    } else if (IsAsciiLetter(c) || c == '_') {
        m_Kind = state == jsDirective ? MarkupKind::TagElement : MarkupKind::TagAttribute;
        while (IsNameChar(Cur()))
            ++m_ScanPos;
        CheckReserveWord(m_Kind);
    } else {
        m_Kind = MarkupKind::TagColor;
        StepChar();
    }
}

void TJSPFountainParser::ScanDirectiveValue(unsigned char quote, bool opening)
{
    m_Kind = MarkupKind::QuotedValue;
    if (opening)
        ++m_ScanPos;
    while (!AtRowEnd(m_ScanPos)) {
        if (Cur() == quote) {
            ++m_ScanPos;
            SetJspState(jsDirectiveAttrs);
            return;
        }
        StepChar();
    }
    SetJspState(quote == '"' ? jsDirectiveDouble : jsDirectiveSingle);
}

TFountainColor* TJSPFountainParser::GetTokenColor()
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
        return &m_Jsp->Url();
    case TokenKind::Mail:
        return &m_Jsp->Mail();
    case MarkupKind::TagColor:
    case MarkupKind::Comment:
        return &m_Jsp->TagColor();
    case MarkupKind::TagElement:
        return &m_Jsp->TagElement();
    case MarkupKind::TagAttribute:
        return &m_Jsp->TagAttribute();
    case MarkupKind::TagAttributeValue:
        return &m_Jsp->TagAttributeValue();
    case MarkupKind::QuotedValue:
        return &m_Jsp->Str();
    case MarkupKind::Ampersand:
        return &m_Jsp->Ampersand();
    case JspKind::Script:
        return &m_Jsp->Script();
    case JspKind::Comment:
        return &m_Jsp->Comment();
    default:
        return nullptr;
    }
}

} // namespace orrelin
