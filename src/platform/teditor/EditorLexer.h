#pragma once
// Colouring of the editor's text through its scheme (TColorizer), as the engine's container
// lexer: the engine asks for styles up to a position, the lexer tokenizes the lines from where
// the styles end, keeps the scheme's state at the start of every line and turns token colours
// into engine styles. Without a scheme every byte gets the default style.
//
// The engine wraps rows where the style changes and after blanks. Every style therefore has a
// twin that looks the same, and the lexer alternates between the two at the breaks the row
// layout added for Japanese text (TTextLayout::RowStart::added), so that the engine breaks rows
// there too. The layout reads the scheme's own styles (LineStyles) for the breaks they give.

#include "platform/teditor/EditorTypes.h"

#include <cstdint>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

namespace ted {

class TEditor;

class TEditorLexer {
public:
    explicit TEditorLexer(TEditor& editor);

    // The engine needs styles up to `position` (UTF-8).
    void StyleNeeded(int position);
    // Lines first .. first+oldCount-1 were replaced by newCount lines.
    void LinesReplaced(int first, int oldCount, int newCount);
    // The scheme or its colours changed: forget styles and states, colour again.
    void Restyle();
    // The whole text was replaced: the states at the line starts are computed again.
    void TextReplaced();
    // The scheme's state at the start of a line.
    TRowAttributeData StateAt(int line);
    // Colours the text up to `position` now, outside the engine's painting.
    void ColourTo(long position);
    // The scheme's styles of the line's bytes (one per UTF-8 byte, no line break; empty without
    // a scheme), computed without touching the engine; valid until the next call.
    std::string_view LineStyles(int line);

private:
    class LineRows;
    using StyleKey = std::tuple<vcl::TColor, vcl::TColor, unsigned, bool>;

    void EnsureStates(int line);
    int StyleOf(const TToken* token, bool twin);
    // Styles of one line's text from the state at its start, switching to the twin styles at
    // each of `breaks` (UTF-8 offsets, ascending).
    void StyleLine(std::string_view utf8, TRowAttributeData& state, const std::vector<int32_t>& breaks,
                   std::vector<char>& styles);
    // The UTF-8 offsets of the line's rows that start at a break the layout added.
    void AddedBreaks(int line, std::vector<int32_t>& breaks) const;
    int LineCount() const;
    void DefinePendingStyles();

    struct PendingStyle {
        int style;
        TEditorColor color;
    };

    TEditor& editor_;
    std::vector<TRowAttributeData> states_;
    int valid_ = 1;  // states_[0 .. valid_-1] are computed
    std::map<StyleKey, int> styles_;
    int nextStyle_ = 1;
    std::vector<PendingStyle> pending_;
    std::vector<char> lineStyles_;
    std::vector<TToken> tokens_;
    bool flushQueued_ = false;
};

} // namespace ted
