// A program that runs the instance guard with its own arguments and reports on standard output
// what happened to it, one line at a time: "handed-over" (it ends with 0), "second" (it would
// start as another full instance; it ends with 2), or "listening" followed by "forward", "in
// <folder>" and "open <argument>" lines as the running instance receives hand-overs.
#include "platform/win/NewInstance.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    if (win::CheckRunningInstance(argc, argv)) {
        Say("handed-over");
        return 0;
    }
    QCoreApplication app(argc, argv);
    win::TInstanceReceiver receiver(win::ExecutableStamp());
    receiver.OnBringForward = [] { Say("forward"); };
    receiver.OnOpenParams = [](const win::THandOverParams& params) {
        Say("in " + params.Folder);
        for (const std::string& argument : params.Specs)
            Say("open " + argument);
    };
    if (!win::RegisterInstanceWindow(receiver)) {
        Say("second");
        return 2;
    }
    Say("listening");
    receiver.OpenParams(win::CommandLineParams(argc, argv));
    return QCoreApplication::exec();
}
