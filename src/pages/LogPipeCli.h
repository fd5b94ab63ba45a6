#pragma once
// Writes diagnostic text into a pipe that an outside log viewer has made: a FIFO or a Unix
// socket. The url-scheme handlers own one client each and connect it only when the
// QonFactoryDebug setting is on; nothing is ever read back. A viewer that is not there or that
// goes away never stops the program: the client just ends up not connected.

#include "platform/win/FileDescriptors.h"

#include <string>
#include <string_view>

namespace orrelin {

class T_LogPipeCli {
public:
    T_LogPipeCli() = default;
    ~T_LogPipeCli() { Close(); }
    T_LogPipeCli(const T_LogPipeCli&) = delete;
    T_LogPipeCli& operator=(const T_LogPipeCli&) = delete;

    // A name starting with "/" is the pipe's full path; any other name is a pipe in the user's
    // runtime folder.
    std::string PipeName = "Kestrane";

    std::string PipePath() const;
    bool Connected() const { return handle_.Valid(); }
    // Opens an existing FIFO or socket of this user; when that fails, tries once more after
    // 100 ms. Raises vcl::Exception for an empty name.
    bool Connect();
    // The text's bytes in one write, without an added line break. A failed write closes the
    // client.
    bool Write(std::string_view text);
    void Close();

private:
    bool TryOpen();

    win::FileDescriptor handle_;
    bool socket_ = false;
};

} // namespace orrelin
