#pragma once
// The records the grep tool's reader, search, settings and windows share: the find options of
// the tool, its system options, the document types a search takes, and the settings records.
// An option's enumerator value is its bit number in its set; the enumerator names are the names
// the settings file stores.

#include "myVCL/Types.h"
#include "platform/vcl/Sets.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orrelin::grep {

enum class TGrepFindOption : uint8_t {
    eFIND_WORD, eFIND_CASE, eFIND_REGEXP, eFIND_FUZZY, eFIND_TITLE, eFIND_NODE, eFIND_FILE, eFIND_SUBDIR,
    eFIND_PAGE,
};
using TGrepFindOptions = vcl::Set<TGrepFindOption, 16>;

enum class TGrepSysOption : uint8_t { eSYS_FULLPATH, eSYS_STAYONTOP, eSYS_AUTOCLOSE, eSYS_FULLNODE };
using TGrepSysOptions = vcl::Set<TGrepSysOption, 8>;

enum class TDocType : uint8_t { eDOC_RTF, eDOC_TXT };
using TDocTypes = vcl::Set<TDocType, 8>;

// The names stored for the members, in bit order.
const std::array<std::string_view, 9>& FindOptionNames();
const std::array<std::string_view, 4>& SysOptionNames();
const std::array<std::string_view, 2>& DocTypeNames();

// How notebook files are opened. DefaultPassword lives in memory only: the settings keep it in
// the keyring.
struct R_FileData {
    std::string DefaultPassword;
    TDocTypes DocTypes{TDocType::eDOC_RTF, TDocType::eDOC_TXT};
    bool SkipPassword = false;
};

// What is searched.
struct R_FindData {
    std::string FileHist;     // comma text: folder and mask joined, most recent first
    std::string FileMask;     // the mask or masks of the last search (";" or "," between them)
    std::string Folder;       // the folder of the last search
    std::string FindStr;      // the search text of the last search
    std::string FindStrHist;  // comma text, most recent first
    TGrepFindOptions Options{TGrepFindOption::eFIND_SUBDIR};
};

// One node handed to the search: its body as plain text, its name and the names of its
// ancestors, each preceded by "\", outermost first (empty for a top-level node).
struct R_NodeItem {
    std::string Text;
    std::string Title;
    std::string Path;
};

// The find options of the notebook program's engines that a grep option maps to.
TFindOptions EngineOptions(TGrepFindOptions options);

} // namespace orrelin::grep
