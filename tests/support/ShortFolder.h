#pragma once
// A private temporary folder with a short name, for the unix sockets a test binds below it: a
// socket's whole path must fit in 107 bytes, which a long TMPDIR leaves no room for. It lies in
// the temporary folder when that name is short, in /tmp otherwise, and goes with its scope.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class ShortFolder {
public:
    // Longest name of the folder that holds it: room is left for the tests' own folders and
    // sockets below it.
    static constexpr qsizetype kLongestBase = 24;

    ShortFolder() : dir_(Base() + QStringLiteral("/orr-XXXXXX")) {}

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    QByteArray NativePath() const { return QFile::encodeName(dir_.path()); }

private:
    static QString Base()
    {
        const QString temp = QDir::tempPath();
        return QFile::encodeName(temp).size() <= kLongestBase ? temp : QStringLiteral("/tmp");
    }

    QTemporaryDir dir_;
};

} // namespace testsupport
