/*
 * Splits a comma text twice, first into groups and then into words, so that a,"b c" appends the
 * group a and then the group b, c.
 */
#include "automation/DicList.h"

#include "platform/vcl/Classes.h"

namespace orrelin {

void T_DicList::AddGroups(std::string_view commaText)
{
    vcl::TStringList items;
    items.SetCommaText(commaText);
    vcl::TStringList words;
    for (int i = 0; i < items.Count(); ++i) {
        words.SetCommaText(items[i]);
        TGroup group;
        group.reserve(static_cast<size_t>(words.Count()));
        for (int w = 0; w < words.Count(); ++w)
            group.push_back(words[w]);
        groups_.push_back(std::move(group));
    }
}

} // namespace orrelin
