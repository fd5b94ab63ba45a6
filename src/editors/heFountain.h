#pragma once
// Base classes of syntax colouring for the plain-text editor: a colouring scheme (TFountain) with
// its colour attributes, bracket pairs and reserved words, and the tokenizer base
// (TFountainParser) that cuts one row of code page 932 text into tokens and computes the state
// one row hands to the next. Pure logic: an editor asks for the tokens of a row when it paints
// it and for the row states when its text changes. The base also recognises the system's links
// and mail addresses for schemes that colour them.

#include "platform/teditor/EditorTypes.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Sets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// A set of byte values, usable in constant expressions.
class TByteSet {
public:
    constexpr TByteSet() = default;
    constexpr explicit TByteSet(std::string_view members)
    {
        for (char c : members)
            Include(static_cast<unsigned char>(c));
    }

    constexpr bool Contains(unsigned char b) const { return (m_Words[b >> 6] >> (b & 63)) & 1u; }
    constexpr bool Contains(char c) const { return Contains(static_cast<unsigned char>(c)); }
    constexpr TByteSet& Include(unsigned char b)
    {
        m_Words[b >> 6] |= uint64_t{1} << (b & 63);
        return *this;
    }
    constexpr TByteSet& IncludeRange(unsigned char first, unsigned char last)
    {
        for (unsigned b = first; b <= last; ++b)
            Include(static_cast<unsigned char>(b));
        return *this;
    }
    constexpr TByteSet& Exclude(unsigned char b)
    {
        m_Words[b >> 6] &= ~(uint64_t{1} << (b & 63));
        return *this;
    }
    constexpr bool operator==(const TByteSet&) const = default;

private:
    std::array<uint64_t, 4> m_Words{};
};

namespace detail {
constexpr TByteSet AlphaNumerics()
{
    return TByteSet().IncludeRange('0', '9').IncludeRange('A', 'Z').IncludeRange('a', 'z');
}
constexpr std::array<unsigned char, 256> MakeUpperCaseTable()
{
    std::array<unsigned char, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
    return table;
}
constexpr TByteSet MakeWordDelimiters()
{
    TByteSet set;
    const TByteSet word = AlphaNumerics().Include('_');
    for (unsigned b = 0; b < 256; ++b)
        if (!word.Contains(static_cast<unsigned char>(b)))
            set.Include(static_cast<unsigned char>(b));
    return set;
}
} // namespace detail

// The characters of the settings key UrlCharsEx when the user has not changed it.
inline constexpr std::string_view kDefaultUrlCharsEx = "#%&+-./:=?_~;";

// Digits, letters and the default UrlCharsEx: the initial value of UrlChars, and the fixed set
// the plain-text editor uses when it opens a web address under the caret.
constexpr TByteSet DefaultUrlChars()
{
    TByteSet set = detail::AlphaNumerics();
    for (char c : kDefaultUrlCharsEx)
        set.Include(static_cast<unsigned char>(c));
    return set;
}

// While true, ">>> " starts a link that runs to the end of the row. Set from the settings key
// NodeLinkGt3 whenever the settings are applied; GUI thread only.
inline bool NodeLinkGt3Enabled = true;
// The bytes that continue a bare link. Replaced through SetUrlCharsEx; GUI thread only.
inline TByteSet UrlChars = DefaultUrlChars();
// The bytes of a mail address ("+", "#", "'" and ":" are not among them).
inline constexpr TByteSet MailChars = TByteSet("!$%&*,-./;=?@^_~").IncludeRange('0', '9')
                                          .IncludeRange('A', 'Z').IncludeRange('a', 'z');
// Every byte except digits, letters and "_".
inline constexpr TByteSet WordDelimiters = detail::MakeWordDelimiters();
// A byte that belongs to a word: anything but a delimiter.
constexpr bool IsWordChar(unsigned char b) { return !WordDelimiters.Contains(b); }
// "a"-"z" to "A"-"Z", every other byte to itself.
inline constexpr std::array<unsigned char, 256> UpperCaseTable = detail::MakeUpperCaseTable();

// Counts the changes made through SetUrlCharsEx and SetNodeLinkGt3, so that colourers know when
// links are to be coloured again.
inline unsigned LinkSettingsGeneration = 0;

// Sets NodeLinkGt3Enabled.
void SetNodeLinkGt3(bool enabled);

// Makes UrlChars the digits and letters plus every single-byte character of `setting` (the
// settings key UrlCharsEx; double-byte characters are skipped whole) and answers the value to
// store back: the members that are neither digit nor letter, in code order, each once.
std::string SetUrlCharsEx(std::string_view setting);

