// A build without X11: no desktop lets this program type into another's window.

#include "platform/win/ForeignWindow.h"

namespace win {

std::unique_ptr<TForeignWindow> CreateForeignWindow(std::string_view) { return nullptr; }

} // namespace win
