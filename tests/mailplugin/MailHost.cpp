// A stand-in for the mail client: it exports the client's plug-in functions, loads the built
// plug-in as the client does, and raises "window came forward" on the X display by setting the
// root window's _NET_ACTIVE_WINDOW as a window manager would.
//
//   mail_host PLUGIN VERSION CURRENT EXPECT
//     VERSION  the client's version text
//     CURRENT  "same": the client selects the requested mail; "other": it cannot, so the plug-in
//              must select the folder
//     EXPECT   "bind": the plug-in must carry out requests; "passive": it must do nothing
// Exit code 0 when the plug-in behaved as expected; the reason is printed otherwise.

#include "platform/win/MailBlock.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Neither window is created. The numbers are only reported by BKA_GetWindowHandles or written into
// the root window's property, so they just have to differ.
constexpr uintptr_t kMainWindow = 0x2a00001;
constexpr uintptr_t kOtherWindow = 0x3b00002;
const char* const kRequest = "1234abcd.mb\\Inbox\\Sub\\?42";

// Both are set in main before the plug-in is loaded and only read afterwards, so they need no
// lock.
std::string version;
bool selectsMail = true;

// Guards the two lists and currentMail, because main polls them while the plug-in may be calling
// the host functions from another thread.
std::mutex lock;
std::vector<std::string> mailsSet;
std::vector<std::string> foldersSet;
std::string currentMail;
std::atomic<int> windowHandleCalls{0};

int Fail(const std::string& why)
{
    std::fprintf(stderr, "mail_host: %s\n", why.c_str());
    return 1;
}

size_t MailsSet()
{
    std::lock_guard<std::mutex> guard(lock);
    return mailsSet.size();
}

