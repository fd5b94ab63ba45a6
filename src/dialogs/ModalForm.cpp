/*
 * Supplies the caption, the buttons and the closing rule that the modal dialogs share. A button
 * made by MakeButton keeps its result in the modalResult property, and its click, like reject(),
 * ends in the virtual done(), which looks through those properties before it lets the dialog
 * close. A derived form creates its controls and its layout first and calls FixSize afterwards.
 */
#include "dialogs/ModalForm.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QToolButton>

namespace orrelin {

using namespace win::literals;

T_ModalForm::T_ModalForm(QWidget* parent, const std::string& caption, const QWidget* centreOver) : QDialog(parent)
{
    setWindowTitle(win::SjisToQString(caption));
    setModal(true);
    CenterCommonDialog(*this, centreOver);
}

int T_ModalForm::ShowModal() { return exec(); }

std::string T_ModalForm::Caption() const { return win::QStringToSjis(windowTitle()); }

QPushButton* T_ModalForm::MakeButton(const std::string& sjis, int result)
{
    auto* button = new QPushButton(win::SjisToQString(sjis), this);
    button->setProperty("modalResult", result);
    // done() is virtual, so a form that overrides it sees button clicks as well as Esc.
    connect(button, &QPushButton::clicked, this, vcl::GuardedSlot([this, result] { done(result); }));
    return button;
}

QToolButton* T_ModalForm::MakeToolButton(const char* objectName, const std::string& sjis, QWidget* parent)
{
    auto* button = new QToolButton(parent ? parent : this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setText(win::SjisToQString(sjis));
    return button;
}

QHBoxLayout* T_ModalForm::MakeOkCancelRow(QPushButton*& ok, QPushButton*& cancel, QWidget* leading)
{
    ok = MakeButton("OK", vcl::mrOk);
    ok->setDefault(true);
    cancel = MakeButton("キャンセル"_sj, vcl::mrCancel);
    auto* row = new QHBoxLayout;
    if (leading)
        row->addWidget(leading);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void T_ModalForm::done(int result)
{
    bool shown = false;
    bool enabled = false;
    // Several buttons may share a result and one enabled button is enough to close. A result that
    // no button carries closes the dialog at once; a push button without the property reads as 0.
    for (const QPushButton* button : findChildren<QPushButton*>()) {
        if (button->property("modalResult").toInt() == result) {
            shown = true;
            enabled = enabled || button->isEnabled();
        }
    }
    if (shown && !enabled)
        return;
    QDialog::done(result);
}

void T_ModalForm::reject() { done(vcl::mrCancel); }

void T_ModalForm::FixSize()
{
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // Without a layout only the window flag is set.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace orrelin
