#pragma once
// The titles of a tree node's children run together ("ABC"), for tests that check an order.

#include "platform/vcl/TreeNodes.h"

#include <string>

namespace testsupport {

inline std::string Children(const vcl::TTreeNode* node)
{
    std::string s;
    for (int i = 0; i < node->Count(); ++i)
        s += node->Item(i)->Text();
    return s;
}

} // namespace testsupport
