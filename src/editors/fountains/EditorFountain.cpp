/*
 * Splits plain text into coloured tokens by a handful of settings and keeps those settings in step
 * with an editor's view. Each colour of the set and each setter reports to the same Changed
 * method, which either tells the listeners or, during AssignView, notes that one notice is due.
 * The parser keeps a reference to the scheme and reads the settings while it scans, so the scheme
 * must outlive it. The view colourizer compares the view with its last copy before it hands a call
 * on, so rows and tokens are made with the current settings.
 */
#include "editors/fountains/EditorFountain.h"

#include "platform/win/Codepage932.h"

namespace orrelin {

// TEditorColorSet ----------------------------------------------------------------------------

TEditorColorSet::TEditorColorSet(const std::function<std::unique_ptr<TFountainColor>()>& create)
    : m_Ank(create()), m_Comment(create()), m_DBCS(create()), m_Hit(create()), m_Int(create()), m_Mail(create()),
      m_Reserve(create()), m_Select(create()), m_Str(create()), m_Symbol(create()), m_Url(create())
{
}

// The names are keys: AssignColorsByName matches them against the names in a definition, so a
// changed spelling leaves that colour unset without any error.
void TEditorColorSet::ForEachColor(const ColorVisitor& visit)
{
    visit("Ank", *m_Ank);
    visit("Comment", *m_Comment);
    visit("DBCS", *m_DBCS);
    visit("Hit", *m_Hit);
    visit("Int", *m_Int);
    visit("Mail", *m_Mail);
    visit("Reserve", *m_Reserve);
    visit("Select", *m_Select);
    visit("Str", *m_Str);
    visit("Symbol", *m_Symbol);
    visit("Url", *m_Url);
}

// Each of these assignments can reach the scheme's Changed through the colour's callback, which is
// why AssignView raises m_Assigning first.
void TEditorColorSet::Assign(const ted::TEditorColors& colors)
{
    AssignEditorColor(*m_Ank, colors.Ank);
    AssignEditorColor(*m_Comment, colors.Comment);
    AssignEditorColor(*m_DBCS, colors.DBCS);
    AssignEditorColor(*m_Hit, colors.Hit);
    AssignEditorColor(*m_Int, colors.Int);
    AssignEditorColor(*m_Mail, colors.Mail);
    AssignEditorColor(*m_Reserve, colors.Reserve);
    AssignEditorColor(*m_Select, colors.Select);
    AssignEditorColor(*m_Str, colors.Str);
    AssignEditorColor(*m_Symbol, colors.Symbol);
    AssignEditorColor(*m_Url, colors.Url);
}

// TEditorFountain ----------------------------------------------------------------------------

std::unique_ptr<TFountainColor> TEditorFountain::CreateFountainColor()
{
    return std::make_unique<TFountainColor>([this] { Changed(); });
}

// The lambda goes through CreateFountainColor, so all colours of the set report to this scheme.
// Hit, Reserve and Select get no token kind here; control codes share the colour of symbols.
void TEditorFountain::CreateColors()
{
    TSchemeFountain::CreateColors();
    m_Colors = std::make_unique<TEditorColorSet>([this] { return CreateFountainColor(); });
    TEditorColorSet& c = *m_Colors;
    SetPlainKindColors(KindColors(), {.Ank = c.Ank(), .Comment = c.Comment(), .DBCS = c.DBCS(), .Int = c.Int(),
                                      .Str = c.Str(), .Symbol = c.Symbol()});
    KindColors().Set(kControlCode, c.Symbol());
    KindColors().Set(TokenKind::Link, c.Url());
    KindColors().Set(TokenKind::Mail, c.Mail());
}

void TEditorFountain::Changed()
{
    if (m_Assigning)
        m_ChangedWhileAssigning = true;
    else
        NotifyListeners();
}

// Like the other setters, this goes through Change, so setting an equal value sends no notice:
// "//" on a new scheme does nothing.
void TEditorFountain::SetCommenter(std::string value)
{
    Change(m_Commenter, std::move(value));
}

void TEditorFountain::SetControlCode(bool value)
{
    Change(m_ControlCode, value);
}

void TEditorFountain::SetHexPrefix(std::string value)
{
    Change(m_HexPrefix, std::move(value));
}

void TEditorFountain::SetMail(bool value)
{
    Change(m_Mail, value);
}

void TEditorFountain::SetQuotation(std::string value)
{
    Change(m_Quotation, std::move(value));
}

void TEditorFountain::SetUrl(bool value)
{
    Change(m_Url, value);
}

void TEditorFountain::AssignView(const ted::TEditorViewInfo& view)
{
    m_Assigning = true;
    m_ChangedWhileAssigning = false;
    m_Colors->Assign(view.Colors);
    SetCommenter(view.Commenter);
    SetControlCode(view.ControlCode);
    SetHexPrefix(view.HexPrefix);
    SetMail(view.Mail);
    SetQuotation(view.Quotation);
    SetUrl(view.Url);
    // Lowered before the notice, so that a listener which changes a setting in its callback gets a
    // notice of its own instead of a mark that nobody reads.
    m_Assigning = false;
    if (m_ChangedWhileAssigning)
        NotifyListeners();
}

std::unique_ptr<TFountainParser> TEditorFountain::CreateParser()
{
    return std::make_unique<TEditorFountainParser>(this);
}

// TEditorFountainParser ----------------------------------------------------------------------

TEditorFountainParser::TEditorFountainParser(TEditorFountain* fountain)
    : TSchemeParser(fountain), m_Editor(*fountain)
{
}

// The base fills the tables first, since the entries set here replace some of its own. Tab, line
// feed and carriage return keep the base's entries.
void TEditorFountainParser::InitDispatchTables()
{
    TFountainParser::InitDispatchTables();
    using P = TEditorFountainParser;
    for (unsigned b = 0x01; b < 0x20; ++b) {
        if (b != '\t' && b != '\n' && b != '\r')
            m_ByteTable[b] = Own(&P::ScanControlCode);
    }
    m_ByteTable[0x7F] = Own(&P::ScanControlCode);
    m_KindTable[TEditorFountain::kControlCode] = Own(&P::ScanControlCode);
    m_KindTable[TokenKind::SingleQuoted] = Own(&P::ScanSingleQuotedRest);
    m_KindTable[TokenKind::DoubleQuoted] = Own(&P::ScanDoubleQuotedRest);
}

void TEditorFountainParser::SkipBlanks()
{
    if (!m_Editor.ControlCode()) {
        TFountainParser::SkipBlanks();
        return;
    }
    // Control bytes are shown: only blanks and line breaks are skipped.
    for (;;) {
        const unsigned char b = At(m_Position);
        if (b != ' ' && b != '\r' && b != '\n')
            return;
        ++m_Position;
    }
}

// Walks Quotation by characters, not bytes. With the bytes 22 83 5C only 0x22 quotes, because 0x5C
// is the second half of a double-byte character. A zero byte never counts as a quote.
bool TEditorFountainParser::IsQuote(unsigned char b) const
{
    const std::string& quotes = m_Editor.Quotation();
    for (size_t i = 0; i < quotes.size();) {
        const auto q = static_cast<unsigned char>(quotes[i]);
        if (win::IsDBCSLeadByte(q) && i + 1 < quotes.size()) {
            i += 2;  // only single-byte characters quote
            continue;
        }
        if (q == b && q != 0)
            return true;
        ++i;
    }
    return false;
}

bool TEditorFountainParser::HexPrefixAt(size_t pos, size_t& digitsStart) const
{
    const std::string& prefix = m_Editor.HexPrefix();
    // The test of pos comes before the subtraction, which would wrap around for a position past
    // the end.
    if (prefix.empty() || pos > Text().size() || prefix.size() > Text().size() - pos)
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (UpperCaseTable[At(pos + i)] != UpperCaseTable[static_cast<unsigned char>(prefix[i])])
            return false;
    }
    // Stepping by characters checks that the prefix ends on a character boundary. If its last byte
    // were the first half of a double-byte character in the text, p would overshoot and the match
    // is refused. A digit must follow too, so "0x" alone is no number.
    size_t p = pos;
    while (p < pos + prefix.size())
        p = NextChar(p);
    if (p != pos + prefix.size() || !ascii::IsHexDigit(At(p)))
        return false;
    digitsStart = p;
    return true;
}

