// Part of the web engine's module in the sanitized build (src/platform/browser/CMakeLists.txt):
// tells the leak check which leaks are the engine's own.
//
// The engine (Chromium inside Qt WebEngine) never frees a good deal of what it allocates, and
// its library has no symbols that would name its own allocation sites. A suppression that names
// the library matches any leak with a frame of it anywhere in the allocation stack, and that is
// every leak of the program's own code the engine calls: the URL scheme handler, the request
// interceptors, the page's call-backs and all they call. So the library is named nowhere in
// lsan.supp. Instead, at exit, this file looks at each leak's allocation stack from the top: a
// leak is the engine's when the frame right after the allocator's lies in the engine's library
// (EngineLeakRule.h says why a system function in between does not count). It hands those
// objects to the leak check as ignored, so that the check at exit reports every other leak as
// before.
//
// The objects' addresses come from the check's own report, which lists them with
// LSAN_OPTIONS=report_objects=1 (scripts/test-sanitized sets it); without it no leak is taken for
// the engine's and each fails its test.

#include "EngineLeakRule.h"

#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using orrelin::sanitizers::TFrameLibrary;

TFrameLibrary LibraryOf(std::uintptr_t pc)
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(pc), &info) || !info.dli_fname)
        return TFrameLibrary::Program;
    const std::string_view file = info.dli_fname;
    if (file.find("/libasan.so") != std::string_view::npos || file.find("/libclang_rt.asan") != std::string_view::npos)
        return TFrameLibrary::Allocator;
    if (file.find("/libQt6WebEngineCore.so") != std::string_view::npos)
        return TFrameLibrary::Engine;
    if (file.starts_with("/usr/") || file.starts_with("/lib"))
        return TFrameLibrary::System;
    return TFrameLibrary::Program;
}

bool EnginesLeak(const std::vector<std::uintptr_t>& stack)
{
    std::vector<TFrameLibrary> libraries;
    libraries.reserve(stack.size());
    for (std::uintptr_t pc : stack)
        libraries.push_back(LibraryOf(pc));
    return orrelin::sanitizers::EnginesLeak(libraries);
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[65536];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

// The report of a leak check: blocks of "Direct leak of ..." or "Indirect leak of ...", each
// with its frames ("    #1 0x7f... ...") and, under "Objects leaked above:", its objects
// ("0x6020... (24 bytes)"). Each object of a block the engine made is ignored.
void IgnoreEngineLeaks(const std::string& report)
{
    std::vector<std::uintptr_t> stack;
    bool engines = false;
    bool objects = false;
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos)
            end = report.size();
        const std::string line = report.substr(start, end - start);
        start = end + 1;
        if (line.starts_with("Direct leak of") || line.starts_with("Indirect leak of")) {
            stack.clear();
            engines = false;
            objects = false;
        } else if (line.starts_with("    #")) {
            const size_t pc = line.find(" 0x");
            if (pc != std::string::npos)
                stack.push_back(std::strtoull(line.c_str() + pc + 1, nullptr, 16));
        } else if (line.starts_with("Objects leaked above:")) {
            engines = EnginesLeak(stack);
            objects = true;
        } else if (objects && engines && line.starts_with("0x")) {
            __lsan_ignore_object(reinterpret_cast<const void*>(std::strtoull(line.c_str(), nullptr, 16)));
        } else if (line.empty()) {
            objects = false;
        }
    }
}

void IgnoreEngineLeaksAtExit()
{
    const int fd = memfd_create("engine-leaks", 0);
    if (fd < 0)
        return;
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
    const bool leaks = __lsan_do_recoverable_leak_check() != 0;
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(STDERR_FILENO)));
    if (leaks)
        IgnoreEngineLeaks(ReadAll(fd));
    close(fd);
}

// The module is loaded with the first page and stays to the end; what registers here at its
// load runs at exit before the leak check, which registered when the process started.
[[maybe_unused]] const int registered = std::atexit(IgnoreEngineLeaksAtExit);

} // namespace
