/*
 * Lets the user rearrange, rename, create, delete and sort favourites in a tree view, then
 * rebuilds the favourites from that view. Execute() fills the view, and the handlers work on the
 * view's nodes alone, calling MarkChanged() after a change; the caller's tree is replaced at the
 * end if that happened. A node is a document when its Data holds a shared string list with the
 * file name, and a folder otherwise. UpdateActions() derives the enabled state of the commands
 * from the selection and from whether a caption is being edited, so it follows each change of
 * either.
 */
#include "dialogs/FavoEdit.h"

#include "dialogs/FavoAddFolder.h"
#include "dialogs/FavoEditSub.h"
#include "dialogs/FavoView.h"
#include "myVCL/Favo.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/Label.h"
#include "platform/vcl/ui/TreeView.h"
#include "platform/win/Codepage932.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace orrelin {

using namespace win::literals;

namespace {

using FileOfNode = std::shared_ptr<vcl::TStringList>;

} // namespace

// The organiser's tree: the root can be neither collapsed nor renamed, and nodes are dragged
// inside the tree only.
class TfrmFavoEdit::TreeView : public vcl::TTreeView {
public:
    // The form is parent and collaborator at once: drag events and edit notices are passed on to
    // it.
    TreeView(TfrmFavoEdit& form) : vcl::TTreeView(&form), form_(form) {}

    bool CanCollapse(vcl::TTreeNode* node) override { return node->Parent() && vcl::TTreeView::CanCollapse(node); }

    // The root is refused here, as it is in acEditExecute() and acDeleteExecute().
    bool CanEdit(vcl::TTreeNode* node) override
    {
        if (!node->Parent() || !vcl::TTreeView::CanEdit(node))
            return false;
        // The editor opens after this answer: the actions follow once it is open.
        Post([this] { form_.UpdateActions(); });
        return true;
    }

    // Called with the finished caption. A missing text is ignored like an empty one; a caption
    // that is accepted counts as a change even if it equals the old one.
    void Edit(vcl::TTreeNode* node, const std::optional<std::string>& text) override
    {
        // An empty caption is refused without a word; the old one stays.
        if (node && text && !text->empty()) {
            vcl::TTreeView::Edit(node, text);
            form_.MarkChanged();
        }
    }

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // The base call comes first, so that the actions are worked out with the editor already
        // closed.
        vcl::TTreeView::closeEditor(editor, hint);
        form_.UpdateActions();
    }

public:
    void DragOver(QObject* source, int x, int y, vcl::TDragState state, bool& accept) override
    {
        form_.TreeDragOver(source, x, y, state, accept);
    }
    void DragDrop(QObject* source, int x, int y) override { form_.TreeDragDrop(source, x, y); }
    void DoEndDrag(QObject* target, int x, int y) override
    {
        // Clears the hover state however the drag ended, so the timer cannot open a folder
        // afterwards.
        vcl::TTreeView::DoEndDrag(target, x, y);
        form_.TreeEndDrag();
    }

private:
    TfrmFavoEdit& form_;
};

