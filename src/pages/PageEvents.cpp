/*
 * Keeps the tree, the node list and the note tabs of a page on the same node, and answers the
 * user's actions in each of them. A selection in the tree goes through TreeChange to the list and
 * the tabs; a switch of tabs goes back through NoteChange to the list and the tree. Both stand
 * still while syncLock_ is above zero, which keeps one from setting off the other. Work that has
 * to wait for a tree handler to return is queued, and its node is tested again when it runs.
 * Handlers outside the page may destroy it, so code that goes on after a dialog or after pending
 * events holds a QPointer to the page.
 */
#include "pages/Page.h"

#include "automation/FindReplaceText.h"
#include "pages/Browser.h"
#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/ui/PageControl.h"
#include "platform/vcl/ui/WaitCursor.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace orrelin {

namespace {

// Keeps a tab locked for the moment and unlocks it again when it was not released, also when
// an exception passes.
class TemporaryTabLock {
public:
    // Null is allowed and does nothing. A sheet passed in has to be unlocked: the destructor
    // clears the flag without regard to what it was before.
    explicit TemporaryTabLock(T_NoteSheet* sheet) : sheet_(sheet)
    {
        if (sheet_)
            sheet_->SetFlag(6, true);
    }
    ~TemporaryTabLock()
    {
        if (sheet_)
            sheet_->SetFlag(6, false);
    }
    // A copy would clear the flag of the same sheet a second time, even after the first had been
    // released.
    TemporaryTabLock(const TemporaryTabLock&) = delete;
    TemporaryTabLock& operator=(const TemporaryTabLock&) = delete;

    T_NoteSheet* Sheet() const { return sheet_; }
    // From here on the sheet keeps its lock, as the destructor finds no sheet to unlock.
    void Release() { sheet_ = nullptr; }

private:
    T_NoteSheet* sheet_;
};

// Drops blanks and control characters from the end. The cast matters for Japanese text: where char
// is signed, bytes from 0x80 up are negative and would be cut off as if they were below a blank.
std::string TrimRight(std::string text)
{
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.pop_back();
    return text;
}

// Text without a line break comes back whole, as substr takes npos for "to the end". "a\tb\r\nc"
// gives "a b".
std::string FirstLine(const std::string& text)
{
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    std::replace(line.begin(), line.end(), '\t', ' ');
    return line;
}

} // namespace

// False as soon as the page is being destroyed, so that TreeChange and NoteChange do no work on
// controls that are going away.
bool TfraPage::InTabControl() const
{
    const auto* sheet = dynamic_cast<const vcl::TTabSheet*>(parentWidget());
    return !destroying_ && sheet && sheet->PageControl();
}

// Null when there are no tabs, no active tab, no editor in it, or the editor is hidden; callers
// need only the one test.
QWidget* TfraPage::VisibleEditor() const
{
    const T_NoteSheet* sheet = notes_ ? notes_->GetActiveSheet() : nullptr;
    QWidget* editor = sheet ? sheet->GetEditorControl() : nullptr;
    return editor && editor->isVisible() ? editor : nullptr;
}

// Tree ---------------------------------------------------------------------------------------------

void TfraPage::TreeChange(T_TreeNode* node)
{
    // A right click must not drop a multi-selection.
    tree_->SetRightClickSelect(tree_->SelectionCount() < 2);
    if (!node || !tree_->ValidNode(node) || !InTabControl() || syncLock_ > 0)
        return;
    {
        // Showing the node can change the active tab, and NoteChange would then select in the tree
        // again. The lock ends with this block, so OnNodeChange runs without it.
        SyncLock lock(*this);
        if (GetState(kStateListVisible))
            list_->SyncToNode(node);
        notes_->ShowNodeActive(node);
    }
    if (OnNodeChange)
        OnNodeChange(this, node);
}

void TfraPage::TreeDeletion(T_TreeNode* node)
{
    if (!node)
        return;
    notes_->CloseNode(node);
    try {
        T_ListView::Update update(*list_);
        list_->RemoveNode(node);
    } catch (...) {
        // The list only shows nodes; a row it cannot drop is rebuilt with its next sync.
    }
    MarkModified();
    if (OnNodeDeleted)
        OnNodeDeleted(this, node);
}