// Returns as soon as count mails were recorded. The last look after the deadline catches a mail
// that arrived during the final sleep. The steady clock keeps the limit independent of changes to
// the system time.
bool WaitForMails(size_t count, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (MailsSet() >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return MailsSet() >= count;
}

void RaiseWindow(Display* display, uintptr_t window)
{
    // Xlib expects the data of a format 32 property as an array of C longs, even where a long has
    // 64 bits, so the value must not be narrowed to a 32-bit type.
    const unsigned long value = window;
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    XChangeProperty(display, DefaultRootWindow(display), active, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    // Sends the buffered request and waits until the server has processed it. Without this the
    // change could stay in the buffer while main sleeps.
    XSync(display, False);
}

} // namespace

extern "C" {

// The five functions the plug-in calls.
const char* BKA_GetVersion() { return version.c_str(); }
void BKA_GetWindowHandles(uintptr_t* main, uintptr_t* tree, uintptr_t* list, uintptr_t* view)
{
    ++windowHandleCalls;
    *main = kMainWindow;
    *tree = 2;
    *list = 3;
    *view = 4;
}
void BKA_SetCurrentMail(const char* mail)
{
    std::lock_guard<std::mutex> guard(lock);
    mailsSet.emplace_back(mail);
    // An empty current mail is how the plug-in can tell that the selection failed and that the
    // folder has to be selected instead.
    currentMail = selectsMail ? mail : "";
}
const char* BKA_GetCurrentMail()
{
    std::lock_guard<std::mutex> guard(lock);
    return currentMail.c_str();
}
void BKA_SetCurrentFolder(const char* folder)
{
    std::lock_guard<std::mutex> guard(lock);
    foldersSet.emplace_back(folder);
}

// The rest of the client's interface: present, never called.
#define HOST_FUNCTION(name) \
    void name() {}
// Only the names matter here, as the binding fails when one other than BKA_SetStatus cannot be
// found. That last one is compiled in under HOST_HAS_SET_STATUS alone, which gives one host with
// it and one without it for the version rule.
HOST_FUNCTION(BKA_Command)
HOST_FUNCTION(BKA_RegisterCommand)
HOST_FUNCTION(BKA_RegisterUICallback)
HOST_FUNCTION(BKA_GetDataFolder)
HOST_FUNCTION(BKA_GetTempFolder)
HOST_FUNCTION(BKA_GetTempFileName)
HOST_FUNCTION(BKA_GetCurrentMailBox)
HOST_FUNCTION(BKA_SetCurrentMailBox)
HOST_FUNCTION(BKA_GetCurrentFolder)
HOST_FUNCTION(BKA_GetFolderDisplayName)
HOST_FUNCTION(BKA_SetMessageText)
HOST_FUNCTION(BKA_GetNextMail)
HOST_FUNCTION(BKA_SetSel)
HOST_FUNCTION(BKA_AppendMessage)
HOST_FUNCTION(BKA_MoveSelectedMessages)
HOST_FUNCTION(BKA_GetStatus)
HOST_FUNCTION(BKA_ComposeMail)
HOST_FUNCTION(BKA_GetCharSet)
HOST_FUNCTION(BKA_GetSource)
HOST_FUNCTION(BKA_SetSource)
HOST_FUNCTION(BKA_GetHeader)
HOST_FUNCTION(BKA_GetText)
HOST_FUNCTION(BKA_SetText)
HOST_FUNCTION(BKA_GetSpecifiedHeader)
HOST_FUNCTION(BKA_SetSpecifiedHeader)
HOST_FUNCTION(BKA_CompGetCharSet)
HOST_FUNCTION(BKA_CompGetSource)
HOST_FUNCTION(BKA_CompSetSource)
HOST_FUNCTION(BKA_CompGetHeader)
HOST_FUNCTION(BKA_CompGetSpecifiedHeader)
HOST_FUNCTION(BKA_CompSetSpecifiedHeader)
HOST_FUNCTION(BKA_CompGetText)
HOST_FUNCTION(BKA_CompSetText)
HOST_FUNCTION(BKA_CompAttachFile)
HOST_FUNCTION(BKA_Alloc)
HOST_FUNCTION(BKA_ReAlloc)
HOST_FUNCTION(BKA_Free)
HOST_FUNCTION(BKA_ISO_2022_JP)
HOST_FUNCTION(BKA_ISO_2022_KR)
HOST_FUNCTION(BKA_HZ_GB2312)
HOST_FUNCTION(BKA_ISO_8859_2)
HOST_FUNCTION(BKA_EUC_JP)
HOST_FUNCTION(BKA_UTF_7)
HOST_FUNCTION(BKA_UTF_8)
HOST_FUNCTION(BKA_B64Convert)
HOST_FUNCTION(BKA_QPConvert)
HOST_FUNCTION(BKA_MIMEHeader)
HOST_FUNCTION(BKA_SerializeRcpts)
HOST_FUNCTION(BKA_Connect)
#ifdef HOST_HAS_SET_STATUS
HOST_FUNCTION(BKA_SetStatus)
#endif

} // extern "C"

int main(int argc, char** argv)
{
    if (argc != 5)
        return Fail("usage: mail_host PLUGIN VERSION same|other bind|passive");
    version = argv[2];
    // Any text but "same" counts as "other", and below any text but "bind" counts as "passive".
    selectsMail = std::strcmp(argv[3], "same") == 0;
    const bool expectBound = std::strcmp(argv[4], "bind") == 0;

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return Fail("no X display");

    // Written before the plug-in is loaded, so that a request is already waiting at the first
    // activation. The same writer is used again for the second request.
    win::TMailBlockWriter block;
    if (!block.Write(kRequest))
        return Fail("cannot write the block");

    // RTLD_NOW resolves the plug-in's functions at once, so a missing one fails here with a
    // message and not at some later call.
    void* plugin = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr)
        return Fail(std::string("dlopen: ") + ::dlerror());
    auto onPlugInInfo = reinterpret_cast<int (*)(char*)>(::dlsym(plugin, "BKC_OnPlugInInfo"));
    auto onStart = reinterpret_cast<int (*)()>(::dlsym(plugin, "BKC_OnStart"));
    if (onPlugInInfo == nullptr || onStart == nullptr)
        return Fail("the plug-in lacks its entry points");

    char info[320];
    // The information consists of four texts at a distance of 80 bytes: 0, 80, 160 and 240. The
    // non-zero filler makes a missing terminator visible, since strcmp would read on into it and
    // find a difference.
    std::memset(info, 0x7f, sizeof info);
    if (onPlugInInfo(info) != 0 || std::strcmp(info, "Quirl Support plug-in") != 0 ||
        std::strcmp(info + 80, "Kestrane") != 0 || std::strcmp(info + 160, "1.0.0") != 0 ||
        std::strcmp(info + 240, "Select Mail from Quirl") != 0)
        return Fail("wrong plug-in information");
    if (onStart() != 0)
        return Fail("BKC_OnStart did not answer 0");
    // A bound plug-in has asked for the window handles exactly once by the end of BKC_OnStart; a
    // passive one must not have asked at all.
    if (windowHandleCalls != (expectBound ? 1 : 0))
        return Fail("window handles asked " + std::to_string(windowHandleCalls.load()) + " times");

    // Another window coming forward carries out nothing.
    RaiseWindow(display, kOtherWindow);
    // There is no event to wait for when nothing should happen, so the plug-in gets a fixed time
    // in which a wrong selection would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (MailsSet() != 0)
        return Fail("another window's activation selected a mail");

    // The client's window comes forward twice in a row.
    RaiseWindow(display, kMainWindow);
    // The other window in between makes the next line a real change of the active window and not a
    // repetition of the same value.
    RaiseWindow(display, kOtherWindow);
    RaiseWindow(display, kMainWindow);
    if (!expectBound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (MailsSet() != 0)
            return Fail("an unbound plug-in selected a mail");
        // A passive plug-in must leave the request in place. A request that is gone becomes ""
        // here and so fails the comparison too.
        if (win::TMailBlockReader().Request().value_or("") != kRequest)
            return Fail("an unbound plug-in touched the block");
        ::dlclose(plugin);
        XCloseDisplay(display);
        return 0;
    }
    if (!WaitForMails(1, std::chrono::seconds(10)))
        return Fail("the mail was not selected");
    // The wait above ends at the first mail. This pause leaves time for the second activation to
    // select the mail again, which the exact comparison below would then report.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        // The inner block releases the lock before the next wait. MailsSet takes the same mutex,
        // which is not recursive, so holding it any longer would block this thread on itself.
        std::lock_guard<std::mutex> guard(lock);
        if (mailsSet != std::vector<std::string>{kRequest})
            return Fail("mails set: " + std::to_string(mailsSet.size()) + ", first \"" + mailsSet[0] + "\"");
        const std::vector<std::string> folders =
            selectsMail ? std::vector<std::string>{} : std::vector<std::string>{"1234abcd.mb\\Inbox\\Sub\\"};
        if (foldersSet != folders)
            return Fail("wrong folder selection (" + std::to_string(foldersSet.size()) + ")");
    }
    if (win::TMailBlockReader().Request().has_value())
        return Fail("the block was not cleared");

    // A new request is carried out at the next activation.
    if (!block.Write("A\\?7"))
        return Fail("cannot write the second request");
    // The property already holds this window, but the X server sends a PropertyNotify for an equal
    // value as well.
    RaiseWindow(display, kMainWindow);
    // The list is not emptied between requests, so the second request brings the total to 2.
    if (!WaitForMails(2, std::chrono::seconds(10)))
        return Fail("the second request was not carried out");

    ::dlclose(plugin);  // stops the plug-in's watcher
    XCloseDisplay(display);
    return 0;
}