TfrmFavoEdit::TfrmFavoEdit(QWidget* owner) : T_ModalForm(owner, "お気に入りの整理"_sj, nullptr), tmrExpand(1000)
{
    auto* tree = new TreeView(*this);
    tvwTree = tree;
    tvwTree->SetHideSelection(false);
    tvwTree->SetDragMode(vcl::TDragMode::dmAutomatic);

    spbUp = new QToolButton(this);
    spbUp->setArrowType(Qt::UpArrow);
    spbDown = new QToolButton(this);
    spbDown->setArrowType(Qt::DownArrow);

    // An empty key sequence means no shortcut. Adding the action to the form is what lets its key
    // work anywhere in the window, without a menu that holds it.
    const auto makeAction = [this](const std::string& caption, QKeySequence key) {
        auto* action = new QAction(win::SjisToQString(caption), this);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        addAction(action);
        return action;
    };
    acCancel = makeAction("閉じる"_sj, {});
    acCreate = makeAction("フォルダの作成(&N)..."_sj, {});
    acDelete = makeAction("削除(&D)"_sj, QKeySequence(Qt::Key_Delete));
    acEdit = makeAction("編集(&E)..."_sj, QKeySequence(Qt::Key_F2));
    acSort = makeAction("ソート(&S)"_sj, {});
    // The button triggers the action and follows its enabled state, so UpdateActions() deals with
    // actions only. The caption is copied once, here; a later change of the action's text would
    // not reach the button.
    const auto bind = [this](QAction* action) {
        auto* button = new QPushButton(action->text(), this);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        // bind() makes this connection before the first UpdateActions(), so the button sees the
        // first change of state.
        connect(action, &QAction::changed, button,
                vcl::GuardedSlot([button, action] { button->setEnabled(action->isEnabled()); }));
        return button;
    };
    btnCancel = bind(acCancel);
    btnCreate = bind(acCreate);
    btnDelete = bind(acDelete);
    btnEdit = bind(acEdit);
    btnSort = bind(acSort);

    pnlFileName = new vcl::TLabel(this);
    pnlFileName->setFrameShape(QFrame::Panel);
    pnlFileName->setFrameShadow(QFrame::Sunken);

    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(spbUp);
    arrows->addWidget(spbDown);
    arrows->addStretch();
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {btnCreate, btnEdit, btnDelete, btnSort})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto* body = new QHBoxLayout;
    body->addLayout(arrows);
    body->addWidget(tvwTree, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(pnlFileName);
    resize(420, 400);

    // A new selection changes both the file name shown and which commands apply.
    tvwTree->OnChange = [this](vcl::TTreeView*, vcl::TTreeNode*) {
        ShowFileName();
        UpdateActions();
    };
    tmrExpand.OnTimer = [this] {
        // The timer is switched off first, which makes it fire once for each start. The folder is
        // checked again because it may have been opened since.
        tmrExpand.SetEnabled(false);
        if (hover_ && hover_->HasChildren() && !hover_->Expanded())
            hover_->SetExpanded(true);
    };
    connect(acCancel, &QAction::triggered, this, vcl::GuardedSlot([this] { done(vcl::mrCancel); }));
    connect(acCreate, &QAction::triggered, this, vcl::GuardedSlot([this] { acCreateExecute(); }));
    connect(acDelete, &QAction::triggered, this, vcl::GuardedSlot([this] { acDeleteExecute(); }));
    connect(acEdit, &QAction::triggered, this, vcl::GuardedSlot([this] { acEditExecute(); }));
    connect(acSort, &QAction::triggered, this, vcl::GuardedSlot([this] { acSortExecute(); }));
    connect(spbUp, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbUpClick(); }));
    connect(spbDown, &QToolButton::clicked, this, vcl::GuardedSlot([this] { spbDownClick(); }));
}

TfrmFavoEdit::~TfrmFavoEdit()
{
    // The view outlives the members its handlers use: it is emptied while they still stand.
    tmrExpand.SetEnabled(false);
    tvwTree->OnChange = nullptr;
    tvwTree->Items().Clear();
}

bool TfrmFavoEdit::IsDocument(const vcl::TTreeNode* node)
{
    // The cast compares the exact type, so a node with empty Data, such as a folder made in this
    // dialog, is not a document.
    return node && std::any_cast<FileOfNode>(&node->Data) != nullptr;
}

std::string TfrmFavoEdit::NodeFileName(const vcl::TTreeNode* node)
{
    const auto* file = node ? std::any_cast<FileOfNode>(&node->Data) : nullptr;
    // The list's text ends in a line break, which Trim() takes off. Folders, a null node and an
    // empty pointer give an empty string.
    return file && *file ? vcl::Trim((*file)->Text()) : std::string();
}

