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

// What both password dialogs share: the caption "パスワード入力", the title label with the password
// edit, OK and Cancel on a panel; OK only while it is enabled, the password taken when OK closes
// the dialog, and the edits cleared and the taken password wiped on every close. Values 0 (the
// title's caption) and 1 (the password) mean the same in both.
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

    QLabel* lblTitle;
    QLineEdit* edtPassword;
    QWidget* pnlButton = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    // Makes the title label and the password edit.
    explicit T_PasswordDialog(QWidget* parent);
    // Makes OK and Cancel on pnlButton; called after the dialog's own fields, so that Tab reaches
    // the buttons last.
    void MakeButtonPanel();
    // A label showing `sjis` as plain text, and a password edit.
    static QLabel* PlainLabel(const std::string& sjis, QWidget* parent);
    static QLineEdit* PasswordEdit(QWidget* parent);
    // What is typed now (code page 932), and emptying the password edits.
    std::string TypedPassword() const;
    virtual void ClearEdits();
    // Values 0 and 1 as both dialogs have them; false for another index.
    bool SetSharedValue(int index, const std::string& value);
    std::optional<std::string> SharedValue(int index) const;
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

    // Shows or hides the line that says the password given before was wrong.
    void SetRejected(bool rejected);

    QLabel* Label1;
    QLabel* pnlPasswdHint;
    QLabel* lblRejected;  // "パスワードが違います。", shown only after a wrong password
};

// Asks for the password of an enciphered notebook through TfrmPassword captioned
// "暗号化文書を開く", showing `hint`, and saying that the password was wrong when `rejected`;
// nullopt when the user cancels.
std::optional<std::string> AskOpenPassword(const std::string& hint, QWidget* parent = nullptr, bool rejected = false);

// The notebook page's answer to the reader's password request (hint, var password). On the first
// request (`password` empty) the default open password is offered when there is one; otherwise,
// and after a rejected password, the user is asked, told that the password given was wrong when
// one was; Cancel leaves `password` empty, which makes the reader give up.
void RequestPassword(const std::string& defaultPassword, const std::string& hint, std::string& password,
                     QWidget* parent = nullptr);

} // namespace orrelin