// Token kinds produced by the base. Kinds 2, 5, 10, 13 and those above 25 are free for
// descendants.
namespace TokenKind {
inline constexpr uint8_t Eof = 0;            // end of the row
inline constexpr uint8_t Symbol = 1;         // any other single byte
inline constexpr uint8_t Integer = 3;
inline constexpr uint8_t Float = 4;          // number with a fraction or an exponent
inline constexpr uint8_t Bracket = 6;        // bracket range
inline constexpr uint8_t Comment = 7;        // comment to the end of the row
inline constexpr uint8_t ReserveWord = 8;
inline constexpr uint8_t Tab = 9;
inline constexpr uint8_t Word = 11;          // "0"-"9", "A"-"Z", "a"-"z", "_"
inline constexpr uint8_t DBSymbol = 12;      // double-byte symbol
inline constexpr uint8_t WideDigits = 14;    // full-width digits
inline constexpr uint8_t WideLetters = 15;   // full-width Latin letters
inline constexpr uint8_t Hiragana = 16;
inline constexpr uint8_t Katakana = 17;
inline constexpr uint8_t Kanji = 18;
inline constexpr uint8_t KanaSymbol = 19;    // half-width kana punctuation 0xA1-0xA5
inline constexpr uint8_t Kana = 20;          // half-width katakana 0xA6-0xDF
inline constexpr uint8_t Link = 21;
inline constexpr uint8_t Mail = 22;
inline constexpr uint8_t Hex = 23;
inline constexpr uint8_t SingleQuoted = 24;
inline constexpr uint8_t DoubleQuoted = 25;
} // namespace TokenKind

// One colour attribute of a scheme. Each setter notifies only when the value changes.
class TFountainColor {
public:
    TFountainColor() = default;
    explicit TFountainColor(std::function<void()> onChange) : OnChange(std::move(onChange)) {}
    TFountainColor(const TFountainColor&) = delete;
    TFountainColor& operator=(const TFountainColor&) = delete;

    vcl::TColor BkColor() const { return m_BkColor; }
    void SetBkColor(vcl::TColor value);
    vcl::TColor Color() const { return m_Color; }
    void SetColor(vcl::TColor value);
    vcl::TFontStyles Style() const { return m_Style; }
    void SetStyle(vcl::TFontStyles value);

    // Copies the three values and notifies once.
    void Assign(const TFountainColor& source);

    std::function<void()> OnChange;

private:
    void Changed() const;

    vcl::TColor m_BkColor = vcl::clNone;
    vcl::TColor m_Color = vcl::clNone;
    vcl::TFontStyles m_Style;
};

// A collection item with one owned colour; a change of the colour notifies the collection.
class TFountainColorItem {
public:
    explicit TFountainColorItem(std::function<void()> notifyCollection);
    virtual ~TFountainColorItem() = default;
    TFountainColorItem(const TFountainColorItem&) = delete;
    TFountainColorItem& operator=(const TFountainColorItem&) = delete;

    TFountainColor& ItemColor() { return m_ItemColor; }
    const TFountainColor& ItemColor() const { return m_ItemColor; }
    void SetItemColor(const TFountainColor& value) { m_ItemColor.Assign(value); }

    virtual void Assign(const TFountainColorItem& source);

protected:
    void Changed() const;

private:
    std::function<void()> m_NotifyCollection;
    TFountainColor m_ItemColor;
};

// One bracket pair: the text between LeftBracket and RightBracket is one token range.
class TFountainBracketItem : public TFountainColorItem {
public:
    using TFountainColorItem::TFountainColorItem;

    const std::string& LeftBracket() const { return m_LeftBracket; }
    void SetLeftBracket(std::string value);
    const std::string& RightBracket() const { return m_RightBracket; }
    void SetRightBracket(std::string value);

    // From another bracket item: both strings, then the colour.
    void Assign(const TFountainColorItem& source) override;

private:
    std::string m_LeftBracket;
    std::string m_RightBracket;
};

// The bracket pairs of a scheme, at most kMaxItems. Every change notifies OnChange, once per
// outermost BeginUpdate/EndUpdate.
class TFountainBracketCollection {
public:
    static constexpr int kMaxItems = 14;

    explicit TFountainBracketCollection(std::function<void()> onChange = {}) : OnChange(std::move(onChange)) {}
    TFountainBracketCollection(const TFountainBracketCollection&) = delete;
    TFountainBracketCollection& operator=(const TFountainBracketCollection&) = delete;

