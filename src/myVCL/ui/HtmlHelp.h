#pragma once
// The help loader: loads the help control at run time and hands it the program's commands (the
// contents, a topic, a keyword look-up), so that the program starts and runs where the control
// is missing. Without the control every call answers -1 and shows nothing.

#include "platform/browser/HelpControl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace orrelin {

class T_HtmlHelp {
public:
    // Makes the control; nullptr when it cannot be loaded.
    using TLoader = std::function<std::unique_ptr<web::THelpControl>()>;

    explicit T_HtmlHelp(const TLoader& loader = &web::THelpControl::Load);
    ~T_HtmlHelp();
    T_HtmlHelp(const T_HtmlHelp&) = delete;
    T_HtmlHelp& operator=(const T_HtmlHelp&) = delete;

    // The control was loaded.
    bool IsAvailable() const noexcept { return control_ != nullptr; }
    // The control's answer for `command` on `fileName` (code page 932): the help window's handle,
    // 0 on failure; -1 when the control or its entry is missing.
    intptr_t HtmlHelp(QWidget* window, const std::string& fileName, unsigned command, uintptr_t data);
    // Looks `keywords` up in the file's index; the index opens when none matches.
    intptr_t KeywordLookup(QWidget* window, const std::string& fileName, const std::string& keywords);
    // The file's default topic.
    intptr_t DisplayTopic(QWidget* window, const std::string& fileName);

private:
    std::unique_ptr<web::THelpControl> control_;
};

} // namespace orrelin
