#pragma once
// Where the main window finds the grep tool: the program named by key OrrelinGrep of section
// Debug, else "OrrelinGrep" in this program's folder. The window starts it with an argument
// vector, never through a shell: the folder of the active notebook, where the tool's first search
// starts, or no argument.

#include <string>
#include <vector>

namespace orrelin {

// The grep tool's path: `configured` when it is not empty, else "OrrelinGrep" in `ownFolder`.
std::string GrepToolPath(const std::string& configured, const std::string& ownFolder);

// The same, with this program's folder.
std::string GrepToolProgram(const std::string& configured);

// The tool's arguments when the active notebook's file is `activeNotebook` (empty: none, or one
// not saved yet): the notebook's folder.
std::vector<std::string> GrepToolArguments(const std::string& activeNotebook);

} // namespace orrelin
