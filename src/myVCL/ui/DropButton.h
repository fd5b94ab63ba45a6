#pragma once
// Composite drop buttons: a speed button that shares hover and press with a partner and reports
// the mouse entering and leaving it, and a panel holding a main button and a narrow arrow button
// side by side whose arrow (or, without a click handler of its own, the whole button) pops up a
// menu under the main button, and a speed button that opens a drop-down window (a colour picker)
// and keeps it open until the user clicks elsewhere, presses Alt, another window is activated or
// the drop-down closes itself.

#include "myVCL/ui/DropButtonEx.h"

#include <QWidget>

#include <functional>
#include <string>

class QMenu;
class QWheelEvent;

namespace orrelin::dropbutton {

using orrelin::T_CustomDropButton;

class T_SpeedButton : public T_CustomDropButton {
    Q_OBJECT

public:
    explicit T_SpeedButton(QWidget* parent = nullptr);

    // Not fired for the notice that comes back from the partner.
    std::function<void(T_SpeedButton*)> OnMouseEnter;
    std::function<void(T_SpeedButton*)> OnMouseLeave;

    void MouseEnter(bool forwarded) override;
    void MouseLeave(bool forwarded) override;
};

class T_DropButton : public QWidget {
    Q_OBJECT

public:
    using PartFactory = std::function<T_CustomDropButton*(QWidget* parent)>;

    // Both parts plain speed buttons.
    explicit T_DropButton(QWidget* parent = nullptr);
    // The arrow and the main part made by the factories (empty: a T_SpeedButton each).
    T_DropButton(QWidget* parent, const PartFactory& arrowClass, const PartFactory& mainClass);
    ~T_DropButton() override;

    T_CustomDropButton* MainButton() const noexcept { return mainButton_; }
    T_CustomDropButton* ArrowButton() const noexcept { return arrowButton_; }
    const QPixmap& GetGlyph() const { return mainButton_->GetGlyph(); }
    // Code page 932.
    void SetButtonCaption(const std::string& text);
    void SetButtonHeight(int value);
    void SetButtonMargin(int value);
    void SetButtonWidth(int value);

    // The menu the arrow shows (not owned).
    QMenu* DropDownMenu = nullptr;
    int LockCount() const noexcept { return lockCount_; }

    // With a handler the main part clicks and only the arrow shows the menu; without one the
    // whole button shows the menu.
    void SetOnButtonClick(std::function<void(T_DropButton*)> handler);
    std::function<void(T_DropButton*)> OnDropDown;

    // The arrow's glyph: a small black triangle pointing down.
    static QPixmap ArrowGlyph();

protected:
    virtual void PartMouseUp(T_CustomDropButton* sender, Qt::MouseButton button);
    virtual void DoDropDown();
    virtual void DoButtonClick();

private:
    void WMEnable();
    void BindMainPart();

    T_CustomDropButton* mainButton_ = nullptr;
    T_CustomDropButton* arrowButton_ = nullptr;
    int lockCount_ = 0;
    std::function<void(T_DropButton*)> onButtonClick_;
};

// While its drop-down is open, keys and the mouse wheel go to the button's own handlers (a derived
// button passes them on to its drop-down), not to the focused widget.
class T_DropCtrl : public T_SpeedButton, private T_DropSessionOwner {
    Q_OBJECT

public:
    explicit T_DropCtrl(QWidget* parent = nullptr);
    ~T_DropCtrl() override;

    QWidget* DropControl() const { return session_.DropControl(); }
    bool Dropping() const noexcept { return session_.Dropping(); }
    bool DroppedDown() const noexcept { return session_.DroppedDown(); }
    // The caret of the focused text field was hidden when the drop-down opened (and comes back
    // when it closes).
    bool CaretHidden() const noexcept { return session_.CaretHidden(); }
    // Every mouse press closes the drop-down, also one inside it; off: only a press outside the
    // drop-down window and its children.
    bool CloseOnAnyClick = true;

    // Opens the drop-down unless one is being opened already or DoCreateDropDown cancels.
    // `post` true: opens from the event loop and returns at once; false: returns only after the
    // drop-down has closed again.
    virtual void DropDown(bool post);
    // Ends the drop-down; it is taken down once the event at hand has been delivered.
    virtual void CloseUp();

    // Supplies the drop-down window into `dropControl` (a derived class may have set it already);
    // true cancels.
    std::function<void(T_DropCtrl*, QWidget*& dropControl, bool& cancel)> OnCreateDropDown;
    std::function<void(T_DropCtrl*)> OnCloseDropDown;

    // The drop control whose drop-down is open, if any (one at a time).
    static T_DropCtrl* Running();

protected:
    bool DoCreateDropDown(QWidget*& dropControl) override;
    void DoCloseDropDown() override;
    // A mouse press while open.
    void DropMouseMessage(QWidget* target, QEvent* event) override;
    // Hands a key or wheel event to `target` (a control of the drop-down) past the watch on the
    // input.
    void ForwardKey(QWidget* target, QKeyEvent* event) { session_.ForwardKey(target, event); }
    void ForwardWheel(QWidget* target, QWheelEvent* event) { session_.ForwardWheel(target, event); }

    void mousePressEvent(QMouseEvent* event) override;

private:
    bool DropWheel(QWheelEvent* event) override;
    void DropOpening() override;

    T_DropSession session_;
};

} // namespace orrelin::dropbutton
