/*
 * Turns the two code page 932 lists into sets of code points for the break test.
 */
#include "platform/teditor/LineBreakRule.h"

#include "platform/win/Codepage932.h"

#include <QList>
#include <QString>

namespace ted {

namespace {

template <typename Set>
Set CodePoints(std::string_view sjis)
{
    Set set;
    for (const uint c : win::SjisToQString(sjis).toUcs4()) {
        // std::bitset::set throws for an index past its end.
        if (c < set.size())
            set.set(c);
    }
    return set;
}

} // namespace

TLineBreakRule::TLineBreakRule(std::string_view followStr, std::string_view leadStr)
    : follow_(CodePoints<CodeSet>(followStr)), lead_(CodePoints<CodeSet>(leadStr))
{
}

} // namespace ted