// The first test that fits takes the token, so the order decides between overlapping forms. A
// bracket can start only while none is open.
void TEditorFountainParser::DispatchToken()
{
    if (m_BracketIndex == -1 && IsBracketStart()) {
        ScanBracket();
        return;
    }
    // Tried before the commenter, so that with "//" as the commenter the slashes inside a link do
    // not start a comment.
    if (m_Editor.Url() && IsLink()) {
        ScanLink();
        return;
    }
    if (m_Editor.Mail() && IsMail()) {
        ScanMail();
        return;
    }
    if (!m_Editor.Commenter().empty() && MatchesAt(m_ScanPos, m_Editor.Commenter())) {
        ScanLineComment();
        return;
    }
    if (IsQuote(Cur())) {
        ScanQuotedBy(Cur(), false);
        return;
    }
    size_t digits = 0;
    // With the prefix "0x", the text "0x1F" gives digits = 2 and a token of four bytes.
    // HexPrefixAt ignores letter case, so "0X1F" reads the same.
    if (HexPrefixAt(m_ScanPos, digits)) {
        m_Kind = TokenKind::Hex;
        m_ScanPos = digits;
        while (ascii::IsHexDigit(Cur()))
            ++m_ScanPos;
        return;
    }
    RunByteTable();
}

void TEditorFountainParser::ScanIdentifier()
{
    TFountainParser::ScanIdentifier();
    CheckReserveWord(m_Kind);
}

