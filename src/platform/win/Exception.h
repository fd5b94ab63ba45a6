#pragma once
// The failure type of the whole system. It lives at the ground so that the Win32 stand-ins raise
// it too; the class library's header (vcl/SysUtils.h) hands it on under the same name.

#include <stdexcept>
#include <string>

namespace vcl {

// A failure carrying the system's message (code page 932 bytes); what() gives the same bytes.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

} // namespace vcl