void TfraPage::TreeDeletionsEnd()
{
    try {
        list_->EndRemoval();
    } catch (...) {
        // As above: the rows are rebuilt with the next sync; the deleted nodes' rows are blank.
    }
}

void TfraPage::NodeDropped(bool targetWasExpanded, T_TreeNode* target)
{
    if (!target || (GetSelectInserted && GetSelectInserted()))
        return;
    const vcl::TTreeNode* selected = tree_->Selected();
    if (selected && selected->Parent() == target) {
        // The selection moves up first, so that collapsing the target does not hide the selected
        // node. Only a direct child of the target is handled this way.
        tree_->SelectNode(target);
        target->SetExpanded(targetWasExpanded);
    }
}

// With the title dialog in use, editing in place is refused and the dialog is queued, so it opens
// after the tree has finished with this event. Otherwise `allow` keeps the value it came with.
void TfraPage::TreeEditing(T_TreeNode* node, bool& allow)
{
    if (sysOptions_.Contains(TSysOption::eSYS_TITLEDIALOG) && OnEditTitle) {
        allow = false;
        PostRenameNode(node);
    }
}

void TfraPage::TreeEdited(T_TreeNode* node, std::string& text)
{
    // `text` is the caller's own string, so the tree receives the trimmed title too.
    text = TrimRight(text);
    // The tab of the edited node follows; normally that is the active one.
    const int index = notes_->IndexOfNode(node);
    if (index >= 0)
        notes_->GetSheet(index)->SetCaption(text);
    // Queued, so the rows are read again only after this handler has returned to the tree.
    PostRefreshList(sysOptions_.Contains(TSysOption::eSYS_NODEEDIT2EDIT));
}

void TfraPage::TreeKeyPress(char& key)
{
    if (key != 27)
        return;
    tree_->ClearSelection();
    if (OnTreeEscape)
        OnTreeEscape(this);
}

void TfraPage::PostRenameNode(T_TreeNode* node)
{
    // Queued with the page as context: a page gone by then drops the call.
    QMetaObject::invokeMethod(this, vcl::GuardedSlot([this, node] { WMRenameNode(node); }), Qt::QueuedConnection);
}

void TfraPage::PostRefreshList(bool focusEditor)
{
    QMetaObject::invokeMethod(this, vcl::GuardedSlot([this, focusEditor] { WMRefreshList(focusEditor); }),
                              Qt::QueuedConnection);
}

void TfraPage::WMRenameNode(T_TreeNode* node)
{
    // The node was queued as a bare pointer and may have been deleted since; ValidNode has to come
    // before any use of it.
    if (!OnEditTitle || !tree_->ValidNode(node))
        return;
    T_NoteSheet* sheet = notes_->GetActiveSheet();
    R_TitleEdit edit;
    edit.NodeText = node->Text();
    edit.Title = node->Text();
    if (sheet) {
        edit.Selection = sheet->GetStr(5);
        edit.FirstLine = FirstLine(sheet->GetText());
    }
    QPointer<TfraPage> self(this);
    const bool ok = OnEditTitle(this, edit);
    // The dialog may have outlived the page or the node. `self` is tested first, because tree_
    // belongs to the page.
    if (!self || !ok || !tree_->ValidNode(node))
        return;
    node->SetText(T_TreeViewEx::CleanTitle(edit.Title));
    // The caption is taken from the node, not from edit.Title, so that the tab shows the cleaned
    // title.
    if (const int index = notes_->IndexOfNode(node); index >= 0)
        notes_->GetSheet(index)->SetCaption(node->Text());
    list_->RefreshRows();
    MarkModified();
    if (edit.Continue)
        tree_->ExecuteCommand(eTREE_NEW, node);
    else if (sysOptions_.Contains(TSysOption::eSYS_NODEEDIT2EDIT))
        PostRefreshList(true);
}

void TfraPage::WMRefreshList(bool focusEditor)
{
    list_->RefreshRows();
    if (focusEditor) {
        if (QWidget* editor = VisibleEditor())
            editor->setFocus();
    }
}

// List ---------------------------------------------------------------------------------------------

