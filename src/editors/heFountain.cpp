// Unit-level link settings, colour attributes, bracket pairs, schemes and the editor-facing
// helpers over the tokenizer.

#include "editors/heFountain.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <algorithm>
#include <utility>

namespace orrelin {

// The generation rises only on a real change, since colourers add it to their own count and a
// needless step would have every row coloured again.
void SetNodeLinkGt3(bool enabled)
{
    if (NodeLinkGt3Enabled == enabled)
        return;
    NodeLinkGt3Enabled = enabled;
    ++LinkSettingsGeneration;
}

std::string SetUrlCharsEx(std::string_view setting)
{
    const TByteSet alphaNumerics = detail::AlphaNumerics();
    TByteSet chars = alphaNumerics;
    for (size_t i = 0; i < setting.size();) {
        const auto b = static_cast<unsigned char>(setting[i]);
        // A trail byte can have the value of an ASCII character, so the pair is skipped whole. A
        // lead byte in last place moves i past the end and ends the loop.
        if (win::IsDBCSLeadByte(b)) {
            i += 2;
            continue;
        }
        // NUL stays out because At answers 0 past the end of the row, which must not pass for a
        // link byte.
        if (b != 0)
            chars.Include(b);
        ++i;
    }
    if (!(UrlChars == chars)) {
        UrlChars = chars;
        ++LinkSettingsGeneration;
    }
    std::string stored;
    // Walking the set rather than the setting sorts the result and drops repeats: "~#A#" is stored
    // as "#~", with 0x23 before 0x7E and the letter left out.
    for (unsigned b = 1; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (chars.Contains(byte) && !alphaNumerics.Contains(byte))
            stored += static_cast<char>(byte);
    }
    return stored;
}

void TFountainColor::SetBkColor(vcl::TColor value)
{
    if (m_BkColor == value)
        return;
    m_BkColor = value;
    Changed();
}

void TFountainColor::SetColor(vcl::TColor value)
{
    if (m_Color == value)
        return;
    m_Color = value;
    Changed();
}

void TFountainColor::SetStyle(vcl::TFontStyles value)
{
    if (m_Style == value)
        return;
    m_Style = value;
    Changed();
}

// Writes the fields directly, as the setters could notify three times. Equal values notify too,
// and OnChange stays the target's own.
void TFountainColor::Assign(const TFountainColor& source)
{
    m_BkColor = source.m_BkColor;
    m_Color = source.m_Color;
    m_Style = source.m_Style;
    Changed();
}

void TFountainColor::Changed() const
{
    if (OnChange)
        OnChange();
}

// The colour's callback holds this item's address, so an item must never move. The collection
// therefore keeps items by pointer.
TFountainColorItem::TFountainColorItem(std::function<void()> notifyCollection)
    : m_NotifyCollection(std::move(notifyCollection)), m_ItemColor([this] { Changed(); })
{
}

void TFountainColorItem::Assign(const TFountainColorItem& source)
{
    // No call of Changed is needed here: the colour's own callback leads to it.
    m_ItemColor.Assign(source.ItemColor());
}

void TFountainColorItem::Changed() const
{
    if (m_NotifyCollection)
        m_NotifyCollection();
}

void TFountainBracketItem::SetLeftBracket(std::string value)
{
    if (m_LeftBracket == value)
        return;
    m_LeftBracket = std::move(value);
    Changed();
}

void TFountainBracketItem::SetRightBracket(std::string value)
{
    if (m_RightBracket == value)
        return;
    m_RightBracket = std::move(value);
    Changed();
}

void TFountainBracketItem::Assign(const TFountainColorItem& source)
{
    // A source of another item type gives only its colour and leaves both strings alone. Outside
    // BeginUpdate, one call can notify up to three times.
    if (const auto* bracket = dynamic_cast<const TFountainBracketItem*>(&source)) {
        SetLeftBracket(bracket->m_LeftBracket);
        SetRightBracket(bracket->m_RightBracket);
    }
    TFountainColorItem::Assign(source);
}

void TFountainBracketCollection::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw vcl::Exception("List index out of bounds (" + vcl::IntToStr(index) + ")");
}

TFountainBracketItem& TFountainBracketCollection::Items(int index)
{
    CheckIndex(index);
    return *m_Items[static_cast<size_t>(index)];
}

const TFountainBracketItem& TFountainBracketCollection::Items(int index) const
{
    CheckIndex(index);
    return *m_Items[static_cast<size_t>(index)];
}

TFountainBracketItem& TFountainBracketCollection::Add()
{
    if (Count() >= kMaxItems)
        throw vcl::Exception("TFountainBracketCollection\r\nYou can not add item over " + vcl::IntToStr(kMaxItems));
    m_Items.push_back(std::make_unique<TFountainBracketItem>([this] { Changed(); }));
    // Listeners are told while both strings are still empty; the setters notify again when they
    // are filled in.
    Changed();
    return *m_Items.back();
}

