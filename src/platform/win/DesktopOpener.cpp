#include "platform/win/DesktopOpener.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace win {

QString DesktopOpenerProgram() { return QStandardPaths::findExecutable(QStringLiteral("xdg-open")); }

TOpenerStart StartDesktopOpener(const QUrl& url, std::function<void(int exitCode)> onFailure)
{
    const QString program = DesktopOpenerProgram();
    if (program.isEmpty())
        return TOpenerStart::NoOpener;
    // No parent: the opener may run as long as the program it started (some desktops' openers
    // wait for it), and a parent would kill it when this program ends.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, onFailure = std::move(onFailure)](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         const int code = status == QProcess::NormalExit ? exitCode : -1;
                         if (code != 0 && onFailure)
                             onFailure(code);
                     });
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return TOpenerStart::NotStarted;
    }
    return TOpenerStart::Started;
}

}  // namespace win
