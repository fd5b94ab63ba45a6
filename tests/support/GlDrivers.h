#pragma once
// The desktop's GL library loads a driver for a page (".../dri/NAME_dri.so") and unloads it again
// at exit, before the leak check of a sanitized build runs: what the driver keeps then has no
// module the suppression file could name. A test that showed a page keeps the driver loaded to
// the end, so that its frames are named.

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

inline void KeepGlDriversLoaded()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string_view::npos)
                static_cast<std::vector<std::string>*>(found)->emplace_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace testsupport
