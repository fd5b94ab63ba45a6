/*
 * Extends the class library's tree view with a history of visited nodes, a cut node waiting to be
 * pasted, dragging of nodes and a set of edit commands. A selection arrives in Change, which sets
 * the current node, records it and scrolls to it; commands act on the current node unless given
 * another. Two counted locks steer this: the change lock sets the change delay to 0, and the
 * history lock adds to it that nothing is recorded. Drags and commands move nodes through MoveNode
 * and report edits through DoModified. Delete clears the tree's own references to a node before
 * the node goes.
 */
#include "myVCL/ui/TreeView.h"

#include "platform/vcl/Guard.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace orrelin {

using namespace win::literals;
using vcl::TNodeAttachMode;
using vcl::TTreeNode;

// Removes line breaks without putting a space in their place, turns tabs into spaces and trims the
// end: "a\r\nb\tc " becomes "ab c". Working byte by byte is right for code page 932, as the second
// byte of a double-byte character is never a tab, CR or LF.
std::string CleanCaption(std::string_view text)
{
    std::string clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        clean += text[i] == '\t' ? ' ' : text[i];
    }
    return vcl::TrimRight(clean);
}

std::string EmptyTitleMessage() { return "ノード名を空にすることはできません。"_sj; }

// Gives 0 for before the row, 1 for into it and 2 for after it. For a row at 40 with height 18 a
// third is 6: y below 46 gives 0, 46 to 52 gives 1, and from 53 on 2. Without insert marks the
// whole row counts as 0.
uint8_t DropPositionOf(int y, int rowTop, int rowHeight, bool useInsertMark)
{
    if (!useInsertMark)
        return 0;
    const int third = rowHeight / 3;
    if (y < rowTop + third)
        return 0;
    if (y > rowTop + 2 * third)
        return 2;
    return 1;
}

T_TreeView::T_TreeView(QWidget* parent) : vcl::TTreeView(parent), NewNodeCaption("(新規)"_sj)
{
    setFrameShape(QFrame::NoFrame);
    SetChangeDelay(50);
    SetDragMode(vcl::TDragMode::dmAutomatic);
    SetHideSelection(false);
    SetRightClickSelect(true);
    SetShowRoot(false);
    SetInsertMarkColor(vcl::clNavy);

    expandTimer_.OnTimer = [this] { ExpandTimerTimer(); };
    scrollTimer_.OnTimer = [this] { ScrollTimerTimer(); };
}

T_TreeView::~T_TreeView() = default;

// Returns nullptr for an index out of range and for an entry whose object is not a node; the
// pointer form of any_cast does not throw.
TTreeNode* T_TreeView::HistoryNode(int index) const
{
    if (index < 0 || index >= history_.Count())
        return nullptr;
    const std::any& object = history_.Objects(index);
    const auto* node = std::any_cast<TTreeNode*>(&object);
    return node ? *node : nullptr;
}

// Only the outermost lock saves and replaces the delay. A nested one would otherwise save the 0
// set by the first, and the real delay would be lost at the end.
void T_TreeView::BeginChangeLock()
{
    if (changeLockCount_++ == 0) {
        savedChangeDelay_ = ChangeDelay();
        SetChangeDelay(0);
    }
}

// An end without a begin is ignored, so the counter never falls below 0.
void T_TreeView::EndChangeLock()
{
    if (changeLockCount_ > 0 && --changeLockCount_ == 0)
        SetChangeDelay(savedChangeDelay_);
}

// The outermost history lock holds one change lock, so a selection made under it reports its
// change while recording is still off, and not after the delay when the lock is gone.
void T_TreeView::BeginHistoryLock()
{
    if (historyLockCount_++ == 0)
        BeginChangeLock();
}

void T_TreeView::EndHistoryLock()
{
    if (historyLockCount_ > 0 && --historyLockCount_ == 0)
        EndChangeLock();
}

