#pragma once
// What the tool and help commands of the main window hand to the desktop: help files and web
// addresses through the desktop's opener, the grep tool as a program of its own, and the
// field-by-field paste into the window used before this one. The defaults are the desktop's own;
// tests give a subclass that records instead.

#include <memory>
#include <string>

namespace orrelin {

class T_ClipTabPaste;

class T_MainDesktop {
public:
    T_MainDesktop();
    virtual ~T_MainDesktop();
    T_MainDesktop(const T_MainDesktop&) = delete;
    T_MainDesktop& operator=(const T_MainDesktop&) = delete;

    // Opens a help file at its start through the desktop's opener (never a shell); false when no
    // program took it.
    virtual bool OpenHelp(const std::string& file);
    // Looks `keyword` up in a help file. The desktop offers no keyword look-up in help files, so
    // the file opens at its start.
    virtual bool KeywordHelp(const std::string& file, const std::string& keyword);
    // Starts `program` without arguments as a process of its own, not waited for.
    virtual bool StartProgram(const std::string& program);
    // Types the TAB-terminated fields of `text` into the window below the active window of this
    // program (T_ClipTabPaste), waiting `delayMs` once that window is in front. False, with
    // nothing done, where the desktop lets no program type into another's window (Wayland
    // without X11 windows, offscreen); true otherwise, also when no window lies below or a paste
    // is still running.
    virtual bool PasteFields(const std::string& text, int delayMs);
    // A web address for the desktop's browser.
    virtual void OpenUrl(const std::string& url);

private:
    std::unique_ptr<T_ClipTabPaste> paster_;
};

} // namespace orrelin
