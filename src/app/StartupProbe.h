#pragma once
// A measuring hook for start-up benchmarks. When the environment variable ORRELIN_STARTUP_PROBE
// is set, the program writes one line once the first thing worth waiting for is on the screen
// and then ends its event loop:
//
//   orrelin-startup window_ns=W text_ns=T cpu_ns=C maxrss_kb=R
//
// W is the monotonic clock (CLOCK_MONOTONIC, in nanoseconds) when the main window's first paint
// was done; T the same for the first paint of a node's text in the active node tab (or of its
// page in the browser pane, once loaded), or 0 when
// the program was started without arguments (it ends after the window's first paint then); C
// the processor time the process had used by then and R its peak resident memory. The variable
// names the file descriptor to write to ("1", "2", "9", ...); any other value writes to the
// standard error. Without the variable nothing is installed and nothing changes.

#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace orrelin {

class TfrmOrrelin;

// The line as written, without its line end.
struct R_StartupFigures {
    int64_t WindowNs = 0;
    int64_t TextNs = 0;
    int64_t CpuNs = 0;
    int64_t MaxRssKb = 0;
};
std::string StartupProbeLine(const R_StartupFigures& figures);

// The descriptor a value of the variable names: a whole number from 0 upwards, else 2.
int StartupProbeDescriptor(const char* value);

// Installs the hook on the application when the variable is set; returns it (it must live as
// long as the event loop), or null when the variable is not set. `waitForText`: whether to wait
// for a node's text as well (the program opens files).
std::unique_ptr<QObject> InstallStartupProbe(TfrmOrrelin& window, bool waitForText);

} // namespace orrelin