// Works like a browser's history: entries after the current one are dropped, then the node is
// added at the end and becomes current. With A, B, C and B current, visiting D gives A, B, D.
void T_TreeView::RecordHistory(TTreeNode* node)
{
    // ResetRoot leaves index 0 with an empty list; this brings it to -1, so that the first node is
    // added at index 0.
    if (historyIndex_ >= history_.Count())
        historyIndex_ = history_.Count() - 1;
    while (history_.Count() > historyIndex_ + 1)
        history_.Delete(history_.Count() - 1);
    // The current entry selected again adds nothing, but the entries after it are already gone.
    if (historyIndex_ >= 0 && HistoryNode(historyIndex_) == node)
        return;
    if (node->Text().empty())
        return;
    // The search is by title, so unless duplicates are accepted, two nodes with the same title
    // share one entry, that of the later visit.
    if (history_.Duplicates() != vcl::TDuplicates::dupAccept) {
        if (const int old = history_.IndexOf(node->Text()); old >= 0)
            history_.Delete(old);
    }
    history_.AddObject(node->Text(), node);
    while (history_.Count() > kMaxHistory)
        history_.Delete(0);
    historyIndex_ = history_.Count() - 1;
}

// Goes backwards because entries are deleted on the way, and a node may have several.
void T_TreeView::ForgetHistoryOf(const TTreeNode* node)
{
    for (int i = history_.Count() - 1; i >= 0; --i) {
        if (HistoryNode(i) != node)
            continue;
        history_.Delete(i);
        // The entry before a removed current one becomes current.
        if (i <= historyIndex_)
            historyIndex_ = std::max(historyIndex_ - 1, history_.Count() > 0 ? 0 : -1);
    }
}

// The lock keeps Change from recording this selection, which would cut off the entries after the
// current one and make going forward impossible. The index is therefore set here by hand.
void T_TreeView::GoHistory(int index)
{
    if (index < 0 || index >= history_.Count())
        return;
    TTreeNode* node = HistoryNode(index);
    if (!IsNodeValid(node))
        return;
    HistoryLock lock(*this);
    SelectNode(node);
    historyIndex_ = index;
}

// At most one node is marked as cut: the mark moves from the old node to the new one, and nullptr
// just takes it away.
void T_TreeView::SetCutNode(TTreeNode* node)
{
    if (node == cutNode_)
        return;
    if (cutNode_)
        cutNode_->SetCut(false);
    cutNode_ = node;
    if (node)
        node->SetCut(true);
}

// A read-only tree starts no drags by itself, as a drop would move nodes.
void T_TreeView::SetReadOnly(bool value)
{
    vcl::TTreeView::SetReadOnly(value);
    SetDragMode(value ? vcl::TDragMode::dmManual : vcl::TDragMode::dmAutomatic);
}

// Sets the current node at once and does not wait for Change. With nullptr it only forgets the
// current node; the selection in the tree stays as it is.
void T_TreeView::SelectNode(TTreeNode* node)
{
    currentNode_ = node;
    if (!node)
        return;
    ChangeLock lock(*this);
    SetSelected(node);
}

void T_TreeView::DoModified()
{
    if (OnModified)
        OnModified(this);
}

// Not allowed under a history lock, since it empties the history. The current node is forgotten
// before the nodes are deleted. An empty caption leaves an empty tree, which TakeRoot relies on.
void T_TreeView::ResetRoot(const std::string& caption, std::any data)
{
    if (historyLockCount_ > 0)
        throw vcl::Exception("Assertion failure (_TreeView)");
    SelectNode(nullptr);
    Items().Clear();
    history_.Clear();
    historyIndex_ = 0;
    if (caption.empty())
        return;
    TTreeNode* root = Items().AddChild(nullptr, caption);
    root->Data = std::move(data);
    root->SetExpanded(true);
    SelectNode(root);
}

void T_TreeView::TakeRoot(vcl::TTreeNodes& nodes)
{
    ResetRoot({});
    Items().TakeNodes(nodes);
}

// The expanded state is read before the move and set again after it, so that a moved branch looks
// as it did. A missing node or target makes this do nothing.
void T_TreeView::MoveNode(TTreeNode* node, TTreeNode* target, TNodeAttachMode mode)
{
    if (!node || !target)
        return;
    const bool expanded = node->Expanded();
    node->MoveTo(target, mode);
    node->SetExpanded(expanded);
}

