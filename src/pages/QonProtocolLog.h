#pragma once
// The diagnostic trace of the "qon" and "node" schemes: the factory of the file-tab control
// owns a pipe client that the main window connects when the QonFactoryDebug setting is on.
// While it is connected, every request served writes its lines into the pipe: the factory's
// own, and those of the request's protocol object through a client of the object's own, as an
// outside log viewer expects them. While it is not, nothing is opened or written.

#include "pages/LogPipeCli.h"

#include <cstddef>
#include <optional>
#include <string>

namespace orrelin {

class T_QonProtocolFactory {
public:
    T_LogPipeCli& LogPipe() { return pipe_; }
    // The number of requests served so far; the next one's instance number is one more.
    int CreatedCount() const { return created_; }
    // One request for `url`: `servedSize` bytes served, or nullopt when nothing was found.
    void LogRequest(const std::string& url, std::optional<size_t> servedSize);

private:
    T_LogPipeCli pipe_;
    int created_ = 0;
};

} // namespace orrelin