void TFountainBracketCollection::Delete(int index)
{
    CheckIndex(index);
    // Later pairs move down by one, so a bracket index kept in a row state may name another pair
    // until the states are recomputed.
    m_Items.erase(m_Items.begin() + index);
    Changed();
}

void TFountainBracketCollection::Clear()
{
    if (m_Items.empty())
        return;
    m_Items.clear();
    Changed();
}

void TFountainBracketCollection::Assign(const TFountainBracketCollection& source)
{
    // Without this test, Clear would empty the source before it is copied.
    if (&source == this)
        return;
    BeginUpdate();
    try {
        Clear();
        for (const auto& item : source.m_Items)
            Add().Assign(*item);
    } catch (...) {
        // The count must come back down on failure too, or the collection would stay silent for
        // good. The pairs copied so far remain.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TFountainBracketCollection::EndUpdate()
{
    // With two open updates, the first call goes from 2 to 1 silently and the second reaches 0 and
    // notifies, even if nothing changed. A call without a matching BeginUpdate does nothing.
    if (m_UpdateCount > 0 && --m_UpdateCount == 0)
        Changed();
}

void TFountainBracketCollection::Changed() const
{
    if (m_UpdateCount == 0 && OnChange)
        OnChange();
}

TFountain::TFountain(ConstructKey)
{
    m_ReserveWordList.SetSorted(true);
    m_ReserveWordList.SetDuplicates(vcl::TDuplicates::dupIgnore);
    m_ReserveWordList.SetCaseSensitive(false);
}

TFountain::~TFountain() = default;

// Runs from Create, not from the constructor, where virtual calls would not reach the scheme's
// overrides. The collection must exist before InitBrackets can fill it.
void TFountain::Construct()
{
    m_Brackets = CreateBrackets();
    InitBrackets();
    InitReserveWordList();
    CreateColors();
}

void TFountain::SetReserveWordList(const vcl::TStringList& value)
{
    // The list may be passed to its own setter; the copy is then skipped but the listeners are
    // still told.
    if (&value != &m_ReserveWordList)
        m_ReserveWordList.Assign(value);
    NotifyListeners();
}

void TFountain::ChangeReserveWordList(const std::function<void(vcl::TStringList&)>& edit)
{
    edit(m_ReserveWordList);
    NotifyListeners();
}

void TFountain::AddListener(TFountainListener* listener)
{
    // Null and repeated listeners are ignored, so one removal is enough and a change is told once.
    if (listener && std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void TFountain::RemoveListener(TFountainListener* listener)
{
    std::erase(m_Listeners, listener);
}

void TFountain::NotifyListeners()
{
    // A listener may remove itself or another one while it is told.
    const std::vector<TFountainListener*> listeners = m_Listeners;
    // The copy keeps the loop valid while the list changes, and the search skips listeners removed
    // meanwhile, whose pointers may be dead. One added during the loop waits for the next change.
    for (TFountainListener* listener : listeners)
        if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
            listener->FountainChanged(*this);
}

void TFountain::ForEachColor(const ColorVisitor& visit)
{
    if (m_Reserve)
        visit("Reserve", *m_Reserve);
}

bool TFountain::HasItalicStyle(TFountainColorSet& colors)
{
    // The answer travels through a member because CheckItalicProp, which a descendant may
    // override, returns nothing. It is reset so that an earlier walk does not count.
    m_ItalicFound = false;
    colors.ForEachColor([this](std::string_view name, TFountainColor& color) { CheckItalicProp(name, color); });
    return m_ItalicFound;
}

void TFountain::AssignColorToAll(TFountainColorSet& colors, const TFountainColor& color, int mask)
{
    // The source and mask are set only for the length of the walk, for ApplyColorProp to read. A
    // mask of 5 copies the background and the style and leaves the text colour.
    m_WalkColor = &color;
    m_WalkMask = mask;
    colors.ForEachColor([this](std::string_view name, TFountainColor& target) { ApplyColorProp(name, target); });
    m_WalkColor = nullptr;
    m_WalkMask = 0;
}

std::unique_ptr<TFountainColor> TFountain::CreateFountainColor()
{
    // The callback holds the scheme's address, so a colour must not change after its scheme is
    // gone.
    return std::make_unique<TFountainColor>([this] { NotifyListeners(); });
}

void TFountain::CreateColors()
{
    m_Reserve = CreateFountainColor();
}

std::unique_ptr<TFountainBracketCollection> TFountain::CreateBrackets()
{
    return std::make_unique<TFountainBracketCollection>([this] { NotifyListeners(); });
}

void TFountain::CheckItalicProp(std::string_view, TFountainColor& color)
{
    if (color.Style().Contains(vcl::TFontStyle::fsItalic))
        m_ItalicFound = true;
}

void TFountain::ApplyColorProp(std::string_view, TFountainColor& color)
{
    // The source may itself be one of the colours walked, and is then left as it is.
    if (!m_WalkColor || &color == m_WalkColor)
        return;
    if (m_WalkMask & kAssignBkColor)
        color.SetBkColor(m_WalkColor->BkColor());
    if (m_WalkMask & kAssignColor)
        color.SetColor(m_WalkColor->Color());
    if (m_WalkMask & kAssignStyle)
        color.SetStyle(m_WalkColor->Style());
}

std::vector<TFountainToken> TokenizeRow(TFountainParser& parser, std::string_view row, const TRowAttributeData& state)
{
    std::vector<TFountainToken> tokens;
    parser.SetSource(row, state);
    // Each call moves on or ends the row, apart from one piece of a carried token.
    for (size_t guard = 0; guard <= row.size() + 1; ++guard) {
        const uint8_t kind = parser.NextToken();
        if (kind == TokenKind::Eof)
            break;
        if (parser.TokenLength() == 0)
            continue;
        tokens.push_back({parser.SourcePos(), parser.TokenLength(), kind,
                          kind == TokenKind::Bracket ? parser.TokenBracket() : -2, parser.GetTokenColor()});
    }
    return tokens;
}

TFountainColorizer::TFountainColorizer(TFountain& fountain)
    : m_Fountain(fountain), m_Parser(fountain.CreateParser())
{
    // Registered last, so a failure in CreateParser leaves no dangling listener behind.
    m_Fountain.AddListener(this);
}

TFountainColorizer::~TFountainColorizer()
{
    m_Fountain.RemoveListener(this);
}

void TFountainColorizer::FountainChanged(TFountain&)
{
    // Nothing is recoloured here; the editor sees the change when it next compares Generation.
    ++m_Generation;
}

void TFountainColorizer::UpdateRowAttribute(int row, const ted::TRowSource& rows, TRowAttributeData& data)
{
    m_Parser->UpdateRowAttribute(row, rows, data);
}

void TFountainColorizer::Tokenize(std::string_view text, const TRowAttributeData& data,
                                  const std::function<void(const ted::TToken&)>& sink)
{
    for (const TFountainToken& token : TokenizeRow(*m_Parser, text, data)) {
        ted::TToken out;
        out.Start = token.Start;
        out.Length = token.Length;
        out.Kind = token.Kind;
        // Colours are copied by value, so the token does not point into the scheme. Without a
        // colour, HasColor keeps its default.
        if (token.Color) {
            out.HasColor = true;
            out.Color = {token.Color->BkColor(), token.Color->Color(), token.Color->Style()};
        }
        sink(out);
    }
}

int UpdateRowStates(TFountainParser& parser, const TFountainRows& rows, std::vector<TRowAttributeData>& states,
                    int fromRow)
{
    const int count = rows.RowCount();
    if (count <= 0) {
        states.clear();
        return -1;
    }
    TRowAttributeData notComputed;
    // No computed state has this index, so new entries differ from any result and the loop below
    // does not stop at them.
    notComputed.BracketIndex = kRowStateInvalid;
    states.resize(static_cast<size_t>(count), notComputed);
    fromRow = std::clamp(fromRow, 0, count - 1);
    int last = -1;
    // The first row has no row before it, so it starts from the default state with only its own
    // attribute filled in.
    if (fromRow == 0) {
        TRowAttributeData first;
        first.RowAttribute = rows.RowAttribute(0);
        if (states[0] != first) {
            states[0] = first;
            last = 0;
        }
    }
    for (int row = fromRow; row + 1 < count; ++row) {
        TRowAttributeData& current = states[static_cast<size_t>(row)];
        current.RowAttribute = rows.RowAttribute(row);
        TRowAttributeData next = current;
        parser.UpdateRowAttribute(row, rows, next);
        // Set after the parser's call, which needs the current row's attribute in the record; only
        // then does the record become that of the next row.
        next.PrevRowAttribute = current.RowAttribute;
        next.RowAttribute = rows.RowAttribute(row + 1);
        TRowAttributeData& stored = states[static_cast<size_t>(row) + 1];
        // Unchanged rows further down depend on those above only through this state, so they stay
        // valid. From row 2, if the state of row 3 differs and that of row 4 matches, the answer
        // is 3.
        if (next == stored)
            break;
        stored = std::move(next);
        last = row + 1;
    }
    return last;
}

} // namespace orrelin
