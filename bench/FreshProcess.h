#pragma once
// Measuring in a fresh process: a benchmark program runs itself again with a mode argument, so
// that the measured work meets no warm allocator, no cached Qt state and no earlier peak of
// resident memory; the child prints its figures on its standard output.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orrelin::bench {

// Runs this program again with `arguments` (argv[1..]) and returns what it printed, or nullopt
// when it could not start or did not exit with status 0.
std::optional<std::string> RunSelf(const std::vector<std::string>& arguments);

// A field of /proc/self/status given in kB ("VmRSS:", "VmHWM:"), in bytes; 0 when missing.
double StatusBytes(const char* field);
// Sets the peak resident memory (VmHWM) back to the resident memory now.
void ResetPeak();

double Seconds(std::chrono::steady_clock::time_point since);

// What touching fresh memory costs on this machine at the time, in seconds per MB: a load that
// fills new memory pays it for every page it touches first.
double FaultSecondsPerMB();

// The processor time (user and system) used so far by this process and every process below it
// (a web engine's own processes), in seconds: on a shared machine, the work a load did, where
// the time it took counts the other users' work too. A process that has ended no longer counts.
double ProcessTreeCpuSeconds();

} // namespace orrelin::bench
