#pragma once
// The dialog that asks for the password of an enciphered notebook and shows its hint, and the
// handler through which a notebook page answers the reader's password requests. The dialogs are
// shown through the prompter (vcl::RunModal), so a test fills them and presses their buttons.
//
// The password is a secret: it is never logged, and the dialog clears its edit when it closes.
// After OK the typed password stays readable through GetValue(1) until the dialog is destroyed
// (its bytes are wiped then).

#include "platform/vcl/Prompter.h"
#include "storage/AscCrypt.h"

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orrelin {

// What both password dialogs share: OK only while it is enabled, the password taken when OK
// closes the dialog, and the edits cleared and the taken password wiped on every close.
class T_PasswordDialog : public QDialog, public vcl::TModalDialog {
public:
    ~T_PasswordDialog() override;

    // Forgets the password taken at an earlier close and updates OK.
    void Prepare() override;
    // vcl::mrOk or vcl::mrCancel.
    int ShowModal() override;
    std::string Caption() const override;
    virtual void edtPasswordChange() = 0;

    void done(int result) override;
    void reject() override;

    QPushButton* btnOk = nullptr;

protected:
    explicit T_PasswordDialog(QWidget* parent) : QDialog(parent) {}
    // What is typed now (code page 932), and emptying the password edits.
    virtual std::string TypedPassword() const = 0;
    virtual void ClearEdits() = 0;
    // The password taken on OK once the dialog has closed, else what is typed.
    std::string CurrentPassword() const { return m_Closed ? m_Accepted : TypedPassword(); }
    // A new password is being set: forget the one taken on OK.
    void ForgetAccepted();

private:
    std::string m_Accepted;
    bool m_Closed = false;
};

class TfrmPassword : public T_PasswordDialog {
public:
    explicit TfrmPassword(QWidget* parent = nullptr);

    // 0 the caption of lblTitle, 1 the password, 2 the hint shown; other indexes: set does nothing,
    // get gives the empty string. Values are code page 932.
    void SetValue(int index, const std::string& value);
    std::string GetValue(int index) const;

    // OK is enabled exactly when the password without leading and trailing blanks is not empty.
    void edtPasswordChange() override;

    QLabel* lblTitle;
    QLineEdit* edtPassword;
    QLabel* Label1;
    QLabel* pnlPasswdHint;
    QWidget* pnlButton;
    QPushButton* btnCancel;

protected:
    std::string TypedPassword() const override;
    void ClearEdits() override;
};

// Asks for the password of an enciphered notebook through TfrmPassword captioned
// "暗号化文書を開く", showing `hint`; nullopt when the user cancels.
std::optional<std::string> AskOpenPassword(const std::string& hint, QWidget* parent = nullptr);

// The notebook page's answer to the reader's password request (hint, var password). On the first
// request (`password` empty) the default open password is offered when there is one; otherwise,
// and after a rejected password, the user is asked; Cancel leaves `password` empty, which makes the
// reader give up.
void RequestPassword(const std::string& defaultPassword, const std::string& hint, std::string& password,
                     QWidget* parent = nullptr);

} // namespace orrelin
