#pragma once
// What the tool and help commands of the main window hand to the desktop: help files and web
// addresses through the desktop's opener, the grep tool as a program of its own, and the
// field-by-field paste into the window used before this one. The defaults are the desktop's own;
// tests give a subclass that records instead.

#include <string>

namespace orrelin {

class T_MainDesktop {
public:
    virtual ~T_MainDesktop() = default;

    // Opens a help file at its start through the desktop's opener (never a shell); false when no
    // program took it.
    virtual bool OpenHelp(const std::string& file);
    // Looks `keyword` up in a help file. The desktop offers no keyword look-up in help files, so
    // the file opens at its start.
    virtual bool KeywordHelp(const std::string& file, const std::string& keyword);
    // Starts `program` without arguments as a process of its own, not waited for.
    virtual bool StartProgram(const std::string& program);
    // Types the TAB-terminated fields of `text` into the window that was active before this one,
    // waiting `delayMs` before each paste. No desktop here lets one program type into another's
    // window: false, nothing is done.
    virtual bool PasteFields(const std::string& text, int delayMs);
    // A web address for the desktop's browser.
    virtual void OpenUrl(const std::string& url);
};

} // namespace orrelin
