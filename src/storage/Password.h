#pragma once
// The dialog that asks for the password of an enciphered notebook and shows its hint, and the
// handler through which a notebook page answers the reader's password requests.
//
// The password is a secret: it is never logged, and the dialog clears its edit when it closes.
// After OK the typed password stays readable through GetValue(1) until the dialog is destroyed
// (its bytes are wiped then).

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orrelin {

// Modal results of the password dialogs, as the class library numbers them.
inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;

// Overwrites the bytes of `secret` before emptying it, so a password does not linger in freed memory.
void WipeSecret(std::string& secret) noexcept;

class TfrmPassword : public QDialog {
public:
    explicit TfrmPassword(QWidget* parent = nullptr);
    ~TfrmPassword() override;

    // 0 the caption of lblTitle, 1 the password, 2 the hint shown; other indexes: set does nothing,
    // get gives the empty string. Values are code page 932.
    void SetValue(int index, const std::string& value);
    std::string GetValue(int index) const;

    // Updates OK, then shows the dialog modally; kModalOk or kModalCancel.
    int ShowModal();
    // OK is enabled exactly when the password without leading and trailing blanks is not empty.
    void edtPasswordChange();

    void done(int result) override;
    void reject() override;

    QLabel* lblTitle;
    QLineEdit* edtPassword;
    QLabel* Label1;
    QLabel* pnlPasswdHint;
    QWidget* pnlButton;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    std::string m_Accepted;  // the password taken when OK closed the dialog
    bool m_Closed = false;
};

// Asks the user for the password of an enciphered notebook; nullopt when he cancels.
class T_PasswordPrompter {
public:
    virtual ~T_PasswordPrompter() = default;
    virtual std::optional<std::string> AskOpenPassword(const std::string& hint) = 0;
};

// Asks through TfrmPassword captioned "暗号化文書を開く".
class T_DialogPasswordPrompter : public T_PasswordPrompter {
public:
    explicit T_DialogPasswordPrompter(QWidget* parent = nullptr) : m_Parent(parent) {}
    std::optional<std::string> AskOpenPassword(const std::string& hint) override;

protected:
    // Shows the prepared dialog; tests override it to fill the dialog and press a button.
    virtual int Run(TfrmPassword& dialog) { return dialog.ShowModal(); }

private:
    QWidget* m_Parent;
};

// The notebook page's answer to the reader's password request (hint, var password). On the first
// request (`password` empty) the default open password is offered when there is one; otherwise,
// and after a rejected password, the user is asked; Cancel leaves `password` empty, which makes the
// reader give up.
void RequestPassword(T_PasswordPrompter& prompter, const std::string& defaultPassword, const std::string& hint,
                     std::string& password);

} // namespace orrelin
