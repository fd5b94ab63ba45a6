#pragma once
// Keeping a settings file that could not be read before a new one is saved over it.

#include <string>

namespace orrelin {

// Gives `fileName` a second name, the first of NAME.bak, NAME.bak1, NAME.bak2 ... not taken, so
// that what it holds survives when the file is replaced: the backup name. Raises vcl::Exception
// "%s を退避できません。" when the backup cannot be made.
std::string KeepAside(const std::string& fileName);

} // namespace orrelin
