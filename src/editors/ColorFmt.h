#pragma once
// Colour formats ("定型色付け"): named rules that colour parts of a rich-text node in one go, text
// from a line-comment marker to the end of its line, text between a pair of bracket strings,
// listed keywords ("strongs") and web addresses, each with a font of its own. The list of them is
// kept in the ".fmt" file beside the settings file; one format alone is a ".qfm" file.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Sets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

class TDomNode;
class T_RichEditEx;

struct T_Font {
    vcl::TColor Color = vcl::clBlack;
    std::string Name = kDefaultName;  // code page 932
    int Size = 9;                     // points
    vcl::TFontStyles Style;

    static const std::string kDefaultName;  // "ＭＳ ゴシック"
    friend bool operator==(const T_Font&, const T_Font&) = default;
};

struct T_Bracket {
    std::string LeftStr;
    std::string RightStr;
    T_Font Font;
    friend bool operator==(const T_Bracket&, const T_Bracket&) = default;
};

// The brackets of one format, in the order of the file.
using T_BracketList = std::vector<T_Bracket>;

class T_ColorFmt {
public:
    T_ColorFmt();

    T_BracketList Brackets;
    T_Font LineCmt1Font;
    std::string LineCmt1;
    T_Font LineCmt2Font;
    std::string LineCmt2;
    int32_t Id = 0;
    T_Font StrongFont;
    // Sorted, duplicates ignored; its CaseSensitive is saved with the format.
    vcl::TStringList Strongs;
    std::string Title;  // never empty in a format read from a file
    T_Font UrlFont;

    // Replaces the keywords by the lines of `text` (blank lines dropped), sorted under the list's
    // case sensitivity.
    void SetStrongsText(std::string_view text);
    // The keywords as lines, each ended by CR LF.
    std::string StrongsText() const;

    // One "colorfmt" element as CR LF ended lines.
    std::string GetXml() const;
    // Reads one "colorfmt" element; raises vcl::Exception "データ内容が異常です。" without a title
    // and vcl::EConvertError for a colour it cannot read.
    void LoadFromNode(const TDomNode& element);
};

// One format alone as a ".qfm" file holds it: the XML header and the "colorfmt" element.
std::string ColorFmtFileText(const T_ColorFmt& format);
// Reads the text of a ".qfm" file. Raises vcl::Exception "ファイル内容が異常です。" when its
// document element is not "colorfmt"; nullptr for a format that cannot be read (no title, a
// colour that is no colour), which the caller leaves out.
std::unique_ptr<T_ColorFmt> ReadColorFmtFile(std::string_view text);

class T_ColorFmtList {
public:
    T_ColorFmtList() = default;
    T_ColorFmtList(const T_ColorFmtList&) = delete;
    T_ColorFmtList& operator=(const T_ColorFmtList&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    T_ColorFmt& GetItem(int index);
    const T_ColorFmt& GetItem(int index) const;
    T_ColorFmt& Add(std::unique_ptr<T_ColorFmt> format);
    void Delete(int index);
    void Move(int from, int to);
    void Clear() { items_.clear(); }
    int IndexOfId(int32_t id) const;

    int32_t NextId() const { return nextId_; }
    void SetNextId(int32_t id) { nextId_ = id; }

    // Clears the list and reads the file when it exists; a missing file leaves the list empty.
    void LoadFromFile(const std::string& fileName);
    // Clears the list and reads the text; the document element must be "ColorFmts" (else
    // "ファイル内容が異常です。"). On any error the list is left empty and the error passed on.
    // Every format read gets the next Id.
    void LoadFromXml(std::string_view text);
    // The whole file text, Shift_JIS lines ended by CR LF.
    std::string SaveToXml() const;
    // Writes SaveToXml to the file atomically. When the last LoadFromFile of that file failed,
    // the file on disk is first kept under a free backup name, which is answered (else empty).
    std::string SaveToFile(const std::string& fileName);

    // The formats, NextId and Ids of `source`, copied through its file text.
    void Assign(const T_ColorFmtList& source);

    // Whether the last LoadFromFile failed on a file that exists.
    bool LoadFailed() const { return loadFailed_; }

private:
    std::vector<std::unique_ptr<T_ColorFmt>> items_;
    int32_t nextId_ = 0;
    bool loadFailed_ = false;
};

// Colours the selection of `editor`, or its whole text when nothing is selected, with `format`;
// true when at least one range was coloured. The selection collapses to the start of the last
// coloured range (the selection's start when nothing was coloured).
bool ApplyColorFmt(const T_ColorFmt& format, T_RichEditEx& editor);

// The pure part of ApplyColorFmt: the ranges of `text` that [start, start + length) colours,
// in text order, each with the font it takes.
struct T_ColorRange {
    int Start = 0;
    int Length = 0;
    const T_Font* Font = nullptr;
};
std::vector<T_ColorRange> ColorFmtRanges(const T_ColorFmt& format, std::string_view text, int start, int length);

} // namespace orrelin