// Only compares addresses and never reads through `node`, so it may be asked about a pointer whose
// node is gone. It walks the whole tree, so its cost grows with the number of nodes.
bool T_TreeView::IsNodeValid(const TTreeNode* node) const
{
    if (!node)
        return false;
    for (const TTreeNode* n = Items().GetFirstNode(); n; n = n->GetNext()) {
        if (n == node)
            return true;
    }
    return false;
}

// A caption is outside when an ancestor is collapsed or no pixel of it lies in the client area: a
// top equal to ClientHeight is outside, one pixel less is not. With `whole`, a caption cut off at
// the left counts as outside too.
bool T_TreeView::CaptionOutside(TTreeNode* node, bool whole) const
{
    for (const TTreeNode* p = node->Parent(); p; p = p->Parent()) {
        if (!p->Expanded())
            return true;
    }
    const QRect r = DisplayRect(node, true);
    if (r.isEmpty())
        return true;
    const int bottom = r.top() + r.height();
    const int right = r.left() + r.width();
    return bottom <= 0 || r.top() >= ClientHeight() || right <= 0 || r.left() >= ClientWidth() ||
           (whole && r.left() < 0);
}

// Scrolls only if the caption is outside, so that a view already showing it does not jump. Without
// a node it takes the selected one.
void T_TreeView::MakeNodeVisible(bool whole, TTreeNode* node)
{
    if (!node)
        node = Selected();
    if (node && CaptionOutside(node, whole))
        MakeVisible(node);
}

void T_TreeView::Change(TTreeNode* node)
{
    // An empty selection clears the current node only when the change delay is 0, as under a
    // change lock; with a delay the last node stays current.
    if (node || ChangeDelay() == 0)
        currentNode_ = node;
    if (node) {
        if (historyLockCount_ == 0)
            RecordHistory(node);
        // Stricter than CaptionOutside in height, where the whole row must be in view, while in
        // width it is enough that the caption touches the view.
        const QRect r = DisplayRect(node, true);
        const bool inside = !r.isEmpty() && r.top() >= 0 && r.top() + r.height() <= ClientHeight() &&
                            r.left() + r.width() >= 0 && r.left() <= ClientWidth();
        if (!inside)
            MakeVisible(node);
    }
    // The base call comes last, so handlers it runs find the current node and the history up to
    // date.
    vcl::TTreeView::Change(node);
}

// The top-level node can be neither collapsed nor, by CanEdit, renamed.
bool T_TreeView::CanCollapse(TTreeNode* node)
{
    return vcl::TTreeView::CanCollapse(node) && node->Level() != 0;
}

bool T_TreeView::CanEdit(TTreeNode* node) { return vcl::TTreeView::CanEdit(node) && node->Level() != 0; }

void T_TreeView::Expand(TTreeNode* node)
{
    vcl::TTreeView::Expand(node);
    // A node under a collapsed ancestor is not brought out by its own expanding.
    for (const TTreeNode* p = node->Parent(); p; p = p->Parent()) {
        if (!p->Expanded())
            return;
    }
    MakeNodeVisible(true, node);
}

void T_TreeView::Collapse(TTreeNode* node)
{
    vcl::TTreeView::Collapse(node);
    for (const TTreeNode* p = node->Parent(); p; p = p->Parent()) {
        if (!p->Expanded())
            return;
    }
    MakeNodeVisible(true, node);
}

