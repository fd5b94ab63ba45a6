#pragma once
// The base of the notebook's two tab controls (file tabs and node tabs): the sheets in the order
// they were last activated, so that closing a tab returns to the one used before; a switch that
// forbids changing tabs (inactive captions drawn dimmed); hiding the control while it has no
// sheet; notices when a sheet comes or goes; reordering tabs by dragging the active one; and the
// owner drawing of the captions.

#include "platform/vcl/ui/PageControl.h"

#include <functional>
#include <vector>

namespace orrelin {

// The control's sheets, most recently activated first.
class T_AccessPageList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // nullptr outside the list.
    virtual vcl::TTabSheet* GetItem(int index) const;
    int IndexOf(const vcl::TTabSheet* sheet) const;
    void Insert(int index, vcl::TTabSheet* sheet);
    void Remove(const vcl::TTabSheet* sheet);
    void Move(int curIndex, int newIndex);

    virtual ~T_AccessPageList() = default;

private:
    std::vector<vcl::TTabSheet*> items_;
};

class T_CustomPageControl : public vcl::TPageControl {
    Q_OBJECT

public:
    static constexpr int kTabHeight = 20;
    // The tab height for captions in `font`: kTabHeight, or taller where the font needs it.
    static int TabHeightFor(const QFont& font);

    // Given a parent, placed there as SetParent does.
    explicit T_CustomPageControl(QWidget* parent = nullptr);
    ~T_CustomPageControl() override;

    // After a sheet is removed, the most recently used remaining one becomes active.
    bool ActivateRecent = true;
    // Hidden when the last sheet goes, shown when a sheet comes.
    bool AutoHide = false;
    std::function<void(T_CustomPageControl*)> OnPageRemoved;
    std::function<void(T_CustomPageControl*)> OnPageAdded;

    const T_AccessPageList& AccessList() const { return accessList_; }
    bool AllowChange() const { return allowChange_; }

    // The active page index, -1 when none.
    int GetActiveIndex() const { return ActivePageIndex(); }
    // Activates the page as a click on its tab would: nothing when it is already active, lies
    // outside the pages or CanChange refuses; else the page becomes active and Change runs.
    void SelectPage(int index);

    // Forbids or allows switching tabs by the user and by SelectPage.
    virtual void SetAllowChange(bool value);
    virtual void DoChange();
    virtual void DoPageRemoved();
    virtual void DoPageAdded();
    // Frees the sheet at `index` (it leaves the control on the way) and repaints.
    virtual void DeletePage(int index);

    void SetParent(QWidget* parent) override;
    bool CanChange() override;
    // The active sheet goes to the front of AccessList; a sheet missing there is a fault of the
    // program and raises.
    void Change() override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void DragOver(QObject* source, int x, int y, vcl::TDragState state, bool& accept) override;
    void DragDrop(QObject* source, int x, int y) override;
    void DrawTab(int tabIndex, const vcl::TRect& rect, bool active) override;
    void Notification(vcl::TTabSheet* sheet, vcl::TOperation operation) override;
    void VisibleChanging() override;

private:
    // The dragged sheet when `source` is one of this control's.
    vcl::TTabSheet* OwnSheet(QObject* source) const;

    T_AccessPageList accessList_;
    bool allowChange_ = true;
};

} // namespace orrelin
