#pragma once
// Runs the current test again in a process of its own, in a mount namespace of its own with a
// small tmpfs mounted on a folder, so that the test can make that file system fail for real
// (remount it read-only, fill it) without any other process seeing it.
//
//     if (!testsupport::OwnMountNamespace::Inside()) {
//         const std::string skip = testsupport::OwnMountNamespace::Rerun(folder, "1m");
//         if (!skip.empty())
//             GTEST_SKIP() << skip;
//         return;
//     }
//     const std::string folder = testsupport::OwnMountNamespace::Folder();  // a tmpfs here
//
// The namespace is made by a forked child before it runs the test binary again: a process with
// threads (Qt's) cannot move all of them into a new namespace. The super-user (or a process with
// the capability to mount) makes it at once; anyone else makes it inside a user namespace of
// their own, where the system allows those, keeping their own user and group and, over the run
// again, only the capability to mount. Where neither can be had the test is skipped with the
// reason.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

class OwnMountNamespace {
public:
    // True in the run that Rerun started.
    static bool Inside() { return std::getenv(kVariable) != nullptr; }
    // The folder the tmpfs is mounted on, in the run that Rerun started.
    static std::string Folder()
    {
        const char* folder = std::getenv(kVariable);
        return folder ? folder : "";
    }
    // Remounts the tmpfs read-only (true) or writable again; false when the system refuses.
    static bool SetReadOnly(bool readOnly)
    {
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return ::mount("tmpfs", Folder().c_str(), "tmpfs", flags, nullptr) == 0;
    }

    // Runs the current test in a new process, in a new mount namespace where a tmpfs of `size`
    // (as mount's size= option) lies on `folder` (an existing folder). Its result becomes this
    // test's: a failure there fails the test here. Returns the reason when the namespace or the
    // mount could not be made (the caller skips), else an empty text.
    static std::string Rerun(const std::string& folder, const std::string& size)
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
        const std::string options = "size=" + size + ",mode=0755";
        const std::string marker = std::string(kVariable) + "=" + folder;
        const std::string uidMap = std::to_string(::getuid()) + " " + std::to_string(::getuid()) + " 1";
        const std::string gidMap = std::to_string(::getgid()) + " " + std::to_string(::getgid()) + " 1";
        // Everything the child needs is made before the fork: after it only system calls run.
        std::vector<std::string> arguments{"/proc/self/exe", filter};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment{marker};
        for (char** entry = environ; *entry; ++entry)
            if (std::strncmp(*entry, kVariable, std::strlen(kVariable)) != 0)
                environment.emplace_back(*entry);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        // The run starts where this one runs, or at the root where this one's folder is gone (a
        // test may have removed it).
        std::string folderNow(4096, '\0');
        if (!::getcwd(folderNow.data(), folderNow.size()))
            folderNow = "/";
        folderNow.resize(std::strlen(folderNow.c_str()));

        const pid_t child = ::fork();
        if (child < 0)
            return std::string("fork failed: ") + std::strerror(errno);
        if (child == 0) {
            if (::unshare(CLONE_NEWNS) != 0 && !EnterUserNamespace(uidMap, gidMap))
                ::_exit(kNoNamespace);
            // Mounts made here stay here.
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                ::_exit(kNoNamespace);
            if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
                ::_exit(kNoMount);
            if (::chdir(folderNow.c_str()) != 0 && ::chdir("/") != 0)
                ::_exit(kNoExec);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(kNoExec);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status)) {
            switch (WEXITSTATUS(status)) {
            case 0:
                return {};
            case kNoNamespace:
                return "this process may not make a mount namespace of its own (needs the super-user, or a "
                       "system that allows unprivileged user namespaces)";
            case kNoMount:
                return "no tmpfs can be mounted here";
            case kNoExec:
                ADD_FAILURE() << "the test binary could not be run again";
                return {};
            default:
                break;
            }
        }
        ADD_FAILURE() << "the run in its own mount namespace failed (status " << status << "); its output is above";
        return {};
    }

private:
    // In the forked child, system calls only: a user namespace with a mount namespace of its own,
    // this user and group mapped to themselves, and the capability to mount kept (as an ambient
    // one) over the run again, which is no super-user's.
    static bool EnterUserNamespace(const std::string& uidMap, const std::string& gidMap)
    {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        if (!WriteProcFile("/proc/self/setgroups", "deny") || !WriteProcFile("/proc/self/uid_map", uidMap) ||
            !WriteProcFile("/proc/self/gid_map", gidMap))
            return false;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
        data[CAP_TO_INDEX(CAP_SYS_ADMIN)].inheritable |= CAP_TO_MASK(CAP_SYS_ADMIN);
        if (::syscall(SYS_capset, &header, data) != 0)
            return false;
        return ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_SYS_ADMIN, 0, 0) == 0;
    }

    static bool WriteProcFile(const char* path, const std::string& text)
    {
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        return written;
    }

    static constexpr const char* kVariable = "ORRELIN_TEST_OWN_TMPFS";
    static constexpr int kNoNamespace = 120;
    static constexpr int kNoMount = 121;
    static constexpr int kNoExec = 122;
};

} // namespace testsupport
