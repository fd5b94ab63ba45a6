#pragma once
// The format commands of the file-tab control by ordinal (T_PageControl::ExecuteRichCommand and
// UpdateRichAction): character and paragraph formats of the active node tab's rich editor, its
// dialogs, the node's background colour, and the extension of the selected plain-text nodes.
// The rules that decide whether a command is offered are kept apart from the widgets here.

#include <string>

namespace vcl {
class TAction;
}

namespace orrelin {

class T_PageControl;

enum : int {
    kRichBold = 0,
    kRichBullets = 1,
    kRichAlignCenter = 2,
    kRichColor = 3,
    kRichEditColor = 5,
    kRichFont = 6,
    kRichItalic = 7,
    kRichLarger = 8,
    kRichAlignLeft = 9,
    kRichIndentLeft = 10,
    kRichUnindentLeft = 11,
    kRichLink = 12,
    kRichParagraph = 13,
    kRichAlignRight = 14,
    kRichIndentRight = 15,
    kRichUnindentRight = 16,
    kRichSmaller = 17,
    kRichStrikeOut = 18,
    kRichTabSet = 19,
    kRichUnderline = 20,
    kRichExt = 21,
};

// Which control holds the focus, as the format commands see it.
enum class TRichFocus { None, Rich, Browser };

// What decides whether a format command is offered.
struct R_RichFacts {
    TRichFocus Focus = TRichFocus::None;
    bool PageOpen = false;
    // Rich editor focused: its read-only option and whether the selection is protected text.
    bool EditorReadOnly = false;
    bool SelectionProtected = false;
    // Browser pane focused: the active node tab (a node shown), its read-only state, its node's
    // text extension.
    bool NodeTabActive = false;
    bool NodeReadOnly = false;
    std::string NodeExt;
};

bool RichCommandEnabled(int ordinal, const R_RichFacts& facts);

// The check mark of a toggle among the format commands (bold, italic, underline, strike-out,
// bullets, link style, the three alignments), from the format where the caret of the active
// rich-text node stands, focused or not; with no rich-text node in view (a plain-text node, no
// notebook) the toggle stands released rather than keeping the look of the last rich node.
// Other ordinals are left as they are.
void ShowRichFormat(const T_PageControl& control, vcl::TAction& action, int ordinal);

// The font size after one step of the larger (+1) or smaller (-1) command: the size stays
// within 4 to 64 points, but a size outside only moves towards that range.
int StepFontSize(int points, int step);

} // namespace orrelin