    int Count() const { return static_cast<int>(m_Items.size()); }
    // Raises vcl::Exception for an index outside 0..Count-1.
    TFountainBracketItem& Items(int index);
    const TFountainBracketItem& Items(int index) const;
    // A new empty pair at the end; raises vcl::Exception when kMaxItems pairs exist.
    TFountainBracketItem& Add();
    void Delete(int index);
    void Clear();
    // Clears this collection and adds a copy of every pair of `source`.
    void Assign(const TFountainBracketCollection& source);

    void BeginUpdate() { ++m_UpdateCount; }
    void EndUpdate();

    std::function<void()> OnChange;

private:
    void Changed() const;
    void CheckIndex(int index) const;

    std::vector<std::unique_ptr<TFountainBracketItem>> m_Items;
    int m_UpdateCount = 0;
};

// An object whose colour attributes can be walked by property name (the published colour
// properties of a scheme or of an editor's colour set).
class TFountainColorSet {
public:
    using ColorVisitor = std::function<void(std::string_view name, TFountainColor& color)>;
    virtual ~TFountainColorSet() = default;
    virtual void ForEachColor(const ColorVisitor& visit) = 0;
};

class TFountain;
class TFountainParser;

// An editor that shows a scheme and repaints when it changes.
class TFountainListener {
public:
    virtual ~TFountainListener() = default;
    virtual void FountainChanged(TFountain& fountain) = 0;
};

// Bits of the mask of TFountain::AssignColorToAll.
inline constexpr int kAssignBkColor = 1;
inline constexpr int kAssignColor = 2;
inline constexpr int kAssignStyle = 4;

// One colouring scheme. Create schemes through TFountain::Create<Scheme>(...), which runs the
// construction hooks in order once the object is complete. Every change of a colour, of the
// bracket pairs or of the reserved words notifies all listeners.
class TFountain : public TFountainColorSet {
protected:
    // Only TFountain::Create makes keys, so every scheme is built through it.
    class ConstructKey {
        friend class TFountain;
        ConstructKey() = default;
    };

public:
    explicit TFountain(ConstructKey);
    ~TFountain() override;
    TFountain(const TFountain&) = delete;
    TFountain& operator=(const TFountain&) = delete;

    template <class Scheme, class... Args>
    static std::unique_ptr<Scheme> Create(Args&&... args)
    {
        std::unique_ptr<Scheme> scheme(new Scheme(ConstructKey(), std::forward<Args>(args)...));
        scheme->Construct();
        return scheme;
    }

    TFountainBracketCollection& Brackets() { return *m_Brackets; }
    const TFountainBracketCollection& Brackets() const { return *m_Brackets; }
    void SetBrackets(const TFountainBracketCollection& value) { m_Brackets->Assign(value); }
    TFountainColor& Reserve() { return *m_Reserve; }
    const TFountainColor& Reserve() const { return *m_Reserve; }
    void SetReserve(const TFountainColor& value) { m_Reserve->Assign(value); }
    // Sorted, duplicates ignored, not case-sensitive unless the flag is set on it.
    const vcl::TStringList& ReserveWordList() const { return m_ReserveWordList; }
    void SetReserveWordList(const vcl::TStringList& value);
    // Edits the word list in place (its flags included), then notifies the listeners.
    void ChangeReserveWordList(const std::function<void(vcl::TStringList&)>& edit);
    // The file masks of the scheme.
    vcl::TStringList& FileExtList() { return m_FileExtList; }
    const vcl::TStringList& FileExtList() const { return m_FileExtList; }

    // Listeners are not owned; a listener removes itself before it goes away.
    void AddListener(TFountainListener* listener);
    void RemoveListener(TFountainListener* listener);
    void NotifyListeners();

    // The colour attributes of the scheme by property name; the base has "Reserve".
    // Descendants call the base and then add theirs.
    void ForEachColor(const ColorVisitor& visit) override;

    // A new tokenizer of this scheme.
    virtual std::unique_ptr<TFountainParser> CreateParser() = 0;
    // Whether a colour attribute of `colors` has italic in its style.
    bool HasItalicStyle(TFountainColorSet& colors);
    // Copies the parts of `color` chosen by `mask` (kAssign...) into every colour attribute of
    // `colors`.
    void AssignColorToAll(TFountainColorSet& colors, const TFountainColor& color, int mask);

protected:
    // A colour attribute whose change notifies the listeners.
    virtual std::unique_ptr<TFountainColor> CreateFountainColor();
    // Creates the colour attributes; the base creates Reserve. Descendants call it first.
    virtual void CreateColors();
    virtual std::unique_ptr<TFountainBracketCollection> CreateBrackets();
    virtual void InitBrackets() {}
    virtual void InitReserveWordList() {}
    virtual void CheckItalicProp(std::string_view name, TFountainColor& color);
    virtual void ApplyColorProp(std::string_view name, TFountainColor& color);

private:
    void Construct();

