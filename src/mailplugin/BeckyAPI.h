#pragma once
// The mail client's plug-in interface as the plug-in sees it: the host functions, looked up by
// name in the host program, and the rule that decides whether this client can carry the
// plug-in at all.

#include <array>
#include <cstdint>
#include <functional>

namespace quirl {

// A window of the host's display (an X11 window id on Linux).
using WindowId = uintptr_t;

// Finds a host function by name; nullptr when the host has none of that name.
using TSymbolLookup = std::function<void*(const char* name)>;

// The lookup in the program that loaded the plug-in (its exported functions), or an empty
// function when that program cannot be opened.
TSymbolLookup HostProgramLookup();

class TBeckyAPI {
public:
    using GetVersionFn = const char* (*)();
    using GetWindowHandlesFn = void (*)(WindowId* main, WindowId* tree, WindowId* list, WindowId* view);
    using SetCurrentMailFn = void (*)(const char* mailId);
    using GetCurrentMailFn = const char* (*)();
    using SetCurrentFolderFn = void (*)(const char* folderId);

    static constexpr size_t kHostFunctionCount = 55;
    // Every host function the plug-in binds, in binding order; the last, "BKA_SetStatus", may
    // be missing on old clients.
    static const std::array<const char*, kHostFunctionCount>& HostFunctionNames();

    // Binds every host function. Fails, leaving nothing bound, when a function other than
    // BKA_SetStatus is missing, or when the client's version needs BKA_SetStatus and it is
    // missing. Binding again after success answers true at once.
    bool BindHostFunctions(const TSymbolLookup& lookup);
    bool Bound() const { return bound_; }

    // Whether a client of this version may run without BKA_SetStatus: a version text of at most
    // seven characters that compares below "2.00.06", ignoring case.
    static bool VersionAllowsNoSetStatus(const char* version);

    // The five functions the plug-in calls (set once bound).
    GetVersionFn GetVersion = nullptr;
    GetWindowHandlesFn GetWindowHandles = nullptr;
    SetCurrentMailFn SetCurrentMail = nullptr;
    GetCurrentMailFn GetCurrentMail = nullptr;
    SetCurrentFolderFn SetCurrentFolder = nullptr;

private:
    void Unbind();

    std::array<void*, kHostFunctionCount> functions_{};
    bool bound_ = false;
};

} // namespace quirl
