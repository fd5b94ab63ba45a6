/*
 * Asks for the password of an encrypted document and returns it in code page 932. T_PasswordDialog
 * supplies the edit, the buttons and the closing sequence, while TfrmPassword lays them out and
 * adds the hint and the refusal line. When the dialog closes, done takes the typed text into
 * m_Accepted before it empties the edit. RequestPassword sits on top: it offers a default password
 * first and opens the dialog only when that is missing or was refused.
 */
#include "storage/ui/Password.h"

#include "platform/vcl/Guard.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <string.h>

namespace orrelin {

using namespace win::literals;

namespace {

using win::Q;

} // namespace

// Makes only the label and the edit. The derived constructor has to call MakeButtonPanel as well,
// because done and the handler for text changes use btnOk.
T_PasswordDialog::T_PasswordDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Q("パスワード入力"_sj));
    setModal(true);

    lblTitle = PlainLabel("パスワード(&P)："_sj, this);
    edtPassword = PasswordEdit(this);
    lblTitle->setBuddy(edtPassword);
    connect(edtPassword, &QLineEdit::textChanged, this, vcl::GuardedSlot([this] { edtPasswordChange(); }));
}

void T_PasswordDialog::MakeButtonPanel()
{
    pnlButton = new QWidget(this);
    btnOk = new QPushButton(Q("OK"), pnlButton);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(Q("キャンセル"_sj), pnlButton);
    auto* buttons = new QHBoxLayout(pnlButton);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    // The buttons pass vcl result codes to done, not Qt's Accepted and Rejected, and done compares
    // against them.
    connect(btnOk, &QPushButton::clicked, this, vcl::GuardedSlot([this] { done(vcl::mrOk); }));
    connect(btnCancel, &QPushButton::clicked, this, vcl::GuardedSlot([this] { done(vcl::mrCancel); }));
}

QLabel* T_PasswordDialog::PlainLabel(const std::string& sjis, QWidget* parent)
{
    return new vcl::TLabel(Q(sjis), parent);
}

QLineEdit* T_PasswordDialog::PasswordEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

