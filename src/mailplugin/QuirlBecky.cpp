// The plug-in library loaded by the mail client. It exports the two entry points the client
// calls and nothing else (exports.map): everything else is bound at load, when the library
// looks up the client's functions and, if this client can carry it, starts watching for the
// client's window to come forward.

#include "mailplugin/BeckyAPI.h"
#include "mailplugin/ForegroundWatcher.h"
#include "mailplugin/MailSelector.h"
#include "platform/win/MailBlock.h"

#include <cstring>
#include <memory>

namespace {

struct TPlugin {
    quirl::TBeckyAPI api;
    quirl::TMailSelector selector{api, win::MailBlockName()};
    std::unique_ptr<quirl::IForegroundWatcher> watcher;
};

TPlugin* plugin = nullptr;

__attribute__((constructor)) void Load()
{
    try {
        plugin = new TPlugin;
        if (plugin->api.BindHostFunctions(quirl::HostProgramLookup()))
            plugin->watcher = quirl::StartForegroundWatcher(
                [](quirl::WindowId window) { plugin->selector.OnForeground(window); });
    } catch (...) {
        // A plug-in that cannot load stays passive; the client goes on.
    }
}

__attribute__((destructor)) void Unload()
{
    try {
        if (plugin != nullptr)
            plugin->watcher.reset();  // joins the thread before the selector goes
        delete plugin;
    } catch (...) {
    }
    plugin = nullptr;
}

void PutField(char* field, const char* text)
{
    constexpr size_t kFieldSize = 80;
    std::strncpy(field, text, kFieldSize - 1);
    field[kFieldSize - 1] = '\0';
}

} // namespace

#define QUIRL_EXPORT __attribute__((visibility("default")))

extern "C" {

QUIRL_EXPORT int BKC_OnStart()
{
    if (plugin != nullptr)
        plugin->selector.OnStart();
    return 0;
}

// Four zero-terminated texts in consecutive 80-byte fields: name, vendor, version, description.
QUIRL_EXPORT int BKC_OnPlugInInfo(char* info)
{
    if (info == nullptr)
        return 0;
    PutField(info, "Quirl Support plug-in");
    PutField(info + 80, "Kestrane");
    PutField(info + 160, "1.0.0");
    PutField(info + 240, "Select Mail from Quirl");
    return 0;
}

} // extern "C"
