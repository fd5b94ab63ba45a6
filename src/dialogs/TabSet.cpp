/*
 * Builds the tab-width dialog and runs it over a settings object. One table of widths supplies the
 * captions of the radio buttons, their order and the value read back, so a button and its width
 * share an index. Execute ticks the button that matches the settings, and the width goes back into
 * them only on OK.
 */
#include "dialogs/TabSet.h"

#include "myVCL/Types.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

namespace {
constexpr std::array<int, 3> kWidths = {2, 4, 8};
}

TfrmTabSet::TfrmTabSet(QWidget* owner) : T_ModalForm(owner, "タブ幅設定"_sj, owner)
{
    grpTabSet = new QGroupBox(win::SjisToQString("タブ幅(&T)："_sj), this);
    auto* group = new QButtonGroup(grpTabSet);
    auto* columns = new QHBoxLayout(grpTabSet);
    for (size_t i = 0; i < kWidths.size(); ++i) {
        rdoTabSet[i] = new QRadioButton(QString::number(kWidths[i]), grpTabSet);
        group->addButton(rdoTabSet[i], static_cast<int>(i));
        columns->addWidget(rdoTabSet[i]);
    }
    // Ticked before any settings are read: on a new dialog a TabSize of 3 matches no button, so 8
    // stays chosen and OK stores 8.
    rdoTabSet[2]->setChecked(true);
    chkSelectArea = new QCheckBox(win::SjisToQString("選択範囲のみ(&S)"_sj), this);
    auto* note = new vcl::TLabel(win::SjisToQString("本設定は、入力済みテキストのタブ幅を変更するものです。"_sj), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpTabSet);
    layout->addWidget(chkSelectArea);
    layout->addWidget(note);
    layout->addLayout(MakeOkCancelRow(btnOk, btnCancel));
    FixSize();
}

int TfrmTabSet::TabWidth() const
{
    for (size_t i = 0; i < kWidths.size(); ++i)
        if (rdoTabSet[i]->isChecked())
            return kWidths[i];
    return 8;
}

int TfrmTabSet::Execute(T_RichInit& settings)
{
    for (size_t i = 0; i < kWidths.size(); ++i)
        if (settings.TabSize == kWidths[i])
            rdoTabSet[i]->setChecked(true);
    const int result = vcl::RunModal(*this);
    if (result == vcl::mrOk)
        settings.TabSize = TabWidth();
    return result;
}

} // namespace orrelin
