/*
 * Sorts the command line by testing arguments against the file system before Qt parses them, and
 * later rebuilds the program's list in the original order; event delivery is wrapped so that an
 * exception ends at the event that raised it.
 */
#include "platform/vcl/ui/Application.h"

#include "platform/vcl/Guard.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vcl {

TProgramArguments::TProgramArguments(int argc, char** argv) : given_(argv, argv + argc), files_(given_.size(), false)
{
    for (size_t i = 0; i < given_.size(); ++i) {
        files_[i] = i > 0 && QFileInfo(QFile::decodeName(given_[i])).isFile();
        if (!files_[i])
            qtArgv_.push_back(given_[i]);
    }
    qtArgc_ = static_cast<int>(qtArgv_.size());
    qtArgv_.push_back(nullptr);
}

QStringList TProgramArguments::Arguments() const
{
    // Qt keeps the arguments it does not take, moved forward in the same vector.
    const auto left = [this](const char* arg) {
        // Compares pointers, not text: Qt moves the same char* values forward, so two equal
        // strings remain distinct arguments.
        return std::find(qtArgv_.begin() + 1, qtArgv_.begin() + qtArgc_, arg) != qtArgv_.begin() + qtArgc_;
    };
    QStringList arguments;
    for (size_t i = 1; i < given_.size(); ++i) {
        // The search starts at begin() + 1, so it must not run with a qtArgc_ of 0.
        if (files_[i] || (qtArgc_ > 1 && left(given_[i])))
            arguments << QFile::decodeName(given_[i]);
    }
    return arguments;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return false;
    }
}

} // namespace vcl
