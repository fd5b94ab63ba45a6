/*
 * Answers password requests from one remembered password, handed out or replaced by Request.
 */
#include "pages/PagePassword.h"

#include "storage/AscCrypt.h"
#include "storage/ui/Password.h"

namespace orrelin {

T_PagePassword::~T_PagePassword() { WipeSecret(last_); }

void T_PagePassword::Request(const std::string& hint, std::string& password)
{
    // Worked out before the call, which may fill `password`; a remembered answer is then not
    // stored again.
    const bool offered = password.empty() && !last_.empty();
    RequestPassword(last_, hint, password, parent_);
    if (!offered && !password.empty()) {
        WipeSecret(last_);
        last_ = password;
    }
}

TPasswordEvent T_PagePassword::Handler()
{
    return [this](T_NoteFile&, const std::string& hint, std::string& password) { Request(hint, password); };
}

void T_PagePassword::Forget() { WipeSecret(last_); }

} // namespace orrelin
