#pragma once
// The answer the notebook pages give to a reader's password request. It remembers the last
// password the user typed, so that the next enciphered notebook of the same password opens
// without asking again. The password is kept in this object's memory only: it is never logged
// or written, and its bytes are wiped when it is replaced or the object goes.

#include "storage/Files.h"

#include <string>

class QWidget;

namespace orrelin {

class T_PagePassword {
public:
    // `parent` centres the password dialog; it may be null.
    explicit T_PagePassword(QWidget* parent = nullptr) : parent_(parent) {}
    ~T_PagePassword();
    T_PagePassword(const T_PagePassword&) = delete;
    T_PagePassword& operator=(const T_PagePassword&) = delete;

    // With `password` empty (the reader's first request) the remembered password is given
    // without asking, when there is one. Otherwise, and for a rejected password, the user is
    // asked ("暗号化文書を開く", with the hint); Cancel leaves `password` empty, which makes the
    // reader give up. A typed password is remembered.
    void Request(const std::string& hint, std::string& password);
    // A handler for T_NoteFile::OnPassword and the pages' OnPassword; this object must outlive it.
    TPasswordEvent Handler();
    void Forget();
    bool Remembers() const { return !last_.empty(); }

private:
    QWidget* parent_;
    std::string last_;
};

} // namespace orrelin