// The setting is tested here and not when the tables are filled, so switching it needs no new
// tables. Each control byte becomes a token of its own.
void TEditorFountainParser::ScanControlCode()
{
    const unsigned char b = Cur();
    if (!m_Editor.ControlCode() || AtRowEnd(m_ScanPos) || b == '\t') {
        ScanSymbol();
        return;
    }
    m_Kind = TEditorFountain::kControlCode;
    ++m_ScanPos;
}

// Every quote other than the single one yields DoubleQuoted. There is no escape character: a
// backslash does not protect the quote after it. A string without a closing quote ends with the
// row. With `opened` the first byte already belongs to the contents, so a quote there closes the
// string.
void TEditorFountainParser::ScanQuotedBy(unsigned char quote, bool opened)
{
    m_Kind = quote == '\'' ? TokenKind::SingleQuoted : TokenKind::DoubleQuoted;
    if (!opened && !AtRowEnd(m_ScanPos))
        ++m_ScanPos;
    while (!AtRowEnd(m_ScanPos)) {
        if (Cur() == quote) {
            ++m_ScanPos;
            return;
        }
        StepChar();
    }
}

void TEditorFountainParser::ScanSingleQuotedRest()
{
    ScanQuotedBy('\'', true);
}

void TEditorFountainParser::ScanDoubleQuotedRest()
{
    // The rest of a string cut by a wrap point: closed by the first quote character other
    // than the single quote.
    unsigned char quote = '"';
    for (unsigned char c : m_Editor.Quotation()) {
        // The kind does not tell which character opened the string, so the choice comes from
        // Quotation: for '" it is the double quote. The double quote also serves when nothing else
        // qualifies.
        if (c != '\'' && IsQuote(c)) {
            quote = c;
            break;
        }
    }
    ScanQuotedBy(quote, true);
}

// TEditorViewColorizer -----------------------------------------------------------------------

TEditorViewColorizer::TEditorViewColorizer(ViewSource view, std::unique_ptr<TEditorFountain> fountain)
    : m_View(std::move(view)), m_Fountain(std::move(fountain)),
      m_Colorizer(std::make_unique<TFountainColorizer>(*m_Fountain))
{
}

// Members go in reverse order of declaration, so m_Colorizer is destroyed before the scheme it
// refers to.
TEditorViewColorizer::~TEditorViewColorizer() = default;

// Const because Generation needs it, hence the mutable m_Seen. On the first call m_Seen is empty
// and the view is always taken over; without a view source the scheme keeps the settings it has.
void TEditorViewColorizer::Follow() const
{
    if (!m_View)
        return;
    const ted::TEditorViewInfo& view = m_View();
    if (m_Seen && *m_Seen == view)
        return;
    m_Fountain->AssignView(view);
    m_Seen = view;
}

void TEditorViewColorizer::UpdateRowAttribute(int row, const ted::TRowSource& rows, TRowAttributeData& data)
{
    Follow();
    m_Colorizer->UpdateRowAttribute(row, rows, data);
}

void TEditorViewColorizer::Tokenize(std::string_view text, const TRowAttributeData& data,
                                    const std::function<void(const ted::TToken&)>& sink)
{
    Follow();
    m_Colorizer->Tokenize(text, data, sink);
}

// Follows the view as well; otherwise a caller that only watches the generation would not notice a
// changed view until the next colouring call.
unsigned TEditorViewColorizer::Generation() const
{
    Follow();
    return m_Colorizer->Generation();
}

} // namespace orrelin
