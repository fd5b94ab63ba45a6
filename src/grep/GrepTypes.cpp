/*
 * Keeps the stored names of the option sets as constant tables and turns the grep tool's find
 * options into the set the notebook program's engines take.
 */
#include "grep/GrepTypes.h"

namespace orrelin::grep {

// A name's index is its enumerator's value (eFIND_WORD 0, eFIND_PAGE 8), so this array and
// TGrepFindOption must change together.
const std::array<std::string_view, 9>& FindOptionNames()
{
    static constexpr std::array<std::string_view, 9> names{
        "eFIND_WORD", "eFIND_CASE", "eFIND_REGEXP", "eFIND_FUZZY", "eFIND_TITLE",
        "eFIND_NODE", "eFIND_FILE", "eFIND_SUBDIR", "eFIND_PAGE",
    };
    return names;
}

const std::array<std::string_view, 4>& SysOptionNames()
{
    static constexpr std::array<std::string_view, 4> names{"eSYS_FULLPATH", "eSYS_STAYONTOP", "eSYS_AUTOCLOSE",
                                                           "eSYS_FULLNODE"};
    return names;
}

const std::array<std::string_view, 2>& DocTypeNames()
{
    static constexpr std::array<std::string_view, 2> names{"eDOC_RTF", "eDOC_TXT"};
    return names;
}

// Maps member by member because the two sets have different element types. Options that have no
// test here are dropped: {eFIND_CASE, eFIND_SUBDIR} gives {eFIND_CASE}.
TFindOptions EngineOptions(TGrepFindOptions options)
{
    TFindOptions result;
    if (options.Contains(TGrepFindOption::eFIND_WORD))
        result.Include(TFindOption::eFIND_WORD);
    if (options.Contains(TGrepFindOption::eFIND_CASE))
        result.Include(TFindOption::eFIND_CASE);
    if (options.Contains(TGrepFindOption::eFIND_REGEXP))
        result.Include(TFindOption::eFIND_REXP);
    if (options.Contains(TGrepFindOption::eFIND_FUZZY))
        result.Include(TFindOption::eFIND_FUZZY);
    return result;
}

} // namespace orrelin::grep