void TfraPage::ListSelectItem(const vcl::TListItem* item)
{
    // Only the row that is both selected and focused moves the tree; other rows of a multiple
    // selection do not. OnCaretMove is told in either case, also without an item.
    if (item && list_->IsItemSelected(item->Index) && list_->ItemFocused() == item->Index)
        JumpToListHit(item);
    if (OnCaretMove)
        OnCaretMove(this);
}

void TfraPage::JumpToListHit(const vcl::TListItem* item)
{
    T_TreeNode* node = list_->NodeAt(item->Index);
    if (!node || !tree_->ValidNode(node))
        return;
    tree_->SelectNode(node);
    // A row of a node search selects the words found, while they still stand where they were
    // found (a hit in the title lies past the text and selects nothing).
    if (list_->Mode() != kListGiven || !list_->hasFocus() || node->HitText.empty() || node->HitPosition < 0)
        return;
    const std::string text = NodePlainText(*node);
    const auto position = static_cast<size_t>(node->HitPosition);
    // The position is checked first because compare throws when it lies beyond the end. A hit cut
    // short by an edit fails as well: three bytes sought where two remain never compare equal.
    if (position >= text.size() || text.compare(position, node->HitText.size(), node->HitText) != 0)
        return;
    T_NoteSheet* sheet = notes_->GetActiveSheet();
    // Selecting the node normally brings up its tab through TreeChange. Where that did not happen,
    // the tab is shown directly, and the test is repeated before anything is selected in it.
    if (!sheet || sheet->Node() != node) {
        notes_->ShowNodeActive(node);
        sheet = notes_->GetActiveSheet();
    }
    if (!sheet || sheet->Node() != node)
        return;
    // The node's text may break its lines with LF or CR alone; the editor holds CR LF.
    const int64_t start = EditorPosOf(text, node->HitPosition);
    // The length is the distance between two converted positions, since a line break inside the
    // hit can grow. In "a\nbc" the hit "\nb" runs from 1 to 3; in the editor that is 1 to 4, so
    // three characters are selected, not two.
    sheet->SetSelection(start, EditorPosOf(text, node->HitPosition + static_cast<int64_t>(node->HitText.size())) - start);
    sheet->ScrollToCaret();
}

void TfraPage::ListKeyPress(char& key)
{
    // Among siblings, Backspace goes up to the parent and Enter down to the first child. Other
    // keys and other list modes pass through untouched.
    if ((key != '\r' && key != '\b') || list_->Mode() != T_NodeListView::kModeSiblings)
        return;
    T_TreeNode* node = list_->NodeAt(list_->ItemFocused());
    if (!node)
        return;
    if (key == '\b') {
        if (T_TreeNode* parent = node->Parent())
            ShowNode(parent, false);
    } else if (auto* child = static_cast<T_TreeNode*>(node->GetFirstChild())) {
        ShowNode(child, false);
    }
    // The key counts as used even when there was no parent or child to go to.
    key = 0;
}

void TfraPage::RefreshListRow()
{
    if (!GetState(kStateListVisible))
        return;
    list_->RefreshRow(list_->ItemFocused());
}

// Node tabs ----------------------------------------------------------------------------------------

void TfraPage::NoteChanging()
{
    T_NoteSheet* sheet = notes_->GetActiveSheet();
    // Edits go into the node while their tab is still the active one.
    if (sheet && sheet->Modified())
        sheet->StoreText(false);
}

void TfraPage::NoteChange()
{
    if (!InTabControl() || syncLock_ > 0)
        return;
    const T_NoteSheet* sheet = notes_->GetActiveSheet();
    T_TreeNode* node = sheet ? sheet->Node() : nullptr;
    if (!node)
        return;
    if (GetState(kStateListVisible) && list_->SelectedNode() != node)
        list_->SyncToNode(node);
    if (tree_->ValidNode(node)) {
        // Selecting in the tree calls TreeChange, which returns at once under this lock. Clearing
        // first reduces a multiple selection to the tab's node.
        SyncLock lock(*this);
        tree_->ClearSelection();
        tree_->SelectNode(node);
    }
    if (OnNoteChange)
        OnNoteChange(this);
}

void TfraPage::GetFileNameForTab(std::string& name) const
{
    // An untitled notebook leaves the caller's name as it is.
    if (!FileName.empty())
        name = FileName;
}

