#include "editors/KeepAside.h"

#include "platform/vcl/Format.h"
#include "platform/win/Exception.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

namespace orrelin {

using namespace win::literals;

std::string KeepAside(const std::string& fileName)
{
    std::string backup = fileName + ".bak";
    for (int i = 1; win::FileExists(backup); ++i)
        backup = fileName + ".bak" + std::to_string(i);
    // A second name of the file (or a copy), so that the file's own name keeps it until the new
    // one replaces it.
    try {
        win::BackupFile(fileName, backup);
    } catch (const vcl::Exception& e) {
        throw vcl::Exception(vcl::Format("%s を退避できません。"_sj, {backup}) + "\r\n" + e.Message());
    }
    return backup;
}

} // namespace orrelin
