/*
 * Starts the running program again as a child and collects its standard output, and takes memory,
 * page-fault and processor-time figures from the steady clock and Linux's /proc. The memory
 * figures describe the process that asks for them. To get the peak of one piece of work, ResetPeak
 * comes before it and StatusBytes("VmHWM:") after it. No state is kept between calls.
 */
#include "FreshProcess.h"

#include <cstring>
#include <dirent.h>
#include <map>
#include <sstream>
#include <fstream>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orrelin::bench {

std::optional<std::string> RunSelf(const std::vector<std::string>& arguments)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> strings{"/proc/self/exe"};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    // The pointers are taken once strings has its final size, since growing it would move the
    // texts and leave them dangling.
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, strings.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string output;
    char buffer[256];
    // End of file comes only when no write end is open, hence the parent's close above. Reading
    // precedes waitpid because a child that fills the pipe would otherwise block while the parent
    // waits for it.
    for (ssize_t n; spawned == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

double StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    // For "VmRSS:    2048 kB", stod skips the blanks and stops at the unit: 2048 * 1024 = 2097152
    // bytes.
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::stod(line.substr(length)) * 1024.0;
    return 0;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double FaultSecondsPerMB()
{
    constexpr size_t kBytes = 16 << 20;
    const auto start = std::chrono::steady_clock::now();
    void* memory = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return 0;
    // Volatile keeps the compiler from dropping the stores; a stride of 4096 makes 4096 of them
    // over the 16 MB.
    auto* bytes = static_cast<volatile char*>(memory);
    for (size_t i = 0; i < kBytes; i += 4096)
        bytes[i] = 1;
    const double seconds = Seconds(start);
    ::munmap(memory, kBytes);
    return seconds / 16;
}

double ProcessTreeCpuSeconds()
{
    // Fields of /proc/PID/stat after the command name in parentheses: state, parent, ..., and
    // the user and system clock ticks as the 12th and 13th.
    struct Entry {
        long parent = 0;
        double ticks = 0;
    };
    std::map<long, Entry> processes;
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (pid <= 0 || *end)
                continue;
            std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
            std::string line;
            std::getline(stat, line);
            // The command name may itself hold blanks and parentheses, so the last one ends it. A
            // process that ended meanwhile yields an empty line and is skipped.
            const size_t name = line.rfind(')');
            if (name == std::string::npos || name + 2 > line.size())
                continue;
            std::istringstream fields(line.substr(name + 2));
            std::string state, skip;
            Entry e;
            fields >> state >> e.parent;
            // State and parent are two fields; nine more skipped leave the 12th and 13th next.
            for (int i = 0; i < 9; ++i)
                fields >> skip;
            long user = 0, system = 0;
            fields >> user >> system;
            e.ticks = static_cast<double>(user + system);
            processes[pid] = e;
        }
        closedir(proc);
    }
    const long self = getpid();
    double ticks = 0;
    // Climbs from parent to parent: with self 50, process 70 under 60 under 50 counts. The limit
    // of 16 steps also ends a walk through inconsistent entries.
    for (const auto& [pid, e] : processes) {
        long at = pid;
        for (int depth = 0; depth < 16 && at > 1 && at != self; ++depth) {
            const auto up = processes.find(at);
            at = up == processes.end() ? 0 : up->second.parent;
        }
        if (at == self)
            ticks += e.ticks;
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace orrelin::bench