void TfraPage::pmnNotesPopup()
{
    FillTabMenu();
    const T_NoteSheet* sheet = notes_->GetActiveSheet();
    pmnNotesZoom_->setEnabled(sheet && sheet->GetFlag(9));
}

void TfraPage::FillTabMenu()
{
    pmnNotesPage_->clear();
    auto* group = new QActionGroup(pmnNotesPage_);
    const vcl::TCustomImageList* images = notes_->Images();
    const int active = notes_->GetActiveSheetIndex();
    for (int i = 0; i < notes_->PageCount(); ++i) {
        const T_NoteSheet* sheet = notes_->GetSheet(i);
        // Captions are shown as they are: "&" is doubled so that it makes no hot key.
        QString caption = win::SjisToQString(sheet->GetCaption());
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = pmnNotesPage_->addAction(caption);
        item->setCheckable(true);
        item->setChecked(i == active);
        if (images)
            item->setIcon(images->Icon(sheet->ImageIndex()));
        group->addAction(item);
        // The tab's position is caught by value; the menu is filled anew at each popup, so it
        // matches the tabs as they stand then.
        connect(item, &QAction::triggered, this, vcl::GuardedSlot([this, i] { notes_->SelectSheet(i); }));
    }
}

void TfraPage::pmnNotesZoomClick()
{
    if (!OnEditZoom)
        return;
    QPointer<TfraPage> self(this);
    const T_NoteSheet* sheet = notes_->GetActiveSheet();
    const T_Browser* pane = sheet ? sheet->BrowserPane() : nullptr;
    R_ZoomEdit edit;
    edit.Setting = settings_.BrowserZoom;
    edit.PaneZoom = pane ? pane->ZoomText() : std::string();
    // Lets the dialog show a zoom while it is still open; the call does nothing once the page is
    // gone.
    edit.OnChange = [this, self](const std::string& zoom) {
        if (self)
            ZoomChanged(zoom);
    };
    // Empty when there is no browser pane or it reports no zoom; Cancel then sets 100%. With
    // "125%" here, Cancel sets 125% again.
    const std::string before = edit.PaneZoom;
    const std::optional<std::string> zoom = OnEditZoom(this, edit);
    if (!self)
        return;
    if (!zoom) {
        // Cancel puts back the zoom the pane had before the dialog.
        ZoomChanged(before.empty() ? "100%" : before);
        return;
    }
    // Choosing 100% leaves the remembered zoom as it was.
    if (*zoom != "100%")
        settings_.BrowserZoom = *zoom;
    ZoomChanged(*zoom);
}

void TfraPage::ZoomChanged(const std::string& zoom)
{
    T_NoteSheet* sheet = notes_->GetActiveSheet();
    if (T_Browser* pane = sheet ? sheet->BrowserPane() : nullptr) {
        const vcl::TWaitCursor wait;
        pane->SetZoom(zoom);
    }
    // Told also when the tab has no pane, and after the wait cursor has gone.
    if (OnBrowserChange)
        OnBrowserChange(this);
}

// View operations ----------------------------------------------------------------------------------

void TfraPage::ShowNode(T_TreeNode* node, bool lock)
{
    if (!node)
        return;
    QPointer<TfraPage> self(this);
    {
        // Keeps the tree's change notice from showing the node a second time.
        T_TreeView::ChangeLock changeLock(*tree_);
        notes_->ShowNodeActive(node);
        // Pending events may delete the page or the node, which is why both are tested before the
        // tree is touched again.
        QCoreApplication::processEvents();
        if (!self)
            return;
        if (tree_->ValidNode(node))
            tree_->SetSelected(node);
    }
    if (lock) {
        if (T_NoteSheet* sheet = notes_->GetActiveSheet())
            sheet->SetFlag(6, true);
    }
}

