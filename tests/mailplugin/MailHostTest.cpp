// The plug-in loaded by stand-ins of the mail client, one process per case, on the virtual X
// server of this test: whether it binds to the client, selects the requested mail or its
// folder, and clears the request.

#include <gtest/gtest.h>

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

int RunHost(const char* host, const std::string& version, const char* current, const char* expect)
{
    std::vector<std::string> args = {host, QUIRL_PLUGIN, version, current, expect};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, host, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct HostCase {
    const char* host;
    const char* version;
    const char* current;
    const char* expect;
};

TEST(MailPluginHost, BindsByTheVersionRuleAndCarriesOutEachRequestOnce)
{
    const HostCase cases[] = {
        {HOST_WITH_SET_STATUS, "2.50.00", "same", "bind"},
        {HOST_WITH_SET_STATUS, "2.00.06 beta", "other", "bind"},
        {HOST_WITH_SET_STATUS, "2.00.05", "same", "bind"},
        {HOST_WITHOUT_SET_STATUS, "2.00.05", "same", "bind"},
        {HOST_WITHOUT_SET_STATUS, "1.26.03", "other", "bind"},
        {HOST_WITHOUT_SET_STATUS, "2.00.06", "same", "passive"},
        {HOST_WITHOUT_SET_STATUS, "2.00.10", "same", "passive"},
        {HOST_WITHOUT_SET_STATUS, "2.00.0", "same", "bind"},
        {HOST_WITHOUT_SET_STATUS, "2.00.05b", "same", "passive"},  // longer than seven
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.version + " " + c.current);
        EXPECT_EQ(RunHost(c.host, c.version, c.current, c.expect), 0);
    }
}

} // namespace
