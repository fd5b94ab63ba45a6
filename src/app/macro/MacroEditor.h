#pragma once
// Pieces of the editor, file-tab and application routines that need no window.

#include <cstdint>
#include <string>
#include <vector>

namespace orrelin {

// The program version as scripts see it: "a.b.c" gives a·65536 + b·256 + c (a part that is no
// number counts 0); any other number of parts gives 0.
int64_t MacroAppVersion(const std::string& productVersion);

// The node numbers of a ViewNodeNumList text, one per line: those from 0 to count − 1, each once,
// in the order of their first line. Lines that are no number are skipped.
std::vector<int> MacroNodeNumbers(const std::string& text, int count);

// `text` as one appended line of a text that reads `current`: its trailing line break dropped,
// a line break before it unless `current` is empty or ends with one, and a line break after it
// when `closeLine`.
std::string MacroAppendedLine(const std::string& current, std::string text, bool closeLine);

} // namespace orrelin