// Without `text` the edit was cancelled and only the base class acts. Otherwise the base class
// takes the text first, then the title is cleaned and compared with the old one, and only a real
// difference reaches DoModified.
void T_TreeView::Edit(TTreeNode* node, const std::optional<std::string>& text)
{
    if (text && node && CleanCaption(*text).empty()) {
        // A node needs a name: the edit ends as cancelled, the old title stays, and the user is
        // told once the edit box is gone.
        vcl::TTreeView::Edit(node, std::nullopt);
        QMetaObject::invokeMethod(this, vcl::GuardedSlot([] {
            vcl::MessageDlg(EmptyTitleMessage(), vcl::mtWarning, {vcl::mbOK});
        }), Qt::QueuedConnection);
        return;
    }
    // An edit box that closes on a title as it was (the user clicked elsewhere, into a page
    // too, or pressed Enter) changed nothing of the notebook.
    const std::string before = node ? node->Text() : std::string();
    vcl::TTreeView::Edit(node, text);
    if (!text || !node)
        return;
    const std::string clean = CleanCaption(node->Text());
    if (clean != node->Text())
        node->SetText(clean);
    if (clean == before)
        return;
    // The history keeps its own copy of the title, by which RecordHistory looks for duplicates, so
    // it follows the renaming.
    for (int i = 0; i < history_.Count(); ++i) {
        if (HistoryNode(i) == node)
            history_.SetStrings(i, clean);
    }
    DoModified();
}

void T_TreeView::Delete(TTreeNode* node)
{
    if (currentNode_ == node)
        currentNode_ = nullptr;
    if (cutNode_ == node)
        cutNode_ = nullptr;
    // No entry may keep the address of a node that is gone: a later node could get the same one.
    ForgetHistoryOf(node);
    vcl::TTreeView::Delete(node);
    // Released after the base call, so the data is still there while that call runs.
    if (OwnsNodeData && node->Data.has_value())
        node->Data.reset();
}

void T_TreeView::KeyPress(char& key)
{
    if (key == 27)
        SetCutNode(nullptr);
    vcl::TTreeView::KeyPress(key);
}

// Until the menu's work is done the selected node is made current, so that the menu's commands act
// on it. The icon menu takes the place of the normal one when the click hit the icon of a node in
// a tree that can be edited.
void T_TreeView::DoContextPopup(QPoint pos, bool& handled)
{
    if (QMenu* menu = PopupMenu()) {
        menu->setProperty("PopupComponent", QVariant::fromValue<QObject*>(this));
        TTreeNode* selected = Selected();
        TTreeNode* current = currentNode_;
        currentNode_ = selected;
        QPoint at = pos;
        if (at == QPoint(-1, -1) && selected)  // from the keyboard: at the selected node
            at = DisplayRect(selected, true).topLeft();
        const QPoint global = viewport()->mapToGlobal(at);
        if (!GetReadOnly() && IconMenu && currentNode_ &&
            GetHitTestInfoAt(pos.x(), pos.y()) == vcl::THitTest::htOnIcon) {
            bool checked = false;
            for (QAction* action : IconMenu->actions()) {
                // Only the first matching entry is checked: with data 3, 5, 5 and image index 5 it
                // is the second one. The others are unchecked, which clears the mark of an earlier
                // popup.
                const bool match = !checked && action->data().isValid() &&
                                   action->data().toInt() == currentNode_->ImageIndex();
                action->setCheckable(true);
                action->setChecked(match);
                checked = checked || match;
            }
            IconMenu->popup(global);
        } else {
            menu->popup(global);
        }
        // QMenu::popup returns at once, so the current node is not put back here; the posted step
        // takes whatever is selected when it runs.
        if (selected != current)
            Post([this] { currentNode_ = Selected(); });
        handled = true;
    }
    vcl::TTreeView::DoContextPopup(pos, handled);
}

// A target left from an earlier drag would otherwise count as the node under the pointer.
void T_TreeView::DoStartDrag()
{
    SetDropTarget(nullptr);
    vcl::TTreeView::DoStartDrag();
}

// Near the upper or lower edge the scroll timer is started, elsewhere it is stopped. The zone is
// one and a half rows: with rows of 18 and a client height of 300, y below 27 scrolls up and y
// above 273 scrolls down.
void T_TreeView::UpdateDragScroll(int x, int y, TTreeNode* node)
{
    (void)x;
    if (!node)
        return;
    const int zone = ItemHeight() + ItemHeight() / 2;
    if (y < zone) {
        scrollTag_ = -1;
        scrollTimer_.SetEnabled(true);
    } else if (y > ClientHeight() - zone) {
        scrollTag_ = 1;
        scrollTimer_.SetEnabled(true);
    } else if (scrollTimer_.Enabled()) {
        scrollTimer_.SetEnabled(false);
        viewport()->update();
    }
    // DragOver sets the drop target after this call, so DropTarget() is still the one of the
    // previous move: the pointer must have been over the same node before. No node expands while
    // scrolling is pending.
    const bool expand = !scrollTimer_.Enabled() && node != Selected() && node == DropTarget() && node->HasChildren();
    expandTimer_.SetEnabled(expand);
}