// Gives each selected node a locked tab. With tabs A (locked) and B (unlocked) and nodes X and Y
// selected, B is locked for the time being, X and Y get tabs at the right end, and B is unlocked
// on return. If B shows one of the selected nodes, it stays locked.
void TfraPage::OpenLocked()
{
    T_NoteSheet* firstUnlocked = nullptr;
    for (int i = 0; i < notes_->PageCount() && !firstUnlocked; ++i) {
        if (!notes_->GetSheet(i)->Locked())
            firstUnlocked = notes_->GetSheet(i);
    }
    // The first unlocked tab is kept from being reused for the nodes; it is unlocked again
    // afterwards unless one of the nodes is in it.
    TemporaryTabLock keep(firstUnlocked);

    std::vector<T_TreeNode*> nodes;
    if (tree_->SelectionCount() > 1) {
        for (vcl::TTreeNode* node : tree_->SortedSelection())
            nodes.push_back(T_TreeViewEx::AsNode(node));
    } else if (vcl::TTreeNode* current = tree_->CurrentNode()) {
        nodes.push_back(T_TreeViewEx::AsNode(current));
    }
    for (T_TreeNode* node : nodes) {
        int index = notes_->IndexOfNode(node);
        if (index < 0) {
            index = notes_->ShowNode(node);
            T_NoteSheet* sheet = notes_->GetSheet(index);
            // Locked before the next node is shown, so that the next one does not take over this
            // tab.
            sheet->SetFlag(6, true);
            sheet->SetPageIndex(notes_->PageCount() - 1);
        } else {
            T_NoteSheet* sheet = notes_->GetSheet(index);
            sheet->SetFlag(6, true);
            if (sheet == keep.Sheet())
                keep.Release();
        }
    }
    // `keep` is still in force here, so the tab it guards is not reused by this call either.
    if (!nodes.empty())
        ShowNode(nodes.back(), false);
}

void TfraPage::CollapseOthers()
{
    std::vector<const vcl::TTreeNode*> shown;
    for (int i = 0; i < notes_->PageCount(); ++i) {
        if (const T_TreeNode* node = notes_->GetSheet(i)->Node())
            shown.push_back(node);
    }
    // True for the ancestors of a node shown in a tab, not for that node itself, whose own
    // children may be collapsed.
    const auto leadsToTab = [&shown](const vcl::TTreeNode* node) {
        return std::any_of(shown.begin(), shown.end(), [node](const vcl::TTreeNode* s) { return s->HasAsParent(node); });
    };
    // The next node outside the subtree: the nearest following sibling of the node or of one of
    // its ancestors, or null at the end of the tree.
    const auto afterSubtree = [](const vcl::TTreeNode* node) -> vcl::TTreeNode* {
        for (const vcl::TTreeNode* n = node; n; n = n->Parent()) {
            if (vcl::TTreeNode* next = n->GetNextSibling())
                return next;
        }
        return nullptr;
    };
    for (int pass = 0; pass < 2; ++pass) {
        vcl::TTreeNode* node = tree_->Items().GetFirstNode();
        while (node) {
            // Collapsed nodes are stepped into as well, so expanded nodes hidden below them are
            // also closed.
            if (!node->Expanded() || leadsToTab(node)) {
                node = node->GetNext();
                continue;
            }
            // Deepest first, so that each node collapses under an expanded parent.
            std::vector<vcl::TTreeNode*> subtree;
            for (vcl::TTreeNode* n = node; n && (n == node || n->HasAsParent(node)); n = n->GetNext())
                subtree.push_back(n);
            for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
                if ((*it)->Expanded())
                    (*it)->SetExpanded(false);
            }
            node = afterSubtree(node);
        }
    }
    if (vcl::TTreeNode* selected = tree_->Selected()) {
        // An empty rectangle or a negative top means the collapsing left the selected node out of
        // view.
        const QRect r = tree_->DisplayRect(selected, false);
        if (r.isEmpty() || r.top() < 0)
            tree_->MakeVisible(selected);
    }
}

// Gives the tree the space the rest of the page has now: on a page 1000 wide with a tree of 300,
// the tree is set to 700.
void TfraPage::ExchangeTreeWidth()
{
    if (TreeAtTop())
        SetSize(kSizeTreeHeight, height() - pnlTree_->height());
    else
        SetSize(kSizeTreeWidth, width() - pnlTree_->width());
    const bool smaller = TreeAtTop() ? pnlTree_->height() < height() : pnlTree_->width() < width();
    if (smaller) {
        if (vcl::TTreeNode* selected = tree_->Selected())
            tree_->MakeVisible(selected);
    }
}

} // namespace orrelin
