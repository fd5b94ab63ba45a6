#pragma once
// The class library's tree view: a QTreeView over a model adapter of a TTreeNodes container that
// the view owns. The nodes are the truth (captions, images, expanded, cut and drop-target
// states); the adapter follows them through the container's observer, and a bulk update
// (Items().BeginUpdate) rebuilds the model once at its end.
//
// What the notebook's trees use of the library's view, and no more: the selected node with a
// change delay, multi-selection, in-place editing of captions, dragging nodes inside the tree
// with a drop target and an insert mark, images with overlays, the cut look, an item-drawing
// hook, and geometry (node at a point, caption rectangles, the top item).

#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/vcl/ui/Controls.h"

#include <QPixmap>
#include <QPointer>
#include <QTreeView>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QMenu;

namespace vcl {

class TTreeNodesModel;
class TTreeSelectionModel;
class TTreeItemDelegate;

enum class TDragMode { dmManual, dmAutomatic };
// What lies at a point of the view.
enum class THitTest { htNowhere, htOnButton, htOnIndent, htOnIcon, htOnLabel, htOnRight };

// What the item-drawing hook may change: colours (invalid: the default) and what is drawn right
// of the caption, in order.
struct TTreeItemDraw {
    struct Extra {
        QPixmap Glyph;     // drawn when not null, centred vertically
        std::string Text;  // otherwise this text in Color
        QColor Color;
    };
    bool Selected = false;  // drawn as selected (the default rule; the hook may change it)
    bool Focused = false;   // the view has the focus
    QColor TextColor;
    QColor BackColor;
    std::vector<Extra> After;
};

class TTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit TTreeView(QWidget* parent = nullptr);
    ~TTreeView() override;

    TTreeNodes& Items() { return *items_; }
    const TTreeNodes& Items() const { return *items_; }
    QModelIndex NodeIndex(const TTreeNode* node) const;
    TTreeNode* NodeFromIndex(const QModelIndex& index) const;

    // The primary selected node (the focused one); setting it selects that node alone, asks
    // CanChange first and fires the change notice (after ChangeDelay).
    TTreeNode* Selected() const { return selected_; }
    void SetSelected(TTreeNode* node);
    // Adds `node` to the selection (MultiSelect) without moving the primary node, or selects it
    // alone.
    void Select(TTreeNode* node, bool addToSelection);
    bool IsSelected(const TTreeNode* node) const;
    // Every selected node, in tree order.
    std::vector<TTreeNode*> Selections() const;
    int SelectionCount() const;
    // With keepPrimary the primary node stays selected; otherwise nothing is.
    virtual void ClearSelection(bool keepPrimary = false);
    // The keyboard modifiers of the input event that last changed the selection.
    Qt::KeyboardModifiers SelectionModifiers() const { return selectionModifiers_; }

