/*
 * Edits one tab group against the files open now. group_ holds the edited group and others_ the
 * open files outside it, and the rows of the two list boxes follow their order. The move and
 * reorder handlers change these groups first, then FillLists rebuilds both lists and Refresh
 * brings buttons, boxes and status bar into line. checked_ is the row of the ticked file, or -1
 * for none, and has to be corrected before FillLists draws the ticks from it. filling_ is set
 * while code writes to the widgets, so that their signals are not taken for user input. Execute
 * writes the result back to the caller's group only on OK.
 */
#include "dialogs/TabGroupEdit.h"

#include "platform/vcl/FileNames.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ui/Label.h"
#include "platform/win/Codepage932.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orrelin {

using namespace win::literals;

namespace {

void CopyItem(T_TabItem& to, const T_TabItem& from) { to.Assign(from); }

// Moves item `index` of `from` to the end of `to`.
void MoveItem(T_TabGroup& from, int index, T_TabGroup& to)
{
    // The copy comes first because Delete takes the source item away.
    CopyItem(*to.Add(), *from.GetItem(index));
    from.Delete(index);
}

} // namespace

TfrmTabGroupEdit::TfrmTabGroupEdit(QWidget* owner) : T_ModalForm(owner, "タブグループ編集"_sj, nullptr)
{
    edtTitle = new QLineEdit(this);
    lstGroup1 = new QListWidget(this);
    lstGroup2 = new QListWidget(this);
    const auto toolButton = [this](const std::string& caption) {
        auto* button = new QToolButton(this);
        button->setText(win::SjisToQString(caption));
        return button;
    };
    spbAdd = toolButton("追加"_sj);
    spbDelete = toolButton("削除"_sj);
    spbUp = toolButton("上へ"_sj);
    spbDown = toolButton("下へ"_sj);
    chkReadOnly = new QCheckBox(win::SjisToQString("編集禁止(&R)"_sj), this);
    chkReadFile = new QCheckBox(win::SjisToQString("保存禁止(&F)"_sj), this);
    // OK checks the title before it closes.
    btnOk = new QPushButton("OK", this);
    // Makes Enter in the title field press OK.
    btnOk->setDefault(true);
    btnCancel = MakeButton("キャンセル"_sj, vcl::mrCancel);
    sbrStatus = new QStatusBar(this);
    sbrStatus->setSizeGripEnabled(false);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(spbAdd);
    middle->addWidget(spbDelete);
    middle->addSpacing(8);
    middle->addWidget(spbUp);
    middle->addWidget(spbDown);
    middle->addStretch();
    const auto labelled = [this](const std::string& caption, QWidget* control) {
        auto* label = new vcl::TLabel(win::SjisToQString(caption), this);
        // The buddy link lets the label's Alt key move the focus to the control.
        label->setBuddy(control);
        auto* column = new QVBoxLayout;
        column->addWidget(label);
        column->addWidget(control, 1);
        return column;
    };
    // A tick box beside a file name says nothing of what it chooses: the line under the list
    // does, and so does each box to a screen reader and as a tool tip.
    lblTicked = new vcl::TLabel(win::SjisToQString("チェック："_sj) + TickedMeaning(), this);
    auto* lists = new QHBoxLayout;
    lists->addLayout(labelled("グループのファイル(&L)："_sj, lstGroup1), 1);
    lists->addLayout(middle);
    lists->addLayout(labelled("開いている他のファイル(&O)："_sj, lstGroup2), 1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(chkReadOnly);
    boxes->addWidget(chkReadFile);
    boxes->addStretch();
    boxes->addWidget(btnOk);
    boxes->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(labelled("グループ名(&N)："_sj, edtTitle));
    layout->addLayout(lists, 1);
    layout->addWidget(lblTicked);
    layout->addLayout(boxes);
    layout->addWidget(sbrStatus);
    resize(520, 340);

    // The title field is watched too, so that entering it clears the folder shown for a list. The
    // buttons and boxes are not watched, so using them keeps the folder of the list used last.
    for (QWidget* watched : {static_cast<QWidget*>(edtTitle), static_cast<QWidget*>(lstGroup1),
                             static_cast<QWidget*>(lstGroup2)})
        watched->installEventFilter(this);
    // itemChanged also fires when code sets a check state, hence the test of filling_.
    connect(lstGroup1, &QListWidget::itemChanged, this, vcl::GuardedSlot([this](QListWidgetItem* item) {
        if (!filling_)
            ItemTicked(lstGroup1->row(item));
    }));
    connect(lstGroup1, &QListWidget::currentRowChanged, this, vcl::GuardedSlot([this] {
        if (!filling_)
            Refresh();
    }));
    connect(lstGroup2, &QListWidget::currentRowChanged, this, vcl::GuardedSlot([this] {
        if (!filling_)
            Refresh();
    }));
    // Pressing the row that is already current emits no currentRowChanged, so the press itself
    // records which list the status bar describes.
    connect(lstGroup1, &QListWidget::itemPressed, this, vcl::GuardedSlot([this] {
        focusedList_ = lstGroup1;
        Refresh();
    }));
    connect(lstGroup2, &QListWidget::itemPressed, this, vcl::GuardedSlot([this] {
        focusedList_ = lstGroup2;
        Refresh();
    }));
    connect(spbAdd, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbAddClick(); }));
    connect(spbDelete, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbDeleteClick(); }));
    connect(spbUp, &QToolButton::clicked, this, vcl::GuardedSlot([this] { Exchange(-1); }));
    connect(spbDown, &QToolButton::clicked, this, vcl::GuardedSlot([this] { Exchange(1); }));
    // toggled also fires when Refresh loads the box from the selected item; with filling_ tested,
    // only the user's change is written to group_.
    connect(chkReadOnly, &QCheckBox::toggled, this, vcl::GuardedSlot([this](bool on) {
        if (T_TabItem* item = SelectedItem(); item && !filling_)
            item->ReadOnly = on;
    }));
    connect(chkReadFile, &QCheckBox::toggled, this, vcl::GuardedSlot([this](bool on) {
        if (T_TabItem* item = SelectedItem(); item && !filling_)
            item->ReadFile = on;
    }));
    connect(btnOk, &QPushButton::clicked, this, vcl::GuardedSlot([this] { btnOkClick(); }));
}

