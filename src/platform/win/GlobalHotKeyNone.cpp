// A build without X11: no desktop offers hot keys.

#include "platform/win/GlobalHotKey.h"

namespace win {

std::unique_ptr<TGlobalHotKey> CreateGlobalHotKey(std::string_view)
{
    return CreateUnavailableHotKey();
}

} // namespace win
