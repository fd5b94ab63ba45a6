// The JSP scheme: markup plus server-side elements.

#include "editors/fountains/JSPFountain.h"

namespace orrelin {

namespace {

bool IsJspNameChar(unsigned char b)
{
    return ascii::IsLetter(b) || ascii::IsDigit(b) || b == '_' || b == '-' || b == ':' || b == '.';
}

} // namespace

void TJSPFountain::CreateColors()
{
    TMarkupFountain::CreateColors();
    m_Script = &AddColor("Script");
    m_Comment = &AddColor("Comment");
    KindColors().Set(JspKind::Script, *m_Script);
    KindColors().Set(JspKind::Comment, *m_Comment);
}

std::unique_ptr<TFountainParser> TJSPFountain::CreateParser()
{
    return std::make_unique<TJSPFountainParser>(this);
}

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
    SetJspState(ScanPast("--%>") ? jsNone : jsComment);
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
    } else if (ascii::IsLetter(c) || c == '_') {
        m_Kind = state == jsDirective ? MarkupKind::TagElement : MarkupKind::TagAttribute;
        while (IsJspNameChar(Cur()))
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
    const char close = static_cast<char>(quote);
    if (ScanPast(std::string_view(&close, 1)))
        SetJspState(jsDirectiveAttrs);
    else
        SetJspState(quote == '"' ? jsDirectiveDouble : jsDirectiveSingle);
}

} // namespace orrelin
