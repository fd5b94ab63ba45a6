// The ".edt" file of the editor definitions: writing and reading.
#include "editors/EditorExData.h"

#include "editors/KeepAside.h"
#include "myVCL/XMLTools.h"
#include "myVCL/skDom.h"
#include "myVCL/skParser.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/OptionNames.h"

#include <array>
#include <cstdio>

namespace orrelin {

using namespace win::literals;
using ted::TEditorColor;
using vcl::Format;
using vcl::TFontStyle;
using vcl::TFontStyles;

namespace {

constexpr std::string_view kRootName = "Properties";
// GetXml writes this string and LoadFromXml compares it exactly, so once it changes, files holding
// the former one load as an empty list marked incomplete.
constexpr std::string_view kVersion = "1.1";
constexpr std::string_view kCrLf = "\r\n";

// Indexed by the T_FountainKind value, so the order must follow the enum. These name the class
// element inside the Fountain block; the item's fountain attribute holds the class name instead,
// "TEditorFountain" beside "EditorFountain".
constexpr std::array<std::string_view, kFountainKindCount> kElementNames = {
    "EditorFountain", "CppFountain", "DelphiFountain", "HTMLFountain", "JavaFountain", "JspFountain", "PerlFountain"};

std::string ColorAttributes(const TEditorColor& color)
{
    return Format("bkcolor=\"%s\" color=\"%s\" style=\"%s\"",
                  {vcl::ColorToString(color.BkColor), vcl::ColorToString(color.Color), SetToNames(color.Style)});
}

// Attribute lookup of one element: values come unescaped once (by GetAttributeLines).
class FountainAttributes {
public:
    // The attributes are kept as name=value lines, so Text answers an empty string for a missing
    // attribute just as for an empty one.
    explicit FountainAttributes(const TDomNode& element) { lines_.SetText(GetAttributeLines(element)); }
    std::string Text(std::string_view name) const { return lines_.Values(name); }
    // On unless the value is "0" (a missing attribute too).
    bool Flag(std::string_view name) const { return Text(name) != "0"; }
    // A missing or unreadable colour raises vcl::EConvertError.
    TEditorColor Color() const
    {
        return {vcl::StringToColor(Text("bkcolor")), vcl::StringToColor(Text("color")), NamesToSet<TFontStyles>(Text("style"))};
    }

private:
    vcl::TStringList lines_;
};

bool IsElement(const TDomNode& node) { return node.GetNodeType() == ELEMENT_NODE; }

int ChildCount(const TDomNode& node)
{
    const TDomNodeList* children = node.GetChildNodes();
    return children ? children->GetLength() : 0;
}

// A nested block is added as one line after its own CR LF ended text, leaving an empty line.
void AddBlock(std::string& text, std::string block)
{
    // The size is tested first because size() - 2 would wrap around for a shorter block and
    // compare would throw. "ab" gets two CR LF, while a block already ended by CR LF gains only
    // the empty line.
    if (block.size() < 2 || block.compare(block.size() - 2, 2, kCrLf) != 0)
        block += kCrLf;
    text += block;
    text += kCrLf;
}

std::string ClassElement(const T_FountainData& f)
{
    const std::string_view element = kElementNames[static_cast<size_t>(f.Kind)];
    std::string text;
    switch (f.Kind) {
    case T_FountainKind::Editor:
        AddXmlLine(text, Format("<EditorFountain commenter=\"%s\" controlcode=\"%s\" hexprefix=\"%s\" mail=\"%s\" "
                             "quotation=\"%s\" url=\"%s\">",
                             {XmlEscape(f.Commenter), XmlFlag(f.ControlCode), XmlEscape(f.HexPrefix), XmlFlag(f.Mail),
                              XmlEscape(f.Quotation), XmlFlag(f.Url)}));
        break;
    case T_FountainKind::Perl:
        AddXmlLine(text, Format("<PerlFountain herehtml=\"%s\">", {XmlFlag(f.HereHtml)}));
        break;
    default:
        AddXmlLine(text, "<" + std::string(element) + ">");
        break;
    }
    // The colour names serve as element names, and ReadClassElement finds the colours again by
    // them, so renaming a colour leaves its value in older files unread.
    for (const auto& [name, color] : f.Colors)
        AddXmlLine(text, Format("<%s %s />", {name, ColorAttributes(color)}));
    AddXmlLine(text, "</" + std::string(element) + ">");
    return text;
}

std::string FountainBlock(const T_FountainData& f)
{
    std::string text;
    AddXmlLine(text, "<Fountain>");
    vcl::TStringList masks;
    for (const std::string& mask : f.FileExtList)
        masks.Add(mask);
    AddXmlLine(text, Format("<FileExt list=\"%s\" />", {XmlEscape(masks.CommaText())}));
    for (const T_BracketPair& pair : f.Brackets) {
        AddXmlLine(text, Format("<Bracket %s left=\"%s\" right=\"%s\" />",
                             {ColorAttributes(pair.ItemColor), XmlEscape(pair.LeftBracket), XmlEscape(pair.RightBracket)}));
    }
    // One word per line, as ReadFountainBlock splits them again: "if" and "else" become "if", CR
    // LF, "else". A space inside a word survives because only line breaks separate words.
    std::string words;
    for (const std::string& word : f.ReserveWordList) {
        if (!words.empty())
            words += kCrLf;
        words += word;
    }
    AddXmlLine(text, Format("<Reserve %s case=\"%s\">%s</Reserve>",
                         {ColorAttributes(f.Reserve), XmlFlag(f.CaseSensitive), XmlEscape(vcl::Trim(words))}));
    AddBlock(text, ClassElement(f));
    AddXmlLine(text, "</Fountain>");
    return text;
}

void ReadClassElement(const TDomNode& element, T_FountainData& f)
{
    const FountainAttributes a(element);
    if (f.Kind == T_FountainKind::Editor) {
        // The attributes are taken over even when missing: a string then becomes empty instead of
        // keeping a default such as "0x", and a flag turns on.
        f.Commenter = a.Text("commenter");
        f.ControlCode = a.Flag("controlcode");
        f.HexPrefix = a.Text("hexprefix");
        f.Mail = a.Flag("mail");
        f.Quotation = a.Text("quotation");
        f.Url = a.Flag("url");
    } else if (f.Kind == T_FountainKind::Perl) {
        f.HereHtml = a.Flag("herehtml");
    }
    ForEachChild(element, [&](const TDomNode& child) {
        if (!IsElement(child))
            return;
        // Only colours the kind already has are filled. An element with another name is ignored,
        // and a colour without an element keeps the value it had before.
        for (auto& [name, color] : f.Colors) {
            // The Reserve colour of kind 0 comes from the Reserve element of the fountain block.
            if (f.Kind == T_FountainKind::Editor && name == "Reserve")
                continue;
            if (IsElementNamed(child, name)) {
                color = FountainAttributes(child).Color();
                break;
            }
        }
    });
}

void ReadFountainBlock(const TDomNode& block, T_FountainData& f)
{
    // A new item arrives with the defaults of its kind. Without emptying the lists, entries the
    // user had deleted would come back on each load, mixed with those of the file.
    f.FileExtList.clear();
    f.Brackets.clear();
    f.ReserveWordList.clear();
    ForEachChild(block, [&](const TDomNode& child) {
        if (!IsElement(child))
            return;
        if (IsElementNamed(child, "FileExt")) {
            vcl::TStringList masks;
            masks.SetCommaText(FountainAttributes(child).Text("list"));
            // The masks end up sorted, whatever their order in the file. A second FileExt element
            // replaces the masks of the first, whereas further Bracket and Reserve elements add to
            // their lists.
            masks.Sort();
            f.FileExtList.clear();
            for (int i = 0; i < masks.Count(); ++i)
                f.FileExtList.push_back(masks[i]);
        } else if (IsElementNamed(child, "Bracket")) {
            const FountainAttributes a(child);
            f.Brackets.push_back({a.Text("left"), a.Text("right"), a.Color()});
        } else if (IsElementNamed(child, "Reserve")) {
            const FountainAttributes a(child);
            f.Reserve = a.Color();
            f.CaseSensitive = a.Text("case") != "0";
            vcl::TStringList words;
            words.SetText(vcl::Trim(GetNodeText(child)));
            for (int i = 0; i < words.Count(); ++i)
                f.ReserveWordList.push_back(words[i]);
        } else if (IsElementNamed(child, kElementNames[static_cast<size_t>(f.Kind)])) {
            // A class element of another kind (never written by the system) is ignored.
            ReadClassElement(child, f);
        }
    });
    // Done last, when both lists are complete, because the file itself may hold left="" or a blank
    // word.
    RemoveEmptySearchStrings(f);
}

} // namespace

// The Id is not among the attributes written: ReadItem has AddItem give a new one, so Ids should
// not be relied on across a save and a load.
std::string T_PropItem::GetXml() const
{
    std::string text;
    AddXmlLine(text, Format("<item title=\"%s\" fountain=\"%s\" helpfile=\"%s\">",
                         {XmlEscape(Title), std::string(FountainClassName(Fountain.Kind)), XmlEscape(HelpFile)}));
    AddBlock(text, FountainBlock(Fountain));
    AddBlock(text, Prop.GetXML());
    AddXmlLine(text, "</item>");
    return text;
}

std::string T_PropList::GetXml() const
{
    std::string body;
    AddXmlLine(body, Format("<%s version=\"%s\">", {std::string(kRootName), std::string(kVersion)}));
    for (const auto& item : m_Items)
        AddBlock(body, item->GetXml());
    AddXmlLine(body, Format("</%s>", {std::string(kRootName)}));
    return WithXmlHeader(body);
}

void T_PropList::ReadItem(const TDomNode& element)
{
    if (!IsElementNamed(element, "item"))
        return;
    // The item joins the list before its content is read. If a colour further down raises, the
    // items read so far stay, this one partly filled, and LoadFromXml marks the load incomplete.
    T_PropItem& item = AddItem(std::make_unique<T_PropItem>(), true);
    const FountainAttributes a(element);
    item.Title = a.Text("title");
    item.HelpFile = a.Text("helpfile");
    T_FountainKind kind = T_FountainKind::Editor;
    // The kind must be set before the Fountain block is read, since ReadFountainBlock picks the
    // class element and the colours by it. With an unknown class name the item keeps the kind it
    // was created with.
    if (FountainKindFromClassName(a.Text("fountain"), kind))
        item.SetFountainClass(kind);
    // An item without children keeps the default fountain settings and properties.
    if (ChildCount(element) == 0)
        return;
    const TDomNode* block = nullptr;
    ForEachChild(element, [&](const TDomNode& child) {
        // The callback cannot stop the walk, so the test of block keeps the first Fountain element
        // and passes over later ones.
        if (!block && IsElementNamed(child, "Fountain"))
            block = &child;
    });
    if (block)
        ReadFountainBlock(*block, item.Fountain);
    // Takes the item element itself, not the Fountain block, and runs even when that block is
    // missing.
    item.Prop.LoadFromXML(element);
}

void T_PropList::LoadFromXml(std::string_view xml)
{
    Clear();
    m_LoadIncomplete = false;
    m_LoadProblem.clear();
    // Empty input gives an empty list that counts as completely loaded, so a later save puts no
    // old file aside.
    if (xml.empty())
        return;
    // Whatever raises in here, the failed root check included, is noted by the catch block and
    // then passed on to the caller.
    try {
        TXMLParser parser;
        parser.LoadFromString(std::string(xml));
        const std::unique_ptr<TDomDocument> document = parser.CreateDocument();
        const TDomElement* root = document->GetDocumentElement();
        if (!root || !IsElementNamed(*root, kRootName)) {
            Clear();
            throw vcl::Exception("XML 内容が異常です。"_sj);
        }
        const std::string version = FountainAttributes(*root).Text("version");
        // This case returns normally instead of raising, so a caller learns of it only through
        // LoadIncomplete and LoadProblem.
        if (version != kVersion) {
            // Nothing is read from a file of another version; it must not be overwritten blindly.
            m_LoadIncomplete = true;
            m_LoadProblem = Format("この版 (%s) の設定は読み込めません。"_sj, {version});
            return;
        }
        const int count = ChildCount(*root);
        // The progress counts child nodes of the root, not definitions; ReadItem skips the nodes
        // that are not item elements.
        for (int i = 0; i < count; ++i) {
            if (OnLoadProgress)
                OnLoadProgress(i, count);
            ReadItem(*root->GetChildNodes()->Item(i));
        }
        if (OnLoadProgress)
            OnLoadProgress(count, count);
    } catch (const std::exception& e) {
        m_LoadIncomplete = true;
        m_LoadProblem = e.what();
        throw;
    }
}

void T_PropList::LoadFromFile(const std::string& fileName)
{
    Clear();
    // The name is taken even when no such file exists, so that SaveToFile can create it later.
    SetFileName(fileName);
    m_LoadIncomplete = false;
    m_LoadProblem.clear();
    if (!win::FileExists(fileName))
        return;
    std::string text;
    // A read error happens before LoadFromXml can note anything. Without the flag set here,
    // SaveToFile would replace the unread file without keeping it aside.
    try {
        text = win::ReadFileBytes(fileName);
    } catch (const std::exception& e) {
        m_LoadIncomplete = true;
        m_LoadProblem = e.what();
        throw;
    }
    LoadFromXml(text);
}

std::string T_PropList::SaveToFile()
{
    if (m_FileName.empty())
        throw vcl::Exception("_EditorExData: no file name to save the editor definitions to");
    // The whole text is built before the disk is touched, so an error in GetXml leaves the old
    // file under its own name.
    const std::string text = GetXml();
    std::string backup;
    if (m_LoadIncomplete && win::FileExists(m_FileName))
        backup = KeepAside(m_FileName);
    win::WriteFileAtomic(m_FileName, text);
    // Cleared only after the write succeeded. The file now matches the list, so the next save
    // makes no further backup.
    m_LoadIncomplete = false;
    m_LoadProblem.clear();
    return backup;
}

} // namespace orrelin