// Each start of the timer scrolls one line; the next drag move in the zone starts it again.
void T_TreeView::ScrollTimerTimer()
{
    scrollTimer_.SetEnabled(false);
    if (!DropTarget())
        return;
    ScrollLines(scrollTag_ >= 0 ? 1 : -1);
    viewport()->update();
}

void T_TreeView::ExpandTimerTimer()
{
    expandTimer_.SetEnabled(false);
    if (TTreeNode* target = DropTarget(); target && !target->Expanded())
        target->SetExpanded(true);
    viewport()->update();
}

// Decides whether a drop is possible here and leaves target and position for DragDrop. A node
// cannot be dropped on itself or below itself, and the top-level node cannot be dragged.
void T_TreeView::DragOver(QObject* source, int x, int y, vcl::TDragState, bool& accept)
{
    TTreeNode* dragged = Selected();
    accept = !GetReadOnly() && source == this && dragged && dragged->Level() != 0;
    if (!accept)
        return;
    TTreeNode* target = GetNodeAt(x, y);
    const bool refused = !target || target == dragged || target->HasAsParent(dragged);
    // Comes before the refusal, so that the view also scrolls while the pointer is over a node
    // that takes no drop.
    if (target)
        UpdateDragScroll(x, y, target);
    if (refused) {
        accept = false;
        SetDropTarget(nullptr);
        if (UseInsertMark)
            SetInsertMark(nullptr, false);
        return;
    }
    const QRect row = DisplayRect(target, false);
    dropPosition_ = DropPositionOf(y, row.top(), row.height(), UseInsertMark);
    if (target->Level() == 0 && dropPosition_ != 1) {
        accept = false;  // shown as the drop target all the same
    } else if (UseInsertMark) {
        switch (dropPosition_) {
        case 0:
            SetInsertMark(target, false);
            break;
        case 1:
            // Dropping into a node makes the dragged one its first child, so the mark goes before
            // the present first child.
            SetInsertMark(target->GetFirstChild(), false);
            break;
        default:
            SetInsertMark(target, true);
            break;
        }
    }
    SetDropTarget(target);
}

// Checks the target again, as DragOver may leave one set that it did not accept. The history lock
// keeps changes reported during the move out of the history.
void T_TreeView::DragDrop(QObject* source, int x, int y)
{
    TTreeNode* dragged = Selected();
    TTreeNode* target = DropTarget();
    if (source != this || !dragged || !target || target == dragged || target->HasAsParent(dragged))
        return;
    if (target->Level() == 0 && dropPosition_ != 1)
        return;  // the tree keeps one top-level node
    {
        HistoryLock lock(*this);
        switch (dropPosition_) {
        case 0:
            MoveNode(dragged, target, TNodeAttachMode::naInsert);
            break;
        case 1:
            MoveNode(dragged, target, TNodeAttachMode::naAddChildFirst);
            break;
        default:
            // Placing after the target takes two insertions: dragged before target gives D, T;
            // target before dragged then gives T, D.
            MoveNode(dragged, target, TNodeAttachMode::naInsert);
            MoveNode(target, dragged, TNodeAttachMode::naInsert);
            break;
        }
    }
    DoModified();
    vcl::TTreeView::DragDrop(source, x, y);
    viewport()->update();
}

// Both timers are stopped, or a late tick could still scroll the tree or expand a node after the
// drag.
void T_TreeView::DoEndDrag(QObject* target, int x, int y)
{
    expandTimer_.SetEnabled(false);
    scrollTimer_.SetEnabled(false);
    SetInsertMark(nullptr, false);
    vcl::TTreeView::DoEndDrag(target, x, y);
    viewport()->update();
}