int TfrmTabGroupEdit::Execute(T_TabGroup& group, const T_TabGroup& openFiles)
{
    group_.Assign(group);
    others_.Assign(openFiles);
    // Runs from the end so that a deletion does not shift the indexes still to be visited. With A,
    // B and C open and B in the group, A and C remain. The break also leaves the loop before
    // `file`, which refers to the deleted item, is read again.
    for (int i = others_.Count() - 1; i >= 0; --i) {
        const std::string& file = others_.GetItem(i)->FileName;
        for (int j = 0; j < group_.Count(); ++j) {
            if (vcl::SameFileName(group_.GetItem(j)->FileName, file)) {
                others_.Delete(i);
                break;
            }
        }
    }
    edtTitle->setText(win::SjisToQString(group_.Title));
    // An index outside the group gives no tick: with three files, 2 ticks the last one and 3 ticks
    // none.
    checked_ = group_.ActivePage >= 0 && group_.ActivePage < group_.Count() ? group_.ActivePage : -1;
    // Until a list is focused or pressed, the status bar shows no folder.
    focusedList_ = nullptr;
    FillLists(0, 0);

    const int result = vcl::RunModal(*this);
    if (result == vcl::mrOk) {
        group_.Title = win::QStringToSjis(edtTitle->text());
        // No tick (-1) is stored as 0, the first file, so the stored index is never negative.
        group_.ActivePage = std::max(checked_, 0);
        group.Assign(group_);
    }
    return result;
}

void TfrmTabGroupEdit::Prepare()
{
    Refresh();
    edtTitle->setFocus();
}

void TfrmTabGroupEdit::FillLists(int row1, int row2)
{
    // Clearing and filling emit row and item changes while the rows do not yet match the groups.
    // The slots stay quiet until both lists are complete, and one Refresh then does their work.
    filling_ = true;
    lstGroup1->clear();
    for (int i = 0; i < group_.Count(); ++i) {
        // Rows show the bare file name; Refresh puts the folder in the status bar, which tells
        // files of the same name apart.
        auto* item = new QListWidgetItem(win::SjisToQString(vcl::ExtractFileName(group_.GetItem(i)->FileName)), lstGroup1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i == checked_ ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(TickedMeaning());
        item->setData(Qt::AccessibleDescriptionRole, TickedMeaning());
    }
    lstGroup2->clear();
    for (int i = 0; i < others_.Count(); ++i)
        new QListWidgetItem(win::SjisToQString(vcl::ExtractFileName(others_.GetItem(i)->FileName)), lstGroup2);
    // The clamp keeps the selection near its old place after a removal, and turns the -1 of a list
    // without a current row into 0. An empty group is skipped, since its upper bound would be -1.
    if (group_.Count() > 0)
        lstGroup1->setCurrentRow(std::clamp(row1, 0, group_.Count() - 1));
    if (others_.Count() > 0)
        lstGroup2->setCurrentRow(std::clamp(row2, 0, others_.Count() - 1));
    filling_ = false;
    Refresh();
}

QString TfrmTabGroupEdit::TickedMeaning() { return win::SjisToQString("開いた後にアクティブにするタブ"_sj); }

T_TabItem* TfrmTabGroupEdit::SelectedItem() const
{
    const int row = lstGroup1->currentRow();
    // The pointer leads into group_, so writing through it changes the edited group. It is null
    // when no row is current.
    return row >= 0 && row < group_.Count() ? group_.GetItem(row) : nullptr;
}

void TfrmTabGroupEdit::Refresh()
{
    const int row1 = lstGroup1->currentRow();
    const int row2 = lstGroup2->currentRow();
    const bool selected1 = row1 >= 0 && row1 < group_.Count();
    const bool selected2 = row2 >= 0 && row2 < others_.Count();
    spbAdd->setEnabled(selected2);
    spbDelete->setEnabled(selected1);
    spbUp->setEnabled(selected1 && row1 > 0);
    spbDown->setEnabled(selected1 && row1 < group_.Count() - 1);
    chkReadOnly->setEnabled(selected1);
    chkReadFile->setEnabled(selected1);
    // The flag is a plain bool and is cleared below, so calling Refresh in the middle of a fill
    // would end the suppression too early.
    filling_ = true;
    chkReadOnly->setChecked(selected1 && group_.GetItem(row1)->ReadOnly);
    chkReadFile->setChecked(selected1 && group_.GetItem(row1)->ReadFile);
    filling_ = false;

    // Stays empty when neither list is in use or the list in use has no current row, which blanks
    // the status bar.
    std::string folder;
    if (focusedList_ == lstGroup1 && selected1)
        folder = vcl::ExtractFileDir(group_.GetItem(row1)->FileName);
    else if (focusedList_ == lstGroup2 && selected2)
        folder = vcl::ExtractFileDir(others_.GetItem(row2)->FileName);
    sbrStatus->showMessage(win::SjisToQString(folder));
}

bool TfrmTabGroupEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // The title field matches neither list and so gives null.
        focusedList_ = watched == lstGroup1 ? lstGroup1 : watched == lstGroup2 ? lstGroup2 : nullptr;
        Refresh();
    }
    // The event is passed on, so the control still handles its focus as usual.
    return T_ModalForm::eventFilter(watched, event);
}

