#pragma once
// The base of the notebook's node list: an owner-data list view with a column layout the user
// picks from the header's menu, sorting by header clicks shown by arrows in the header, a
// selection notice that comes 50 ms after the selection settles, and a saver that keeps the
// selection (by caption or by data) across anything that rebuilds the list.

#include "myVCL/Columns.h"
#include "myVCL/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/ui/ListView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QMenu;

namespace orrelin {

class T_ListView;

// Saves the selection and the focused item of a list and selects them again, found by caption
// or (ByData) by data. Pushes nest; only the outermost pair saves and restores.
class T_ListPushData {
public:
    explicit T_ListPushData(T_ListView* list) : ListView(list) {}

    void Push();
    void Pop();

    bool ByData = false;
    std::string FocusedCaption;
    void* FocusedData = nullptr;
    T_ListView* ListView;
    vcl::TStringList Selection;  // caption of each selected item, its data (void*) as object
    int Depth = 0;

private:
    int Find(const std::string& caption, const void* data) const;
};

class T_ListView : public vcl::TListView {
    Q_OBJECT

public:
    explicit T_ListView(QWidget* parent = nullptr);
    ~T_ListView() override;

    // The sort-arrow images: 0 blank, 1 down (descending), 2 up (ascending); 11 x 6 pixels with
    // visual themes, 5 x 3 without.
    static void MakeSortImages(vcl::TCustomImageList& images, bool themed);

    QMenu* HeaderMenu() const { return headerMenu_; }
    vcl::TCustomImageList& SortImages() { return sortImages_; }
    bool HeaderMenuShown = false;
    QAction* HeaderAction = nullptr;  // appended to the header menu below a separator
    int EnterIndex = -1;              // -2: a quick click on it, -3: consumed
    uint64_t EnterTick = 0;
    T_ListPushData& PushData() { return pushData_; }
    QMenu* ItemMenu = nullptr;
    std::function<void(T_ListView*)> OnColumnMenu;
    std::function<void(T_ListView*, const vcl::TListItem*)> OnSelectItem;
    std::function<void(T_ListView*, int index, bool& allow)> OnCanSelect;
    std::function<void(T_ListView*)> OnColumnsChanged;
    std::function<void(T_ListView*)> OnColumnResized;
    std::function<void(T_ListView*)> OnSort;
    vcl::TTimer& SelectTimer() { return selectTimer_; }
    // Made by CreateColumnList on first use, so that a derived list's factory runs.
    T_ColumnItemList* ColumnList();
    int SortColumn() const { return sortColumn_; }  // 1-based, negative descending, 0 none
    int UpdateCount() const { return updateCount_; }

    virtual void SelectTimerTimer();
    virtual void ColumnMenuClick(QAction* sender);
    virtual void SetColumnText(const std::string& text);
    virtual void SetSortColumn(int value);
    virtual void FocusIndex(int index);
    // -1 clears the selection and the focus; otherwise the item alone is selected and focused.
    virtual void SelectItem(int index);
    void SetReadOnly(bool value) override;
    virtual void SetVisible(bool value);
    virtual void DelaySelect(int index);
    virtual void DoSelectItem(const vcl::TListItem* item);
    virtual bool DoCanSelect(int index);
    virtual void DoColumnsChanged();
    virtual void DoColumnResized();
    virtual void DoSort();
    virtual std::unique_ptr<T_ColumnItemList> CreateColumnList();
    virtual void UpdateSortImages();
    // While a caption is edited: 1 Delete, 2 cut, 3 copy, 4 paste, 5 select all.
    virtual void EditCommand(int command);
    virtual void ApplyColumns();

    void BeginUpdate();
    void EndUpdate();
    void PushSelection() { pushData_.Push(); }
    void PopSelection() { pushData_.Pop(); }
    std::string GetColumnText();
    void UpdateSortImage(int column);
    // The focused item when it is selected too.
    std::optional<vcl::TListItem> GetCurrentItem() const;
    int GetItemIndex() const;  // the first selected item, -1 none
    void SetItemIndex(int value);
    void SetViewStyle(vcl::TViewStyle style) override;

    // The library's notices.
    bool ItemChanging(int index, unsigned oldState, unsigned newState) override;
    void ItemChanged(int index, unsigned oldState, unsigned newState) override;
    void Change(const vcl::TListItem* item, vcl::TItemChange change) override;
    void ColClick(int column) override;
    void ColRightClick(int column, QPoint pos) override;
    void HeaderNotify(vcl::THeaderNotice notice, int column) override;
    bool CanEdit(const vcl::TListItem& item) override;
    void Click() override;
    void DoEnter() override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void DoContextPopup(QPoint pos, bool& handled) override;
    void CreateWnd() override;
    void Clear() override;

    // A state change that moves the focus, or makes or unmakes the focused-and-selected item.
    static bool IsSelectionChange(unsigned oldState, unsigned newState);

    // Scoped update bracket.
    class Update {
    public:
        explicit Update(T_ListView& list) : list_(list) { list_.BeginUpdate(); }
        ~Update() { list_.EndUpdate(); }
        Update(const Update&) = delete;
        Update& operator=(const Update&) = delete;

    private:
        T_ListView& list_;
    };

private:
    QMenu* headerMenu_;
    vcl::TCustomImageList sortImages_;
    T_ListPushData pushData_;
    vcl::TTimer selectTimer_{50};
    std::unique_ptr<T_ColumnItemList> columnList_;
    int sortColumn_ = 0;
    int updateCount_ = 0;
};

// The font of a view's settings onto a list, inside the items' update bracket; the node list's
// settings (T_ListInit) on a T_ListView also set its column layout, create its visible columns
// and set its height.
void ApplyToList(const T_FontData& settings, vcl::TListView& list);

} // namespace orrelin
