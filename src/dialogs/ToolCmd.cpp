/*
 * Edits a working copy of the tool list, shown one row per tool. Each command changes tools_ and
 * the matching row together, because a row's index is also the index of its tool. After a change
 * the row is redrawn from the tool, and the selection then decides which actions are enabled.
 * Execute copies the list in before the dialog runs and copies it back only on OK, so Cancel
 * leaves the caller's list alone.
 */
#include "dialogs/ToolCmd.h"

#include "dialogs/ToolCmdEdit.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/ui/RowChange.h"
#include "platform/win/Codepage932.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

namespace {

constexpr int kStateImageRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;

using win::Q;

} // namespace

void CopyToolCmds(const T_ToolCmdList& from, T_ToolCmdList& to)
{
    vcl::TMemIniFile ini("");
    from.SaveToIni(ini, "ToolCmd");
    to.LoadFromIni(ini, "ToolCmd");
}

TfrmToolCmd::TfrmToolCmd(QWidget* owner) : T_ModalForm(owner, "外部ツール"_sj, nullptr)
{
    tbrTools = new QToolBar(this);
    acEditAdd = tbrTools->addAction(Q("追加(&A)..."_sj));
    acEditEdit = tbrTools->addAction(Q("編集(&E)..."_sj));
    acEditEdit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    acEditDelete = tbrTools->addAction(Q("削除(&D)"_sj));
    acEditDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    acMoveUp = tbrTools->addAction(Q("上へ(&U)"_sj));
    acMoveDown = tbrTools->addAction(Q("下へ(&D)"_sj));
    for (QAction* action : tbrTools->actions())
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Shortcuts of this context work while the focus is in a widget that owns the action or in one
    // of its children. The list is no child of the toolbar, so the dialog must own the actions as
    // well, or Delete and Ctrl+E would not work from the list.
    addActions(tbrTools->actions());

    lvwTools = new QTreeWidget(this);
    lvwTools->setColumnCount(1);
    lvwTools->setHeaderLabels({Q("タイトル"_sj)});
    lvwTools->header()->setStretchLastSection(true);
    lvwTools->setRootIsDecorated(false);
    lvwTools->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwTools->setUniformRowHeights(true);
    lvwTools->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbrTools);
    layout->addWidget(lvwTools, 1);
    layout->addLayout(MakeOkCancelRow(btnOk, btnCancel));
    resize(360, 320);

    connect(acEditAdd, &QAction::triggered, this, vcl::GuardedSlot([this] { AddTool(); }));
    connect(acEditEdit, &QAction::triggered, this, vcl::GuardedSlot([this] { EditTool(); }));
    connect(acEditDelete, &QAction::triggered, this, vcl::GuardedSlot([this] { DeleteTool(); }));
    connect(acMoveUp, &QAction::triggered, this, vcl::GuardedSlot([this] { MoveTool(-1); }));
    connect(acMoveDown, &QAction::triggered, this, vcl::GuardedSlot([this] { MoveTool(1); }));
    vcl::OnRowChange(lvwTools, this, [this] { UpdateActions(); });
    connect(lvwTools, &QTreeWidget::itemDoubleClicked, this, vcl::GuardedSlot([this] { EditTool(); }));
}

int TfrmToolCmd::Execute(T_ToolCmdList& tools)
{
    CopyToolCmds(tools, tools_);
    FillRows(0);
    const int result = vcl::RunModal(*this);
    if (result == vcl::mrOk)
        CopyToolCmds(tools_, tools);
    return result;
}

void TfrmToolCmd::Prepare()
{
    UpdateActions();
    lvwTools->setFocus();
}

int TfrmToolCmd::RowStateImage(int row) const
{
    // A row that does not exist also gives -1, the same answer as a separator.
    const QTreeWidgetItem* item = lvwTools->topLevelItem(row);
    return item ? item->data(0, kStateImageRole).toInt() : -1;
}

int TfrmToolCmd::RowImage(int row) const
{
    const QTreeWidgetItem* item = lvwTools->topLevelItem(row);
    return item ? item->data(0, kImageRole).toInt() : -1;
}