int TfrmFavoEdit::Execute(T_FavoTree& tree)
{
    changed_ = false;
    ShowFavoTree(*tvwTree, tree, false);

    const int result = vcl::RunModal(*this);
    // Unchanged, the favourites are left alone and the modal result goes back as it is. After a
    // change the result is mrOk however the dialog was closed: the close command ends with
    // mrCancel, yet the edits are kept.
    if (!changed_)
        return result;
    // The first node is the root; the favourites are rebuilt from it and what lies below.
    tree.LoadFromTreeNode(tvwTree->Items().GetFirstNode());
    return vcl::mrOk;
}

void TfrmFavoEdit::Prepare()
{
    tmrExpand.SetEnabled(false);
    // A node remembered from an earlier showing may be gone, since Execute() refills the view.
    hover_ = nullptr;
    ShowFileName();
    UpdateActions();
    tvwTree->setFocus();
}

void TfrmFavoEdit::reject()
{
    // With a caption editor open, Esc must not close the whole dialog.
    if (tvwTree->IsEditing())
        return;
    T_ModalForm::reject();
}

void TfrmFavoEdit::MarkChanged() { changed_ = true; }

void TfrmFavoEdit::ShowFileName() { pnlFileName->setText(win::SjisToQString(NodeFileName(tvwTree->Selected()))); }

// Finds where a last child lands when it moves down: the next sibling of its nearest ancestor that
// has one. If x is the last child of A and B follows A, the answer is B. With no such ancestor it
// is null. The node itself must not be null.
vcl::TTreeNode* TfrmFavoEdit::NodeAfter(const vcl::TTreeNode* node)
{
    for (const vcl::TTreeNode* up = node->Parent(); up; up = up->Parent())
        if (vcl::TTreeNode* next = up->GetNextSibling())
            return next;
    return nullptr;
}

bool TfrmFavoEdit::CanMoveDown(const vcl::TTreeNode* node) const
{
    // The root cannot move, nor can a node that is last in its folder while its ancestors are last
    // in theirs.
    return node && node->Parent() && (node->GetNextSibling() || NodeAfter(node));
}

void TfrmFavoEdit::UpdateActions()
{
    // An open caption editor disables all of these commands, so the tree is not changed under it.
    const bool editing = tvwTree->IsEditing();
    const vcl::TTreeNode* node = tvwTree->Selected();
    acCreate->setEnabled(!editing && node);
    acDelete->setEnabled(!editing && node && node->Parent());
    acEdit->setEnabled(!editing && node && node->Parent());
    acSort->setEnabled(!editing && node);
    // The absolute index counts nodes from the top of the tree: the root is 0 and its first child
    // 1. Neither has a place above it inside the root.
    spbUp->setEnabled(!editing && node && node->AbsoluteIndex() > 1);
    spbDown->setEnabled(!editing && CanMoveDown(node));
}

void TfrmFavoEdit::acCreateExecute()
{
    vcl::TTreeNode* parent = tvwTree->Selected();
    if (!parent || tvwTree->IsEditing())
        return;
    // A document holds no folders (they would be lost when the favourites are rebuilt from the
    // view): the folder goes into the document's own folder.
    if (IsDocument(parent))
        parent = parent->Parent();
    TfrmFavoAddFolder dialog(this);
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return;
    const std::string name = dialog.Name();
    vcl::TTreeNode* before = nullptr;
    // Stops at the first document or the first folder that sorts at or after the name. With A, C
    // and a document, B goes before C and D before the document; with no stop the folder goes
    // last. The new node gets no Data, which is what makes it a folder.
    for (int i = 0; i < parent->Count(); ++i) {
        vcl::TTreeNode* child = parent->Item(i);
        if (IsDocument(child) || vcl::AnsiCompareText(child->Text(), name) >= 0) {
            before = child;
            break;
        }
    }
    vcl::TTreeNodes& items = tvwTree->Items();
    vcl::TTreeNode* node = before ? items.Insert(before, name) : items.AddChild(parent, name);
    // Images as the favourites' tree gave them to the root.
    const vcl::TTreeNode* root = items.GetFirstNode();
    node->SetImageIndex(root->ImageIndex());
    node->SetSelectedIndex(root->SelectedIndex());
    tvwTree->MakeVisible(node);
    tvwTree->SetSelected(node);
    MarkChanged();
    UpdateActions();
}

