#include "myVCL/ui/InputQueryEx.h"

#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orrelin {

using namespace win::literals;

namespace {

// The history's drop-down count: items beyond it are dropped.
constexpr int kHistoryCount = 9;

} // namespace

TfrmInputQueryEx::TfrmInputQueryEx(QWidget* owner)
    : QDialog(owner), lblTitle(new vcl::TLabel(this)), cmbInput(new QComboBox(this)),
      btnOk(new QPushButton(QStringLiteral("OK"), this)), btnCancel(new QPushButton(win::SjisToQString("キャンセル"_sj), this))
{
    setObjectName(QStringLiteral("frmInputQueryEx"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    cmbInput->setObjectName(QStringLiteral("cmbInput"));
    cmbInput->setEditable(true);
    cmbInput->setInsertPolicy(QComboBox::NoInsert);
    cmbInput->setMaxCount(kHistoryCount);
    cmbInput->setCompleter(nullptr);
    cmbInput->setMinimumWidth(169);
    lblTitle->setBuddy(cmbInput);
    btnOk->setDefault(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(lblTitle);
    column->addWidget(cmbInput);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnOk);
    row->addWidget(btnCancel);
    column->addLayout(row);
    QObject::connect(cmbInput, &QComboBox::editTextChanged, this, [this] { UpdateOkButton(); });
    QObject::connect(btnOk, &QPushButton::clicked, this, [this] {
        if (!btnOk->isEnabled())
            return;
        AddComboHistory(*cmbInput);
        accept();
    });
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    CenterCommonDialog(*this, owner);
}

void TfrmInputQueryEx::SetCaption(const std::string& caption) { setWindowTitle(win::SjisToQString(caption)); }

void TfrmInputQueryEx::SetInputWidth(int chars)
{
    const int width = cmbInput->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('W')));
    cmbInput->setMinimumWidth(std::max(cmbInput->minimumWidth(), width));
    adjustSize();
}

void TfrmInputQueryEx::SetValue(int index, const std::string& value)
{
    switch (index) {
    case 0:
        lblTitle->setText(win::SjisToQString(value));
        break;
    case 1:
        cmbInput->setCurrentIndex(-1);
        cmbInput->setEditText(win::SjisToQString(value));
        break;
    case 2: {
        vcl::TStringList items;
        items.SetCommaText(value);
        cmbInput->clear();
        for (int i = 0; i < items.Count(); ++i)
            cmbInput->addItem(win::SjisToQString(items[i]));
        if (cmbInput->count() > 0)
            cmbInput->setCurrentIndex(0);
        break;
    }
    default:
        break;
    }
    UpdateOkButton();
}

std::string TfrmInputQueryEx::GetValue(int index) const
{
    switch (index) {
    case 0:
        return win::QStringToSjis(lblTitle->text());
    case 1:
        return win::QStringToSjis(cmbInput->currentText());
    case 2: {
        vcl::TStringList items;
        for (int i = 0; i < cmbInput->count(); ++i)
            items.Add(win::QStringToSjis(cmbInput->itemText(i)));
        return items.CommaText();
    }
    default:
        return {};
    }
}

void TfrmInputQueryEx::UpdateOkButton()
{
    btnOk->setEnabled(AllowEmpty || !cmbInput->currentText().trimmed().isEmpty());
}

void TfrmInputQueryEx::Prepare()
{
    UpdateOkButton();
    cmbInput->lineEdit()->selectAll();
    cmbInput->setFocus();
}

int TfrmInputQueryEx::ShowModal() { return exec() == QDialog::Accepted ? vcl::mrOk : vcl::mrCancel; }

std::string TfrmInputQueryEx::Caption() const { return win::QStringToSjis(windowTitle()); }

} // namespace orrelin
