#pragma once
// Colouring of the editor's text through its scheme (TColorizer), as the engine's container
// lexer: the engine asks for styles up to a position, the lexer tokenizes the lines from where
// the styles end, keeps the scheme's state at the start of every line and turns token colours
// into engine styles. Without a scheme every byte gets the default style.

#include "platform/teditor/EditorTypes.h"

#include <map>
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
    // The scheme's state at the start of a line.
    TRowAttributeData StateAt(int line);
    // Colours the text up to `position` now, outside the engine's painting.
    void ColourTo(long position);

private:
    class LineRows;
    using StyleKey = std::tuple<vcl::TColor, vcl::TColor, unsigned>;

    void EnsureStates(int line);
    int StyleOf(const TToken& token);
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
    bool flushQueued_ = false;
};

} // namespace ted
