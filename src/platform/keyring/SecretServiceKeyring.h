#pragma once
// The keyring of the desktop: the Secret Service (GNOME Keyring, KWallet and others) through
// QtKeychain. The program installs one at start-up (win::SetKeyring).
//
// A secret is never written anywhere else: QtKeychain's fallback to a plain settings file is
// off, so without a keyring the answer is NotAvailable.

#include "platform/win/Keyring.h"

namespace win {

class TSecretServiceKeyring : public TKeyring {
public:
    // How long one call may wait for the keyring (which may be asking the user to unlock it)
    // before it counts as not available.
    explicit TSecretServiceKeyring(int timeoutMs = 120000) : timeoutMs_(timeoutMs) {}

    TKeyringResult Read(const std::string& service, const std::string& key, std::string& secret) override;
    TKeyringResult Write(const std::string& service, const std::string& key, const std::string& secret) override;
    TKeyringResult Delete(const std::string& service, const std::string& key) override;

private:
    int timeoutMs_;
};

} // namespace win
