// Colour formats: the model and its file (".fmt", one format alone ".qfm").
#include "editors/ColorFmt.h"

#include "editors/KeepAside.h"
#include "myVCL/XMLTools.h"
#include "myVCL/skDom.h"
#include "myVCL/skParser.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <stdexcept>

namespace orrelin {

using namespace win::literals;
using vcl::Format;
using vcl::TFontStyle;

// Turns colour formats into XML text and back, for a whole list or for one format alone.
// T_ColorFmt writes itself in GetXml and fills itself in LoadFromNode, so the element and
// attribute names in the two must stay the same. The list wraps its formats in a "ColorFmts"
// element and hands out Ids from nextId_ once a read is complete. loadFailed_ carries a failed
// LoadFromFile over to the next SaveToFile, which then keeps the unreadable file aside.
const std::string T_Font::kDefaultName = "ＭＳ ゴシック"_sj;

namespace {

// Counterpart of ReadFonts, which looks the attributes up by these same names. ReadFonts accepts a
// style only from the exact text "1", so XmlFlag has to answer that for true.
std::string FontElement(const T_Font& font)
{
    return Format("<font color=\"%s\" name=\"%s\" size=\"%d\" bold=\"%s\" italic=\"%s\" underline=\"%s\" "
                  "strikeout=\"%s\" />",
                  {vcl::ColorToString(font.Color), XmlEscape(font.Name), font.Size,
                   XmlFlag(font.Style.Contains(TFontStyle::fsBold)), XmlFlag(font.Style.Contains(TFontStyle::fsItalic)),
                   XmlFlag(font.Style.Contains(TFontStyle::fsUnderline)),
                   XmlFlag(font.Style.Contains(TFontStyle::fsStrikeOut))});
}

// Every "font" child of `element` read into the same font: the colour by its name, the size (9
// when it is no number), and each style whose flag is exactly "1" added.
void ReadFonts(const TDomNode& element, T_Font& font)
{
    ForEachChild(element, [&](const TDomNode& child) {
        if (!IsElementNamed(child, u"font"))
            return;
        const vcl::TStringList a = GetAttributes(child);
        font.Color = vcl::StringToColor(a.Values("color"));
        font.Name = a.Values("name");
        font.Size = vcl::StrToIntDef(a.Values("size"), 9);
        constexpr std::pair<std::string_view, TFontStyle> kFlags[] = {
            {"bold", TFontStyle::fsBold},
            {"italic", TFontStyle::fsItalic},
            {"underline", TFontStyle::fsUnderline},
            {"strikeout", TFontStyle::fsStrikeOut},
        };
        // Include only adds, so a style already in the font stays even when its flag is not "1".
        // With two "font" children the second replaces colour, name and size, but its styles join
        // those of the first.
        for (const auto& [name, style] : kFlags) {
            if (a.Values(name) == "1")
                font.Style.Include(style);
        }
    });
}

std::unique_ptr<TDomDocument> ParseXml(std::string_view text)
{
    TXMLParser parser;
    parser.LoadFromString(std::string(text));
    return parser.CreateDocument();
}

} // namespace

T_ColorFmt::T_ColorFmt()
{
    LineCmt1Font.Color = vcl::clGreen;
    LineCmt2Font.Color = vcl::clGreen;
    StrongFont.Color = vcl::clBlue;
    UrlFont.Color = vcl::clPurple;
    // dupIgnore takes effect only in a sorted list, so the two settings belong together.
    Strongs.SetSorted(true);
    Strongs.SetDuplicates(vcl::TDuplicates::dupIgnore);
}

void T_ColorFmt::SetStrongsText(std::string_view text)
{
    vcl::TStringList lines;
    lines.SetText(text);
    Strongs.Clear();
    // An empty keyword would match everywhere without moving on.
    for (int i = 0; i < lines.Count(); ++i) {
        // Trim serves the test only; a keyword is stored with its own spaces. "if", a blank line,
        // "for" and "if" again give the two keywords "for" and "if".
        if (!vcl::Trim(lines[i]).empty())
            Strongs.Add(lines[i]);
    }
}

std::string T_ColorFmt::StrongsText() const { return Strongs.Text(); }

std::string T_ColorFmt::GetXml() const
{
    std::string text;
    AddXmlLine(text, Format("<colorfmt title=\"%s\">", {XmlEscape(Title)}));
    AddXmlLine(text, "<brackets>");
    for (const T_Bracket& bracket : Brackets) {
        AddXmlLine(text, Format("<bracket leftstr=\"%s\" rightstr=\"%s\">",
                             {XmlEscape(bracket.LeftStr), XmlEscape(bracket.RightStr)}));
        AddXmlLine(text, FontElement(bracket.Font));
        AddXmlLine(text, "</bracket>");
        AddXmlLine(text, "");
    }
    AddXmlLine(text, "</brackets>");
    AddXmlLine(text, "");
    AddXmlLine(text, Format("<linecmt1 str=\"%s\">", {XmlEscape(LineCmt1)}));
    AddXmlLine(text, FontElement(LineCmt1Font));
    AddXmlLine(text, "</linecmt1>");
    AddXmlLine(text, Format("<linecmt2 str=\"%s\">", {XmlEscape(LineCmt2)}));
    AddXmlLine(text, FontElement(LineCmt2Font));
    AddXmlLine(text, "</linecmt2>");
    AddXmlLine(text, "<strongs>");
    AddXmlLine(text, FontElement(StrongFont));
    // Appended without a line end, so the first keyword follows the tag directly. LoadFromNode
    // trims the whole text, which drops the line ends behind the last keyword again.
    text += Format("<string case=\"%s\">", {XmlFlag(Strongs.CaseSensitive())});
    for (int i = 0; i < Strongs.Count(); ++i)
        AddXmlLine(text, XmlEscape(Strongs[i]));
    AddXmlLine(text, "");
    AddXmlLine(text, "</string>");
    AddXmlLine(text, "</strongs>");
    AddXmlLine(text, "<url>");
    AddXmlLine(text, FontElement(UrlFont));
    AddXmlLine(text, "</url>");
    AddXmlLine(text, "</colorfmt>");
    AddXmlLine(text, "");
    return text;
}

// Meant for a freshly constructed format: brackets are appended to those already there, and an
// element that is absent leaves its fields at the constructor's values. The title is checked
// before anything else is read; a later error leaves the format half filled, so callers discard
// it.
void T_ColorFmt::LoadFromNode(const TDomNode& element)
{
    Title = GetAttributes(element).Values("title");
    if (Title.empty())
        throw vcl::Exception("データ内容が異常です。"_sj);
    ForEachChild(element, [&](const TDomNode& child) {
        if (IsElementNamed(child, u"brackets")) {
            ForEachChild(child, [&](const TDomNode& node) {
                if (!IsElementNamed(node, u"bracket"))
                    return;
                const vcl::TStringList a = GetAttributes(node);
                T_Bracket bracket{a.Values("leftstr"), a.Values("rightstr"), {}};
                ReadFonts(node, bracket.Font);
                Brackets.push_back(std::move(bracket));
            });
        } else if (IsElementNamed(child, u"linecmt1")) {
            LineCmt1 = GetAttributes(child).Values("str");
            ReadFonts(child, LineCmt1Font);
        } else if (IsElementNamed(child, u"linecmt2")) {
            LineCmt2 = GetAttributes(child).Values("str");
            ReadFonts(child, LineCmt2Font);
        } else if (IsElementNamed(child, u"strongs")) {
            ReadFonts(child, StrongFont);
            ForEachChild(child, [&](const TDomNode& node) {
                if (!IsElementNamed(node, u"string"))
                    return;
                // Set before the keywords go in, because sorting and the dropping of duplicates
                // depend on it: "If" and "if" are two keywords only when case counts.
                Strongs.SetCaseSensitive(GetAttributes(node).Values("case") == "1");
                SetStrongsText(vcl::Trim(GetNodeText(node)));
            });
        } else if (IsElementNamed(child, u"url")) {
            ReadFonts(child, UrlFont);
        }
    });
}

T_ColorFmt& T_ColorFmtList::GetItem(int index)
{
    if (index < 0 || index >= Count())
        throw vcl::EStringListError(Format("List index out of bounds (%d)", {index}));
    return *items_[static_cast<size_t>(index)];
}

const T_ColorFmt& T_ColorFmtList::GetItem(int index) const
{
    return const_cast<T_ColorFmtList*>(this)->GetItem(index);
}

// Takes ownership and leaves the Id as it is, 0 unless the caller set one. The list holds
// pointers, so the reference stays good when later additions make the vector grow.
T_ColorFmt& T_ColorFmtList::Add(std::unique_ptr<T_ColorFmt> format)
{
    items_.push_back(std::move(format));
    return *items_.back();
}

void T_ColorFmtList::Delete(int index)
{
    // Called for its range check alone: a bad index raises EStringListError before anything is
    // erased.
    GetItem(index);
    items_.erase(items_.begin() + index);
}

// `to` is the position the format has afterwards. In A, B, C, Move(0, 2) takes out A, leaving B,
// C, and inserts it at 2, giving B, C, A. Both indexes are checked first, so a bad one changes
// nothing.
void T_ColorFmtList::Move(int from, int to)
{
    GetItem(from);
    GetItem(to);
    std::unique_ptr<T_ColorFmt> item = std::move(items_[static_cast<size_t>(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
}

int T_ColorFmtList::IndexOfId(int32_t id) const
{
    for (int i = 0; i < Count(); ++i) {
        if (items_[static_cast<size_t>(i)]->Id == id)
            return i;
    }
    return -1;
}

// A missing file is no failure: the list is empty and loadFailed_ stays false, so the next save
// simply creates the file.
void T_ColorFmtList::LoadFromFile(const std::string& fileName)
{
    Clear();
    loadFailed_ = false;
    if (!win::FileExists(fileName))
        return;
    try {
        LoadFromXml(win::ReadFileBytes(fileName));
    } catch (...) {
        loadFailed_ = true;
        throw;
    }
}

std::string ColorFmtFileText(const T_ColorFmt& format) { return WithXmlHeader(format.GetXml()); }

std::unique_ptr<T_ColorFmt> ReadColorFmtFile(std::string_view text)
{
    // Parsing and the check of the root stand outside the try, so text that is no format file
    // raises, while a bad format inside a proper file gives nullptr.
    const std::unique_ptr<TDomDocument> document = ParseXml(text);
    const TDomElement* root = document->GetDocumentElement();
    if (!root || !IsElementNamed(*root, u"colorfmt"))
        throw vcl::Exception("ファイル内容が異常です。"_sj);
    auto format = std::make_unique<T_ColorFmt>();
    try {
        format->LoadFromNode(*root);
    } catch (const vcl::Exception&) {
        return nullptr;
    }
    return format;
}

void T_ColorFmtList::LoadFromXml(std::string_view text)
{
    Clear();
    try {
        const std::unique_ptr<TDomDocument> document = ParseXml(text);
        const TDomElement* root = document->GetDocumentElement();
        if (!root || !IsElementNamed(*root, u"ColorFmts"))
            throw vcl::Exception("ファイル内容が異常です。"_sj);
        ForEachChild(*root, [&](const TDomNode& child) {
            // The format joins the list before it is read; if reading raises, the handler below
            // clears the list, so no half-read format remains.
            if (IsElementNamed(child, u"colorfmt"))
                Add(std::make_unique<T_ColorFmt>()).LoadFromNode(child);
        });
    } catch (...) {
        Clear();
        throw;
    }
    // Ids are given only after every format was read, so a failed read uses none up. nextId_ is
    // not reset by Clear: at 5, two formats get 6 and 7.
    for (const auto& format : items_)
        format->Id = ++nextId_;
}

std::string T_ColorFmtList::SaveToXml() const
{
    std::string body;
    AddXmlLine(body, "<ColorFmts>");
    for (const auto& format : items_)
        body += format->GetXml();
    AddXmlLine(body, "</ColorFmts>");
    return WithXmlHeader(body);
}

std::string T_ColorFmtList::SaveToFile(const std::string& fileName)
{
    // The text is built before the disk is touched, so an error while building it leaves the file
    // as it was.
    const std::string text = SaveToXml();
    std::string backup;
    // The formats in a file that could not be read are kept aside, not overwritten.
    if (loadFailed_ && win::FileExists(fileName))
        backup = KeepAside(fileName);
    win::WriteFileAtomic(fileName, text);
    // Reached only when the write succeeded. If it raises, the flag stays set and the next save
    // again keeps an existing file aside.
    loadFailed_ = false;
    return backup;
}

void T_ColorFmtList::Assign(const T_ColorFmtList& source)
{
    LoadFromXml(source.SaveToXml());
    // Must follow LoadFromXml, which has just given the copies new Ids and moved nextId_ on. The
    // file text carries no Ids, so they are taken over here by position.
    nextId_ = source.nextId_;
    for (int i = 0; i < Count() && i < source.Count(); ++i)
        items_[static_cast<size_t>(i)]->Id = source.items_[static_cast<size_t>(i)]->Id;
}

} // namespace orrelin
