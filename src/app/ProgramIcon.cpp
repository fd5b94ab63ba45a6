#include "app/ProgramIcon.h"

#include <QFile>

namespace orrelin {

namespace {

// Built into the program from icons/orrelin.png (drawn from icons/orrelin.svg).
constexpr char kIconResource[] = ":/icons/orrelin.png";

} // namespace

QIcon ProgramIcon() { return QIcon(QString::fromLatin1(kIconResource)); }

QByteArray ProgramIconPng()
{
    QFile file(QString::fromLatin1(kIconResource));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace orrelin
