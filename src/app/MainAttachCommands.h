#pragma once
// What the attachment commands of the main window decide without any window.

#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// A new name typed for an attachment (already trimmed): carried out, the same name as before
// (exact comparison), a name no file may carry ("", ".", "..", or one holding any of \ / : * ?
// " < > |), or the name of another attachment of the node (exact comparison).
enum class TAttachRename { Rename, Unchanged, BadName, Duplicate };
TAttachRename CheckAttachmentRename(std::string_view name, std::string_view oldName,
                                    const std::vector<std::string>& otherNames);

} // namespace orrelin
