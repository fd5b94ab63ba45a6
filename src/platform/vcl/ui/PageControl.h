#pragma once
// The class library's page control: a row of tabs over a stack of sheets, one sheet shown.
//
// Pages and tabs are counted apart, as in the library: every sheet has a page index (its place
// among all sheets), and a sheet whose tab is visible also has a tab index (its place among the
// visible tabs); points on the strip answer tab indexes. Setting the active page from code
// fires nothing; a click on a tab asks CanChange (OnChanging) first and runs Change (OnChange)
// after. The strip may be owner-drawn through DrawTab, and may wrap its tabs onto several rows. A sheet can be dragged over the strip:
// BeginDrag starts it at once or once the mouse has moved the system's drag distance with the
// button held; DragOver and DragDrop decide over the strip, and the mouse never leaves the
// control's own grab, so no drag-and-drop session of the window system is involved.

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Geometry.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/ui/Controls.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QMenu;
class QMouseEvent;
class QStackedWidget;

namespace vcl {

class TPageControl;
class TPageTabBar;

// What Notification tells about a sheet.
enum class TOperation { opInsert, opRemove };

class TTabSheet : public QWidget {
    Q_OBJECT

public:
    // Made outside any control; SetPageControl places it.
    explicit TTabSheet(QWidget* parent = nullptr);
    // Leaves its control first (the control is told).
    ~TTabSheet() override;

    TPageControl* PageControl() const { return control_; }
    // Leaves the old control and joins the new one as its last page; nullptr only leaves.
    void SetPageControl(TPageControl* control);

    // Code page 932.
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool visible);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);

    // Place among all pages of the control; -1 outside a control. Setting moves the sheet
    // (clamped to the pages); the active page stays.
    int PageIndex() const;
    void SetPageIndex(int index);
    // Place among the visible tabs; -1 when the tab is hidden or outside a control.
    int TabIndex() const;

    // Drags this sheet over its control's strip: at once, or once the mouse has moved the
    // system's drag distance from where its button went down, while that button is held.
    void BeginDrag(bool immediate);

private:
    friend class TPageControl;

    TPageControl* control_ = nullptr;
    std::string caption_;
    bool tabVisible_ = true;
    int imageIndex_ = -1;
};

class TPageControl : public QWidget {
    Q_OBJECT

public:
    explicit TPageControl(QWidget* parent = nullptr);
    // The sheets go with the control, without notices.
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const;
    int IndexOfPage(const TTabSheet* sheet) const;

    TTabSheet* ActivePage() const { return activePage_; }
    // Shows the sheet (also one whose tab is hidden); nothing is fired. A sheet of another
    // control is ignored.
    void SetActivePage(TTabSheet* sheet);
    int ActivePageIndex() const { return IndexOfPage(activePage_); }
    // An index outside the pages leaves no page active.
    void SetActivePageIndex(int index);

    // Visible tabs.
    int TabCount() const;
    TTabSheet* SheetOfTab(int tabIndex) const;
    // The tab at a point of the control, -1 when none.
    int IndexOfTabAt(int x, int y) const;
    // The tab's rectangle in the control; empty for no tab.
    TRect TabRect(int tabIndex) const;

    // 0: the style's own height.
    int TabHeight() const { return tabHeight_; }
    void SetTabHeight(int height);
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool value);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
    // Tabs that do not fit in one row go on to further rows, and the strip grows to hold them;
    // off, one row that scrolls.
    bool MultiLine() const;
    void SetMultiLine(bool value);
    // Repaints the strip.
    void Invalidate();

    // The control's own visibility, apart from its parent's; VisibleChanging runs before it
    // changes.
    bool Visible() const { return visible_; }
    void setVisible(bool visible) override;
    // Places the control in `parent` and keeps its own visibility (Qt would hide it).
    virtual void SetParent(QWidget* parent);

    // The sheet being dragged (also while the drag waits for the mouse to move), else nullptr.
    TTabSheet* DragSource() const { return dragSource_; }
    bool Dragging() const { return dragging_; }

    // Valid only while DrawTab runs.
    TCanvas* Canvas() const { return canvas_; }

    std::function<void(TPageControl*)> OnChange;
    std::function<void(TPageControl*, bool& allowChange)> OnChanging;
    std::function<void(TPageControl*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseDown;
    // Accept starts true when this is bound; without it nothing is accepted.
    std::function<void(TPageControl*, QObject* source, int x, int y, TDragState, bool& accept)> OnDragOver;
    std::function<void(TPageControl*, QObject* source, int x, int y)> OnDragDrop;
    std::function<void(TPageControl*, int tabIndex, const TRect& rect, bool active)> OnDrawTab;
    std::function<void(TPageControl*, QPoint pos, bool& handled)> OnContextPopup;

    // The library's notices and their default handling; derived controls override them. Public
    // so that tests reach them as the window system would.
    virtual bool CanChange();
    virtual void Change();
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void DragOver(QObject* source, int x, int y, TDragState state, bool& accept);
    virtual void DragDrop(QObject* source, int x, int y);
    // Owner drawing of one tab inside `rect`: OnDrawTab when bound, else the caption on the
    // brush colour.
    virtual void DrawTab(int tabIndex, const TRect& rect, bool active);
    // A sheet joined (after it is in the pages) or left (after it is out of them).
    virtual void Notification(TTabSheet* sheet, TOperation operation);
    // Before Visible changes.
    virtual void VisibleChanging();
    // `pos` is (-1, -1) for a menu asked for by the keyboard.
    virtual void DoContextPopup(QPoint pos, bool& handled);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class TTabSheet;
    friend class TPageTabBar;

    void InsertPage(TTabSheet* sheet);
    void RemovePage(TTabSheet* sheet, bool destroying);
    void MovePage(TTabSheet* sheet, int index);
    void TabShowingChanged(TTabSheet* sheet);
    void TabLooksChanged(TTabSheet* sheet);
    void UpdateTabs();
    // The next sheet after `sheet` with a visible tab, wrapping; nullptr when there is none.
    TTabSheet* FindNextPage(const TTabSheet* sheet) const;
    void StartDrag(TTabSheet* sheet, bool immediate);

    // From the strip, in the control's coordinates.
    void StripPressed(QMouseEvent* event);
    void StripMoved(QMouseEvent* event);
    void StripReleased(QMouseEvent* event);
    void PaintTab(QPainter& painter, int tabIndex, const QRect& rect, bool active);
    void DragMovedTo(QPoint pos);
    bool InDropZone(QPoint pos) const;
    void EndDrag();

    TPageTabBar* tabBar_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* blank_ = nullptr;  // shown while no page is active
    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
    int tabHeight_ = 0;
    bool ownerDraw_ = false;
    TCustomImageList* images_ = nullptr;
    QMenu* popupMenu_ = nullptr;
    bool visible_ = true;
    TCanvas* canvas_ = nullptr;

    QPoint pressPos_;
    bool buttonHeld_ = false;
    TTabSheet* dragSource_ = nullptr;
    bool dragging_ = false;
    bool overStrip_ = false;
    bool dropAccepted_ = false;
};

} // namespace vcl
