#pragma once
// A dictionary of the fuzzy search: an ordered list of equivalence groups, each an ordered list
// of words (code page 932). The order counts: a search tries the groups, and the words of a
// group, in this order.

#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

class T_DicList {
public:
    using TGroup = std::vector<std::string>;

    int Count() const { return static_cast<int>(groups_.size()); }
    const TGroup& operator[](int index) const { return groups_.at(static_cast<size_t>(index)); }
    const std::vector<TGroup>& Groups() const { return groups_; }

    void Clear() { groups_.clear(); }
    void AddGroup(TGroup group) { groups_.push_back(std::move(group)); }
    // One group per item of `commaText`, each item read as a comma text of words: items are
    // separated by commas or blanks, an item in double quotes may hold both, and a doubled quote
    // in it stands for one quote.
    void AddGroups(std::string_view commaText);

private:
    std::vector<TGroup> groups_;
};

} // namespace orrelin
