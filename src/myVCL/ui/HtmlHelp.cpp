/*
 * Passes help commands to a control made once by the loader; the topic and keyword calls both go
 * through HtmlHelp, which checks that the control is there.
 */
#include "myVCL/ui/HtmlHelp.h"

namespace orrelin {

// An empty loader counts as a failed load.
T_HtmlHelp::T_HtmlHelp(const TLoader& loader) : control_(loader ? loader() : nullptr) {}

T_HtmlHelp::~T_HtmlHelp() = default;

intptr_t T_HtmlHelp::HtmlHelp(QWidget* window, const std::string& fileName, unsigned command, uintptr_t data)
{
    if (!control_ || !control_->HasEntry())
        return -1;
    return control_->HtmlHelpA(window, fileName.c_str(), command, data);
}

intptr_t T_HtmlHelp::KeywordLookup(QWidget* window, const std::string& fileName, const std::string& keywords)
{
    web::HH_AKLINK link;
    link.fReserved = 0;
    // The link only borrows the text of `keywords`, and both last no longer than this call.
    link.pszKeywords = keywords.c_str();
    link.fIndexOnFail = 1;
    return HtmlHelp(window, fileName, web::HH_KEYWORD_LOOKUP, reinterpret_cast<uintptr_t>(&link));
}

intptr_t T_HtmlHelp::DisplayTopic(QWidget* window, const std::string& fileName)
{
    return HtmlHelp(window, fileName, web::HH_DISPLAY_TOPIC, 0);
}

} // namespace orrelin
