#pragma once
// A fake's record of the calls it took, run together ("unlock; open A; busy end") so that a table
// of cases can state the expected order in one string.

#include <string>
#include <vector>

namespace testsupport {

inline std::string Joined(const std::vector<std::string>& log)
{
    std::string s;
    for (const std::string& line : log)
        s += (s.empty() ? "" : "; ") + line;
    return s;
}

} // namespace testsupport
