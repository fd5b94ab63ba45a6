#pragma once
// The macro reference of the program's help, made from what the interpreter and the host
// declare, so that it names every routine, object and constant a script can use, with the
// parameters and results the interpreter checks calls against.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// A routine's prototype in parts: "function Copy(S:String;Start,Length:Integer):String;Index $1001;"
// is a function Copy with the parameters S: String, Start: Integer, Length: Integer and the
// result String. Empty when the line declares no routine.
struct R_PrototypeParts {
    bool Function = false;
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Parameters;  // name, type
    std::string Result;                                            // empty for a procedure
};
R_PrototypeParts SplitPrototype(const std::string& prototype);

// The pages of the reference (UTF-8 HTML): the host's routines, objects and constants, each with
// what it does ("マクロ リファレンス"), the language itself: statements, operators and built-in
// routines ("マクロ言語"), and where macro files go and how the menus list them
// ("マクロの置き場所").
inline constexpr char kMacroReferencePage[] = "macro.html";
inline constexpr char kMacroLanguagePage[] = "ppa.html";
inline constexpr char kMacroFolderPage[] = "macrofolder.html";
std::string MacroReferenceHtml();
std::string MacroLanguageHtml();
std::string MacroFolderHtml();

// Text for the generated help pages: "&", "<", ">" and '"' as entities, so that it can stand in
// an element or an attribute.
std::string HelpHtmlEscaped(std::string_view text);

// A letter group of the date and time formats (Now, FormatDateTime, IncDay, IncMonth): how it is
// written, what it gives, and an example format with what it writes for 2008/01/31 (a Thursday)
// 13:05:09.007 under the default names. UTF-8.
struct R_DateFormatToken {
    const char* Letters;
    const char* Meaning;
    const char* Example;
    const char* Output;
};
std::span<const R_DateFormatToken> MacroDateFormats();
// The routine names each page lists, for the help's index.
std::vector<std::string> MacroReferenceNames();
std::vector<std::string> MacroLanguageNames();

} // namespace orrelin
