#pragma once
// Where the main window finds the grep tool: the program named by key OrrelinGrep of section
// Debug, else "OrrelinGrep" in this program's folder. The window starts it without arguments and
// with an argument vector, never through a shell.

#include <string>

namespace orrelin {

// The grep tool's path: `configured` when it is not empty, else "OrrelinGrep" in `ownFolder`.
std::string GrepToolPath(const std::string& configured, const std::string& ownFolder);

// The same, with this program's folder.
std::string GrepToolProgram(const std::string& configured);

} // namespace orrelin
