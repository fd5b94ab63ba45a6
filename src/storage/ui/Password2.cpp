/*
 * Builds the dialog that takes a new password twice with an optional hint, and runs the switch of
 * a page between plain and enciphered. ToggleEncryption looks at the page's verifier: an empty one
 * leads through AskNewPassword to a stored hash, a filled one to a yes/no question and cleared
 * fields. Values move in and out of the dialog by index, and the indexes shared with the base
 * class are tried first. The password is read after the dialog has closed, from the copy taken on
 * OK, since the edits are empty by then.
 */
#include "storage/ui/Password2.h"

#include "myVCL/SysUtils.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/ControlKeys.h"
#include "platform/win/Codepage932.h"
#include "storage/AscCrypt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orrelin {

using namespace win::literals;

namespace {

using win::Q;

} // namespace

TfrmPassword2::TfrmPassword2(QWidget* parent) : T_PasswordDialog(parent)
{
    Label1 = PlainLabel("確認用(&C)："_sj, this);
    edtConfirm = PasswordEdit(this);
    Label1->setBuddy(edtConfirm);
    Label2 = PlainLabel("<3 文字以上>"_sj, this);
    Label3 = PlainLabel("パスワード入力時に表示するヒント(&H)：  <省略可>"_sj, this);
    cmbHint = new QComboBox(this);
    cmbHint->setEditable(true);
    // The history is kept by the caller; Enter must not add to it.
    cmbHint->setInsertPolicy(QComboBox::NoInsert);
    Label3->setBuddy(cmbHint);
    lblScope = PlainLabel("※ 暗号化されるのはノードのタイトルと本文だけです。添付ファイルとその名前、アイコン・日付などは暗号化されません。"_sj, this);
    lblScope->setWordWrap(true);
    MakeButtonPanel();

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblTitle, 0, 0);
    grid->addWidget(edtPassword, 0, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(edtConfirm, 1, 1);
    grid->addWidget(Label3, 2, 0, 1, 3);
    grid->addWidget(cmbHint, 3, 0, 1, 3);
    grid->addWidget(lblScope, 4, 0, 1, 3);
    grid->addWidget(pnlButton, 5, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(360);

    connect(edtConfirm, &QLineEdit::textChanged, this, vcl::GuardedSlot([this] { edtPasswordChange(); }));
    // The filter sits on the combo and on its inner line edit, so a Backspace delivered to either
    // one reaches eventFilter.
    cmbHint->installEventFilter(this);
    cmbHint->lineEdit()->installEventFilter(this);
    // Both edits are still empty, so this first call leaves OK disabled.
    edtPasswordChange();
}

// Clears the confirmation along with the base class's edit. The hint combo keeps its content, so
// AskNewPassword can still read values 2 and 3 after the close.
void TfrmPassword2::ClearEdits()
{
    T_PasswordDialog::ClearEdits();
    edtConfirm->clear();
}

void TfrmPassword2::SetValue(int index, const std::string& value)
{
    if (SetSharedValue(index, value))
        return;
    switch (index) {
    case 2:
        cmbHint->setEditText(Q(value));
        break;
    case 3: {
        vcl::TStringList items;
        items.SetCommaText(value);
        // Filling the list of an editable combo selects its first item; the text stays as it was.
        const QString text = cmbHint->currentText();
        cmbHint->clear();
        for (int i = 0; i < items.Count(); ++i)
            cmbHint->addItem(Q(items[i]));
        cmbHint->setEditText(text);
        break;
    }
    default:
        break;
    }
}

std::string TfrmPassword2::GetValue(int index) const
{
    if (std::optional<std::string> shared = SharedValue(index))
        return *std::move(shared);
    switch (index) {
    case 2:
        return win::QStringToSjis(cmbHint->currentText());
    case 3: {
        vcl::TStringList items;
        for (int i = 0; i < cmbHint->count(); ++i)
            items.Add(win::QStringToSjis(cmbHint->itemText(i)));
        return items.CommaText();
    }
    default:
        return {};
    }
}

// Lengths count in code page 932 bytes: "あ" is 2 bytes and leaves OK disabled, "あ1" is 3 and
// enables it once the confirmation matches. The two local copies are wiped because this runs on
// every keystroke.
void TfrmPassword2::edtPasswordChange()
{
    std::string password = TypedPassword();
    std::string confirm = win::QStringToSjis(edtConfirm->text());
    btnOk->setEnabled(password.size() >= 3 && password == confirm);
    WipeSecret(password);
    WipeSecret(confirm);
}

bool TfrmPassword2::eventFilter(QObject* watched, QEvent* event)
{
    // Backspace with a modifier, such as Ctrl, keeps its default handling. The Left and Delete
    // sent below fail this test, so they do not enter the branch again.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        QLineEdit* edit = cmbHint->lineEdit();
        // At the very start, and over a selection, Backspace does what it always does. Otherwise
        // it removes the character before the caret as Left then Delete, which takes a
        // double-byte character whole.
        if (edit && !edit->hasSelectedText() && edit->cursorPosition() > 0) {
            vcl::PressKeyOnControl(*edit, Qt::Key_Left);
            vcl::PressKeyOnControl(*edit, Qt::Key_Delete);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<R_NewPassword> AskNewPassword(const std::string& hintHistory, QWidget* parent)
{
    TfrmPassword2 dialog(parent);
    dialog.setWindowTitle(Q("暗号化パスワード入力"_sj));
    dialog.SetValue(3, hintHistory);
    dialog.SetValue(2, {});
    dialog.SetValue(0, "パスワード(&P)："_sj);
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return std::nullopt;
    R_NewPassword result;
    result.Password = dialog.GetValue(1);
    result.Hint = dialog.GetValue(2);
    result.HintList = dialog.GetValue(3);
    return result;
}

bool ConfirmDecrypt()
{
    return vcl::MessageDlg("暗号化を解除しますか？"_sj, vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes;
}

bool ToggleEncryption(R_PagePassword& page, const std::string& hintHistory, std::string& newHistory,
                      QWidget* parent)
{
    // Set before any question is asked, so Cancel, No and deciphering all hand back the old
    // history.
    newHistory = hintHistory;
    if (!page.Verifier.empty()) {
        if (!ConfirmDecrypt())
            return false;
        page.Verifier.clear();
        page.Hint.clear();
        return true;
    }
    std::optional<R_NewPassword> chosen = AskNewPassword(hintHistory, parent);
    if (!chosen)
        return false;
    page.Verifier = PasswordHash(chosen->Password);
    // Only the hash is kept in the page; the plain password is not needed past this point.
    WipeSecret(chosen->Password);
    page.Hint = chosen->Hint;
    if (!chosen->Hint.empty())
        newHistory = AddCommaHistory(chosen->Hint, chosen->HintList, kPasswordHintHistoryMax);
    return true;
}

} // namespace orrelin
