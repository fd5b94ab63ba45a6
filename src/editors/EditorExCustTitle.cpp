/*
 * Lets the user edit the set of editor definitions in place while a list box mirrors it line by
 * line. Execute binds the caller's list, fills the box and runs the dialog; the button handlers
 * then change list and box together, so row i of the box stands for item i of the list and the two
 * must stay in step. New names come from a small modal prompt that returns plain text. A shared
 * flag records whether anything was altered, and it alone decides the result handed back to the
 * caller.
 */
#include "editors/EditorExCustTitle.h"

#include "editors/EditorExData.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace orrelin {

using namespace win::literals;

namespace {

using win::Q;

} // namespace

// Builds the prompt with the old name selected, so that typing replaces it at once. The buttons
// end exec() through done() with the modal codes that ShowModal compares against.
T_DefinitionNamePrompt::T_DefinitionNamePrompt(const std::string& caption, const std::string& name, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(Q(caption));
    setModal(true);
    lblPrompt = new vcl::TLabel(Q("新しい定義名："_sj), this);
    edtName = new QLineEdit(Q(name), this);
    edtName->selectAll();
    lblPrompt->setBuddy(edtName);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(Q("キャンセル"_sj), this);
    connect(btnOk, &QPushButton::clicked, this, vcl::GuardedSlot([this] { done(vcl::mrOk); }));
    connect(btnCancel, &QPushButton::clicked, this, vcl::GuardedSlot([this] { done(vcl::mrCancel); }));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(edtName);
    layout->addLayout(buttons);
}

// Escape and the window's close button end exec() with Qt's own Rejected code, not a button's
// code, so everything but mrOk is folded into mrCancel and callers need one comparison only.
int T_DefinitionNamePrompt::ShowModal()
{
    const int result = exec();
    return result == vcl::mrOk ? vcl::mrOk : vcl::mrCancel;
}

std::string T_DefinitionNamePrompt::Caption() const { return win::QStringToSjis(windowTitle()); }

std::string T_DefinitionNamePrompt::Name() const { return win::QStringToSjis(edtName->text()); }

TfrmEditorExCustTitle::TfrmEditorExCustTitle(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Q("定義名編集"_sj));
    setModal(true);
    lstTitle = new QListWidget(this);
    btnAdd = new QPushButton(Q("追加(&A)..."_sj), this);
    btnCopy = new QPushButton(Q("コピー(&C)"_sj), this);
    btnRename = new QPushButton(Q("名前の変更(&R)"_sj), this);
    btnDelete = new QPushButton(Q("削除(&D)"_sj), this);
    btnUp = new QPushButton(Q("上へ(&U)"_sj), this);
    btnDown = new QPushButton(Q("下へ(&B)"_sj), this);
    btnClose = new QPushButton(Q("閉じる"_sj), this);
    btnClose->setDefault(true);

    connect(lstTitle, &QListWidget::currentRowChanged, this, vcl::GuardedSlot([this] { lstTitleClick(); }));
    connect(btnAdd, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnAddCopyClick(false); }));
    connect(btnCopy, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnAddCopyClick(true); }));
    connect(btnRename, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnRenameClick(); }));
    connect(btnDelete, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnDeleteClick(); }));
    connect(btnUp, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnUpClick(); }));
    connect(btnDown, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnDownClick(); }));
    // Closing is not a cancel: the edits are already in the caller's list, and the code only tells
    // whether there were any.
    connect(btnClose, &QPushButton::clicked, this,
            vcl::GuardedSlot([this] { done(changed_ ? vcl::mrOk : vcl::mrCancel); }));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {btnAdd, btnCopy, btnRename, btnDelete, btnUp, btnDown})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lstTitle, 1);
    layout->addLayout(buttons);
}

// Keeps a pointer to the caller's list, which must therefore stay alive while the dialog is in
// use. The modal result of RunModal is ignored: leaving with Escape after a rename still returns
// mrOk, because the rename has already been made.
int TfrmEditorExCustTitle::Execute(T_PropList& list, int index)
{
    list_ = &list;
    lstTitle->clear();
    for (int i = 0; i < list.Count(); ++i)
        lstTitle->addItem(Q(list.GetItem(i).Title));
    // An index outside the list selects nothing, which leaves only the buttons that need no line
    // enabled.
    lstTitle->setCurrentRow(index >= 0 && index < list.Count() ? index : -1);
    // Called directly because currentRowChanged is not emitted when the row stays at -1, and the
    // buttons would then keep their earlier state.
    lstTitleClick();
    changed_ = false;
    vcl::RunModal(*this);
    return changed_ ? vcl::mrOk : vcl::mrCancel;
}

