/*
 * Wraps the column frame in an OK/Cancel form: the layout text passes straight through to the
 * frame and back, and the frame's change notice enables OK.
 */
#include "dialogs/ColDetail.h"

#include "myVCL/ui/ColumnCust.h"
#include "platform/win/Codepage932.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

TfrmColDetail::TfrmColDetail(QWidget* owner) : T_ModalForm(owner, "詳細表示の設定"_sj, nullptr)
{
    pnlMain = new QWidget(this);
    fraColumnCust = new TfraColumnCust(pnlMain);
    auto* mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(fraColumnCust);

    chkDefault = new QCheckBox(win::SjisToQString("デフォルト(&D)"_sj), this);
    auto* buttons = MakeOkCancelRow(btnOk, btnCancel, chkDefault);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlMain, 1);
    layout->addLayout(buttons);
    resize(300, 320);

    // Any change enables OK, and undoing it by hand does not disable OK again.
    fraColumnCust->OnChange = [this](TfraColumnCust*) { btnOk->setEnabled(true); };
}

// Also cancels an enabling left from changes made before the form is prepared. GetText does not
// depend on OK, so the caller must check the modal result.
void TfrmColDetail::Prepare() { btnOk->setEnabled(false); }

void TfrmColDetail::SetText(const std::string& text) { fraColumnCust->SetText(text); }

std::string TfrmColDetail::GetText() const { return fraColumnCust->GetText(); }

bool TfrmColDetail::GetDefault() const { return chkDefault->isChecked(); }

} // namespace orrelin
