#pragma once
// The drop-down of a drop button, from opening to closing: while it is open it watches the
// application's input. Keys go to the button's own key handlers (not to the focused widget), a
// mouse press is put to the button (which decides whether it closes the drop-down; the press
// still reaches its target), and Alt, another window of the program becoming active, a window
// closing or the switch to another application close it. The caret of a focused text field is
// hidden meanwhile. One drop-down of a family runs at a time: opening another closes it.

#include <QObject>
#include <QPointer>
#include <QWidget>

class QEventLoop;
class QKeyEvent;
class QWheelEvent;

namespace orrelin {

class T_CustomDropButton;

// What a session asks of the button that owns it.
class T_DropSessionOwner {
public:
    virtual ~T_DropSessionOwner() = default;
    // Supplies the drop-down window into `dropControl`; true cancels.
    virtual bool DoCreateDropDown(QWidget*& dropControl) = 0;
    virtual void DoCloseDropDown() = 0;
    // A mouse press anywhere while open.
    virtual void DropMouseMessage(QWidget* target, QEvent* event) = 0;
    // The wheel turned while open; false leaves it to the widget under the mouse.
    virtual bool DropWheel(QWheelEvent*) { return false; }
    // The drop-down is about to open (posted opens come here from the event loop).
    virtual void DropOpening() {}
};

class T_DropSession : public QObject {
public:
    // `running` is the family's slot for the session whose drop-down is open.
    T_DropSession(T_CustomDropButton& button, T_DropSessionOwner& owner, T_DropSession*& running);
    ~T_DropSession() override;

    T_CustomDropButton& Button() const noexcept { return button_; }
    QWidget* DropControl() const { return dropControl_; }
    bool Dropping() const noexcept { return dropping_; }
    bool DroppedDown() const noexcept { return droppedDown_; }
    bool CaretHidden() const noexcept { return caretHidden_; }

    // Opens the drop-down unless one is being opened already or the owner cancels. `post` true:
    // opens from the event loop and returns at once; false: returns only after it has closed.
    void DropDown(bool post);
    // Ends the drop-down; it is taken down once the event at hand has been delivered.
    void CloseUp();
    // The button is going: the watch ends without telling it.
    void Abandon();

    // Whether a press on `target` closes the drop-down: always with `closeOnAnyClick` or without
    // a drop-down window, otherwise only outside that window and its children.
    bool ClosesOnPress(const QWidget* target, bool closeOnAnyClick) const;

    // Hands a key or wheel event to `target` (a control of the drop-down) past the watch.
    void ForwardKey(QWidget* target, QKeyEvent* event);
    void ForwardWheel(QWidget* target, QWheelEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WMDropDown();
    void Open();
    void Finish();
    void HideCaret();
    void ShowCaret();
    template <class Deliver>
    void Forwarding(Deliver&& deliver);

    T_CustomDropButton& button_;
    T_DropSessionOwner& owner_;
    T_DropSession*& running_;
    QPointer<QWidget> dropControl_;
    QPointer<QWidget> caretOwner_;
    int caretWidth_ = 1;
    bool caretHidden_ = false;
    bool dropping_ = false;
    bool droppedDown_ = false;
    bool finishQueued_ = false;
    bool forwarding_ = false;
    bool abandoned_ = false;
    QEventLoop* waitLoop_ = nullptr;
};

} // namespace orrelin
