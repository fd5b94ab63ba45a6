#pragma once
// The macro reference of the program's help, made from what the interpreter and the host
// declare, so that it names every routine, object and constant a script can use, with the
// parameters and results the interpreter checks calls against.

#include <string>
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

// The pages of the reference (UTF-8 HTML): the host's routines, objects and constants
// ("マクロ リファレンス"), and the language itself: statements, operators and built-in
// routines ("マクロ言語").
inline constexpr char kMacroReferencePage[] = "macro.html";
inline constexpr char kMacroLanguagePage[] = "ppa.html";
std::string MacroReferenceHtml();
std::string MacroLanguageHtml();
// The routine names each page lists, for the help's index.
std::vector<std::string> MacroReferenceNames();
std::vector<std::string> MacroLanguageNames();

} // namespace orrelin
