#pragma once
// The menu text: a customisable popup menu stored as one comma text of lines in document order
// (an entry, then the entries of its submenu, then its next sibling). A line is the entry's depth
// plus one in dots, a blank, the type character and the payload:
//   ". 0acEditCopy"   a command (the action's name)
//   ". 1-"            a separator (the payload is ignored when read)
//   ". 2Caption"      a submenu, or any entry that is neither command nor separator
//   ".. 0acEditPaste" a command inside the submenu above
// The live menus, the customisation dialog's tree and the settings all speak this form.

#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

enum class TMenuEntryKind : char { Command = '0', Separator = '1', Submenu = '2' };

// One validated line: Level 0 is an entry of the menu itself, and no line is more than one level
// deeper than the line before it.
struct R_MenuLine {
    int Level = 0;
    TMenuEntryKind Kind = TMenuEntryKind::Command;
    std::string Text;  // the action's name of a command, the caption of a submenu

    bool operator==(const R_MenuLine&) const = default;
};

// Deeper menus than this are refused when read: nobody builds them, and a hand-edited settings
// file must not make the program nest menus without end.
inline constexpr int kMaxMenuLevel = 32;

// The number of leading dots.
int DotCount(std::string_view line);

// What reading a menu text made of it. A line without dots, or one that goes deeper than one
// level below the line before it (or below kMaxMenuLevel), is skipped together with the lines
// nested under it; a line of an unknown type ends the reading there. Skipped counts both.
struct R_MenuText {
    std::vector<R_MenuLine> Lines;
    int Skipped = 0;
};
R_MenuText ParseMenuText(std::string_view commaText);

// The comma text of the lines (which must be well formed as ParseMenuText gives them).
// Separators are written with "-".
std::string MenuLinesToText(const std::vector<R_MenuLine>& lines);

} // namespace orrelin
