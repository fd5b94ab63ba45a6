/*
 * Derives help file names and page paths, picks the word to look up in the help, and reduces text
 * to tab-terminated fields; the functions share no state and need no order of calls.
 */
#include "app/HelpFiles.h"

#include "app/macro/MacroReference.h"
#include "editors/RichEditEx.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

namespace orrelin {

std::string ContentsHelpFile(std::string_view programPath) { return vcl::ChangeFileExt(programPath, ".chm"); }

std::string MacroHelpPage() { return std::string("/") + kMacroReferencePage; }

std::string PpaHelpPage() { return std::string("/") + kMacroLanguagePage; }

bool IsHtmlHelpFile(std::string_view file) { return vcl::SameText(vcl::ExtractFileExt(file), ".chm"); }

std::string HelpKeyword(std::string_view selection, std::string_view caretWord, std::string_view line, size_t caret)
{
    if (!selection.empty())
        return vcl::Trim(selection);
    std::string word = vcl::Trim(caretWord);
    if (!word.empty() || caret == 0 || caret > line.size())
        return word;
    // The caret stands after a word, at the end of the line or before a blank: that word.
    size_t before = 0;
    // Steps by whole characters, since a Shift-JIS character may take two bytes and caret - 1
    // could be its second one; `before` ends at the start of the character left of the caret.
    for (size_t i = 0; i < caret; i += win::CharLengthAt(line, i))
        before = i;
    const size_t first = CharKindRun(line, before).first;
    return vcl::Trim(line.substr(first, caret - first));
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
        // Only the last item of a line is kept: the lines "a b" and "c" give b, tab, c, tab.
        fields += line[line.Count() - 1];
        fields += '\t';
    }
    return fields;
}

} // namespace orrelin
