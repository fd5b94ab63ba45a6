#include "app/HelpFiles.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/SysUtils.h"

namespace orrelin {

std::string ContentsHelpFile(std::string_view programPath) { return vcl::ChangeFileExt(programPath, ".chm"); }

std::string MacroHelpFile(std::string_view programPath) { return vcl::ChangeFileExt(programPath, "Macro.hlp"); }

std::string PpaHelpFile(std::string_view programPath) { return vcl::ExtractFilePath(programPath) + "PPA.hlp"; }

bool IsHtmlHelpFile(std::string_view file) { return vcl::SameText(vcl::ExtractFileExt(file), ".chm"); }

std::string HelpKeyword(std::string_view selection, std::string_view caretWord)
{
    return vcl::Trim(selection.empty() ? caretWord : selection);
}

std::string TabPasteFields(std::string_view text)
{
    vcl::TStringList lines;
    lines.SetText(std::string(text));
    std::string fields;
    vcl::TStringList line;
    line.SetDelimiter(' ');
    for (int i = 0; i < lines.Count(); ++i) {
        line.SetDelimitedText(lines[i]);
        if (line.Count() == 0)
            continue;
        fields += line[line.Count() - 1];
        fields += '\t';
    }
    return fields;
}

} // namespace orrelin
