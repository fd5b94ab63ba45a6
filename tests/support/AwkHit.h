#pragma once
// What a match of the regular-expression automaton reports, comparable and printable in
// assertions.

#include <ostream>

namespace testsupport {

struct AwkHit {
    int start = 0;  // 1-based, 0 when none
    int length = 0;
    bool operator==(const AwkHit&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const AwkHit& h)
{
    return os << "(" << h.start << ", " << h.length << ")";
}

} // namespace testsupport
