#pragma once
// What the tool and help commands of the main window hand to the desktop: compiled help files to
// the help loader, other help files and web addresses through the desktop's opener, the grep tool as a program of its own, and the
// field-by-field paste into the window used before this one. The defaults are the desktop's own;
// tests give a subclass that records instead.

#include "myVCL/ClipTabPaste.h"
#include "myVCL/ui/HtmlHelp.h"

#include <memory>
#include <string>
#include <vector>

namespace orrelin {

class T_ClipTabPaste;

class T_MainDesktop {
public:
    // `helpLoader` makes the help control, the first time help is asked for.
    explicit T_MainDesktop(T_HtmlHelp::TLoader helpLoader = &web::THelpControl::Load);
    virtual ~T_MainDesktop();
    T_MainDesktop(const T_MainDesktop&) = delete;
    T_MainDesktop& operator=(const T_MainDesktop&) = delete;

    // Opens a help file at its start: a compiled help file at its default topic in the help
    // window, another through the desktop's opener (never a shell). False when nothing showed it.
    virtual bool OpenHelp(const std::string& file);
    // Looks `keyword` up in a compiled help file's index (the index shows when nothing matches);
    // another help file opens at its start, the desktop offering no look-up in it.
    virtual bool KeywordHelp(const std::string& file, const std::string& keyword);
    // The contents of a compiled help file in the help window; false when it cannot show.
    virtual bool HelpContents(const std::string& file);
    // The page `page` ("/macro.html") of a compiled help file in the help window; false when it
    // cannot show.
    virtual bool HelpTopic(const std::string& file, const std::string& page);
    // Starts `program` with `args` as a process of its own, not waited for.
    virtual bool StartProgram(const std::string& program, const std::vector<std::string>& args);
    // Types the TAB-terminated fields of `text` into the window below the active window of this
    // program (T_ClipTabPaste), waiting `delayMs` once that window is in front. Unavailable, with
    // nothing done, where the desktop lets no program type into another's window (Wayland
    // without X11 windows, offscreen).
    virtual TPasteOutcome PasteFields(const std::string& text, int delayMs);
    // A web address for the desktop's browser.
    virtual void OpenUrl(const std::string& url);

private:
    T_HtmlHelp& Help();

    T_HtmlHelp::TLoader helpLoader_;
    std::unique_ptr<T_HtmlHelp> help_;
    std::unique_ptr<T_ClipTabPaste> paster_;
};

} // namespace orrelin
