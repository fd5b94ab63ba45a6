#pragma once
// Whether a test loaded the web engine's module although CTest runs it as a test without the
// engine (ORRELIN_TEST_WITHOUT_ENGINE, set for every test not labelled web). The sanitized
// suite runs the engine's tests with the checks the engine's own code fails turned off; a test
// that shows a page without the label would fail there on the engine's faults, or pass here with
// none of them noticed.

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace testsupport {

inline bool WebEngineLoaded()
{
    return dl_iterate_phdr(
               [](dl_phdr_info* info, size_t, void*) {
                   const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
                   return name.ends_with("/" ORRELIN_WEBENGINE_MODULE_NAME) ? 1 : 0;
               },
               nullptr) != 0;
}

// The test program's exit code: `result`, or a failure for a test that loaded the engine without
// its label.
inline int CheckEngineLabel(int result)
{
    if (std::getenv("ORRELIN_TEST_WITHOUT_ENGINE") && WebEngineLoaded()) {
        std::fprintf(stderr, "This test loads the web engine: give it the label web (tests/CMakeLists.txt, WEB_CASES).\n");
        return 1;
    }
    return result;
}

} // namespace testsupport
