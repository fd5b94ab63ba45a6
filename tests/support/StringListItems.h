#pragma once
// The lines of a string list as a vector, to compare in one assertion.

#include "platform/vcl/Classes.h"

#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> ItemsOf(const vcl::TStringList& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i)
        items.push_back(list[i]);
    return items;
}

} // namespace testsupport