    std::vector<TFountainListener*> m_Listeners;
    std::unique_ptr<TFountainBracketCollection> m_Brackets;
    std::unique_ptr<TFountainColor> m_Reserve;
    vcl::TStringList m_ReserveWordList;
    vcl::TStringList m_FileExtList;
    bool m_ItalicFound = false;
    const TFountainColor* m_WalkColor = nullptr;
    int m_WalkMask = 0;
};

// The tokenizer state at the start of a row, kept by the editor for every row (the editor's row
// record): RowAttribute kRowWrapped when the logical line goes on in the next row; BracketIndex
// the open bracket range, -1 none, kRowStateInvalid not computed yet; State free for
// descendants; CarriedKind and CarryLength the token that goes on from the row before.
using TRowAttributeData = ted::TRowAttributeData;
// The rows of an editor as the row-state computation reads them (code page 932 texts).
using TFountainRows = ted::TRowSource;

inline constexpr uint8_t kRowWrapped = 1;
inline constexpr int32_t kRowStateInvalid = -2;

// One token of a row: byte offset and length in the row, its kind, the bracket pair of a
// bracket range (-2 otherwise) and the colour the scheme gives it (none: the editor's own).
struct TFountainToken {
    int32_t Start = 0;
    int32_t Length = 0;
    uint8_t Kind = 0;
    int32_t Bracket = -2;
    const TFountainColor* Color = nullptr;

    bool operator==(const TFountainToken&) const = default;
};

// The tokenizer base. One instance serves any number of rows: SetSource points it at a row and
// its state, NextToken answers one token after the other until it answers 0. Every scan stays
// inside the row (its end, or a NUL byte in it, ends it) and steps over a double-byte character
// as one. NextToken either moves on or answers 0, apart from one possibly empty piece that
// continues a carried token; so a loop until 0 always ends.
class TFountainParser {
public:
    // An entry of the dispatch tables. A descendant names the base's routines through its own
    // class (&MyParser::ScanHex) and its own ones with static_cast<ScanMethod>.
    using ScanMethod = void (TFountainParser::*)();

    // Raises vcl::Exception when `fountain` is null.
    explicit TFountainParser(TFountain* fountain);
    virtual ~TFountainParser() = default;
    TFountainParser(const TFountainParser&) = delete;
    TFountainParser& operator=(const TFountainParser&) = delete;

    TFountain& Fountain() const { return *m_Fountain; }

    // Points the parser at `text` (kept by the caller while tokens are read) and loads the state
    // at the start of the row from `record`.
    virtual void SetSource(std::string_view text, const TRowAttributeData& record);
    // Scans the next token and answers its kind; 0 at the end of the row.
    virtual uint8_t NextToken();
    // `record` holds the state at the start of `row` (RowAttribute that row's attribute); on
    // return it holds the state at the start of the next row.
    virtual void UpdateRowAttribute(int row, const TFountainRows& rows, TRowAttributeData& record);
    // The colour of the current token, or none.
    virtual TFountainColor* GetTokenColor() = 0;

    // Compares `word` with the text at the scan cursor, ASCII letters without regard to case;
    // after a full match the next byte must be a word delimiter. Moves past the word on a match.
    bool IsWord(std::string_view word);

    int32_t SourcePos() const { return static_cast<int32_t>(m_TokenStart); }
    int32_t TokenLength() const { return static_cast<int32_t>(m_Position - m_TokenStart); }
    std::string_view TokenString() const { return m_Text.substr(m_TokenStart, m_Position - m_TokenStart); }
    uint8_t Kind() const { return m_Kind; }
    int32_t BracketIndex() const { return m_BracketIndex; }
    int32_t TokenBracket() const { return m_TokenBracket; }
    int32_t State() const { return m_State; }
    uint8_t PrevKind() const { return m_PrevKind; }
    uint8_t CarriedKind() const { return m_CarriedKind; }
    int32_t CarryLength() const { return m_CarryLength; }