    int ChangeDelay() const { return changeDelay_; }
    void SetChangeDelay(int milliseconds) { changeDelay_ = milliseconds; }
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool value);
    // Extending a multi-selection keeps only siblings of the primary node.
    void SetSiblingOnlySelect(bool value) { siblingOnly_ = value; }
    // AutoExpand: the node selected expands, and the one left collapses unless it holds the new one
    // or Ctrl is held.
    bool AutoExpand() const { return autoExpand_; }
    void SetAutoExpand(bool value) { autoExpand_ = value; }
    bool RightClickSelect() const { return rightClickSelect_; }
    void SetRightClickSelect(bool value) { rightClickSelect_ = value; }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool value);
    // Captions are not edited in place.
    bool ReadOnly() const { return readOnly_; }
    virtual void SetReadOnly(bool value) { readOnly_ = value; }
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode mode);
    bool ShowRoot() const { return rootIsDecorated(); }
    void SetShowRoot(bool value) { setRootIsDecorated(value); }
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);

    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    // Overlay `overlay` (a node's OverlayIndex) draws image `imageIndex` of Images over the icon.
    void SetOverlay(int overlay, int imageIndex) { overlays_[overlay] = imageIndex; }
    int ImageSize() const;

    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

    // Drag state kept in the nodes and drawn by the view.
    TTreeNode* DropTarget() const { return dropTarget_; }
    void SetDropTarget(TTreeNode* node);
    void SetInsertMark(TTreeNode* node, bool after);  // nullptr removes it
    TTreeNode* InsertMarkNode() const { return insertMark_; }
    bool InsertMarkAfter() const { return insertMarkAfter_; }
    TColor InsertMarkColor() const { return insertMarkColor_; }
    void SetInsertMarkColor(TColor color);

    // Geometry in viewport coordinates.
    TTreeNode* GetNodeAt(int x, int y) const;
    THitTest GetHitTestInfoAt(int x, int y) const;
    // The caption (textOnly) or the whole row; empty when the node is not laid out (a collapsed
    // ancestor).
    QRect DisplayRect(const TTreeNode* node, bool textOnly) const;
    // The caption as it is drawn: cut with "…" where the column ends before the caption does.
    QString ShownText(const TTreeNode* node) const;
    // Room left and right of the caption's text inside its rectangle.
    static constexpr int kCaptionPadding = 3;
    int ItemHeight() const;
    int ClientWidth() const;
    int ClientHeight() const;
    TTreeNode* TopItem() const;
    void SetTopItem(TTreeNode* node);
    // Expands the ancestors and scrolls the node into view.
    void MakeVisible(TTreeNode* node);
    void ScrollLines(int lines);  // positive: down

    // In-place editing of a caption.
    bool EditText(TTreeNode* node);
    bool IsEditing() const { return editBox_ != nullptr; }
    TTreeNode* EditingNode() const { return editBox_ ? editingNode_ : nullptr; }
    QLineEdit* EditBox() const { return editBox_; }
    void EndEditing(bool cancel);

    // Events of the library's view.
    std::function<void(TTreeView*, TTreeNode*)> OnChange;
    std::function<void(TTreeView*, TTreeNode*, bool& allow)> OnChanging;
    std::function<void(TTreeView*, TTreeNode*, bool& allow)> OnExpanding;
    std::function<void(TTreeView*, TTreeNode*, bool& allow)> OnCollapsing;
    std::function<void(TTreeView*, TTreeNode*, bool& allow)> OnEditing;
    std::function<void(TTreeView*, TTreeNode*, std::string& text)> OnEdited;
    std::function<void(TTreeView*, TTreeNode*)> OnDeletion;
    // Told around the outermost deletion: a node going with its subtree, the whole tree cleared,
    // or the nodes of one Deleting call. OnDeletion comes between them for each node, so that
    // what shows nodes can take the deleted ones out together at the end.
    std::function<void(TTreeView*)> OnDeletionsBegin;
    std::function<void(TTreeView*)> OnDeletionsEnd;
    std::function<void(TTreeView*, char& key)> OnKeyPress;
    std::function<void(TTreeView*, QPoint pos, bool& handled)> OnContextPopup;
    std::function<void(TTreeView*, QObject* source, int x, int y)> OnDragDrop;
    std::function<void(TTreeView*, TTreeNode*, TTreeItemDraw&)> OnCustomDrawItem;

    // The library's notices and their default handling; derived trees override them. Public so
    // that the drag protocol and the notices can be driven without a window system.
    virtual void Change(TTreeNode* node);
    virtual bool CanChange(TTreeNode* node);
    virtual bool CanExpand(TTreeNode* node);
    virtual bool CanCollapse(TTreeNode* node);
    virtual void Expand(TTreeNode* node);
    virtual void Collapse(TTreeNode* node);
    virtual bool CanEdit(TTreeNode* node);
    // The text an in-place edit of `node` opens with: its caption, unless a tree shows its
    // captions otherwise than they are edited.
    virtual std::string EditCaption(const TTreeNode* node) const;
    // After an in-place edit: `text` is the typed caption, nullopt when the edit was cancelled.
    virtual void Edit(TTreeNode* node, const std::optional<std::string>& text);
    // Told for every node that goes, children first, while it is still in the tree.
    virtual void Delete(TTreeNode* node);
    // Told for every node added to the container.
    virtual void Added(TTreeNode* node);
    virtual void KeyPress(char& key);
    virtual void DoContextPopup(QPoint pos, bool& handled);
    virtual void DoStartDrag();
    virtual void DragOver(QObject* source, int x, int y, TDragState state, bool& accept);
    virtual void DragDrop(QObject* source, int x, int y);
    virtual void DoEndDrag(QObject* target, int x, int y);
    // The view shows a picture of the dragged row.
    virtual bool UseDragImage() const { return true; }
    virtual void CustomDrawItem(TTreeNode* node, TTreeItemDraw& draw);

    // Runs queued work (the library's posted messages) after the current event.
    void Post(std::function<void()> work);
    // Runs `body`, which deletes nodes, as one deletion (OnDeletionsBegin, OnDeletionsEnd).
    void Deleting(const std::function<void()>& body);

    // Scrolls vertically as the item view does; sideways only when the row's icon and the start
    // of its caption are out of sight, so that a click on a deep row does not jump to the left.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void updateGeometries() override;
    // Rows scrolled into view from far away may need a wider column (FitColumn).
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class TTreeNodesModel;
    friend class TTreeSelectionModel;
    friend class TTreeItemDelegate;

    // From the adapter.
    void NodeRemoving(TTreeNode* node);
    void NodeRemoved();
    void BeginDeletions();
    void EndDeletions();
    void NodeExpandedChanged(TTreeNode* node);
    void NodesClearing();
    void NodesCleared();
    void UpdateBegun();
    void UpdateEnded();
    void SyncExpanded(TTreeNode* subtree);  // nullptr: every node
    void ShowExpanded(const QModelIndex& index, bool expanded);
    // From the view and the selection model.
    void CurrentChanged(const QModelIndex& current);
    void QtSelectionChanged();
    void ExpandSingle(TTreeNode* left, TTreeNode* selected);
    void CollapseAfterPress();
    void QtExpanded(const QModelIndex& index, bool expanded);
    void EditCommitted(TTreeNode* node, const std::string& text);
    void EditorOpened(QLineEdit* editor);
    void EditorClosed(QLineEdit* editor);
    // Puts the Qt current index and selection on selected_ without notices.
    void ApplySelection(const std::vector<TTreeNode*>& extra);
    void SelectionChangedNotice();
    void ChangeTimerFired();
    QRect ItemRect(const QModelIndex& index) const;
    QRect IconRect(const QModelIndex& index) const;
    QRect CaptionRect(const QModelIndex& index) const;
    QRect CaptionRect(const QModelIndex& index, const TTreeItemDraw& draw) const;
    // Colours and what goes right of the caption, as the drawing hook decides them for the row.
    TTreeItemDraw ItemDraw(const QModelIndex& index) const;
    QString ShownCaption(const QModelIndex& index, const TTreeItemDraw& draw) const;
    int ExtrasWidth(const TTreeItemDraw& draw) const;
    // From the row's left edge to its caption.
    int IconAreaWidth() const;
    // The widest caption (with its padding and extras) the column is widened for; a longer one
    // is cut. A caption at the top level then fits the pane, and each deeper level widens the
    // column by its indentation, which the horizontal scroll bar brings into view.
    int CaptionLimit() const;
    // The column as wide as the widest row around the shown part of the tree, at least the pane.
    void FitColumn();
    // The width the rows in view need, from the column's left edge.
    int InViewRowsWidth() const;
    bool Bulk() const;  // the model is being rebuilt after a bulk update

    std::unique_ptr<TTreeNodesModel> model_;
    std::unique_ptr<TTreeNodes> items_;
    TTreeSelectionModel* selectionModel_ = nullptr;
    TTreeItemDelegate* delegate_ = nullptr;
    TTimer changeTimer_;

    TTreeNode* selected_ = nullptr;
    TTreeNode* successor_ = nullptr;  // selected after the removal in progress
    bool selectionLost_ = false;      // the removal in progress takes the selected node
    int deletions_ = 0;               // nesting of deletions (OnDeletionsBegin told at the first)
    TTreeNode* dropTarget_ = nullptr;
    // The tree a drag of this tree's node was dropped on, told by that tree's drop: the drag
    // object itself may be gone by the time its run returns.
    QPointer<QObject> droppedOn_;
    TTreeNode* insertMark_ = nullptr;
    bool insertMarkAfter_ = false;
    TTreeNode* editingNode_ = nullptr;
    QLineEdit* editBox_ = nullptr;
    // Kept across a bulk update, which rebuilds the model.
    std::vector<TTreeNode*> bulkSelection_;
    TTreeNode* bulkTop_ = nullptr;

    int changeDelay_ = 0;
    int guard_ = 0;        // above 0 while the view changes Qt selection state itself
    int pressing_ = 0;     // above 0 while a mouse press moves the current row and selects
    bool pressChanged_ = false;  // the press moved the selected node: told once it is selected
    int expandGuard_ = 0;  // above 0 while the view expands or collapses Qt rows itself
    bool fitting_ = false;  // FitColumn runs
    bool multiSelect_ = false;
    bool siblingOnly_ = false;
    bool rightClickSelect_ = false;
    bool autoExpand_ = false;
    TTreeNode* collapseAfterPress_ = nullptr;  // AutoExpand's node left, collapsed on release
    bool hideSelection_ = true;
    bool readOnly_ = false;
    TDragMode dragMode_ = TDragMode::dmManual;
    TColor color_ = clWindow;
    TColor fontColor_ = clWindowText;
    TColor insertMarkColor_ = clBlack;
    Qt::KeyboardModifiers selectionModifiers_;
    TCustomImageList* images_ = nullptr;
    std::map<int, int> overlays_;
    QMenu* popupMenu_ = nullptr;
};

} // namespace vcl
