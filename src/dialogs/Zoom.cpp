/*
 * Lets the user choose a browser zoom, either 100% or a custom percentage, and exchanges it as
 * text such as "120%". SetZoom loads a value into the controls; each choice by the user then runs
 * Changed, which calls OnChange at once, so a handler can read the new value with GetZoom while
 * the dialog is still open.
 */
#include "dialogs/Zoom.h"

#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/vcl/ui/UpDown.h"
#include "platform/win/Codepage932.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

TfrmZoom::TfrmZoom(QWidget* mainForm) : T_ModalForm(mainForm, "ブラウザ表示倍率"_sj, mainForm)
{
    GroupBox1 = new QGroupBox(win::SjisToQString("表示倍率(&Z)："_sj), this);
    rdo100 = new QRadioButton(QStringLiteral("100%"), GroupBox1);
    rdoCust = new QRadioButton(win::SjisToQString("ユーザー指定"_sj), GroupBox1);
    auto* group = new QButtonGroup(GroupBox1);
    group->addButton(rdo100);
    group->addButton(rdoCust);
    rdo100->setChecked(true);
    edtZoom = new QLineEdit(GroupBox1);
    udZoom = new vcl::TUpDown(GroupBox1);
    // Custom values run from 50 to 200 percent, in steps of 10 by the arrows.
    udZoom->SetRange(50, 200);
    udZoom->Increment = 10;
    udZoom->SetPosition(100);
    udZoom->SetAssociate(edtZoom);
    Label1 = new vcl::TLabel(QStringLiteral("%"), GroupBox1);
    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(rdo100, 0, 0, 1, 4);
    grid->addWidget(rdoCust, 1, 0);
    grid->addWidget(edtZoom, 1, 1);
    grid->addWidget(udZoom, 1, 2);
    grid->addWidget(Label1, 1, 3);

    btnOk = MakeButton("閉じる"_sj, vcl::mrOk);
    btnOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    FixSize();

    for (QRadioButton* button : {rdo100, rdoCust})
        connect(button, &QRadioButton::clicked, this, vcl::GuardedSlot([this] { Changed(); }));
    udZoom->OnClick = [this](vcl::TUpDown*) { Changed(); };
}

void TfrmZoom::Changed()
{
    update();
    // The handler is optional; without one the choice is simply kept in the controls.
    if (OnChange)
        OnChange(this);
}

std::string TfrmZoom::GetZoom() const
{
    // The radio button decides, so a custom number left in udZoom has no effect here.
    if (rdo100->isChecked())
        return "100%";
    return std::to_string(udZoom->Position()) + "%";
}

void TfrmZoom::SetZoom(const std::string& zoom)
{
    if (zoom.empty() || zoom == "100%") {
        rdo100->setChecked(true);
        return;
    }
    rdoCust->setChecked(true);
    // Cuts the last character without looking at it, so the text must end in its percent sign:
    // "150%" gives 150.
    const QString number = QString::fromLatin1(zoom.substr(0, zoom.size() - 1));
    udZoom->SetPosition(vcl::UpDownPosition(number, udZoom->Min(), udZoom->Max(), 100));
}

} // namespace orrelin
