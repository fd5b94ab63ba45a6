#pragma once
// The web engine's module (EngineApi.h), loaded with the first page shown: the engine's library
// is large, and most notebooks show no page.

#include "platform/win/Exception.h"

#include <QByteArray>
#include <QString>

namespace web {

class IEngine;

// The engine's module could not be loaded; what() is the user's message.
class EEngineUnavailable : public vcl::Exception {
public:
    using vcl::Exception::Exception;
};

// Why the engine cannot start for a process of user `euid`, with QTWEBENGINE_DISABLE_SANDBOX set
// or not and the switches of QTWEBENGINE_CHROMIUM_FLAGS; empty when it can. Started by root with
// its sandbox on, the engine would end the whole process, unsaved notes and all.
QString WhyEngineCannotStart(unsigned euid, bool sandboxDisabled, const QByteArray& flags);

// The engine, its module loaded (and the graphics context its pages share with the windows
// made) at the first call. Throws EEngineUnavailable when the module cannot be loaded; a later
// call tries again.
IEngine& Engine();

}  // namespace web
