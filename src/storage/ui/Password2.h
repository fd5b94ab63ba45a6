#pragma once
// The dialog that asks for a new notebook password twice with an optional hint, and the step that
// switches a notebook's encryption on or off through it.
//
// As with TfrmPassword, both edits are cleared when the dialog closes; after OK the password stays
// readable through GetValue(1) until the dialog is destroyed.

#include "storage/ui/Password.h"

#include <QDialog>

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orrelin {

class TfrmPassword2 : public T_PasswordDialog {
public:
    explicit TfrmPassword2(QWidget* parent = nullptr);

    // 0 the caption of lblTitle, 1 the password, 2 the hint (the combo's text), 3 the hint history
    // (the combo's items as comma text); other indexes: set does nothing, get gives the empty
    // string. Values are code page 932.
    void SetValue(int index, const std::string& value);
    std::string GetValue(int index) const;

    // OK is enabled exactly when the password has at least 3 bytes and equals the confirmation
    // byte for byte.
    void edtPasswordChange() override;

    QLabel* Label1;
    QLineEdit* edtConfirm;
    QLabel* Label2;
    QLabel* Label3;
    // What the password does not hide: the file format enciphers only titles and texts.
    QLabel* lblScope;
    QComboBox* cmbHint;

protected:
    // Backspace in the hint combo (cmbHintKeyPress).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ClearEdits() override;
};

// What the user chose in the new-password dialog.
struct R_NewPassword {
    std::string Password;
    std::string Hint;
    std::string HintList;  // the dialog's hint list as comma text
};

// The questions of switching encryption, asked through the prompter.
// A new password through TfrmPassword2 captioned "暗号化パスワード入力" with the comma-text
// `hintHistory`; nullopt when the user cancels.
std::optional<R_NewPassword> AskNewPassword(const std::string& hintHistory, QWidget* parent = nullptr);
// "暗号化を解除しますか？" as a warning with Yes and No; true for Yes.
bool ConfirmDecrypt();

// The password state of one notebook page.
struct R_PagePassword {
    std::string Verifier;  // empty: not enciphered
    std::string Hint;
};

// Most hints kept in the history.
inline constexpr int kPasswordHintHistoryMax = 9;

// Switches encryption of a page: without a verifier it asks for a new password and on OK stores
// the password's verifier with the hint, and a non-empty hint goes first in the history (at most
// kPasswordHintHistoryMax entries, an equal one ignoring case removed); with a verifier it asks
// whether to decipher and on Yes clears verifier and hint. `newHistory` starts as `hintHistory`.
// True when the page changed (the caller marks it modified).
bool ToggleEncryption(R_PagePassword& page, const std::string& hintHistory, std::string& newHistory,
                      QWidget* parent = nullptr);

} // namespace orrelin
