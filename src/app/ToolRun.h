#pragma once
// What running an external tool needs besides the window: the argument vector built from the
// tool's argument line, the work file that carries the node's text, and the verdict on what the
// tool gave back. Texts and names are code page 932.

#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// What the parameter codes stand for.
struct R_ToolParamValues {
    std::string ExeName;   // %e, and its folder %E
    std::string NoteFile;  // %f, and its folder %F
    std::string WorkFile;  // %t, and its folder %T
};

// One argument with its codes replaced: "%%" a single "%", "%e" "%E" "%f" "%F" "%t" "%T" as
// above (folders without a trailing delimiter); any other "%" stays. What a code gives is never
// read again for codes.
std::string ExpandToolParam(std::string_view text, const R_ToolParamValues& values);

// The argument line split as a command line is split (blanks, double quotes), then each
// argument expanded: a file name with blanks stays one argument.
std::vector<std::string> ToolArguments(std::string_view param, const R_ToolParamValues& values);

// The work file's extension, without the dot: for a rich-text node "RTF" when it is passed as
// RTF, else "TXT"; for a plain-text node its own text extension, "TXT" when it has none.
std::string ToolWorkExtension(bool richNode, bool passRtf, std::string_view nodeExtension);

// The work file for a run, created empty and readable by this user only:
// - `workFile` with a folder in it: that file;
// - a bare `workFile`: that name in `tempFolder`;
// - none: a new unique "CMD..." file in `tempFolder`, renamed to end in "." + `extension` (or,
//   when that name is taken, with "001" to "009" before the extension; else it keeps its name).
// Raises vcl::Exception with the system's message when the file cannot be made.
std::string MakeToolWorkFile(const std::string& workFile, const std::string& tempFolder, const std::string& extension);

enum class TToolOutput { Empty, Unchanged, Changed };
TToolOutput JudgeToolOutput(std::string_view output, std::string_view sent);

} // namespace orrelin
