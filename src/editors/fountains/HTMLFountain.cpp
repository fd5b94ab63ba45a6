// Tag scanning and the HTML schemes.

#include "editors/fountains/HTMLFountain.h"

namespace orrelin {

namespace {

// Colons and at signs count, so "xml:lang" and "@click" are each one name.
bool IsNameStart(unsigned char b) { return ascii::IsLetter(b) || b == '_' || b == ':' || b == '@'; }
// Digits, hyphens and dots may continue a name but not start it: "data-id" is one name, while "-x"
// does not begin one.
bool IsNameChar(unsigned char b) { return IsNameStart(b) || ascii::IsDigit(b) || b == '-' || b == '.'; }

} // namespace

// TMarkupParser ------------------------------------------------------------------------------

void TMarkupParser::SetSource(std::string_view text, const TRowAttributeData& record)
{
    TFountainParser::SetSource(text, record);
    // The mark is an offset into the current text. Left over from an earlier row, it would hide
    // addresses in the new one.
    m_NoMailUntil = 0;
}

bool TMarkupParser::IsMail()
{
    if (m_ScanPos < m_NoMailUntil)
        return false;
    if (TFountainParser::IsMail())
        return true;
    const unsigned char first = Cur();
    // A run that starts with "@" sets no mark, so the bytes after it still get a test of their
    // own.
    if (!MailChars.Contains(first) || first == '@')
        return false;
    // The test looked at the whole run of mail characters after this one and failed at the byte
    // after it; every later start inside the run sees a part of the same run and fails as well.
    size_t end = m_ScanPos + 1;
    while (MailChars.Contains(At(end)))
        ++end;
    // For "abc.def " tested at 0 the mark becomes 7: starts 1 to 6 are refused at once, and the
    // full test runs again from 7.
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

// Because open markup comes first, an address or link inside a tag or comment is not coloured as
// one.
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
        // The search for the end starts behind all four bytes, so the dashes of "<!-->" do not
        // close the comment they open.
        m_ScanPos += 4;
        ScanComment();
        return true;
    }
    // "<b" gives 1, "</b", "<!D" and "<?x" give 2, and "<3" or "< b" stay 0 and become plain
    // symbols. Only the opening is consumed; the name is the next token, scanned in state
    // msTagOpen.
    size_t length = 0;
    if (ascii::IsLetter(next))
        length = 1;
    else if ((next == '/' || next == '!' || next == '?') && ascii::IsLetter(At(m_ScanPos + 2)))
        length = 2;
    if (length == 0)
        return false;
    m_Kind = MarkupKind::TagColor;
    m_ScanPos += length;
    SetMarkupState(msTagOpen);
    return true;
}

// Looks ahead with p and moves m_ScanPos only on success. In "&#x7B;" the digits start at 3, the
// semicolon is at 5 and the token ends at 6. "&#;" fails for want of digits and "&amp" for want of
// the semicolon. Names are not checked against a list, so "&a1;" passes.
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
        while (hex ? ascii::IsHexDigit(At(p)) : ascii::IsDigit(At(p)))
            ++p;
        if (p == first)
            return false;
    } else {
        if (!ascii::IsLetter(At(p)))
            return false;
        while (ascii::IsLetter(At(p)) || ascii::IsDigit(At(p)))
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
        // Changed before the name is scanned, so that only the first name after the opening is an
        // element and later ones are attributes.
        SetMarkupState(msTag);
        if (IsNameStart(Cur())) {
            ScanName(MarkupKind::TagElement);
            return;
        }
        ScanInTag();
        return;
    case msTagValue:
        // Handled here because ScanInTag would first set msTag, and the value after the tab would
        // then be read as an attribute name.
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
    // The default for every branch; those that leave the tag or expect a value set another state
    // afterwards. For <a href="x"> the states run msTagOpen, msTag, msTagValue, msTag, msText.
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
    // Runs last because it can replace the kind just set when the name is a reserved word.
    CheckReserveWord(m_Kind);
}

void TMarkupParser::ScanComment()
{
    m_Kind = MarkupKind::Comment;
    // Without the closing mark the state stays msComment, and ScanMarkupConstruct resumes the
    // comment on the next row.
    SetMarkupState(ScanPast("-->", true) ? msText : msComment);
}

// The state left behind tells which quote is still open, so an apostrophe inside a double-quoted
// value does not end it, even on a later row. When resuming, `opening` is false and no byte is
// skipped.
void TMarkupParser::ScanQuotedValue(unsigned char quote, bool opening)
{
    m_Kind = MarkupKind::QuotedValue;
    if (opening)
        ++m_ScanPos;
    const char close = static_cast<char>(quote);
    if (ScanPast(std::string_view(&close, 1), true))
        SetMarkupState(msTag);
    else
        SetMarkupState(quote == '"' ? msDoubleQuoted : msSingleQuoted);
}

void TMarkupParser::ScanUnquotedValue()
{
    m_Kind = MarkupKind::TagAttributeValue;
    // A slash does not stop the value: in <a href=x/> it is "x/", and ">" then closes the tag.
    while (!RunEnds(m_ScanPos) && Cur() > ' ' && Cur() != '>')
        StepChar();
    SetMarkupState(msTag);
}

// TMarkupFountain ----------------------------------------------------------------------------

void TMarkupFountain::CreateColors()
{
    // The pointers are null until this has run, so the colour accessors must not be used earlier.
    TSchemeFountain::CreateColors();
    m_Ampersand = &AddColor("Ampersand");
    m_Mail = &AddColor("Mail");
    m_Str = &AddColor("Str");
    m_TagAttribute = &AddColor("TagAttribute");
    m_TagAttributeValue = &AddColor("TagAttributeValue");
    m_TagColor = &AddColor("TagColor");
    m_TagElement = &AddColor("TagElement");
    m_Url = &AddColor("Url");
    SetMarkupKindColors(KindColors(), {.Ampersand = *m_Ampersand, .TagAttribute = *m_TagAttribute,
                                       .TagAttributeValue = *m_TagAttributeValue, .TagColor = *m_TagColor,
                                       .TagElement = *m_TagElement, .QuotedValue = *m_Str});
    KindColors().Set(TokenKind::Link, *m_Url);
    KindColors().Set(TokenKind::Mail, *m_Mail);
}

// THTMLFountain ------------------------------------------------------------------------------

std::unique_ptr<TFountainParser> THTMLFountain::CreateParser()
{
    return std::make_unique<THTMLFountainParser>(this);
}

// T_HtmlFountain -----------------------------------------------------------------------------

void T_HtmlFountain::CreateColors()
{
    THTMLFountain::CreateColors();
    // Ank is not tied to a kind in the table; T_HTMLFountainParser::GetTokenColor applies it.
    m_Ank = &AddColor("Ank");
}

std::unique_ptr<TFountainParser> T_HtmlFountain::CreateParser()
{
    return std::make_unique<T_HTMLFountainParser>(this);
}

// The inherited colour goes first, so tags, links and addresses keep theirs. The range test relies
// on the numeric order of the kinds from WideDigits to Kana; renumbering them would change what
// Ank covers.
TFountainColor* T_HTMLFountainParser::GetTokenColor()
{
    if (TFountainColor* inherited = THTMLFountainParser::GetTokenColor())
        return inherited;
    const uint8_t kind = Kind();
    if (kind == TokenKind::Word || kind == TokenKind::DBSymbol || (kind >= TokenKind::WideDigits && kind <= TokenKind::Kana))
        return &m_Html.Ank();
    return nullptr;
}

} // namespace orrelin
