/*
 * Takes apart the text that says what to open: a file name, optionally "?" and a node reference,
 * which may itself end in a start and a length. ResolveFileSpec asks the caller's isFile where a
 * "?" could belong to the name, and SplitFileSpec splits by text alone. IsBackupFileName looks
 * only at the extension.
 */
#include "app/OpenTarget.h"

#include "platform/vcl/FileNames.h"
#include "platform/vcl/SysUtils.h"

namespace orrelin {

R_FileSpec SplitFileSpec(std::string_view target)
{
    const size_t question = target.find('?');
    if (question == std::string_view::npos)
        return {std::string(target), {}};
    // The file part is trimmed, the reference after the "?" is kept as written.
    return {vcl::Trim(target.substr(0, question)), std::string(target.substr(question + 1))};
}

R_FileSpec ResolveFileSpec(std::string_view target, bool wholeName, const std::function<bool(const std::string&)>& isFile)
{
    // The whole target is tried as a file first, so an existing name with a "?" in it is not cut.
    if (wholeName || target.find('?') == std::string_view::npos || isFile(std::string(target)))
        return {std::string(target), {}};
    // The first "?" that leaves an existing file before it; a name with "?" of its own takes
    // a node reference after it too.
    for (size_t question = target.find('?'); question != std::string_view::npos; question = target.find('?', question + 1)) {
        const std::string file = vcl::Trim(target.substr(0, question));
        if (!file.empty() && isFile(file))
            return {file, std::string(target.substr(question + 1))};
    }
    // No part before a "?" is an existing file, so the cut falls at the first one.
    return SplitFileSpec(target);
}

std::optional<R_NodeRange> SplitNodeRange(std::string_view reference)
{
    const size_t lastComma = reference.rfind(',');
    // A comma at 0 is refused here because lastComma - 1 would wrap around below.
    if (lastComma == std::string_view::npos || lastComma == 0)
        return std::nullopt;
    const size_t startComma = reference.rfind(',', lastComma - 1);
    if (startComma == std::string_view::npos)
        return std::nullopt;
    R_NodeRange range;
    range.Reference = std::string(reference.substr(0, startComma));
    // Reading from the right lets the reference hold commas: "a,b,5,3" gives "a,b", start 5 and
    // length 3. A part that is not a number becomes -1.
    range.Start = vcl::StrToIntDef(reference.substr(startComma + 1, lastComma - startComma - 1), -1);
    range.Length = vcl::StrToIntDef(reference.substr(lastComma + 1), -1);
    return range;
}

bool IsBackupFileName(std::string_view fileName)
{
    const std::string ext = vcl::ExtractFileExt(fileName);
    // Accepts ".bak1" to ".bak9" in lower case; ".bak", ".bak0" and ".bak10" do not count.
    return ext.size() == 5 && ext.compare(0, 4, ".bak") == 0 && ext[4] >= '1' && ext[4] <= '9';
}

} // namespace orrelin
