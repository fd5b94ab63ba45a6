#pragma once
// The node list of a page: the nodes of the tree as rows of an owner-data report view, either the
// siblings of the tree's node or an extraction of the notebook (open, overdue or due-today nodes,
// nodes with an icon, marked, checked or with attachments, or the hits a node search put in), with
// the task columns (progress, dates, remaining days, a progress bar, icon name, parent,
// attachment count), sorted by any column. The rows are node pointers; nothing is copied.

#include "myVCL/ui/ListView.h"
#include "pages/NodeItemList.h"
#include "platform/vcl/Graphics.h"

#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace vcl {
class TTreeNode;
}

namespace orrelin {

class T_NodeListColumn;
class T_TreeNode;
class T_TreeViewEx;

// The parts of a progress-bar cell: the yellow frame, and inside it the part still to do (light
// yellow) and the part done (lime); a part that is not drawn is empty.
struct R_ProgressBarParts {
    QRect Frame;
    QRect ToDo;
    QRect Done;
};
R_ProgressBarParts ProgressBarParts(const QRect& cell, int progress);

// Background and text colour of a caption drawn in a node's own colour.
struct R_CaptionColors {
    vcl::TColor Background;
    vcl::TColor Text;
};
R_CaptionColors CaptionColors(vcl::TColor nodeColor, bool selected, bool focused);

// The image drawn over a node's icon for its overlay (0 marked, 1 checked, 2 both), -1 none.
int NodeOverlayImage(int overlay);

// A remaining-days text that is drawn in red (due today or overdue).
bool IsUrgentRemaining(const std::string& text);

// The property a task menu carries for the column that opened it (4 deadline, 5 completed, 1 or
// 7 progress); the menu's handler reads it to know which node value to set.
inline constexpr char kMenuTagProperty[] = "Tag";

class T_NodeListView : public T_ListView {
    Q_OBJECT

public:
    enum : int { kModeSiblings = kListSiblings };

    explicit T_NodeListView(QWidget* parent = nullptr);
    ~T_NodeListView() override;

    T_TreeViewEx* TreeView() const noexcept { return tree_; }
    void SetTreeView(T_TreeViewEx* tree) { tree_ = tree; }

    int Mode() const noexcept { return mode_; }
    bool WholeTree() const noexcept { return wholeTree_; }
    int IconFilter() const noexcept { return icon_; }
    // Stores the mode (0 to 8), the whole-tree flag and the icon filter (image index modulo 12),
    // refills and repaints.
    void SetMode(int mode, bool wholeTree, int icon);
    // Collects the rows of the mode again (the given-nodes mode keeps its rows), sorts them by the
    // sort column and selects the tree's selected node when it is among them.
    void Refill();

    // Names of the eight choosable icons, as the icon column shows them.
    std::array<std::string, 8> IconNames;
    // Format of the date columns; "yyyy/mm/dd" shows the stored texts unchanged.
    std::string DateFormat = "yyyy/mm/dd";

    // The rows. In the given-nodes mode the caller fills them, then sets the mode.
    T_NodeItemList& Items() noexcept { return items_; }
    const T_NodeListColumn& Layout();

    // Shows `node`'s row selected and focused without raising the row-selection notice; in the
    // siblings mode the rows are refilled first when they are not the node's siblings. A node not
    // in the list leaves no row focused. Nothing while the list is in an update; nullptr clears
    // the selection (and the rows, in the siblings mode).
    void SyncToNode(T_TreeNode* node);
    // Forgets a deleted node: every row goes when it is the siblings' parent or above it.
    void RemoveNode(const T_TreeNode* node);
    // The node of a row, nullptr outside the rows.
    T_TreeNode* NodeAt(int index) const;
    T_TreeNode* GetNode(int index) const { return NodeAt(index); }
    // The node of the focused row when it is selected too, else nullptr.
    T_TreeNode* SelectedNode() const;
    // The node of the focused row, or nullptr.
    T_TreeNode* GetFocusedNode() const;
    int IndexOfNode(const T_TreeNode* node) const;
    // The nodes of the selected rows, in row order.
    std::vector<T_TreeNode*> SelectedNodes() const;
    // Redraws every row / one row (the nodes' titles, icons or dates changed).
    void RefreshRows();
    void RefreshRow(int index);

    // The id of the view's column `column` (-1 outside the columns).
    int ColumnIdAt(int column) const;

    // The menus a right click on a row opens (set by the page): the progress menu on the progress
    // columns, the date menu on the deadline and completed columns (its kMenuTagProperty tells
    // which column: 4 deadline, 5 completed), the icon menu on the row's icon, the row menu
    // elsewhere on the title. Each opened menu gets the list as its "PopupComponent" property.
    QMenu* ProgressMenu = nullptr;
    QMenu* DeadlineMenu = nullptr;
    QMenu* CompletedMenu = nullptr;
    QMenu* IconMenu = nullptr;
    QMenu* RowMenu = nullptr;
    // Where menus pop up (the page routes its icon menu so that it knows the list asked for it);
    // unbound, the menu pops up at the point.
    std::function<void(QMenu*, QPoint globalPos)> PopupMenuAt;

    // A character key typed in the list (Enter as '\r', Backspace as '\b'); the handler may clear
    // it to 0 to consume it.
    std::function<void(T_NodeListView*, char& key)> OnKeyPress;

    void Clear() override;
    bool OwnerDataFetch(vcl::TListItem& item) const override;
    // From `start` down to the last row: the row of the node `data` (byData), else the first
    // whose title starts with `caption` ignoring case.
    int OwnerDataFind(int start, const std::string& caption, const void* data, bool byData) const override;
    // The search by title or node in any direction.
    int FindNode(const std::string& text, const void* data, TSearchDirection direction, int start, bool wrap) const;
    std::unique_ptr<T_ColumnItemList> CreateColumnList() override;
    void DoSort() override;
    void DoContextPopup(QPoint pos, bool& handled) override;
    void Click() override;
    void DoEnter() override;
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Delegate;

    T_TreeNode* TreeSelected() const;
    // Width of the icon at the left of a row's title cell.
    int IconAreaWidth() const;
    void FillRows(T_TreeNode* selected);
    void SortRows();
    const R_NodeListContext& Context() const;
    void PopupAt(QMenu* menu, QPoint viewportPos);
    void ClearRows();

    T_TreeViewEx* tree_ = nullptr;
    int mode_ = kListSiblings;
    bool wholeTree_ = false;
    int icon_ = -1;
    T_NodeItemList items_;
    Delegate* delegate_ = nullptr;
    mutable std::optional<R_NodeListContext> context_;
    mutable int64_t contextFrom_ = 0;   // the span of system time (ms) the context holds for
    mutable int64_t contextUntil_ = 0;
};

} // namespace orrelin