void T_TreeView::ShowNewNode(TTreeNode* node)
{
    setFocus();
    SetSelected(node);
    MakeVisible(node);
    if (EditNewNode)
        EditText(node);
}

// Pasting onto the cut node or one of its descendants would hang a branch below itself.
bool T_TreeView::CanPasteOn(const TTreeNode* node) const
{
    return cutNode_ && node && node != cutNode_ && !node->HasAsParent(cutNode_);
}

// Tells whether the node moved; it is selected again in either case. The node must not be null,
// which ExecuteCommand checks.
bool T_TreeView::MoveCommand(uint8_t command, TTreeNode* node)
{
    HistoryLock lock(*this);
    bool moved = false;
    switch (command) {
    case eTREE_DOWN:
        if (TTreeNode* next = node->GetNextSibling()) {
            // Moves the next sibling in front instead of the node itself: for A, B, C and down on
            // A, B goes before A and gives B, A, C.
            MoveNode(next, node, TNodeAttachMode::naInsert);
            moved = true;
        }
        break;
    case eTREE_LEVELUP:
        // A node at level 1 has no level above it that keeps the tree one-rooted.
        if (node->Level() >= 2) {
            TTreeNode* parent = node->Parent();
            // The node ends right after its former parent. At level 2 this takes two insertions
            // (N, P and then P, N); deeper down it goes before the parent's next sibling, or to
            // the end if there is none.
            if (node->Level() == 2) {
                MoveNode(node, parent, TNodeAttachMode::naInsert);
                MoveNode(parent, node, TNodeAttachMode::naInsert);
            } else if (TTreeNode* after = parent->GetNextSibling()) {
                MoveNode(node, after, TNodeAttachMode::naInsert);
            } else {
                MoveNode(node, parent, TNodeAttachMode::naAdd);
            }
            moved = true;
        }
        break;
    case eTREE_LEVELDOWN:
        if (TTreeNode* prev = node->GetPrevSibling()) {
            MoveNode(node, prev, TNodeAttachMode::naAddChild);
            moved = true;
        }
        break;
    case eTREE_UP:
        if (TTreeNode* prev = node->GetPrevSibling()) {
            MoveNode(node, prev, TNodeAttachMode::naInsert);
            moved = true;
        }
        break;
    default:
        break;
    }
    SelectNode(node);
    return moved;
}