TfrmPassword::TfrmPassword(QWidget* parent) : T_PasswordDialog(parent)
{
    Label1 = PlainLabel("ヒント："_sj, this);
    pnlPasswdHint = PlainLabel({}, this);
    pnlPasswdHint->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlPasswdHint->setWordWrap(true);
    // Reserves two lines, so a short or empty hint does not collapse the panel.
    pnlPasswdHint->setMinimumHeight(pnlPasswdHint->fontMetrics().height() * 2);
    lblRejected = PlainLabel("パスワードが違います。"_sj, this);
    QPalette warning = lblRejected->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    lblRejected->setPalette(warning);
    lblRejected->hide();
    // Qt's tab order follows the order of creation, so making the buttons here puts them after the
    // password edit.
    MakeButtonPanel();

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblRejected, 0, 1);
    grid->addWidget(lblTitle, 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    grid->addWidget(Label1, 2, 0, Qt::AlignTop);
    grid->addWidget(pnlPasswdHint, 2, 1);
    grid->addWidget(pnlButton, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(320);
    // The edit is still empty and has sent no signal, so this call is what disables OK at the
    // start.
    edtPasswordChange();
}

T_PasswordDialog::~T_PasswordDialog() { WipeSecret(m_Accepted); }

// Returns the dialog to its state before closing: no accepted password, and not marked as closed.
void T_PasswordDialog::ForgetAccepted()
{
    WipeSecret(m_Accepted);
    m_Closed = false;
}

// Lets one dialog object be run repeatedly without carrying over the password of the previous run.
void T_PasswordDialog::Prepare()
{
    ForgetAccepted();
    edtPasswordChange();
}

// Needs no translation from Qt's codes, since done already receives vcl ones.
int T_PasswordDialog::ShowModal() { return exec(); }

std::string T_PasswordDialog::Caption() const { return win::QStringToSjis(windowTitle()); }

// Each way of closing comes through here. An OK with the button disabled is ignored and leaves the
// dialog open; any other result replaces the accepted password, which stays empty unless the
// result is OK.
void T_PasswordDialog::done(int result)
{
    // Enter in an edit reaches the default button even while it is disabled.
    if (result == vcl::mrOk && !btnOk->isEnabled())
        return;
    WipeSecret(m_Accepted);
    if (result == vcl::mrOk)
        m_Accepted = TypedPassword();
    m_Closed = true;
    // Has to follow both the button test and TypedPassword: clearing the edit triggers
    // edtPasswordChange, which disables OK, and the typed text is gone afterwards.
    ClearEdits();
    QDialog::done(result);
}

// Esc and the window's close box arrive here. The inherited version would pass Qt's own code
// instead of vcl::mrCancel.
void T_PasswordDialog::reject() { done(vcl::mrCancel); }

std::string T_PasswordDialog::TypedPassword() const { return win::QStringToSjis(edtPassword->text()); }

void T_PasswordDialog::ClearEdits() { edtPassword->clear(); }

// Handles the values common to the password dialogs, 0 for the label and 1 for the password. False
// tells the derived class that the index is its own to handle.
bool T_PasswordDialog::SetSharedValue(int index, const std::string& value)
{
    switch (index) {
    case 0:
        lblTitle->setText(Q(value));
        return true;
    case 1:
        ForgetAccepted();
        edtPassword->setText(Q(value));
        return true;
    default:
        return false;
    }
}

std::optional<std::string> T_PasswordDialog::SharedValue(int index) const
{
    switch (index) {
    case 0:
        return win::QStringToSjis(lblTitle->text());
    case 1:
        return CurrentPassword();
    default:
        return std::nullopt;
    }
}

// Index 2 is the hint; an index known to neither class is ignored here and reads as an empty
// string in GetValue.
void TfrmPassword::SetValue(int index, const std::string& value)
{
    if (!SetSharedValue(index, value) && index == 2)
        pnlPasswdHint->setText(Q(value));
}

std::string TfrmPassword::GetValue(int index) const
{
    if (std::optional<std::string> shared = SharedValue(index))
        return *std::move(shared);
    return index == 2 ? win::QStringToSjis(pnlPasswdHint->text()) : std::string();
}

void TfrmPassword::SetRejected(bool rejected) { lblRejected->setVisible(rejected); }

void TfrmPassword::edtPasswordChange()
{
    // Trimming serves the test only. Three spaces keep OK disabled, but " ab " is handed over with
    // its spaces.
    btnOk->setEnabled(!vcl::Trim(win::QStringToSjis(edtPassword->text())).empty());
}

std::optional<std::string> AskOpenPassword(const std::string& hint, QWidget* parent, bool rejected)
{
    TfrmPassword dialog(parent);
    dialog.setWindowTitle(Q("暗号化文書を開く"_sj));
    dialog.SetValue(0, "パスワード(&P)："_sj);
    dialog.SetValue(2, hint);
    dialog.SetRejected(rejected);
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return std::nullopt;
    return dialog.GetValue(1);
}

// On the first call `password` is empty and a default, if there is one, is returned without a
// dialog. If the reader refuses it, the next call arrives with that password still filled in, so
// the dialog opens with the refusal line. On cancel nothing new is assigned.
void RequestPassword(const std::string& defaultPassword, const std::string& hint, std::string& password,
                     QWidget* parent)
{
    if (password.empty() && !defaultPassword.empty()) {
        password = defaultPassword;
        return;
    }
    // The reader asks again with the password it refused.
    const bool rejected = !password.empty();
    // Must come after `rejected` is worked out, which depends on the old content.
    WipeSecret(password);
    if (std::optional<std::string> typed = AskOpenPassword(hint, parent, rejected)) {
        password.assign(*typed);
        WipeSecret(*typed);
    }
}

} // namespace orrelin
