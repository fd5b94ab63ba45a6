#pragma once
// The help's menu page ("メニュー"), made from the main menu's own layout and action table when
// the help file is built, so that it lists exactly the menus, submenus and commands the program
// has, with their default keys. Entries whose contents the program fills while it runs (recent
// files, favourites, tools, macros ...) and commands that need more than their caption says carry
// a note of their own.

#include <string>

namespace orrelin {

inline constexpr char kMenuHelpPage[] = "menus.html";

// The page (UTF-8 HTML). Raises std::logic_error when a note names no menu or command of the
// layout, so that a renamed entry cannot leave a stale note behind.
std::string MenuHelpHtml();

} // namespace orrelin
