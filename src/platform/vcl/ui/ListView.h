#pragma once
// The class library's list view in its owner-data form: the items live in the owner's model and
// are fetched on demand (OnData) whenever the view paints or asks for an item; the view keeps no
// item objects, only the item count and the selection and focus states by index.
//
// What the notebook's lists use of the library's view, and no more: an item count that is set,
// the list and report styles, multi-selection with selected and focused states and the change
// notices that carry old and new states, columns with caption, width, alignment and a header
// image, clickable headers (click, right click), the end of a column resize, in-place editing of
// captions, the Enter key, the context-menu notice, read-only, HideSelection, and the items'
// update bracket.
//
// The list style shows the captions in one column without a header (the library's style flows
// them in several columns); the report style shows every column under a header.

#include "platform/vcl/ImgList.h"
#include "platform/vcl/ListColumns.h"
#include "platform/vcl/Timer.h"

#include <QTreeView>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QMenu;

namespace vcl {

class TListViewModel;
class TListSelectionModel;
class TListItemDelegate;
class TListHeader;

enum class TViewStyle { vsList, vsReport };

// Item states of the change notices (the control's bits).
enum TItemState : unsigned { lvisFocused = 0x1, lvisSelected = 0x2 };

enum class TItemChange { ctText, ctImage, ctState };

// One item as the owner describes it on request. Made afresh for every request; nothing of it is
// kept by the view.
struct TListItem {
    int Index = -1;
    std::string Caption;                // code page 932
    std::vector<std::string> SubItems;  // the texts of columns 1, 2, ...
    int ImageIndex = -1;
    void* Data = nullptr;
};

// A header notice about the end of a column resize.
enum class THeaderNotice { hnEndTrack, hnDividerDblClick };

class TListView : public QTreeView {
    Q_OBJECT

public:
    explicit TListView(QWidget* parent = nullptr);
    ~TListView() override;

    // The owner-data item count. Items beyond a smaller count lose their states; a focused item
    // among them loses the focus.
    int ItemCount() const;
    void SetItemCount(int count);
    // The item at `index` as the owner describes it (fetched now); nullopt outside the list.
    std::optional<TListItem> Item(int index) const;
    // The items' update bracket: the view is not repainted inside it.
    void BeginItemsUpdate();
    void EndItemsUpdate();
    int ItemsUpdateCount() const { return itemsUpdateCount_; }
    // The owner's model changed: every item is fetched again.
    void Refresh();
    void UpdateItems(int first, int last);

