#pragma once
// One tool form that lives either docked in a panel along the bottom of the main window, below a
// splitter, or floating as a window of its own (T_DockVert). The dock keeps the panel's height
// while the form floats and the floating position while it is docked, and keeps both on the
// screen: the panel never grows taller than the main window leaves room for, and a floating
// position off the work area is pulled back onto it.
//
// The panel's height is its fixed height (0 while the form floats); the splitter above it sets
// that height when dragged. Placement in the window is the window's layout: panel and splitter
// sit between the pages and the status bar, so showing them needs no coordinates.

#include "platform/vcl/Geometry.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class QRubberBand;

#include <functional>

namespace orrelin {

// The thin bar above a dock panel: dragging it sets the panel's height, keeping MinSize pixels on
// both sides of it.
class T_DockSplitter : public QWidget {
    Q_OBJECT

public:
    explicit T_DockSplitter(QWidget* parent = nullptr);

    int MinSize = 30;
    // The panel below it, and the widget above it that gives up the room.
    void SetPanes(QWidget* above, QWidget* panel);

    // The panel height a drag of `dy` pixels (down is positive) leads to from `height`, with
    // `aboveHeight` pixels above the splitter: between MinSize and what leaves MinSize above.
    int DraggedHeight(int height, int aboveHeight, int dy) const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QPointer<QWidget> above_;
    QPointer<QWidget> panel_;
    int pressY_ = -1;
    int pressHeight_ = 0;
    int pressAbove_ = 0;
};

// Where a form of width x height floats from `floatPos`: pulled back so that it ends inside the
// work area on the right and at the bottom; centred in the work area when no position is known
// (both coordinates negative).
vcl::TRect FloatBounds(vcl::TPoint floatPos, int width, int height, const vcl::TRect& workArea);

// The panel height the shown panel gets: `panelHeight`, or less when the client height leaves
// only `clientHeight - room` for it; never below 1, so that a very low window still shows a
// sliver of the panel (and the splitter to drag it open) rather than failing.
int ShownPanelHeight(int panelHeight, int clientHeight, int room);

class T_DockVert : public QObject {
    Q_OBJECT

public:
    // The State argument of SetState and the events.
    enum TDockState : int { dsHide = 0, dsShow = 1, dsFloat = 2, dsDock = 3 };
    // The panel height used when no usable one is stored.
    static constexpr int kDefaultDockedHeight = 105;
    // The floating size used when no usable one is stored.
    static constexpr int kDefaultFloatWidth = 400;
    static constexpr int kDefaultFloatHeight = 200;

    explicit T_DockVert(QObject* parent = nullptr);
    ~T_DockVert() override;

    // Binds the form, its dock panel and the splitter and puts the form where the settings left
    // it: docked into the panel or floating at `floatRect` (kept on the work area), then shown or
    // not. The form and the panel are required; a stored height that is not above 0 (a damaged
    // settings file) takes kDefaultDockedHeight.
    void Init(QWidget* form, QWidget* panel, bool visible, const vcl::TRect& floatRect, int dockedHeight, bool docked,
              T_DockSplitter* splitter);

    bool GetDocked() const;
    void SetDocked(bool value);
    // Docked: the panel is shown; floating: the form is.
    bool GetVisible() const;
    void SetVisible(bool value);
    // Floating: the form's top-left now; docked: the one remembered from its last floating.
    vcl::TPoint GetFloatPos() const;
    // The size the form floats with.
    QSize UndockedSize() const;
    int DockedHeight() const { return dockedHeight_; }
    // The panel's height: its fixed height (the one the dock and the splitter set).
    int PanelHeight() const;
    // OnStateChanging, the state's action, OnStateChange.
    void SetState(int state);

    // Room the main window keeps above the panel besides the splitter (its bars and a margin);
    // none when unset.
    std::function<int()> ExtraRoom;
    std::function<void(T_DockVert& sender, int state)> OnStateChanging;
    std::function<void(T_DockVert& sender, int state)> OnStateChange;

    // The panel as a dock site: it takes only the form.
    bool AcceptsDock(const QWidget* control) const { return control && control == form_; }
    // While the form is dragged over the panel: the panel's width, DockedHeight high, ending at
    // the panel's top edge (global coordinates).
    QRect DockOverRect() const;
    // The form was dropped on the panel / left it.
    void DockDrop();
    void UnDock();

    // The form is dragged by `handle` (a strip of its own, such as its tab bar): dropped over
    // the panel or the preview area above it, it docks; dropped anywhere else, it floats there.
    void SetDragHandle(QWidget* handle);
    // Where the panel takes the form (global coordinates): the panel and the preview area above it.
    bool OverDockSite(QPoint global) const;
    // A drag of the form whose grip point (the point where it was taken, relative to the form's
    // top-left) is now at `global`: the rectangle shown while it moves.
    QRect DragPreview(QPoint global, QPoint grip) const;
    // The drag ends with the grip point at `global`.
    void DropAt(QPoint global, QPoint grip);
    // The preview shown by the drag under way; empty when none is.
    QRect ShownPreview() const;

    QWidget* Form() const { return form_; }
    QWidget* Panel() const { return panel_; }
    T_DockSplitter* Splitter() const { return splitter_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DockForm();
    void FloatForm(const vcl::TRect& bounds);
    int ClientHeight() const;
    // The panel's top edge and width in global coordinates, also while it is hidden (where it
    // would show: at the bottom of the area it shares with the pages).
    QRect PanelTopEdge() const;
    bool HandleDrag(QEvent* event);

    QPointer<QWidget> form_;
    QPointer<QWidget> panel_;
    QPointer<T_DockSplitter> splitter_;
    int dockedHeight_ = kDefaultDockedHeight;
    vcl::TPoint floatPos_{-1, -1};
    QSize undockedSize_{kDefaultFloatWidth, kDefaultFloatHeight};
    // Reparenting hides and shows the form: those are no hide of the user's.
    bool moving_ = false;
    QPointer<QWidget> handle_;
    QPointer<QRubberBand> preview_;
    QPoint pressGlobal_;
    QPoint grip_;
    bool pressed_ = false;
    bool dragging_ = false;
};

} // namespace orrelin
