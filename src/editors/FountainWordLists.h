#pragma once
// The reserved words and bracket pairs a colouring kind starts with before the definition's own
// defaults are laid over them: the language's keywords (HTML: its element names) and, for the
// markup kinds, the comment "<!--" ... "-->" as a bracket pair.

#include "editors/EditorExData.h"

#include <string>
#include <vector>

namespace orrelin {

std::vector<std::string> KindReserveWords(T_FountainKind kind);
std::vector<T_BracketPair> KindBrackets(T_FountainKind kind);

} // namespace orrelin
