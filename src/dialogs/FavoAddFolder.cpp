/*
 * Asks for a single folder name and keeps OK disabled while the field is empty. A caller runs the
 * form and reads Name() after an OK result; the form creates no folder itself.
 */
#include "dialogs/FavoAddFolder.h"

#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

TfrmFavoAddFolder::TfrmFavoAddFolder(QWidget* owner) : T_ModalForm(owner, "新しいフォルダの作成"_sj, nullptr)
{
    lblName = new vcl::TLabel(win::SjisToQString("フォルダ名(&N)："_sj), this);
    edtName = new QLineEdit(this);
    lblName->setBuddy(edtName);
    auto* buttons = MakeOkCancelRow(btnOk, btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblName);
    layout->addWidget(edtName);
    layout->addLayout(buttons);
    edtName->setMinimumWidth(260);
    FixSize();

    connect(edtName, &QLineEdit::textChanged, this,
            vcl::GuardedSlot([this](const QString& text) { btnOk->setEnabled(!text.isEmpty()); }));
}

void TfrmFavoAddFolder::Prepare()
{
    // The signal reports later edits but not the text already there at showing, so a fresh form
    // with an empty field needs this to start with OK disabled.
    btnOk->setEnabled(!edtName->text().isEmpty());
    edtName->setFocus();
}

std::string TfrmFavoAddFolder::Name() const { return win::QStringToSjis(edtName->text()); }

} // namespace orrelin