// Copy, cut, delete, paste and select-all go to the edit box while a title is edited; without one,
// cut, delete and paste act on nodes. Branches that leave with `break` share the report at the
// end, while those that return have reported already or changed no node.
void T_TreeView::ExecuteCommand(uint8_t command, TTreeNode* node)
{
    if (!node)
        node = currentNode_;
    QLineEdit* editBox = EditBox();
    bool modified = false;
    switch (command) {
    case eTREE_NEW:
    case eTREE_NEWCHILD: {
        if (!node)
            return;
        TTreeNode* added = nullptr;
        if (command == eTREE_NEW) {
            TTreeNode* next = node->GetNextSibling();
            // Add appends after the last sibling, so the new node is then moved before the one
            // that followed `node`: for A, B and new on A the order goes from A, B, N to A, N, B.
            added = Items().Add(node, NewNodeCaption);
            if (next)
                MoveNode(added, next, TNodeAttachMode::naInsert);
        } else if (node->HasChildren() && !AddChildLast) {
            added = Items().Insert(node->GetFirstChild(), NewNodeCaption);
        } else {
            added = Items().AddChild(node, NewNodeCaption);
        }
        ShowNewNode(added);
        DoModified();
        return;
    }
    case eTREE_COPY:
        if (editBox)
            editBox->copy();
        return;
    case eTREE_CUT:
        if (editBox)
            editBox->cut();
        else
            SetCutNode(node);
        return;
    case eTREE_DELETE:
        if (editBox) {
            editBox->del();
            return;
        }
        if (!node)
            return;
        {
            // Under the lock the selection change that a deletion brings is reported without
            // delay, and an empty selection clears the current node.
            ChangeLock lock(*this);
            node->Delete();
        }
        modified = true;
        break;
    case eTREE_DOWN:
    case eTREE_LEVELUP:
    case eTREE_LEVELDOWN:
    case eTREE_UP:
        if (!node)
            return;
        modified = MoveCommand(command, node);
        break;
    case eTREE_NEXT:
    case eTREE_PREV:
        // Steps from the current node in the tree's order, whatever node was passed; at either end
        // nothing happens.
        if (currentNode_) {
            if (TTreeNode* to = command == eTREE_NEXT ? currentNode_->GetNext() : currentNode_->GetPrev())
                SelectNode(to);
        }
        return;
    case eTREE_PASTE:
        if (editBox) {
            editBox->paste();
            return;
        }
        // The cut node is forgotten when it is deleted, so it is always a node of this tree.
        if (!CanPasteOn(node))
            return;
        // The node becomes the last child of the target, and the cut mark is taken off, so one cut
        // serves one paste.
        MoveNode(cutNode_, node, TNodeAttachMode::naAddChild);
        SetCutNode(nullptr);
        modified = true;
        break;
    case eTREE_EDIT:
        if (!node)
            return;
        if (editBox && EditingNode() == node) {
            // Its title is in the edit box already: the edit goes on. Taking the focus to the
            // tree would end it as confirmed, and an unchanged title would count as a change.
            editBox->setFocus();
            return;
        }
        SelectNode(node);
        setFocus();
        EditText(node);
        return;
    case eTREE_SELECTALL:
        if (editBox)
            editBox->selectAll();
        return;
    case eTREE_SORT: {
        if (!node || !node->HasChildren())
            return;
        // The titles are compared before and after, so that sorting children already in order does
        // not mark the tree as modified.
        std::vector<std::string> before;
        for (int i = 0; i < node->Count(); ++i)
            before.push_back(node->Item(i)->Text());
        node->AlphaSort(false);
        for (int i = 0; i < node->Count(); ++i) {
            if (node->Item(i)->Text() != before[static_cast<size_t>(i)]) {
                DoModified();
                break;
            }
        }
        return;
    }
    case eTREE_SORTALL:
        if (!node || !node->HasChildren())
            return;
        node->AlphaSort(true);
        DoModified();
        return;
    default:
        return;
    }
    if (modified && !IsEditing())
        DoModified();
}

// Tells which commands make sense for the current node: none without one or in a read-only tree,
// and only those for text while a title is edited. The top-level node takes no siblings and cannot
// be cut, deleted, moved or renamed.
bool T_TreeView::CanExecuteCommand(uint8_t command)
{
    TTreeNode* n = currentNode_;
    if (!n || GetReadOnly())
        return false;
    if (IsEditing()) {
        return command == eTREE_COPY || command == eTREE_CUT || command == eTREE_DELETE || command == eTREE_PASTE ||
               command == eTREE_SELECTALL;
    }
    if (n->Level() == 0) {
        switch (command) {
        case eTREE_NEWCHILD:
            return true;
        case eTREE_PASTE:
            return CanPasteOn(n);
        case eTREE_SORT:
        case eTREE_SORTALL:
            return n->HasChildren();
        default:
            return false;
        }
    }
    switch (command) {
    case eTREE_NEW:
    case eTREE_NEWCHILD:
    case eTREE_CUT:
    case eTREE_DELETE:
    case eTREE_PREV:
    case eTREE_EDIT:
        return true;
    case eTREE_DOWN:
        return n->GetNextSibling() != nullptr;
    case eTREE_LEVELUP:
        // From level 1 a move up would make a second top-level node; MoveCommand refuses it as
        // well.
        return n->Level() > 1;
    case eTREE_NEXT:
        return n->GetNext() != nullptr;
    case eTREE_PASTE:
        return CanPasteOn(n);
    case eTREE_LEVELDOWN:
    case eTREE_UP:
        // An index above 0 means there is a previous sibling, which both moves need: one goes
        // before it, the other becomes its last child.
        return n->Index() > 0;
    case eTREE_SORT:
    case eTREE_SORTALL:
        return n->HasChildren();
    default:
        return false;
    }
}

} // namespace orrelin
