#pragma once
// Command lines kept as one string (tool commands, links, macro calls) are split as a Windows
// program splits its own before a program is started with an argument vector.

#include <string>
#include <string_view>
#include <vector>

namespace win {

// Blanks separate, double quotes group, 2n backslashes before a quote give n and open or close
// the group, 2n+1 give n and a literal quote, other backslashes stand as they are; "" inside a
// group is one literal quote. A double-byte character is copied whole.
std::vector<std::string> SplitCommandLine(std::string_view line);

} // namespace win