    // Mail addresses and links, for descendants that show them: they call these at the start
    // of a token and, on true, ScanMail or ScanLink.
    virtual bool IsMail();
    virtual void ScanMail();
    virtual bool IsLink();
    virtual void ScanLink();

protected:
    virtual void InitDispatchTables();
    virtual void SkipBlanks();
    virtual bool IsReserveWord();
    virtual bool IsBracketStart();
    virtual void ScanBracket();
    virtual void ScanReserveWord();
    virtual void ScanNull();
    virtual void ScanTab();
    virtual void ScanLF();
    virtual void ScanCR();
    virtual void ScanLineComment();
    virtual void ScanHex();
    virtual void ScanNumber();
    virtual void ScanIdentifier();
    virtual void ScanDBSymbol();
    virtual void ScanDBChar();
    virtual void ScanKanji();
    virtual void ScanKanaSymbol();
    virtual void ScanKana();
    virtual void ScanSymbol();
    virtual void ScanSingleQuoted();
    virtual void ScanDoubleQuoted();
    virtual void ContinueToken();
    virtual void DispatchToken();
    virtual void CheckReserveWord(uint8_t& kind);
    // Kinds whose piece in the next row is rescanned rather than counted.
    virtual TByteSet GetNoSplitKinds() const;
    // Kinds that end at a real line break.
    virtual TByteSet GetLineEndKinds() const;

    // The byte at `pos`; 0 at and past the end of the row.
    unsigned char At(size_t pos) const { return pos < m_Text.size() ? static_cast<unsigned char>(m_Text[pos]) : 0; }
    unsigned char Cur() const { return At(m_ScanPos); }
    bool AtRowEnd(size_t pos) const;
    // The offset after the character at `pos`: two bytes at a lead byte, one otherwise, never
    // past the end of the row.
    size_t NextChar(size_t pos) const;
    void StepChar() { m_ScanPos = NextChar(m_ScanPos); }
    // Whether `pattern` stands at `pos` byte for byte and ends between two characters.
    bool MatchesAt(size_t pos, std::string_view pattern) const;

    std::string_view Text() const { return m_Text; }
    void RunByteTable() { (this->*m_ByteTable[Cur()])(); }

    TFountain* m_Fountain;
    std::string_view m_Text;
    size_t m_Position = 0;
    size_t m_ScanPos = 0;
    size_t m_TokenStart = 0;
    uint8_t m_Kind = 0;
    int32_t m_BracketIndex = -1;
    int32_t m_TokenBracket = -2;
    int32_t m_State = 0;
    uint8_t m_CarriedKind = 0;
    int32_t m_CarryLength = 0;
    bool m_Continued = false;
    uint8_t m_RowAttribute = 0;
    uint8_t m_PrevRowAttribute = 0;
    uint8_t m_PrevKind = 0;
    int32_t m_Extra = 0;
    std::string m_DataStr;
    std::array<ScanMethod, 256> m_ByteTable{};
    std::array<ScanMethod, 256> m_KindTable{};

private:
    void ScanQuoted(char quote, uint8_t kind);
    void ScanExponent();

    bool m_TablesReady = false;
};

// The tokens of one row scanned from the state at its start, without the end-of-row token and
// without empty pieces.
std::vector<TFountainToken> TokenizeRow(TFountainParser& parser, std::string_view row,
                                        const TRowAttributeData& state);

// The colouring interface of the editor over a scheme: tokens of a row with the scheme's colours
// and the row states. Counts a generation on every change of the scheme and of the link settings.
class TFountainColorizer : public ted::TColorizer, private TFountainListener {
public:
    // `fountain` must outlive the colourer.
    explicit TFountainColorizer(TFountain& fountain);
    ~TFountainColorizer() override;

    void UpdateRowAttribute(int row, const ted::TRowSource& rows, TRowAttributeData& data) override;
    void Tokenize(std::string_view text, const TRowAttributeData& data,
                  const std::function<void(const ted::TToken&)>& sink) override;
    unsigned Generation() const override { return m_Generation + LinkSettingsGeneration; }

    TFountainParser& Parser() { return *m_Parser; }

private:
    void FountainChanged(TFountain& fountain) override;

    TFountain& m_Fountain;
    std::unique_ptr<TFountainParser> m_Parser;
    unsigned m_Generation = 0;
};

// Recomputes the row states from `fromRow` on: `states` holds one state per row (resized to the
// row count; new entries are not computed yet), states[0] the state before the first row.
// Stops after the first row whose recomputed successor equals the stored one. Answers the last
// row whose state was changed, or -1 when none was.
int UpdateRowStates(TFountainParser& parser, const TFountainRows& rows,
                    std::vector<TRowAttributeData>& states, int fromRow);

} // namespace orrelin