void TfrmFavoEdit::acDeleteExecute()
{
    vcl::TTreeNode* node = tvwTree->Selected();
    // The same conditions as in UpdateActions() are checked again, so the handler does not depend
    // on the enabled state being current.
    if (!node || !node->Parent() || tvwTree->IsEditing())
        return;
    if (MessageDlgCentered(this, node->Text() + "を削除しますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo) !=
        vcl::mrYes)
        return;
    node->Delete();
    MarkChanged();
    // The deleted node's file name must not stay on display; the field now shows that of the node
    // selected next, or nothing.
    ShowFileName();
    UpdateActions();
}

void TfrmFavoEdit::acEditExecute()
{
    vcl::TTreeNode* node = tvwTree->Selected();
    if (!node || !node->Parent() || tvwTree->IsEditing())
        return;
    const bool document = IsDocument(node);
    TfrmFavoEditSub dialog(this);
    // The last argument tells the dialog that the item is a folder, for which NodeFileName() gives
    // an empty name.
    dialog.SetItem(node->Text(), NodeFileName(node), !document);
    if (vcl::RunModal(dialog) != vcl::mrOk)
        return;
    node->SetText(dialog.Title());
    // The file name is written into the list the node already holds, so Data stays in place and
    // the node remains a document.
    if (document) {
        const FileOfNode& file = *std::any_cast<FileOfNode>(&node->Data);
        file->SetText(dialog.FileName());
        ShowFileName();
    }
    MarkChanged();
}

void TfrmFavoEdit::acSortExecute()
{
    vcl::TTreeNode* node = tvwTree->Selected();
    if (!node || tvwTree->IsEditing())
        return;
    if (MessageDlgCentered(this, "ソートを行いますか？"_sj, vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
        return;
    // With a document selected, its own folder is sorted.
    vcl::TTreeNode* folder = IsDocument(node) ? node->Parent() : node;
    folder->CustomSort([](const vcl::TTreeNode& a, const vcl::TTreeNode& b) {
        const bool aDoc = IsDocument(&a);
        const bool bDoc = IsDocument(&b);
        // Folders come before documents whatever their names: a folder "Z" precedes a document
        // "a". The text decides between two of the same kind.
        if (aDoc != bDoc)
            return aDoc ? 1 : -1;
        return vcl::AnsiCompareText(a.Text(), b.Text());
    });
    MarkChanged();
    UpdateActions();
}

void TfrmFavoEdit::spbUpClick()
{
    vcl::TTreeNode* node = tvwTree->Selected();
    if (!node || node->AbsoluteIndex() <= 1 || tvwTree->IsEditing())
        return;
    // A first child leaves its folder and lands just before it. The index check above has excluded
    // the root's first child, so the parent is not the root and the node stays inside the root.
    if (node->Index() == 0) {
        node->MoveTo(node->Parent(), vcl::TNodeAttachMode::naInsert);
    } else {
        vcl::TTreeNode* previous = node->GetPrevSibling();
        // Moves follow what is visible: an open folder above takes the node as its last child,
        // while a closed folder or a document is stepped over.
        if (!IsDocument(previous) && previous->Expanded())
            node->MoveTo(previous, vcl::TNodeAttachMode::naAddChild);
        else
            node->MoveTo(previous, vcl::TNodeAttachMode::naInsert);
    }
    tvwTree->MakeVisible(node);
    tvwTree->SetSelected(node);
    MarkChanged();
    UpdateActions();
}

void TfrmFavoEdit::spbDownClick()
{
    vcl::TTreeNode* node = tvwTree->Selected();
    if (!CanMoveDown(node) || tvwTree->IsEditing())
        return;
    if (vcl::TTreeNode* next = node->GetNextSibling()) {
        // An open folder below takes the node as its first child. Otherwise the next sibling is
        // moved in front of this node, which has the same effect as moving this node behind it,
        // since naInsert places a node before its target.
        if (!IsDocument(next) && next->Expanded())
            node->MoveTo(next, vcl::TNodeAttachMode::naAddChildFirst);
        else
            next->MoveTo(node, vcl::TNodeAttachMode::naInsert);
    } else {
        // NodeAfter() cannot be null here, because CanMoveDown() accepted a node without a next
        // sibling. For x last in A with B behind A, the order becomes A, x, B.
        node->MoveTo(NodeAfter(node), vcl::TNodeAttachMode::naInsert);
    }
    tvwTree->MakeVisible(node);
    tvwTree->SetSelected(node);
    MarkChanged();
    UpdateActions();
}

// The selected node stands for the one being dragged, so the selection must not change during a
// drag. Null means no drop: a foreign source, a dragged root or no node at the point, besides the
// cases below.
vcl::TTreeNode* TfrmFavoEdit::DropTargetAt(QObject* source, int x, int y) const
{
    const vcl::TTreeNode* dragged = tvwTree->Selected();
    if (source != tvwTree || !dragged || !dragged->Parent())
        return nullptr;
    vcl::TTreeNode* target = tvwTree->GetNodeAt(x, y);
    // Not onto itself, nor into its own subtree.
    if (!target || target == dragged || target->HasAsParent(dragged))
        return nullptr;
    return target;
}

void TfrmFavoEdit::TreeDragOver(QObject* source, int x, int y, vcl::TDragState state, bool& accept)
{
    // Leaving the tree stops the timer, so no folder opens once the pointer is outside.
    if (state == vcl::TDragState::dsDragLeave) {
        TreeEndDrag();
        accept = false;
        return;
    }
    vcl::TTreeNode* target = DropTargetAt(source, x, y);
    accept = target != nullptr;
    tvwTree->SetDropTarget(target);
    // The count starts at the second notice over the same collapsed node.
    vcl::TTreeNode* over = source == tvwTree ? tvwTree->GetNodeAt(x, y) : nullptr;
    // A different node restarts the wait from nothing. The Enabled() check below keeps further
    // notices over the same node from restarting a count that is already running.
    if (over != hover_) {
        hover_ = over;
        tmrExpand.SetEnabled(false);
    } else if (hover_ && !hover_->Expanded() && !tmrExpand.Enabled()) {
        tmrExpand.SetEnabled(true);
    }
}

void TfrmFavoEdit::TreeDragDrop(QObject* source, int x, int y)
{
    // The target is worked out again from the drop position, not taken from the last notice, so
    // the same rules hold for the drop itself.
    vcl::TTreeNode* target = DropTargetAt(source, x, y);
    vcl::TTreeNode* dragged = tvwTree->Selected();
    TreeEndDrag();
    tvwTree->SetDropTarget(nullptr);
    if (!target)
        return;
    // The root and an empty folder take the node in as first child, as nothing could be dropped
    // before the root or onto a child of an empty folder. On a document or a filled folder the
    // node lands before it, in the same parent.
    if (!target->Parent() || (!IsDocument(target) && !target->HasChildren()))
        dragged->MoveTo(target, vcl::TNodeAttachMode::naAddChildFirst);
    else
        dragged->MoveTo(target, vcl::TNodeAttachMode::naInsert);
    tvwTree->MakeVisible(dragged);
    tvwTree->SetSelected(dragged);
    MarkChanged();
    UpdateActions();
}

void TfrmFavoEdit::TreeEndDrag()
{
    // Stopping the timer and forgetting the node go together: the timer's handler works on hover_.
    tmrExpand.SetEnabled(false);
    hover_ = nullptr;
}

} // namespace orrelin
