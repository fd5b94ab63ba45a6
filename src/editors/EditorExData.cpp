/*
 * Holds the editor definitions: their default colours, words, brackets and file masks per language
 * kind, and the list that picks one for a file name. Applying a definition runs from the list's
 * index lookup through the mask matcher to the chosen item, which writes its properties into the
 * editor and then installs a colorizer. Item 0 of the list is the fallback when nothing else
 * matches, so the lookups throw on an empty list and the startup routine adds a first item.
 * Strings are handled as code page 932 bytes, so the matcher steps by whole characters.
 */
#include "editors/EditorExData.h"

#include "editors/FountainWordLists.h"
#include "editors/fountains/FountainFactory.h"

#include "platform/teditor/Editor.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <algorithm>
#include <array>

namespace orrelin {

using namespace win::literals;
using ted::TEditorColor;

namespace {

// Indexed by the numeric value of T_FountainKind. The lookups in both directions cast between
// index and kind, so the order here must follow the enum.
constexpr std::array<std::string_view, kFountainKindCount> kClassNames = {
    "TEditorFountain", "TCppFountain", "TDelphiFountain", "THTMLFountain",
    "TJavaFountain",   "TJSPFountain", "TPerlFountain"};

TEditorColor Plain() { return {vcl::clWindow, vcl::clWindowText, {}}; }
TEditorColor On(vcl::TColor color) { return {vcl::clWindow, color, {}}; }

// Folds ASCII letters only. Callers cast to unsigned char first so that bytes above 0x7F do not
// turn negative in the comparisons.
unsigned char Fold(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

// Whether the character at name[pos] (length `len`) is in the set that starts after the "[" at
// mask[setStart]; `setEnd` receives the position after the closing "]", npos when there is none.
bool InSet(std::string_view name, size_t pos, size_t len, std::string_view mask, size_t setStart, size_t& setEnd)
{
    // The first "]" closes the set, so it cannot be a member. An empty set "[]" therefore matches
    // no character and "[!]" matches any one.
    size_t i = setStart;
    bool negate = false;
    if (i < mask.size() && mask[i] == '!') {
        negate = true;
        ++i;
    }
    bool found = false;
    const std::string_view ch = name.substr(pos, len);
    while (i < mask.size() && mask[i] != ']') {
        const size_t firstLen = win::CharLengthAt(mask, i);
        const std::string_view first = mask.substr(i, firstLen);
        i += firstLen;
        // A "-" makes a range only when a character other than "]" follows it. In "[a-]" both "a"
        // and "-" are plain members.
        if (i + 1 < mask.size() && mask[i] == '-' && mask[i + 1] != ']') {
            const size_t lastLen = win::CharLengthAt(mask, i + 1);
            const std::string_view last = mask.substr(i + 1, lastLen);
            i += 1 + lastLen;
            // Single-byte ranges ignore case: "[a-f]" takes "C" because C lies between the folded
            // ends A and F. As soon as a double-byte character is involved, the raw bytes are
            // compared in order and case counts.
            if (len == 1 && firstLen == 1 && lastLen == 1) {
                const unsigned char c = Fold(static_cast<unsigned char>(ch[0]));
                if (c >= Fold(static_cast<unsigned char>(first[0])) && c <= Fold(static_cast<unsigned char>(last[0])))
                    found = true;
            } else if (ch.size() == len && ch >= first && ch <= last) {
                found = true;
            }
        } else if (ch.size() == firstLen &&
                   (len == 1 ? Fold(static_cast<unsigned char>(ch[0])) == Fold(static_cast<unsigned char>(first[0]))
                             : ch == first)) {
            found = true;
        }
    }
    // The scan runs to the closing bracket even after a hit, because the caller needs the position
    // behind the set to go on in the mask.
    setEnd = i < mask.size() ? i + 1 : std::string_view::npos;
    return found != negate;
}

} // namespace

// The whole name must be consumed, not just a part of it. Both strings are walked by character
// length, since the second byte of a double-byte character can have the value of "[", "]" or a
// letter.
bool MatchesMask(std::string_view name, std::string_view mask)
{
    // Greedy match with one back-tracking point at the last star: linear in practice and never
    // exponential.
    size_t n = 0, m = 0;
    // starMask is the mask position just after the latest star and starName the place in the name
    // where the text after that star is being tried; npos means no star has been seen yet.
    size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        const size_t len = win::CharLengthAt(name, n);
        if (m < mask.size()) {
            const char mc = mask[m];
            // The star first stands for nothing; each later mismatch lets it swallow one more
            // character. A newer star replaces the older one as the point to return to.
            if (mc == '*') {
                starMask = ++m;
                starName = n;
                continue;
            }
            if (mc == '?') {
                n += len;
                ++m;
                continue;
            }
            if (mc == '[') {
                size_t setEnd = 0;
                const bool in = InSet(name, n, len, mask, m + 1, setEnd);
                if (setEnd == std::string_view::npos)
                    return false;  // an unterminated set matches nothing
                // A character outside the set is an ordinary mismatch and falls through to the
                // retry at the last star.
                if (in) {
                    n += len;
                    m = setEnd;
                    continue;
                }
            } else {
                // Case is ignored only when both characters are single bytes. Folding the bytes of
                // a double-byte character could make two different characters equal.
                const size_t mlen = win::CharLengthAt(mask, m);
                const bool same = len == 1 && mlen == 1
                                      ? Fold(static_cast<unsigned char>(name[n])) == Fold(static_cast<unsigned char>(mc))
                                      : name.substr(n, len) == mask.substr(m, mlen);
                if (same) {
                    n += len;
                    m += mlen;
                    continue;
                }
            }
        }
        // Reached on a mismatch and also when the mask is used up too early. With "*.c" and
        // "a.cpp.c", the first ".c" ends the mask at the second "p" minus one, so the star grows
        // until the last ".c" meets the end of the name.
        if (starMask == std::string_view::npos)
            return false;
        starName += win::CharLengthAt(name, starName);
        n = starName;
        m = starMask;
    }
    // The name is used up, so what is left of the mask may only be stars: "a*" matches "a", while
    // "a?" does not.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::string_view FountainClassName(T_FountainKind kind) { return kClassNames[static_cast<size_t>(kind)]; }

// The name is compared without regard to case; `kind` is left untouched when the result is false.
bool FountainKindFromClassName(std::string_view name, T_FountainKind& kind)
{
    for (size_t i = 0; i < kClassNames.size(); ++i) {
        if (vcl::SameText(name, kClassNames[i])) {
            kind = static_cast<T_FountainKind>(i);
            return true;
        }
    }
    return false;
}

const std::vector<std::string_view>& FountainColorNames(T_FountainKind kind)
{
    // T_FountainData::Color compares these names exactly, so the spelling matters: kind 0 has
    // "Dbcs" where other kinds have "DBCS". The order here is also the order of the Colors entries
    // that DefaultFountain makes.
    static const std::array<std::vector<std::string_view>, kFountainKindCount> names = {{
        {"Ank", "Comment", "Dbcs", "Hit", "Int", "Mail", "Reserve", "Select", "Str", "Symbol", "Url"},
        {"Ank", "Comment", "DBCS", "Int", "Str", "Symbol", "PreProcessor"},
        {"Ank", "AsmBlock", "Comment", "DBCS", "Int", "Str", "Symbol"},
        {"Ank", "Ampersand", "Mail", "Str", "TagAttribute", "TagAttributeValue", "TagColor", "TagElement", "Url"},
        {"Ank", "Comment", "DBCS", "Int", "Str", "Symbol"},
        {"Ampersand", "Mail", "Str", "TagAttribute", "TagAttributeValue", "TagColor", "TagElement", "Url", "Script",
         "Comment"},
        {"Ampersand", "Ank", "BackQuotation", "Comment", "DBCS", "DoubleQuotation", "Here", "Int",
         "LiteralQuotation", "Pattern", "PerlVar", "SingleQuotation", "Symbol", "TagAttribute",
         "TagAttributeValue", "TagColor", "TagElement"},
    }};
    return names[static_cast<size_t>(kind)];
}

bool T_FountainData::HasColor(std::string_view name) const
{
    return std::any_of(Colors.begin(), Colors.end(), [&](const auto& entry) { return entry.first == name; });
}

// Searches linearly and returns a reference into Colors, which holds only until entries are added
// or removed. An unknown name throws instead of creating an entry; HasColor tells beforehand.
TEditorColor& T_FountainData::Color(std::string_view name)
{
    for (auto& [key, color] : Colors) {
        if (key == name)
            return color;
    }
    throw vcl::Exception("_EditorExData: no colour " + std::string(name));
}

const TEditorColor& T_FountainData::Color(std::string_view name) const
{
    // The cast is sound because the other overload only searches and changes nothing itself.
    return const_cast<T_FountainData*>(this)->Color(name);
}

// A pair is judged by its left bracket alone, so one with just the right part empty stays. ApplyTo
// runs this on a copy, which leaves the stored definition as the user entered it.
void RemoveEmptySearchStrings(T_FountainData& fountain)
{
    std::erase_if(fountain.Brackets, [](const T_BracketPair& pair) { return pair.LeftBracket.empty(); });
    std::erase_if(fountain.ReserveWordList, [](const std::string& word) { return vcl::Trim(word).empty(); });
}

T_FountainData DefaultFountain(T_FountainKind kind)
{
    T_FountainData f;
    f.Kind = kind;
    // The entries must exist before the switch below, because `set` goes through Color and throws
    // for a name that the kind does not list.
    for (std::string_view name : FountainColorNames(kind))
        f.Colors.emplace_back(std::string(name), TEditorColor{});
    f.Reserve = On(vcl::clBlue);
    f.ReserveWordList = KindReserveWords(kind);
    f.Brackets = KindBrackets(kind);
    // Colour names everything but kind 0 shares, with the same defaults.
    auto set = [&](std::string_view name, TEditorColor color) { f.Color(name) = color; };
    // The double-byte colour's name is a parameter because its spelling differs between kind 0 and
    // the rest.
    auto setCode = [&](std::string_view dbcs) {
        set("Ank", Plain());
        set("Comment", On(vcl::clGreen));
        set(dbcs, Plain());
        set("Int", Plain());
        set("Str", On(vcl::clMaroon));
        set("Symbol", Plain());
    };
    auto setTags = [&] {
        set("Ampersand", Plain());
        set("Mail", On(vcl::clBlue));
        set("Str", On(vcl::clMaroon));
        set("TagAttribute", Plain());
        set("TagAttributeValue", Plain());
        set("TagColor", Plain());
        set("TagElement", Plain());
        set("Url", On(vcl::clPurple));
    };
    // Splits the comma text into single masks and appends them: "*.pl,*.pm" gives two entries.
    auto masks = [&](std::string_view commaText) {
        vcl::TStringList list;
        list.SetCommaText(commaText);
        for (int i = 0; i < list.Count(); ++i)
            f.FileExtList.push_back(list[i]);
    };
    switch (kind) {
    case T_FountainKind::Editor:
        f.Commenter = "//";
        f.ControlCode = false;
        f.HexPrefix = "0x";
        f.Mail = true;
        f.Quotation = "\"";
        f.Url = true;
        setCode("Dbcs");
        set("Hit", {vcl::clFuchsia, vcl::clWindowText, {}});
        set("Mail", On(vcl::clBlue));
        set("Select", {vcl::clHighlight, vcl::clHighlightText, {}});
        set("Url", On(vcl::clPurple));
        break;
    case T_FountainKind::Cpp:
        masks("*.c,*.cpp,*.cxx,*.h,*.hpp");
        setCode("DBCS");
        set("PreProcessor", On(vcl::clTeal));
        break;
    case T_FountainKind::Delphi:
        masks("*.dfm,*.dpr,*.pas");
        setCode("DBCS");
        set("AsmBlock", Plain());
        break;
    case T_FountainKind::HTML:
        masks("*.htm,*.html");
        setTags();
        set("Ank", Plain());
        break;
    case T_FountainKind::Java:
        masks("*.java");
        setCode("DBCS");
        break;
    case T_FountainKind::JSP:
        masks("*.jsp");
        setTags();
        set("Script", Plain());
        set("Comment", On(vcl::clGreen));
        break;
    case T_FountainKind::Perl: {
        // All the names are set to the plain colour first, so the three coloured ones must come
        // after the loop.
        f.HereHtml = false;
        for (std::string_view name : FountainColorNames(kind))
            set(name, Plain());
        set("Comment", On(vcl::clGreen));
        set("DoubleQuotation", On(vcl::clMaroon));
        set("SingleQuotation", On(vcl::clMaroon));
        masks("*.pl,*.pm");
        vcl::TStringList words;
        for (const std::string& word : f.ReserveWordList)
            words.Add(word);
        // Extends the word list through its comma text, which is then parsed anew as a whole.
        // Should the list be empty, the text starts with a comma; the emptiness test below drops a
        // blank entry.
        words.SetCommaText(words.CommaText() + ",and,my,last,loop,next,not,or");
        // Sorting brings equal words together, so comparing with the last word kept is enough to
        // drop repeats: a "my" that was already in the list and the one added above end up as one
        // entry.
        words.Sort();
        f.ReserveWordList.clear();
        for (int i = 0; i < words.Count(); ++i) {
            if (!words[i].empty() && (f.ReserveWordList.empty() || f.ReserveWordList.back() != words[i]))
                f.ReserveWordList.push_back(words[i]);
        }
        break;
    }
    }
    for (T_BracketPair& pair : f.Brackets)
        pair.ItemColor = On(vcl::clGreen);
    return f;
}

// T_PropItem ---------------------------------------------------------------------------------

T_PropItem::T_PropItem() : Fountain(DefaultFountain(T_FountainKind::Editor))
{
    Prop.Caret.TabSpaceCount = 4;
}

void T_PropItem::Assign(const T_PropItem& other)
{
    // Switching the kind first parks the present fountain among the spares when the kinds differ;
    // otherwise the next line would overwrite it. The other item's spares are not copied.
    SetFountainClass(other.Fountain.Kind);
    Fountain = other.Fountain;
    HelpFile = other.HelpFile;
    Id = other.Id;
    Prop = other.Prop;
    Title = other.Title;
}

bool T_PropItem::MatchesFileName(std::string_view fileName) const
{
    return std::any_of(Fountain.FileExtList.begin(), Fountain.FileExtList.end(),
                       [&](const std::string& mask) { return MatchesMask(fileName, mask); });
}

// Switches the language kind without losing edits: the old fountain goes into SpareFountains and
// comes back when its kind is chosen again. Going from Cpp to Perl and back restores the edited
// Cpp data. A kind's data is either current or spare, not both.
void T_PropItem::SetFountainClass(T_FountainKind kind)
{
    if (Fountain.Kind == kind)
        return;
    auto spare = std::find_if(SpareFountains.begin(), SpareFountains.end(),
                              [&](const T_FountainData& f) { return f.Kind == kind; });
    T_FountainData next;
    if (spare != SpareFountains.end()) {
        // The spare is moved out and erased before the old fountain is pushed, since the push
        // could invalidate the iterator.
        next = std::move(*spare);
        SpareFountains.erase(spare);
    } else {
        next = DefaultFountain(kind);
    }
    SpareFountains.push_back(std::move(Fountain));
    Fountain = std::move(next);
}

std::string T_PropItem::GetFileMasks() const
{
    vcl::TStringList list;
    for (const std::string& mask : Fountain.FileExtList)
        list.Add(mask);
    return list.CommaText();
}

// Replaces the whole mask list; GetFileMasks gives the same comma text form back.
void T_PropItem::SetFileMasks(std::string_view commaText)
{
    vcl::TStringList list;
    list.SetCommaText(commaText);
    Fountain.FileExtList.clear();
    for (int i = 0; i < list.Count(); ++i)
        Fountain.FileExtList.push_back(list[i]);
}

void T_PropItem::ApplyTo(ted::TEditor& editor, const std::function<std::unique_ptr<ted::TColorizer>(const T_FountainData&)>& colorizer) const
{
    // The general properties go first, because for kind 0 the block below overwrites the view's
    // colours and search settings with the fountain's. Other kinds hand their colours over through
    // the colorizer instead.
    Prop.AssignTo(editor);
    if (Fountain.Kind == T_FountainKind::Editor) {
        editor.ChangeProp([&](ted::TEditorProp& prop) {
            ted::TEditorColors& c = prop.View.Colors;
            c.Ank = Fountain.Color("Ank");
            c.Comment = Fountain.Color("Comment");
            c.DBCS = Fountain.Color("Dbcs");
            c.Hit = Fountain.Color("Hit");
            c.Int = Fountain.Color("Int");
            c.Mail = Fountain.Color("Mail");
            c.Reserve = Fountain.Color("Reserve");
            c.Select = Fountain.Color("Select");
            c.Str = Fountain.Color("Str");
            c.Symbol = Fountain.Color("Symbol");
            c.Url = Fountain.Color("Url");
            prop.View.Commenter = Fountain.Commenter;
            prop.View.ControlCode = Fountain.ControlCode;
            prop.View.HexPrefix = Fountain.HexPrefix;
            prop.View.Mail = Fountain.Mail;
            prop.View.Quotation = Fountain.Quotation;
            prop.View.Url = Fountain.Url;
        });
    }
    // An empty function leaves the editor's present colorizer in place. Otherwise kind 0, and any
    // kind for which the function returns null, gets the view colorizer.
    if (colorizer) {
        T_FountainData fountain = Fountain;
        RemoveEmptySearchStrings(fountain);
        std::unique_ptr<ted::TColorizer> made;
        if (fountain.Kind != T_FountainKind::Editor)
            made = colorizer(fountain);
        // The lambda holds the editor by reference and reads its view at each call, so it must not
        // outlive the editor. `fountain` is local, so its address is good only within this block.
        if (!made)
            made = MakeViewColorizer([&editor]() -> const ted::TEditorViewInfo& { return editor.View(); }, &fountain);
        editor.SetColorizer(std::move(made));
    }
}

// T_PropList ---------------------------------------------------------------------------------

T_PropList::T_PropList() : MakeColorizer(MakeFountainColorizer) {}

T_PropItem& T_PropList::GetItem(int index)
{
    if (index < 0 || index >= Count())
        throw vcl::Exception("_EditorExData: index " + std::to_string(index) + " out of range");
    return *m_Items[static_cast<size_t>(index)];
}

const T_PropItem& T_PropList::GetItem(int index) const { return const_cast<T_PropList*>(this)->GetItem(index); }

void T_PropList::Delete(int index)
{
    // Called only for its range check, which throws before anything is erased.
    GetItem(index);
    m_Items.erase(m_Items.begin() + index);
}

// `to` is the item's index after the move. With A, B, C, D, Move(0, 2) takes A out and inserts it
// at 2 of the remaining three, giving B, C, A, D. Both indexes are checked before the list
// changes.
void T_PropList::Move(int from, int to)
{
    GetItem(from);
    GetItem(to);
    auto item = std::move(m_Items[static_cast<size_t>(from)]);
    m_Items.erase(m_Items.begin() + from);
    m_Items.insert(m_Items.begin() + to, std::move(item));
}

T_PropItem& T_PropList::Add() { return AddItem(std::make_unique<T_PropItem>(), true); }

T_PropItem& T_PropList::AddItem(std::unique_ptr<T_PropItem> item, bool giveId)
{
    // m_NextId is the last number given, hence the increment before use. Delete does not lower it,
    // so a deleted item's number is not handed out again by the next Add.
    if (giveId)
        item->Id = ++m_NextId;
    m_Items.push_back(std::move(item));
    return *m_Items.back();
}

void T_PropList::Assign(const T_PropList& other)
{
    // Clearing the list first would destroy the source if it were this same list.
    if (&other == this)
        return;
    Clear();
    SetFileName(other.m_FileName);
    m_NextId = other.m_NextId;
    // Copied after SetFileName, which resets both fields when the name changes.
    if (other.m_LoadIncomplete) {
        m_LoadIncomplete = true;
        m_LoadProblem = other.m_LoadProblem;
    }
    for (const auto& source : other.m_Items) {
        auto copy = std::make_unique<T_PropItem>();
        copy->Assign(*source);
        // Keeps the counter at or above each copied Id, so a later Add cannot repeat one: with a
        // counter of 3 and a copied Id of 7, the next new item gets 8.
        m_NextId = std::max(m_NextId, copy->Id);
        AddItem(std::move(copy), false);
    }
}

// Returns the Id and not the index, because the Id still identifies the definition after the list
// is reordered; IndexOfId turns it back into an index.
int32_t T_PropList::ApplyToEditor(ted::TEditor& editor, std::string_view fileName)
{
    T_PropItem& item = GetItem(IndexForEditor(fileName));
    item.ApplyTo(editor, MakeColorizer);
    return item.Id;
}

int T_PropList::IndexForEditor(std::string_view fileName) const
{
    if (m_Items.empty())
        throw vcl::Exception("_EditorExData: no editor definition");
    // The masks are tested against the bare name, so a mask such as "make*" is not defeated by a
    // leading path.
    const std::string name = vcl::ExtractFileName(fileName);
    // Starts at 1 because item 0 is the fallback: its own masks are not tested, and the first
    // match among the others wins.
    for (int i = 1; i < Count(); ++i) {
        if (m_Items[static_cast<size_t>(i)]->MatchesFileName(name))
            return i;
    }
    return 0;
}

// Unlike IndexForEditor, this tests item 0 as well and passes the name on as given, path included.
// The first item is still the answer when none matches.
T_PropItem& T_PropList::FindByFileName(std::string_view fileName)
{
    if (m_Items.empty())
        throw vcl::Exception("_EditorExData: no editor definition");
    for (auto& item : m_Items) {
        if (item->MatchesFileName(fileName))
            return *item;
    }
    return *m_Items.front();
}

int T_PropList::IndexOfId(int32_t id) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_Items[static_cast<size_t>(i)]->Id == id)
            return i;
    }
    return -1;
}

void T_PropList::SetFileName(const std::string& fileName)
{
    // Setting the same name again keeps a noted load problem and does not fire the callback.
    if (fileName == m_FileName)
        return;
    m_FileName = fileName;
    // A problem noted for the old file does not concern the new one.
    m_LoadIncomplete = false;
    m_LoadProblem.clear();
    if (OnFileNameChange)
        OnFileNameChange();
}

void PrepareStartupDefinitions(T_PropList& list)
{
    // Guarantees at least one item, which the file name lookups need as their fallback.
    if (list.Count() == 0) {
        T_PropItem& item = list.Add();
        item.Title = "標準"_sj;
        item.Prop.Leftbar.Visible = false;
        item.Prop.Margin.Line = 4;
        item.Prop.Marks.Underline.Visible = false;
    }
    // Applies to loaded definitions as well as to the one just added, so a stored SelMove value
    // does not survive startup.
    for (int i = 0; i < list.Count(); ++i)
        list.GetItem(i).Prop.Caret.SelMove = false;
}

} // namespace orrelin
