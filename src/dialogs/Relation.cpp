/*
 * Runs the modal editing of an extension list and carries the outcome over to the file
 * associations. Execute splits the incoming comma text, Fill turns it into ticked or unticked
 * rows, and the button slots then change only the list box. No association is changed until the
 * dialog closes with mrOk; then Apply compares the starting list with the rows, and ListText
 * builds the text to hand back. Strings are code page 932 here and QString inside the widgets, so
 * they are converted on the way in and out.
 */
#include "dialogs/Relation.h"

#include "myVCL/ui/InputQueryEx.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"
#include "platform/win/FileAssociation.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orrelin {

using namespace win::literals;

namespace {

std::vector<std::string> SplitCommaText(const std::string& text)
{
    vcl::TStringList list;
    list.SetCommaText(text);
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i)
        items.push_back(list[i]);
    return items;
}

} // namespace

TfrmRelation::TfrmRelation(win::TFileAssociation& association, QWidget* mainForm)
    : T_ModalForm(mainForm, "関連付け設定"_sj, mainForm), association_(association)
{
    grpExt = new QGroupBox(win::SjisToQString("拡張子(&E)："_sj), this);
    ListBox1 = new QListWidget(grpExt);
    // Sorting places a new row by its text, so an insertion can land anywhere and the list goes
    // back to the caller in sorted order, not in the order of entry.
    ListBox1->setSortingEnabled(true);
    btnAdd = new QPushButton(win::SjisToQString("追加(&A)..."_sj), grpExt);
    btnDel = new QPushButton(win::SjisToQString("削除(&D)"_sj), grpExt);
    btnClear = new QPushButton(win::SjisToQString("クリア(&C)"_sj), grpExt);
    auto* side = new QVBoxLayout;
    side->addWidget(btnAdd);
    side->addWidget(btnDel);
    side->addWidget(btnClear);
    side->addStretch();
    auto* group = new QHBoxLayout(grpExt);
    group->addWidget(ListBox1);
    group->addLayout(side);

    auto* notes = new vcl::TLabel(win::SjisToQString("関連付はレジストリに登録されます。\nアプリ削除時はクリアして下さい。"_sj), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpExt);
    layout->addWidget(notes);
    layout->addLayout(MakeOkCancelRow(btnOk, btnCancel));

    connect(btnAdd, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnAddClick(); }));
    connect(btnDel, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnDelClick(); }));
    connect(btnClear, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnClearClick(); }));
    connect(ListBox1, &QListWidget::currentRowChanged, this, vcl::GuardedSlot([this] { UpdateButtons(); }));
    FixSize();
}

int TfrmRelation::Execute(const std::string& extensions, std::string& out)
{
    // Kept apart from the list box because the user may delete rows: Apply can take away the
    // association of a removed extension only if it still knows the starting list.
    const std::vector<std::string> before = SplitCommaText(extensions);
    Fill(before);
    const int result = vcl::RunModal(*this);
    if (result != vcl::mrOk) {
        out = extensions;
        return result;
    }
    Apply(before);
    out = ListText();
    return result;
}

void TfrmRelation::Fill(const std::vector<std::string>& extensions)
{
    ListBox1->clear();
    for (const std::string& ext : extensions) {
        auto* item = new QListWidgetItem(win::SjisToQString(ext), ListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The tick comes from the association as it stands now; the comma text carries names only.
        item->setCheckState(association_.IsAssociated(ext) ? Qt::Checked : Qt::Unchecked);
    }
    ListBox1->setCurrentRow(ListBox1->count() > 0 ? 0 : -1);
    btnOk->setEnabled(false);
    UpdateButtons();
}

void TfrmRelation::UpdateButtons()
{
    btnDel->setEnabled(ListBox1->currentRow() >= 0);
    btnClear->setEnabled(ListBox1->count() > 0);
}

// Compares without regard to case, so a stored ".TXT" is found for ".txt"; the result is the first
// matching row or -1.
int TfrmRelation::IndexOf(const std::string& ext) const
{
    for (int i = 0; i < ListBox1->count(); ++i)
        if (vcl::AnsiLowerCase(win::QStringToSjis(ListBox1->item(i)->text())) == vcl::AnsiLowerCase(ext))
            return i;
    return -1;
}

void TfrmRelation::btnAddClick()
{
    TfrmInputQueryEx prompt(this);
    prompt.SetCaption("関連付け設定"_sj);
    prompt.SetValue(0, "拡張子(&E)： <例: .txt>"_sj);
    prompt.SetValue(1, "");
    prompt.SetUseHistory(false);
    if (vcl::RunModal(prompt) != vcl::mrOk)
        return;
    // Lower case, trimmed and with a leading dot: " TXT" becomes ".txt". Blank input ends the
    // command silently, and that test must come before ext[0] is read.
    std::string ext = vcl::Trim(vcl::AnsiLowerCase(prompt.GetValue(1)));
    if (ext.empty())
        return;
    if (ext[0] != '.')
        ext.insert(0, 1, '.');
    // The extension becomes part of file names and of the desktop's type names.
    if (!win::TFileAssociation::ValidExtension(ext)) {
        vcl::MessageDlg("不正な文字が含まれています。"_sj, vcl::mtError, {vcl::mbOK});
        return;
    }
    // An extension already listed is only selected, with its tick left as it was; a new one starts
    // ticked.
    int index = IndexOf(ext);
    if (index < 0) {
        auto* item = new QListWidgetItem(win::SjisToQString(ext), ListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        // The row has to be asked for, since sorting decides where the item went.
        index = ListBox1->row(item);
    }
    ListBox1->setCurrentRow(index);
    btnOk->setEnabled(true);
    UpdateButtons();
}

void TfrmRelation::btnDelClick()
{
    const int index = ListBox1->currentRow();
    if (index < 0 || vcl::MessageDlg("削除しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
        return;
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete ListBox1->takeItem(index);
    // The selection stays at the same position or moves up from the end: deleting row 2 of three
    // selects row 1, and deleting the last remaining row gives -1, no selection.
    ListBox1->setCurrentRow(std::min(index, ListBox1->count() - 1));
    btnOk->setEnabled(true);
    UpdateButtons();
}

void TfrmRelation::btnClearClick()
{
    if (vcl::MessageDlg("クリアしますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
        return;
    ListBox1->clear();
    btnOk->setEnabled(true);
    UpdateButtons();
}

// Unticked and removed extensions first, so that an extension that stays ticked is written anew;
// a failure for one extension leaves the others to go on.
void TfrmRelation::Apply(const std::vector<std::string>& before)
{
    // With .a, .b and .c at the start, and .a ticked, .b unticked and .d ticked at the end, this
    // loop removes .b and .c, the next writes .a and .d. An extension added and deleted in the
    // same session is in neither list and is not touched.
    for (const std::string& ext : before) {
        const int index = IndexOf(ext);
        if (index < 0 || ListBox1->item(index)->checkState() != Qt::Checked)
            association_.Remove(ext);
    }
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->checkState() == Qt::Checked)
            association_.Write(win::QStringToSjis(ListBox1->item(i)->text()));
    // One notification after the whole batch, not one for each extension.
    association_.Notify();
}

std::string TfrmRelation::ListText() const
{
    vcl::TStringList list;
    for (int i = 0; i < ListBox1->count(); ++i)
        list.Add(win::QStringToSjis(ListBox1->item(i)->text()));
    return list.CommaText();
}

} // namespace orrelin
