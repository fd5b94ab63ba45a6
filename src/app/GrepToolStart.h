#pragma once
// Starting the grep tool from the main window: the program named by key OrrelinGrep of section
// Debug, else "OrrelinGrep" in this program's folder, started without arguments and with an
// argument vector, never through a shell.

#include <string>

namespace orrelin {

// The grep tool's path: `configured` when it is not empty, else "OrrelinGrep" in `ownFolder`.
std::string GrepToolPath(const std::string& configured, const std::string& ownFolder);

// The grep tool's path for key OrrelinGrep's value `configured`, beside this program when empty.
std::string GrepToolProgram(const std::string& configured);

// Starts the grep tool; false when it is not there or could not be started.
bool StartGrepTool(const std::string& configured);

} // namespace orrelin