    TViewStyle ViewStyle() const { return viewStyle_; }
    virtual void SetViewStyle(TViewStyle style);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool value);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool value);
    // Captions are not edited in place. Changing it re-creates the window (states are lost).
    bool ReadOnly() const { return readOnly_; }
    virtual void SetReadOnly(bool value);
    // Column headers react to clicks.
    bool ColumnClick() const { return columnClick_; }
    void SetColumnClick(bool value);

    TListColumns& Columns() { return columns_; }
    const TListColumns& Columns() const { return columns_; }
    // Images of the column headers (drawn right of the caption) and of the items.
    TCustomImageList* HeaderImages() const { return headerImages_; }
    void SetHeaderImages(TCustomImageList* images);
    TCustomImageList* SmallImages() const { return smallImages_; }
    void SetSmallImages(TCustomImageList* images);
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
    uint8_t FontCharset() const { return fontCharset_; }
    void SetFontCharset(uint8_t charset) { fontCharset_ = charset; }

    // States by index. Each call is one change: the notices are asked and told for it.
    bool IsItemSelected(int index) const;
    int SelCount() const;
    // The next selected item after `after` (-1: from the start), -1 when none.
    int NextSelected(int after) const;
    int ItemFocused() const;  // -1 none
    // Sets the states of `mask` to those in `state` for one item, or every item with -1 (the
    // focus only goes to one item). A refused change (ItemChanging) leaves every state as it was.
    void SetItemState(int index, unsigned state, unsigned mask);
    void ClearSelection();
    // Selects or deselects the items of `indexes` (any order; repeats and indexes outside the
    // list are ignored) as one change.
    void SetItemsSelected(const std::vector<int>& indexes, bool selected);
    // Runs `body` as one change of the states: its calls are told and asked about as one, from
    // the states before it and after it (a refusal undoes all of it).
    void Batched(const std::function<void()>& body);
    // Geometry in viewport coordinates.
    int GetItemAt(int x, int y) const;
    QRect ItemRect(int index) const;
    int TopIndex() const;
    int VisibleRowCount() const;
    // Scrolls the item into view; with partialOK a partly visible item stays where it is.
    void MakeVisible(int index, bool partialOK);

    // Finding items: by the owner (OnDataFind) or, without it, by fetching from `start` on.
    // Exact whole captions (case-sensitive); data by pointer.
    int FindCaption(int start, const std::string& caption) const;
    int FindData(int start, const void* data) const;

    // In-place editing of the caption of an item.
    bool EditCaption(int index);
    bool IsEditing() const { return editBox_ != nullptr; }
    QLineEdit* EditBox() const { return editBox_; }
    void EndEditing(bool cancel);

    // The window: created when the view is first shown; re-created by RecreateWnd (which keeps
    // the item count and loses the states). A window exists while HandleAllocated.
    bool HandleAllocated() const { return handle_; }
    void HandleNeeded();
    void RecreateWnd();

    // Events of the library's view.
    std::function<void(TListView*, TListItem&)> OnData;
    // (Sender, start, caption or data, by data) -> index or -1.
    std::function<int(TListView*, int start, const std::string& caption, const void* data, bool byData)> OnDataFind;
    std::function<void(TListView*, const TListItem*, TItemChange)> OnChange;
    std::function<void(TListView*, const TListItem*, TItemChange, bool& allow)> OnChanging;
    std::function<void(TListView*, int column)> OnColumnClick;
    std::function<void(TListView*, int column, QPoint pos)> OnColumnRightClick;
    std::function<void(TListView*, const TListItem&, bool& allow)> OnEditing;
    std::function<void(TListView*, const TListItem&, std::string& text)> OnEdited;
    std::function<void(TListView*)> OnClick;
    std::function<void(TListView*)> OnDblClick;
    std::function<void(TListView*)> OnEnter;
    std::function<void(TListView*, int& key, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void(TListView*, QPoint pos, bool& handled)> OnContextPopup;

    // The library's notices and their default handling; derived lists override them.
    // A state change of one item (index -1: of every item), asked before and told after. Only
    // the items whose focus changes, and the one item of a change of one item, are asked; items
    // that merely gain or lose the selection inside a larger change (clearing, a range) are told.
    // Selecting or deselecting every item by a call (SetItemState with -1, ClearSelection) is
    // told once with index -1 and the selected state alone; a focus change in it item by item.
    virtual bool ItemChanging(int index, unsigned oldState, unsigned newState);
    virtual void ItemChanged(int index, unsigned oldState, unsigned newState);
    // The selection of a range of items changed (told, never asked).
    virtual void DataStateChanged(int first, int last, unsigned oldState, unsigned newState);
    virtual void Change(const TListItem* item, TItemChange change);
    virtual bool CanChange(const TListItem* item, TItemChange change);
    virtual bool OwnerDataFetch(TListItem& item) const;
    virtual int OwnerDataFind(int start, const std::string& caption, const void* data, bool byData) const;
    virtual void ColClick(int column);
    virtual void ColRightClick(int column, QPoint pos);
    virtual void HeaderNotify(THeaderNotice notice, int column);
    virtual bool CanEdit(const TListItem& item);
    virtual void Edit(const TListItem& item, std::string& text);
    virtual void Click();
    virtual void DblClick();
    virtual void DoEnter();
    virtual void KeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void DoContextPopup(QPoint pos, bool& handled);
    virtual void CreateWnd();
    virtual void DestroyWnd();
    virtual void Clear();

    // Runs queued work (the library's posted messages) after the current event.
    void Post(std::function<void()> work);
    // The item under the mouse at the last click, -1 none.
    int ClickedIndex() const { return clickedIndex_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    friend class TListViewModel;
    friend class TListSelectionModel;
    friend class TListItemDelegate;
    friend class TListHeader;
    class ColumnsObserver;

    // Selection changes come in batches (one input event or one call); the notices are worked
    // out from the states before and after the batch.
    void BeginBatch();
    void EndBatch();
    void AbortBatch();  // an exception passed: no notices
    const TListItem* Fetched(int row) const;  // the one-row cache of the model
    void InvalidateCache() const;
    void SyncColumns();
    void SyncColumn(int index);
    void ApplyStyle();
    void SectionResized(int logical, int oldSize, int newSize);
    int SectionWidth(int index) const;
    void StartDelayedEdit(int row);
    bool OpenEditor(int row);
    void EditorOpened(QLineEdit* editor) { editBox_ = editor; }
    void EditCommitted(int row, const std::string& text);

    std::unique_ptr<TListViewModel> model_;
    TListSelectionModel* selectionModel_ = nullptr;
    TListItemDelegate* delegate_ = nullptr;
    TListHeader* header_ = nullptr;
    std::unique_ptr<ColumnsObserver> columnsObserver_;
    TListColumns columns_;
    TTimer editTimer_;
    int pendingEditRow_ = -1;

    int itemsUpdateCount_ = 0;
    TViewStyle viewStyle_ = TViewStyle::vsList;
    bool multiSelect_ = false;
    bool hideSelection_ = true;
    bool readOnly_ = false;
    bool columnClick_ = true;
    bool handle_ = false;
    uint8_t fontCharset_ = 1;
    TCustomImageList* headerImages_ = nullptr;
    TCustomImageList* smallImages_ = nullptr;
    QMenu* popupMenu_ = nullptr;
    QLineEdit* editBox_ = nullptr;
    int editingRow_ = -1;
    int clickedIndex_ = -1;
    int syncGuard_ = 0;               // above 0 while the view sizes its own header sections
    std::vector<int> pressedWidths_;  // section sizes when a header button went down
    int pressRow_ = -1;
    bool pressOnCurrent_ = false;     // the button went down on the focused, selected item
    bool afterDoubleClick_ = false;
    bool allItems_ = false;           // the batch sets the selection of every item at once
    int editGuard_ = 0;               // above 0 while the view opens an editor itself
    int noScroll_ = 0;                // above 0 while a state is set by a call (no scrolling)
    mutable int cacheRow_ = -1;
    mutable TListItem cacheItem_;
};

} // namespace vcl
