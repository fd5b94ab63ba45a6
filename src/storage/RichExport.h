#pragma once
// The formats of the whole-tree rich-text export: per format the document font, whether the root
// is written, the texts of "%U", and for each tree level (0 to 9; deeper levels use 9) the number
// style, the title template and the indents. The formats are kept in an XML file beside the
// settings file.
//
// The format file is replaced whole (a new file renamed over the old one). A file that could not
// be read is never written over: the list remembers the failure and refuses to save to it, so
// that the user's formats are not lost to a list that holds only the default.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// Number styles of a level.
enum TFormatNum : uint8_t {
    eNUM_HAN1,    // decimal digits
    eNUM_ZEN1,    // decimal digits, full width
    eNUM_HANL,    // "A" for 1
    eNUM_ZENL,    // full-width "Ａ" for 1
    eNUM_HANS,    // "a" for 1
    eNUM_ZENS,    // full-width "ａ" for 1
    eNUM_ROMANL,  // "Ⅰ" to "Ⅹ", "Ⅹ" and "Ⅰ" to "Ⅹ" for 11 to 20
    eNUM_ROMANS,  // "ⅰ" to "ⅹ", likewise
};
inline constexpr int kFormatNumCount = 8;
const char* FormatNumName(uint8_t style);  // "eNUM_HAN1" ...; the first for an unknown style

// `number` (from 1) in `style`, code page 932. Letters go from "A" to "Z" (and "a" to "z"); a
// number beyond the alphabet is written in decimal digits (full width for the full-width
// styles). The roman styles give a full-width blank above 20.
std::string FormatLevelNumber(uint8_t style, int number);

struct T_FormatItem {
    uint8_t FormatNum = eNUM_HAN1;
    std::string Title;  // RTF or plain text; empty: nodes of this level get no title
    bool NewPage = false;
    int32_t TextIndent = 0;   // half-width characters
    int32_t TitleIndent = 0;  // half-width characters
};

struct R_FontInfo {
    uint8_t FontCharset = 128;
    std::string FontName;
    int32_t FontSize = 9;
};

class T_RichFormat {
public:
    static constexpr int kLevels = 10;

    // The defaults: "ＭＳ ゴシック" 9, titles "%N. %T", "%1-%N. %T", "%1-%2-%N. %T" for levels
    // 1 to 3, a new FormatID.
    T_RichFormat();
    // Everything but the FormatID... and that too: copies keep it.
    void Assign(const T_RichFormat& source);

    R_FontInfo Font;
    int32_t FormatID;
    std::string Name;
    bool NoRoot = false;
    std::string UserDefYes;
    std::string UserDefNo;
    std::array<T_FormatItem, kLevels> Items;

    // The item of a tree level; levels beyond the last use the last.
    const T_FormatItem& Item(int level) const { return Items[static_cast<size_t>(level < kLevels ? (level < 0 ? 0 : level) : kLevels - 1)]; }
};

class T_RichFormatList {
public:
    std::string FileName;
    std::vector<std::unique_ptr<T_RichFormat>> Items;

    int Count() const { return static_cast<int>(Items.size()); }
    T_RichFormat* Add();
    void Clear() { Items.clear(); }

    // Reads `fileName` when it exists; a list still empty afterwards gets one format "標準".
    // Raises "ファイル内容が異常です。" for a file of another kind, and the file and parser errors
    // as they come; the file is then marked, and SaveToFile refuses to write over it.
    void LoadFromFile(const std::string& fileName);
    void LoadFromText(std::string_view text);
    // Replaces FileName atomically; raises vcl::Exception when its last load failed.
    void SaveToFile();
    std::string GetXml() const;

    void Assign(const T_RichFormatList& source);
    int IndexOfID(int32_t formatId) const;

private:
    bool loadFailed_ = false;
};

} // namespace orrelin
