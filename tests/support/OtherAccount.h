#pragma once
// Cases that need a second account of the machine (what another user's program may do to ours)
// run only where this process may act as one: as the super-user, who may take the rights of
// the account below. Elsewhere they are skipped with WhyNoOtherAccount()'s reason, never dropped
// silently (README: "For developers" says how to run them).

#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// The other account: "nobody" on Debian, which owns no file of the tests.
inline constexpr unsigned kOtherAccount = 65534;

// Empty when this process may act as kOtherAccount; otherwise why it may not.
inline std::string WhyNoOtherAccount()
{
    if (::geteuid() != 0)
        return "needs a second account, which only the super-user may act as: run it with sudo";
    // The super-user of a user namespace may map no other account: try it in a child.
    const pid_t child = ::fork();
    if (child < 0)
        return "no process to try the other account in";
    if (child == 0) {
        const gid_t group = kOtherAccount;
        const bool switched = ::setgroups(1, &group) == 0 && ::setresgid(kOtherAccount, kOtherAccount, kOtherAccount) == 0 &&
                              ::setresuid(kOtherAccount, kOtherAccount, kOtherAccount) == 0;
        ::_exit(switched ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the super-user here cannot take the rights of account " + std::to_string(kOtherAccount) +
               " (a user namespace that maps no other account)";
    return {};
}

} // namespace testsupport
