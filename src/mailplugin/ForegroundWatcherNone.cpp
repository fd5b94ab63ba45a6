#include "mailplugin/ForegroundWatcher.h"

namespace quirl {

// Built where there is no X11: the foreground cannot be watched from inside another program.
std::unique_ptr<IForegroundWatcher> StartForegroundWatcher(TForegroundEvent)
{
    return nullptr;
}

} // namespace quirl
