#pragma once
// PATH names only the given folder while a scope lives, so that the programs a test lets the
// code find there (the desktop's opener, say) are the test's own or none.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace testsupport {

class PathScope {
public:
    explicit PathScope(const QString& folder) : saved_(qgetenv("PATH")) { qputenv("PATH", folder.toLocal8Bit()); }
    ~PathScope() { qputenv("PATH", saved_); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    QByteArray saved_;
};

} // namespace testsupport
