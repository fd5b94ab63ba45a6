#pragma once
// The web engine's module (EngineApi.h), loaded with the first page shown: the engine's library
// is large, and most notebooks show no page.

#include "platform/win/Exception.h"

namespace web {

class IEngine;

// The engine's module could not be loaded; what() is the user's message.
class EEngineUnavailable : public vcl::Exception {
public:
    using vcl::Exception::Exception;
};

// The engine, its module loaded (and the graphics context its pages share with the windows
// made) at the first call. Throws EEngineUnavailable when the module cannot be loaded; a later
// call tries again.
IEngine& Engine();

}  // namespace web
