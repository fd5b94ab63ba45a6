#pragma once
// The program's own icon: the windows, the task bar, the About box and the desktop entry show it.

#include <QByteArray>
#include <QIcon>

namespace orrelin {

QIcon ProgramIcon();
// The icon as the PNG file it is kept as.
QByteArray ProgramIconPng();

} // namespace orrelin
