/*
 * Shows three exclusive radio buttons and reports the checked one as an index from 0 to 2. The
 * constructor builds the buttons in the order of the kDrop values, so a button's array position is
 * also its index. A caller names the link item, shows the form, then reads ItemIndex(); the choice
 * stays in the buttons between showings.
 */
#include "dialogs/DropSelect.h"

#include "platform/win/Codepage932.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

TfrmDropSelect::TfrmDropSelect(QWidget* mainForm) : T_ModalForm(mainForm, "処理選択"_sj, mainForm)
{
    grpSelect = new QGroupBox(win::SjisToQString("処理方法(&F)："_sj), this);
    auto* group = new QButtonGroup(grpSelect);
    auto* items = new QVBoxLayout(grpSelect);
    const std::array<std::string, 3> captions = {"通常ロード"_sj, "添付ファイル"_sj, "<open:>"};
    // The array position doubles as the button id and as the kDrop value, so reordering the
    // captions would change what ItemIndex() means.
    for (size_t i = 0; i < captions.size(); ++i) {
        rdoSelect[i] = new QRadioButton(win::SjisToQString(captions[i]), grpSelect);
        group->addButton(rdoSelect[i], static_cast<int>(i));
        items->addWidget(rdoSelect[i]);
    }
    rdoSelect[kDropOpen]->setChecked(true);

    auto* buttons = MakeOkCancelRow(btnOk, btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpSelect);
    layout->addLayout(buttons);
    FixSize();
}

int TfrmDropSelect::ItemIndex() const
{
    for (size_t i = 0; i < rdoSelect.size(); ++i)
        if (rdoSelect[i]->isChecked())
            return static_cast<int>(i);
    return kDropOpen;
}

void TfrmDropSelect::SetItemIndex(int index)
{
    // An index outside 0..2 is ignored and the previous choice stays; checking one button unchecks
    // the others through the group.
    if (index >= 0 && index < static_cast<int>(rdoSelect.size()))
        rdoSelect[static_cast<size_t>(index)]->setChecked(true);
}

void TfrmDropSelect::SetLinkItemText(const std::string& text)
{
    // The text is shown as it stands: "<open:>" and "[[[画像]]]" carry no hot key.
    rdoSelect[kDropLink]->setText(win::SjisToQString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
}

void TfrmDropSelect::Prepare()
{
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The form itself holds the focus, so its keys (Enter, Esc) still reach the buttons.
    setFocus();
}

} // namespace orrelin
