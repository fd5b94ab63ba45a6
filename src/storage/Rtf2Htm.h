#pragma once
// The RTF of a rich-text node, as the rich editor writes it, as one HTML document with an
// embedded style sheet: for saving a node as HTML, showing it in the browser pane, exporting,
// and for learning the character format of a clipboard RTF. Only what the editor writes is
// understood (character formats, colours, fonts, sizes, indents, alignment, tabs, bullets,
// paragraphs); everything else is skipped. A bulleted paragraph (a numbering group with the
// bullet level) starts with its bullet, as the editor shows it; groups marked ignorable and the
// numbering's own text for other readers show nothing.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

struct R_FontTable {
    int32_t Charset = 0;  // kept, not used in the output
    std::string Name;  // as the document names it, not escaped
};

using T_FontTableDynArray = std::vector<R_FontTable>;
using T_ColorDynArray = std::vector<uint32_t>;  // RGB, red in the low byte

// One converter converts one document: the colour and font tables and the class registries
// grow over its life and are not reset by Convert.
class T_Rtf2Htm {
public:
    static constexpr int kTabStops = 32;

    T_Rtf2Htm();

    // Also resets the tab stops, which are multiples of the default size.
    void SetDefaultFontSize(int points);

    // The HTML document; empty when the text is 5 bytes or shorter or does not start with
    // "{\rtf1". Raises vcl::EConvertError for an escaped byte that is not hexadecimal or a
    // number that is not one, and vcl::Exception for a font table numbered out of order.
    std::string Convert(std::string_view rtf);

    // What the conversion found, for applying the format of a clipboard RTF.
    const T_ColorDynArray& ColorTable() const noexcept { return colors_; }
    const T_FontTableDynArray& FontTable() const noexcept { return fonts_; }
    int FontSize() const noexcept { return fontSize_; }  // points of the last size word, 0 when none
    bool Bold() const noexcept { return foundBold_; }      // the effects open when the text ended
    bool Italic() const noexcept { return foundItalic_; }
    bool Underline() const noexcept { return foundUnderline_; }
    bool StrikeOut() const noexcept { return foundStrikeOut_; }

private:
    struct Token;
    class Scanner;

    void ResetTabStops();
    void Run(Scanner& scan);
    void GroupHead(Scanner& scan, int& depth);
    void ReadColorTable(Scanner& scan);
    void ReadFontEntry(Scanner& scan, int number);
    bool RestOfGroup(Scanner& scan, int& depth);
    void CloseGroup(int& depth);
    void ParagraphBullet();
    void Flush(bool withNumber);
    void Word(std::string_view name);
    void WordWithNumber(std::string_view name, int32_t n);
    void Paragraph();
    void TabSpan(int stop);
    void ReplaceClass(std::string& current, const std::string& name);
    void ReplaceIndent(std::string& current, std::map<std::string, int>& registry, std::string_view kind, int32_t twips);
    void OpenClass(const std::string& name);
    void CloseClass(const std::string& name);
    void CloseEntry(const std::string& name);
    void AddOpening(const std::string& name);
    void DropEmptySpan();
    void DropLastParagraphMark();
    bool LastItemStartsWith(std::string_view prefix) const;
    std::string Body() const;
    std::string StyleSheet() const;

    int firstIndent_ = 0;
    std::string firstIndentClass_;
    std::string colorClass_;
    std::string sizeClass_;
    std::string fontClass_;
    int fontSize_ = 0;
    int leftIndent_ = 0;
    std::string leftIndentClass_;
    int rightIndent_ = 0;
    std::string rightIndentClass_;
    T_ColorDynArray colors_;
    int defaultFontSize_ = 9;
    std::map<std::string, int> firstIndentClasses_;
    std::map<std::string, int> sizeClasses_;
    T_FontTableDynArray fonts_;
    std::map<std::string, int> leftIndentClasses_;
    std::map<std::string, int> rightIndentClasses_;
    std::vector<std::string> stack_;
    int tabStops_[kTabStops] = {};
    int documentTabStops_ = 0;
    std::vector<std::string> items_;

    std::string pending_;
    bool lineStart_ = true;
    int fontTableDepth_ = -1;  // brace depth of the open font table group, -1 outside it
    bool bulleted_ = false;     // the paragraph format in force has a bullet
    bool bulletShown_ = false;  // the current paragraph's bullet is written
    bool foundBold_ = false;
    bool foundItalic_ = false;
    bool foundUnderline_ = false;
    bool foundStrikeOut_ = false;
};

// What the style sheet may take of a font name: quotes, backslashes, braces, semicolons, angle
// brackets and control characters removed, so the name cannot leave its CSS string.
std::string CssFontName(std::string_view name);
// An attribute value between double quotes: & < > " ' escaped.
std::string HtmlAttrEscape(std::string_view value);

} // namespace orrelin
