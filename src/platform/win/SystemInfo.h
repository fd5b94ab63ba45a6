#pragma once
// Who runs the program, where it lives and on what system: what the settings store needs to
// choose its file and to describe the running system. Texts are code page 932.

#include <string>

namespace win {

// The program's own file (the running executable), absolute; empty when it cannot be told.
std::string GetModuleFileName();

// The login name of the user the process runs as, cut to at most 127 bytes at a character
// boundary; empty when the system knows no name for the user. It never holds "/" and is never
// "." or "..", so it can stand inside a file name.
std::string GetUserName();

// True when this user may create and rename files in `folder` (a file is replaced by writing a
// new one beside it and renaming it over the old one).
bool CanWriteFolder(const std::string& folder);

// The user's folder for the settings of the program `program`: $XDG_CONFIG_HOME/`program` (an
// absolute $XDG_CONFIG_HOME only, as the XDG rules say), else ~/.config/`program`, with a
// trailing "/". Missing folders are created private (mode 0700). Raises the write error when the
// folder cannot be made.
std::string UserConfigFolder(const std::string& program);

// The release of the running kernel ("6.1.0-18-amd64" gives 6 and 1); 0 for what cannot be read.
struct TOsVersion {
    int Major = 0;
    int Minor = 0;
};
TOsVersion OsVersion();

} // namespace win
