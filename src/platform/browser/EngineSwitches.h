#pragma once
// The web engine's switches as QTWEBENGINE_CHROMIUM_FLAGS gives them. The engine splits that text
// with QProcess::splitCommand, which breaks it at every white space, a line break included.

#include <QByteArray>
#include <QStringList>

namespace web {

// `flags` split into switches as the engine splits them.
QStringList SplitEngineSwitches(const QByteArray& flags);

// `switches` joined into the text the engine splits back into the same switches.
QByteArray JoinEngineSwitches(const QStringList& switches);

}  // namespace web
