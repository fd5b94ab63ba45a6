#pragma once
// The owner of a shown top-level window as the window manager knows it.

#include <cstdint>

namespace win {

// Tells the window manager of the X11 display that the shown window `window` belongs to the
// window `owner`: it keeps the window over its owner and brings it forward with it. The toolkit
// tells it only as it maps a window, and a window manager takes an owner only that it manages
// already. Both are windows of this program's X11 display; false where there is none, or where
// the server refused.
bool AnnounceWindowOwner(uintptr_t window, uintptr_t owner);

} // namespace win