// Makes the check boxes act as a single choice that may also be empty: ticking a row unticks the
// others, and unticking the ticked row leaves none.
void TfrmTabGroupEdit::ItemTicked(int row)
{
    if (row < 0 || row >= group_.Count())
        return;
    const bool on = lstGroup1->item(row)->checkState() == Qt::Checked;
    if (on)
        checked_ = row;
    else if (checked_ == row)
        checked_ = -1;
    // Without the flag, moving the tick from row 0 to row 2 would fail: unticking row 0 would call
    // this method for row 0, which would untick row 2 and set checked_ to -1.
    filling_ = true;
    for (int i = 0; i < lstGroup1->count(); ++i)
        if (i != row)
            lstGroup1->item(i)->setCheckState(Qt::Unchecked);
    filling_ = false;
}

void TfrmTabGroupEdit::spbAddClick()
{
    const int row2 = lstGroup2->currentRow();
    if (row2 < 0 || row2 >= others_.Count())
        return;
    // The file goes to the end of the group, so the rows before it keep their numbers and checked_
    // needs no change.
    MoveItem(others_, row2, group_);
    // Keeping row2 selects the file that followed the moved one, so several files can be added by
    // repeated clicks.
    FillLists(lstGroup1->currentRow(), row2);
}

void TfrmTabGroupEdit::spbDeleteClick()
{
    const int row1 = lstGroup1->currentRow();
    if (row1 < 0 || row1 >= group_.Count())
        return;
    // The removed file is appended to the other list, from where it can be added back before OK.
    MoveItem(group_, row1, others_);
    // With row 2 ticked, removing row 0 moves the tick to row 1, removing row 2 clears it, and
    // removing row 3 leaves it alone.
    if (checked_ == row1)
        checked_ = -1;
    else if (checked_ > row1)
        --checked_;
    FillLists(row1, lstGroup2->currentRow());
}

void TfrmTabGroupEdit::Exchange(int delta)
{
    const int row = lstGroup1->currentRow();
    const int to = row + delta;
    if (row < 0 || row >= group_.Count() || to < 0 || to >= group_.Count())
        return;
    // Swaps the contents of the two items through a third one, since the first copy overwrites the
    // item at `row`.
    T_TabItem held;
    CopyItem(held, *group_.GetItem(row));
    CopyItem(*group_.GetItem(row), *group_.GetItem(to));
    CopyItem(*group_.GetItem(to), held);
    // The tick stays with its file: with row 1 ticked, moving row 1 up or row 0 down both give
    // checked_ 0. A tick on a third row is not affected.
    if (checked_ == row)
        checked_ = to;
    else if (checked_ == to)
        checked_ = row;
    // Selecting `to` keeps the moved file current, so further clicks go on moving it.
    FillLists(to, lstGroup2->currentRow());
}

void TfrmTabGroupEdit::btnOkClick()
{
    // An empty title keeps the dialog open. Otherwise done ends the modal run, and Execute then
    // stores the title and the ticked row.
    if (edtTitle->text().isEmpty())
        return;
    done(vcl::mrOk);
}

} // namespace orrelin
