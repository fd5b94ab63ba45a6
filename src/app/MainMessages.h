#pragma once
// What the main window's drop handling decides without a window.

#include <string_view>

namespace orrelin {

// Whether a file name can stand in a link the window inserts: "[[[NAME]]]" (`wiki`) or
// "<open:NAME>". A name that would end the link early (a control character such as a line
// break; "]]]" or a trailing "]" in a wiki link; ">" in any other) cannot.
bool LinkNameFits(std::string_view name, bool wiki);

} // namespace orrelin
