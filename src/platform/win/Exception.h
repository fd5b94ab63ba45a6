#pragma once
// The one failure type of the system. It sits at the ground of the platform layer because every
// layer raises it, the file services of win included; the class library's name is kept because
// every caller above knows it by that name.

#include <stdexcept>
#include <string>

namespace vcl {

// A failure carrying the system's message (code page 932 bytes); what() gives the same bytes.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A check of the program's own logic failed in `unit`: "Assertion failure (unit)".
[[noreturn]] inline void AssertionFailure(const std::string& unit) { throw Exception("Assertion failure (" + unit + ")"); }

} // namespace vcl
