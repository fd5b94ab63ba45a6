/*
 * Looks up the host's functions by name and decides whether this host can carry the plug-in.
 * BindHostFunctions fills functions_ in the order of the name table, then casts the five entries
 * the plug-in calls to their typed pointers. The host's own GetVersion is asked only when
 * BKA_SetStatus is absent. Once the lookups have begun, each failure goes through Unbind, so no
 * pointer from a half-finished attempt stays behind.
 */
#include "mailplugin/BeckyAPI.h"

#include <cstring>
#include <dlfcn.h>
#include <string_view>

namespace quirl {

namespace {

// Relies on "BKA_SetStatus" staying last in the name table; a name added after it would become the
// optional one.
constexpr size_t kSetStatus = TBeckyAPI::kHostFunctionCount - 1;

size_t IndexOf(std::string_view name)
{
    const auto& names = TBeckyAPI::HostFunctionNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (name == names[i])
            return i;
    }
    // An unknown name gives an index one past the end of functions_, so the names passed to bind
    // must stand in the table.
    return names.size();
}

int CompareIgnoringCase(std::string_view a, std::string_view b)
{
    // Folds only ASCII letters, so the result does not depend on the host's locale.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int d = lower(static_cast<unsigned char>(a[i])) - lower(static_cast<unsigned char>(b[i]));
        if (d != 0)
            return d;
    }
    // With an equal beginning the shorter text comes first: "2.00" sorts before "2.00.06".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace

TSymbolLookup HostProgramLookup()
{
    // The program itself: its exported functions are the host functions.
    void* program = ::dlopen(nullptr, RTLD_LAZY);
    // BindHostFunctions answers false for an empty lookup, so a failure here ends as a failed
    // binding.
    if (program == nullptr)
        return {};
    return [program](const char* name) { return ::dlsym(program, name); };
}

const std::array<const char*, TBeckyAPI::kHostFunctionCount>& TBeckyAPI::HostFunctionNames()
{
    static const std::array<const char*, kHostFunctionCount> names = {
        "BKA_GetVersion", "BKA_Command", "BKA_GetWindowHandles", "BKA_RegisterCommand",
        "BKA_RegisterUICallback", "BKA_GetDataFolder", "BKA_GetTempFolder", "BKA_GetTempFileName",
        "BKA_GetCurrentMailBox", "BKA_SetCurrentMailBox", "BKA_GetCurrentFolder",
        "BKA_SetCurrentFolder", "BKA_GetFolderDisplayName", "BKA_SetMessageText",
        "BKA_GetCurrentMail", "BKA_SetCurrentMail", "BKA_GetNextMail", "BKA_SetSel",
        "BKA_AppendMessage", "BKA_MoveSelectedMessages", "BKA_GetStatus", "BKA_ComposeMail",
        "BKA_GetCharSet", "BKA_GetSource", "BKA_SetSource", "BKA_GetHeader", "BKA_GetText",
        "BKA_SetText", "BKA_GetSpecifiedHeader", "BKA_SetSpecifiedHeader", "BKA_CompGetCharSet",
        "BKA_CompGetSource", "BKA_CompSetSource", "BKA_CompGetHeader",
        "BKA_CompGetSpecifiedHeader", "BKA_CompSetSpecifiedHeader", "BKA_CompGetText",
        "BKA_CompSetText", "BKA_CompAttachFile", "BKA_Alloc", "BKA_ReAlloc", "BKA_Free",
        "BKA_ISO_2022_JP", "BKA_ISO_2022_KR", "BKA_HZ_GB2312", "BKA_ISO_8859_2", "BKA_EUC_JP",
        "BKA_UTF_7", "BKA_UTF_8", "BKA_B64Convert", "BKA_QPConvert", "BKA_MIMEHeader",
        "BKA_SerializeRcpts", "BKA_Connect", "BKA_SetStatus",
    };
    return names;
}

bool TBeckyAPI::VersionAllowsNoSetStatus(const char* version)
{
    const std::string_view text = version ? version : "";
    // "2.00.05" is allowed, "2.00.06" is not, and "2.00.05a" fails on its eight characters. A null
    // version counts as empty text, which sorts first and is allowed.
    return text.size() <= 7 && CompareIgnoringCase(text, "2.00.06") < 0;
}

bool TBeckyAPI::BindHostFunctions(const TSymbolLookup& lookup)
{
    if (bound_)
        return true;
    if (!lookup)
        return false;
    const auto& names = HostFunctionNames();
    for (size_t i = 0; i < names.size(); ++i) {
        functions_[i] = lookup(names[i]);
        if (functions_[i] == nullptr && i != kSetStatus) {
            Unbind();
            return false;
        }
    }
    auto bind = [this](auto& fn, std::string_view name) {
        // The cast takes its type from the member passed in, so the member's declaration alone
        // fixes the signature.
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(functions_[IndexOf(name)]);
    };
    bind(GetVersion, "BKA_GetVersion");
    bind(GetWindowHandles, "BKA_GetWindowHandles");
    bind(SetCurrentMail, "BKA_SetCurrentMail");
    bind(GetCurrentMail, "BKA_GetCurrentMail");
    bind(SetCurrentFolder, "BKA_SetCurrentFolder");

    // Has to follow the bind calls, because it calls the host through the GetVersion pointer set
    // just above.
    if (functions_[kSetStatus] == nullptr && !VersionAllowsNoSetStatus(GetVersion())) {
        Unbind();
        return false;
    }
    bound_ = true;
    return true;
}

void TBeckyAPI::Unbind()
{
    functions_.fill(nullptr);
    GetVersion = nullptr;
    GetWindowHandles = nullptr;
    SetCurrentMail = nullptr;
    GetCurrentMail = nullptr;
    SetCurrentFolder = nullptr;
    bound_ = false;
}

} // namespace quirl