int TfrmEditorExCustTitle::ShowModal() { return exec(); }

std::string TfrmEditorExCustTitle::Caption() const { return win::QStringToSjis(windowTitle()); }

// Row 0 can only be copied. Moving up needs a row above 1, since row 1 would otherwise land in
// place 0. With four lines, row 1 can go down but not up, row 2 both ways, and row 3 only up.
void TfrmEditorExCustTitle::lstTitleClick()
{
    const int i = lstTitle->currentRow();
    const int n = lstTitle->count();
    btnUp->setEnabled(i > 1);
    btnDown->setEnabled(i > 0 && i < n - 1);
    btnRename->setEnabled(i > 0);
    btnDelete->setEnabled(i > 0);
    btnCopy->setEnabled(i >= 0);
    btnClose->setEnabled(n > 0);
}

// A new definition starts as a duplicate of item 0, a copy as a duplicate of the selected item; in
// both cases the file masks are emptied and the title comes from the prompt. An empty list offers
// no item to start from, so nothing happens.
void TfrmEditorExCustTitle::btnAddCopyClick(bool copy)
{
    const int selected = lstTitle->currentRow();
    if (!list_ || list_->Count() == 0 || (copy && selected < 0))
        return;
    T_DefinitionNamePrompt prompt(copy ? "複写"_sj : "新規"_sj, copy ? list_->GetItem(selected).Title : std::string(),
                                  this);
    if (vcl::RunModal(prompt) != vcl::mrOk)
        return;
    // Every setting of the source but its Id: AddItem gives the new definition an Id of its own.
    auto item = std::make_unique<T_PropItem>();
    item->Assign(list_->GetItem(copy ? selected : 0));
    item->SetFileMasks({});
    item->Title = prompt.Name();
    // The list takes ownership here and item is null afterwards, which is why the line below reads
    // the name from the prompt again.
    list_->AddItem(std::move(item), true);
    lstTitle->addItem(Q(prompt.Name()));
    lstTitle->setCurrentRow(lstTitle->count() - 1);
    changed_ = true;
    lstTitleClick();
}

// Confirming the prompt with the same name counts as no change and leaves changed_ as it was.
void TfrmEditorExCustTitle::btnRenameClick()
{
    const int selected = lstTitle->currentRow();
    if (!list_ || selected <= 0)
        return;
    T_PropItem& item = list_->GetItem(selected);
    T_DefinitionNamePrompt prompt("名前の変更"_sj, item.Title, this);
    if (vcl::RunModal(prompt) != vcl::mrOk || prompt.Name() == item.Title)
        return;
    item.Title = prompt.Name();
    lstTitle->item(selected)->setText(Q(item.Title));
    changed_ = true;
    lstTitleClick();
}

void TfrmEditorExCustTitle::btnDeleteClick()
{
    const int selected = lstTitle->currentRow();
    if (!list_ || selected <= 0)
        return;
    if (MessageDlgCentered(this, "項目を削除しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
        return;
    list_->Delete(selected);
    // takeItem hands the line over to the caller, so it has to be deleted here.
    delete lstTitle->takeItem(selected);
    // The line that moved up into the gap is selected, or the last one if there is none. With four
    // lines, deleting row 2 selects the former row 3, now row 2; deleting row 3 selects row 2.
    lstTitle->setCurrentRow(selected < lstTitle->count() ? selected : lstTitle->count() - 1);
    changed_ = true;
    // Run once more with the final row and count: removing a line can turn the selected one into
    // the last, which must disable the down button.
    lstTitleClick();
}

void TfrmEditorExCustTitle::btnUpClick() { MoveSelected(-1); }

void TfrmEditorExCustTitle::btnDownClick() { MoveSelected(1); }

// Shifts the selected definition by one place, -1 for up and 1 for down, in the list and in the
// box.
void TfrmEditorExCustTitle::MoveSelected(int by)
{
    const int from = lstTitle->currentRow();
    const int to = from + by;
    // Nothing moves into or out of the standard definition's place.
    if (!list_ || from <= 0 || to <= 0 || to >= lstTitle->count())
        return;
    list_->Move(from, to);
    QListWidgetItem* line = lstTitle->takeItem(from);
    // Taking the line out first makes the target index right in both directions. For S, A, B, C
    // and a move from 1 to 2, removing A leaves S, B, C, and inserting at 2 gives S, B, A, C.
    lstTitle->insertItem(to, line);
    lstTitle->setCurrentRow(to);
    changed_ = true;
    lstTitleClick();
}

} // namespace orrelin
