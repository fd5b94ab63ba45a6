/*
 * Converts between the comma text of a popup menu and a flat list of entries with levels. Reading
 * splits the text with a string list, then checks one line at a time against the deepest level
 * allowed so far. Writing rebuilds the dots, blank, type character and payload and leaves the
 * quoting to the string list.
 */
#include "automation/MenuText.h"

#include "platform/vcl/Classes.h"

namespace orrelin {

int DotCount(std::string_view line)
{
    int count = 0;
    while (count < static_cast<int>(line.size()) && line[static_cast<size_t>(count)] == '.')
        ++count;
    return count;
}

R_MenuText ParseMenuText(std::string_view commaText)
{
    R_MenuText result;
    vcl::TStringList lines;
    lines.SetCommaText(commaText);
    // The deepest level the next line may take: one below the last entry read.
    int deepest = 0;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string& line = lines[i];
        const int dots = DotCount(line);
        // For ". 0acEditCopy" dots is 1, so the type is at index 2 and the name starts at 3.
        const size_t typeAt = static_cast<size_t>(dots) + 1;  // after the blank
        if (dots == 0 || typeAt >= line.size()) {
            ++result.Skipped;
            continue;
        }
        const char type = line[typeAt];
        if (type != '0' && type != '1' && type != '2') {
            // Counts this line and the rest: at index 3 of 5 lines it adds 2.
            result.Skipped += lines.Count() - i;
            break;
        }
        const int level = dots - 1;
        // A line that is too deep leaves deepest as it was, so the lines nested under it fail here
        // too.
        if (level > deepest || level >= kMaxMenuLevel) {
            ++result.Skipped;
            continue;
        }
        R_MenuLine entry;
        entry.Level = level;
        entry.Kind = static_cast<TMenuEntryKind>(type);
        if (entry.Kind != TMenuEntryKind::Separator)
            entry.Text = line.substr(typeAt + 1);
        result.Lines.push_back(std::move(entry));
        deepest = level + 1;
    }
    return result;
}

std::string MenuLinesToText(const std::vector<R_MenuLine>& lines)
{
    vcl::TStringList out;
    for (const R_MenuLine& line : lines) {
        std::string text(static_cast<size_t>(line.Level) + 1, '.');
        text += ' ';
        text += static_cast<char>(line.Kind);
        text += line.Kind == TMenuEntryKind::Separator ? std::string("-") : line.Text;
        out.Add(std::move(text));
    }
    return out.CommaText();
}

} // namespace orrelin
