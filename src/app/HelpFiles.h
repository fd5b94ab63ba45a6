#pragma once
// The pure parts of the help and paste commands: where the program's own help files lie, which
// help files are HTML Help, the keyword of a keyword look-up, and the text the field-by-field
// paste types.

#include <cstddef>
#include <string>
#include <string_view>

namespace orrelin {

// The program's help file beside the program `programPath`: the program's file name with the
// extension ".chm". The build makes it (src/app/help), with the macro reference in it.
std::string ContentsHelpFile(std::string_view programPath);
// The pages of the help file that the macro help and the PPA help open: the program's macro
// routines, objects and constants, and the macro language (statements, operators, built-in
// routines).
std::string MacroHelpPage();
std::string PpaHelpPage();

// True for a ".chm" file, the extension compared without regard to case.
bool IsHtmlHelpFile(std::string_view file);

// The keyword of a keyword look-up: the selection when there is one, else the word at the caret,
// trimmed; where the caret stands on nothing (at the end of `line`, the caret's line, or on a
// blank) the word that ends at the caret, `caret` its byte offset in the line. Empty when none of
// them holds more than blanks.
std::string HelpKeyword(std::string_view selection, std::string_view caretWord, std::string_view line, size_t caret);

// The text a field-by-field paste types: per line (CR LF, LF or CR ends one) the last of its
// blank-separated fields (a quoted field stays whole, without its quotes), each followed by a
// TAB; lines without a field give nothing.
std::string TabPasteFields(std::string_view text);

} // namespace orrelin
