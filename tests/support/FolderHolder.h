#pragma once
// A child process that makes a folder and holds it until it is killed, so that a test can leave
// behind the folder of a process that is gone.
//
//     testsupport::FolderHolder holder([&](const testsupport::FolderHolder::Report& report) {
//         const win::PrivateFolder folder(base, "orrelin-");
//         report(folder.Path());  // never returns: the child waits with the folder held
//     });
//     holder.Kill();

#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class FolderHolder {
public:
    // Hands the folder's path to the test, then waits to be killed.
    using Report = std::function<void(const std::string& path)>;

    // Runs `make` in a child process; Path() is empty when the child failed before reporting.
    explicit FolderHolder(const std::function<void(const Report&)>& make)
    {
        int channel[2];
        if (::pipe(channel) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(channel[0]);
            try {
                make([&](const std::string& path) {
                    const std::string line = path + "\n";
                    if (::write(channel[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                        ::_exit(2);
                    for (;;)
                        ::pause();
                });
            } catch (...) {
            }
            ::_exit(1);
        }
        ::close(channel[1]);
        char c = 0;
        while (pid_ > 0 && ::read(channel[0], &c, 1) == 1 && c != '\n')
            path_ += c;
        ::close(channel[0]);
        if (c != '\n')
            path_.clear();
    }
    ~FolderHolder() { Kill(); }
    FolderHolder(const FolderHolder&) = delete;
    FolderHolder& operator=(const FolderHolder&) = delete;

    const std::string& Path() const { return path_; }
    void Kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string path_;
};

} // namespace testsupport
