/*
 * Keeps one process-wide keyring pointer and forwards reads, writes and deletes to it, or answers
 * NotAvailable while it is null.
 */
#include "platform/win/Keyring.h"

namespace win {

namespace {
TKeyring* installed = nullptr;
} // namespace

TKeyring* Keyring() { return installed; }

// Only the pointer changes; nothing is deleted, so an installed keyring must outlive its use here.
TKeyring* SetKeyring(TKeyring* keyring)
{
    TKeyring* previous = installed;
    installed = keyring;
    return previous;
}

TKeyringResult ReadSecret(const std::string& service, const std::string& key, std::string& secret)
{
    // Emptied first, so no old value survives a failed read.
    secret.clear();
    return installed ? installed->Read(service, key, secret) : TKeyringResult::NotAvailable;
}

TKeyringResult WriteSecret(const std::string& service, const std::string& key, const std::string& secret)
{
    return installed ? installed->Write(service, key, secret) : TKeyringResult::NotAvailable;
}

TKeyringResult DeleteSecret(const std::string& service, const std::string& key)
{
    return installed ? installed->Delete(service, key) : TKeyringResult::NotAvailable;
}

} // namespace win
