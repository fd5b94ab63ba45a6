#pragma once
// The macro interpreter's outside world in the running program: the headless services plus the
// input box of the built-in InputBox, shown through the prompter.

#include "macro/PPASystem.h"

namespace orrelin {

class TPPAQtSystem : public TPPASystem {
public:
    std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultText) override;
};

} // namespace orrelin
