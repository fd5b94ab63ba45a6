#pragma once
// The conversions between the options dialog's controls and the settings they edit that are more
// than a copy: the task-bar radio group over three option members, the tree icon size, the menu
// style and font size, the image-popup sizes, the default extension, the name lists of the date
// formats, the node colours left out of the colour menu, tool-bar captions and the favourite
// folders. Kept free of widgets so that each rule is checked on its own.

#include "myVCL/Types.h"
#include "storage/OptionNames.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin::option {

// The option members that have no control in the dialog (they are toggled by commands of their
// own) and keep their values through OK.
bool EditedByDialog(TSysOption member);

// The task-bar radio group: 0 never shown, 1 while open, 2 also minimised, 3 always (also closed).
int TaskBarIndex(const TSysOptions& options);
void SetTaskBarIndex(TSysOptions& options, int index);

// The tree icon radio group: 14, 16, 18 pixels; any other size shows as the first.
int TreeIconIndex(int iconSize);
int TreeIconSize(int index);

// The menu style radio group over MenuStyleNames(); -1 for a name that is none of them.
int MenuStyleIndex(std::string_view name);

// The decimal number of `text` (blanks around it allowed), else `fallback`.
int NumberOr(std::string_view text, int fallback);

// The default extension as typed, without one leading ".".
std::string DefaultExtOf(std::string_view text);

// A list setting (comma text) as `count` items: missing ones empty, extra ones dropped.
std::vector<std::string> ListItems(std::string_view commaText, size_t count);
std::string ListText(const std::vector<std::string>& items);

// Bit i set when node text colour i is not ticked.
uint16_t NodeColorDisabledOf(const std::array<bool, kNodeTextColorCount>& ticked);

// What a tool bar is captioned after OK: the typed name, "(なし)" for none.
std::string ToolBarCaption(std::string_view text);

// Adds the trimmed `text` to the favourite folders unless it is empty or already there (letter
// case ignored): the index of the new item, -1 when nothing was added.
int AddFavoDir(std::vector<std::string>& dirs, std::string_view text);

} // namespace orrelin::option