void TfrmToolCmd::ShowRow(int row)
{
    QTreeWidgetItem* item = lvwTools->topLevelItem(row);
    const T_ToolCmd& tool = *tools_.GetItem(row);
    item->setText(0, Q(tool.Title));
    // A title of exactly "-" marks a separator, whatever its options say.
    const bool line = tool.Title == "-";
    const bool main = tool.Options.Contains(TCmdOption::eCMD_MAINMENU);
    const bool popup = tool.Options.Contains(TCmdOption::eCMD_POPUPMENU);
    // A tool listed only in the popup menu gets state image 0 and image 2: an empty check box and
    // a tooltip.
    item->setData(0, kStateImageRole, line ? -1 : main ? 1 : 0);
    item->setData(0, kImageRole, line ? -1 : popup ? 2 : 0);
    // The two images as the row's marks: the main menu's as its check box, the popup's as a
    // trailing tag, so the list reads without the icon set.
    if (line) {
        // The row may have shown an ordinary tool before, as when MoveTool swaps a separator into
        // it; an empty value removes the check box instead of unticking it.
        item->setData(0, Qt::CheckStateRole, QVariant());
        item->setToolTip(0, {});
    } else {
        item->setCheckState(0, main ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(0, popup ? Q("ポップアップメニューに表示"_sj) : QString());
    }
    // Without the user-checkable flag a click cannot toggle the box, which only mirrors the option
    // set in the editor.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

void TfrmToolCmd::FillRows(int selected)
{
    lvwTools->clear();
    for (int i = 0; i < tools_.Count(); ++i) {
        lvwTools->addTopLevelItem(new QTreeWidgetItem);
        ShowRow(i);
    }
    // The clamp needs at least one row, since its upper bound would be -1 for an empty list.
    if (tools_.Count() > 0)
        SelectRow(std::clamp(selected, 0, tools_.Count() - 1));
    UpdateActions();
}

int TfrmToolCmd::SelectedRow() const
{
    // The current item can be deselected and still be current; that counts as no row, so no
    // command acts on a row that is not highlighted.
    QTreeWidgetItem* item = lvwTools->currentItem();
    return item && item->isSelected() ? lvwTools->indexOfTopLevelItem(item) : -1;
}

void TfrmToolCmd::SelectRow(int row)
{
    QTreeWidgetItem* item = lvwTools->topLevelItem(row);
    if (!item)
        return;
    lvwTools->setCurrentItem(item);
    item->setSelected(true);
    lvwTools->scrollToItem(item);
}

void TfrmToolCmd::UpdateActions()
{
    // With three tools, row 0 can only move down, row 2 only up and row 1 both ways; without a
    // selection all four actions are off.
    const int row = SelectedRow();
    acEditEdit->setEnabled(row >= 0);
    acEditDelete->setEnabled(row >= 0);
    acMoveUp->setEnabled(row > 0);
    acMoveDown->setEnabled(row >= 0 && row < tools_.Count() - 1);
}

bool TfrmToolCmd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvwTools && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Handled here and not passed on, so the key edits the row and cannot go on to the
            // dialog, where it could press a default button.
            EditTool();
            return true;
        }
    }
    return T_ModalForm::eventFilter(watched, event);
}

void TfrmToolCmd::AddTool()
{
    TfrmToolCmdEdit editor(this);
    // A new tool starts out listed in both menus.
    editor.SetOptions(TCmdOptions{TCmdOption::eCMD_MAINMENU, TCmdOption::eCMD_POPUPMENU});
    if (vcl::RunModal(editor) != vcl::mrOk)
        return;
    T_ToolCmd tool;
    EditorToTool(editor, tool);
    tools_.Add(std::move(tool));
    // The tool is added first, because ShowRow reads it from tools_ by the index of the new row.
    lvwTools->addTopLevelItem(new QTreeWidgetItem);
    ShowRow(tools_.Count() - 1);
    SelectRow(tools_.Count() - 1);
    UpdateActions();
}

void TfrmToolCmd::EditTool()
{
    // Enter and a double click get here without going through the action, so its disabled state
    // does not protect this method and the row is checked again.
    const int row = SelectedRow();
    if (row < 0)
        return;
    TfrmToolCmdEdit editor(this);
    ToolToEditor(*tools_.GetItem(row), editor);
    if (vcl::RunModal(editor) != vcl::mrOk)
        return;
    EditorToTool(editor, *tools_.GetItem(row));
    ShowRow(row);
}

void TfrmToolCmd::DeleteTool()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    if (MessageDlgCentered(this, "項目を削除しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
        return;
    tools_.Delete(row);
    // takeTopLevelItem hands the item over to the caller, hence the delete.
    delete lvwTools->takeTopLevelItem(row);
    // The tool that moved up into the gap is selected, or the new last one: deleting row 2 of
    // three leaves two tools and selects row 1.
    if (tools_.Count() > 0)
        SelectRow(std::min(row, tools_.Count() - 1));
    UpdateActions();
}

void TfrmToolCmd::MoveTool(int delta)
{
    const int row = SelectedRow();
    const int target = row + delta;
    // The row needs its own test: with no selection it is -1, and moving down would make the
    // target a valid 0.
    if (row < 0 || target < 0 || target >= tools_.Count())
        return;
    T_ToolCmd moved = *tools_.GetItem(row);
    *tools_.GetItem(row) = *tools_.GetItem(target);
    *tools_.GetItem(target) = std::move(moved);
    // The row items stay where they are and are redrawn from the swapped tools; the selection then
    // follows the moved tool, so repeated moves carry it on.
    ShowRow(row);
    ShowRow(target);
    SelectRow(target);
    UpdateActions();
}

} // namespace orrelin
