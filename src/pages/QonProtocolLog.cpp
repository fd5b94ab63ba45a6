#include "pages/QonProtocolLog.h"

#include <cstdio>

namespace orrelin {

namespace {

// A named pipe keeps each write a message of its own; a FIFO or a stream socket does not, so
// every line ends with a line break.
void WriteLine(T_LogPipeCli& pipe, const std::string& tag, const std::string& text)
{
    pipe.Write(tag + " : " + text + "\n");
}

} // namespace

void T_QonProtocolFactory::LogRequest(const std::string& url, std::optional<size_t> servedSize)
{
    if (!pipe_.Connected())
        return;
    WriteLine(pipe_, "T_QonProtocolFactory.CreateInstance", "");
    const int instance = ++created_;
    WriteLine(pipe_, "(CreateInstance)", "S_OK");
    // A viewer that went away took the factory's pipe with it: no request waits for it then.
    if (!pipe_.Connected())
        return;

    T_LogPipeCli pipe;
    pipe.PipeName = pipe_.PipeName;
    if (!pipe.Connect())
        return;
    char number[16];
    std::snprintf(number, sizeof number, "[%04X] ", static_cast<unsigned>(instance & 0xFFFF));
    const std::string prefix = number;
    WriteLine(pipe, prefix + "T_QonProtocol.Create", "");
    WriteLine(pipe, prefix + "T_QonProtocol.Start", "URL=[" + url + "]");
    WriteLine(pipe, prefix + "(Start)", servedSize ? "Data size = " + std::to_string(*servedSize) : "not found");
    WriteLine(pipe, prefix + "T_QonProtocol.Destroy", "");
}

} // namespace orrelin
