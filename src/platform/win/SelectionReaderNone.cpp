/*
 * Gives callers nullptr for each platform name, leaving them the toolkit's clipboard.
 */
#include "platform/win/SelectionReader.h"

namespace win {

std::unique_ptr<TSelectionReader> CreateSelectionReader(std::string_view, std::string) { return nullptr; }

} // namespace win
