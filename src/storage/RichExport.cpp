/*
 * Writes a level's number as code page 932 text and keeps the list of export formats in step with
 * its XML file. LoadFromFile reads the bytes and hands them to LoadFromText, which adds one format
 * per RichFormat element; SaveToFile goes the other way through GetXml. Both directions share the
 * table of style names. A failed load sets a flag that SaveToFile checks and Assign copies, so a
 * successful LoadFromFile must come before saving is allowed again.
 */
#include "storage/RichExport.h"

#include "myVCL/XMLTools.h"
#include "myVCL/skParser.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "platform/win/Files.h"

#include <atomic>

namespace orrelin {

using namespace win::literals;

namespace {

// Indexed by the TFormatNum value, so the order must follow the enum. The names are also what the
// file holds: after renaming one, files with the old name load that level as eNUM_HAN1.
constexpr const char* kFormatNumNames[kFormatNumCount] = {"eNUM_HAN1", "eNUM_ZEN1", "eNUM_HANL", "eNUM_ZENL",
                                                          "eNUM_HANS", "eNUM_ZENS", "eNUM_ROMANL", "eNUM_ROMANS"};

// Shared by all formats of the process, hence atomic. GetXml leaves the IDs out, so a format gets
// a new one each time its file is loaded.
std::atomic<int32_t> g_nextFormatId{1};

// Half-width digits and letters as their full-width forms (code page 932: ０ is 82 4F, Ａ 82 60,
// ａ 82 81).
std::string FullWidth(std::string_view ascii)
{
    std::string out;
    for (char c : ascii) {
        unsigned code = 0;
        if (c >= '0' && c <= '9')
            code = 0x824F + static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'Z')
            code = 0x8260 + static_cast<unsigned>(c - 'A');
        else if (c >= 'a' && c <= 'z')
            code = 0x8281 + static_cast<unsigned>(c - 'a');
        // Zero marks a character without a full-width form here, such as the minus sign of a
        // negative number; it is copied as it stands.
        if (code == 0) {
            out += c;
        } else {
            // The lead byte goes first: '7' gives 0x824F + 7 = 0x8256, written as 82 56.
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        }
    }
    return out;
}

// "Ⅰ" to "Ⅹ" (87 54 to 87 5D) and "ⅰ" to "ⅹ" (FA 40 to FA 49).
std::string Roman(unsigned first, int n)
{
    // `n` must be 1 to 10, which FormatLevelNumber checks before each call; 4 from 0x8754 gives
    // 0x8757.
    const unsigned code = first + static_cast<unsigned>(n - 1);
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

} // namespace

const char* FormatNumName(uint8_t style) { return kFormatNumNames[style < kFormatNumCount ? style : 0]; }

std::string FormatLevelNumber(uint8_t style, int number)
{
    const std::string decimal = std::to_string(number);
    switch (style) {
    case eNUM_ZEN1:
        return FullWidth(decimal);
    case eNUM_HANL:
    case eNUM_ZENL:
    case eNUM_HANS:
    case eNUM_ZENS: {
        const bool full = style == eNUM_ZENL || style == eNUM_ZENS;
        // Past "Z" there is no letter: the number is written in digits instead.
        if (number < 1 || number > 26)
            return full ? FullWidth(decimal) : decimal;
        // The comparison relies on the enum order, both upper-case styles before the lower-case
        // ones. For eNUM_HANS and 3 it gives 'a' + 3 - 1, which is 'c'.
        const char letter = static_cast<char>((style <= eNUM_ZENL ? 'A' : 'a') + number - 1);
        return full ? FullWidth(std::string(1, letter)) : std::string(1, letter);
    }
    case eNUM_ROMANL:
    case eNUM_ROMANS: {
        const unsigned first = style == eNUM_ROMANL ? 0x8754 : 0xFA40;
        if (number >= 1 && number <= 10)
            return Roman(first, number);
        // There is one character per numeral only up to ten, so 14 is the character for 10
        // followed by the one for 4.
        if (number >= 11 && number <= 20)
            return Roman(first, 10) + Roman(first, number - 10);
        // Zero and negative numbers end here too.
        return "　"_sj;
    }
    default:
        return decimal;
    }
}

T_RichFormat::T_RichFormat() : FormatID(g_nextFormatId.fetch_add(1))
{
    Font.FontName = "ＭＳ ゴシック"_sj;
    // Level 0 and levels 4 to 9 keep an empty title, so by default their nodes are written without
    // one.
    Items[1].Title = "%N. %T";
    Items[2].Title = "%1-%N. %T";
    Items[3].Title = "%1-%2-%N. %T";
}

// Because the ID is copied as well, IndexOfID finds a format in a copied list by the ID it had in
// the source.
void T_RichFormat::Assign(const T_RichFormat& source)
{
    Font = source.Font;
    FormatID = source.FormatID;
    Name = source.Name;
    NoRoot = source.NoRoot;
    UserDefYes = source.UserDefYes;
    UserDefNo = source.UserDefNo;
    Items = source.Items;
}

// The list owns the format. The pointer survives further calls of Add, since only the unique_ptr
// moves when the vector grows, but not Clear, a load or Assign.
T_RichFormat* T_RichFormatList::Add()
{
    Items.push_back(std::make_unique<T_RichFormat>());
    return Items.back().get();
}

void T_RichFormatList::LoadFromFile(const std::string& fileName)
{
    // Set before reading, so that after a failure the list still names the file it must not
    // overwrite.
    FileName = fileName;
    loadFailed_ = false;
    Clear();
    try {
        // A missing file is no failure: the list gets the default format and may be saved, which
        // creates the file.
        if (win::FileExists(fileName))
            LoadFromText(win::ReadFileBytes(fileName));
    } catch (...) {
        // Formats added before the error stay in Items, and the default below is not added, as the
        // exception leaves first.
        loadFailed_ = true;
        throw;
    }
    if (Items.empty())
        Add()->Name = "標準"_sj;
}

// Touches neither FileName nor the failure flag and adds no default format; LoadFromFile sees to
// those.
void T_RichFormatList::LoadFromText(std::string_view text)
{
    Clear();
    TXMLParser parser;
    parser.LoadFromString(std::string(text));
    const auto document = parser.CreateDocument();
    const TDomElement* root = document->GetDocumentElement();
    if (!root || root->NodeName() != u"RichExport")
        throw vcl::Exception("ファイル内容が異常です。"_sj);
    ForEachChild(*root, [&](const TDomNode& formatNode) {
        if (!IsElementNamed(formatNode, u"RichFormat"))
            return;
        const vcl::TStringList a = GetAttributes(formatNode);
        T_RichFormat* format = Add();
        format->Font.FontCharset = static_cast<uint8_t>(vcl::StrToIntDef(a.Values("FontCharset"), 128));
        if (!a.Values("FontName").empty())
            format->Font.FontName = a.Values("FontName");
        format->Font.FontSize = vcl::StrToIntDef(a.Values("FontSize"), 9);
        format->Name = a.Values("Name");
        format->NoRoot = a.Values("NoRoot") == "1";
        format->UserDefYes = a.Values("UserDefYes");
        format->UserDefNo = a.Values("UserDefNo");
        // An item's level is its position among the FormatItem elements, other nodes not counted.
        // With only two items in the file, levels 2 and up keep the constructor's values.
        size_t level = 0;
        ForEachChild(formatNode, [&](const TDomNode& itemNode) {
            if (!IsElementNamed(itemNode, u"FormatItem"))
                return;
            // More levels than a format has: the file is not one of ours.
            if (level >= format->Items.size())
                throw vcl::Exception("ファイル内容が異常です。"_sj);
            const vcl::TStringList ia = GetAttributes(itemNode);
            T_FormatItem& item = format->Items[level++];
            // Stays in force when the attribute is missing or matches none of the names.
            item.FormatNum = eNUM_HAN1;
            for (uint8_t style = 0; style < kFormatNumCount; ++style) {
                if (ia.Values("FormatNum") == kFormatNumNames[style])
                    item.FormatNum = style;
            }
            item.NewPage = ia.Values("NewPage") == "1";
            item.TextIndent = vcl::StrToIntDef(ia.Values("TextIndent"), 0);
            item.TitleIndent = vcl::StrToIntDef(ia.Values("TitleIndent"), 0);
            item.Title = GetNodeText(itemNode);
        });
    });
}

std::string T_RichFormatList::GetXml() const
{
    std::string xml = "<RichExport>\r\n";
    for (const auto& format : Items) {
        xml += vcl::Format(
            "<RichFormat FontCharset=\"%d\" FontName=\"%s\" FontSize=\"%d\" Name=\"%s\" NoRoot=\"%d\" UserDefYes=\"%s\" "
            "UserDefNo=\"%s\">\r\n",
            {static_cast<int>(format->Font.FontCharset), XmlEscape(format->Font.FontName), format->Font.FontSize,
             XmlEscape(format->Name), format->NoRoot ? 1 : 0, XmlEscape(format->UserDefYes),
             XmlEscape(format->UserDefNo)});
        // All ten levels are written, unused ones too, because loading assigns levels by position.
        for (const T_FormatItem& item : format->Items) {
            xml += vcl::Format("<FormatItem FormatNum=\"%s\" NewPage=\"%d\" TextIndent=\"%d\" TitleIndent=\"%d\">",
                               {std::string(FormatNumName(item.FormatNum)), item.NewPage ? 1 : 0, item.TextIndent,
                                item.TitleIndent});
            xml += XmlEscape(item.Title) + "</FormatItem>\r\n";
        }
        xml += "</RichFormat>\r\n";
    }
    return xml + "</RichExport>\r\n";
}

void T_RichFormatList::SaveToFile()
{
    // Checked before anything is written; only a later LoadFromFile that succeeds, or Assign from
    // a list without the mark, lifts it.
    if (loadFailed_)
        throw vcl::Exception(vcl::Format("書式ファイル \"%s\" は読み込めなかったため、上書きしません。"_sj, {FileName}));
    win::WriteFileAtomic(FileName, WithXmlHeader(GetXml()));
}

void T_RichFormatList::Assign(const T_RichFormatList& source)
{
    // `source` must be another list, as its formats are read after this one is emptied.
    Clear();
    FileName = source.FileName;
    // Copied with the file name, so that a copy, too, refuses to write over an unreadable file.
    loadFailed_ = source.loadFailed_;
    for (const auto& format : source.Items)
        Add()->Assign(*format);
}

int T_RichFormatList::IndexOfID(int32_t formatId) const
{
    for (size_t i = 0; i < Items.size(); ++i) {
        if (Items[i]->FormatID == formatId)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace orrelin
