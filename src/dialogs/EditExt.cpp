/*
 * Asks for one file extension in an editable combo box and keeps the recent ones as comma text.
 * Execute() fills the combo from the caller's list and runs the dialog; afterwards Text() and
 * ItemsCommaText() hand back what the combo holds. The dialog itself stores no history: a caller
 * can normalise the entry with ExtOfEntry() and build the next list with ExtHistoryAfter().
 */
#include "dialogs/EditExt.h"

#include "myVCL/SysUtils.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

namespace {
constexpr int kExtHistoryMax = 9;
}

TfrmEditExt::TfrmEditExt(QWidget* owner) : T_ModalForm(owner, "拡張子登録"_sj, nullptr)
{
    lblExt = new vcl::TLabel(win::SjisToQString("拡張子(&E)："_sj), this);
    cmbExt = new QComboBox(this);
    cmbExt->setEditable(true);
    // A typed text is never added to the items by Enter: the callers keep the history.
    cmbExt->setInsertPolicy(QComboBox::NoInsert);
    cmbExt->setMinimumWidth(180);
    lblExt->setBuddy(cmbExt);
    // The combo's completion takes the Enter key for itself: Enter in the combo still presses OK.
    connect(cmbExt->lineEdit(), &QLineEdit::returnPressed, this, vcl::GuardedSlot([this] {
        // btnOk is created further down and read only when Enter is pressed. Once the dialog is
        // hidden, a further signal from the same key does nothing.
        if (isVisible() && btnOk->isEnabled())
            btnOk->click();
    }));
    auto* noDot = new vcl::TLabel(win::SjisToQString("・ ドット '.' は不要"_sj), this);
    auto* noCase = new vcl::TLabel(win::SjisToQString("・ 大小文字区別なし"_sj), this);

    auto* buttons = MakeOkCancelRow(btnOk, btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblExt);
    layout->addWidget(cmbExt);
    layout->addWidget(noDot);
    layout->addWidget(noCase);
    layout->addLayout(buttons);
    FixSize();
    cmbExt->setFocus();
}

void TfrmEditExt::SetCaption(const std::string& caption) { setWindowTitle(win::SjisToQString(caption)); }

int TfrmEditExt::Execute(const std::string& commaList, const std::string& preset)
{
    vcl::TStringList items;
    items.SetCommaText(commaList);
    cmbExt->clear();
    for (int i = 0; i < items.Count(); ++i)
        cmbExt->addItem(win::SjisToQString(items[i]));
    // This comes after the items are added, because a combo box takes the first item added to an
    // empty list as its current text. Set earlier, the preset would be overwritten.
    cmbExt->setEditText(win::SjisToQString(preset));
    cmbExt->setFocus();
    return vcl::RunModal(*this);
}

std::string TfrmEditExt::Text() const { return win::QStringToSjis(cmbExt->currentText()); }

std::string TfrmEditExt::ItemsCommaText() const
{
    vcl::TStringList items;
    for (int i = 0; i < cmbExt->count(); ++i)
        items.Add(win::QStringToSjis(cmbExt->itemText(i)));
    return items.CommaText();
}

std::string ExtOfEntry(std::string_view entry)
{
    // ".TXT" becomes "txt" and "txt" stays as it is. Just one dot goes, so "..a" gives ".a"; an
    // empty entry stays empty.
    std::string ext = vcl::LowerCase(entry);
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    return ext;
}

std::string ExtHistoryAfter(const std::string& ext, const std::string& items)
{
    // Only the old items are lowered here; `ext` is passed on as given.
    return AddCommaHistory(ext, vcl::LowerCase(items), kExtHistoryMax);
}

} // namespace orrelin
