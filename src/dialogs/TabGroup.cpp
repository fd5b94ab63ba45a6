/*
 * Runs the dialog that adds, edits, deletes and reorders tab groups on the working list list_,
 * which Execute fills from the caller's list and writes back on OK. Row i of the list box stands
 * for item i of list_. Adding, deleting and moving change list_ first and then rebuild the rows
 * through FillList, while an edit rewrites the text of its one row. UpdateButtons follows the
 * current row, and the click handlers check that row again before they use it. Execute has to set
 * openFiles_ before the dialog is shown, since adding copies those files and editing compares
 * against them.
 */
#include "dialogs/TabGroup.h"

#include "dialogs/TabGroupEdit.h"
#include "myVCL/ui/InputQueryEx.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

TfrmTabGroup::TfrmTabGroup(QWidget* owner) : T_ModalForm(owner, "タブグループ管理"_sj, nullptr)
{
    ListBox1 = new QListWidget(this);
    ListBox1->setUniformItemSizes(true);
    spbUp = new QToolButton(this);
    spbUp->setArrowType(Qt::UpArrow);
    spbDown = new QToolButton(this);
    spbDown->setArrowType(Qt::DownArrow);
    btnAdd = new QPushButton(win::SjisToQString("追加(&A)..."_sj), this);
    btnUpdate = new QPushButton(win::SjisToQString("編集(&E)..."_sj), this);
    btnDelete = new QPushButton(win::SjisToQString("削除(&D)"_sj), this);
    auto* okRow = MakeOkCancelRow(btnOk, btnCancel);

    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(spbUp);
    arrows->addWidget(spbDown);
    arrows->addStretch();
    auto* side = new QVBoxLayout;
    side->addWidget(btnAdd);
    side->addWidget(btnUpdate);
    side->addWidget(btnDelete);
    side->addStretch();
    auto* listLabel = new vcl::TLabel(win::SjisToQString("タブグループ(&G)："_sj), this);
    listLabel->setBuddy(ListBox1);
    auto* list = new QVBoxLayout;
    list->addWidget(listLabel);
    list->addWidget(ListBox1, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(arrows);
    body->addLayout(list, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(okRow);
    resize(400, 300);

    // Lets eventFilter see the list box's key events before the list box handles them.
    ListBox1->installEventFilter(this);
    connect(ListBox1, &QListWidget::currentRowChanged, this, vcl::GuardedSlot([this] { UpdateButtons(); }));
    connect(btnAdd, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnAddClick(); }));
    connect(btnUpdate, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnUpdateClick(); }));
    connect(btnDelete, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnDeleteClick(); }));
    connect(spbUp, &QToolButton::clicked, this, vcl::GuardedSlot([this] { MoveSelected(-1); }));
    connect(spbDown, &QToolButton::clicked, this, vcl::GuardedSlot([this] { MoveSelected(1); }));
}

int TfrmTabGroup::Execute(T_TabGroupList& list, const T_TabGroup* openFiles)
{
    // Thrown before any member changes, so a failed call leaves list_ and openFiles_ as they were.
    if (!openFiles)
        throw vcl::Exception("Assertion failure (TabGroup)");
    openFiles_ = openFiles;
    list_.Assign(list);
    FillList(0);
    const int result = vcl::RunModal(*this);
    // With any other result the caller's list keeps its old contents, including after edits
    // confirmed in the nested editor.
    if (result == vcl::mrOk)
        list.Assign(list_);
    return result;
}

void TfrmTabGroup::Prepare()
{
    UpdateButtons();
    ListBox1->setFocus();
}

void TfrmTabGroup::FillList(int selected)
{
    ListBox1->clear();
    for (int i = 0; i < list_.Count(); ++i) {
        // Giving the list box as parent appends the item, which keeps the rows in the order of
        // list_.
        auto* item = new QListWidgetItem(win::SjisToQString(list_.GetItem(i)->Title), ListBox1);
        item->setSizeHint(QSize(0, 16));
    }
    // An empty list is left out because std::clamp needs an upper bound not below the lower one,
    // and here it would be -1. After deleting row 2 of three groups, clamp(2, 0, 1) selects row 1,
    // the new last one.
    if (list_.Count() > 0)
        ListBox1->setCurrentRow(std::clamp(selected, 0, list_.Count() - 1));
    // Called directly as well, because an empty list sets no row that could trigger the slot.
    UpdateButtons();
}

void TfrmTabGroup::UpdateButtons()
{
    const int row = ListBox1->currentRow();
    const bool selected = row >= 0 && row < list_.Count();
    btnAdd->setEnabled(openFiles_ && openFiles_->Count() > 0);
    btnUpdate->setEnabled(selected);
    btnDelete->setEnabled(selected);
    // With three groups, row 0 can move only down, row 2 only up and row 1 both ways.
    spbUp->setEnabled(selected && row > 0);
    spbDown->setEnabled(selected && row < list_.Count() - 1);
}

bool TfrmTabGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1 && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && btnDelete->isEnabled()) {
        // Goes through the button, so the key asks the same confirmation as a click. Returning
        // true keeps the release from the list box.
        btnDelete->click();
        return true;
    }
    return T_ModalForm::eventFilter(watched, event);
}

void TfrmTabGroup::btnAddClick()
{
    if (!openFiles_ || openFiles_->Count() == 0)
        return;
    TfrmInputQueryEx prompt(this);
    prompt.SetCaption("タブグループ登録"_sj);
    prompt.SetValue(0, "グループ名(&N)："_sj);
    prompt.SetInputWidth(32);
    if (vcl::RunModal(prompt) != vcl::mrOk)
        return;
    const std::string title = vcl::TrimRight(prompt.GetValue(1));
    // Tested after trimming, so a name that trims to nothing adds no group.
    if (title.empty())
        return;
    T_TabGroup* group = list_.Add();
    group->Assign(*openFiles_);
    // Set after Assign so that the typed name stands, whatever title came with the open files.
    group->Title = title;
    FillList(list_.Count() - 1);
}

void TfrmTabGroup::btnUpdateClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= list_.Count())
        return;
    TfrmTabGroupEdit editor(this);
    // The editor changes the group inside list_ directly and only on OK, so after a cancel the row
    // text still matches.
    if (editor.Execute(*list_.GetItem(row), *openFiles_) == vcl::mrOk)
        ListBox1->item(row)->setText(win::SjisToQString(list_.GetItem(row)->Title));
    UpdateButtons();
}

void TfrmTabGroup::btnDeleteClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= list_.Count())
        return;
    if (MessageDlgCentered(this, "項目を削除しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
        return;
    list_.Delete(row);
    // The same index now holds the following group, which becomes selected; FillList clamps it
    // when the last group was deleted.
    FillList(row);
}

void TfrmTabGroup::MoveSelected(int delta)
{
    const int row = ListBox1->currentRow();
    const int to = row + delta;
    if (row < 0 || row >= list_.Count() || to < 0 || to >= list_.Count())
        return;
    list_.Move(row, to);
    // Selects the moved group at its new row, so repeated clicks carry the same group further.
    FillList(to);
}

} // namespace orrelin
