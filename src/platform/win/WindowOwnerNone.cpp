// A build without X11: no window manager to tell.

#include "platform/win/WindowOwner.h"

namespace win {

bool AnnounceWindowOwner(uintptr_t, uintptr_t) { return false; }

} // namespace win
