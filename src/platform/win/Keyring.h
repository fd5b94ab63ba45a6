#pragma once
// The desktop keyring: where the program keeps a secret it remembers for the user (a notebook's
// open password) instead of writing it into a settings file. The program installs the keyring
// of the desktop (the Secret Service, see platform/keyring); a test installs a fake. Without an
// installed keyring every call answers NotAvailable, and the caller remembers nothing.
//
// Calls are synchronous. Texts are code page 932; the secret is kept as its bytes.

#include <string>

namespace win {

enum class TKeyringResult {
    Ok,
    NotFound,      // Read and Delete: no secret under that service and key
    NotAvailable,  // no keyring answers (none running, locked and refused, or none installed)
};

class TKeyring {
public:
    virtual ~TKeyring() = default;
    // On Ok `secret` holds the secret; otherwise it is left empty.
    virtual TKeyringResult Read(const std::string& service, const std::string& key, std::string& secret) = 0;
    virtual TKeyringResult Write(const std::string& service, const std::string& key, const std::string& secret) = 0;
    virtual TKeyringResult Delete(const std::string& service, const std::string& key) = 0;
};

// The installed keyring, or nullptr.
TKeyring* Keyring();
// Installs `keyring` (nullptr: none) and returns the one installed before.
TKeyring* SetKeyring(TKeyring* keyring);

// The same calls on the installed keyring; NotAvailable when none is installed.
TKeyringResult ReadSecret(const std::string& service, const std::string& key, std::string& secret);
TKeyringResult WriteSecret(const std::string& service, const std::string& key, const std::string& secret);
TKeyringResult DeleteSecret(const std::string& service, const std::string& key);

} // namespace win
